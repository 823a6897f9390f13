/*
 * Draws a page with a border, title block, legends and a drawing area, on screen as well as on
 * printers, images and metafiles. LayoutInput gathers the settings, TKFramePageLayout turns them
 * into rectangles for a given page size in millimetres and pixels, and PaintPage paints from
 * these, so one routine serves all targets. On screen the drawing is a child widget that paints
 * itself; for output PaintDrawing paints it into the inner rectangle. Setters that affect the
 * layout call PageChanged, which moves that child and repaints.
 */
#include "KnUIFrameCtrl.h"

#include "KnApplication.h"
#include "KnMetafileWriter.h"
#include "KnModalRunner.h"
#include "KnPrintTarget.h"
#include "KnRecordingDevice.h"
#include "KnWinPrinter.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace
{
// Room around the page on screen, in widget pixels.
constexpr int ScreenDesk = 8;

// Returns the name unchanged when the layout knows it as a text cell and an empty string
// otherwise; SetText and Text use it purely as a test.
QString PlainCellName(const QString& cell)
{
  return TKFramePageLayout::TextCellNames().contains(cell) ? cell : QString();
}
} // namespace

TUIFrameCtrl::TUIFrameCtrl(QWidget* parent)
  : QWidget(parent), FTextFont(QStringLiteral("Arial"), 10), FTextFontObject(QStringLiteral("Arial"), 8)
{
  setObjectName(QStringLiteral("UIFrameCtrl"));
  setAccessibleName(QStringLiteral("Drawing frame"));
  FRims = {200, 150, 100, 150};
}

TUIFrameCtrl::~TUIFrameCtrl() = default;

// --- Page ---------------------------------------------------------------------------------------

void TUIFrameCtrl::SetRimLeft(int value)
{
  // The value is stored as given, without a range check, and the child drawing is moved to fit at
  // once.
  FRims.Left = value;
  PageChanged();
}

void TUIFrameCtrl::SetRimTop(int value)
{
  FRims.Top = value;
  PageChanged();
}

void TUIFrameCtrl::SetRimRight(int value)
{
  FRims.Right = value;
  PageChanged();
}

void TUIFrameCtrl::SetRimBottom(int value)
{
  FRims.Bottom = value;
  PageChanged();
}

void TUIFrameCtrl::SetOrientation(int value)
{
  // A value other than 1 is stored as 0, so 2 or -1 means portrait; 1 means landscape.
  FOrientation = value == 1 ? 1 : 0;
  PageChanged();
}

// --- Title block ----------------------------------------------------------------------------------

void TUIFrameCtrl::SetText(const QString& cell, const QString& text)
{
  if (PlainCellName(cell).isEmpty())
    throw EUIFrameError(QStringLiteral("The drawing frame has no text cell \"%1\"").arg(cell));
  // The layout takes no account of the cell texts, so a repaint is enough and PageChanged isn't
  // needed.
  FTexts.insert(cell, text);
  update();
}

QString TUIFrameCtrl::Text(const QString& cell) const
{
  if (PlainCellName(cell).isEmpty())
    throw EUIFrameError(QStringLiteral("The drawing frame has no text cell \"%1\"").arg(cell));
  return FTexts.value(cell);
}

void TUIFrameCtrl::SetTextFont(const QFont& font)
{
  FTextFont = font;
  PageChanged();
}

void TUIFrameCtrl::SetLogo(const QImage& logo)
{
  FLogo = logo;
  PageChanged();
}

void TUIFrameCtrl::SetStyleFlag(bool value)
{
  // The flag chooses which of the two fonts is in force: FTextFont when set, FTextFontObject when
  // not. The font's size goes into the layout, hence the full PageChanged.
  FStyleFlag = value;
  PageChanged();
}

void TUIFrameCtrl::SetTextFontObject(const QFont& font)
{
  FTextFontObject = font;
  PageChanged();
}

void TUIFrameCtrl::SetProgramText(const QString& text)
{
  FProgramText = text;
  update();
}

