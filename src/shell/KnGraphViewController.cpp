/*
 * Turns mouse, wheel and key events into input modes, pans, zooms and distance measurements on a
 * canvas, and keeps the status texts and button states that follow from them. FMode decides what a
 * left-button drag or release does, and FButtonHeld ties moves and releases to an accepted press.
 * Pans and zooms around a point go through PanBy, which clamps the view and grows the limits
 * before it writes the view. Changed tells a listener that there is new state to read. Printing
 * and export actions run under temporary limits that are put back afterwards.
 */
#include "KnGraphViewController.h"

#include "KnFormatSettings.h"
#include "KnGraphSettings.h"
#include "KnGraphStrings.h"
#include "KnNumUtils.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double DefaultZoomFactor = 0.5;
constexpr double SmallestGrid = 0.01;
constexpr int StartCrossHalf = 2;  // the cross runs from -2 to +3 pixels around the start
constexpr int StartCrossEnd = 3;

// One mode's cursor and status text.
struct TKModeLook
{
  int Cursor;
  const TSL* Text;
};

// An unlisted mode gets the look of edit mode, matching the fallback in SetInputMode.
TKModeLook ModeLook(int mode)
{
  switch (mode)
  {
  case GraphModePan: return {-93, &SGraphPan};
  case GraphModeZoomIn: return {-94, &SGraphZoomIn};
  case GraphModeZoomOut: return {-95, &SGraphZoomOut};
  case GraphModeZoomRectangle: return {0, &SGraphZoomRectangle};
  case GraphModeDistanceRuler: return {-97, &SGraphMeasureDistance};
  default: return {-92, &SGraphEdit};
  }
}

// NaN, infinite, zero, negative and very small distances all become 0.01, so the initial area
// computed from the result has a positive size.
double SafeGrid(double grid)
{
  return std::isfinite(grid) && grid >= SmallestGrid ? grid : SmallestGrid;
}

// A guard that keeps a value and puts it back on every path.
template <typename T> class TKRestore
{
public:
  // The target must outlive the guard, which holds a reference to it. FSaved is initialised before
  // the body writes the new value, so it holds the old one.
  TKRestore(T& target, T value) : FTarget(target), FSaved(target) { FTarget = value; }
  ~TKRestore() { FTarget = FSaved; }
  TKRestore(const TKRestore&) = delete;
  TKRestore& operator=(const TKRestore&) = delete;

private:
  T& FTarget;
  T FSaved;
};
} // namespace

TKGraphViewController::TKGraphViewController(TKGraphCanvas& canvas) : FCanvas(canvas)
{
}

void TKGraphViewController::Changed()
{
  if (FOnChanged)
    FOnChanged();
}

// --- Modes ------------------------------------------------------------------------------------------

void TKGraphViewController::SetInputMode(int mode)
{
  // A mode outside the known range falls back to edit mode.
  if (mode < GraphModeEdit || mode > GraphModeDistanceRuler)
    mode = GraphModeEdit;
  // The running rectangle is cancelled even when the same mode is chosen again; a fresh one is
  // started further down.
  if (FMode == GraphModeZoomRectangle)
    FCanvas.CancelZoomRectangle();
  // This runs while FMode still names the ruler mode, and choosing the ruler again keeps the
  // current measurement.
  if (FMode == GraphModeDistanceRuler && mode != GraphModeDistanceRuler)
    EndRuler();
  FMode = mode;
  const TKModeLook look = ModeLook(mode);
  FCanvas.SetModeCursor(look.Cursor);
  // ShowDistance writes to this same panel, so a measured distance replaces the mode's text until
  // the next mode change.
  FPanels[2] = LangText(*look.Text);
  if (mode == GraphModeZoomRectangle)
    FCanvas.StartZoomRectangle();
  Changed();
}

void TKGraphViewController::DistanceRulerButtonClick(bool down)
{
  SetInputMode(down ? GraphModeDistanceRuler : GraphModeEdit);
}

