/*
 * Checks report printing from the raw text to the finished pages, and after it the drawing helpers
 * for millimetres and graph limits. PrintLines takes a report through dialog, margins, page
 * breaks, header and footer; an image print target records pages, texts and rules, so positions
 * can be measured without paper. The static text functions for wrapping, splitting and replacing
 * are fed tables directly. Tests that create the program-wide company, version or project objects
 * free them again before they end.
 */
#include "KnCompanyData.h"
#include "KnDrawUtils.h"
#include "KnForm.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnPrintReport.h"
#include "KnPrintTarget.h"
#include "KnProjectSettings.h"
#include "KnRegistryTestScope.h"
#include "KnTestUtils.h"
#include "KnVersionInfo.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{
// Gives PrintLines a sender that is both a widget and a form. QWidget stands first among the
// bases, so it is already built when TKForm receives the pointer.
class TKTestForm : public QWidget, public TKForm
{
public:
  TKTestForm() : TKForm(this) {}
};

// A print dialog that answers without a window and may choose another printer.
class TKFakePrintDialog : public TKPrintDialog
{
public:
  bool Answer = true;
  int Calls = 0;
  std::function<void(TKPrintTarget&)> Choose;
  bool Execute(TKPrintTarget& target) override
  {
    ++Calls;
    if (Choose)
      Choose(target);
    return Answer;
  }
};

QStringList NumberedLines(int count)
{
  QStringList lines;
  for (int i = 1; i <= count; ++i)
    lines << QStringLiteral("line %1").arg(i);
  return lines;
}

// Counts texts that start with the word line, which leaves headers and footers out. The lines must
// be short enough not to wrap, as a wrapped rest has no such start.
int LinesOnPage(const TKImagePrintTarget& target, int page)
{
  int count = 0;
  for (const TKPrintedText& text : target.TextsOnPage(page))
    count += text.Text.startsWith(QLatin1String("line ")) ? 1 : 0;
  return count;
}

class PrintReport : public testing::Test
{
protected:
  PrintReport() { Report.SetTarget(&Target); }

  // How many body lines a page holds: a line is drawn while the one before ended inside the
  // body, so the last one may reach below it.
  int LinesPerPage(int bodyTop, int limit) const
  {
    return (limit - bodyTop) / Report.LineHeight() + 1;
  }

  TKImagePrintTarget Target;
  TKPrintReport Report;
};
} // namespace

TEST_F(PrintReport, MarginsLoseThePhysicalOffsetOnBothSides)
{
  Target.SetMetrics({600, 600, 2000, 2000, 150, 150});
  ASSERT_TRUE(Report.PrintLines(nullptr, {}));
  EXPECT_EQ(Report.LeftMargin(), 559); // 30 mm = 708.66 px, rounded 709
  // 10 mm are 236 pixels at 600 dpi. Print coordinates start at the printable corner, 150 pixels
  // inside the sheet, so the report moves in by that much less.
  EXPECT_EQ(Report.RightMargin(), 236 - 150);
  EXPECT_EQ(Report.TopMargin(), 236 - 150);
  EXPECT_EQ(Report.PrintWidth(), 2000 - 559 - 86);
  EXPECT_EQ(Report.PrintHeight(), 2000 - 86 - 86);
}

