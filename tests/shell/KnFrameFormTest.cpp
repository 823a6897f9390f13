/*
 * Runs the margin, printing, title block and export code with a scripted setup in place of a user
 * and a printer. FramePrinting installs an image print target, a modal runner and a message
 * responder as program-wide hooks and takes them out again; FrameWindow builds a form on top of
 * that. Tests queue answers first, then call the code, then look at the rims, the target and the
 * recorded requests. Margins go in as millimetres while rims are held in tenths, so a margin of 30
 * shows up as a rim of 300. Settings and hooks are global, so tests must leave them as they found
 * them.
 */
#include "KnExportCompleteForm.h"
#include "KnExtDlgs.h"
#include "KnFrameForm.h"
#include "KnMessageDlg.h"
#include "KnA4TestPrinter.h"
#include "KnModalRunner.h"
#include "KnPrinter.h"
#include "KnProjectSettings.h"
#include "KnTestLauncher.h"
#include "KnUIFrameCtrl.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// The guards hold the addresses of ScriptedRunner and Responder, so those two are declared before
// them. Target likewise has to exist for as long as it is the program's print target.
class FramePrinting : public ::testing::Test
{
protected:
  // Members are built before this body runs, so Frame is constructed while the global project
  // settings do not exist yet. Previous keeps whatever target was installed before, for the
  // destructor to put back.
  FramePrinting() : Target(A4TestMetrics())
  {
    CreateGlobalProjectSettings();
    Previous = SetProgramPrintTarget(&Target);
    Runner = std::make_unique<TKModalRunnerGuard>(&ScriptedRunner);
    Messages = std::make_unique<TKMessageResponderGuard>(&Responder);
  }
  // Undoes the constructor in reverse. The members outlive this body, so Target is no longer the
  // program's target by the time it is destroyed.
  ~FramePrinting() override
  {
    Messages.reset();
    Runner.reset();
    SetProgramPrintTarget(Previous);
    FreeGlobalProjectSettings();
  }

  // Takes millimetres in the order left, right, top, bottom, which differs from the left, top,
  // right, bottom order of TKFrameRims. PrintFrame and the window get no margins as arguments, so
  // their tests set them here; ApplyFrameMargins is given its margins directly.
  void SetPlotMargins(int orientation, double left, double right, double top, double bottom)
  {
    TKProjectSettings& settings = GlobalProjectSettings();
    settings.SetPageOrientation(PageKindPlots, orientation);
    settings.SetPageMarginLeft(PageKindPlots, left);
    settings.SetPageMarginRight(PageKindPlots, right);
    settings.SetPageMarginTop(PageKindPlots, top);
    settings.SetPageMarginBottom(PageKindPlots, bottom);
  }

  TKImagePrintTarget Target;
  TKPrintTarget* Previous = nullptr;
  TKScriptedModalRunner ScriptedRunner;
  std::unique_ptr<TKModalRunnerGuard> Runner;
  // Starts without answers. A test that expects a question adds its answer before the call that
  // asks it.
  TKScriptedResponder Responder;
  std::unique_ptr<TKMessageResponderGuard> Messages;
  TUIFrameCtrl Frame;
};

TKFrameRims RimsOf(const TUIFrameCtrl& frame)
{
  return frame.Rims();
}

// Exact comparison of the four edges, without a tolerance.
bool operator==(const TKFrameRims& a, const TKFrameRims& b)
{
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}
} // namespace

TEST_F(FramePrinting, ApplyFrameMarginsMapsLandscapeMarginsOntoThePortraitRims)
{
  // The arguments are left 30, right 10, top 15, bottom 10. In portrait the rims keep those names,
  // so in the order left, top, right, bottom they read 300, 150, 100, 100.
  ApplyFrameMargins(Frame, 0, 30, 10, 15, 10);
  EXPECT_EQ(Frame.Orientation(), 0);
  EXPECT_TRUE((RimsOf(Frame) == TKFrameRims{300, 150, 100, 100}));
  // The 12.04 mm would be 120.4 tenths. The rim is expected to be a whole 120, so the part below a
  // tenth of a millimetre is lost.
  ApplyFrameMargins(Frame, 1, 30, 10, 15, 12.04);
  EXPECT_EQ(Frame.Orientation(), 1);
  // Top -> RimLeft, bottom -> RimRight, right -> RimTop, left -> RimBottom.
  EXPECT_EQ(Frame.RimLeft(), 150);
  EXPECT_EQ(Frame.RimRight(), 120);
  EXPECT_EQ(Frame.RimTop(), 100);
  EXPECT_EQ(Frame.RimBottom(), 300);
  // The frame reads them the same way.
  const TKFrameRims sheet = SheetMargins(Frame.Rims(), 1);
  // SheetMargins undoes the turn: the rims 150, 100, 120, 300 come back as left 300, top 150,
  // right 100, bottom 120. The extra parentheses keep the commas inside the braces from splitting
  // the macro argument.
  EXPECT_TRUE((sheet == TKFrameRims{300, 150, 100, 120}));
}

