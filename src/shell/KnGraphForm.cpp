/*
 * Joins the graph control, the view controller and the frame window into one graph window. User
 * input from the buttons, the mouse, the wheel and the keys goes to the controller, which works on
 * the control through the canvas adapter and reports changes back; ShowControllerState then copies
 * its state to the buttons, info panels and hint. Printing, preview and export hand their work to
 * the controller as callbacks, so that it can set the view or limits around them. Limits are left
 * alone between FormCreate and the control's create event, which KeepLimits marks.
 */
#include "KnGraphForm.h"

#include "KnDrawingControls.h"
#include "KnExportCompleteForm.h"
#include "KnExtDlgs.h"
#include "KnGlobals.h"
#include "KnGraphSettings.h"
#include "KnGraphStrings.h"
#include "KnMessageDlg.h"
#include "KnPrintTarget.h"
#include "KnPrinter.h"
#include "KnProjectSettings.h"
#include "KnUIFrameCtrl.h"
#include "KnUIGraphCtrl.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <tuple>

namespace
{
// Pairs of text and pattern; the order counts, because ExportSaveDialogTypeChange takes filter
// index 1 as wmf and 2 as dxf. Index 3 is any file.
const char* const ExportFilter = "Windows Meta Files (*.wmf)|*.wmf|Drawing Exchange Files Autocad 14 (*.dxf)|*.dxf|"
                                 "All files (*.*)|*.*";

// The tool buttons' pictures, drawn in the palette's text colour.
QIcon ToolIcon(const QString& name, const QColor& color)
{
  QPixmap pixmap(20, 20);
  // A name that matches no branch leaves this fill untouched and gives an empty, transparent icon.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, 1.6));
  // A lens of 10 pixels with a handle that ends 14 pixels from the given corner. The largest
  // offset used, 7, therefore reaches 21 and the handle's tip is cut at the 20-pixel edge.
  auto magnifier = [&](double x, double y)
  {
    p.drawEllipse(QRectF(x, y, 10, 10));
    p.drawLine(QPointF(x + 9, y + 9), QPointF(x + 14, y + 14));
  };
  if (name == QLatin1String("SelectButton"))
  {
    p.setBrush(color);
    p.drawPolygon(QPolygonF({QPointF(5, 2), QPointF(5, 16), QPointF(9, 12), QPointF(12, 18), QPointF(14, 17),
                             QPointF(11, 11), QPointF(16, 11)}));
  }
  else if (name == QLatin1String("PanButton"))
  {
    p.drawLine(QPointF(10, 2), QPointF(10, 18));
    p.drawLine(QPointF(2, 10), QPointF(18, 10));
    // Each triple is one arrow head with its tip in the middle, lying on an end of the cross drawn
    // above.
    for (const auto& [a, b, c] : {std::tuple{QPointF(7, 5), QPointF(10, 2), QPointF(13, 5)},
                                  std::tuple{QPointF(7, 15), QPointF(10, 18), QPointF(13, 15)},
                                  std::tuple{QPointF(5, 7), QPointF(2, 10), QPointF(5, 13)},
                                  std::tuple{QPointF(15, 7), QPointF(18, 10), QPointF(15, 13)}})
      p.drawPolyline(QPolygonF({a, b, c}));
  }
  else if (name == QLatin1String("ZoomInButton") || name == QLatin1String("ZoomOutButton"))
  {
    magnifier(2, 2);
    // The lens at 2, 2 has its middle at 7, 7, where the bar and the upright of the plus cross.
    p.drawLine(QPointF(4.5, 7), QPointF(9.5, 7));
    if (name == QLatin1String("ZoomInButton"))
      p.drawLine(QPointF(7, 4.5), QPointF(7, 9.5));
  }
  else if (name == QLatin1String("ZoomAreaButton"))
  {
    p.setPen(QPen(color, 1.2, Qt::DashLine));
    p.drawRect(QRectF(1.5, 1.5, 12, 10));
    // Back to the solid pen, or the lens would be dashed like the rectangle.
    p.setPen(QPen(color, 1.6));
    magnifier(7, 7);
  }
  else if (name == QLatin1String("DistanceRulerButton"))
  {
    p.drawLine(QPointF(2, 17), QPointF(17, 2));
    // Four ticks at right angles to the ruler line, 3 pixels apart in x and y: the first runs from
    // 5, 14 to 7.5, 16.5, the last from 14, 5 to 16.5, 7.5.
    for (int i = 1; i <= 4; ++i)
      p.drawLine(QPointF(2 + 3 * i, 17 - 3 * i), QPointF(4.5 + 3 * i, 19.5 - 3 * i));
  }
  else if (name == QLatin1String("ZoomUndoButton"))
  {
    magnifier(5, 4);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From 90
    // over 180 degrees gives the left half circle, ending at 5, 9 where the arrow stroke starts.
    p.drawArc(QRectF(1, 1, 8, 8), 90 * 16, 180 * 16);
    p.drawLine(QPointF(5, 9), QPointF(8, 7));
  }
  else if (name == QLatin1String("ZoomLimitsButton"))
  {
    p.drawRect(QRectF(1.5, 1.5, 17, 17));
    magnifier(4, 4);
  }
  else if (name == QLatin1String("SameScaleXYButton"))
  {
    QFont font = p.font();
    // A size in pixels keeps the text inside the 20-pixel icon whatever the screen's resolution.
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("1:1"));
  }
  p.end();
  return QIcon(pixmap);
}