TEST_F(PrintReport, HeaderAndFooterPartsGoLeftAndRightOnEveryPage)
{
  TKTestRegistryScope registry;
  QTemporaryDir dir;
  const QString companyIni = dir.filePath(QStringLiteral("CompanyData.set"));
  WriteTestFile(companyIni, "[Company Data]\r\nName1=Ground Works\r\nName2=Kleiveen\r\n");
  CreateGlobalCompanyData();
  GlobalCompanyData().ReadFromIniFile(companyIni);
  CreateGlobalVersionInfo(std::make_unique<TKVersionInfo>(QStringLiteral("Lithova"), QStringLiteral("3.2.1.5"),
                                                          QString()));
  Report.HeaderText = QStringLiteral("%PROGRAM%@R%COMPANY%");
  Report.FooterText = QStringLiteral("%DATE%@RPage %PAGE%");
  Report.HeaderLine = true;
  Report.FooterLine = true;
  Target.SetMetrics({96, 96, 760, 400, 0, 0});
  const bool printed = Report.PrintLines(nullptr, NumberedLines(40));
  // Freed before the assertion, because a failing ASSERT leaves the test at once and would keep
  // the objects alive for the next one.
  FreeGlobalVersionInfo();
  FreeGlobalCompanyData();
  ASSERT_TRUE(printed);
  ASSERT_GE(Report.PageNumber(), 3);

  // Header and footer are drawn before the body, so they are the first four texts of a page. Page
  // 3 is a later page, where the page number must have moved on.
  const std::vector<TKPrintedText> page3 = Target.TextsOnPage(3);
  ASSERT_GE(page3.size(), 4u);
  const int left = Report.LeftMargin();
  const int rightEdge = Report.LeftMargin() + Report.PrintWidth();
  const int headerRight = rightEdge - Target.TextWidth(Report.HeaderFont, QStringLiteral("Ground Works Kleiveen"));
  const int footerRight = rightEdge - Target.TextWidth(Report.FooterFont, QStringLiteral("Page 3"));
  EXPECT_EQ(page3[0].Text, QStringLiteral("Lithova 3.2"));
  EXPECT_EQ(page3[0].X, left);
  EXPECT_EQ(page3[0].Top, Report.TopMargin());
  EXPECT_EQ(page3[1].Text, QStringLiteral("Ground Works Kleiveen"));
  EXPECT_EQ(page3[1].X, headerRight);
  EXPECT_EQ(page3[2].Text, ShortDateText(QDate::currentDate()));
  EXPECT_EQ(page3[2].X, left);
  EXPECT_EQ(page3[3].Text, QStringLiteral("Page 3"));
  EXPECT_EQ(page3[3].X, footerRight);
  EXPECT_EQ(page3[3].Top, Report.TopMargin() + Report.PrintHeight() - Target.TextHeight(Report.FooterFont));
  // A rule under the header and one above the footer on each page.
  EXPECT_EQ(Target.Lines().size(), 2 * Target.Pages().size());
}

TEST_F(PrintReport, AnEmptyListStillPrintsOnePageWithHeaderAndFooter)
{
  Report.HeaderText = QStringLiteral("head");
  Report.FooterText = QStringLiteral("@Cfoot");
  ASSERT_TRUE(Report.PrintLines(nullptr, {}));
  ASSERT_EQ(Target.Pages().size(), 1u);
  ASSERT_EQ(Target.Texts().size(), 2u);
  EXPECT_EQ(Target.Texts()[1].Text, QStringLiteral("foot"));
  EXPECT_EQ(Target.Texts()[1].X,
            Report.LeftMargin() + (Report.PrintWidth() - Target.TextWidth(Report.FooterFont, QStringLiteral("foot"))) / 2);
  EXPECT_TRUE(Target.Ended());
  EXPECT_EQ(Target.DocTitle(), Report.Title);
}

TEST_F(PrintReport, ABlankFooterStillTakesOneFooterLineOffThePage)
{
  Target.SetMetrics({96, 96, 760, 500, 0, 0});
  ASSERT_TRUE(Report.PrintLines(nullptr, NumberedLines(100)));
  // The footer text is blank here, yet its height is still taken from the bottom, while the body
  // starts right at the top margin.
  const int limit = Report.TopMargin() + Report.PrintHeight() - Target.TextHeight(Report.FooterFont);
  EXPECT_EQ(LinesOnPage(Target, 1), LinesPerPage(Report.TopMargin(), limit));
}

TEST_F(PrintReport, TwoFullPagesOfLinesPrintTwoPagesAndNoBlankThird)
{
  Target.SetMetrics({96, 96, 760, 500, 0, 0});
  // This job of one line settles the margins and line height from which the page capacity is
  // worked out.
  ASSERT_TRUE(Report.PrintLines(nullptr, {QStringLiteral("line 1")}));
  const int limit = Report.TopMargin() + Report.PrintHeight() - Target.TextHeight(Report.FooterFont);
  const int perPage = LinesPerPage(Report.TopMargin(), limit);
  // Exactly two full pages: a break made after the last line instead of before the next one would
  // add an empty third. The job after this one has one line more and needs that page.
  ASSERT_TRUE(Report.PrintLines(nullptr, NumberedLines(2 * perPage)));
  EXPECT_EQ(Target.Pages().size(), 2u);
  EXPECT_EQ(LinesOnPage(Target, 2), perPage);
  ASSERT_TRUE(Report.PrintLines(nullptr, NumberedLines(2 * perPage + 1)));
  EXPECT_EQ(Target.Pages().size(), 3u);
}

