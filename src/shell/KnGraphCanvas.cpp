/*
 * Passes each canvas call of the view controller on to the graph control and builds the cursors
 * that go with the input modes. Nearly all methods are one-line forwards that keep no state of
 * their own, so the control holds the single copy of view, limits, pen and zoom. The exceptions
 * turn a request into something else: cursor numbers become QCursor objects, invalidation becomes
 * a queued Qt update, and Relayout becomes two resizes. The adapter holds only a reference, so the
 * control has to outlive it.
 */
#include "KnGraphCanvas.h"

#include "KnUIGraphCtrl.h"

#include <QPainter>
#include <QPixmap>

double TKGraphCtrlCanvas::WViewLeft() const
{
  return FControl.WViewLeft();
}

void TKGraphCtrlCanvas::SetWViewLeft(double value)
{
  FControl.SetWViewLeft(value);
}

double TKGraphCtrlCanvas::WViewRight() const
{
  return FControl.WViewRight();
}

void TKGraphCtrlCanvas::SetWViewRight(double value)
{
  FControl.SetWViewRight(value);
}

double TKGraphCtrlCanvas::WViewTop() const
{
  return FControl.WViewTop();
}

void TKGraphCtrlCanvas::SetWViewTop(double value)
{
  FControl.SetWViewTop(value);
}

double TKGraphCtrlCanvas::WViewBottom() const
{
  return FControl.WViewBottom();
}

void TKGraphCtrlCanvas::SetWViewBottom(double value)
{
  FControl.SetWViewBottom(value);
}

void TKGraphCtrlCanvas::SetWLimitsLeft(double value)
{
  FControl.SetWLimitsLeft(value);
}

void TKGraphCtrlCanvas::SetWLimitsRight(double value)
{
  FControl.SetWLimitsRight(value);
}

void TKGraphCtrlCanvas::SetWLimitsTop(double value)
{
  FControl.SetWLimitsTop(value);
}

void TKGraphCtrlCanvas::SetWLimitsBottom(double value)
{
  FControl.SetWLimitsBottom(value);
}

bool TKGraphCtrlCanvas::IsYReversed() const
{
  return FControl.IsYReversed();
}

void TKGraphCtrlCanvas::Redraw()
{
  FControl.Redraw();
}

double TKGraphCtrlCanvas::WLimitsLeft() const
{
  return FControl.WLimitsLeft();
}

double TKGraphCtrlCanvas::WLimitsRight() const
{
  return FControl.WLimitsRight();
}

double TKGraphCtrlCanvas::WLimitsTop() const
{
  return FControl.WLimitsTop();
}

double TKGraphCtrlCanvas::WLimitsBottom() const
{
  return FControl.WLimitsBottom();
}

bool TKGraphCtrlCanvas::IsDeformOn() const
{
  return FControl.IsDeformOn();
}

void TKGraphCtrlCanvas::SetIsDeformOn(bool value)
{
  FControl.SetIsDeformOn(value);
}

double TKGraphCtrlCanvas::ZoomFactor() const
{
  return FControl.ZoomFactor();
}

void TKGraphCtrlCanvas::SetZoomFactor(double value)
{
  FControl.SetZoomFactor(value);
}

void TKGraphCtrlCanvas::SetHasHRuler(bool value)
{
  FControl.SetHasHRuler(value);
}

void TKGraphCtrlCanvas::SetHasVRuler(bool value)
{
  FControl.SetHasVRuler(value);
}

void TKGraphCtrlCanvas::SetIsGridOn(bool value)
{
  FControl.SetIsGridOn(value);
}

void TKGraphCtrlCanvas::SetGridX(double value)
{
  FControl.SetGridX(value);
}

void TKGraphCtrlCanvas::SetGridY(double value)
{
  FControl.SetGridY(value);
}

void TKGraphCtrlCanvas::SetIsSnapOn(bool value)
{
  FControl.SetIsSnapOn(value);
}

void TKGraphCtrlCanvas::SetCursorType(int value)
{
  FControl.SetCursorType(value);
}

bool TKGraphCtrlCanvas::IsZoomed() const
{
  return FControl.IsZoomed();
}

void TKGraphCtrlCanvas::ZoomAt(double x, double y)
{
  FControl.ZoomAt(x, y);
}

void TKGraphCtrlCanvas::ZoomLimits()
{
  FControl.ZoomLimits();
}

void TKGraphCtrlCanvas::ZoomUndo()
{
  FControl.ZoomUndo();
}

int TKGraphCtrlCanvas::ZoomUndoCount() const
{
  return FControl.ZoomUndoCount();
}

void TKGraphCtrlCanvas::StartZoomRectangle()
{
  FControl.StartZoomRectangle();
}

void TKGraphCtrlCanvas::CancelZoomRectangle()
{
  FControl.CancelZoomRectangle();
}

bool TKGraphCtrlCanvas::IsZoomRectangleDone() const
{
  return FControl.IsZoomRectangleDone();
}

bool TKGraphCtrlCanvas::IsBusy() const
{
  return FControl.IsBusy();
}

bool TKGraphCtrlCanvas::IsPrinting() const
{
  return FControl.IsPrinting();
}

double TKGraphCtrlCanvas::MouseWorldX() const
{
  return FControl.MouseWorldX();
}

double TKGraphCtrlCanvas::MouseWorldY() const
{
  return FControl.MouseWorldY();
}

int TKGraphCtrlCanvas::WorldToPixelX(double x) const
{
  return FControl.WorldToPixelX(x);
}

int TKGraphCtrlCanvas::WorldToPixelY(double y) const
{
  return FControl.WorldToPixelY(y);
}

double TKGraphCtrlCanvas::PixelToWorldX(int x) const
{
  return FControl.PixelToWorldX(x);
}

