#pragma once
// The chart control: a framed window with a title, a plot with two axes, an optional grid
// and legend, and the data as a display list of drawing commands in world coordinates that
// every painting replays through the current scales. TCustomUIChart holds all state and
// behaviour; TUIChart is the control that forms place.
//
// Property setters follow one repaint rule: after storing, the control is invalidated when
// AutoRedraw is set, otherwise nothing is redrawn until the caller asks (Redraw).

#include "KnStrings.h"
#include "UIChartDisplayList.h"
#include "UIChartScale.h"
#include "UIChartTicks.h"
#include "UIChartTypes.h"

#include <algorithm>

#include <QCursor>
#include <QImage>
#include <QLocale>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>

class QPainter;
class QPaintDevice;
class QScrollArea;

// What a drawing needs to know of its device: resolution and whether it is foreign (not the
// chart's own screen painting).
struct TChartDevice
{
  bool Foreign = false;
  int DpiX = 96;
  int DpiY = 96;
  double PixelsPerMmX = 96 / 25.4;
  double PixelsPerMmY = 96 / 25.4;
};
TChartDevice ChartDeviceOf(const QPaintDevice& device);

// One entry of the legend: sample line, marker and text.
struct TChartLegendEntry
{
  uint8_t LineWidth = 1;
  TColor Color = 0;
  TPenStyle PenStyle = psSolid;
  uint8_t Marker = 0;
  QString Text;
};

// A reference line of an axis: kind 1 label only, 2 grid line only, 3 both.
struct TChartReferenceLine
{
  double Value = 0.0;
  uint8_t Kind = 0;
  QString Label;
};

// A grid value and whether it comes from a minor tick.
struct TChartGridValue
{
  double Value;
  bool Minor;
};

class TCustomUIChart : public QWidget, protected TChartReplayHost
{
  Q_OBJECT

public:
  explicit TCustomUIChart(QWidget* parent = nullptr);
  ~TCustomUIChart() override;

  static constexpr int LegendEntryCount = 200;
  static constexpr int SpareFontCount = 255;
  static constexpr int ReferenceLineCount = 10;

  QString Version() const { return QStringLiteral("1.3.3.1"); }

  // --- Display list ---------------------------------------------------------------------
  // Empties the display list and the reference lines; repaints only the plot bitmap.
  void Clear();
  // Append a move-to or line-to command in world coordinates with the current ColorData,
  // LineWidth and LineStyle; they never repaint. Return the index of the new sentinel.
  int MoveTo(double x, double y);
  int LineTo(double x, double y);
  // Shows a hidden chart; otherwise paints at once and lays the legend out.
  void Redraw();
  const TChartDisplayList& DisplayList() const { return FDisplayList; }

  // --- Scales ----------------------------------------------------------------------------
  void CheckRanges();
  virtual void CalcScaleFactors(int plotWidth, int plotHeight);
  void WorldToScreen(double x, double y, int& px, int& py) const;
  void ScreenToWorld(int px, int py, double& x, double& y) const;
  bool AxisValidX() const { return FScaleX.Valid; }
  bool AxisValidY() const { return FScaleY.Valid; }
  const TChartAxisSettings& AxisSettingsX() const { return FAxisX; }
  const TChartAxisSettings& AxisSettingsY() const { return FAxisY; }
  // The ticks of one axis as the painting computes them (extension record when extended).
  TChartAxisTicks AxisTicks(bool isX) const;
  // Stores the tick distance and decimals a painting pass found.
  void StoreAxisWriteBacks(bool isX, const TChartAxisTicks& ticks);
  // The month names of date labels; the system's unless set.
  void SetDateLocale(const QLocale& locale) { FDateLocale = locale; }
  // Applies the minimum size, then places the control.
  void SetBounds(int left, int top, int width, int height);

  // Resolves apxZeroClipped and apyZeroClipped by the ranges.
  void ResolveAxisPositions();
  TAxisPosX ResolvedAxisPosX() const { return FResolvedAxisPosX; }
  TAxisPosY ResolvedAxisPosY() const { return FResolvedAxisPosY; }
  // The plot rectangle inside a chart window by the rims and the resolved axis positions.
  QRect PlotRectInWindow(const QRect& window) const;
  // Widens each extended axis to whole ticks for one drawing; the range properties keep
  // their values (EndAxisExtension puts the live ranges back). RangeLoXExtended and its
  // siblings report the drawn ranges.
  void BeginAxisExtension();
  void EndAxisExtension();

