/*
 * Builds and owns the global catalogue of geometry parameters together with the choice list that
 * its layer distribution entry points at. Creation fills both in local objects, first the entries
 * and then their texts, and then moves them into the two file-level pointers. Because the
 * catalogue holds a plain pointer to the list, the two are replaced and freed together, the
 * catalogue first.
 */
#include "KnGeometryParameters.h"

#include "KnGeometryParameterStrings.h"

#include <memory>

namespace
{
std::unique_ptr<TKGeometryParameters> GGeometryParameters;
// Owns the list behind LayerDistribution. The catalogue refers to it by raw pointer, so it has to
// stay alive as long as the catalogue does.
std::unique_ptr<TParameterSetInfoType> GDistributionChoices;

constexpr TSL NoCaption = {{"", "", "", "", ""}};

// Five places of which only "None" (code 1) and "Normal" (code 3) are filled; the others
// keep code 0 and empty captions.
std::unique_ptr<TParameterSetInfoType> MakeDistributionChoices()
{
  // The filled places have a code one above their index: place 0 holds code 1 and place 2 holds
  // code 3. Index and code are therefore not interchangeable.
  auto choices = std::make_unique<TParameterSetInfoType>(5, TParameterSetInfoTypeItem{0, NoCaption});
  (*choices)[0] = {1, SDistributionNone};
  (*choices)[2] = {3, SDistributionNormal};
  return choices;
}

// The parameter name links the two halves: texts are attached under the name used when the entry
// was added, so both spellings must stay the same.
void FillGeometryParameters(TKGeometryParameters& P, std::unique_ptr<TParameterSetInfoType>& Choices)
{
  const QString coordinateMin = QStringLiteral("-10000000.0");
  const QString coordinateMax = QStringLiteral("10000000.0");
  P.AddRange(QStringLiteral("XRDCoordinate"), coordinateMin, coordinateMax, QStringLiteral("0.0"), QStringLiteral("12.3f"));
  P.AddRange(QStringLiteral("YRDCoordinate"), coordinateMin, coordinateMax, QStringLiteral("0.0"), QStringLiteral("12.3f"));
  P.AddRange(QStringLiteral("ZCoordinate"), coordinateMin, coordinateMax, QStringLiteral("0.0"), QStringLiteral("12.3f"));
  P.AddRange(QStringLiteral("LCoordinate"), coordinateMin, coordinateMax, QStringLiteral("0.0"), QStringLiteral("12.3f"));
  P.AddRange(QStringLiteral("PointIndex"), QStringLiteral("0"), QStringLiteral("1001"), QStringLiteral("0"), QStringLiteral("4d"));
  P.AddRange(QStringLiteral("LayerIndex"), QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("3d"));
  P.AddRange(QStringLiteral("MaterialName"), QString(), QString(), QString(), QStringLiteral("s"));
  P.AddRange(QStringLiteral("PLAtTop"), QStringLiteral("-90"), QStringLiteral("99"), QStringLiteral("0"), QStringLiteral("4d"));
  P.AddRange(QStringLiteral("PLAtBottom"), QStringLiteral("-90"), QStringLiteral("99"), QStringLiteral("0"), QStringLiteral("4d"));
  P.AddValue(QStringLiteral("LayerUseProbDefaults"), QStringLiteral("1"), QStringLiteral("b"));
  P.AddRange(QStringLiteral("LayerStandardDeviation"), QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("12.3f"));
  // The list must exist before the next line takes its address. Moving the unique_ptr later hands
  // over ownership but leaves the list where it is, so the stored pointer remains valid.
  Choices = MakeDistributionChoices();
  P.AddWithInfo(QStringLiteral("LayerDistribution"), QStringLiteral("0"), QStringLiteral("t"), TParameterInfoPointer(Choices.get()));
  P.AddRange(QStringLiteral("1DLayerTopLevel"), QStringLiteral("-10000"), QStringLiteral("10000"), QStringLiteral("0"), QStringLiteral("12.3f"));
  P.AddRange(QStringLiteral("1DBottomLevel"), QStringLiteral("-10000"), QStringLiteral("10000"), QStringLiteral("0"), QStringLiteral("12.3f"));

  // Caption, unit and description have the same type, so the compiler does not notice when two are
  // exchanged.
  P.SetTexts(QStringLiteral("XRDCoordinate"), SXRDCoordinateCaption, SXRDCoordinateUnit, SXRDCoordinateDescription);
  P.SetTexts(QStringLiteral("YRDCoordinate"), SYRDCoordinateCaption, SYRDCoordinateUnit, SYRDCoordinateDescription);
  P.SetTexts(QStringLiteral("ZCoordinate"), SZCoordinateCaption, SZCoordinateUnit, SZCoordinateDescription);
  P.SetTexts(QStringLiteral("LCoordinate"), SLCoordinateCaption, SLCoordinateUnit, SLCoordinateDescription);
  P.SetTexts(QStringLiteral("1DLayerTopLevel"), S1DLayerTopLevelCaption, S1DLayerTopLevelUnit, S1DLayerTopLevelDescription);
  P.SetTexts(QStringLiteral("1DBottomLevel"), S1DBottomLevelCaption, S1DBottomLevelUnit, S1DBottomLevelDescription);
  P.SetCaptions(QStringLiteral("PointIndex"), SPointIndexCaption);
  P.SetCaptions(QStringLiteral("LayerIndex"), SLayerIndexCaption);
  P.SetCaptions(QStringLiteral("MaterialName"), SMaterialNameCaption);
  P.SetCaptions(QStringLiteral("PLAtTop"), SPLAtTopCaption);
  P.SetCaptions(QStringLiteral("PLAtBottom"), SPLAtBottomCaption);
}
} // namespace

TKGeometryParameters::TKGeometryParameters() = default;

TKGeometryParameters::~TKGeometryParameters() = default;

TKGeometryParameters& GlobalGeometryParameters()
{
  return RequireGlobal(GGeometryParameters, "GlobalGeometryParameters");
}

bool HasGlobalGeometryParameters()
{
  return GGeometryParameters != nullptr;
}

void CreateGlobalGeometryParameters()
{
  // The old catalogue goes first, so references to it end here, and if the fill then raises,
  // HasGlobalGeometryParameters returns false.
  FreeGlobalGeometryParameters();
  // Filled aside and published only when complete: a failed fill leaves no half catalogue.
  auto parameters = std::make_unique<TKGeometryParameters>();
  std::unique_ptr<TParameterSetInfoType> choices;
  FillGeometryParameters(*parameters, choices);
  // The list is published before the catalogue that points at it. Neither move can throw, so the
  // pair is never left half replaced.
  GDistributionChoices = std::move(choices);
  GGeometryParameters = std::move(parameters);
}

// Resetting an empty pointer does nothing, so this can run before the first creation, as
// CreateGlobalGeometryParameters does, or twice in a row.
void FreeGlobalGeometryParameters()
{
  GGeometryParameters.reset();
  GDistributionChoices.reset();
}