void TKGraphViewController::SameScaleXYButtonClick(bool down)
{
  if (!FSettings)
    return;
  // The button means equal scales and the setting means the opposite, hence the negation. The
  // setting is written first because ApplyCanvasSettings reads it back.
  FSettings->Deform = !down;
  ApplyCanvasSettings();
}

bool TKGraphViewController::SameScaleXYDown() const
{
  return FSettings && !FSettings->Deform;
}

void TKGraphViewController::EndRuler()
{
  if (FRulerActive)
  {
    // Drawing the inverted line a second time removes it, so this must happen while FRulerStart
    // and FRulerEnd still hold the points it was drawn with.
    DrawRulerLine();
    EraseStartCross();
  }
  FRulerActive = false;
  FHint.clear();
  Changed();
}

// --- Mouse -----------------------------------------------------------------------------------------

void TKGraphViewController::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
  if (FCanvas.IsBusy())
    return;
  // The press position is recorded for any button, but only the left one starts a drag.
  FMouseDown = {FCanvas.MouseWorldX(), FCanvas.MouseWorldY()};
  if (button != Qt::LeftButton)
    return;
  FButtonHeld = true;
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  // Shift alone starts a temporary pan. Shift with Ctrl is left out because MouseUp reads that
  // pair as zooming out.
  if (shift && !ctrl)
  {
    FTemporaryPan = true;
    // The canvas may deform for the length of the drag, so no widening to equal scales disturbs
    // the view; MouseUp puts the saved value back when the pan ends.
    FSavedDeform = FCanvas.IsDeformOn();
    FCanvas.SetIsDeformOn(true);
    SetInputMode(GraphModePan);
  }
  else if (FMode == GraphModePan)
  {
    FSavedDeform = FCanvas.IsDeformOn();
    FCanvas.SetIsDeformOn(true);
  }
}

void TKGraphViewController::MouseMove(Qt::KeyboardModifiers)
{
  if (FCanvas.IsBusy())
    return;
  const QPointF current{FCanvas.MouseWorldX(), FCanvas.MouseWorldY()};
  if (FButtonHeld)
  {
    FHint.clear();
    if (FMode == GraphModePan)
    {
      // The view shifts by press point minus current point: pressed at x = 4 with the mouse now
      // over 6, it moves by -2, which brings 4 back under the mouse. FMouseDown therefore stays
      // unchanged during the drag.
      PanBy(FMouseDown.x() - current.x(), FMouseDown.y() - current.y());
      FCanvas.Refresh();
    }
    // Makes the next paint a drawing one when painting alternates; see Paint.
    FPaintPhase = 1;
  }
  if (FMode == GraphModeDistanceRuler && FRulerActive)
    RulerFollowMouse();
  FPrevious = current;
  // Without settings the position is shown as if the info bar were on.
  if (!FSettings || FSettings->InfoBar)
    ShowPosition();
  Changed();
}

void TKGraphViewController::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
  if (FCanvas.IsBusy())
    return;
  if (button == Qt::RightButton && FMode != GraphModeEdit)
    SetInputMode(GraphModeEdit);
  // A release without an accepted left press does nothing more, for example when the canvas was
  // busy at the press.
  if (!FButtonHeld)
    return;
  FMouseUp = {FCanvas.MouseWorldX(), FCanvas.MouseWorldY()};
  FHint.clear();
  // Ctrl zooms in around the release point, and Shift with it zooms out. A temporary pan is
  // excluded so that pressing Ctrl during the drag cannot keep the pan from being ended below.
  if (modifiers.testFlag(Qt::ControlModifier) && !FTemporaryPan)
    ZoomAroundPoint(modifiers.testFlag(Qt::ShiftModifier), 1.0, FMouseUp.x(), FMouseUp.y());
  else
    switch (FMode)
    {
    case GraphModePan:
      FCanvas.SetIsDeformOn(FSavedDeform);
      if (FTemporaryPan)
      {
        // A temporary pan ends in edit mode, whatever mode was active before the Shift press.
        FTemporaryPan = false;
        SetInputMode(GraphModeEdit);
      }
      break;
    case GraphModeZoomIn: ZoomInMode(false); break;
    case GraphModeZoomOut: ZoomInMode(true); break;
    case GraphModeDistanceRuler:
      // Each click in ruler mode starts a new measurement. The old line and cross are removed
      // first, while the ruler points still describe them.
      if (FRulerActive)
      {
        DrawRulerLine();
        EraseStartCross();
      }
      FRulerStart = FRulerEnd = FMouseUp;
      FRulerActive = true;
      FRulerMoved = false;
      DrawStartCross();
      break;
    default: break;
    }
  FButtonHeld = false;
  Changed();
}

