/*
 * Lays a list of text lines out on pages and sends them to a print target, with the header and
 * footer repeated on each page. PrintLines picks the target, lets BeginPrinting turn the margins
 * into device pixels and check the room, then starts the document and writes wrapped lines
 * downwards until the footer's limit is passed. Header and footer go through the same routines
 * twice, first only to measure and then to draw, so both passes agree on the space. The geometry
 * and page number are members that the next job overwrites.
 */
#include "KnPrintReport.h"

#include "KnCompanyData.h"
#include "KnDrawUtils.h"
#include "KnFileUtils.h"
#include "KnForm.h"
#include "KnPrintTarget.h"
#include "KnProjectSettings.h"
#include "KnUtils.h"
#include "KnVersionInfo.h"
#include "KnWinPrinter.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QTime>
#include <QWidget>
#include <array>
#include <functional>
#include <cmath>
#include <memory>

namespace
{
// Empty until CreateGlobalPrintReport runs and again after FreeGlobalPrintReport;
// HasGlobalPrintReport tells which.
std::unique_ptr<TKPrintReport> GPrintReport;

// Disables the sender form for a job and enables and focuses it again on every path.
class TKSenderFormGuard
{
public:
  explicit TKSenderFormGuard(QObject* sender)
  {
    // A null sender, or one that is no form, leaves FForm empty, and the destructor then does
    // nothing.
    auto* widget = qobject_cast<QWidget*>(sender);
    if (widget && dynamic_cast<TKForm*>(widget))
    {
      FForm = widget;
      FForm->setEnabled(false);
    }
  }
  ~TKSenderFormGuard()
  {
    if (!FForm)
      return;
    FForm->setEnabled(true);
    FForm->activateWindow();
    FForm->setFocus();
  }
  TKSenderFormGuard(const TKSenderFormGuard&) = delete;
  TKSenderFormGuard& operator=(const TKSenderFormGuard&) = delete;

private:
  // Clears itself when the form is destroyed during the job, so the destructor never touches a
  // dead widget.
  QPointer<QWidget> FForm;
};

QString ProgramText()
{
  const TKVersionInfo info = HasGlobalVersionInfo() ? GlobalVersionInfo() : TKVersionInfo();
  return info.GetProductName() + u' ' + info.GetMajorMinorText();
}

QString CompanyText()
{
  if (!HasGlobalCompanyData())
    return QString();
  const TKCompanyData& company = GlobalCompanyData();
  QString text = company.Name1();
  // A second name of blanks only is left out, so no stray space ends the text.
  if (!TrimText(company.Name2()).isEmpty())
    text += u' ' + company.Name2();
  return text;
}

QString ReportDateText()
{
  return HasGlobalProjectSettings() ? GlobalProjectSettings().GetDateText() : ShortDateText(QDate::currentDate());
}

} // namespace

QFont PrintFont(const char* family, int pointSize, QFont::StyleHint hint)
{
  QFont font(QString::fromLatin1(family), pointSize);
  font.setStyleHint(hint);
  return font;
}

TKPrintReport::TKPrintReport()
  : BodyFont(PrintFont("Courier New", 9, QFont::Monospace))
  , HeaderFont(PrintFont("Arial", 10, QFont::SansSerif))
  , FooterFont(PrintFont("Arial", 10, QFont::SansSerif))
{
}

TKPrintReport::~TKPrintReport() = default;

int TKPrintReport::MmToPixels(double mm, int logPixels)
{
  // The factor is inches per millimetre: 30 mm at 600 dots per inch is 708.66, so 709 pixels.
  return int(std::nearbyint(mm * 0.039370079 * logPixels));
}

void TKPrintReport::ApplyPageSettings(const TKProjectSettings& settings, int kind)
{
  Orientation = settings.PageOrientation(kind);
  MarginLeft = settings.PageMarginLeft(kind);
  MarginRight = settings.PageMarginRight(kind);
  MarginTop = settings.PageMarginTop(kind);
  MarginBottom = settings.PageMarginBottom(kind);
}

