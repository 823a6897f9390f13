/*
 * Computes the preview geometry without touching a widget. PreviewBases reduces the sheet to a
 * small outline, the zoom functions pick a factor for it, and LayoutPreview turns both into
 * rectangles for a client area.
 */
#include "KnPreviewLayout.h"

#include <algorithm>
#include <cmath>

TKPreviewBases PreviewBases(int sheetWidth, int sheetHeight)
{
  TKPreviewBases bases;
  if (sheetWidth <= 0 || sheetHeight <= 0)
    return bases;
  const double ratio = double(sheetHeight) / sheetWidth;
  // A 2000 × 3000 sheet has ratio 1.5 and gives 100 × 150; a 3000 × 2000 one has ratio 0.667 and
  // gives 67 × 45.
  bases.Width = ratio > 1 ? 100 : std::max(1, int(std::lround(ratio * 100)));
  bases.Height = std::max(1, int(std::lround(ratio * bases.Width)));
  return bases;
}

namespace
{
int Scaled(int basis, double zoom)
{
  return int(std::lround(basis * zoom));
}

int Place(int client, int extent)
{
  // With extent 100, a client of 500 places the page at 200, while a client of 120 is below the
  // 140 needed and places it at 20.
  return client >= extent + 2 * PreviewDeskRim ? std::max(PreviewDeskRim, (client - extent) / 2) : PreviewDeskRim;
}
} // namespace

TKPreviewLayout LayoutPreview(const TKPreviewBases& bases, double zoom, const QSize& client)
{
  zoom = ClampPreviewZoom(bases, zoom);
  const QSize size(Scaled(bases.Width, zoom), Scaled(bases.Height, zoom));
  TKPreviewLayout layout;
  layout.Page = QRect(QPoint(Place(client.width(), size.width()), Place(client.height(), size.height())), size);
  layout.Shadow = layout.Page.translated(5, 5);
  layout.Desk = QRect(layout.Page.topLeft() - QPoint(PreviewDeskRim, PreviewDeskRim),
                      size + QSize(2 * PreviewDeskRim, 2 * PreviewDeskRim));
  layout.PaintBox = layout.Page.adjusted(1, 1, -1, -1);
  // QRect::right() and bottom() are the last pixel inside, so 1 is added to get an extent.
  layout.Content = client.expandedTo(QSize(layout.Desk.right() + 1, layout.Desk.bottom() + 1));
  return layout;
}

bool PreviewZoomAllowed(const TKPreviewBases& bases, double zoom)
{
  if (!std::isfinite(zoom) || zoom <= 0)
    return false;
  const double longer = std::max(bases.Width, bases.Height) * zoom;
  return longer >= MinPreviewOutline && longer <= MaxPreviewOutline;
}

double ClampPreviewZoom(const TKPreviewBases& bases, double zoom)
{
  const double longer = std::max(1, std::max(bases.Width, bases.Height));
  // NaN would pass through std::clamp unchanged, so non-finite zooms become 1 first.
  if (!std::isfinite(zoom))
    zoom = 1.0;
  // For bases 100 × 150 the range is 20 / 150 = 0.133 to 20000 / 150 = 133.3.
  return std::clamp(zoom, MinPreviewOutline / longer, MaxPreviewOutline / longer);
}

double PreviewZoomIn(const TKPreviewBases& bases, double zoom)
{
  return PreviewZoomAllowed(bases, zoom * 2) ? zoom * 2 : zoom;
}

double PreviewZoomOut(const TKPreviewBases& bases, double zoom)
{
  return PreviewZoomAllowed(bases, zoom / 2) ? zoom / 2 : zoom;
}

double PreviewFitPageZoom(const TKPreviewBases& bases, const QSize& client)
{
  // A client narrower than the two rims gives a negative factor, which the clamp raises to the
  // smallest zoom.
  const double byWidth = double(client.width() - 2 * PreviewDeskRim) / std::max(1, bases.Width);
  const double byHeight = double(client.height() - 2 * PreviewDeskRim) / std::max(1, bases.Height);
  return ClampPreviewZoom(bases, std::min(byWidth, byHeight));
}

double PreviewFitWidthZoom(const TKPreviewBases& bases, int clientWidth)
{
  return ClampPreviewZoom(bases, double(clientWidth - 2 * PreviewDeskRim) / std::max(1, bases.Width));
}
