#pragma once
// Where the print preview puts the page: the outline size at zoom 1 (the bases) from the
// sheet's shape, the desk, shadow, outline and paint box for a zoom in a client area, and
// the zoom commands. The outline's longer side stays within MinPreviewOutline and
// MaxPreviewOutline pixels, so zooming never overflows the widgets' limits.

#include <QRect>
#include <QSize>

inline constexpr int MinPreviewOutline = 20;
inline constexpr int MaxPreviewOutline = 20000;
// The desk round the page, on each side.
inline constexpr int PreviewDeskRim = 20;

struct TKPreviewBases
{
  int Width = 100;
  int Height = 100;
};

// A taller than wide sheet gets width 100; a wider one 100 × height / width; the height
// follows the shape. An empty sheet gives a square.
TKPreviewBases PreviewBases(int sheetWidth, int sheetHeight);

struct TKPreviewLayout
{
  QRect Desk;
  QRect Shadow;
  QRect Page;     // the white outline
  QRect PaintBox; // one pixel inside the outline
  QSize Content;  // what the scroll area scrolls over: at least the client
};

// The outline of Bases at Zoom laid out in Client: centred in each direction where it fits
// with the desk, else 20 pixels from the edge.
TKPreviewLayout LayoutPreview(const TKPreviewBases& bases, double zoom, const QSize& client);

// True when Zoom keeps the outline's longer side within the limits.
bool PreviewZoomAllowed(const TKPreviewBases& bases, double zoom);
// Zoom brought within the limits.
double ClampPreviewZoom(const TKPreviewBases& bases, double zoom);
// Zoom × 2 and ÷ 2; a step that would leave the limits keeps Zoom.
double PreviewZoomIn(const TKPreviewBases& bases, double zoom);
double PreviewZoomOut(const TKPreviewBases& bases, double zoom);
// The whole page in Client, and the page's width, each clamped.
double PreviewFitPageZoom(const TKPreviewBases& bases, const QSize& client);
double PreviewFitWidthZoom(const TKPreviewBases& bases, int clientWidth);
