/*
 * Builds the soil parameter catalogue from a fixed table and keeps it together with the records it
 * points at. CreateGlobalSoilParameters drives the work: FillSoilParameters walks the rows, picks
 * the registration call by the row's form, flags hidden parameters and then attaches the texts.
 * Static choice arrays are copied into records whose addresses the catalogue receives as plain
 * pointers. The records must therefore outlive the catalogue, and the two are published and freed
 * as a pair.
 */
#include "KnSoilParameters.h"

#include "KnSoilStrings.h"

#include <memory>
#include <span>
#include <vector>

TKSoilParameters::TKSoilParameters() = default;
TKSoilParameters::~TKSoilParameters() = default;

void TKSoilParameters::CheckSetInfo(const QString& Name) const
{
  TKParameters::CheckSetInfo(Name);
  // Without a record, a stored ordinal would have no code or caption to resolve to.
  if (!GetInfoPointer(Name).SetInfo())
    throw EParameters(QStringLiteral("Parameter %1 of type set must have an infopointer").arg(Name));
}

void TKSoilParameters::FillDistributionChoices(TParameterSetInfoType& SetInfo)
{
  // Code 2 is not offered, so the ordinals are 0, 2 and 3 while the list positions are 0, 1 and 2.
  // Assigning replaces earlier contents, so filling a record twice adds no duplicates.
  SetInfo = {
    {1, SSoilChoiceDistributionNone},
    {3, SSoilChoiceDistributionNormal},
    {4, SSoilChoiceDistributionLogNormal},
  };
}

void TKSoilParameters::AddDistributionNormal(TParameterSetInfoType& SetInfo, const QString& Name)
{
  FillDistributionChoices(SetInfo);
  // The default "2" is the code of "Normal", 3, less one; it is not the list position, which is 1.
  // The record is passed by address and must live as long as the catalogue.
  AddWithInfo(Name, QStringLiteral("2"), QStringLiteral("t"), &SetInfo);
}

void TKSoilParameters::AddDistributionLogNormal(TParameterSetInfoType& SetInfo, const QString& Name)
{
  FillDistributionChoices(SetInfo);
  // The default "3" is code 4 less one. The list has three entries, so using this ordinal as an
  // index would run past its end.
  AddWithInfo(Name, QStringLiteral("3"), QStringLiteral("t"), &SetInfo);
}