QToolButton* AddToolButton(QToolBar* toolbar, const char* name, bool checkable)
{
  auto* button = new QToolButton(toolbar);
  // The name must be set before the icon, since ToolIcon picks the picture by it. The colour is
  // read once here, so a later palette change does not redraw the icon.
  button->setObjectName(QLatin1String(name));
  button->setIcon(ToolIcon(button->objectName(), toolbar->palette().color(QPalette::ButtonText)));
  button->setCheckable(checkable);
  button->setAutoRaise(true);
  toolbar->addWidget(button);
  return button;
}

void SetHint(QToolButton* button, const TSL& text)
{
  button->setToolTip(LangText(text));
  button->setAccessibleName(LangText(text));
}

// The printer's page for output references; none without a printer.
const QPaintDevice* PrinterReference()
{
  // Callers pass the null pointer on to the exports when there is no printer.
  return HasProgramPrinter() ? ProgramPrintTarget().Device() : nullptr;
}
} // namespace

TKGraphForm::TKGraphForm(QWidget* parent) : TKFrameForm(parent)
{
  BuildGraphWidgets();
}

TKGraphForm::~TKGraphForm()
{
  // The canvas goes with the widgets; the controller must not outlive its interface.
  FController.reset();
  FCanvas.reset();
}

void TKGraphForm::BuildGraphWidgets()
{
  FDrawingArea = new TUIGraphCtrl;
  FDrawingArea->setObjectName(QStringLiteral("DrawingArea"));
  FDrawingArea->setAccessibleName(QStringLiteral("Drawing area"));
  // Qt no longer clears the background before a paint, which avoids flicker but obliges the
  // control to paint every pixel itself.
  FDrawingArea->setAttribute(Qt::WA_OpaquePaintEvent);
  DrawingFrame()->SetDrawing(FDrawingArea);
  // Lets the form's eventFilter take wheel events before the control sees them.
  FDrawingArea->installEventFilter(this);
  // The adapter needs the control and the controller needs the adapter, so the three are built in
  // this order; the destructor goes the other way.
  FCanvas = std::make_unique<TKGraphCtrlCanvas>(*FDrawingArea);
  FController = std::make_unique<TKGraphViewController>(*FCanvas);
  FController->SetOnChanged([this] { ShowControllerState(); });

  QToolBar* edit = EditRzToolbar();
  FSelectButton = AddToolButton(edit, "SelectButton", true);
  FPanButton = AddToolButton(edit, "PanButton", true);
  FZoomInButton = AddToolButton(edit, "ZoomInButton", true);
  FZoomOutButton = AddToolButton(edit, "ZoomOutButton", true);
  FZoomAreaButton = AddToolButton(edit, "ZoomAreaButton", true);
  FDistanceRulerButton = AddToolButton(edit, "DistanceRulerButton", true);
  QToolBar* tools = ToolsRzToolbar();
  FZoomUndoButton = AddToolButton(tools, "ZoomUndoButton", false);
  FZoomLimitsButton = AddToolButton(tools, "ZoomLimitsButton", false);
  FSameScaleXYButton = AddToolButton(tools, "SameScaleXYButton", true);
  FExportAction = new QAction(this);
  FExportAction->setObjectName(QStringLiteral("ExportAction"));
  FExportAction->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  tools->addAction(FExportAction);

  // The clicked signal comes from the user only, not from setChecked. ShowControllerState can
  // therefore set the buttons without starting a mode again.
  connect(FSelectButton, &QToolButton::clicked, this, [this] { SetInputMode(GraphModeEdit); });
  connect(FPanButton, &QToolButton::clicked, this, [this] { SetInputMode(GraphModePan); });
  connect(FZoomInButton, &QToolButton::clicked, this, [this] { SetInputMode(GraphModeZoomIn); });
  connect(FZoomOutButton, &QToolButton::clicked, this, [this] { SetInputMode(GraphModeZoomOut); });
  connect(FZoomAreaButton, &QToolButton::clicked, this, [this] { SetInputMode(GraphModeZoomRectangle); });
  connect(FDistanceRulerButton, &QToolButton::clicked, this,
          [this](bool down)
          {
            // The hint is tied to the drawing area before the ruler starts, so that its first text
            // already has a place to appear.
            if (down)
              SetHintControl(FDrawingArea);
            FController->DistanceRulerButtonClick(down);
          });
  connect(FZoomUndoButton, &QToolButton::clicked, this, [this] { FController->ZoomUndoCommand(); });
  connect(FZoomLimitsButton, &QToolButton::clicked, this, [this] { FController->ZoomLimitsCommand(); });
  connect(FSameScaleXYButton, &QToolButton::clicked, this,
          [this](bool down) { FController->SameScaleXYButtonClick(down); });
  connect(FExportAction, &QAction::triggered, this, [this] { ExportActionExecute(); });

  FTextPanel = new QWidget(this);
  FTextPanel->setObjectName(QStringLiteral("TextPanel"));
  auto* textLayout = new QVBoxLayout(FTextPanel);
  textLayout->setContentsMargins(0, 0, 0, 0);
  FInfoBar = new QStatusBar(FTextPanel);
  FInfoBar->setObjectName(QStringLiteral("InfoBar"));
  FInfoBar->setSizeGripEnabled(false);
  const std::array<int, 4> widths = {100, 100, 150, 50};
  for (size_t i = 0; i < FInfoPanels.size(); ++i)
  {
    FInfoPanels[i] = new QLabel(FInfoBar);
    FInfoPanels[i]->setObjectName(QStringLiteral("InfoPanel%1").arg(i + 1));
    FInfoPanels[i]->setMinimumWidth(widths[i]);
    // Only the last panel has a stretch factor, so it takes the spare width while the others stay
    // near their minimum.
    FInfoBar->addWidget(FInfoPanels[i], i + 1 == FInfoPanels.size() ? 1 : 0);
  }
  FInfoPanels[0]->setText(QStringLiteral("X :"));
  FInfoPanels[1]->setText(QStringLiteral("Y :"));
  FInfoPanels[2]->setText(QStringLiteral("Mode :"));
  textLayout->addWidget(FInfoBar);
  FDistanceStaticText = new QLabel(FTextPanel);
  FDistanceStaticText->setObjectName(QStringLiteral("DistanceStaticText"));
  FDistanceStaticText->hide();
  textLayout->addWidget(FDistanceStaticText);
  // The cast gives null when the form has no layout or one of another kind; the panel is then not
  // added to any layout.
  if (auto* windowLayout = qobject_cast<QVBoxLayout*>(layout()))
    windowLayout->addWidget(FTextPanel);

  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName(QStringLiteral("PopupMenu1"));
  FPropertiesItem = FPopupMenu->addAction(QString());
  FPropertiesItem->setObjectName(QStringLiteral("PropertiesItem"));
  // Properties, Delete and the separator start hidden, so the menu shows just the view preferences
  // until something makes them visible.
  FPropertiesItem->setVisible(false);
  FDeleteItem = FPopupMenu->addAction(QString());
  FDeleteItem->setObjectName(QStringLiteral("DeleteItem"));
  FDeleteItem->setVisible(false);
  FPopupSeparator = FPopupMenu->addSeparator();
  FPopupSeparator->setVisible(false);
  FViewPreferencesItem = FPopupMenu->addAction(QString());
  FViewPreferencesItem->setObjectName(QStringLiteral("ViewPreferencesItem"));
  connect(FViewPreferencesItem, &QAction::triggered, this, [this] { ViewPreferencesItemClick(); });
  // With this policy Qt sends a signal instead of opening a menu, and the controller decides for
  // each request whether the menu may appear.
  FDrawingArea->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FDrawingArea, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at)
          {
            if (FController->PopupMenuAttached())
              FPopupMenu->popup(FDrawingArea->mapToGlobal(at));
          });

  FDrawingArea->SetOnMouseDown([this](TUIGraphCtrl&, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int, int)
                               {
                                 // The pixel position of the event is not passed on; the canvas
                                 // interface offers the mouse position in world coordinates
                                 // instead.
                                 FController->MouseDown(button, modifiers);
                                 // Tested after the controller has handled the press. If that
                                 // press left the control busy with a mouse operation of its own,
                                 // the window is not raised in the middle of it.
                                 if (button == Qt::LeftButton && !FDrawingArea->IsBusy())
                                   raise();
                               });
  FDrawingArea->SetOnMouseMove([this](TUIGraphCtrl&, Qt::MouseButton, Qt::KeyboardModifiers modifiers, int, int)
                               { FController->MouseMove(modifiers); });
  FDrawingArea->SetOnMouseUp([this](TUIGraphCtrl&, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int, int)
                             { FController->MouseUp(button, modifiers); });
  FDrawingArea->SetOnPaint([this](TUIGraphCtrl&) { FController->Paint(); });
  FDrawingArea->SetOnAfterZoom([this](TUIGraphCtrl&) { FController->AfterZoom(); });
  FDrawingArea->SetOnCreate([this](TUIGraphCtrl&) { DrawingAreaCreate(); });
}