// --- Legends and drawing ------------------------------------------------------------------------------

void TUIFrameCtrl::SetLegendWindow(int index, TKDeviceDrawable* legend)
{
  if (index != 1 && index != 2)
    throw EUIFrameError(QStringLiteral("The drawing frame has no legend %1").arg(index));
  // Legends are numbered 1 and 2 outside and stored at 0 and 1. A null legend empties the place.
  FLegends[index - 1] = legend;
  PageChanged();
}

TKDeviceDrawable* TUIFrameCtrl::LegendWindow(int index) const
{
  // A wrong number gives null here, whereas SetLegendWindow raises an error for it.
  return index == 1 || index == 2 ? FLegends[index - 1] : nullptr;
}

void TUIFrameCtrl::SetLegendMode(int index, int mode)
{
  if (index != 1 && index != 2)
    throw EUIFrameError(QStringLiteral("The drawing frame has no legend %1").arg(index));
  // Mode 0 makes LayoutInput report the legend as absent; the other values count alike there.
  FLegendModes[index - 1] = mode;
  PageChanged();
}

int TUIFrameCtrl::LegendMode(int index) const
{
  return index == 1 || index == 2 ? FLegendModes[index - 1] : 0;
}

void TUIFrameCtrl::SetDrawing(QWidget* drawing)
{
  // The former drawing is only hidden and stays a child of the frame.
  if (FDrawing && FDrawing != drawing)
    FDrawing->hide();
  FDrawing = drawing;
  if (drawing)
  {
    // Giving a widget a new parent hides it, so show() has to come after setParent().
    drawing->setParent(this);
    drawing->show();
  }
  PageChanged();
}

// --- Layout -----------------------------------------------------------------------------------------------

TKFramePageInput TUIFrameCtrl::LayoutInput(const QSizeF& pageMm, const QSize& pagePx) const
{
  TKFramePageInput input;
  input.PageMm = pageMm;
  input.PagePx = pagePx;
  input.Orientation = FOrientation;
  input.Rims = FRims;
  const QFont font = FStyleFlag ? FTextFont : FTextFontObject;
  // pointSizeF() is -1 for a font whose size was set in pixels; 10 points then stand in.
  input.FontPoints = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
  input.HasTitleLegend = FLegends[0] && FLegendModes[0] != 0;
  input.HasSubtitleLegend = FLegends[1] && FLegendModes[1] != 0;
  input.HasLogo = !FLogo.isNull() && FLogo.width() > 0 && FLogo.height() > 0;
  return input;
}

QRect TUIFrameCtrl::ScreenPageRect() const
{
  QSizeF mm = CurrentPrinterPageSize().size(QPageSize::Millimeter);
  // The page is turned only when its shape disagrees with the orientation: 210 x 297 mm with
  // orientation 1 becomes 297 x 210 mm.
  if ((FOrientation == 1) != (mm.width() > mm.height()))
    mm.transpose();
  // The tighter direction decides the scale. A widget of 636 x 610 with a page of 210 x 297 mm
  // allows 620 / 210 = 2.95 and 594 / 297 = 2, so the page is 420 x 594 pixels at (108, 8). The
  // lower bound keeps the scale positive when the widget is smaller than its margins.
  const double scale = std::max(0.01, std::min((width() - 2.0 * ScreenDesk) / mm.width(),
                                               (height() - 2.0 * ScreenDesk) / mm.height()));
  const QSize px(std::max(1, int(std::lround(mm.width() * scale))), std::max(1, int(std::lround(mm.height() * scale))));
  return QRect(QPoint((width() - px.width()) / 2, (height() - px.height()) / 2), px);
}

TKFramePageLayout TUIFrameCtrl::ScreenLayout() const
{
  QSizeF mm = CurrentPrinterPageSize().size(QPageSize::Millimeter);
  // The page must be turned by the same rule as in ScreenPageRect, or the millimetres and the
  // pixels would describe different shapes.
  if ((FOrientation == 1) != (mm.width() > mm.height()))
    mm.transpose();
  return TKFramePageLayout(LayoutInput(mm, ScreenPageRect().size()));
}