void TKGraphViewController::ZoomInMode(bool zoomOut)
{
  const double factor = ZoomFactorSetting();
  // The factor multiplies the visible size, so 0.5 shows half as much and its inverse 2 shows
  // twice as much. Unlike ZoomAroundPoint, this leaves the clicked point at the centre of the
  // view.
  FCanvas.SetZoomFactor(zoomOut ? 1.0 / factor : factor);
  FCanvas.ZoomAt(FMouseUp.x(), FMouseUp.y());
  UpdateZoomButtons();
}

void TKGraphViewController::Wheel(int angleDelta, Qt::KeyboardModifiers modifiers)
{
  if (angleDelta == 0 || FCanvas.IsBusy())
    return;
  // Qt reports 120 for one notch of a common wheel; finer devices give fractions, which scale the
  // step.
  const double notches = angleDelta / 120.0;
  if (modifiers.testFlag(Qt::ControlModifier))
  {
    // One notch counts as half a zoom step: with factor 0.5 the view shrinks to 0.5^0.5, about
    // 0.71 of its size, and two notches halve it.
    ZoomAroundPoint(angleDelta < 0, 0.5 * std::abs(notches), FCanvas.MouseWorldX(), FCanvas.MouseWorldY());
    return;
  }
  const TKWorldRect view = ViewRect();
  if (modifiers.testFlag(Qt::ShiftModifier))
    PanBy(std::abs(view.Right - view.Left) * 0.1 * notches, 0);
  else
  {
    // One notch moves a tenth of the view. Turning the wheel forward moves the view up, which
    // means a smaller world Y unless Y is reversed.
    const double dy = std::abs(view.Bottom - view.Top) * 0.1 * notches;
    PanBy(0, FCanvas.IsYReversed() ? dy : -dy);
  }
  FCanvas.Refresh();
  Changed();
}

bool TKGraphViewController::KeyDown(int key)
{
  if (key == Qt::Key_Escape)
  {
    // While the canvas is busy Escape is reported as unhandled, and the mode stays as it is.
    if (FCanvas.IsBusy())
      return false;
    SetInputMode(GraphModeEdit);
    return true;
  }
  // F5 is not taken while a measurement is active: Paint restores the start cross but not the
  // inverted ruler line.
  if (key == Qt::Key_F5 && !FRulerActive)
  {
    FCanvas.Refresh();
    return true;
  }
  return false;
}

// --- Zoom and limits -----------------------------------------------------------------------------------

double TKGraphViewController::ZoomFactorSetting() const
{
  const double factor = FSettings ? FSettings->ExtraValue : DefaultZoomFactor;
  // A factor that is not finite and positive would break the inverse or the power taken from it,
  // so the default is used.
  return std::isfinite(factor) && factor > 0 ? factor : DefaultZoomFactor;
}

