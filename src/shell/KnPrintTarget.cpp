/*
 * Carries printouts to a printer, a PDF file or page images behind one interface, and offers the
 * print dialog and the file names that go with it. A job sets orientation and paper first, reads
 * the metrics, then calls BeginDoc, draws with NewPage between pages, and finishes with EndDoc or
 * Abort. Texts are measured on the target's device and drawn by the painter of the running
 * document. Whether that painter is active is what tells EndDoc and Abort if there is anything to
 * end, and the destructors rely on this when they call Abort.
 */
#include "KnPrintTarget.h"

#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStandardPaths>
#include <QPageLayout>
#include <QPrintDialog>
#include <cmath>

namespace
{
// Dots per metre of a resolution in dots per inch, so the image reports that resolution.
int DotsPerMeter(int dpi)
{
  // 96 dots per inch are 3779.5 per metre, rounded to 3780.
  return int(std::lround(dpi / 0.0254));
}
} // namespace

// --- Any target ---------------------------------------------------------------------------------

TKPrintTarget::~TKPrintTarget() = default;

void TKPrintTarget::TextOut(int x, int top, const QString& text)
{
  QPainter& painter = Painter();
  // Qt places text by its baseline, so the ascent is added: top 100 with an ascent of 12 draws at
  // 112. The painter's own font is measured, so it has to be set before the call.
  painter.drawText(x, top + QFontMetrics(painter.font(), Device()).ascent(), text);
}

void TKPrintTarget::Line(int x1, int y1, int x2, int y2)
{
  Painter().drawLine(x1, y1, x2, y2);
}

int TKPrintTarget::HorzSize() const
{
  // Truncated, not rounded: 760 pixels at 96 dots per inch are 201.08 mm and give 201. A
  // resolution of 0 gives 0 instead of a division by zero.
  return LogPixelsX() > 0 ? int(HorzRes() * 25.4 / LogPixelsX()) : 0;
}

int TKPrintTarget::VertSize() const
{
  return LogPixelsY() > 0 ? int(VertRes() * 25.4 / LogPixelsY()) : 0;
}

TKPageMetrics TKPrintTarget::Metrics(int orientation) const
{
  TKPageMetrics m = CurrentMetrics();
  // Only 1 counts as landscape, and the turn is made only when the wanted and the present
  // orientation differ.
  if ((orientation == 1) != (Orientation() == 1))
    TurnMetrics(m);
  return m;
}

TKPageMetrics TKPrintTarget::CurrentMetrics() const
{
  // The values are matched to TKPageMetrics by position, so their order must follow the order of
  // its fields.
  return {LogPixelsX(),      LogPixelsY(),      PhysicalWidth(), PhysicalHeight(), PhysicalOffsetX(),
          PhysicalOffsetY(), HorzRes(),         VertRes(),       HorzSize(),       VertSize()};
}

// Swaps each horizontal value with its vertical partner; turning twice gives the first metrics
// back.
void TKPrintTarget::TurnMetrics(TKPageMetrics& m)
{
  std::swap(m.LogPixelsX, m.LogPixelsY);
  std::swap(m.PhysicalWidth, m.PhysicalHeight);
  std::swap(m.PhysicalOffsetX, m.PhysicalOffsetY);
  std::swap(m.HorzRes, m.VertRes);
  std::swap(m.HorzSize, m.VertSize);
}

int TKPrintTarget::TextHeight(const QFont& font)
{
  // Qt's height is ascent plus descent without leading, so lines spaced by it follow each other
  // closely.
  return QFontMetrics(font, Device()).height();
}

int TKPrintTarget::TextWidth(const QFont& font, const QString& text)
{
  return QFontMetrics(font, Device()).horizontalAdvance(text);
}

// --- Printer ----------------------------------------------------------------------------------------

TKPrinterTarget::TKPrinterTarget(const QString& printerName) : FPrinter(QPrinter::HighResolution)
{
  // Without a printer name the output is a PDF file, and the caller gives its name through
  // SetOutputFileName.
  if (printerName.isEmpty())
    FPrinter.setOutputFormat(QPrinter::PdfFormat);
  else
    FPrinter.setPrinterName(printerName);
}

TKPrinterTarget::~TKPrinterTarget()
{
  // Ends a document still running while printer and painter both exist; after EndDoc it does
  // nothing.
  Abort();
}

