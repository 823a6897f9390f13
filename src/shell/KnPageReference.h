#pragma once
// The page an output is laid out for: its size in millimetres and in device pixels, and
// where the device's painting origin lies on the full page. Frame and graph controls take
// a reference device (a printer, a PDF writer, an image) or none: then the program's
// current printer with its default paper, else A4.

#include <QPoint>
#include <QSize>
#include <QSizeF>

class QPaintDevice;
class QPageSize;

struct TKPageReference
{
  QSizeF SizeMm;      // the full sheet
  QSize SizePx;       // the full sheet in device pixels
  double DpiX = 0;
  double DpiY = 0;
  QPoint PaintOrigin; // the device's (0, 0) on the full sheet; printers print inside margins

  double PixelsPerMmX() const { return DpiX / 25.4; }
  double PixelsPerMmY() const { return DpiY / 25.4; }
  bool IsValid() const { return SizePx.width() > 0 && SizePx.height() > 0 && DpiX > 0 && DpiY > 0; }
};

// Resolution of a reference made without a device.
inline constexpr int DefaultReferenceDpi = 600;

// The sheet of Device. Paged devices (printers, PDF writers) give their full paper; other
// devices their whole surface.
TKPageReference PageReferenceOf(const QPaintDevice& device);
// The current printer's default paper (A4 when there is no printer) in the orientation
// (0 portrait, 1 landscape) at Dpi.
TKPageReference CurrentPrinterPageReference(int orientation, int dpi = DefaultReferenceDpi);
// Device when given, else the current printer's paper.
TKPageReference PageReferenceOrPrinter(const QPaintDevice* device, int orientation);
// The paper of the program's current printer (the system default while none is chosen);
// A4 when there is none.
QPageSize CurrentPrinterPageSize();