void TKGraphViewController::ZoomAroundPoint(bool zoomOut, double power, double x, double y)
{
  const double factor = ZoomFactorSetting();
  FCanvas.SetZoomFactor(std::pow(zoomOut ? 1.0 / factor : factor, power));
  const int px = FCanvas.WorldToPixelX(x);
  const int py = FCanvas.WorldToPixelY(y);
  // The world position is read back from the whole pixel instead of using x and y, so rounding to
  // a pixel affects both readings alike and causes no drift.
  const double beforeX = FCanvas.PixelToWorldX(px);
  const double beforeY = FCanvas.PixelToWorldY(py);
  FCanvas.ZoomAt(x, y);
  const double afterX = FCanvas.PixelToWorldX(px);
  const double afterY = FCanvas.PixelToWorldY(py);
  // PanBy also keeps a zoomed-out view inside the maximum area.
  PanBy(beforeX - afterX, beforeY - afterY);
  FCanvas.Refresh();
  UpdateZoomButtons();
  FPaintPhase = 1;
  Changed();
}

TKWorldRect TKGraphViewController::ComputeInitialArea() const
{
  const double grid = FSettings ? FSettings->GridDistance : 1.0;
  return ComputeInitialAreaFor(AreaCenterX, AreaCenterY, grid, grid);
}

TKWorldRect TKGraphViewController::ComputeInitialAreaFor(double centerX, double centerY, double gridX,
                                                         double gridY) const
{
  // The area spans ten grid steps, enlarged by a percentage: grid 1 with expansion 100 gives a
  // half width of 5 * 1 * 2 = 10.
  const double halfWidth = 5 * SafeGrid(gridX) * (1 + AreaExpansionX / 100);
  const double halfHeight = 5 * SafeGrid(gridY) * (1 + AreaExpansionY / 100);
  TKWorldRect area{centerX - halfWidth, centerY - halfHeight, centerX + halfWidth, centerY + halfHeight};
  // With Y reversed the top edge holds the larger value.
  if (FCanvas.IsYReversed())
    std::swap(area.Top, area.Bottom);
  return area;
}

TKWorldRect TKGraphViewController::ViewRect() const
{
  return {FCanvas.WViewLeft(), FCanvas.WViewTop(), FCanvas.WViewRight(), FCanvas.WViewBottom()};
}

TKWorldRect TKGraphViewController::LimitsRect() const
{
  return {FCanvas.WLimitsLeft(), FCanvas.WLimitsTop(), FCanvas.WLimitsRight(), FCanvas.WLimitsBottom()};
}

void TKGraphViewController::SetLimits(const TKWorldRect& limits)
{
  FCanvas.SetWLimitsLeft(limits.Left);
  FCanvas.SetWLimitsRight(limits.Right);
  FCanvas.SetWLimitsTop(limits.Top);
  FCanvas.SetWLimitsBottom(limits.Bottom);
}

void TKGraphViewController::SetView(const TKWorldRect& view)
{
  // Deforming while the edges are written, so each keeps the value given.
  const bool deform = FCanvas.IsDeformOn();
  FCanvas.SetIsDeformOn(true);
  FCanvas.SetWViewLeft(view.Left);
  FCanvas.SetWViewRight(view.Right);
  FCanvas.SetWViewTop(view.Top);
  FCanvas.SetWViewBottom(view.Bottom);
  // Put back last, when all four edges are in place.
  FCanvas.SetIsDeformOn(deform);
}

// Starts from the initial area but takes the limits from the view the canvas holds after
// redrawing, so they match what is really shown and not just what was asked for.
void TKGraphViewController::InitialLimits()
{
  FInitialArea = ComputeInitialArea();
  SetGraphLimits(FCanvas, FInitialArea.Left, FInitialArea.Right, FInitialArea.Top, FInitialArea.Bottom);
  FCanvas.Redraw();
  SetLimits(ViewRect());
}

void TKGraphViewController::ZoomLimitsCommand()
{
  // Pan and zoom modes end here, while the distance ruler stays active because its mode lies
  // outside this range.
  if (FMode >= GraphModePan && FMode <= GraphModeZoomRectangle)
    SetInputMode(GraphModeEdit);
  InitialLimits();
  FCanvas.ZoomLimits();
  UpdateZoomButtons();
}

