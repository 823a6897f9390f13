#pragma once
// What the graph window decides, without widgets: input modes, mouse, wheel and keys, zoom
// and the world limits, the distance ruler, the status texts, the paint overlays, and the
// limits kept during output. The window forwards its events here and shows the state.

#include "KnGraphCanvas.h"
#include "KnGraphView.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class TKGraphSettings;

enum TKGraphInputMode
{
  GraphModeEdit = 1,
  GraphModePan = 2,
  GraphModeZoomIn = 3,
  GraphModeZoomOut = 4,
  GraphModeZoomRectangle = 5,
  GraphModeDistanceRuler = 6,
};

class TKGraphViewController
{
public:
  explicit TKGraphViewController(TKGraphCanvas& canvas);

  // The view settings the owner assigns; nothing is applied without them.
  void SetViewSettings(TKGraphSettings* settings) { FSettings = settings; }
  TKGraphSettings* ViewSettings() const { return FSettings; }
  // Called after every change the window shows (mode, texts, buttons, hint).
  void SetOnChanged(std::function<void()> handler) { FOnChanged = std::move(handler); }

  // --- Modes ---------------------------------------------------------------------------------
  int InputMode() const { return FMode; }
  void SetInputMode(int mode);
  // The distance ruler button: down starts the ruler mode, up returns to edit mode.
  void DistanceRulerButtonClick(bool down);
  // Same scale for X and Y: down switches deforming off.
  void SameScaleXYButtonClick(bool down);
  bool SameScaleXYDown() const;

  // --- Mouse, wheel, keys (positions from the canvas) -------------------------------------------------
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void MouseMove(Qt::KeyboardModifiers modifiers);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  // AngleDelta in eighths of a degree (120 a notch; fractions kept).
  void Wheel(int angleDelta, Qt::KeyboardModifiers modifiers);
  // Escape and F5; True when handled.
  bool KeyDown(int key);
  bool PopupMenuAttached() const { return FMode == GraphModeEdit; }

  // --- Zoom and limits -------------------------------------------------------------------------------
  // Zooms around the world point so that it stays under the mouse.
  void ZoomAroundPoint(bool zoomOut, double power, double x, double y);
  // The settings' zoom factor; 0.5 when it is not a positive number.
  double ZoomFactorSetting() const;
  TKWorldRect ComputeInitialArea() const;
  // Centre ± 5 grid steps, then grown by the area expansion.
  TKWorldRect ComputeInitialAreaFor(double centerX, double centerY, double gridX, double gridY) const;
  void InitialLimits();
  void ZoomLimitsCommand();
  void ZoomUndoCommand();
  void InitLimitsAndView();
  void PanBy(double dx, double dy);
  void AfterZoom();
  void Resized();
  void ResetView();
  void UpdateZoomButtons();
  void ApplyCanvasSettings();

  bool ZoomInEnabled() const { return FZoomButtonsEnabled; }
  bool ZoomUndoEnabled() const { return FZoomUndoEnabled; }

  // --- Status texts and ruler ---------------------------------------------------------------------------
  void ShowPosition();
  void ShowDistance();
  QString PanelText(int panel) const { return FPanels.at(size_t(panel - 1)); }
  void SetPanelText(int panel, const QString& text);
  QString HintText() const { return FHint; }
  // The hint goes to the other side of the cursor, away from the ruler line.
  bool MirrorHintX() const;
  bool MirrorHintY() const;
  bool RulerActive() const { return FRulerActive; }
  QPointF RulerStart() const { return FRulerStart; }
  QPointF RulerEnd() const { return FRulerEnd; }
  void EndRuler();
  bool ShowSlope() const { return FShowSlope; }
  void SetShowSlope(bool value) { FShowSlope = value; }

  // --- Painting ----------------------------------------------------------------------------------------
  void Paint();
  bool PaintAlternation() const { return FPaintAlternation; }
  void SetPaintAlternation(bool value) { FPaintAlternation = value; }
  void SetBackgroundPicture(const QImage& picture, const std::optional<TKWorldRect>& rect = std::nullopt);

  // --- Output: the limits are the view while Action runs, and come back on every path ---------------------
  void RunWithViewLimits(const std::function<void()>& action);
  void RunWithLimits(const TKWorldRect& limits, const std::function<void()>& action);
  void RunPreview(const std::function<void()>& action);
  bool InPreview() const { return FInPreview; }
  // The view cut to the initial area; the view itself when the two do not overlap.
  TKWorldRect DxfLimits() const;
  TKWorldRect ViewRect() const;
  TKWorldRect LimitsRect() const;

  // --- Fields the owner may set ----------------------------------------------------------------------
  TKWorldRect MaximumArea{-1e8, -1e8, 1e8, 1e8};
  bool RestrictToMaximum = true;
  double AreaCenterX = 0;
  double AreaCenterY = 0;
  double AreaExpansionX = 10;
  double AreaExpansionY = 10;
  bool KeepLimits = false;

private:
  void Changed();
  void SetView(const TKWorldRect& view);
  void SetLimits(const TKWorldRect& limits);
  TKWorldRect ClampToMaximum(TKWorldRect view) const;
  void GrowLimitsToInclude(const TKWorldRect& area);
  void ZoomInMode(bool zoomOut);
  void RulerFollowMouse();
  void DrawRulerLine();
  void DrawStartCross();
  void EraseStartCross();

  TKGraphCanvas& FCanvas;
  TKGraphSettings* FSettings = nullptr;
  std::function<void()> FOnChanged;
  int FMode = GraphModeEdit;
  TKWorldRect FInitialArea;
  QPointF FMouseDown, FPrevious, FMouseUp;
  bool FButtonHeld = false;
  bool FTemporaryPan = false;
  bool FSavedDeform = true;
  bool FRulerActive = false;
  QPointF FRulerStart, FRulerEnd;
  bool FRulerMoved = false;
  bool FShowSlope = false;
  bool FInPreview = false;
  bool FPaintAlternation = true;
  int FPaintPhase = 1;
  QImage FPicture;
  std::optional<TKWorldRect> FPictureRect;
  std::array<QString, 4> FPanels;
  QString FHint;
  bool FZoomButtonsEnabled = true;
  bool FZoomUndoEnabled = false;
};