  // --- Window, frame and title -----------------------------------------------------------
  bool AutoRedraw() const { return FAutoRedraw; }
  void SetAutoRedraw(bool value) { FAutoRedraw = value; }
  int LRim() const { return FLRim; }
  void SetLRim(int value) { SetRim(FLRim, value); }
  int RRim() const { return FRRim; }
  void SetRRim(int value) { SetRim(FRRim, value); }
  int TRim() const { return FTRim; }
  void SetTRim(int value) { SetRim(FTRim, value); }
  int BRim() const { return FBRim; }
  void SetBRim(int value) { SetRim(FBRim, value); }
  int ShadowWidth() const { return FShadowWidth; }
  void SetShadowWidth(int value);
  TShadowStyle ShadowStyle() const { return FShadowStyle; }
  void SetShadowStyle(TShadowStyle value);
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor value);
  TColor ShadowBakColor() const { return FShadowBakColor; }
  void SetShadowBakColor(TColor value);
  bool WindFrame() const { return FWindFrame; }
  void SetWindFrame(bool value);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  bool AutoFit() const { return FAutoFit; }
  void SetAutoFit(bool value);
  int AxisRimX() const { return FAxisRimX; }
  void SetAxisRimX(int value);
  int AxisRimY() const { return FAxisRimY; }
  void SetAxisRimY(int value);
  const TBakGndImg& BackGroundImg() const { return FBackGroundImg; }
  TBakGndImg& BackGroundImg() { return FBackGroundImg; }
  void SetBackGroundImg(const TBakGndImg& value);

  // --- Colours ---------------------------------------------------------------------------
  TColor ColorWind() const { return FColorWind; }
  void SetColorWind(TColor value);
  TColor ColorWindFrame() const { return FColorWindFrame; }
  void SetColorWindFrame(TColor value);
  TColor ColorChart() const { return FColorChart; }
  void SetColorChart(TColor value);
  TColor ColorTitle() const { return FColorTitle; }
  void SetColorTitle(TColor value);
  TColor ColorAxisX() const { return FColorAxisX; }
  void SetColorAxisX(TColor value);
  TColor ColorAxisY() const { return FColorAxisY; }
  void SetColorAxisY(TColor value);
  TColor ColorData() const { return FColorData; }
  void SetColorData(TColor value);
  TColor ColorFill() const { return FColorFill; }
  void SetColorFill(TColor value);
  TColor ColorLegendWind() const { return FColorLegendWind; }
  void SetColorLegendWind(TColor value);
  TColor GridColor() const { return FGridColor; }
  void SetGridColor(TColor value);
  TColor ColorSelectionBox() const { return FColorSelectionBox; }
  void SetColorSelectionBox(TColor value) { FColorSelectionBox = value; }
  TColor TextBkColor() const { return FTextBkColor; }
  void SetTextBkColor(TColor value);
  TTextBkg TextBkStyle() const { return FTextBkStyle; }
  void SetTextBkStyle(TTextBkg value);
  bool PrintBlackAndWhite() const { return FPrintBlackAndWhite; }
  void SetPrintBlackAndWhite(bool value) { FPrintBlackAndWhite = value; }

  // --- Fonts -----------------------------------------------------------------------------
  const TChartFont& FontAxisIdX() const { return FFontAxisIdX; }
  void SetFontAxisIdX(const TChartFont& value);
  const TChartFont& FontAxisIdY() const { return FFontAxisIdY; }
  void SetFontAxisIdY(const TChartFont& value);
  const TChartFont& FontAxisLabelX() const { return FFontAxisLabelX; }
  void SetFontAxisLabelX(const TChartFont& value);
  const TChartFont& FontAxisLabelY() const { return FFontAxisLabelY; }
  void SetFontAxisLabelY(const TChartFont& value);
  const TChartFont& FontTitle() const { return FFontTitle; }
  void SetFontTitle(const TChartFont& value);
  const TChartFont& FontData() const { return FFontData; }
  void SetFontData(const TChartFont& value);
  const TChartFont& FontLegendTitle() const { return FFontLegendTitle; }
  void SetFontLegendTitle(const TChartFont& value);
  const TChartFont& FontLegendData() const { return FFontLegendData; }
  void SetFontLegendData(const TChartFont& value);

  // --- Axes, ranges, ticks and labels ----------------------------------------------------
  double RangeLoX() const { return FAxisX.RangeLo; }
  void SetRangeLoX(double value) { SetRange(FAxisX.RangeLo, value); }
  double RangeHiX() const { return FAxisX.RangeHi; }
  void SetRangeHiX(double value) { SetRange(FAxisX.RangeHi, value); }
  double RangeLoY() const { return FAxisY.RangeLo; }
  void SetRangeLoY(double value) { SetRange(FAxisY.RangeLo, value); }
  double RangeHiY() const { return FAxisY.RangeHi; }
  void SetRangeHiY(double value) { SetRange(FAxisY.RangeHi, value); }
  double RangeLoXExtended() const { return FRangeLoXExtended; }
  double RangeHiXExtended() const { return FRangeHiXExtended; }
  double RangeLoYExtended() const { return FRangeLoYExtended; }
  double RangeHiYExtended() const { return FRangeHiYExtended; }
  TAxisScale AxisScaleX() const { return FAxisX.Scale; }
  void SetAxisScaleX(TAxisScale value);
  TAxisScale AxisScaleY() const { return FAxisY.Scale; }
  void SetAxisScaleY(TAxisScale value);
  TAxisPosX AxisPosX() const { return FAxisPosX; }
  void SetAxisPosX(TAxisPosX value);
  TAxisPosY AxisPosY() const { return FAxisPosY; }
  void SetAxisPosY(TAxisPosY value);
  bool AxisArrowX() const { return FAxisArrowX; }
  void SetAxisArrowX(bool value);
  bool AxisArrowY() const { return FAxisArrowY; }
  void SetAxisArrowY(bool value);
  bool AxisExtendX() const { return FAxisX.Extend; }
  void SetAxisExtendX(bool value);
  bool AxisExtendY() const { return FAxisY.Extend; }
  void SetAxisExtendY(bool value);
  TAxisIdOrientation AxisYIdOrientation() const { return FAxisYIdOrientation; }
  void SetAxisYIdOrientation(TAxisIdOrientation value);
  TAxisLabelOrientation AxisYLabelOrientation() const { return FAxisYLabelOrientation; }
  void SetAxisYLabelOrientation(TAxisLabelOrientation value);
  FigType XLabelType() const { return FAxisX.LabelType; }
  void SetXLabelType(FigType value);
  FigType YLabelType() const { return FAxisY.LabelType; }
  void SetYLabelType(FigType value);
  const TDTLabel& DTXFormat() const { return FDTXFormat; }
  TDTLabel& DTXFormat() { return FDTXFormat; }
  void SetDTXFormat(const TDTLabel& value);
  const TDTLabel& DTYFormat() const { return FDTYFormat; }
  TDTLabel& DTYFormat() { return FDTYFormat; }
  void SetDTYFormat(const TDTLabel& value);
  QString IdAbscissa() const { return FIdAbscissa; }
  void SetIdAbscissa(const QString& value);
  QString IdOrdinate() const { return FIdOrdinate; }
  void SetIdOrdinate(const QString& value);
  QString ScaleInscriptX() const { return FAxisX.ScaleInscript; }
  void SetScaleInscriptX(const QString& value) { SetScaleInscript(FAxisX, value); }
  QString ScaleInscriptY() const { return FAxisY.ScaleInscript; }
  void SetScaleInscriptY(const QString& value) { SetScaleInscript(FAxisY, value); }
  int DecPlaceX() const { return FAxisX.DecPlace; }
  void SetDecPlaceX(int value) { SetDecPlace(FAxisX, value); }
  int DecPlaceY() const { return FAxisY.DecPlace; }
  void SetDecPlaceY(int value) { SetDecPlace(FAxisY, value); }
  bool DecPlaceAutoX() const { return FAxisX.DecPlaceAuto; }
  void SetDecPlaceAutoX(bool value) { SetDecPlaceAuto(FAxisX, value); }
  bool DecPlaceAutoY() const { return FAxisY.DecPlaceAuto; }
  void SetDecPlaceAutoY(bool value) { SetDecPlaceAuto(FAxisY, value); }
  int MinTickX() const { return FAxisX.MinTick; }
  void SetMinTickX(int value) { SetMinTick(FAxisX, value); }
  int MinTickY() const { return FAxisY.MinTick; }
  void SetMinTickY(int value) { SetMinTick(FAxisY, value); }
  bool TickXAutoDistance() const { return FAxisX.TickAutoDistance; }
  void SetTickXAutoDistance(bool value);
  bool TickYAutoDistance() const { return FAxisY.TickAutoDistance; }
  void SetTickYAutoDistance(bool value);
  double TickXDistance() const { return FAxisX.TickDistance; }
  void SetTickXDistance(double value) { SetTickDistance(FAxisX, value); }
  double TickYDistance() const { return FAxisY.TickDistance; }
  void SetTickYDistance(double value) { SetTickDistance(FAxisY, value); }
  bool ShortTicksX() const { return FAxisX.ShortTicks; }
  void SetShortTicksX(bool value) { SetShortTicks(FAxisX, value); }
  bool ShortTicksY() const { return FAxisY.ShortTicks; }
  void SetShortTicksY(bool value) { SetShortTicks(FAxisY, value); }
  GridStyleType GridStyle() const { return FGridStyle; }
  // gsMajorStyle is refused with EUIChartError; the old style stays.
  void SetGridStyle(GridStyleType value);
  GridStyleType GridStyleMinorTickMarkers() const { return FGridStyleMinorTickMarkers; }
  void SetGridStyleMinorTickMarkers(GridStyleType value);
  double GridDx() const { return FGridDx; }
  void SetGridDx(double value) { SetGridStep(FGridDx, value); }
  double GridDy() const { return FGridDy; }
  void SetGridDy(double value) { SetGridStep(FGridDy, value); }
  bool GridXOnTickMarks() const { return FGridXOnTickMarks; }
  void SetGridXOnTickMarks(bool value);
  bool GridYOnTickMarks() const { return FGridYOnTickMarks; }
  void SetGridYOnTickMarks(bool value);

  // --- Legend ----------------------------------------------------------------------------
  TLegend Legend() const { return FLegend; }
  void SetLegend(TLegend value);
  QString LegendTitle() const { return FLegendTitle; }
  void SetLegendTitle(const QString& value);
  bool LegendAutoFit() const { return FLegendAutoFit; }
  void SetLegendAutoFit(bool value);
  int LegendMarkerCount() const { return FLegendMarkerCount; }
  void SetLegendMarkerCount(int value);
  int LegendBorderOffset() const { return FLegendBorderOffset; }
  void SetLegendBorderOffset(int value);
  int LegendWidth() const { return FLegendWidth; }
  void SetLegendWidth(int value);
  int LegendHeight() const { return FLegendHeight; }
  void SetLegendHeight(int value);
  int LegendTop() const { return FLegendTop; }
  void SetLegendTop(int value);
  int LegendLeft() const { return FLegendLeft; }
  void SetLegendLeft(int value);
  bool LegendFrame() const { return FLegendFrame; }
  void SetLegendFrame(bool value);
  int LegendCount() const { return FLegendCount; }
  void SetLegendCount(int value);
  int LegendColumns() const { return FLegendColumns; }
  void SetLegendColumns(int value);
  int LegendLineLength() const { return FLegendLineLength; }
  void SetLegendLineLength(int value) { FLegendLineLength = value; }
  const QStringList& LegendFixedWidthStrings() const { return FLegendFixedWidthStrings; }
  void SetLegendFixedWidthStrings(const QStringList& value) { FLegendFixedWidthStrings = value; }
  // Entries 1..200.
  const TChartLegendEntry& LegendEntry(int index) const { return FLegendEntries[size_t(index - 1)]; }
  QScrollArea* LegendBox() const { return FLegendBox; }
  QWidget* LegendPaintBox() const { return FLegendPaintBox; }

  // --- Mouse and hint --------------------------------------------------------------------
  MouseActMode MouseAction() const { return FMouseAction; }
  void SetMouseAction(MouseActMode value);
  bool MouseCursorFixed() const { return FMouseCursorFixed; }
  void SetMouseCursorFixed(bool value) { FMouseCursorFixed = value; }
  double MousePosX() const { return FMousePosX; }
  double MousePosY() const { return FMousePosY; }
  bool IsHintMousePositionVisible() const { return FIsHintMousePositionVisible; }
  void SetIsHintMousePositionVisible(bool value) { FIsHintMousePositionVisible = value; }

  // --- Drawing commands, printing and language -------------------------------------------
  uint8_t LineWidth() const { return FLineWidth; }
  void SetLineWidth(uint8_t value) { FLineWidth = value; }
  TPenStyle LineStyle() const { return FLineStyle; }
  void SetLineStyle(TPenStyle value) { FLineStyle = value; }
  bool ShowOnBound() const { return FShowOnBound; }
  void SetShowOnBound(bool value);
  TRimPrintUnits RimPrintUnits() const { return FRimPrintUnits; }
  void SetRimPrintUnits(TRimPrintUnits value);
  double RimPrintUnitsFactor() const { return FRimPrintUnitsFactor; }
  void SetRimPrintUnitsFactor(double value);
  int LanguageOutput() const { return FLanguageOutput; }
  void SetLanguageOutput(int value) { FLanguageOutput = value; }
  // A row of the chart's texts in the slot of LanguageOutput (English outside 0..4).
  QString OutputText(const TSL& row) const { return row.Text(FLanguageOutput); }

  // Writes legend entry 1..200; other indices are ignored.
  void SetLegendEntry(int index, const TChartLegendEntry& entry);

  // --- Mouse -------------------------------------------------------------------------------
  // New ranges for both axes, each kept when its ends do not suit its scale; no repaint.
  void SetZoomRanges(double x1, double y1, double x2, double y2);
  // "X = ...; Y = ..." of a control pixel.
  QString BuildMousePositionText(int x, int y) const;
  // The rectangle of the last selection drag, in world units.
  bool HasSelection() const { return FSelection; }
  QRectF SelectionRect() const { return QRectF(QPointF(FSelX1, FSelY1), QPointF(FSelX2, FSelY2)); }
  bool RubberBandActive() const { return FBandActive; }

  // --- Drawing onto a device ---------------------------------------------------------------
  // Draws the chart into Rect of a foreign device (printer page, picture, preview). A negative
  // left asks for the legend entries the previous page could not hold; on return a left of -1
  // tells that the legend did not fit. Ignored while hidden or already drawing on a device.
  void drawOnDevice(QPainter& painter, QRect& rect);
  // The same onto any canvas of a device with the given resolution.
  void DrawOnDeviceCanvas(TChartCanvas& canvas, const TChartDevice& device, QRect& rect);
  // The painter of the device drawing while OnPaint fires after it, else null.
  QPainter* DevicePainter() const { return FDevicePainter; }
  bool DrawingOnDevice() const { return FDeviceDrawing; }
  // Rims AutoFit asks for on a device: left, bottom, top, right.
  void CalcAutoFitRims(TChartCanvas& canvas, int& left, int& bottom, int& top, int& right);

  // --- Internal state read by the painting -----------------------------------------------
  QRect PlotRect() const { return FPlotRect; }
  int ScreenDpiX() const { return FScreenDpiX; }
  int ScreenDpiY() const { return FScreenDpiY; }
  const QImage& PlotBitmap() const { return FPlotBitmap; }
  const TChartTickTable& TickTable(bool isX) const { return isX ? FTickTableX : FTickTableY; }
  // The axis pass of a painting empties both tick tables, then records each axis's ticks.
  void ClearTickTables();
  void RecordTicks(bool isX, const TChartAxisTicks& ticks);
  // The options the display-list replay runs with for the current plot.
  TChartReplayOptions ReplayOptions(bool blackAndWhite) const;
  // A pen width of the screen on the current device: as many device pixels per screen pixel
  // as markers get, so lines and their dash patterns keep their size on paper.
  int DevicePenWidth(int width) const { return width * std::max(1, std::min(FRatioX, FRatioY)); }

