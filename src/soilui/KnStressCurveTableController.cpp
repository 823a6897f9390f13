/*
 * Moves a stress curve between FCurve and the text cells of a grid, with sigma, tau and two pseudo
 * tau values as columns. FillGrid writes the curve out and GridToCurve reads it back; point i,
 * counted from 0, sits in grid row i + 1. Row and cell edits run the base class step first and
 * then CurveEdited, which refreshes the curve and reports the change. The keys must be set before
 * SetupColumns and FillGrid, since without them no columns are set up and the grid is emptied.
 */
#include "KnStressCurveTableController.h"

#include "KnNumUtils.h"
#include "KnParameters.h"
#include "KnSoilParameters.h"

#include <cmath>
#include <limits>

namespace
{

// A cell read with either decimal separator; text that is no number counts as 0.
double CellValue(const TKGridModel& grid, int col, int row)
{
  try
  {
    return StrToFloatAnySeparator(grid.CellText(col, row).trimmed());
  }
  catch (const EKError&)
  {
    return 0.0;
  }
}

} // namespace

TKStressCurveTableController::TKStressCurveTableController() : FCurve(std::make_unique<TKStressCurve>())
{
  Grid().SetCols(StressColumnCount);
  ShowRowNumbers = true;
  AutoWidth = false;
  SetMaxRows(100);
  SetMinRows(0);
}

TKStressCurveTableController::~TKStressCurveTableController() = default;

const TKParameters& TKStressCurveTableController::Catalogue() const
{
  // Column set-up and cell formatting both come through here, so they use the same parameters
  // whether or not an owner has set its own.
  return Parameters ? *Parameters : GlobalSoilParameters();
}

void TKStressCurveTableController::SetupColumns()
{
  if (!HasKeys())
    return;
  const TKParameters& parameters = Catalogue();
  SetupColumnFromParameter(StressColumnSigma, parameters, false, false, false, false, FirstKey);
  SetupColumnFromParameter(StressColumnTau, parameters, false, false, false, false, ValueKeys[0]);
  if (PseudoValuesAvailable)
  {
    SetupColumnFromParameter(StressColumnCharacteristic, parameters, false, false, false, false, ValueKeys[1]);
    SetupColumnFromParameter(StressColumnMean, parameters, false, false, false, false, ValueKeys[2]);
  }
  // Every value column is clamped to its range, the mean tau column too.
  for (int col = StressColumnSigma; col <= StressColumnMean; ++col)
  {
    Grid().Column(col).ButtonType = TKButtonType::Normal;
    Grid().Column(col).Alignment = Qt::AlignRight | Qt::AlignVCenter;
  }
  Grid().Column(StressColumnHidden).Hidden = true;
  ApplyMonotonicKinds();
  ApplyPseudoValueColumns();
}

void TKStressCurveTableController::ApplyMonotonicKinds()
{
  // Splits one kind into three column flags: MonotonicStrictlyDecreasing sets all three,
  // MonotonicDecreasing sets monotone and decreasing but not strict, and MonotonicNone sets none.
  auto apply = [this](int col, uint8_t kind) {
    SetColumnMonotone(col, kind != MonotonicNone);
    SetColumnStrictlyMonotone(col, kind == MonotonicStrictlyIncreasing || kind == MonotonicStrictlyDecreasing);
    SetColumnDecreasing(col, kind == MonotonicDecreasing || kind == MonotonicStrictlyDecreasing);
  };
  apply(StressColumnSigma, FirstMonotonicKind);
  // This needs the characteristic and mean columns to follow tau directly, in the order of
  // ValueKeys.
  for (int i = 0; i < 3; ++i)
    apply(StressColumnTau + i, ValueMonotonicKinds[size_t(i)]);
}

void TKStressCurveTableController::ApplyPseudoValueColumns()
{
  // Only the display depends on PseudoValues. GridToCurve goes by PseudoValuesAvailable, so the
  // values in hidden columns are still read back.
  const bool shown = PseudoValuesAvailable && PseudoValues;
  Grid().Column(StressColumnCharacteristic).Hidden = !shown;
  Grid().Column(StressColumnMean).Hidden = !shown;
  Host().ColumnsChanged();
}

