#pragma once
// The stress table editor: the points of one stress table in the grid at the left and the
// curve in a chart at the right, inside a drawing frame with a title block for printing. It
// is always docked into the stress table list; TKStressCurveTableController holds its logic
// and PlanStressCurveChart what the chart shows.
#include "KnDeviceDrawable.h"
#include "KnStressCurveChartPlan.h"
#include "KnStressCurveTableController.h"
#include "KnTableDlg.h"
#include "UIChart.h"

#include <functional>

class QLabel;
class QToolBar;
class TNumEdit;
class TUIFrameCtrl;

// The chart as a drawing the frame prints through its device side.
class TKStressCurveChart : public TUIChart, public TKDeviceDrawable
{
  Q_OBJECT

public:
  using TUIChart::TUIChart;
  void drawOnDevice(QPainter& painter, QRect& rect) override { TUIChart::drawOnDevice(painter, rect); }
};

class TKStressCurveTableDlg : public TKTableDlg
{
  Q_OBJECT

public:
  explicit TKStressCurveTableDlg(QWidget* parent = nullptr);
  ~TKStressCurveTableDlg() override;

  TKStressCurveTableController& CurveTable() const
  {
    return static_cast<TKStressCurveTableController&>(Table());
  }
  TKStressCurve& Curve() const { return CurveTable().Curve(); }

  QWidget* ChartPanel() const { return FChartPanel; }
  QWidget* FramePanel() const { return FFramePanel; }
  TUIFrameCtrl* AreaFrame() const { return FAreaFrame; }
  TKStressCurveChart* CurveChart() const { return FCurveChart; }
  QToolBar* PrintToolbar() const { return FPrintToolbar; }
  QAction* PrintButton() const { return FPrintButton; }
  QWidget* BottomPanel() const { return FBottomPanel; }
  QLabel* NumberOfTestsLabel() const { return FNumberOfTestsLabel; }
  TNumEdit* NumberOfTestsNumEdit() const { return FNumberOfTestsNumEdit; }

  // Told when the user leaves the table panel or the number-of-tests edit.
  std::function<void()> OnChange;
  QString ChartTitle;
  QString CurveName;
  int RequiredTableWidth() const { return FRequiredTableWidth; }

  virtual void SetShowNumberOfTests(bool value);
  bool ShowNumberOfTests() const { return FShowNumberOfTests; }
  // False also turns pseudo values off.
  void SetPseudoValuesAvailable(bool value);
  void SetPseudoValues(bool value);
  void SetEditEnabled(bool value);
  QString GetValueParameterName(int i) const;
  void SetValueParameterName(int i, const QString& name);
  void SetValueMonotonicKind(int i, uint8_t kind);
  void SetFirstMonotonicKind(uint8_t kind);
  void RedrawChart();
  // What RedrawChart last drew.
  const TKStressCurveChartPlan& ChartPlan() const { return FPlan; }
  void SetColumnHeadings();
  // The title-block cells of the frame: company data, program and the fixed labels.
  void FillTitleBlock();
  void PrintButtonClick();
  void UpdateCaptions() override;

protected:
  void FormCreate() override;
  void FormShow() override;
  // The columns keep the width of their headings; the chart takes the rest of the form.
  void StretchColumn() override {}

private:
  void FocusChanged(QWidget* old, QWidget* now);

  QWidget* FTablePanel = nullptr;
  QWidget* FChartPanel;
  QWidget* FFramePanel;
  TUIFrameCtrl* FAreaFrame;
  TKStressCurveChart* FCurveChart;
  QToolBar* FPrintToolbar;
  QAction* FPrintButton;
  QWidget* FBottomPanel;
  QLabel* FNumberOfTestsLabel;
  TNumEdit* FNumberOfTestsNumEdit;
  bool FShowNumberOfTests = false;
  int FRequiredTableWidth = 0;
  TKStressCurveChartPlan FPlan;
};