TEST_F(FramePrinting, CheckFrameMarginsAsksOnlyWhenARimIsTooSmall)
{
  // One row is a set of margins, the scripted answers and the outcome. The results are 0 when
  // nothing had to be asked, 1 after widening, 2 when the small margin is kept and 3 on cancel. On
  // this target 3 mm is too small and Yes raises it to 5 mm, a rim of 50, leaving the other rims
  // alone.
  struct TCase
  {
    const char* Name;
    int Orientation;
    double Left, Right, Top, Bottom;
    std::vector<TKMsgButton> Answers;
    int Result;
    int Questions;
    TKFrameRims Rims; // afterwards
  } cases[] = {
    {"fits", 0, 20, 20, 20, 20, {}, 0, 0, {200, 200, 200, 200}},
    {"yes widens", 0, 3, 20, 20, 20, {TKMsgButton::Yes}, 1, 1, {50, 200, 200, 200}},
    {"no keeps 3 mm", 0, 3, 20, 20, 20, {TKMsgButton::No}, 2, 1, {30, 200, 200, 200}},
    {"cancel", 0, 3, 20, 20, 20, {TKMsgButton::Cancel}, 3, 1, {30, 200, 200, 200}},
    {"landscape top too small raises RimLeft", 1, 20, 20, 3, 20, {TKMsgButton::Yes}, 1, 1, {50, 200, 200, 200}},
  };
  for (const TCase& c : cases)
  {
    // A responder for each row makes the request count start at zero. Its guard is declared after
    // it and so is destroyed first, handing the messages back before the responder goes away.
    TKScriptedResponder responder(c.Answers);
    TKMessageResponderGuard guard(&responder);
    // Frame is shared by the rows, and this call overwrites its orientation and four rims, so a
    // rim widened in one row does not leak into the next.
    ApplyFrameMargins(Frame, c.Orientation, c.Left, c.Right, c.Top, c.Bottom);
    EXPECT_EQ(CheckFrameMargins(Frame, true), c.Result) << c.Name;
    EXPECT_EQ(int(responder.Requests().size()), c.Questions) << c.Name;
    EXPECT_TRUE(RimsOf(Frame) == c.Rims) << c.Name << ": " << Frame.RimLeft() << " " << Frame.RimTop() << " "
                                         << Frame.RimRight() << " " << Frame.RimBottom();
    // The check also passes the frame's orientation on to the print target; the landscape row
    // shows it, since the rows before it leave the target at 0.
    EXPECT_EQ(Target.Orientation(), c.Orientation) << c.Name;
  }
}

TEST_F(FramePrinting, PrintFrameWritesAPdfAndCancelPrintsNothing)
{
  QTemporaryDir dir;
  TKPrinterTarget pdf(QString{});
  pdf.SetOutputFileName(dir.filePath(QStringLiteral("frame.pdf")));
  // Replaces the fixture's image target for the first half only. pdf is local to this test, so it
  // has to be swapped out again before the function ends.
  SetProgramPrintTarget(&pdf);
  SetPlotMargins(0, 20, 20, 20, 20);
  Frame.SetText(QStringLiteral("Text21a"), QStringLiteral("Quay wall"));
  EXPECT_TRUE(PrintFrame(nullptr, Frame, QStringLiteral("Lithova - quay.lvp"), nullptr));
  EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("frame.pdf"))).size(), 0);
  SetProgramPrintTarget(&Target);

  // The target starts in landscape while the plot settings ask for portrait. Without that
  // difference the last check could not tell a restored orientation from one that was never
  // touched.
  Target.SetOrientation(1);
  SetPlotMargins(0, 3, 20, 20, 20);
  // The left margin of 3 mm raises the question, and Cancel must stop PrintFrame before the job
  // begins: it returns false and the target never sees a start.
  Responder.AddAnswer(TKMsgButton::Cancel);
  EXPECT_FALSE(PrintFrame(nullptr, Frame, QStringLiteral("job"), nullptr));
  EXPECT_FALSE(Target.Began());
  EXPECT_EQ(Target.Orientation(), 1);
}

