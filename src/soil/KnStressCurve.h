#pragma once
// One stress table: points of shear stress against normal stress from shear tests, with the
// number of tests behind them, and its "[STRESS CURVE]" text block.

#include "KnErrors.h"
#include "KnObject.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TKParameters;

// An index or count outside what a stress table can hold, or a source of the wrong class.
LITHOVA_DECLARE_ERROR(EStressCurveError, EKError);

struct TStressPoint
{
  double Sigma = 0.0;             // normal stress
  double Tau = 0.0;               // shear stress (design value)
  double TauCharacteristic = 0.0; // characteristic shear stress
  double TauMean = 0.0;           // mean shear stress

  bool operator==(const TStressPoint&) const = default;
};

// New elements are zero.
using TStressPointArray = std::vector<TStressPoint>;

// Checks of a column applied by the table editor.
enum : uint8_t
{
  MonotonicNone = 0,
  MonotonicIncreasing = 1,
  MonotonicStrictlyIncreasing = 2,
  MonotonicDecreasing = 3,
  MonotonicStrictlyDecreasing = 4
};

// The block's own tags.
inline const QString StressCurveStartTag = QStringLiteral("[STRESS CURVE]");
inline const QString StressCurveEndTag = QStringLiteral("[END OF STRESS CURVE]");
inline const QString StressPointStartTag = QStringLiteral("[POINT]");
inline const QString StressPointEndTag = QStringLiteral("[END OF POINT]");

// The default keys of the columns in the text block.
inline const QString DefaultSigmaKey = QStringLiteral("SoilStressTableSigma");
inline const QString DefaultTauKey = QStringLiteral("SoilStressTableTau");
inline const QString DefaultTauCharacteristicKey = QStringLiteral("SoilStressTableTauCharacteristic");
inline const QString DefaultTauMeanKey = QStringLiteral("SoilStressTableTauMean");
inline const QString DefaultNumberOfTestsKey = QStringLiteral("SoilStressTableNumberOfTests");

// The column configuration of a stress table: which values take part, their keys in the text
// block, the catalogue that formats them and the checks of the table editor. A curve carries
// its own; the list carries one for all its tables.
class TKStressCurveColumns
{
public:
  bool PseudoValuesAvailable() const { return FPseudoValuesAvailable; }
  void SetPseudoValuesAvailable(bool Value) { FPseudoValuesAvailable = Value; }
  // The catalogue that formats the values; not owned.
  const TKParameters* Parameters() const { return FParameters; }
  void SetParameters(const TKParameters* Value) { FParameters = Value; }
  const QString& SigmaKey() const { return FSigmaKey; }
  void SetSigmaKey(const QString& Value) { FSigmaKey = Value; }
  const QString& TauKey() const { return FTauKey; }
  void SetTauKey(const QString& Value) { FTauKey = Value; }
  const QString& TauCharacteristicKey() const { return FTauCharacteristicKey; }
  void SetTauCharacteristicKey(const QString& Value) { FTauCharacteristicKey = Value; }
  const QString& TauMeanKey() const { return FTauMeanKey; }
  void SetTauMeanKey(const QString& Value) { FTauMeanKey = Value; }
  uint8_t SigmaMonotonicKind() const { return FSigmaMonotonicKind; }
  void SetSigmaMonotonicKind(uint8_t Value) { FSigmaMonotonicKind = Value; }
  // Index 0 tau, 1 characteristic tau, 2 mean tau.
  const std::array<uint8_t, 3>& TauMonotonicKind() const { return FTauMonotonicKind; }
  void SetTauMonotonicKind(const std::array<uint8_t, 3>& Value) { FTauMonotonicKind = Value; }
  bool UseNumberOfTests() const { return FUseNumberOfTests; }
  void SetUseNumberOfTests(bool Value) { FUseNumberOfTests = Value; }
  const QString& NumberOfTestsKey() const { return FNumberOfTestsKey; }
  void SetNumberOfTestsKey(const QString& Value) { FNumberOfTestsKey = Value; }

