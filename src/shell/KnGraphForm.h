#pragma once
// The interactive drawing window: a frame window whose drawing frame holds a graph canvas in
// world coordinates, with input modes (edit, pan, zoom in and out, zoom rectangle, distance
// ruler), zoom undo and zoom to limits, same scale for X and Y, a status bar with the mouse
// position, wheel scrolling and zooming, export to WMF or DXF, and printing and preview of
// the current view. Descendants draw in DrawingArea's paint handler; the owner assigns the
// view settings before ApplyViewSettings. What the window decides lives in its view
// controller; the window shows the controller's state and forwards its events.

#include "KnFrameForm.h"
#include "KnGraphCanvas.h"
#include "KnGraphViewController.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;
class TKGraphSettings;

class TKGraphForm : public TKFrameForm
{
  Q_OBJECT

public:
  using TViewPreferencesHandler = std::function<void(TKGraphForm& sender)>;

  explicit TKGraphForm(QWidget* parent = nullptr);
  ~TKGraphForm() override;

  // --- Components ---------------------------------------------------------------------------
  TUIGraphCtrl* DrawingArea() const { return FDrawingArea; }
  QToolButton* SelectButton() const { return FSelectButton; }
  QToolButton* PanButton() const { return FPanButton; }
  QToolButton* ZoomInButton() const { return FZoomInButton; }
  QToolButton* ZoomOutButton() const { return FZoomOutButton; }
  QToolButton* ZoomAreaButton() const { return FZoomAreaButton; }
  QToolButton* DistanceRulerButton() const { return FDistanceRulerButton; }
  QToolButton* ZoomUndoButton() const { return FZoomUndoButton; }
  QToolButton* ZoomLimitsButton() const { return FZoomLimitsButton; }
  QToolButton* SameScaleXYButton() const { return FSameScaleXYButton; }
  QWidget* TextPanel() const { return FTextPanel; }
  QStatusBar* InfoBar() const { return FInfoBar; }
  QLabel* InfoPanel(int index) const { return FInfoPanels.at(size_t(index - 1)); }
  QLabel* DistanceStaticText() const { return FDistanceStaticText; }
  QMenu* PopupMenu1() const { return FPopupMenu; }
  QAction* PropertiesItem() const { return FPropertiesItem; }
  QAction* DeleteItem() const { return FDeleteItem; }
  QAction* ViewPreferencesItem() const { return FViewPreferencesItem; }
  QAction* ExportAction() const { return FExportAction; }
  TKGraphViewController& Controller() { return *FController; }

  // --- Fields --------------------------------------------------------------------------------
  void SetViewSettings(TKGraphSettings* settings) { FController->SetViewSettings(settings); }
  TKGraphSettings* ViewSettings() const { return FController->ViewSettings(); }
  void SetViewPreferencesHandler(TViewPreferencesHandler handler) { FViewPreferences = std::move(handler); }
  // Drawn in the canvas; without a rectangle over the initial area.
  void SetBackgroundPicture(const QImage& picture, const std::optional<TKWorldRect>& rect = std::nullopt);

  // --- Virtual operations --------------------------------------------------------------------
  virtual void SetInputMode(int mode);
  virtual void ExportActionExecute();
  virtual void ShowDistance();
  virtual int GetInfoBarHeight() const;
  virtual void UpdateZoomButtons();
  virtual TKWorldRect ComputeInitialArea();
  virtual TKWorldRect ComputeInitialAreaFor(double centerX, double centerY, double gridX, double gridY);
  virtual void PanBy(double dx, double dy);
  virtual void ShowPosition();
  virtual void ZoomAtPoint(bool zoomOut, double power, double x, double y);
  virtual void ApplyViewSettings();
  virtual void ApplyCanvasSettings();
  virtual void RefreshCanvas();
  // The system colours, then the canvas's own grid and background; the main window calls it
  // when the application's palette changes.
  virtual void ApplyColors();
  virtual void ResetView();
  virtual void InitLimitsAndView();

  void PreviewActionExecute() override;
  void PrintActionExecute() override;
  void ExportClipboardActionExecute() override;
  void ExportWMFActionExecute() override;
  void DoShowHint(QString& hintStr, bool& canShow, TKHintInfo& info) override;

  // The export dialog's file type: the first filter gives "wmf", the second "dxf".
  void ExportSaveDialogTypeChange(int filterIndex);
  void ViewPreferencesItemClick();

protected:
  void FormCreate() override;
  void FormShow() override;
  void UpdateCaptions() override;
  void FormKeyDown(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildGraphWidgets();
  void DrawingAreaCreate();
  void ShowControllerState();
  int PlotAxesIndex() const;
  void ShowFileNotWritten(const QString& fileName);

  TUIGraphCtrl* FDrawingArea = nullptr;
  std::unique_ptr<TKGraphCtrlCanvas> FCanvas;
  std::unique_ptr<TKGraphViewController> FController;
  QToolButton* FSelectButton = nullptr;
  QToolButton* FPanButton = nullptr;
  QToolButton* FZoomInButton = nullptr;
  QToolButton* FZoomOutButton = nullptr;
  QToolButton* FZoomAreaButton = nullptr;
  QToolButton* FDistanceRulerButton = nullptr;
  QToolButton* FZoomUndoButton = nullptr;
  QToolButton* FZoomLimitsButton = nullptr;
  QToolButton* FSameScaleXYButton = nullptr;
  QWidget* FTextPanel = nullptr;
  QStatusBar* FInfoBar = nullptr;
  std::array<QLabel*, 4> FInfoPanels{};
  QLabel* FDistanceStaticText = nullptr;
  QMenu* FPopupMenu = nullptr;
  QAction* FPropertiesItem = nullptr;
  QAction* FDeleteItem = nullptr;
  QAction* FPopupSeparator = nullptr;
  QAction* FViewPreferencesItem = nullptr;
  QAction* FExportAction = nullptr;
  TViewPreferencesHandler FViewPreferences;
  bool FSyncing = false;
};