double TKGraphCtrlCanvas::PixelToWorldY(int y) const
{
  return FControl.PixelToWorldY(y);
}

int TKGraphCtrlCanvas::RulerOffsetX() const
{
  return FControl.RulerOffsetX();
}

int TKGraphCtrlCanvas::RulerOffsetY() const
{
  return FControl.RulerOffsetY();
}

void TKGraphCtrlCanvas::Refresh()
{
  FControl.Refresh();
}

void TKGraphCtrlCanvas::BeginDirect()
{
  FControl.BeginDirect();
}

void TKGraphCtrlCanvas::EndDirect()
{
  FControl.EndDirect();
}

int TKGraphCtrlCanvas::LineStyle() const
{
  return FControl.LineStyle();
}

void TKGraphCtrlCanvas::SetLineStyle(int value)
{
  FControl.SetLineStyle(value);
}

int TKGraphCtrlCanvas::LineWidth() const
{
  return FControl.LineWidth();
}

void TKGraphCtrlCanvas::SetLineWidth(int value)
{
  FControl.SetLineWidth(value);
}

int TKGraphCtrlCanvas::GetPenMode() const
{
  return FControl.GetPenMode();
}

void TKGraphCtrlCanvas::SetPenMode(int mode)
{
  FControl.SetPenMode(mode);
}

TColor TKGraphCtrlCanvas::ColorCanvasForeground() const
{
  return FControl.ColorCanvasForeground();
}

void TKGraphCtrlCanvas::SetColorCanvasForeground(TColor value)
{
  FControl.SetColorCanvasForeground(value);
}

void TKGraphCtrlCanvas::MoveToWorld(double x, double y)
{
  FControl.MoveToWorld(x, y);
}

void TKGraphCtrlCanvas::LineToWorld(double x, double y)
{
  FControl.LineToWorld(x, y);
}

void TKGraphCtrlCanvas::MoveToPixel(int x, int y)
{
  FControl.MoveToPixel(x, y);
}

void TKGraphCtrlCanvas::LineToPixel(int x, int y)
{
  FControl.LineToPixel(x, y);
}

void TKGraphCtrlCanvas::DrawBox(int x1, int y1, int x2, int y2)
{
  FControl.DrawBox(x1, y1, x2, y2);
}

void TKGraphCtrlCanvas::DrawPicture(double x1, double y1, double x2, double y2, const QImage& picture)
{
  FControl.DrawPicture(x1, y1, x2, y2, picture);
}
void TKGraphCtrlCanvas::SetModeCursor(int cursorNumber)
{
  // The number is turned into a cursor here, so the control never sees it. Number 0 has no case of
  // its own in RegisteredGraphCursor and therefore arrives as the cross.
  FControl.SetModeCursor(0, RegisteredGraphCursor(cursorNumber));
}

void TKGraphCtrlCanvas::Invalidate()
{
  // QWidget::update only queues a paint event, and Qt merges several requests into one paint. That
  // makes the call usable from mouse handlers and even while a paint is running.
  FControl.update();
}

void TKGraphCtrlCanvas::InvalidatePixels(const QRect& rect)
{
  // The rectangle is in the control's own pixels; Qt joins it with other areas that are already
  // waiting to be painted.
  FControl.update(rect);
}

void TKGraphCtrlCanvas::SetCanvasVisible(bool value)
{
  FControl.setVisible(value);
}

void TKGraphCtrlCanvas::Relayout()
{
  // Resizing to the present size would bring no resize event, so the height has to change for a
  // moment. The second call reads the height already lowered: 400 becomes 399 and then 400 again.
  FControl.resize(FControl.width(), FControl.height() - 1);
  FControl.resize(FControl.width(), FControl.height() + 1);
}

namespace
{
// A magnifier with a plus or a minus, hot spot in the middle of the glass.
QCursor MagnifierCursor(bool plus)
{
  // The glass spans 3 to 19 in both directions, which puts its middle at 11, 11. The bars of the
  // sign and the hot spot below use that same point, so moving the glass means moving them too.
  QPixmap pixmap(32, 32);
  // A new QPixmap has undefined content; without this fill the area around the glass would show
  // arbitrary pixels.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // The white strokes come first and are wider than the black ones drawn over them, so a light rim
  // remains and the cursor stays visible on dark drawings.
  painter.setPen(QPen(Qt::white, 4));
  painter.drawEllipse(QRectF(3, 3, 16, 16));
  painter.drawLine(QPointF(17, 17), QPointF(27, 27));
  painter.setPen(QPen(Qt::black, 2));
  painter.drawEllipse(QRectF(3, 3, 16, 16));
  painter.setPen(QPen(Qt::black, 3));
  painter.drawLine(QPointF(17, 17), QPointF(27, 27));
  painter.setPen(QPen(Qt::black, 2));
  // The horizontal bar serves both signs: alone it is the minus, and the upright bar of the same
  // length makes it a plus.
  painter.drawLine(QPointF(7, 11), QPointF(15, 11));
  if (plus)
    painter.drawLine(QPointF(11, 7), QPointF(11, 15));
  // The painter must let go of the pixmap before the cursor copies it.
  painter.end();
  return QCursor(pixmap, 11, 11);
}
} // namespace

QCursor RegisteredGraphCursor(int number)
{
  // A number without a case gives the cross. This covers 0 and also -97, so the distance ruler
  // shares its cursor with the canvas's own rubber band.
  switch (number)
  {
  case -92: return QCursor(Qt::ArrowCursor);
  case -93: return QCursor(Qt::OpenHandCursor);
  case -94: return MagnifierCursor(true);
  case -95: return MagnifierCursor(false);
  default: return QCursor(Qt::CrossCursor);
  }
}