void TUIFrameCtrl::PageChanged()
{
  // InnerRect counts from the corner of the page, while the child's geometry counts from the
  // corner of the widget; the shift by the page's corner joins the two.
  if (FDrawing)
    FDrawing->setGeometry(ScreenLayout().InnerRect().translated(ScreenPageRect().topLeft()));
  update();
}

void TUIFrameCtrl::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  PageChanged();
}

// --- Painting -----------------------------------------------------------------------------------------------

QFont TUIFrameCtrl::CellFont(const TKFramePageLayout& layout) const
{
  QFont font = FStyleFlag ? FTextFont : FTextFontObject;
  // The pixel height from the layout replaces the font's own size, so the text grows and shrinks
  // with the page.
  font.setPixelSize(layout.FontPixelHeight());
  return font;
}

void TUIFrameCtrl::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Dark));
  const QRect page = ScreenPageRect();
  painter.fillRect(page.translated(3, 3), QColor(64, 64, 64));
  painter.fillRect(page, Qt::white);
  painter.translate(page.topLeft());
  const TKFramePageLayout layout = ScreenLayout();
  // With output off, neither the drawing nor the FOnAfterPrint handler is run: on screen the child
  // widget paints the drawing itself.
  PaintPage(painter, layout, false, false, false);
}

bool TUIFrameCtrl::PaintPage(QPainter& painter, const TKFramePageLayout& layout, bool output, bool withDrawing,
                             bool continuation)
{
  painter.save();
  QPen pen(Qt::black);
  // The line is 0.35 mm wide but at least one pixel: 2 pixels per mm would give 0.7 and is raised
  // to 1, while 20 pixels per mm give 7.
  pen.setWidthF(std::max(1.0, 0.35 * layout.PixelsPerMmX()));
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(layout.FrameRect());
  painter.restore();

  PaintTitleBlock(painter, layout);
  PaintLegends(painter, layout);

  bool more = false;
  if (output)
  {
    const QRect inner = layout.InnerRect();
    if (withDrawing)
      more = PaintDrawing(painter, inner, continuation);
    // The handler runs last, so what it paints lies over the drawing. It is also called when the
    // drawing is left out and on a continuation page; save and restore keep its painter changes
    // from leaking.
    if (FOnAfterPrint)
    {
      painter.save();
      FOnAfterPrint(*this, painter, inner);
      painter.restore();
    }
  }
  return more;
}

void TUIFrameCtrl::PaintTitleBlock(QPainter& painter, const TKFramePageLayout& layout)
{
  painter.save();
  QPen pen(Qt::black);
  pen.setWidthF(std::max(1.0, 0.25 * layout.PixelsPerMmX()));
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const QRect block = layout.TitleBlockRect();
  painter.drawRect(block);
  // The blocks are numbered by column and row, from 11, 12, 13 up to 33.
  for (int column = 1; column <= 3; ++column)
    for (int row = 1; row <= 3; ++row)
      painter.drawRect(layout.BlockRect(column * 10 + row));

  const QRect logo = layout.CellRect(TKFramePageLayout::LogoCell());
  if (!logo.isEmpty() && !FLogo.isNull())
  {
    // The logo keeps its proportions and sits at the top left: 400 x 100 pixels in a cell of 200 x
    // 100 become 200 x 50.
    const QSize fitted = FLogo.size().scaled(logo.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(logo.topLeft(), fitted), FLogo);
  }

  const QFont font = CellFont(layout);
  for (const QString& cell : TKFramePageLayout::TextCellNames())
  {
    const QString text = FTexts.value(cell);
    if (text.trimmed().isEmpty())
      continue;
    QFont cellFont = font;
    // Bold is set before the text is measured, because bold letters are wider and the shortening
    // below must allow for that.
    if (cell == QLatin1String("Text21a"))
      cellFont.setBold(true);
    painter.setFont(cellFont);
    const QRect box = layout.CellRect(cell);
    // Measuring with the painter's own device makes the cut-off point match the resolution of the
    // output. Text too wide for its cell ends in an ellipsis.
    const QString shown = QFontMetricsF(cellFont, painter.device()).elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  }
  if (!FProgramText.isEmpty())
  {
    painter.setFont(font);
    painter.drawText(layout.CellRect(TKFramePageLayout::ProgramCell()), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     FProgramText);
  }
  painter.restore();
}