TEST_F(FramePrinting, AFailingPrintRestoresTheFormCursorAndOrientationAndAbortsTheJob)
{
  QWidget sender;
  Target.SetOrientation(1);
  SetPlotMargins(0, 20, 20, 20, 20);
  // The callback runs after the frame has been painted, so the job is already under way when it
  // throws. That makes the abort observable and sends the exception through the cleanup of
  // PrintFrame.
  Frame.SetOnAfterPrint([](TUIFrameCtrl&, QPainter&, const QRect&) { throw EUIFrameError(QStringLiteral("ink")); });
  EXPECT_THROW(PrintFrame(&sender, Frame, QStringLiteral("job"), nullptr), EUIFrameError);
  EXPECT_TRUE(sender.isEnabled());
  // Qt returns null here only when no override cursor is left on its stack, so a wait cursor that
  // was set but not taken back would fail this line.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Target.Orientation(), 1);
  EXPECT_TRUE(Target.Aborted());
}

// --- Title block ----------------------------------------------------------------------------------

TEST(TitleBlock, IsBuiltFromCompanyProjectAndCaptions)
{
  TKTitleBlockCompany company;
  company.Name1 = QStringLiteral("Soil Lab");
  company.PostalCode = QStringLiteral("1234 AB");
  company.City = QStringLiteral("Kleiveen");
  TKTitleBlockProject project;
  project.DrawnBy = QStringLiteral("JK");
  project.Title1 = QStringLiteral("Quay wall");
  const TKTitleBlockCaptions captions = TKTitleBlockCaptions::Output();
  QMap<QString, QString> cells = TitleBlockTexts(company, project, captions, QStringLiteral("A3"));
  EXPECT_EQ(cells.value(QStringLiteral("Text11a")), QStringLiteral("Soil Lab"));
  // A field without content becomes one space, not an empty string. That keeps it apart from the
  // cells of the reduced block, which are tested with isEmpty.
  EXPECT_EQ(cells.value(QStringLiteral("Text11b")), QStringLiteral(" "));
  EXPECT_EQ(cells.value(QStringLiteral("Text11d")), QStringLiteral("1234 AB Kleiveen"));
  EXPECT_EQ(cells.value(QStringLiteral("Text11e1")), QStringLiteral("Phone"));
  EXPECT_EQ(cells.value(QStringLiteral("Text13a")), QStringLiteral("drw."));
  EXPECT_EQ(cells.value(QStringLiteral("Text13b")), QStringLiteral("JK"));
  EXPECT_EQ(cells.value(QStringLiteral("Text21a")), QStringLiteral("Quay wall"));
  EXPECT_EQ(cells.value(QStringLiteral("Text33b")), QStringLiteral("A3"));

  // With a logo the name cell gives up its text and holds a space. Without a postal code the city
  // must stand alone, with no leading blank.
  company.HasLogo = true;
  company.PostalCode.clear();
  // An empty DrawnBy switches to the reduced block, in which the listed cells carry no text at
  // all. QMap::value also yields an empty string for an absent key, so the loop accepts a cell
  // that was left out.
  project.DrawnBy.clear();
  cells = TitleBlockTexts(company, project, captions, QStringLiteral("A3"));
  EXPECT_EQ(cells.value(QStringLiteral("Text11a")), QStringLiteral(" "));
  EXPECT_EQ(cells.value(QStringLiteral("Text11d")), QStringLiteral("Kleiveen"));
  for (const QString& cell : ReducedTitleBlockCells())
    EXPECT_TRUE(cells.value(cell).isEmpty()) << qPrintable(cell);
}