signals:
  void OnPaint(QObject* sender);
  void OnMouseMoveInChart(QObject* sender, bool inChart, Qt::KeyboardModifiers shift, double x, double y);
  void OnMouseEnter(QObject* sender);
  void OnMouseLeave(QObject* sender);
  void OnClick(QObject* sender);
  void OnDblClick(QObject* sender);
  void OnMouseMove(QObject* sender, Qt::KeyboardModifiers shift, int x, int y);
  void OnMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void OnMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

  // Paints the chart onto the control's canvas, then fires OnPaint.
  virtual void Paint(TChartCanvas& canvas);
  // Mode 1 straight onto the canvas; modes 0 and 2 through the bitmaps, 2 copying the result
  // onto the canvas.
  void DrawChart(TChartCanvas& canvas, int mode);
  void DrawFrame(TChartCanvas& canvas, const QRect& window, const QRect& plot);
  void DrawBackground(TChartCanvas& canvas, const QRect& plot);
  void DrawAxes(TChartCanvas& canvas, const QRect& window, const QRect& plot, bool silent);
  void DrawAxisX(TChartCanvas& canvas, const QRect& window, const QRect& plot, bool silent);
  void DrawAxisY(TChartCanvas& canvas, const QRect& window, const QRect& plot, bool silent);
  // The legend onto a device: entries First..Last in the box.
  void DrawLegend(TChartCanvas& canvas, const QRect& box, bool blackAndWhite, int first, int last);
  // Prepares one drawing: axis extension, device factors, AutoFit rims; EndDeviceDraw undoes
  // what is temporary.
  void BeginDeviceDraw(const TChartDevice& device, TChartCanvas& canvas);
  void EndDeviceDraw();
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void UpdateMouseCursor();

  // After storing: invalidate when AutoRedraw is set.
  void ApplyRepaintRule();
  // Sizes and places the legend box.
  virtual void LayoutLegend();
  // Paints the legend paint box.
  virtual void PaintLegend(QPainter& painter);
  // Replays the display list onto the canvas over the current plot rectangle.
  void ReplayOnto(TChartCanvas& canvas, const QRect& plot, bool blackAndWhite);

  // TChartReplayHost: the grid, markers and selection boxes the replay asks for.
  QPoint WorldToPlot(double x, double y) const override;
  void DrawGrid(TChartCanvas& canvas) override;
  void DrawMarker(TChartCanvas& canvas, int shape, TColor color, int width, int height, int x, int y) override;
  void DrawSelectionBox(TChartCanvas& canvas, int x, int y, TColor color, int width, int height) override;
  TChartFont NodeFont(int index) const override;