namespace
{
// How a row of the parameter table is added to the catalogue.
enum class TKSoilAddForm
{
  Range,                 // numbers, and SoilName with an empty range
  Value,                 // booleans
  StringInfo,            // the stress-table names, with a string-info record
  OwnChoices,            // an enumeration with a choice list of its own
  SharedDistribution,    // a distribution enumeration on the one shared record
  DistributionNormal,    // a distribution enumeration on its own record, default "Normal"
  DistributionLogNormal, // the same, default "Log normal"
};

// Minimum and Maximum are read for the Range form only. StringInfo and the two forms with their
// own distribution record also ignore Format and Default, because the code supplies those values.
struct TKSoilParameterRow
{
  const char* Name;
  const char* Format;
  const char* Minimum;
  const char* Maximum;
  const char* Default;
  bool Hidden;
  TKSoilAddForm Form;
};

// Rows are registered in this order, and the shared distribution record depends on it: it is
// filled when one particular row comes by.
constexpr TKSoilParameterRow CSoilParameterRows[] = {
#include "KnSoilParameterTable.inc"
};

// Caption refers to a text row instead of copying it; the SSoilChoice rows it is bound to live as
// long as the program.
struct TKChoice
{
  int Code;
  const TSL& Caption;
};

// Choices is a view of an array, so parameters can share one, as SoilPreconsolidationType and
// SoilPreconKoppejanType do.
struct TKOwnChoices
{
  const char* Name;
  std::span<const TKChoice> Choices;
};

// Code 6 is left out so that sandy loam has code 7 here and in the Belgian list alike. Its ordinal
// is 6 although it stands at position 5, so position and ordinal must not be mixed up.
const TKChoice CSoilTypeChoices[] = {
  {1, SSoilChoiceGravel}, {2, SSoilChoiceSand}, {3, SSoilChoiceLoam},
  {4, SSoilChoiceClay},   {5, SSoilChoicePeat}, {7, SSoilChoiceSandyLoam},
};
const TKChoice CBelgianSoilTypeChoices[] = {
  {1, SSoilChoiceGravel}, {2, SSoilChoiceSand},         {3, SSoilChoiceLoam},
  {4, SSoilChoiceClay},   {5, SSoilChoicePeat},         {6, SSoilChoiceTertiaryClay},
  {7, SSoilChoiceSandyLoam}, {8, SSoilChoiceClayeySand},
};
const TKChoice CGrainTypeChoices[] = {{1, SSoilChoiceFine}, {2, SSoilChoiceCoarse}};
const TKChoice CRestSlopeChoices[] = {{1, SSoilChoiceSlope1To2}, {2, SSoilChoiceSlope1To4}};
// The codes run from 1 to 9 without a gap, so ordinal and position agree: "Su measured" has code
// 5, ordinal 4 and position 4. Inserting a choice in the middle would break this.
const TKChoice CMatStrengthTypeChoices[] = {
  {1, SSoilChoiceDefault},
  {2, SSoilChoiceCPhi},
  {3, SSoilChoiceStressTable},
  {4, SSoilChoicePseudoValues},
  {5, SSoilChoiceSuMeasured},
  {6, SSoilChoiceSuCalculatedWithPOP},
  {7, SSoilChoiceSuGradient},
  {8, SSoilChoiceSuCalculatedWithYieldStress},
  {9, SSoilChoiceSuCalculatedDOV},
};
const TKChoice CProbInputValuesChoices[] = {
  {1, SSoilChoiceDefault}, {2, SSoilChoiceMean}, {3, SSoilChoiceDesign}};
// A code has meaning within its own list only: "Manual" is 2 here but 1 in CLambdaTypeChoices.
const TKChoice CMaxConeResistTypeChoices[] = {{1, SSoilChoiceStandard}, {2, SSoilChoiceManual}};
// Here code 2 is the preconsolidation pressure and 3 the pre-overburden pressure; the isotache
// list below has these two codes the other way round, so the lists cannot stand in for each other.
const TKChoice CPreconsolidationChoices[] = {
  {1, SSoilChoiceOverconsolidationRatio},
  {2, SSoilChoicePreconsolidationPressure},
  {3, SSoilChoicePreOverburdenPressure},
};
// The one enumeration whose codes do not follow the offered order.
const TKChoice CPreconIsotacheChoices[] = {
  {1, SSoilChoiceOverconsolidationRatio},
  {3, SSoilChoicePreconsolidationPressure},
  {2, SSoilChoicePreOverburdenPressure},
};
const TKChoice CMatTypeChoices[] = {
  {1, SSoilChoiceImpervious}, {2, SSoilChoicePermeable}, {3, SSoilChoiceCreeping}};
const TKChoice CPermTypeChoices[] = {
  {1, SSoilChoiceConstant}, {2, SSoilChoiceSeparate}, {3, SSoilChoiceCombined}};
const TKChoice CStorageTypeChoices[] = {
  {1, SSoilChoiceVerticalConsolidationCoefficient},
  {2, SSoilChoiceConstantPermeability},
  {3, SSoilChoiceStrainDependentPermeability},
};
const TKChoice CLambdaTypeChoices[] = {
  {1, SSoilChoiceManual}, {2, SSoilChoiceStraight}, {3, SSoilChoiceCurved}};
const TKChoice CHorizontalBehaviourTypeChoices[] = {
  {1, SSoilChoiceSurface}, {2, SSoilChoiceStiff}, {3, SSoilChoiceElastic}, {4, SSoilChoiceFoundation}};

// Names are compared exactly, letter case included, with those of the parameter table. A row of
// form OwnChoices needs an entry here.
const TKOwnChoices COwnChoices[] = {
  {"SoilSoilType", CSoilTypeChoices},
  {"SoilBelgianSoilType", CBelgianSoilTypeChoices},
  {"SoilGrainType", CGrainTypeChoices},
  {"SoilRestSlope", CRestSlopeChoices},
  {"SoilMatStrengthType", CMatStrengthTypeChoices},
  {"SoilProbInputValues", CProbInputValuesChoices},
  {"SoilMaxConeResistType", CMaxConeResistTypeChoices},
  {"SoilPreconsolidationType", CPreconsolidationChoices},
  {"SoilPreconIsotacheType", CPreconIsotacheChoices},
  {"SoilPreconKoppejanType", CPreconsolidationChoices},
  {"SoilMatType", CMatTypeChoices},
  {"SoilPermType", CPermTypeChoices},
  {"SoilStorageType", CStorageTypeChoices},
  {"SoilLambdaType", CLambdaTypeChoices},
  {"SoilHorizontalBehaviourType", CHorizontalBehaviourTypeChoices},
};

// The one parameter whose texts come from the language repository.
const char* const CDefaultElasticityName = "SoilDefaultElasticity";
// The row at which the shared distribution record gets its choices.
const char* const CFirstSharedDistributionName = "SoilDistDiameterD70";
// Width of the stress-table name parameters.
constexpr int CStressTableNameWidth = 25;

// The choice and string-info records the catalogue points at. They are created before the
// catalogue and freed after it, so no info pointer ever dangles.
struct TKSoilParameterRecords
{
  // Each record has its own heap block, so a growing vector moves only the owning pointers and the
  // addresses given to the catalogue stay valid.
  std::vector<std::unique_ptr<TParameterSetInfoType>> SetInfos;
  TParameterSetInfoType SharedDistribution;
  std::vector<std::unique_ptr<TParameterStringInfoType>> StringInfos;