void TKGraphViewController::ZoomUndoCommand()
{
  FCanvas.ZoomUndo();
  UpdateZoomButtons();
}

void TKGraphViewController::InitLimitsAndView()
{
  FInitialArea = ComputeInitialArea();
  GrowLimitsToInclude(FInitialArea);
  // A pan by nothing still clamps the view to the maximum area and grows the limits around it.
  PanBy(0, 0);
}

// Keeps a rectangle inside the maximum area: moved in, and narrowed when wider (or higher).
TKWorldRect TKGraphViewController::ClampToMaximum(TKWorldRect view) const
{
  if (!RestrictToMaximum)
    return view;
  // Works on one axis in ascending order and swaps the edges back at the end, so a reversed axis
  // stays reversed. With a maximum of 0 to 100, a view of 95 to 115 moves to 80 to 100 and keeps
  // its size; one wider than 100 becomes exactly 0 to 100.
  auto clamp = [](double& low, double& high, double minimum, double maximum)
  {
    const bool swapped = low > high;
    if (swapped)
      std::swap(low, high);
    if (high - low > maximum - minimum)
    {
      low = minimum;
      high = maximum;
    }
    else if (low < minimum)
    {
      high += minimum - low;
      low = minimum;
    }
    else if (high > maximum)
    {
      low -= high - maximum;
      high = maximum;
    }
    if (swapped)
      std::swap(low, high);
  };
  clamp(view.Left, view.Right, std::min(MaximumArea.Left, MaximumArea.Right),
        std::max(MaximumArea.Left, MaximumArea.Right));
  clamp(view.Top, view.Bottom, std::min(MaximumArea.Top, MaximumArea.Bottom),
        std::max(MaximumArea.Top, MaximumArea.Bottom));
  return view;
}

// Each limit moves outward only, and never beyond the maximum area.
void TKGraphViewController::GrowLimitsToInclude(const TKWorldRect& area)
{
  TKWorldRect limits = LimitsRect();
  // Remembers which way the vertical limits run, since the comparisons below need them as low and
  // high.
  const bool yUp = limits.Top > limits.Bottom;
  const double areaLow = std::min(area.Top, area.Bottom), areaHigh = std::max(area.Top, area.Bottom);
  double low = std::min(limits.Top, limits.Bottom), high = std::max(limits.Top, limits.Bottom);
  limits.Left = std::min(limits.Left, std::min(area.Left, area.Right));
  limits.Right = std::max(limits.Right, std::max(area.Left, area.Right));
  low = std::min(low, areaLow);
  high = std::max(high, areaHigh);
  // Limits of 0 to 10 and an area of 8 to 14 give 0 to 14, written back in the original direction.
  limits.Top = yUp ? high : low;
  limits.Bottom = yUp ? low : high;
  if (RestrictToMaximum)
  {
    const double maxLeft = std::min(MaximumArea.Left, MaximumArea.Right);
    const double maxRight = std::max(MaximumArea.Left, MaximumArea.Right);
    const double maxLow = std::min(MaximumArea.Top, MaximumArea.Bottom);
    const double maxHigh = std::max(MaximumArea.Top, MaximumArea.Bottom);
    limits.Left = std::max(limits.Left, maxLeft);
    limits.Right = std::min(limits.Right, maxRight);
    limits.Top = std::clamp(limits.Top, maxLow, maxHigh);
    limits.Bottom = std::clamp(limits.Bottom, maxLow, maxHigh);
  }
  SetLimits(limits);
}

void TKGraphViewController::PanBy(double dx, double dy)
{
  TKWorldRect view = ViewRect();
  view.Left += dx;
  view.Right += dx;
  view.Top += dy;
  view.Bottom += dy;
  // The order matters: clamping first keeps the limits from growing around a position the view may
  // not take, and growing them before SetView means they already include the edges about to be
  // written.
  view = ClampToMaximum(view);
  GrowLimitsToInclude(view);
  SetView(view);
}