TEST(TitleBlock, PaperFormatFollowsThePrintableArea)
{
  EXPECT_EQ(PaperFormatText(210, 297), QStringLiteral("A4"));
  EXPECT_EQ(PaperFormatText(297, 420), QStringLiteral("A3"));
  // The same sheet lying on its side still counts as A4, so width and height may come in either
  // order.
  EXPECT_EQ(PaperFormatText(297, 210), QStringLiteral("A4"));
}

// --- The window -----------------------------------------------------------------------------------

namespace
{
class FrameWindow : public FramePrinting
{
protected:
  // The base constructor has run by now, so the form is created with project settings, print
  // target and scripted dialogs in place. Form is also destroyed before the base destructor frees
  // them.
  FrameWindow() { Form.reset(TKForm::CreateForm<TKFrameForm>()); }
  std::unique_ptr<TKFrameForm> Form;
};
} // namespace

TEST_F(FrameWindow, AnEmptyDrawerLeavesTheReducedBlockInEveryOutput)
{
  // Drawing the picture is what brings the project settings into the title block here; the test
  // sets no cell itself.
  GlobalProjectSettings().DrawnBy.clear();
  GlobalProjectSettings().Title1 = QStringLiteral("Quay wall");
  QPicture picture;
  Form->MakePictureWMF(picture, true);
  TUIFrameCtrl& frame = *Form->DrawingFrame();
  EXPECT_EQ(frame.Text(QStringLiteral("Text21a")), QStringLiteral("Quay wall"));
  for (const QString& cell : ReducedTitleBlockCells())
    EXPECT_TRUE(frame.Text(cell).isEmpty()) << qPrintable(cell);

  GlobalProjectSettings().DrawnBy = QStringLiteral("JK");
  // The changed drawer is visible in the cells after these two calls, without drawing a new
  // picture. The reference taken above stays valid, because the form goes on using the same
  // control.
  Form->PrepareOutput();
  Form->UpdateFrame();
  EXPECT_EQ(frame.Text(QStringLiteral("Text33b")), QStringLiteral("A4"));
  EXPECT_EQ(frame.Text(QStringLiteral("Text13b")), QStringLiteral("JK"));
}

TEST_F(FrameWindow, MakePictureWmfDrawsTheSheetOfANeverShownWindow)
{
  SetPlotMargins(0, 20, 20, 20, 20);
  QPicture picture;
  Form->MakePictureWMF(picture, true);
  EXPECT_FALSE(Form->isVisible());
  // A sheet of 210 × 297 mm at 100 pixels per inch is 826.8 × 1169.3, rounded to 827 × 1169.
  EXPECT_EQ(picture.boundingRect(), QRect(0, 0, 827, 1169));
  EXPECT_GT(picture.size(), 0u);
  EXPECT_EQ(Form->DrawingFrame()->RimLeft(), 200);

  // Without a target of its own the program falls back on a real printer. Whether one exists
  // depends on the machine, so the error is expected only where there is none.
  SetProgramPrintTarget(nullptr);
  if (!HasProgramPrinter())
  {
    EXPECT_THROW(Form->MakePictureWMF(picture, true), EKFrameFormError);
  }
  SetProgramPrintTarget(&Target);
}

TEST_F(FrameWindow, WmfExportUsesThePresetNameOrReportsAFileNotWritten)
{
  QTemporaryDir dir;
  // With asking switched off the preset name is used directly; the empty dialog list further down
  // proves that no notice appears either.
  Form->SetAskWMFFileName(false);
  Form->SetWMFFileName(dir.filePath(QStringLiteral("drawing.wmf")));
  Form->ExportWMFActionExecute();
  EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("drawing.wmf"))).size(), 0);
  EXPECT_TRUE(ScriptedRunner.DialogsRun().isEmpty());

  const QString unwritable = dir.filePath(QStringLiteral("missing/folder/drawing.wmf"));
  Form->SetWMFFileName(unwritable);
  try
  {
    Form->ExportWMFActionExecute();
    // Reached only when the export wrongly succeeds. FAIL records the failure and leaves the test
    // function.
    FAIL() << "no error";
  }
  catch (const EKFrameFormError& e)
  {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Could not create \"%1\"; File not written").arg(unwritable));
  }
}