  TParameterSetInfoType& NewSetInfo()
  {
    SetInfos.push_back(std::make_unique<TParameterSetInfoType>());
    return *SetInfos.back();
  }
};

// A missing list raises instead of returning an empty one, which stops the whole fill and so keeps
// the catalogue from being published.
std::span<const TKChoice> OwnChoicesOf(const QString& name)
{
  for (const TKOwnChoices& own : COwnChoices)
    if (name == QLatin1String(own.Name))
      return own.Choices;
  throw EParameterError(QStringLiteral("Enumeration %1 has no choice list").arg(name));
}

void FillSoilParameters(TKSoilParameters& parameters, TKSoilParameterRecords& records)
{
  for (const TKSoilParameterRow& row : CSoilParameterRows)
  {
    const QString name = QString::fromUtf8(row.Name);
    const QString format = QString::fromUtf8(row.Format);
    const QString defaultText = QString::fromUtf8(row.Default);
    // There is no default branch: a new form without a case of its own would register nothing.
    switch (row.Form)
    {
      case TKSoilAddForm::Range:
        parameters.AddRange(name, QString::fromUtf8(row.Minimum), QString::fromUtf8(row.Maximum),
                            defaultText, format);
        break;
      case TKSoilAddForm::Value:
        parameters.AddValue(name, defaultText, format);
        break;
      case TKSoilAddForm::StringInfo:
        // The parameter gets an empty default and the format "25s", built from
        // CStressTableNameWidth.
        records.StringInfos.push_back(std::make_unique<TParameterStringInfoType>());
        parameters.AddWithInfo(name, QString(), QStringLiteral("%1s").arg(CStressTableNameWidth),
                               records.StringInfos.back().get());
        break;
      case TKSoilAddForm::OwnChoices:
      {
        TParameterSetInfoType& setInfo = records.NewSetInfo();
        const std::span<const TKChoice> choices = OwnChoicesOf(name);
        // Sized first and then filled by position, so the record keeps the order in which the
        // choices are offered.
        setInfo.resize(choices.size());
        for (size_t i = 0; i < choices.size(); ++i)
          setInfo[i] = {choices[i].Code, choices[i].Caption};
        parameters.AddWithInfo(name, defaultText, format, &setInfo);
        break;
      }
      case TKSoilAddForm::SharedDistribution:
        // Filled once, for all rows that share the record. If the table lacked this row, the
        // record would stay empty.
        if (name == QLatin1String(CFirstSharedDistributionName))
          TKSoilParameters::FillDistributionChoices(records.SharedDistribution);
        parameters.AddWithInfo(name, defaultText, format, &records.SharedDistribution);
        break;
      case TKSoilAddForm::DistributionNormal:
        parameters.AddDistributionNormal(records.NewSetInfo(), name);
        break;
      case TKSoilAddForm::DistributionLogNormal:
        parameters.AddDistributionLogNormal(records.NewSetInfo(), name);
        break;
    }
    if (row.Hidden)
      parameters.SetFlag(name, SoilParameterHiddenFlag);
  }

  for (const TKSoilParameterTexts& texts : SoilParameterTexts())
    parameters.SetTexts(QString::fromUtf8(texts.Name), texts.Caption, texts.Unit, texts.Description);
  const QString key = QString::fromLatin1(CDefaultElasticityName);
  // All four text keys are the parameter's own name, "SoilDefaultElasticity".
  parameters.SetTextKeys(key, key, key, key);
}

std::unique_ptr<TKSoilParameters> GSoilParameters;
std::unique_ptr<TKSoilParameterRecords> GSoilParameterRecords;
} // namespace

TKSoilParameters& GlobalSoilParameters()
{
  return RequireGlobal(GSoilParameters, "GlobalSoilParameters");
}

bool HasGlobalSoilParameters()
{
  return GSoilParameters != nullptr;
}

void CreateGlobalSoilParameters()
{
  // The old catalogue goes first, so references to it end here, and a failed fill leaves no
  // catalogue at all.
  FreeGlobalSoilParameters();
  // Filled aside and published only when complete: a failed fill leaves no half catalogue.
  auto records = std::make_unique<TKSoilParameterRecords>();
  // Declared after records, so if the fill raises, unwinding destroys the catalogue before the
  // records it points at.
  auto parameters = std::make_unique<TKSoilParameters>();
  FillSoilParameters(*parameters, *records);
  // Moving the unique_ptrs leaves both objects where they are, so the pointers stored during the
  // fill remain valid.
  GSoilParameterRecords = std::move(records);
  GSoilParameters = std::move(parameters);
}

void FreeGlobalSoilParameters()
{
  GSoilParameters.reset();
  GSoilParameterRecords.reset();
}