void TKGraphViewController::AfterZoom()
{
  // A finished rectangle returns to edit mode; otherwise a new one is started so the user can try
  // again.
  if (FMode == GraphModeZoomRectangle)
  {
    if (FCanvas.IsZoomRectangleDone())
      SetInputMode(GraphModeEdit);
    else
      FCanvas.StartZoomRectangle();
  }
  else if (FMode == GraphModeZoomOut)
  {
    // Zooming out can show more than the limits or the maximum area hold, so the limits grow first
    // and the view is then clamped.
    GrowLimitsToInclude(ViewRect());
    SetView(ClampToMaximum(ViewRect()));
  }
  UpdateZoomButtons();
}

void TKGraphViewController::Resized()
{
  GrowLimitsToInclude(ViewRect());
}

// Does the same as ZoomLimitsCommand but leaves the input mode alone.
void TKGraphViewController::ResetView()
{
  InitialLimits();
  FCanvas.ZoomLimits();
  UpdateZoomButtons();
}

void TKGraphViewController::UpdateZoomButtons()
{
  FZoomButtonsEnabled = true;
  FZoomUndoEnabled = FCanvas.ZoomUndoCount() > 0;
  Changed();
}

void TKGraphViewController::ApplyCanvasSettings()
{
  if (!FSettings)
    return;
  // Read before the settings overwrite it, as the last step needs to know whether deforming has
  // just been switched on.
  const bool wasDeform = FCanvas.IsDeformOn();
  // Hidden while the settings are written one by one, and shown again once they are all in.
  FCanvas.SetCanvasVisible(false);
  FCanvas.SetZoomFactor(ZoomFactorSetting());
  FCanvas.SetHasHRuler(FSettings->HorizontalRuler);
  FCanvas.SetHasVRuler(FSettings->VerticalRuler);
  FCanvas.SetIsGridOn(FSettings->Grid);
  FCanvas.SetGridX(FSettings->GridDistance);
  FCanvas.SetGridY(FSettings->GridDistance);
  FCanvas.SetIsSnapOn(FSettings->Snap);
  FCanvas.SetIsDeformOn(FSettings->Deform);
  FCanvas.SetCursorType(FSettings->Cursor ? 1 : 0);
  FCanvas.SetCanvasVisible(true);
  UpdateZoomButtons();
  FCanvas.Relayout();
  // An unzoomed view may still carry the widening that equal scales needed. Once deforming is
  // allowed it is fitted to the limits again, while a view the user zoomed is kept.
  if (!wasDeform && FSettings->Deform && !FCanvas.IsZoomed())
    FCanvas.ZoomLimits();
}

// --- Status texts and ruler ------------------------------------------------------------------------------

void TKGraphViewController::SetPanelText(int panel, const QString& text)
{
  // Panels are numbered from 1; at() throws for a number out of range.
  FPanels.at(size_t(panel - 1)) = text;
  Changed();
}

void TKGraphViewController::ShowPosition()
{
  const QChar separator = DecimalSeparator();
  // Uses the position MouseMove stored last. Changed is not called here, so a caller has to do
  // that itself.
  FPanels[0] = QStringLiteral("X: ") + FloatToStrF(TKFloatFormat::Fixed, 13, 3, FPrevious.x(), separator);
  FPanels[1] = QStringLiteral("Y: ") + FloatToStrF(TKFloatFormat::Fixed, 13, 3, FPrevious.y(), separator);
}