void TKGraphForm::FormCreate()
{
  TKFrameForm::FormCreate();
  TKSaveDialog* dialog = ExportSaveDialog();
  dialog->SetTitle(LangText(SGraphExportTo));
  // Matches the first entry of the filter; ExportSaveDialogTypeChange replaces it when another
  // format is chosen.
  dialog->SetDefaultExt(QStringLiteral("wmf"));
  dialog->SetFilter(QLatin1String(ExportFilter));
  ApplyGraphControlSystemColors(*FDrawingArea);
  ApplyDrawingAreaColors(*FDrawingArea);
  FDrawingArea->hide();
  // Until the control reports its creation, ApplyViewSettings must not set limits;
  // DrawingAreaCreate lifts this.
  FController->KeepLimits = true;
}

void TKGraphForm::DrawingAreaCreate()
{
  FController->KeepLimits = false;
}

void TKGraphForm::FormShow()
{
  SetInputMode(GraphModeEdit);
  FController->SetPanelText(3, QString());
  for (QToolBar* toolbar : {EditRzToolbar(), ToolsRzToolbar()})
    toolbar->setIconSize(QSize(20, 20));
  TKFrameForm::FormShow();
  UpdateZoomButtons();
  // Comes last because it ends in ShowControllerState, which brings buttons and panels into line
  // with everything set above.
  ShowPosition();
}

