#pragma once
// A drawing that another control can place on any paint device: the frame draws its hosted
// drawing and its legends through it on paper, in metafiles and in page images.

#include <QPainter>
#include <QRect>

class TKDeviceDrawable
{
public:
  virtual ~TKDeviceDrawable() = default;
  // Draws into Rect, given in the painter's device pixels. A negative left asks for the
  // continuation page (its absolute value is the left edge). A drawing that did not fit sets
  // Rect's left to -1 on return; the other edges stay as they were.
  virtual void drawOnDevice(QPainter& painter, QRect& rect) = 0;
};