bool TKPrintReport::PrintLines(QObject* sender, const QStringList& lines)
{
  std::unique_ptr<TKPrintTarget> printer;
  if (!FTarget)
  {
    const QString name = HasGlobalWinPrinter() ? GlobalWinPrinter().CurrentPrinterName() : QString();
    auto target = std::make_unique<TKPrinterTarget>(name);
    if (name.isEmpty())
      target->SetOutputFileName(ProposedPrintFileName(Title, QStringLiteral("Report")));
    // Names the job, and the file the print dialog proposes when a file is chosen there.
    target->Printer()->setDocName(Title);
    printer = std::move(target);
  }
  // The local printer lives until this method returns, so the reference stays good for the whole
  // job and the message after it.
  TKPrintTarget& target = FTarget ? *FTarget : *printer;

  // Runs before the form is disabled and before the document starts, so a cancelled dialog or
  // margins without room leave nothing to undo.
  if (!BeginPrinting(target))
    return false;
  TKSenderFormGuard senderForm(sender);
  try
  {
    target.BeginDoc(Title);
    FPageNumber = 1;
    int y = 0;
    int limit = 0;
    StartPage(target, y, limit);
    // A page begins only when a line is left for it.
    bool pageFull = false;
    const auto measure = [&target, this](const QString& text) { return target.TextWidth(BodyFont, text); };
    for (const QString& line : lines)
      // A line wider than the page goes on in the next lines rather than off the paper.
      for (const QString& part : WrapLine(line, FWidth, measure))
      {
        if (pageFull)
        {
          ++FPageNumber;
          target.NewPage();
          StartPage(target, y, limit);
          pageFull = false;
        }
        target.TextOut(FLeft, y, part);
        y += FLineHeight;
        // A line may still start exactly at the limit, reaching into the footer-font height that
        // DrawFooter keeps free. With limit 1000 and line height 15, a line at 985 leaves y at
        // 1000 and one more is printed; then 1015 ends the page.
        pageFull = y > limit;
      }
    EndPrinting(target);
  }
  catch (...)
  {
    target.Abort();
    throw;
  }
  if (target.Printer())
    ReportPrintedToFile(PrintedFileOf(*target.Printer()));
  return true;
}

bool TKPrintReport::BeginPrinting(TKPrintTarget& target)
{
  // Set before the dialog opens and before any metric is read, since width, height and offsets
  // depend on it.
  target.SetOrientation(Orientation);
  if (ShowPrintDialog)
  {
    TKStandardPrintDialog standard(QApplication::activeWindow());
    TKPrintDialog& dialog = PrintDialog ? *PrintDialog : standard;
    if (!dialog.Execute(target))
      return false;
  }
  // The margins of the printer chosen in the dialog. The printable area is taken as centred
  // on the sheet, so the same offset comes off both sides.
  FLeft = MmToPixels(MarginLeft, target.LogPixelsX()) - target.PhysicalOffsetX();
  // Margins count from the sheet's edge but drawing starts at the printable area, hence the
  // subtraction: 709 pixels of margin with an offset of 100 leave 609.
  FRight = MmToPixels(MarginRight, target.LogPixelsX()) - target.PhysicalOffsetX();
  FTop = MmToPixels(MarginTop, target.LogPixelsY()) - target.PhysicalOffsetY();
  FBottom = MmToPixels(MarginBottom, target.LogPixelsY()) - target.PhysicalOffsetY();
  FWidth = target.HorzRes() - FLeft - FRight;
  FHeight = target.VertRes() - FTop - FBottom;
  FLineHeight = target.TextHeight(BodyFont);

  int y = FTop;
  int limit = FTop + FHeight;
  // A dry run without drawing: it moves y and limit as StartPage will, which shows the room left
  // for body text before any document is begun.
  DrawHeader(target, y, false);
  DrawFooter(target, limit, false);
  if (FWidth <= 0 || limit - y < FLineHeight)
    throw EPrintReportError(
      QStringLiteral("The page margins leave no room to print (%1 × %2 pixels between header and footer)")
        .arg(std::max(FWidth, 0))
        .arg(std::max(limit - y, 0)));
  return true;
}

void TKPrintReport::StartPage(TKPrintTarget& target, int& y, int& limit)
{
  y = FTop;
  limit = FTop + FHeight;
  DrawHeader(target, y, true);
  DrawFooter(target, limit, true);
  // Header and footer leave their own font on the painter, and TextOut draws in whatever font is
  // set there.
  target.Painter().setFont(BodyFont);
}