void TKGraphForm::UpdateCaptions()
{
  TKFrameForm::UpdateCaptions();
  ExportSaveDialog()->SetTitle(LangText(SGraphExportTo));
  FViewPreferencesItem->setText(LangText(SGraphViewPreferences));
  FPropertiesItem->setText(LangText(SGraphProperties));
  FDeleteItem->setText(LangText(SGraphDelete));
  SetHint(FZoomAreaButton, SGraphZoomRectangle);
  SetHint(FZoomLimitsButton, SGraphZoomLimits);
  SetHint(FSelectButton, SGraphEdit);
  SetHint(FPanButton, SGraphPan);
  SetHint(FZoomInButton, SGraphZoomIn);
  SetHint(FZoomOutButton, SGraphZoomOut);
  SetHint(FZoomUndoButton, SGraphUndoZoom);
  SetHint(FSameScaleXYButton, SGraphSameScale);
  // The text depends on whether the ruler shows the slope at the time of this call, so a change of
  // that option reaches the hint only when the captions are updated again.
  SetHint(FDistanceRulerButton, FController->ShowSlope() ? SGraphMeasureSlopeHint : SGraphMeasureHint);
  FExportAction->setText(LangText(SGraphExportTo));
}

// --- The controller's state on screen ---------------------------------------------------------------