void TKPrinterTarget::SetOrientation(int orientation)
{
  FPrinter.setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int TKPrinterTarget::Orientation() const
{
  return FPrinter.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

// Works on a copy of the printer's layout and is computed anew on each call, so metrics read
// before BeginDoc follow a change of paper, orientation or printer.
QPageLayout TKPrinterTarget::MinimumMarginLayout() const
{
  QPageLayout layout = FPrinter.pageLayout();
  // In full-page mode the paint rectangle would be the whole sheet, margins or not.
  layout.setMode(QPageLayout::StandardMode);
  layout.setMargins(layout.minimumMargins());
  return layout;
}

QRect TKPrinterTarget::PaintRect() const
{
  return MinimumMarginLayout().paintRectPixels(FPrinter.resolution());
}

void TKPrinterTarget::BeginDoc(const QString& title)
{
  // The layout PaintRect measures is made the printer's own before painting begins, so positions
  // worked out beforehand fit the page. Full page stays off because it would move the origin to
  // the corner of the sheet.
  FPrinter.setPageLayout(MinimumMarginLayout());
  FPrinter.setFullPage(false);
  FPrinter.setDocName(title);
  if (!FPainter.begin(&FPrinter))
    throw EPrinterError(QStringLiteral("Printing on \"%1\" could not begin").arg(
      FPrinter.outputFormat() == QPrinter::PdfFormat ? FPrinter.outputFileName() : FPrinter.printerName()));
}

void TKPrinterTarget::NewPage()
{
  // The failure becomes an exception, which lets the code running the job abort it.
  if (!FPrinter.newPage())
    throw EPrinterError(QStringLiteral("The printer could not begin a new page"));
}

void TKPrinterTarget::EndDoc()
{
  if (FPainter.isActive() && !FPainter.end())
    throw EPrinterError(QStringLiteral("The printer could not finish the document"));
}

void TKPrinterTarget::Abort() noexcept
{
  if (!FPainter.isActive())
    return;
  // The printer is aborted before the painter ends, since ending first would finish the document
  // as a normal one.
  FPrinter.abort();
  FPainter.end();
}

int TKPrinterTarget::LogPixelsX() const
{
  return FPrinter.resolution();
}

int TKPrinterTarget::LogPixelsY() const
{
  return FPrinter.resolution();
}

int TKPrinterTarget::HorzRes() const
{
  return PaintRect().width();
}

int TKPrinterTarget::VertRes() const
{
  return PaintRect().height();
}

int TKPrinterTarget::PhysicalOffsetX() const
{
  return PaintRect().left();
}

int TKPrinterTarget::PhysicalOffsetY() const
{
  return PaintRect().top();
}

int TKPrinterTarget::PhysicalWidth() const
{
  // The full rectangle is the sheet itself, margins included, in the layout's present orientation.
  return FPrinter.pageLayout().fullRectPixels(FPrinter.resolution()).width();
}

int TKPrinterTarget::PhysicalHeight() const
{
  return FPrinter.pageLayout().fullRectPixels(FPrinter.resolution()).height();
}

// --- Page images ------------------------------------------------------------------------------------

TKImagePrintTarget::TKImagePrintTarget(const TKImagePrintMetrics& metrics) : FMetrics(metrics)
{
  FMeasure = QImage(1, 1, QImage::Format_RGB32);
  FMeasure.setDotsPerMeterX(DotsPerMeter(FMetrics.LogPixelsX));
  FMeasure.setDotsPerMeterY(DotsPerMeter(FMetrics.LogPixelsY));
}

TKImagePrintTarget::~TKImagePrintTarget()
{
  Abort();
}

int TKImagePrintTarget::PhysicalWidth() const
{
  return FMetrics.PhysicalWidth > 0 ? FMetrics.PhysicalWidth : TKPrintTarget::PhysicalWidth();
}

int TKImagePrintTarget::PhysicalHeight() const
{
  return FMetrics.PhysicalHeight > 0 ? FMetrics.PhysicalHeight : TKPrintTarget::PhysicalHeight();
}

TKPageMetrics TKImagePrintTarget::Metrics(int orientation) const
{
  // The base class would compare with the current orientation; these metrics are always read as
  // portrait, so only the wanted orientation counts.
  TKPageMetrics m = CurrentMetrics();
  if (orientation == 1)
    TurnMetrics(m);
  return m;
}

void TKImagePrintTarget::StartImage()
{
  // The painter must let go of the last page first, because adding an image can move the others in
  // memory.
  if (FPainter.isActive())
    FPainter.end();
  QImage page(FMetrics.HorzRes, FMetrics.VertRes, QImage::Format_RGB32);
  page.setDotsPerMeterX(DotsPerMeter(FMetrics.LogPixelsX));
  page.setDotsPerMeterY(DotsPerMeter(FMetrics.LogPixelsY));
  // A new QImage holds undefined pixels until it is filled.
  page.fill(Qt::white);
  FPages.push_back(std::move(page));
  FPainter.begin(&FPages.back());
}

void TKImagePrintTarget::BeginDoc(const QString& title)
{
  // SetMetrics does not touch the measuring image, so its resolution is matched to the metrics
  // here.
  FMeasure.setDotsPerMeterX(DotsPerMeter(FMetrics.LogPixelsX));
  FMeasure.setDotsPerMeterY(DotsPerMeter(FMetrics.LogPixelsY));
  FDocTitle = title;
  FBegan = true;
  FPages.clear();
  FTexts.clear();
  FLines.clear();
  StartImage();
}

void TKImagePrintTarget::NewPage()
{
  // With the failing page set to 2 and one page there, 1 + 1 equals 2 and the error is raised
  // before a page is added. The first page comes from BeginDoc and skips this check.
  if (FFailAtPage > 0 && int(FPages.size()) + 1 == FFailAtPage)
    throw EPrinterError(QStringLiteral("The printer went off line"));
  // The painter's font carries over to the new page, as a printer's does.
  const QFont font = FPainter.font();
  const QPen pen = FPainter.pen();
  StartImage();
  FPainter.setFont(font);
  FPainter.setPen(pen);
}

void TKImagePrintTarget::EndDoc()
{
  if (FPainter.isActive())
    FPainter.end();
  FEnded = true;
}

void TKImagePrintTarget::Abort() noexcept
{
  // Leaves FAborted unset when no page is open, so a finished job does not count as aborted.
  if (!FPainter.isActive())
    return;
  FPainter.end();
  FAborted = true;
}

void TKImagePrintTarget::TextOut(int x, int top, const QString& text)
{
  TKPrintTarget::TextOut(x, top, text);
  // The number of pages so far is the 1-based number of the open page; the top is recorded, not
  // the baseline.
  FTexts.push_back({int(FPages.size()), x, top, text});
}

void TKImagePrintTarget::Line(int x1, int y1, int x2, int y2)
{
  TKPrintTarget::Line(x1, y1, x2, y2);
  FLines.push_back({int(FPages.size()), QLine(x1, y1, x2, y2)});
}

std::vector<TKPrintedText> TKImagePrintTarget::TextsOnPage(int page) const
{
  std::vector<TKPrintedText> texts;
  for (const TKPrintedText& text : FTexts)
    if (text.Page == page)
      texts.push_back(text);
  return texts;
}

// --- Print dialogs ------------------------------------------------------------------------------------

TKPrintDialog::~TKPrintDialog() = default;

TKStandardPrintDialog::TKStandardPrintDialog(QWidget* parent) : FParent(parent)
{
}

bool TKStandardPrintDialog::Execute(TKPrintTarget& target)
{
  // Takes the dialog's choices when the target has no printer; they are dropped on return.
  // Otherwise the dialog changes the target's own printer, and the metrics follow.
  QPrinter standIn;
  QPrinter* printer = target.Printer() ? target.Printer() : &standIn;
  QPrintDialog dialog(printer, FParent);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  dialog.setOption(QAbstractPrintDialog::PrintToFile, FPrintToFile);
  // Called after name and option are set, so the handler can still change both.
  if (FOnShow)
    FOnShow(dialog);
  return ModalRunner().RunDialog(dialog) == QDialog::Accepted;
}

// --- Printing to a file ---------------------------------------------------------------------

namespace
{
const TSL SPrintedToFile = {{"De afdruk is opgeslagen als \"%1\".", "The printout was saved as \"%1\".",
                             "The printout was saved as \"%1\".", "The printout was saved as \"%1\".",
                             "The printout was saved as \"%1\"."}};

// A title made a file name: no folder separators, no characters other systems refuse.
QString FileNameOf(const QString& what)
{
  // From an absolute path only the last name without its final suffix is kept:
  // "/home/plans/hall.v2.dat" gives "hall.v2".
  QString name = QDir::isAbsolutePath(what) ? QFileInfo(what).completeBaseName() : what;
  for (QChar& c : name)
    if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
      c = u'_';
  name = name.trimmed();
  // Leading dots would hide the file on Unix systems. The name can end up empty, and the caller
  // then takes its fallback.
  while (name.startsWith(u'.'))
    name.remove(0, 1);
  return name.left(120);
}

// The folder exists (made when missing) and a file can be created in it.
bool UsableFolder(const QString& folder)
{
  // mkpath also succeeds for a folder that exists already, so whether it can be written to is
  // asked separately.
  if (folder.isEmpty() || !QDir().mkpath(folder))
    return false;
  const QFileInfo info(folder);
  return info.isDir() && info.isWritable();
}
} // namespace

QString ProposedPrintFileName(const QString& what, const QString& fallback, const QString& documentsFolder,
                              const QString& homeFolder)
{
  const QString folder = UsableFolder(documentsFolder) ? documentsFolder : homeFolder;
  QString base = FileNameOf(what);
  if (base.isEmpty())
    base = fallback;
  const QDir dir(folder);
  QString fileName = dir.filePath(base + QStringLiteral(".pdf"));
  // With "Plan.pdf" and "Plan (2).pdf" there, the proposal is "Plan (3).pdf". The bound keeps the
  // search finite, and no file is created here.
  for (int n = 2; QFileInfo::exists(fileName) && n < 10000; ++n)
    fileName = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
  return fileName;
}

QString ProposedPrintFileName(const QString& what, const QString& fallback)
{
  return ProposedPrintFileName(what, fallback, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                               QDir::homePath());
}

QString PrintedFileOf(const QPrinter& printer)
{
  return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

void ReportPrintedToFile(const QString& fileName)
{
  // Paper printouts come with an empty name from PrintedFileOf and so pass without a message.
  if (!fileName.isEmpty())
    ShowInformationDlg(LangText(SPrintedToFile).arg(QDir::toNativeSeparators(fileName)));
}