// Moves y below the header. The draw flag decides only about painting, never about the space
// taken, which keeps the check in BeginPrinting true for the real pages.
void TKPrintReport::DrawHeader(TKPrintTarget& target, int& y, bool draw)
{
  if (!TrimText(HeaderText).isEmpty())
  {
    const int h = target.TextHeight(HeaderFont);
    if (draw)
      DrawParts(target, HeaderFont, HeaderText, y);
    y += h;
  }
  if (HeaderLine)
  {
    if (draw)
      target.Line(FLeft, y, FLeft + FWidth, y);
    y += MmToPixelsY(target.Device(), 2);
  }
}

// Works upwards from the bottom edge and takes one text height even without a footer. With limit
// 1000, height 20 and 2 mm as 10 pixels, text goes at 980, the line at 970, and body text gets 950
// as its limit; with neither, the limit is 980.
void TKPrintReport::DrawFooter(TKPrintTarget& target, int& limit, bool draw)
{
  const int h = target.TextHeight(FooterFont);
  const bool hasText = !TrimText(FooterText).isEmpty();
  limit -= h;
  if (hasText && draw)
    DrawParts(target, FooterFont, FooterText, limit);
  if (FooterLine)
  {
    limit -= MmToPixelsY(target.Device(), 2);
    if (draw)
      target.Line(FLeft, limit, FLeft + FWidth, limit);
  }
  if (hasText || FooterLine)
    limit -= h;
}

void TKPrintReport::DrawParts(TKPrintTarget& target, const QFont& font, const QString& text, int y)
{
  QString left, centre, right;
  SplitAlignedParts(text, left, centre, right);
  // Expanded only after the split, so an "@C" or "@R" inside an inserted company name is not taken
  // for a part marker.
  left = ExpandPlaceholders(left);
  centre = ExpandPlaceholders(centre);
  right = ExpandPlaceholders(right);
  target.Painter().setFont(font);
  if (!left.isEmpty())
    target.TextOut(FLeft, y, left);
  if (!centre.isEmpty())
    target.TextOut(FLeft + (FWidth - target.TextWidth(font, centre)) / 2, y, centre);
  if (!right.isEmpty())
    target.TextOut(FLeft + FWidth - target.TextWidth(font, right), y, right);
}

void TKPrintReport::EndPrinting(TKPrintTarget& target)
{
  target.EndDoc();
}

// Expects a measure that does not shrink as text grows, since the search for the break halves the
// range. With one unit per character and width 8, "abc def ghi" has a longest head of 8
// characters, is cut at the blank before "ghi", and gives "abc def" and "ghi".
QStringList TKPrintReport::WrapLine(const QString& text, int width,
                                    const std::function<int(const QString&)>& measure)
{
  if (text.isEmpty() || measure(text) <= width)
    return {text};
  QStringList lines;
  QString rest = text;
  while (!rest.isEmpty())
  {
    if (measure(rest) <= width)
    {
      lines << rest;
      break;
    }
    // The longest head that fits, at least one character so that every pass gets on.
    qsizetype fit = 1;
    // The whole rest is already known to be too wide, so the search stops one character short of
    // it.
    qsizetype lo = 1, hi = rest.size() - 1;
    while (lo <= hi)
    {
      const qsizetype mid = (lo + hi) / 2;
      if (measure(rest.left(mid)) <= width)
      {
        fit = mid;
        lo = mid + 1;
      }
      else
        hi = mid - 1;
    }
    // A head ending in a high surrogate gives it back to keep the pair together, but never falls
    // below one unit.
    if (fit < rest.size() && rest.at(fit - 1).isHighSurrogate())
      fit = std::max<qsizetype>(fit - 1, 1);
    // Break after the last blank of the head when there is one past the indentation.
    qsizetype cut = fit;
    // When a blank follows the head, the head already ends at a word's end and is cut there.
    if (!rest.at(fit).isSpace())
    {
      qsizetype blank = fit - 1;
      while (blank > 0 && !rest.at(blank).isSpace())
        --blank;
      qsizetype indent = 0;
      while (indent < rest.size() && rest.at(indent).isSpace())
        ++indent;
      // A blank within the indentation is no use: cutting there would give a line of blanks and
      // leave the word as wide as before.
      if (blank > indent)
        cut = blank;
    }
    QString head = rest.left(cut);
    while (!head.isEmpty() && head.back().isSpace() && head.size() > 1)
      head.chop(1);
    lines << head;
    qsizetype next = cut;
    // Blanks at the break are dropped, so the next line starts with a word. As cut is at least 1,
    // the rest gets shorter on each pass.
    while (next < rest.size() && rest.at(next).isSpace())
      ++next;
    rest = rest.mid(next);
  }
  return lines;
}