void TKGraphForm::ShowControllerState()
{
  // The setters below may cause the controller to report another change; the flag makes such a
  // nested call return at once instead of looping.
  if (FSyncing)
    return;
  FSyncing = true;
  const int mode = FController->InputMode();
  // Each button is compared with the one current mode, so at most one stays down, and none for a
  // mode that has no button.
  FSelectButton->setChecked(mode == GraphModeEdit);
  FPanButton->setChecked(mode == GraphModePan);
  FZoomInButton->setChecked(mode == GraphModeZoomIn);
  FZoomOutButton->setChecked(mode == GraphModeZoomOut);
  FZoomAreaButton->setChecked(mode == GraphModeZoomRectangle);
  FDistanceRulerButton->setChecked(mode == GraphModeDistanceRuler);
  for (QToolButton* button : {FZoomInButton, FZoomOutButton, FZoomAreaButton, FZoomLimitsButton})
    button->setEnabled(FController->ZoomInEnabled());
  FZoomUndoButton->setEnabled(FController->ZoomUndoEnabled());
  FSameScaleXYButton->setChecked(FController->SameScaleXYDown());
  // Panel numbers start at 1 and the array at 0: panel 3 is FInfoPanels[2]. The fourth panel is
  // not written here.
  for (int panel = 1; panel <= 3; ++panel)
    FInfoPanels[size_t(panel - 1)]->setText(FController->PanelText(panel));
  FDistanceStaticText->setVisible(FController->RulerActive());
  // The ruler's result is the text of panel 3 shown a second time, in a line of its own.
  FDistanceStaticText->setText(FController->RulerActive() ? FController->PanelText(3) : QString());
  if (FController->RulerActive() || !FController->HintText().isEmpty())
    SetHintControl(FDrawingArea);
  // Set even when empty, which removes a hint left from an earlier state.
  SetHintText(FController->HintText());
  FSyncing = false;
}

void TKGraphForm::DoShowHint(QString& hintStr, bool& canShow, TKHintInfo& info)
{
  // The base class goes first because it may change the text, and the shift below is measured from
  // the final text.
  TKFrameForm::DoShowHint(hintStr, canShow, info);
  if (!FController->RulerActive() || info.HintControl != FDrawingArea)
    return;
  // Keep the hint off the ruler line: over to the other side of the cursor.
  const QSize size = QFontMetrics(font()).size(0, hintStr);
  // The hint moves left by its own width plus 16 pixels: a text 120 pixels wide shifts by 136. The
  // vertical shift works the same way with the height.
  if (FController->MirrorHintX())
    info.CursorPos.rx() -= size.width() + 16;
  if (FController->MirrorHintY())
    info.CursorPos.ry() -= size.height() + 16;
}

// --- Virtual operations ---------------------------------------------------------------------------------

void TKGraphForm::SetInputMode(int mode)
{
  FController->SetInputMode(mode);
}

void TKGraphForm::ShowDistance()
{
  FController->ShowDistance();
}

int TKGraphForm::GetInfoBarHeight() const
{
  return FInfoBar->sizeHint().height();
}

void TKGraphForm::UpdateZoomButtons()
{
  FController->UpdateZoomButtons();
}

TKWorldRect TKGraphForm::ComputeInitialArea()
{
  return FController->ComputeInitialArea();
}

TKWorldRect TKGraphForm::ComputeInitialAreaFor(double centerX, double centerY, double gridX, double gridY)
{
  return FController->ComputeInitialAreaFor(centerX, centerY, gridX, gridY);
}

void TKGraphForm::PanBy(double dx, double dy)
{
  FController->PanBy(dx, dy);
}

void TKGraphForm::ShowPosition()
{
  FController->ShowPosition();
  // Called directly, so the panels are brought up to date even if the controller reports no
  // change.
  ShowControllerState();
}

void TKGraphForm::ZoomAtPoint(bool zoomOut, double power, double x, double y)
{
  // Painting is held back while the zoom changes the view, so no intermediate state appears.
  setUpdatesEnabled(false);
  struct TUpdatesBack
  {
    QWidget* Widget;
    // The destructor turns painting on again on every way out, including an exception; Qt then
    // repaints the window once.
    ~TUpdatesBack() { Widget->setUpdatesEnabled(true); }
  } updatesBack{this};
  FController->ZoomAroundPoint(zoomOut, power, x, y);
}