void TKStressCurveTableController::FillGrid()
{
  TKGridUpdateGuard guard(Grid());
  if (!HasKeys())
  {
    Grid().SetRows(0);
    // The count shown is reset too, so it does not outlive the rows it belonged to.
    if (ShowNumberOfTests)
      ShowNumberOfTests(0);
    return;
  }
  const TKParameters& parameters = Catalogue();
  const TStressPointArray& points = FCurve->Points();
  Grid().SetRows(int(points.size()));
  for (int i = 0; i < int(points.size()); ++i)
  {
    const TStressPoint& point = points[size_t(i)];
    const int row = i + 1;
    Grid().SetCellText(StressColumnSigma, row, parameters.FormatValue(FirstKey, point.Sigma));
    Grid().SetCellText(StressColumnTau, row, parameters.FormatValue(ValueKeys[0], point.Tau));
    if (PseudoValuesAvailable)
    {
      Grid().SetCellText(StressColumnCharacteristic, row, parameters.FormatValue(ValueKeys[1], point.TauCharacteristic));
      Grid().SetCellText(StressColumnMean, row, parameters.FormatValue(ValueKeys[2], point.TauMean));
    }
  }
  NumberRows();
  if (UseNumberOfTests && ShowNumberOfTests)
    ShowNumberOfTests(FCurve->NumberOfTests());
}

void TKStressCurveTableController::StoreGrid()
{
  // The base class goes first: if it throws, GridToCurve does not run and the curve is not
  // overwritten.
  TKTableController::StoreGrid();
  GridToCurve();
}

void TKStressCurveTableController::GridToCurve()
{
  const TKGridModel& grid = Grid();
  // The curve takes its length from the grid, so deleted rows lose their points and an empty grid
  // gives an empty curve.
  FCurve->SetPointCount(grid.Rows());
  for (int i = 0; i < grid.Rows(); ++i)
  {
    const int row = i + 1;
    TStressPoint point;
    point.Sigma = CellValue(grid, StressColumnSigma, row);
    point.Tau = CellValue(grid, StressColumnTau, row);
    if (PseudoValuesAvailable)
    {
      point.TauCharacteristic = CellValue(grid, StressColumnCharacteristic, row);
      point.TauMean = CellValue(grid, StressColumnMean, row);
    }
    FCurve->SetPoint(i, point);
  }
  if (UseNumberOfTests && ReadNumberOfTests)
  {
    // Rounded first, then tested, because converting a double outside the range of int is
    // undefined. 12.6 is stored as 13, while NaN or 1e12 leaves the stored number as it was.
    const double value = std::nearbyint(ReadNumberOfTests());
    if (std::isfinite(value) && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
      FCurve->SetNumberOfTests(int(value));
  }
}

void TKStressCurveTableController::CurveEdited()
{
  // The curve is refreshed before the callback, so a listener that reads it finds the new points.
  // Text that is no number does not stop this; it counts as 0.
  GridToCurve();
  if (OnCurveChanged)
    OnCurveChanged();
}

void TKStressCurveTableController::AddRow()
{
  TKTableController::AddRow();
  CurveEdited();
}

void TKStressCurveTableController::ShiftRowsDown(int row)
{
  TKTableController::ShiftRowsDown(row);
  CurveEdited();
}

void TKStressCurveTableController::InsertRow()
{
  TKTableController::InsertRow();
  CurveEdited();
}

void TKStressCurveTableController::DeleteRows()
{
  TKTableController::DeleteRows();
  CurveEdited();
  // The focus returns to the grid last, after listeners have handled the change.
  Host().FocusGrid();
}

void TKStressCurveTableController::PasteAt(int col, int row)
{
  TKTableController::PasteAt(col, row);
  CurveEdited();
  Host().FocusGrid();
}

bool TKStressCurveTableController::EndCellEdit(int col, int row)
{
  // The base class's answer is returned unchanged, but the curve is read again even when that
  // answer is False, so it matches what the grid holds.
  const bool taken = TKTableController::EndCellEdit(col, row);
  CurveEdited();
  return taken;
}
