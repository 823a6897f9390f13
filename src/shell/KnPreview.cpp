/*
 * Records one page as a picture in page pixels and replays it scaled into a rectangle. SetPageSize
 * comes first, because BeginDraw takes the picture's bounds from it; the caller then paints and
 * calls EndDraw before StretchTo.
 */
#include "KnPreview.h"

#include <algorithm>
#include <cmath>

// Sizes of at least 1 keep the resolution in metric from dividing by zero.
TKSheetReference::TKSheetReference(const QSize& pixels, const QSizeF& millimetres)
  : FPixels(pixels.expandedTo(QSize(1, 1))), FMillimetres(millimetres.expandedTo(QSizeF(1, 1)))
{
}

int TKSheetReference::metric(PaintDeviceMetric metric) const
{
  // Dots per inch from pixels and millimetres: 4960 px over 210 mm gives 600.
  const auto dpi = [](int px, double mm) { return int(std::lround(px * 25.4 / mm)); };
  switch (metric)
  {
  case PdmWidth:
    return FPixels.width();
  case PdmHeight:
    return FPixels.height();
  case PdmWidthMM:
    return int(std::lround(FMillimetres.width()));
  case PdmHeightMM:
    return int(std::lround(FMillimetres.height()));
  case PdmDpiX:
  case PdmPhysicalDpiX:
    return dpi(FPixels.width(), FMillimetres.width());
  case PdmDpiY:
  case PdmPhysicalDpiY:
    return dpi(FPixels.height(), FMillimetres.height());
  case PdmDepth:
    return 32;
  case PdmNumColors:
    return INT_MAX;
  case PdmDevicePixelRatio:
    return 1;
  case PdmDevicePixelRatioScaled:
    return int(devicePixelRatioFScale());
  default:
    return 0;
  }
}

TKPreview::TKPreview() = default;
TKPreview::~TKPreview() = default;

void TKPreview::SetPageSize(int widthPx, int heightPx, int widthMm, int heightMm)
{
  FWidthPx = std::max(1, widthPx);
  FHeightPx = std::max(1, heightPx);
  // Whole millimetres come in and hundredths are kept: 210 is stored as 21000.
  FWidthMm100 = std::max(1, widthMm) * 100;
  FHeightMm100 = std::max(1, heightMm) * 100;
}

QPainter& TKPreview::BeginDraw()
{
  // A painter still open must end before its picture is replaced.
  EndDraw();
  FPicture = QPicture();
  FPicture.setBoundingRect(QRect(0, 0, FWidthPx, FHeightPx));
  FPainter = std::make_unique<QPainter>(&FPicture);
  return *FPainter;
}

void TKPreview::EndDraw()
{
  if (!FPainter)
    return;
  FPainter->end();
  FPainter.reset();
  // Set again after painting, so the bounds are the whole page whatever was drawn.
  FPicture.setBoundingRect(QRect(0, 0, FWidthPx, FHeightPx));
}

TKSheetReference TKPreview::Reference() const
{
  return TKSheetReference(QSize(FWidthPx, FHeightPx), QSizeF(FWidthMm100 / 100.0, FHeightMm100 / 100.0));
}

void TKPreview::StretchTo(QPainter& painter, const QRect& target) const
{
  if (FWidthPx <= 0 || FHeightPx <= 0 || target.isEmpty())
    return;
  painter.save();
  // Translating before scaling keeps the offset in the target's own units.
  painter.translate(target.topLeft());
  painter.scale(double(target.width()) / FWidthPx, double(target.height()) / FHeightPx);
  painter.drawPicture(0, 0, FPicture);
  painter.restore();
}
