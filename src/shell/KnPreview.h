#pragma once
// One printer page kept as a picture in the printer's pixels, drawn once and played back
// into any rectangle; and a paint device that only describes a sheet, for drawings that lay
// themselves out for a page without painting on it.

#include <QPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QSize>
#include <QSizeF>
#include <memory>

// A sheet: its size in pixels and millimetres; nothing can be painted on it.
class TKSheetReference : public QPaintDevice
{
public:
  TKSheetReference(const QSize& pixels, const QSizeF& millimetres);
  QPaintEngine* paintEngine() const override { return nullptr; }

protected:
  int metric(PaintDeviceMetric metric) const override;

private:
  QSize FPixels;
  QSizeF FMillimetres;
};

class TKPreview
{
public:
  TKPreview();
  ~TKPreview();

  // The page in printer pixels and in hundredths of a millimetre.
  void SetPageSize(int widthPx, int heightPx, int widthMm, int heightMm);
  int PageWidth() const { return FWidthPx; }
  int PageHeight() const { return FHeightPx; }
  int PageWidthMm100() const { return FWidthMm100; }
  int PageHeightMm100() const { return FHeightMm100; }

  // Clears the picture and opens a painter on it in printer pixels.
  QPainter& BeginDraw();
  // Closes the painter; the picture is complete.
  void EndDraw();
  bool IsDrawing() const { return FPainter != nullptr; }
  const QPicture& Picture() const { return FPicture; }
  // The sheet the picture is drawn for.
  TKSheetReference Reference() const;
  // Plays the picture back stretched over Target.
  void StretchTo(QPainter& painter, const QRect& target) const;

private:
  QPicture FPicture;
  std::unique_ptr<QPainter> FPainter;
  int FWidthPx = 0;
  int FHeightPx = 0;
  int FWidthMm100 = 0;
  int FHeightMm100 = 0;
};
