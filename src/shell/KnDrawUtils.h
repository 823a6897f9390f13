#pragma once
// Millimetres to device pixels, and the world limits of a graph canvas.

class QPaintDevice;

// The members of the graph-canvas control that SetGraphLimits touches; the control
// implements it.
class TKGraphLimitsCanvas
{
public:
  virtual ~TKGraphLimitsCanvas();
  virtual double WViewLeft() const = 0;
  virtual void SetWViewLeft(double value) = 0;
  virtual double WViewRight() const = 0;
  virtual void SetWViewRight(double value) = 0;
  virtual double WViewTop() const = 0;
  virtual void SetWViewTop(double value) = 0;
  virtual double WViewBottom() const = 0;
  virtual void SetWViewBottom(double value) = 0;
  virtual void SetWLimitsLeft(double value) = 0;
  virtual void SetWLimitsRight(double value) = 0;
  virtual void SetWLimitsTop(double value) = 0;
  virtual void SetWLimitsBottom(double value) = 0;
  // False: world Y grows downwards (top < bottom).
  virtual bool IsYReversed() const = 0;
  virtual void Redraw() = 0;
};

// The device's vertical resolution × mm / 25.4, to the nearest integer; 0 without a device.
int MmToPixelsY(const QPaintDevice* device, double mm);
// Keeps the view inside the new horizontal limits, sets them, then SetGraphLimitsY.
void SetGraphLimits(TKGraphLimitsCanvas& graph, double left, double right, double top, double bottom);
// Keeps the view inside the new vertical limits (in the canvas's Y direction), sets them and
// redraws.
void SetGraphLimitsY(TKGraphLimitsCanvas& graph, double top, double bottom);