  // Back to the defaults (the default keys and checks, the soil parameter catalogue).
  void SetColumnDefaults() { *this = TKStressCurveColumns(); }
  void AssignColumns(const TKStressCurveColumns& Source) { *this = Source; }

protected:
  bool FPseudoValuesAvailable = true;
  // Null stands for the soil parameter catalogue.
  const TKParameters* FParameters = nullptr;
  QString FSigmaKey = DefaultSigmaKey;
  QString FTauKey = DefaultTauKey;
  QString FTauCharacteristicKey = DefaultTauCharacteristicKey;
  QString FTauMeanKey = DefaultTauMeanKey;
  uint8_t FSigmaMonotonicKind = MonotonicStrictlyIncreasing;
  std::array<uint8_t, 3> FTauMonotonicKind = {MonotonicIncreasing, MonotonicIncreasing, MonotonicIncreasing};
  bool FUseNumberOfTests = true;
  QString FNumberOfTestsKey = DefaultNumberOfTestsKey;
};

class TKStressCurve : public TKObject, public TKStressCurveColumns
{
public:
  // A new curve with its defaults (SetDefaults).
  TKStressCurve();
  ~TKStressCurve() override;

  // A new curve, then Assign (Source) when Source is not null.
  static std::unique_ptr<TKStressCurve> CreateCopy(const TKStressCurve* Source);

  // The name, then every field of a TKStressCurve Source (Used included; Id not).
  // EStressCurveError when Source is not a stress curve.
  void Assign(const TKObject& Source) override;
  // Reads a "[STRESS CURVE]" block. Values not numbers raise EConvertError; a point count
  // below zero or beyond the rest of the input, a point key before the first "[POINT]" or
  // more groups than points raise EStressCurveError. What was read before stays.
  void Read(TKTextReader& F, int& Version) override;
  void Write(TKTextWriter& F, int Version) override;
  // Name "Curve (1)", two points of zeros, the default keys and checks.
  virtual void SetDefaults();

  // --- Points -----------------------------------------------------------------------------
  int PointCount() const { return int(FPoints.size()); }
  const TStressPointArray& Points() const { return FPoints; }
  // EStressCurveError outside 0..PointCount-1.
  void GetPoint(int Index, TStressPoint& Point) const;
  TStressPoint GetPoint(int Index) const;
  void SetPoint(int Index, const TStressPoint& Point);
  // Points kept below N, new ones zero. EStressCurveError for a negative N.
  void SetPointCount(int N);
  int MinPointCount() const { return FMinPointCount; }
  // MinPointCount := N; the points grow to N when fewer.
  void SetMinPointCount(int N);
  // Sets one value by key (ASCII case ignored): the sigma and tau keys always, the
  // characteristic and mean keys when PseudoValuesAvailable, the number-of-tests key (value
  // rounded half to even, PointIndex unused) when UseNumberOfTests. A point key with a
  // PointIndex outside the points, or a number of tests beyond 32 bits, raises
  // EStressCurveError; an unknown key changes nothing.
  void SetValueByKey(const QString& Key, int PointIndex, double Value);

  // Change tracking, as for soils: Identity is this curve's own for the whole run, Revision
  // changes with the name, the Id, the points and the number of tests, whichever way they
  // come. The column configuration and Used are no change: they say how the table is written
  // and shown, and neither is stored with it.
  uint64_t Identity() const { return FIdentity; }
  uint64_t Revision() const { return FRevision; }

  // --- Fields -----------------------------------------------------------------------------
  // True when a soil's stress table names this curve (TKSoilList::MarkUsedStressCurves).
  bool Used() const { return FUsed; }
  void SetUsed(bool Value) { FUsed = Value; }
  int NumberOfTests() const { return FNumberOfTests; }
  void SetNumberOfTests(int Value);

protected:
  // A new revision, and the holding list hears of it.
  void Changed() override;

private:
  void CheckPointIndex(int Index) const;
  const TKParameters& Catalogue() const;

  TStressPointArray FPoints;
  bool FUsed = false;
  int FMinPointCount = 2;
  int FNumberOfTests = 0;
  uint64_t FIdentity;
  uint64_t FRevision = 0;
};