private:
  friend class TChartLegendPaintBox;
  friend class TChartDeviceDrawGuard;
  // The chart window on the control: the control less the room of the legend.
  QRect ScreenWindowRect() const;
  // Size the legend needs for entries First..Last with the device factors; scroll bars not
  // included.
  QSize LegendNeededSize(TChartCanvas& canvas, int first, int last) const;
  int LegendTextColumnWidth(TChartCanvas& canvas) const;
  // Title and entries from (left, top); Bottom-aligned texts on devices.
  void PaintLegendContents(TChartCanvas& canvas, int left, int top, bool blackAndWhite, int first, int last,
                           bool textsBottomAligned);
  // Lines of a multi-line text: "@N" starts a new line.
  static QStringList TextLines(const QString& text);
  // Pixel of a world value along an axis, on the target of the plot.
  int PlotPixelX(const QRect& plot, double x) const;
  int PlotPixelY(const QRect& plot, double y) const;
  // Mouse helpers.
  bool InPlot(int x, int y) const;
  void PlotWorld(int x, int y, double& wx, double& wy) const;
  QString PositionPart(const char* prefix, double value, const TChartAxisSettings& axis,
                       const TDTLabel& format) const;
  void DrawRubberBand(QPainter& painter) const;
  // Sizes a bitmap of the screen painting (logical size, device pixel ratio).
  void PrepareBitmap(QImage& image, const QSize& size, qreal ratio) const;
  // Repaints the cached chart with the band over it.
  void RepaintBandOnly();
  // The values the grid draws at along one axis.
  std::vector<TChartGridValue> GridValues(bool isX) const;
  // The device drawing after its preparation: the page, or the legend's continuation.
  void DrawDevicePage(TChartCanvas& canvas, QRect& rect, bool continuation);
  int AppendCommand(TChartNodeKind kind, double x, double y);
  void RimsChanged();
  void SetRim(int& rim, int value);
  // The chart window is the control; the plot lies inside it by the rims.
  void UpdatePlotLayout();
  void RangeChanged();
  void LegendPropertyChanged();
  void UpdateMinimumSize();
  QSize PlotBitmapSize() const;
  void PaintPlotBitmapBackground();
  TChartAxisEdges EdgesX() const;
  TChartAxisEdges EdgesY() const;
  // The twin axis properties share their setters.
  void SetRange(double& end, double value);
  void SetScaleInscript(TChartAxisSettings& axis, const QString& value);
  void SetDecPlace(TChartAxisSettings& axis, int value);
  void SetDecPlaceAuto(TChartAxisSettings& axis, bool value);
  void SetMinTick(TChartAxisSettings& axis, int value);
  void SetTickDistance(TChartAxisSettings& axis, double value);
  void SetShortTicks(TChartAxisSettings& axis, bool value);
  void SetGridStep(double& step, double value);

  // Display list, legend, fonts, tick and reference tables.
  TChartDisplayList FDisplayList;
  std::array<TChartLegendEntry, LegendEntryCount> FLegendEntries;
  std::vector<TChartFont> FSpareFonts;
  TChartTickTable FTickTableX;
  TChartTickTable FTickTableY;
  std::array<TChartReferenceLine, ReferenceLineCount> FReferenceLinesX{};
  std::array<TChartReferenceLine, ReferenceLineCount> FReferenceLinesY{};
  int FReferenceCountX = 0;
  int FReferenceCountY = 0;

  // Selection of the last rectangle drag.
  bool FSelection = false;
  double FSelX1 = 0, FSelX2 = 0, FSelY1 = 0, FSelY2 = 0;

  // Scale and layout state.
  TChartAxisSettings FAxisX;
  TChartAxisSettings FAxisY;
  TChartAxisScale FScaleX;
  TChartAxisScale FScaleY;
  TAxisExtension FExtensionX;
  TAxisExtension FExtensionY;
  // Whether the extension records hold the current drawing's ranges, and the live ranges.
  bool FExtendedX = false, FExtendedY = false;
  bool FDrawing = false;
  double FLiveLoX = 0, FLiveHiX = 0, FLiveLoY = 0, FLiveHiY = 0;
  QRect FPlotRect;
  QPoint FPlotOffsetInControl;
  QRect FWindowRect;
  TAxisPosX FResolvedAxisPosX = apxBottom;
  TAxisPosY FResolvedAxisPosY = apyLeft;
  double FRangeLoXExtended = 0, FRangeHiXExtended = 10, FRangeLoYExtended = 0, FRangeHiYExtended = 10;

  // Layout gaps in pixels, scaled for foreign devices.
  int FTitleGapTop = 3, FTitleGapBottom = 3, FAxisIdGapX = 3, FAxisIdGapY = 3;
  int FLabelRoomY = 3, FLabelRoomX = 3, FLabelGapX = 2, FLabelGapY = 2, FLegendColumnGap = 20;
  int FMarkerWidth = 1, FMarkerHeight = 1;
  int FAxisLineWidthX = 1, FAxisLineWidthY = 1, FPlotFrameLineWidth = 1;
  TColor FPlotFrameColor = 0;

  // Device factors; the screen's resolution is read once at creation.
  double FUnitFactorX = 1.0, FUnitFactorY = 1.0;
  int FRatioX = 1, FRatioY = 1;
  // Height the title takes above (or below) the plot, with its gaps; 0 without a caption.
  int FTitleRoom = 0;
  int FScreenDpiX = 96, FScreenDpiY = 96;
  int FBarDepthFactorX = 1, FBarDepthFactorY = 1;
  // Device drawing: the flag, the painter of a device drawing, what BeginDeviceDraw scaled,
  // and the legend entries the first page held.
  bool FDeviceDrawing = false;
  bool FDeviceUnits = false;
  bool FDeviceForeign = false;
  bool FDeviceDrawBegun = false;
  QPainter* FDevicePainter = nullptr;
  struct TSavedLayout
  {
    int LRim, RRim, TRim, BRim, ShadowWidth, AxisRimX, AxisRimY;
    int TitleGapTop, TitleGapBottom, AxisIdGapX, AxisIdGapY, LabelRoomY, LabelRoomX, LabelGapX, LabelGapY;
    int TitleRoom;
  };
  TSavedLayout FSavedLayout{};
  int FDeviceLegendFitted = 0;
  // The plot of the drawing the replay works on.
  QRect FReplayPlot;

  // Plot, whole-control and background-picture bitmaps.
  QImage FPlotBitmap;
  QImage FControlBitmap;
  QImage FPictureBitmap;

  // Mouse state.
  QPoint FDragStart;
  double FSavedLoX = 0, FSavedHiX = 0, FSavedLoY = 0, FSavedHiY = 0;
  bool FPanning = false;
  QPoint FBandStart, FBandEnd;
  bool FBandActive = false;
  bool FBandOnlyRepaint = false;
  QString FSavedHint;
  QString FSavedStatusTip;
  // Pan, zoom in, zoom out and zoom rectangle.
  std::array<QCursor, 4> FCursors;
  bool FPositionHintShown = false;
  bool FDestroying = false;

  // Properties.
  bool FAutoRedraw = true;
  int FLRim = 50, FRRim = 10, FTRim = 16, FBRim = 32;
  int FShadowWidth = 0;
  TShadowStyle FShadowStyle = ssFlying;
  TColor FShadowColor = 0x808080;
  TColor FShadowBakColor = 0xC0C0C0;
  bool FWindFrame = false;
  QString FCaption;
  bool FAutoFit = false;
  int FAxisRimX = 0, FAxisRimY = 0;
  TBakGndImg FBackGroundImg;
  TColor FColorWind = 0xC0C0C0;
  TColor FColorWindFrame = 0;
  TColor FColorChart = 0xFFFFFF;
  TColor FColorTitle = 0;
  TColor FColorAxisX = 0, FColorAxisY = 0;
  TColor FColorData = 0;
  TColor FColorFill = 0xC0C0C0;
  TColor FColorLegendWind = 0xC0C0C0;
  TColor FGridColor = 0;
  TColor FColorSelectionBox = 0;
  TColor FTextBkColor = 0xFFFFFF;
  TTextBkg FTextBkStyle = tbClear;
  bool FPrintBlackAndWhite = false;
  TChartFont FFontAxisIdX, FFontAxisIdY, FFontAxisLabelX, FFontAxisLabelY;
  TChartFont FFontTitle, FFontData, FFontLegendTitle, FFontLegendData;
  TAxisPosX FAxisPosX = apxBottom;
  TAxisPosY FAxisPosY = apyLeft;
  bool FAxisArrowX = false, FAxisArrowY = false;
  TAxisIdOrientation FAxisYIdOrientation = ioHorizontal;
  TAxisLabelOrientation FAxisYLabelOrientation = loHorizontal;
  TDTLabel FDTXFormat;
  TDTLabel FDTYFormat;
  QString FIdAbscissa, FIdOrdinate;
  GridStyleType FGridStyle = gsNone;
  GridStyleType FGridStyleMinorTickMarkers = gsMajorStyle;
  double FGridDx = 1.0, FGridDy = 1.0;
  bool FGridXOnTickMarks = false, FGridYOnTickMarks = false;
  TLegend FLegend = lpNone;
  QString FLegendTitle;
  bool FLegendAutoFit = false;
  int FLegendMarkerCount = 1;
  int FLegendBorderOffset = 5;
  int FLegendWidth = 100, FLegendHeight = 160, FLegendTop = 0, FLegendLeft = 0;
  bool FLegendFrame = false;
  int FLegendCount = 0;
  int FLegendColumns = 1;
  int FLegendLineLength = 80;
  QStringList FLegendFixedWidthStrings;
  MouseActMode FMouseAction = maNone;
  bool FMouseCursorFixed = false;
  double FMousePosX = 0, FMousePosY = 0;
  bool FIsHintMousePositionVisible = true;
  uint8_t FLineWidth = 1;
  TPenStyle FLineStyle = psSolid;
  bool FShowOnBound = false;
  TRimPrintUnits FRimPrintUnits = rpuCustom;
  double FRimPrintUnitsFactor = 0.25;
  int FLanguageOutput = 1;
  QLocale FDateLocale = QLocale::system();

  // Legend scroll box and the paint box inside it (owned as children).
  QScrollArea* FLegendBox = nullptr;
  QWidget* FLegendPaintBox = nullptr;
};

// Begins a drawing and ends it on every path.
class TChartDeviceDrawGuard
{
public:
  TChartDeviceDrawGuard(TCustomUIChart& chart, const TChartDevice& device, TChartCanvas& canvas) : FChart(chart)
  {
    try
    {
      FChart.BeginDeviceDraw(device, canvas);
    }
    catch (...)
    {
      FChart.EndDeviceDraw();
      throw;
    }
  }
  ~TChartDeviceDrawGuard() { FChart.EndDeviceDraw(); }
  TChartDeviceDrawGuard(const TChartDeviceDrawGuard&) = delete;
  TChartDeviceDrawGuard& operator=(const TChartDeviceDrawGuard&) = delete;

private:
  TCustomUIChart& FChart;
};

// The chart control that forms place; all its code is in TCustomUIChart.
class TUIChart : public TCustomUIChart
{
  Q_OBJECT

public:
  using TCustomUIChart::TCustomUIChart;
};
