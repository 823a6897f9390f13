/*
 * Describes a page by its size in pixels and millimetres, its resolution and the offset of its
 * printable area. A device that is at hand is measured itself; without one the page is built from
 * the current printer's default paper, or from A4 when no valid size is found.
 */
#include "KnPageReference.h"

#include "KnWinPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPrinterInfo>

TKPageReference PageReferenceOf(const QPaintDevice& device)
{
  TKPageReference page;
  page.DpiX = device.logicalDpiX();
  page.DpiY = device.logicalDpiY();
  if (const auto* paged = dynamic_cast<const QPagedPaintDevice*>(&device))
  {
    const QPageLayout layout = paged->pageLayout();
    const int resolution = device.logicalDpiX();
    const QRect full = layout.fullRectPixels(resolution);
    page.SizePx = full.size();
    page.SizeMm = layout.fullRect(QPageLayout::Millimeter).size();
    // Distance from the paper's corner to the printable area; a device without pages keeps the
    // default origin.
    page.PaintOrigin = layout.paintRectPixels(resolution).topLeft() - full.topLeft();
    return page;
  }
  page.SizePx = QSize(device.width(), device.height());
  page.SizeMm = QSizeF(device.width() * 25.4 / page.DpiX, device.height() * 25.4 / page.DpiY);
  return page;
}

QPageSize CurrentPrinterPageSize()
{
  if (HasGlobalWinPrinter())
  {
    const QString name = GlobalWinPrinter().CurrentPrinterName();
    if (!name.isEmpty())
    {
      const QPageSize size = QPrinterInfo::printerInfo(name).defaultPageSize();
      if (size.isValid())
        return size;
    }
  }
  return QPageSize(QPageSize::A4);
}

TKPageReference CurrentPrinterPageReference(int orientation, int dpi)
{
  QSizeF mm = CurrentPrinterPageSize().size(QPageSize::Millimeter);
  // Width and height are swapped when the shape disagrees with the orientation, 1 meaning wide: A4
  // at 210 x 297 becomes 297 x 210.
  if ((orientation == 1) != (mm.width() > mm.height()))
    mm.transpose();
  TKPageReference page;
  page.SizeMm = mm;
  page.DpiX = page.DpiY = dpi;
  // Upright A4 at 300 dpi gives 2480 x 3508 pixels.
  page.SizePx = QSize(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi));
  return page;
}

TKPageReference PageReferenceOrPrinter(const QPaintDevice* device, int orientation)
{
  return device ? PageReferenceOf(*device) : CurrentPrinterPageReference(orientation);
}