TEST_F(PrintReport, ACancelledDialogPrintsNothing)
{
  TKFakePrintDialog dialog;
  dialog.Answer = false;
  Report.PrintDialog = &dialog;
  Report.ShowPrintDialog = true;
  TKTestForm form;
  EXPECT_FALSE(Report.PrintLines(&form, NumberedLines(3)));
  EXPECT_EQ(dialog.Calls, 1);
  // The dialog comes before BeginDoc, so cancelling leaves no job behind, and the sender must not
  // stay disabled.
  EXPECT_FALSE(Target.Began());
  EXPECT_TRUE(form.isEnabled());
}

TEST_F(PrintReport, WithoutADialogOfItsOwnTheStandardDialogIsAsked)
{
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  Report.ShowPrintDialog = true;
  EXPECT_FALSE(Report.PrintLines(nullptr, NumberedLines(3))); // the unscripted dialog is cancelled
  EXPECT_EQ(runner.DialogsRun(), QStringList{QStringLiteral("PrintDialog")});
  EXPECT_FALSE(Target.Began());
}

TEST_F(PrintReport, AFailureOnPageTwoAbortsTheJobEnablesTheSenderAndPassesTheError)
{
  TKTestForm form;
  Target.SetMetrics({96, 96, 760, 300, 0, 0});
  Target.SetFailAtPage(2);
  // The error has to reach the caller after the clean-up: page 1 was recorded, the job is aborted
  // and not ended, and the form is enabled again.
  EXPECT_THROW(Report.PrintLines(&form, NumberedLines(100)), EPrinterError);
  EXPECT_EQ(Target.Pages().size(), 1u);
  EXPECT_TRUE(form.isEnabled());
  EXPECT_TRUE(Target.Aborted());
  EXPECT_FALSE(Target.Ended());
}

TEST_F(PrintReport, TheSenderFormIsDisabledWhilePrinting)
{
  TKTestForm form;
  bool disabled = false;
  // The disabled state ends with PrintLines, so it is sampled from inside the job. OnBegin must be
  // set before printing, as an empty std::function throws when called.
  struct TKWatchingTarget : TKImagePrintTarget
  {
    std::function<void()> OnBegin;
    void BeginDoc(const QString& title) override
    {
      OnBegin();
      TKImagePrintTarget::BeginDoc(title);
    }
  } target;
  target.OnBegin = [&] { disabled = !form.isEnabled(); };
  Report.SetTarget(&target);
  ASSERT_TRUE(Report.PrintLines(&form, NumberedLines(2)));
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(form.isEnabled());
}

TEST_F(PrintReport, MarginsComeFromThePrinterChosenInTheDialog)
{
  TKFakePrintDialog dialog;
  // The choice changes the resolution after PrintLines has started. 30 mm are 709 pixels at 600
  // dpi but 1417 at 1200, so margins computed before the dialog would show.
  dialog.Choose = [this](TKPrintTarget&) { Target.SetMetrics({1200, 1200, 3000, 3000, 0, 0}); };
  Report.PrintDialog = &dialog;
  Report.ShowPrintDialog = true;
  Target.SetMetrics({600, 600, 2000, 2000, 0, 0});
  ASSERT_TRUE(Report.PrintLines(nullptr, {}));
  EXPECT_EQ(Report.LeftMargin(), TKPrintReport::MmToPixels(30, 1200));
  EXPECT_EQ(Report.LeftMargin(), 1417);
}

TEST_F(PrintReport, MarginsThatLeaveNoRoomAreRefusedBeforeTheJobBegins)
{
  TKTestForm form;
  Target.SetMetrics({96, 96, 300, 300, 0, 0});
  // At 96 dpi the page is 300 pixels square. 50 and 30 mm take 189 + 113 = 302, more than the
  // width; 45 and 30 mm take 170 + 113 = 283 and leave 17 pixels of height, too few to print in.
  // In both pairs the other direction has room.
  for (const auto& [left, top] : {std::pair{50.0, 10.0}, std::pair{10.0, 45.0}})
  {
    Report.MarginLeft = left;
    Report.MarginRight = 30;
    Report.MarginTop = top;
    Report.MarginBottom = 30;
    EXPECT_THROW(Report.PrintLines(&form, NumberedLines(2)), EPrintReportError) << left << " " << top;
    EXPECT_FALSE(Target.Began());
    EXPECT_TRUE(form.isEnabled());
  }
}