void TKGraphForm::ApplyViewSettings()
{
  const TKGraphSettings* settings = ViewSettings();
  // Without settings the window keeps its present look and view.
  if (!settings)
    return;
  FTextPanel->setVisible(settings->InfoBar);
  FInfoBar->setFixedHeight(GetInfoBarHeight());
  ApplyCanvasSettings();
  // The canvas settings are already in place when limits and view are computed; while KeepLimits
  // is set, both stay as they are.
  if (!FController->KeepLimits)
    InitLimitsAndView();
  ShowControllerState();
}

void TKGraphForm::ApplyCanvasSettings()
{
  FController->ApplyCanvasSettings();
}

void TKGraphForm::RefreshCanvas()
{
  FDrawingArea->Refresh();
}

void TKGraphForm::ApplyColors()
{
  // The search covers children at every depth, the drawing area included, so its own grid and
  // background colours have to be set after the loop.
  for (TUIGraphCtrl* graph : findChildren<TUIGraphCtrl*>())
    ApplyGraphControlSystemColors(*graph);
  FDrawingArea->SetColorGrid(0xFF8080);
  FDrawingArea->SetColorCanvasBackground(0xE6FFFA);
}

void TKGraphForm::ResetView()
{
  FController->ResetView();
}

void TKGraphForm::InitLimitsAndView()
{
  FController->InitLimitsAndView();
}

void TKGraphForm::SetBackgroundPicture(const QImage& picture, const std::optional<TKWorldRect>& rect)
{
  FController->SetBackgroundPicture(picture, rect);
  // Asks for the repaint itself and does not depend on the controller for it.
  FDrawingArea->update();
}

void TKGraphForm::ViewPreferencesItemClick()
{
  if (FViewPreferences)
    FViewPreferences(*this);
}

// --- Events ---------------------------------------------------------------------------------------------

void TKGraphForm::FormKeyDown(QKeyEvent* event)
{
  TKFrameForm::FormKeyDown(event);
  // The controller gets the key whatever the base class has done with it.
  FController->KeyDown(event->key());
}

bool TKGraphForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FDrawingArea && event->type() == QEvent::Wheel)
  {
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Qt gives the turn in eighths of a degree, so a usual notch is 120 or -120; only the vertical
    // part is used.
    FController->Wheel(wheel->angleDelta().y(), wheel->modifiers());
    // Accepting keeps Qt from offering the event to the parent widgets, and returning true keeps
    // it from the control.
    wheel->accept();
    return true;
  }
  return TKFrameForm::eventFilter(watched, event);
}

void TKGraphForm::resizeEvent(QResizeEvent* event)
{
  TKFrameForm::resizeEvent(event);
  // Size changes before the window is shown do not reach the controller.
  if (isVisible())
    FController->Resized();
}

// --- Output ---------------------------------------------------------------------------------------------

int TKGraphForm::PlotAxesIndex() const
{
  return HasGlobalProjectSettings() ? GlobalProjectSettings().PagePrintAxes(PageKindPlots) : 0;
}

void TKGraphForm::PrintActionExecute()
{
  // Dialog and control get the same axes index, and the dialog has its graph, before the base
  // class starts the printing.
  auto print = [this]
  {
    TUIPrintDialog* dialog = PrintDialog();
    dialog->SetGraph(FDrawingArea);
    SetPrintedAxesCaptions(*dialog);
    dialog->SetAxesIndex(PlotAxesIndex());
    FDrawingArea->SetPrintAxes(PlotAxesIndex());
    double penScale = 1.0;
    FDrawingArea->SetPrintParameters(penScale, 14);
    TKFrameForm::PrintActionExecute();
  };
  // During a preview the job runs directly instead of being wrapped in RunWithViewLimits.
  if (FController->InPreview())
    print();
  else
    FController->RunWithViewLimits(print);
}

void TKGraphForm::PreviewActionExecute()
{
  FController->RunPreview([this] { TKFrameForm::PreviewActionExecute(); });
}