void TKPrintReport::SplitAlignedParts(const QString& text, QString& left, QString& centre, QString& right)
{
  QString rest = text;
  right.clear();
  centre.clear();
  // "@R" is looked for first, so "a@Cb@Rc" gives "a", "b" and "c", while in "@Rx@Cy" the right
  // part is "x@Cy" and the centre stays empty.
  const qsizetype r = rest.indexOf(QLatin1String("@R"));
  if (r >= 0)
  {
    right = rest.mid(r + 2);
    rest.truncate(r);
  }
  const qsizetype c = rest.indexOf(QLatin1String("@C"));
  if (c >= 0)
  {
    centre = rest.mid(c + 2);
    rest.truncate(c);
  }
  left = rest;
}

// Walks the text once and jumps past each name it replaces. On page 3, "Page %PAGE% of 100%"
// becomes "Page 3 of 100%": a percent sign that starts no known name is copied as it is.
QString TKPrintReport::ExpandPlaceholders(const QString& text) const
{
  if (!text.contains(u'%') && !text.contains(u'@'))
    return text;
  const QLocale locale = QLocale::system();
  // In the order they are tried at each position.
  const std::array<std::pair<QLatin1String, std::function<QString()>>, 6> placeholders = {{
    {QLatin1String("%PROGRAM%"), [] { return ProgramText(); }},
    {QLatin1String("%PAGE%"), [this] { return QString::number(FPageNumber); }},
    {QLatin1String("%DATE%"), [] { return ShortDateText(QDate::currentDate()); }},
    {QLatin1String("%REPORTDATE%"), [] { return ReportDateText(); }},
    {QLatin1String("%TIME%"), [&locale] { return locale.toString(QTime::currentTime(), QLocale::LongFormat); }},
    {QLatin1String("%COMPANY%"), [] { return CompanyText(); }},
  }};
  QString result;
  result.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size())
  {
    const QChar c = text[i];
    if (c == u'@')
    {
      // "@@" is one "@", so any run of them ends as one.
      while (i < text.size() && text[i] == u'@')
        ++i;
      result += u'@';
      continue;
    }
    bool replaced = false;
    if (c == u'%')
      for (const auto& [name, value] : placeholders)
        if (QStringView(text).sliced(i).startsWith(name))
        {
          result += value();
          i += name.size();
          replaced = true;
          break;
        }
    if (!replaced)
      result += text[i++];
  }
  return result;
}

void TKPrintReport::ReplaceAll(QString& text, const QString& pattern, const QString& value)
{
  // An empty pattern is found in every text, so the loop below would not end.
  if (pattern.isEmpty())
    return;
  // A value that holds the pattern would bring it back for ever; one that is not shorter
  // could move it about without end.
  if (value.contains(pattern) || value.size() >= pattern.size())
  {
    text.replace(pattern, value);
    return;
  }
  // Here the value is shorter than the pattern, so each pass shrinks the text and the loop ends.
  // Two blanks replaced by one turn four blanks into two, then into one.
  while (text.contains(pattern))
    text.replace(pattern, value);
}

// --- The global instance ---------------------------------------------------------------------------

TKPrintReport& GlobalPrintReport()
{
  return RequireGlobal(GPrintReport, "GlobalPrintReport");
}

bool HasGlobalPrintReport()
{
  return GPrintReport != nullptr;
}

void CreateGlobalPrintReport()
{
  // An instance already there is destroyed and its properties go with it; references taken from
  // GlobalPrintReport before this must not be used again.
  GPrintReport = std::make_unique<TKPrintReport>();
}

void FreeGlobalPrintReport()
{
  GPrintReport.reset();
}