void TKGraphViewController::ShowDistance()
{
  const double dx = FRulerEnd.x() - FRulerStart.x();
  const double dy = FRulerEnd.y() - FRulerStart.y();
  const QChar separator = DecimalSeparator();
  QString text = QStringLiteral("Distance = ") +
                 FloatToStrF(TKFloatFormat::Fixed, 12, 2, std::sqrt(dx * dx + dy * dy), separator) +
                 QStringLiteral(" m");
  // The panel gets the distance alone; the slope below is added only to the hint.
  FPanels[2] = text;
  if (FShowSlope)
  {
    // A vertical line has no finite slope, so it gets a text in place of a division by zero.
    if (std::abs(dx) < 1e-18)
      text += QStringLiteral("\rVertical Slope");
    else
    {
      // The slope is a percentage without sign: dx = 4 and dy = 3 give a distance of 5.00 and a
      // slope of 75.0 %. asprintf writes a point, which is then replaced by the user's decimal
      // separator.
      QString slope = QString::asprintf("Slope = %8.1f %%", std::abs(dy) / std::abs(dx) * 100);
      slope.replace(u'.', separator);
      text += u'\r' + slope;
    }
  }
  FHint = text;
  Changed();
}

bool TKGraphViewController::MirrorHintX() const
{
  return FRulerActive && FRulerEnd.x() < FRulerStart.x();
}

bool TKGraphViewController::MirrorHintY() const
{
  return FRulerActive && FRulerEnd.y() < FRulerStart.y();
}

void TKGraphViewController::RulerFollowMouse()
{
  const QPointF mouse{FCanvas.MouseWorldX(), FCanvas.MouseWorldY()};
  if (mouse == FRulerEnd)
    return;
  // The hint is cleared and announced first, so the listener can take it away before the line
  // beneath is redrawn.
  FHint.clear();
  Changed();
  DrawRulerLine();  // erases the old line
  FRulerEnd = mouse;
  FRulerMoved = true;
  DrawRulerLine();
  ShowDistance();
}

// Drawn with the inverting pen: drawing the same line again erases it.
void TKGraphViewController::DrawRulerLine()
{
  // A line without length is skipped both when drawing and when erasing, so the two calls stay
  // paired.
  if (FRulerStart == FRulerEnd)
    return;
  FCanvas.BeginDirect();
  // The pen is put back afterwards because the canvas's other drawing shares it.
  const int style = FCanvas.LineStyle();
  const int penMode = FCanvas.GetPenMode();
  FCanvas.SetLineStyle(2);
  FCanvas.SetPenMode(6);
  FCanvas.MoveToWorld(FRulerStart.x(), FRulerStart.y());
  FCanvas.LineToWorld(FRulerEnd.x(), FRulerEnd.y());
  FCanvas.SetLineStyle(style);
  FCanvas.SetPenMode(penMode);
  FCanvas.EndDirect();
}

void TKGraphViewController::DrawStartCross()
{
  const int x = FCanvas.WorldToPixelX(FRulerStart.x());
  const int y = FCanvas.WorldToPixelY(FRulerStart.y());
  const int width = FCanvas.LineWidth();
  const TColor color = FCanvas.ColorCanvasForeground();
  FCanvas.SetLineWidth(1);
  FCanvas.SetColorCanvasForeground(0x000000);
  FCanvas.MoveToPixel(x - StartCrossHalf, y);
  FCanvas.LineToPixel(x + StartCrossEnd, y);
  FCanvas.MoveToPixel(x, y - StartCrossHalf);
  FCanvas.LineToPixel(x, y + StartCrossEnd);
  FCanvas.SetLineWidth(width);
  FCanvas.SetColorCanvasForeground(color);
}

void TKGraphViewController::EraseStartCross()
{
  // DrawStartCross passes pixels without the ruler offsets, but the area to repaint is given with
  // them added.
  const int x = FCanvas.WorldToPixelX(FRulerStart.x()) + FCanvas.RulerOffsetX();
  const int y = FCanvas.WorldToPixelY(FRulerStart.y()) + FCanvas.RulerOffsetY();
  // Seven pixels from x - 3 cover x - 3 to x + 3, which takes in the whole cross; the same holds
  // for y.
  FCanvas.InvalidatePixels(QRect(x - StartCrossHalf - 1, y - StartCrossHalf - 1, 6 + 1, 6 + 1));
}

// --- Painting ---------------------------------------------------------------------------------------------