void TKGraphForm::ExportClipboardActionExecute()
{
  FController->RunWithViewLimits(
    [this]
    {
      FDrawingArea->SetPrintAxes(PlotAxesIndex());
      TKFrameForm::ExportClipboardActionExecute();
    });
}

void TKGraphForm::ExportWMFActionExecute()
{
  FController->RunWithViewLimits(
    [this]
    {
      FDrawingArea->SetPrintAxes(PlotAxesIndex());
      TKFrameForm::ExportWMFActionExecute();
    });
}

void TKGraphForm::ExportSaveDialogTypeChange(int filterIndex)
{
  // For all files (index 3) the default extension stays as it was.
  if (filterIndex == 1)
    ExportSaveDialog()->SetDefaultExt(QStringLiteral("wmf"));
  else if (filterIndex == 2)
    ExportSaveDialog()->SetDefaultExt(QStringLiteral("dxf"));
}

void TKGraphForm::ShowFileNotWritten(const QString& fileName)
{
  ShowInformationDlg(LangText(SGraphFileNotWritten).arg(fileName));
}

void TKGraphForm::ExportActionExecute()
{
  UpdateFrame();
  TKSaveDialog* dialog = ExportSaveDialog();
  dialog->SetFileName(HasAppGlobals() ? AppGlobals().GetInputFileBaseName() : QString());
  if (HasAppGlobals())
    AppGlobals().SetLastHelpKeyword(MakeHelpKeyword(dialog->Title()));
  // The platform dialog has no file-type event here: the name gets the extension of the
  // chosen file type after the dialog closes.
  const QString defaultExt = dialog->DefaultExt();
  // With a default extension set, the dialog could append wmf to a name meant for dxf. The old
  // value comes back right after the dialog, before the return on cancel.
  dialog->SetDefaultExt(QString());
  const bool chosen = dialog->Execute(this);
  dialog->SetDefaultExt(defaultExt);
  if (!chosen)
    return;
  QString fileName = dialog->FileName();
  // Has to run before the next step, which appends the default extension set here.
  ExportSaveDialogTypeChange(dialog->FilterIndex());
  // A bare name gets the extension of the chosen type: plan with filter index 2 becomes plan.dxf.
  // A name that already has one is kept, and index 3 adds nothing.
  if (QFileInfo(fileName).suffix().isEmpty() && dialog->FilterIndex() <= 2)
    fileName += u'.' + dialog->DefaultExt();
  // From here the extension decides the format, not the chosen file type; lower case lets PLAN.DXF
  // count as dxf.
  const QString extension = QFileInfo(fileName).suffix().toLower();
  if (extension == QLatin1String("dxf"))
  {
    // Starts as a failure, so the user is told the file was not written unless the export itself
    // reports success.
    short result = -1;
    // DXF takes the drawing area alone, within limits of its own; WMF below takes the whole frame
    // with the view limits.
    FController->RunWithLimits(FController->DxfLimits(),
                               [&] { result = FDrawingArea->ExportDXF(PrinterReference(), fileName); });
    if (result < 0)
      ShowFileNotWritten(fileName);
    else
      ShowInformationDlg(LangText(SGraphFileWritten).arg(fileName));
  }
  else if (extension == QLatin1String("wmf"))
  {
    // The orientation is set before PrinterReference is passed to the export, because that page
    // serves as the reference.
    if (HasProgramPrinter() && HasGlobalProjectSettings())
      ProgramPrintTarget().SetOrientation(GlobalProjectSettings().PageOrientation(PageKindPlots));
    FDrawingArea->SetPrintAxes(PlotAxesIndex());
    ApplyFrameMargins(*DrawingFrame(), PageKindPlots);
    short result = -1;
    FController->RunWithViewLimits([&] { result = DrawingFrame()->ExportWMF(PrinterReference(), fileName, WMFFlag()); });
    // A good result is not enough: the file must also exist on disk before the completion notice
    // appears.
    if (result >= 0 && QFileInfo::exists(fileName))
    {
      // Although the form is its parent, the notice is deleted at the end of this block and does
      // not pile up with each export.
      std::unique_ptr<TKExportCompleteForm> notice(TKForm::CreateForm<TKExportCompleteForm>(this));
      notice->SetFileName(fileName);
      notice->ShowModal();
    }
    else
      ShowFileNotWritten(fileName);
  }
}
