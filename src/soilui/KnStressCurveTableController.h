#pragma once
// The logic of the stress table editor without widgets: the points of one stress curve in
// the grid (sigma, tau and, with pseudo values, the characteristic and mean tau), the
// columns set up from the parameter catalogue and their monotonic checks, and the grid read
// back into the curve. The editor redraws its chart when the controller reports a change.
#include "KnStressCurve.h"
#include "KnTableController.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TKParameters;

// Grid columns of the editor.
inline constexpr int StressColumnRowNumbers = 1;
inline constexpr int StressColumnSigma = 2;
inline constexpr int StressColumnTau = 3;
inline constexpr int StressColumnCharacteristic = 4;
inline constexpr int StressColumnMean = 5;
inline constexpr int StressColumnHidden = 6;
inline constexpr int StressColumnCount = 6;

class TKStressCurveTableController : public TKTableController
{
public:
  TKStressCurveTableController();
  ~TKStressCurveTableController() override;

  // The working copy the grid edits.
  TKStressCurve& Curve() { return *FCurve; }
  const TKStressCurve& Curve() const { return *FCurve; }

  // The catalogue that formats and bounds the values (the soil catalogue when null).
  const TKParameters* Parameters = nullptr;
  const TKParameters& Catalogue() const;
  QString FirstKey;
  std::array<QString, 3> ValueKeys; // tau, characteristic tau, mean tau
  uint8_t FirstMonotonicKind = MonotonicNone;
  std::array<uint8_t, 3> ValueMonotonicKinds = {MonotonicNone, MonotonicNone, MonotonicNone};
  bool PseudoValuesAvailable = true;
  bool PseudoValues = true;
  bool UseNumberOfTests = false;
  QString NumberOfTestsKey;
  // The number-of-tests edit: shown a value on FillGrid, read on GridToCurve.
  std::function<void(int)> ShowNumberOfTests;
  std::function<double()> ReadNumberOfTests;
  // Told after every change of the points the user made in the grid.
  std::function<void()> OnCurveChanged;

  bool HasKeys() const { return !FirstKey.isEmpty() && !ValueKeys[0].isEmpty(); }
  // The columns from the keys and the monotonic kinds (kind 1 monotone, 2 strict, 3 and 4
  // the same decreasing).
  void SetupColumns();
  void ApplyMonotonicKinds();
  // Columns 4 and 5 shown exactly in pseudo-values mode.
  void ApplyPseudoValueColumns();

  void FillGrid() override;
  // Validation, then GridToCurve.
  void StoreGrid() override;
  // The grid into the curve; a cell that is no number (either separator) counts as 0.
  virtual void GridToCurve();

  void AddRow() override;
  void ShiftRowsDown(int row) override;
  void InsertRow() override;
  void DeleteRows() override;
  void PasteAt(int col, int row) override;
  bool EndCellEdit(int col, int row) override;

private:
  void CurveEdited();

  std::unique_ptr<TKStressCurve> FCurve;
};