void TKGraphViewController::SetBackgroundPicture(const QImage& picture, const std::optional<TKWorldRect>& rect)
{
  // Only stored here; a null picture makes Paint draw none, and a missing rectangle is filled in
  // with the initial area at paint time.
  FPicture = picture;
  FPictureRect = rect;
}

// With alternation on, paints take turns: phase 1 draws, and phase 2 only invalidates the canvas,
// which asks for another paint that does draw. Printing and panning draw in either phase. The
// phase flips after each paint, so code that needs the next one to draw sets FPaintPhase to 1
// first.
void TKGraphViewController::Paint()
{
  const bool drawPhase = FCanvas.IsPrinting() || !FPaintAlternation || FPaintPhase == 1 || FTemporaryPan ||
                         (FMode == GraphModePan && FButtonHeld);
  if (drawPhase)
  {
    if (!FPicture.isNull())
    {
      const TKWorldRect r = FPictureRect.value_or(FInitialArea);
      FCanvas.DrawPicture(r.Left, r.Top, r.Right, r.Bottom, FPicture);
    }
    if (FRulerActive)
      DrawStartCross();
    if (FSettings && FSettings->Origin)
    {
      // The box is sized in pixels around world point (0, 0), so it stays equally large at every
      // zoom.
      const int x = FCanvas.WorldToPixelX(0);
      const int y = FCanvas.WorldToPixelY(0);
      const int width = FCanvas.LineWidth();
      const TColor color = FCanvas.ColorCanvasForeground();
      FCanvas.SetLineWidth(1);
      FCanvas.SetColorCanvasForeground(0xFF0000);  // blue
      FCanvas.DrawBox(x - 4, y - 4, x + 4, y + 4);
      FCanvas.SetLineWidth(width);
      FCanvas.SetColorCanvasForeground(color);
    }
  }
  else
    FCanvas.Invalidate();
  if (FPaintAlternation)
    FPaintPhase = FPaintPhase == 1 ? 2 : 1;
}

// --- Output ----------------------------------------------------------------------------------------------

void TKGraphViewController::RunWithLimits(const TKWorldRect& limits, const std::function<void()>& action)
{
  const TKWorldRect saved = LimitsRect();
  SetLimits(limits);
  // The limits are reached through setters and not by reference, so TKRestore does not fit; both
  // the normal and the throwing path put them back here.
  try
  {
    action();
  }
  catch (...)
  {
    SetLimits(saved);
    throw;
  }
  SetLimits(saved);
}

void TKGraphViewController::RunWithViewLimits(const std::function<void()>& action)
{
  // Makes the visible part the whole extent for the length of the action.
  RunWithLimits(ViewRect(), action);
}

void TKGraphViewController::RunPreview(const std::function<void()>& action)
{
  RunWithViewLimits(
    [&]
    {
      // The flag is reset when the inner function ends, before the limits are put back.
      TKRestore<bool> inPreview(FInPreview, true);
      action();
    });
}

// Gives the part of the initial area that is in view: a view of 0 to 8 and an area of 5 to 15 give
// 5 to 8 on that axis. FInitialArea is the one last computed by InitialLimits or
// InitLimitsAndView.
TKWorldRect TKGraphViewController::DxfLimits() const
{
  const TKWorldRect view = ViewRect();
  const TKWorldRect area = FInitialArea;
  const double left = std::max(std::min(view.Left, view.Right), std::min(area.Left, area.Right));
  const double right = std::min(std::max(view.Left, view.Right), std::max(area.Left, area.Right));
  const double low = std::max(std::min(view.Top, view.Bottom), std::min(area.Top, area.Bottom));
  const double high = std::min(std::max(view.Top, view.Bottom), std::max(area.Top, area.Bottom));
  // Areas that do not overlap, or only touch, would give an empty result, so the whole view is
  // used.
  if (left >= right || low >= high)
    return view;
  // The result runs vertically in the same direction as the view.
  const bool yUp = view.Top > view.Bottom;
  return {left, yUp ? high : low, right, yUp ? low : high};
}