TEST_F(FrameWindow, AskedWmfExportShowsTheNoticeWhoseButtonsGoToTheLauncher)
{
  QTemporaryDir dir;
  TKTestLauncherScope launcherScope;
  launcherScope.Launcher().FileManagerAnswers = false;
  const QString file = dir.filePath(QStringLiteral("asked.wmf"));
  // The file answer serves the save dialog and the step serves the modal form after it. DialogsRun
  // later names just the notice, so a file question does not count as a dialog run.
  ScriptedRunner.AddFileAnswer({file});
  ScriptedRunner.AddStep([](QDialog& dialog) {
    // The cast is unchecked and relies on the notice being the form shown at this step. Close is
    // clicked last, since it ends the dialog whose other buttons are still needed.
    auto& notice = static_cast<TKExportCompleteForm&>(dialog);
    notice.OpenButton()->click();
    notice.OpenFolderButton()->click();
    notice.CloseButton()->click();
  });
  Form->ExportWMFActionExecute();
  EXPECT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(ScriptedRunner.DialogsRun(), QStringList{QStringLiteral("ExportCompleteForm")});
  // Without a file manager on the bus the folder is opened.
  const QList<QUrl> expected = {QUrl::fromLocalFile(file), QUrl::fromLocalFile(dir.path())};
  EXPECT_EQ(launcherScope.Launcher().Opened, expected);
}

TEST_F(FrameWindow, TheCloseRequestHandlerDecidesAndTheGuardIsClearedOnEveryPath)
{
  QMdiArea area;
  // addSubWindow makes the form a child of the subwindow, while the unique_ptr still owns it as
  // well. The end of the test has to undo this.
  QMdiSubWindow* sub = area.addSubWindow(Form.get());
  area.show();
  sub->show();
  int asked = 0;
  Form->SetOnCloseRequest([&](TKFrameForm& form, TKCloseAction& action) {
    ++asked;
    EXPECT_TRUE(form.Closing());
    // The action arrives as caNone and this handler leaves it so, which means the close is
    // refused: close returns false and the form stays visible.
    EXPECT_EQ(action, TKCloseAction::caNone);
  });
  EXPECT_FALSE(Form->close());
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(Form->Closing());
  EXPECT_TRUE(Form->isVisible());

  Form->SetOnCloseRequest([](TKFrameForm&, TKCloseAction&) { throw EKFrameFormError(QStringLiteral("busy")); });
  // The handler swallows the error that the close request throws. close then answers false instead
  // of letting the exception out, and Closing must be cleared on this path too.
  Application()->SetOnException([](const std::exception&) {});
  EXPECT_FALSE(Form->close());
  Application()->SetOnException(nullptr);
  EXPECT_FALSE(Form->Closing());

  EXPECT_TRUE(Form->CanPrint() && Form->CanPreview() && Form->CanExport() && Form->CanCopyToClipboard());
  // Detaches the form before the subwindow is deleted; as its child it would be deleted there and
  // once more by the unique_ptr. Given an inner widget, removeSubWindow leaves the subwindow
  // itself in the area, hence the explicit delete.
  area.removeSubWindow(Form.get());
  Form->setParent(nullptr);
  delete sub;
}

TEST(ExportNotice, OpenFolderSelectsTheFileWhereAFileManagerAnswers)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("drawing.wmf"));
  // Opening for writing creates an empty file, and the temporary QFile closes it at once. The file
  // must exist, because ShowInFolder refuses a missing one, as the last check shows.
  QFile(file).open(QIODevice::WriteOnly);
  TKTestLauncherScope launcherScope;
  launcherScope.Launcher().FileManagerAnswers = true;
  std::unique_ptr<TKExportCompleteForm> notice(TKForm::CreateForm<TKExportCompleteForm>());
  notice->SetFileName(file);
  notice->OpenFolderButton()->click();
  EXPECT_EQ(launcherScope.Launcher().ShownInFolder, QStringList{QFileInfo(file).absoluteFilePath()});
  EXPECT_TRUE(launcherScope.Launcher().Opened.isEmpty());
  // The notice has to be at least as wide as the full path drawn in the label's font.
  EXPECT_GE(notice->width(), notice->FileNameLabel()->fontMetrics().horizontalAdvance(file));
  EXPECT_FALSE(GlobalLauncher().ShowInFolder(dir.filePath(QStringLiteral("missing.wmf"))));
}