TEST_F(PrintReport, ALongParagraphWrapsWithinTheMarginsAndLosesNoWord)
{
  QString paragraph;
  for (int i = 1; i <= 60; ++i)
    paragraph += QStringLiteral("word%1 ").arg(i);
  paragraph += QStringLiteral("Long line without breaks at its end");
  ASSERT_TRUE(Report.PrintLines(nullptr, {QStringLiteral("before"), paragraph, QStringLiteral("after")}));
  const int right = Report.LeftMargin() + Report.PrintWidth();
  QStringList printed;
  for (const TKPrintedText& text : Target.Texts())
  {
    printed << text.Text;
    EXPECT_LE(text.X + Target.TextWidth(Report.BodyFont, text.Text), right) << text.Text.toStdString();
  }
  ASSERT_GE(printed.size(), 4);
  EXPECT_EQ(printed.front(), QStringLiteral("before"));
  EXPECT_EQ(printed.back(), QStringLiteral("after"));
  // Each wrap swallows one blank, so joining the pieces with single blanks gives the paragraph
  // back word for word.
  EXPECT_EQ(printed.mid(1, printed.size() - 2).join(u' '), paragraph);
}

TEST(PrintReportText, WrapsAtBlanksAndWithinAWordOnlyWhenItIsTooWide)
{
  // Every character counts as 1 wide, so the widths in the table are character counts.
  const auto oneEach = [](const QString& text) { return int(text.size()); };
  // "breaks here" has 11 characters and splits at 10, while "text goes on" has exactly 12 and
  // fits. Leading blanks are kept, an empty text still gives one line, and a width of 0 puts one
  // character on a line so that wrapping ends.
  const struct
  {
    const char* text;
    int width;
    QStringList lines;
  } cases[] = {
    {"short", 10, {"short"}},
    {"", 10, {""}},
    {"Long line without breaks here", 10, {"Long line", "without", "breaks", "here"}},
    {"abcdefghijklmnop", 5, {"abcde", "fghij", "klmno", "p"}},
    {"  indented text goes on", 12, {"  indented", "text goes on"}},
    {"tiny", 0, {"t", "i", "n", "y"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TKPrintReport::WrapLine(QString::fromUtf8(c.text), c.width, oneEach), c.lines);
  }
}

TEST(PrintFileName, AnExistingWritableFolderAndANameThatSaysWhatIsPrinted)
{
  QTemporaryDir dir;
  const QString home = dir.filePath(QStringLiteral("home"));
  ASSERT_TRUE(QDir().mkpath(home));
  const QString documents = dir.filePath(QStringLiteral("home/Documents"));
  // A plain file in the way: no folder can be made below it, so file/Documents fails and the home
  // is used.
  QFile blocker(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The rows share one folder: the first creates Documents and later ones find it. In the last row
  // five signs turn into underscores, while a full path gives up its folder and extension.
  const struct
  {
    const char* what;
    QString title;
    QString documents;
    QString expected;
  } cases[] = {
    {"a missing documents folder is made", "Support request", documents, documents + "/Support request.pdf"},
    {"no documents folder: the home", "Support request", QString(), home + "/Support request.pdf"},
    {"a documents folder that cannot be made: the home", "Support request",
     dir.filePath(QStringLiteral("file/Documents")), home + "/Support request.pdf"},
    {"a path names its base", "/opt/lithova/License.rtf", documents, documents + "/License.pdf"},
    {"no title: the fallback", "", documents, documents + "/Report.pdf"},
    {"separators and reserved characters", "Table 1/2: *sand*?", documents, documents + "/Table 1_2_ _sand__.pdf"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ProposedPrintFileName(c.title, QStringLiteral("Report"), c.documents, home), c.expected);
  }
  EXPECT_TRUE(QFileInfo(documents).isDir());
}

TEST(PrintFileName, AnEarlierPrintoutIsNeverProposedForOverwriting)
{
  QTemporaryDir dir;
  for (const char* name : {"Stress table.pdf", "Stress table (2).pdf"})
  {
    QFile file(dir.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Numbering starts at 2, and the first free number, 3, is taken.
  EXPECT_EQ(ProposedPrintFileName(QStringLiteral("Stress table"), QStringLiteral("Report"), dir.path(), dir.path()),
            dir.filePath(QStringLiteral("Stress table (3).pdf")));
}

TEST(PrintReportPrinter, PrintingToAFileSaysWhereItWentAndPaperSaysNothing)
{
  QTemporaryDir dir;
  TKPrinterTarget printer{QString()};
  const QString pdf = dir.filePath(QStringLiteral("support.pdf"));
  printer.SetOutputFileName(pdf);
  TKScriptedResponder responder;
  TKMessageResponderGuard messages(&responder);
  TKPrintReport report;
  report.SetTarget(&printer);
  ASSERT_TRUE(report.PrintLines(nullptr, NumberedLines(3)));
  ASSERT_EQ(responder.Requests().size(), 1u);
  EXPECT_EQ(responder.Requests()[0].DlgType, TKMsgDlgType::Information);
  EXPECT_TRUE(responder.Requests()[0].Msg.contains(pdf));

  TKImagePrintTarget paper;
  report.SetTarget(&paper);
  ASSERT_TRUE(report.PrintLines(nullptr, NumberedLines(3)));
  // The count is still 1, the message of the PDF job: a job on paper adds none.
  EXPECT_EQ(responder.Requests().size(), 1u);
}

TEST(PrintReportText, SplitsAlignedParts)
{
  // The centre mark counts when it stands before the right mark. In l@Rr@Cc it comes later and
  // stays as text, as does a second @R.
  struct
  {
    const char* Text;
    const char* Left;
    const char* Centre;
    const char* Right;
  } cases[] = {
    {"A@CB@RC", "A", "B", "C"}, {"@Ronly right", "", "", "only right"}, {"a@Rb@Rc", "a", "", "b@Rc"},
    {"plain", "plain", "", ""}, {"x@Cy", "x", "y", ""},         {"l@Rr@Cc", "l", "", "r@Cc"},
  };
  for (const auto& c : cases)
  {
    QString left, centre, right;
    TKPrintReport::SplitAlignedParts(QString::fromUtf8(c.Text), left, centre, right);
    EXPECT_EQ(left, QString::fromUtf8(c.Left)) << c.Text;
    EXPECT_EQ(centre, QString::fromUtf8(c.Centre)) << c.Text;
    EXPECT_EQ(right, QString::fromUtf8(c.Right)) << c.Text;
  }
}

TEST(PrintReportText, ExpandsEachPlaceholderOnceWithoutReadingWhatItPutIn)
{
  TKTestRegistryScope registry;
  QTemporaryDir dir;
  const QString companyIni = dir.filePath(QStringLiteral("CompanyData.set"));
  // The company name holds a placeholder and a doubled @ that must come out as they went in. The
  // second name is blank and adds no trailing space.
  WriteTestFile(companyIni, "[Company Data]\r\nName1=%COMPANY% @@ Co\r\nName2=  \r\n");
  CreateGlobalCompanyData();
  GlobalCompanyData().ReadFromIniFile(companyIni);
  CreateGlobalProjectSettings();
  GlobalProjectSettings().UseCurrentDate = false;
  GlobalProjectSettings().DateStamp = QStringLiteral("%REPORTDATE%");
  TKPrintReport report;
  // Two or three @ in a row become one, and a single @ stays. Before a print job the page number
  // is 0; a lone percent sign and an unknown placeholder are left as they are.
  struct
  {
    const char* Text;
    QString Expected;
  } cases[] = {
    {"a@@b", QStringLiteral("a@b")},
    {"a@@@b", QStringLiteral("a@b")},
    {"mail@host", QStringLiteral("mail@host")},
    {"%COMPANY%", QStringLiteral("%COMPANY% @@ Co")},
    {"[%REPORTDATE%]", QStringLiteral("[%REPORTDATE%]")},
    {"%DATE%", ShortDateText(QDate::currentDate())},
    {"%PAGE% of 100%", QStringLiteral("0 of 100%")},
    {"%UNKNOWN%", QStringLiteral("%UNKNOWN%")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(report.ExpandPlaceholders(QString::fromUtf8(c.Text)), c.Expected) << c.Text;
  FreeGlobalProjectSettings();
  FreeGlobalCompanyData();
}

TEST(PrintReportText, ReplaceAllEndsEvenWhenTheValueHoldsThePattern)
{
  // Four @ shrink step by step to one. The value [%C%] holds its own pattern, so searching it
  // again would never end. A fresh search from the start of baba would find ab again and go on to
  // bbaa; the result has to stay baba.
  struct
  {
    const char* Text;
    const char* Pattern;
    const char* Value;
    const char* Expected;
  } cases[] = {
    {"a@@@@b", "@@", "@", "a@b"},
    {"x%C%y", "%C%", "[%C%]", "x[%C%]y"},
    {"abab", "ab", "ba", "baba"},
    {"none", "zz", "z", "none"},
  };
  for (const auto& c : cases)
  {
    QString text = QString::fromUtf8(c.Text);
    TKPrintReport::ReplaceAll(text, QString::fromUtf8(c.Pattern), QString::fromUtf8(c.Value));
    EXPECT_EQ(text, QString::fromUtf8(c.Expected)) << c.Text;
  }
}

TEST(PrintReportPrinter, WithoutAPrinterTheReportBecomesAPdfFile)
{
  QTemporaryDir dir;
  TKPrinterTarget printer{QString()};
  const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
  printer.SetOutputFileName(pdf);
  TKPrintReport report;
  report.SetTarget(&printer);
  report.HeaderText = QStringLiteral("%PROGRAM%@RPage %PAGE%");
  ASSERT_TRUE(report.PrintLines(nullptr, NumberedLines(150)));
  EXPECT_TRUE(ReadTestFile(pdf).startsWith("%PDF"));
  EXPECT_GE(report.PageNumber(), 2);
  EXPECT_GT(report.LeftMargin(), 0);
}

namespace
{
// Stores view and limits apart and clamps nothing itself, so a view that ends inside the limits
// was put there by SetGraphLimits or SetGraphLimitsY.
struct TKFakeGraph : TKGraphLimitsCanvas
{
  double ViewLeft = 0, ViewRight = 100, ViewTop = 0, ViewBottom = 100;
  double LimitsLeft = 0, LimitsRight = 0, LimitsTop = 0, LimitsBottom = 0;
  bool Reversed = false;
  int Redraws = 0;
  double WViewLeft() const override { return ViewLeft; }
  void SetWViewLeft(double v) override { ViewLeft = v; }
  double WViewRight() const override { return ViewRight; }
  void SetWViewRight(double v) override { ViewRight = v; }
  double WViewTop() const override { return ViewTop; }
  void SetWViewTop(double v) override { ViewTop = v; }
  double WViewBottom() const override { return ViewBottom; }
  void SetWViewBottom(double v) override { ViewBottom = v; }
  void SetWLimitsLeft(double v) override { LimitsLeft = v; }
  void SetWLimitsRight(double v) override { LimitsRight = v; }
  void SetWLimitsTop(double v) override { LimitsTop = v; }
  void SetWLimitsBottom(double v) override { LimitsBottom = v; }
  bool IsYReversed() const override { return Reversed; }
  void Redraw() override { ++Redraws; }
};
} // namespace

TEST(DrawUtils, MillimetresBecomeDevicePixelsAndNoDeviceGivesZero)
{
  EXPECT_EQ(MmToPixelsY(nullptr, 10), 0);
  QImage image(1, 1, QImage::Format_RGB32);
  image.setDotsPerMeterY(23622); // 600 dpi
  EXPECT_EQ(MmToPixelsY(&image, 2), 47);
  EXPECT_EQ(MmToPixelsY(&image, 25.4), 600);
}

TEST(DrawUtils, GraphLimitsKeepTheViewInsideInEitherYDirection)
{
  TKFakeGraph down;
  SetGraphLimits(down, 10, 90, 20, 80);
  EXPECT_EQ(down.ViewLeft, 10);
  EXPECT_EQ(down.ViewRight, 90);
  EXPECT_EQ(down.ViewTop, 20);
  EXPECT_EQ(down.ViewBottom, 80);
  EXPECT_EQ(down.LimitsLeft, 10);
  EXPECT_EQ(down.LimitsRight, 90);
  EXPECT_EQ(down.LimitsTop, 20);
  EXPECT_EQ(down.LimitsBottom, 80);
  // Both directions change, yet the graph is drawn once.
  EXPECT_EQ(down.Redraws, 1);

  TKFakeGraph up;
  up.Reversed = true;
  up.ViewTop = 100;
  up.ViewBottom = 0;
  // In a reversed graph the top value is the larger one, so the comparisons have to swap: a view
  // top of 100 is above 80 and comes down to it.
  SetGraphLimitsY(up, 80, 20);
  EXPECT_EQ(up.ViewTop, 80);
  EXPECT_EQ(up.ViewBottom, 20);
  EXPECT_EQ(up.LimitsTop, 80);
  EXPECT_EQ(up.LimitsBottom, 20);

  TKFakeGraph inside;
  inside.Reversed = true;
  inside.ViewTop = 50;
  inside.ViewBottom = 40;
  // 50 down to 40 already lies within 80 to 20, so the view must not be widened to the limits.
  SetGraphLimitsY(inside, 80, 20);
  EXPECT_EQ(inside.ViewTop, 50);
  EXPECT_EQ(inside.ViewBottom, 40);
}
