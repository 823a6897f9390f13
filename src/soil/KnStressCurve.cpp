/*
 * Holds one stress table in memory and converts it to and from its tagged text block. Changes to
 * the points and the number of tests go through Changed(), which takes a new stamp as the revision
 * and passes the news on; setters of the column configuration do not. Write and Read share the
 * keys, tags and line order, so a change in one needs its match in the other. Read turns each
 * name/value line into a SetValueByKey call, which picks the field by key and checks the point
 * index.
 */
#include "KnStressCurve.h"

#include "KnNumUtils.h"
#include "KnParameters.h"
#include "KnSoilDefinition.h"
#include "KnSoilParameters.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <QVariant>

// The identity is drawn once, before SetDefaults makes its first revision. Identities and
// revisions come from the same stamp source.
TKStressCurve::TKStressCurve() : FIdentity(NextChangeStamp())
{
  SetDefaults();
}

TKStressCurve::~TKStressCurve() = default;

std::unique_ptr<TKStressCurve> TKStressCurve::CreateCopy(const TKStressCurve* Source)
{
  auto curve = std::make_unique<TKStressCurve>();
  if (Source)
    curve->Assign(*Source);
  return curve;
}

void TKStressCurve::Changed()
{
  // The revision moves before the notification, so whoever reacts to NoteChange already reads the
  // new number.
  FRevision = NextChangeStamp();
  NoteChange();
}

void TKStressCurve::SetDefaults()
{
  // The name is set first: that marks the whole change before anything else is written.
  SetName(QStringLiteral("Curve (1)"));
  SetColumnDefaults();
  FNumberOfTests = 0;
  SetMinPointCount(2);
  // SetMinPointCount only grows the table; this call also cuts a longer one. A curve of five
  // points keeps its first two here, which is why the loop below clears sigma and tau.
  SetPointCount(2);
  for (int i = 0; i < 2; ++i)
  {
    FPoints[size_t(i)].Sigma = 0.0;
    FPoints[size_t(i)].Tau = 0.0;
  }
}

void TKStressCurve::Assign(const TKObject& Source)
{
  const auto* source = dynamic_cast<const TKStressCurve*>(&Source);
  if (!source)
    throw EStressCurveError(QStringLiteral("Invalid class typecast: a stress table can only be assigned from a stress table"));
  if (source == this)
    return;
  // Marks the whole change before anything else is written.
  TKObject::Assign(Source);
  FPoints = source->FPoints;
  FUsed = source->FUsed;
  // FIdentity and FRevision are left out on purpose of the copy: the target stays its own curve,
  // with a revision from its own change.
  AssignColumns(*source);
  FMinPointCount = source->FMinPointCount;
  FNumberOfTests = source->FNumberOfTests;
}

void TKStressCurve::CheckPointIndex(int Index) const
{
  if (Index < 0 || Index >= PointCount())
    throw EStressCurveError(QStringLiteral("Point index %1 out of range (%2 points) in stress table \"%3\"")
                              .arg(Index)
                              .arg(PointCount())
                              .arg(Name()));
}

void TKStressCurve::GetPoint(int Index, TStressPoint& Point) const
{
  CheckPointIndex(Index);
  Point = FPoints[size_t(Index)];
}

TStressPoint TKStressCurve::GetPoint(int Index) const
{
  TStressPoint point;
  GetPoint(Index, point);
  return point;
}

void TKStressCurve::SetPoint(int Index, const TStressPoint& Point)
{
  CheckPointIndex(Index);
  FPoints[size_t(Index)] = Point;
  Changed();
}

void TKStressCurve::SetPointCount(int N)
{
  if (N < 0)
    throw EStressCurveError(QStringLiteral("Invalid number of points %1 in stress table \"%2\"").arg(N).arg(Name()));
  FPoints.resize(size_t(N));
  Changed();
}

void TKStressCurve::SetMinPointCount(int N)
{
  // The minimum acts only at this moment. SetPointCount does not test it, so a later call, or a
  // Read with a smaller count, can go below it.
  FMinPointCount = N;
  if (PointCount() < N)
    SetPointCount(N);
}

void TKStressCurve::SetNumberOfTests(int Value)
{
  FNumberOfTests = Value;
  Changed();
}