void TUIFrameCtrl::PaintLegends(QPainter& painter, const TKFramePageLayout& layout)
{
  for (int index = 1; index <= 2; ++index)
  {
    QRect strip = layout.LegendRect(index);
    TKDeviceDrawable* legend = FLegends[index - 1];
    if (!legend || strip.isEmpty())
      continue;
    painter.save();
    // The clip keeps a legend from painting outside its strip; the restore below lifts it again.
    painter.setClipRect(strip);
    legend->drawOnDevice(painter, strip);
    painter.restore();
  }
}

bool TUIFrameCtrl::PaintDrawing(QPainter& painter, const QRect& inner, bool continuation)
{
  if (!FDrawing || inner.isEmpty())
    return false;
  painter.save();
  bool more = false;
  if (auto* drawable = dynamic_cast<TKDeviceDrawable*>(FDrawing.data()))
  {
    QRect rect = inner;
    // The left edge carries messages both ways. After the first page a drawable sets it to -1 to
    // ask for a second one; on that second page it receives the negated left edge, so an inner
    // left of 50 arrives as -50.
    if (continuation)
      rect.setLeft(-inner.left());
    drawable->drawOnDevice(painter, rect);
    more = !continuation && rect.left() == -1;
  }
  else if (!continuation)
  {
    // A plain widget is rendered as it looks, stretched over the drawing area.
    const QSize size = FDrawing->size();
    if (!size.isEmpty())
    {
      // A widget of 400 x 300 in an area of 4000 x 3000 is scaled by 10 both ways; other
      // proportions stretch it unevenly. Rendering with DrawChildren alone leaves out the widget's
      // window background.
      painter.translate(inner.topLeft());
      painter.scale(double(inner.width()) / size.width(), double(inner.height()) / size.height());
      FDrawing->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
  }
  painter.restore();
  return more;
}

// --- Output -----------------------------------------------------------------------------------------------------

void TUIFrameCtrl::PrintTo(QPainter& painter)
{
  PrintPages(painter, true);
}

void TUIFrameCtrl::PrintPages(QPainter& painter, bool withDrawing)
{
  QPaintDevice* device = painter.device();
  if (!device)
    throw EUIFrameError(QStringLiteral("The drawing frame cannot print on a painter without a device"));
  const TKPageReference page = PageReferenceOf(*device);
  const TKFramePageLayout layout(LayoutInput(page.SizeMm, page.SizePx));
  painter.save();
  // The shift puts the page point PaintOrigin at the painter's origin, so the layout can go on
  // counting from the corner of the page.
  painter.translate(-page.PaintOrigin);
  const bool more = PaintPage(painter, layout, true, withDrawing, false);
  painter.restore();
  auto* paged = dynamic_cast<QPagedPaintDevice*>(device);
  // A second page is made only when the drawing asked for it and the device has pages; an image
  // gets the first page alone. The continuation's own answer isn't used, so there are at most two
  // pages.
  if (more && paged && paged->newPage())
  {
    painter.save();
    painter.translate(-page.PaintOrigin);
    PaintPage(painter, layout, true, withDrawing, true);
    painter.restore();
  }
}

void TUIFrameCtrl::DrawTo(QPainter& target, const QPaintDevice* reference, const QRect& rect, bool flag)
{
  const TKPageReference page = PageReferenceOrPrinter(reference, FOrientation);
  // The millimetres come from the reference page but the pixels from the target rectangle, so the
  // same page can be painted at another size. A request for a second page is dropped here.
  const TKFramePageLayout layout(LayoutInput(page.SizeMm, rect.size()));
  target.save();
  target.translate(rect.topLeft());
  PaintPage(target, layout, true, flag, false);
  target.restore();
}

void TUIFrameCtrl::GetDrawingRect(const QPaintDevice* reference, QRect& rect) const
{
  const TKPageReference page = PageReferenceOrPrinter(reference, FOrientation);
  // The result counts in the reference's pixels from the corner of the page, not in widget
  // coordinates.
  rect = TKFramePageLayout(LayoutInput(page.SizeMm, page.SizePx)).InnerRect();
}

short TUIFrameCtrl::ExportWMF(const QPaintDevice* reference, const QString& fileName, bool flag)
{
  const TKPageReference page = PageReferenceOrPrinter(reference, FOrientation);
  TKRecordingPaintDevice device(page.SizePx, page.DpiX, page.DpiY);
  {
    // The inner scope ends the painter before WriteMetafile reads the recording. The result is 0
    // on success and -1 on failure.
    QPainter painter(&device);
    DrawTo(painter, reference, QRect(QPoint(0, 0), page.SizePx), flag);
  }
  return WriteMetafile(device, fileName) ? 0 : -1;
}

QImage TUIFrameCtrl::PageImage(const QPaintDevice* reference, bool flag, int dpi)
{
  const TKPageReference page = PageReferenceOrPrinter(reference, FOrientation);
  // The image is never finer than the reference device. At 150 dpi a page of 210 x 297 mm becomes
  // 1240 x 1754 pixels.
  const double resolution = std::min<double>(dpi, page.DpiX);
  const QSize size(std::max(1, int(std::lround(page.SizeMm.width() / 25.4 * resolution))),
                   std::max(1, int(std::lround(page.SizeMm.height() / 25.4 * resolution))));
  QImage image(size, QImage::Format_RGB32);
  image.setDotsPerMeterX(int(std::lround(resolution / 0.0254)));
  image.setDotsPerMeterY(int(std::lround(resolution / 0.0254)));
  // A new QImage holds undefined pixels, so the white paper has to be filled in before painting.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  DrawTo(painter, reference, image.rect(), flag);
  return image;
}

void TUIFrameCtrl::CopyToClipboard(const QPaintDevice* reference, bool flag)
{
  QGuiApplication::clipboard()->setImage(PageImage(reference, flag));
}

bool TUIFrameCtrl::PrintWithDialog(bool flag)
{
  const QPageLayout::Orientation orientation = FOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
  QPrinter printer(QPrinter::HighResolution);
  const QString name = HasGlobalWinPrinter() ? GlobalWinPrinter().CurrentPrinterName() : QString();
  if (!name.isEmpty())
    printer.setPrinterName(name);
  else
  {
    // Without a current printer the dialog starts out with PDF output to a proposed file name.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ProposedPrintFileName(FPrintTitle));
  }
  printer.setDocName(FPrintTitle);
  printer.setPageOrientation(orientation);
  QPrintDialog dialog(&printer, window());
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  if (ModalRunner().RunDialog(dialog) != QDialog::Accepted)
    return false;
  // The frame's orientation wins over the one chosen in the printer's properties.
  printer.setPageOrientation(orientation);
  // Full page puts the painter's origin at the corner of the paper instead of the printable area;
  // it has to be set before begin().
  printer.setFullPage(true);
  TKWaitCursor wait;
  QPainter painter;
  if (!painter.begin(&printer))
    return false;
  PrintPages(painter, flag);
  // Ending the painter explicitly completes the output and shows whether that worked, so the
  // printed file is reported only once it is finished.
  if (!painter.end())
    return false;
  ReportPrintedToFile(PrintedFileOf(printer));
  return true;
}