void TKStressCurve::SetValueByKey(const QString& Key, int PointIndex, double Value)
{
  // Index check and change mark run only once a key has matched. An unknown key therefore leaves
  // the revision alone and is accepted with any index, even -1.
  auto point = [this, PointIndex]() -> TStressPoint& {
    CheckPointIndex(PointIndex);
    Changed();
    return FPoints[size_t(PointIndex)];
  };
  // The tests are independent, not an else chain: if two columns are given the same key, the value
  // goes into both.
  if (SameTextAscii(Key, FSigmaKey))
    point().Sigma = Value;
  if (SameTextAscii(Key, FTauKey))
    point().Tau = Value;
  if (FPseudoValuesAvailable)
  {
    if (SameTextAscii(Key, FTauCharacteristicKey))
      point().TauCharacteristic = Value;
    if (SameTextAscii(Key, FTauMeanKey))
      point().TauMean = Value;
  }
  if (FUseNumberOfTests && SameTextAscii(Key, FNumberOfTestsKey))
  {
    // The value arrives as a double because all lines are parsed alike; 2.5 becomes 2 and 3.5
    // becomes 4. Conversion comes first, so a failure leaves the old number in place.
    int rounded = 0;
    if (!TryRoundToInt(Value, rounded))
      throw EStressCurveError(QStringLiteral("Number of tests out of range in stress table \"%1\"").arg(Name()));
    SetNumberOfTests(rounded);
  }
}

const TKParameters& TKStressCurve::Catalogue() const
{
  if (FParameters)
    return *FParameters;
  return GlobalSoilParameters();
}

void TKStressCurve::Write(TKTextWriter& F, int Version)
{
  const TKParameters& parameters = Catalogue();
  F.WriteLine(StressCurveStartTag);
  TKObject::Write(F, Version);
  // The count stands before the groups because Read needs it to check and size the table before
  // the first point.
  F.WriteLine(QString::number(PointCount()));
  for (const TStressPoint& point : FPoints)
  {
    F.WriteLine(StressPointStartTag);
    parameters.WriteNameValue(F, FSigmaKey, point.Sigma);
    parameters.WriteNameValue(F, FTauKey, point.Tau);
    if (FPseudoValuesAvailable)
    {
      parameters.WriteNameValue(F, FTauCharacteristicKey, point.TauCharacteristic);
      parameters.WriteNameValue(F, FTauMeanKey, point.TauMean);
    }
    F.WriteLine(StressPointEndTag);
  }
  // Written outside the point groups, so Read meets it in its branch for loose lines, where the
  // point index does not matter.
  if (FUseNumberOfTests)
    parameters.WriteNameValue(F, FNumberOfTestsKey, FNumberOfTests);
  F.WriteLine(StressCurveEndTag);
}

void TKStressCurve::Read(TKTextReader& F, int& Version)
{
  auto setFromLine = [this](const QString& line, int pointIndex) {
    QString key;
    QString value;
    TKParameters::SplitNameValue(line, key, value);
    SetValueByKey(key, pointIndex, StrToFloatAnySeparator(value));
  };

  F.ReadLine(); // the start tag
  TKObject::Read(F, Version);
  const int count = StrToIntStrict(TrimText(F.ReadLine()));
  // Checked before anything is allocated: a written block holds at least one line per point.
  if (count < 0 || count > F.RemainingLineCount())
    throw EStressCurveError(QStringLiteral("Invalid number of points %1 in stress table \"%2\" (%3, line %4)")
                              .arg(count)
                              .arg(Name(), F.SourceName())
                              .arg(F.LineNumber() - 1));
  // Points that already exist keep their values until a line overwrites them, so a column missing
  // from the block leaves the earlier value, or zero in a new point.
  SetPointCount(count);

  QString line = F.ReadLine();
  // Starts before the first point, so a point key ahead of any group fails the index check. With a
  // count of 2 the groups get indexes 0 and 1; a value in a third group has index 2 and raises the
  // error.
  int pointIndex = -1;
  while (TrimText(line) != StressCurveEndTag)
  {
    if (TrimText(line) == StressPointStartTag)
    {
      ++pointIndex;
      line = F.ReadLine();
      while (TrimText(line) != StressPointEndTag)
      {
        setFromLine(line, pointIndex);
        line = F.ReadLine();
      }
    }
    else
      setFromLine(line, pointIndex);
    line = F.ReadLine();
  }
}
