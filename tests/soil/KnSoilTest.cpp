/*
 * Exercises the soil object: setting and reading values by key name, its indexed views, copying,
 * and writing to and reading from a text block. The fixture runs the foundation and soil startup
 * for each test, because a soil's defaults and text formats come from the global catalogue. Tests
 * walk SoilKeys() or a table of cases and read results back through GetValueAsFloat, which gives a
 * choice either as its ordinal or as its catalogue code. Writing needs a soil definition, which
 * selects the keys; reading works without one.
 */
#include "KnSoil.h"

#include "KnFormatSettings.h"
#include "KnSoilDefinition.h"
#include "KnSoilParameters.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnTextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace
{
class KnSoilTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    AddFoundationStartup(FSequence);
    AddSoilStartup(FSequence);
    FSequence.Initialize();
  }

  // A soil stores just the address of the definition it is given, so callers must keep the result
  // in a variable that outlives the soil's use of it. The tests use module 0 for the definition
  // with the names of all models.
  static TKSoilDefinition DefinitionOf(std::initializer_list<TSoilModule> modules)
  {
    TKSoilDefinition definition;
    for (TSoilModule module : modules)
      definition.AddModule(module);
    return definition;
  }

  static QStringList WriteLines(TKSoil& soil)
  {
    TKTextWriter writer;
    soil.Write(writer, 0);
    return writer.Lines();
  }

  // The default version 9999 lies above the old-data limit of 1000, so no conversion of old values
  // applies. The name "block" is what error messages quote together with the line number.
  static void ReadLines(TKSoil& soil, const QStringList& lines, int version = 9999)
  {
    TKTextReader reader = TKTextReader::FromLines(lines, QStringLiteral("block"));
    soil.Read(reader, version);
  }

  // A block around the given key lines.
  static QStringList Block(const QStringList& keyLines)
  {
    return QStringList{"[SOIL]", "Clay"} + keyLines + QStringList{"[END OF SOIL]"};
  }

  TKStartupSequence FSequence;
};

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
} // namespace

TEST_F(KnSoilTest, KeyTableAgreesWithTheCatalogue)
{
  const TKSoilParameters& catalogue = GlobalSoilParameters();
  const auto keys = SoilKeys();
  EXPECT_EQ(keys.size(), 292u);
  int inBlock = 0;
  for (size_t i = 0; i < keys.size(); ++i)
  {
    const TSoilKeyInfo& key = keys[i];
    const QString name = QString::fromLatin1(key.Name);
    SCOPED_TRACE(key.Name);
    ASSERT_GE(catalogue.IndexOf(name), 0);
    EXPECT_EQ(IndexOfSoilKey(name), int(i));
    inBlock += key.InBlock ? 1 : 0;
    // The SoilLam keys are integers in the catalogue but doubles in the soil: 50.4 is kept as it
    // is and rounded only when written. SoilLambdaType begins the same way but is a choice list,
    // so it is excluded.
    const bool lambda = name.startsWith(QLatin1String("SoilLam")) && name != QLatin1String("SoilLambdaType");
    switch (catalogue.GetKind(name))
    {
      case ParameterKindInteger:
        EXPECT_EQ(key.Type, lambda ? TSoilFieldType::Double : TSoilFieldType::Integer);
        break;
      case ParameterKindFixed:
      case ParameterKindExponent: EXPECT_EQ(key.Type, TSoilFieldType::Double); break;
      case ParameterKindBoolean: EXPECT_EQ(key.Type, TSoilFieldType::Boolean); break;
      case ParameterKindString: EXPECT_EQ(key.Type, TSoilFieldType::Text); break;
      case ParameterKindSet: EXPECT_EQ(key.Type, TSoilFieldType::Enumeration); break;
      default: ADD_FAILURE() << "unexpected kind";
    }
    EXPECT_EQ(key.Type == TSoilFieldType::Enumeration, key.CodeRule != TSoilCodeRule::None);
  }
  EXPECT_EQ(inBlock, 283);
  EXPECT_STREQ(keys.front().Name, "SoilColor");
  EXPECT_STREQ(keys[282].Name, "SoilStdBeddingAngle");

  // The catalogue parameters without a value in the soil.
  int notHeld = 0;
  // Counts from the other side: 310 catalogue parameters less the 292 unique keys leaves 18.
  for (int i = 0; i < catalogue.Count(); ++i)
    notHeld += IndexOfSoilKey(catalogue.Data(i).Name) < 0 ? 1 : 0;
  EXPECT_EQ(notHeld, 18); // SoilName, SoilStressTableNr and the 16 keys of curves and variants
}

TEST_F(KnSoilTest, EveryChoiceCodeOfTheCatalogueTravelsThroughTheSoil)
{
  const TKSoilParameters& catalogue = GlobalSoilParameters();
  int enumerations = 0;
  for (const TSoilKeyInfo& key : SoilKeys())
  {
    if (key.Type != TSoilFieldType::Enumeration)
      continue;
    ++enumerations;
    const QString name = QString::fromLatin1(key.Name);
    const TParameterSetInfoType* choices = catalogue.GetInfoPointer(name).SetInfo();
    ASSERT_NE(choices, nullptr) << key.Name;
    for (const TParameterSetInfoTypeItem& choice : *choices)
    {
      // An unaccepted code would leave the default in place and read back as the wrong number.
      // Code 7 of SoilSoilType is stored as ordinal 6 and must return as 7.
      TKSoil soil;
      soil.SetEnumValueByCode(name, choice.Code);
      EXPECT_EQ(soil.GetValueAsFloat(name, true), choice.Code) << key.Name;
    }
  }
  EXPECT_EQ(enumerations, 62);
}

TEST_F(KnSoilTest, ANewSoilHoldsTheCatalogueDefaults)
{
  TKSoil soil;
  const TKSoilParameters& catalogue = GlobalSoilParameters();
  for (const TSoilKeyInfo& key : SoilKeys())
  {
    const QString name = QString::fromLatin1(key.Name);
    // Text keys read as 0, and the colour starts at GetDefaultColor(1) rather than at the
    // catalogue default, so neither can be compared here.
    if (key.Type == TSoilFieldType::Text || name == QLatin1String("SoilColor"))
      continue;
    EXPECT_DOUBLE_EQ(soil.GetValueAsFloat(name, false), catalogue.GetDefaultFloat(name)) << key.Name;
  }

  struct TCase
  {
    const char* Name;
    bool AsCode;
    double Expected;
  };
  // AsCode tells the two readings of a choice apart: SoilSoilType starts at ordinal 2, which is
  // code 3. The last rows show that keys without a numeric value, and unknown or empty names,
  // answer 0 instead of raising.
  const TCase cases[] = {
    {"SoilGamWet", false, 0.01},        {"SoilSoilType", false, 2},      {"SoilSoilType", true, 3},
    {"SoilDistCohesion", true, 4},      {"SoilDistGamDry", true, 3},     {"SoilUseBrinchHansen", false, 1},
    {"SoilColor", false, double(GetDefaultColor(1))},                    {"SoilRelativeDensity", false, 20},
    {"SoilMatType", false, 2},          {"SoilMatType", true, 3},        {"SoilPorosity", false, 0.4},
    {"SoilCuBearingCapacityFactor", false, 4.10},                        {"SoilKb0", false, 1e4},
    {"SoilCurKb1", false, 2000},        {"SoilLam1", false, 50},         {"SoilHorizontalBehaviourType", true, 3},
    {"SoilPreconIsotacheType", true, 1}, {"SoilName", false, 0},         {"SoilStressTableName", false, 0},
    {"SoilPermeabilityVer m/s", false, 0}, {"NoSuchKey", true, 0},       {"", true, 0},
  };
  for (const TCase& c : cases)
    EXPECT_DOUBLE_EQ(soil.GetValueAsFloat(QString::fromLatin1(c.Name), c.AsCode), c.Expected) << c.Name;

  EXPECT_EQ(soil.Color(), GetDefaultColor(1));
  EXPECT_EQ(soil.SoilType(), 2);
  EXPECT_EQ(soil.MatType(), 2);
  EXPECT_EQ(soil.StressTableNr(), -1);
  EXPECT_TRUE(soil.StressTableName().isEmpty());
  EXPECT_TRUE(soil.BondStressTableName().isEmpty());
  EXPECT_TRUE(soil.Name().isEmpty());
  EXPECT_EQ(soil.Id(), -1);
  EXPECT_EQ(soil.SoilDefinition(), nullptr);
}

TEST_F(KnSoilTest, SetValueByNameStoresByFieldType)
{
  struct TCase
  {
    const char* Name;
    int Version;
    double Value;
    const char* ReadName; // the key read back
    double Ordinal;       // GetValueAsFloat (ReadName, False)
    double Code;          // GetValueAsFloat (ReadName, True)
  };
  // Rounding is half to even: 12.5 gives colour 12, 13.5 gives 14, and 2.5 gives ordinal 2. A
  // boolean is true above 0.5, so 0.5 itself is false. SoilMaxConeResistType is limited to 0 and
  // 1, so 5 becomes 1 and -3 becomes 0, while SoilDistCu keeps 255 although no choice matches it.
  // Up to version 1000, ordinal 1 of SoilPreconIsotacheType is turned into 2. Its codes run 1, 3,
  // 2, so ordinal 1 reads as code 3 and ordinal 2 as code 2.
  const TCase cases[] = {
    {"SoilGamDry", 0, 17.5, "SoilGamDry", 17.5, 17.5},
    {"SoilGamDry", 0, -5, "SoilGamDry", -5, -5}, // ranges are the soil table's business
    {"SoilColor", 0, 12.5, "SoilColor", 12, 12},
    {"SoilColor", 0, 13.5, "SoilColor", 14, 14},
    {"SoilNumberOfTestsPhi", 0, -2147483648.0, "SoilNumberOfTestsPhi", -2147483648.0, -2147483648.0},
    {"SoilLam1", 0, 50.4, "SoilLam1", 50.4, 50.4},
    {"SoilUseTension", 0, 0.4, "SoilUseTension", 0, 0},
    {"SoilUseTension", 0, 0.6, "SoilUseTension", 1, 1},
    {"SoilUseBrinchHansen", 0, 0.5, "SoilUseBrinchHansen", 0, 0},
    {"SoilUseMenard", 0, 1e300, "SoilUseMenard", 1, 1},
    {"SoilSoilType", 0, 6, "SoilSoilType", 6, 7},
    {"SoilSoilType", 0, 2.5, "SoilSoilType", 2, 3},
    {"SoilMaxConeResistType", 9999, 5, "SoilMaxConeResistType", 1, 2},
    {"SoilMaxConeResistType", 9999, -3, "SoilMaxConeResistType", 0, 1},
    {"SoilPreconIsotacheType", 1000, 1, "SoilPreconIsotacheType", 2, 2},
    {"SoilPreconIsotacheType", 0, 1, "SoilPreconIsotacheType", 2, 2},
    {"SoilPreconIsotacheType", 1001, 1, "SoilPreconIsotacheType", 1, 3},
    {"SoilPreconIsotacheType", 9999, 1, "SoilPreconIsotacheType", 1, 3},
    {"SoilPreconIsotacheType", 0, 2, "SoilPreconIsotacheType", 2, 2},
    {"SoilMatType", 0, 0, "SoilMatType", 0, 1},
    {"SoilDistCu", 0, 255, "SoilDistCu", 255, 256},
    {"xCoorSoilPc", 0, 12.5, "SoilXCoorSoilPc", 12.5, 12.5},
    {"yCoorSoilPc", 0, 7, "SoilYCoorSoilPc", 7, 7},
    {"IsPopCalculated", 0, 1, "SoilIsPopCalculated", 1, 1},
    {"IsOCRCalculated", 0, 1, "SoilIsOCRCalculated", 1, 1},
    {"ApAsApproximationByCpCs", 0, 1, "SoilApAsApproximationByCpCs", 1, 1},
    {"SecondarySwellingReduced", 0, 1, "SoilSecondarySwellingReduced", 1, 1},
    {"SecondarySwellingFactor", 0, 0.25, "SoilSecondarySwellingFactor", 0.25, 0.25},
    {"UnloadingStressRatio", 0, 3, "SoilUnloadingStressRatio", 3, 3},
    {"SoilHorizontalBehaviour", 0, 1, "SoilHorizontalBehaviourType", 1, 2},
    {"SoilPermeabilityHor", 0, 0.5, "SoilPermeabilityHor", 0.5, 0.5},
    // Names the soil does not set change nothing.
    {"soilgamdry", 0, 99, "SoilGamDry", 0.01, 0.01},
    {"SoilGamDry ", 0, 99, "SoilGamDry", 0.01, 0.01},
    {"SoilName", 0, 99, "SoilName", 0, 0},
    {"SoilStressTableName", 0, 99, "SoilStressTableName", 0, 0},
    {"SoilStressTableNr", 0, 99, "SoilStressTableNr", 0, 0},
    {"SoilXCoorSoilPcX", 0, 99, "SoilXCoorSoilPc", -100, -100},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.Name << " " << c.Value << " v" << c.Version);
    TKSoil soil;
    EXPECT_NO_THROW(soil.SetValueByName(QString::fromLatin1(c.Name), c.Version, c.Value));
    EXPECT_DOUBLE_EQ(soil.GetValueAsFloat(QString::fromLatin1(c.ReadName), false), c.Ordinal);
    EXPECT_DOUBLE_EQ(soil.GetValueAsFloat(QString::fromLatin1(c.ReadName), true), c.Code);
  }
  TKSoil soil;
  // The alias works for setting only. HoldsKey does not know it, and reading it gives 0, not the 1
  // just set.
  soil.SetValueByName(QStringLiteral("xCoorSoilPc"), 0, 1);
  EXPECT_FALSE(soil.HoldsKey(QStringLiteral("xCoorSoilPc")));
  EXPECT_DOUBLE_EQ(soil.GetValueAsFloat(QStringLiteral("xCoorSoilPc"), false), 0);
}

TEST_F(KnSoilTest, AValueThatDoesNotFitItsFieldRaisesAndChangesNothing)
{
  struct TCase
  {
    const char* Name;
    double Value;
  };
  // Several values sit just past what their field can hold: integers stop at 2147483647 and
  // -2147483648, choices at 0 and 255. NaN and infinity are refused even by booleans, which accept
  // 1e300, and NaN by SoilMaxConeResistType, which limits finite values instead of raising.
  const TCase cases[] = {
    {"SoilColor", 2147483648.0},  {"SoilSoilGroup", -2147483649.0}, {"SoilNumberOfTestsCoh", 1e20},
    {"SoilColor", NaN},           {"SoilSoilGroup", Inf},           {"SoilUseTension", NaN},
    {"SoilUseTension", -Inf},     {"SoilSoilType", 256},            {"SoilSoilType", -1},
    {"SoilDistCu", 1e10},         {"SoilMatType", NaN},             {"SoilMaxConeResistType", NaN},
    {"SoilHorizontalBehaviour", 300},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.Name << " " << c.Value);
    TKSoil soil;
    TKSoil untouched;
    EXPECT_THROW(soil.SetValueByName(QString::fromLatin1(c.Name), 0, c.Value), ESoilRangeError);
    // Each key is compared with an untouched soil, not just the one that was set, so a value
    // stored in a wrong field is caught as well.
    for (const TSoilKeyInfo& key : SoilKeys())
      EXPECT_EQ(soil.GetValueAsFloat(QString::fromLatin1(key.Name), false),
                untouched.GetValueAsFloat(QString::fromLatin1(key.Name), false));
  }
}

TEST_F(KnSoilTest, SetEnumValueByCodeAcceptsOnlyTheCodesOfEachEnumeration)
{
  struct TCase
  {
    const char* Name;
    double Code;
    std::optional<double> Ordinal; // empty: unchanged
  };
  // Unlike in SetValueByName, an unfit value is ignored here without an error, NaN and infinity
  // included. The number is rounded to a code and then turned into an ordinal: 4.6 becomes code 5,
  // ordinal 4. SoilSoilType has no code 6, so 6 changes nothing while 7 gives ordinal 6. For
  // SoilPreconIsotacheType code 3 is ordinal 1 and code 2 is ordinal 2. SoilDistCohesion also
  // takes code 5, which is not among the 1, 3 and 4 of its catalogue list.
  const TCase cases[] = {
    {"SoilSoilType", 7, 6},
    {"SoilSoilType", 1, 0},
    {"SoilSoilType", 6, {}},
    {"SoilSoilType", 8, {}},
    {"SoilSoilType", 0, {}},
    {"SoilSoilType", 4.6, 4},
    {"SoilSoilType", 2.5, 1}, // half to even: 2
    {"SoilBelgianSoilType", 8, 7},
    {"SoilBelgianSoilType", 9, {}},
    {"SoilGrainType", 2, 1},
    {"SoilGrainType", 3, {}},
    {"SoilRestSlope", 2, 1},
    {"SoilMaxConeResistType", 2, 1},
    {"SoilMaxConeResistType", 3, {}},
    {"SoilPreconsolidationType", 3, 2},
    {"SoilPreconKoppejanType", 3, 2},
    {"SoilPermType", 3, 2},
    {"SoilStorageType", 3, 2},
    {"SoilProbInputValues", 3, 2},
    {"SoilLambdaType", 3, 2},
    {"SoilLambdaType", 4, {}},
    {"SoilPreconIsotacheType", 1, 0},
    {"SoilPreconIsotacheType", 2, 2},
    {"SoilPreconIsotacheType", 3, 1},
    {"SoilPreconIsotacheType", 4, {}},
    {"SoilMatStrengthType", 9, 8},
    {"SoilMatStrengthType", 10, {}},
    {"SoilDistCohesion", 5, 4},
    {"SoilDistCohesion", 6, {}},
    {"SoilDistPermeabilityHor", 1, 0},
    {"SoilMatType", 1, 0},
    {"SoilMatType", 3, 2},
    {"SoilMatType", 4, {}},
    {"SoilHorizontalBehaviourType", 1, 0},
    {"SoilHorizontalBehaviourType", 4, 3},
    {"SoilHorizontalBehaviourType", 5, {}},
    {"SoilHorizontalBehaviourType", 0, {}},
    {"SoilHorizontalBehaviourType", 300, {}},
    {"SoilHorizontalBehaviourType", NaN, {}},
    {"SoilHorizontalBehaviourType", -Inf, {}},
    {"SoilDistCu", 1e12, {}},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.Name << " " << c.Code);
    TKSoil soil;
    const QString name = QString::fromLatin1(c.Name);
    const double before = soil.GetValueAsFloat(name, false);
    soil.SetEnumValueByCode(name, c.Code);
    EXPECT_DOUBLE_EQ(soil.GetValueAsFloat(name, false), c.Ordinal.value_or(before));
  }

  // Other keys and unknown names change nothing and raise nothing.
  TKSoil soil;
  soil.SetEnumValueByCode(QStringLiteral("SoilGamDry"), 3);
  soil.SetEnumValueByCode(QStringLiteral("soilsoiltype"), 1);
  soil.SetEnumValueByCode(QStringLiteral("SoilHorizontalBehaviour"), 1);
  soil.SetEnumValueByCode(QStringLiteral("SoilName"), 1);
  EXPECT_DOUBLE_EQ(soil.GamDry(), 0.01);
  EXPECT_EQ(soil.SoilType(), 2);
  EXPECT_DOUBLE_EQ(soil.GetValueAsFloat(QStringLiteral("SoilHorizontalBehaviourType"), false), 2);
}

TEST_F(KnSoilTest, HoldsKeyAnswersForTheHeldKeysOnly)
{
  TKSoil soil;
  // HoldsKey tells a missing key from a value of zero, since GetValueAsFloat answers 0 for both.
  // Text keys can be held; the numbers of the stress tables are not, although the soil has a
  // property for one of them.
  const std::pair<const char*, bool> cases[] = {
    {"SoilGamDry", true},          {"SoilMatType", true},           {"SoilPermeabilityHor", true},
    {"SoilStressTableName", true}, {"SoilBondStressTableName", true}, {"SoilColor", true},
    {"SoilName", false},           {"SoilStressTableNr", false},    {"SoilBondStressTableNr", false},
    {"SoilPermeabilityVer m/s", false}, {"SoilLinearSecCompRate", false}, {"soilgamdry", false},
    {"xCoorSoilPc", false},        {"", false},
  };
  for (const auto& [name, held] : cases)
    EXPECT_EQ(soil.HoldsKey(QString::fromLatin1(name)), held) << name;

  // Every name of every model: held, or SoilName or one of the stress-table numbers.
  const TKSoilDefinition all = DefinitionOf({0});
  for (const QString& name : all.Names())
  {
    if (!soil.HoldsKey(name))
    {
      EXPECT_TRUE(name == "SoilName" || name == "SoilStressTableNr" || name == "SoilBondStressTableNr")
        << name.toStdString();
    }
  }
}

TEST_F(KnSoilTest, IndexedViews)
{
  TKSoil soil;
  struct TCase
  {
    double (TKSoil::*Get)(int) const;
    void (TKSoil::*Set)(int, double);
    int Low;
    int High;
    const char* FirstKey;
  };
  const TCase cases[] = {
    {&TKSoil::Lambda, &TKSoil::SetLambda, 1, 3, "SoilLam"},
    {&TKSoil::Kb, &TKSoil::SetKb, 0, 4, "SoilKb"},
    {&TKSoil::Ko, &TKSoil::SetKo, 0, 4, "SoilKo"},
    {&TKSoil::CurKb, &TKSoil::SetCurKb, 1, 3, "SoilCurKb"},
    {&TKSoil::CurKo, &TKSoil::SetCurKo, 1, 3, "SoilCurKo"},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.FirstKey);
    // The number is appended to the key, so index 0 of Kb is SoilKb0. Writing 1000 + index gives
    // each field its own value, and a view that reached a neighbouring field would show the wrong
    // one.
    for (int index = c.Low; index <= c.High; ++index)
    {
      const QString key = QString::fromLatin1(c.FirstKey) + QString::number(index);
      EXPECT_DOUBLE_EQ((soil.*c.Get)(index), soil.GetValueAsFloat(key, false));
      (soil.*c.Set)(index, 1000 + index);
      EXPECT_DOUBLE_EQ(soil.GetValueAsFloat(key, false), 1000 + index);
    }
    // Indices just outside the range read as 0. Setting them must do nothing, which the copy taken
    // before the two calls proves for each key in the table.
    EXPECT_EQ((soil.*c.Get)(c.Low - 1), 0);
    EXPECT_EQ((soil.*c.Get)(c.High + 1), 0);
    TKSoil before(&soil);
    (soil.*c.Set)(c.Low - 1, 7);
    (soil.*c.Set)(c.High + 1, 7);
    for (const TSoilKeyInfo& key : SoilKeys())
      EXPECT_EQ(soil.GetValueAsFloat(QString::fromLatin1(key.Name), false),
                before.GetValueAsFloat(QString::fromLatin1(key.Name), false));
  }
  EXPECT_DOUBLE_EQ(TKSoil().CurKo(3), 500);
}

TEST_F(KnSoilTest, AssignCopiesAllButIdAndSkipName)
{
  const TKSoilDefinition definition = DefinitionOf({0});
  TKSoil source;
  source.SetName(QStringLiteral("Peat"));
  source.SetId(7);
  source.SetSkipName(true);
  source.SetSoilDefinition(&definition);
  source.SetColor(0x00123456);
  source.SetStressTableName(QStringLiteral("Table A"));
  source.SetBondStressTableName(QStringLiteral("Bond B"));
  source.SetStressTableNr(4);
  source.SetValueByName(QStringLiteral("SoilPhi"), 0, 31.5);
  source.SetValueByName(QStringLiteral("SoilPermeabilityHor"), 0, 0.75);
  source.SetEnumValueByCode(QStringLiteral("SoilMatType"), 1);
  source.SetLambda(2, 65.5);

  // The copy takes over the definition by address, so both soils then rely on the same object. Id
  // and SkipName stay at their starting values, -1 and false, although the source has 7 and true.
  TKSoil copy(&source);
  EXPECT_EQ(copy.Name(), QStringLiteral("Peat"));
  EXPECT_EQ(copy.Id(), -1);
  EXPECT_FALSE(copy.SkipName());
  EXPECT_EQ(copy.SoilDefinition(), &definition);
  EXPECT_EQ(copy.Color(), 0x00123456u);
  EXPECT_EQ(copy.StressTableName(), QStringLiteral("Table A"));
  EXPECT_EQ(copy.BondStressTableName(), QStringLiteral("Bond B"));
  EXPECT_EQ(copy.StressTableNr(), 4);
  for (const TSoilKeyInfo& key : SoilKeys())
    EXPECT_EQ(copy.GetValueAsFloat(QString::fromLatin1(key.Name), true),
              source.GetValueAsFloat(QString::fromLatin1(key.Name), true))
      << key.Name;

  TKSoil target;
  target.SetId(3);
  target.Assign(source);
  EXPECT_EQ(target.Id(), 3);
  EXPECT_EQ(target.Name(), QStringLiteral("Peat"));

  TKObject other;
  // Assigning an object that is not a soil raises, and the name from the earlier assignment must
  // still be there.
  EXPECT_THROW(target.Assign(other), ESoilError);
  EXPECT_EQ(target.Name(), QStringLiteral("Peat"));

  TKSoil fresh(nullptr);
  EXPECT_EQ(fresh.StressTableNr(), -1);
  EXPECT_DOUBLE_EQ(fresh.Phi(), 0);

  TKSoil reset(&source);
  // SetDefaults clears the name and the definition too, so a definition must be set again before
  // the soil can be written.
  reset.SetDefaults();
  EXPECT_EQ(reset.SoilDefinition(), nullptr);
  EXPECT_TRUE(reset.Name().isEmpty());
  EXPECT_EQ(reset.MatType(), 2);
}

TEST_F(KnSoilTest, WriteWithoutADefinitionRaisesAndWritesNothing)
{
  TKSoil soil;
  soil.SetName(QStringLiteral("Clay"));
  TKTextWriter writer;
  // The line written first makes the check strict: the error must come before even the opening tag
  // reaches the writer.
  writer.WriteLine(QStringLiteral("before"));
  EXPECT_THROW(soil.Write(writer, 0), ESoilError);
  EXPECT_EQ(writer.Lines(), QStringList{"before"});
}

TEST_F(KnSoilTest, WriteGivesTheDefinitionsKeysInBlockOrder)
{
  TKSoilDefinition geometry = DefinitionOf({1});
  TKSoil soil;
  soil.SetName(QStringLiteral("Clay"));
  soil.SetSoilDefinition(&geometry);
  // Choices are written as ordinals, so the default soil type appears as 2 and not as its code 3.
  EXPECT_EQ(WriteLines(soil), QStringList({"[SOIL]", "Clay", "SoilColor=" + QString::number(GetDefaultColor(1)),
                                           "SoilSoilType=2", "[END OF SOIL]"}));
  soil.SetSkipName(true);
  EXPECT_EQ(WriteLines(soil).size(), 4);

  // Each model writes exactly the block keys that it holds, in block order, once each.
  for (TSoilModule module = 0; module < SoilModuleCount; ++module)
  {
    SCOPED_TRACE(module);
    const TKSoilDefinition definition = DefinitionOf({module});
    TKSoil modelSoil;
    modelSoil.SetName(QStringLiteral("Sand"));
    modelSoil.SetSoilDefinition(&definition);
    QStringList expected = {"[SOIL]", "Sand"};
    // The expected order is that of SoilKeys(), not that of the definition; the definition just
    // decides which keys appear.
    for (const TSoilKeyInfo& key : SoilKeys())
      if (key.InBlock && definition.Contains(QString::fromLatin1(key.Name)))
        expected.append(QString::fromLatin1(key.Name));
    expected.append("[END OF SOIL]");
    QStringList keys;
    for (const QString& line : WriteLines(modelSoil))
      keys.append(line.section('=', 0, 0));
    EXPECT_EQ(keys, expected);
    EXPECT_FALSE(keys.contains("SoilName"));
    // Held by the soil but not part of a block: these values are lost when a soil is written and
    // read back.
    EXPECT_FALSE(keys.contains("SoilMatType"));
    EXPECT_FALSE(keys.contains("SoilPermeabilityHor"));
  }

  const TKSoilDefinition rovenna = DefinitionOf({4});
  TKSoil rovennaSoil;
  rovennaSoil.SetSoilDefinition(&rovenna);
  QStringList keys;
  for (const QString& line : WriteLines(rovennaSoil))
    keys.append(line.section('=', 0, 0));
  const qsizetype at = keys.indexOf("SoilDistRatioCuPcActive");
  // Pins five neighbours by name. The loop above takes its expectation from the key table itself
  // and would not notice a wrong order there.
  EXPECT_EQ(keys.mid(at, 5),
            QStringList({"SoilDistRatioCuPcActive", "SoilDistCu", "SoilDistCuTop", "SoilDistCuGradient", "SoilDistPn"}));
}

TEST_F(KnSoilTest, WriteFormatsEachKindByTheCatalogue)
{
  const TKSoilDefinition all = DefinitionOf({0});
  // The comma is set to show that a block uses the point whatever the current decimal separator
  // is.
  TKDecimalSeparatorGuard comma(QChar(','));
  TKSoil soil;
  soil.SetSoilDefinition(&all);
  soil.SetValueByName(QStringLiteral("SoilPermeabKx"), 0, 0.001);
  soil.SetValueByName(QStringLiteral("SoilPhi"), 0, 30.126);
  soil.SetValueByName(QStringLiteral("SoilLam1"), 0, 50.5);
  soil.SetValueByName(QStringLiteral("SoilLam2"), 0, 51.5);
  soil.SetStressTableName(QStringLiteral(" Stress table with a long name"));
  const QStringList lines = WriteLines(soil);
  // 30.126 is rounded to 30.13, and 50.5 and 51.5 go to the even whole numbers 50 and 52. The
  // table name is cut to the 25 characters of format 25s, with the leading space counted as one of
  // them.
  for (const char* line : {"SoilGamDry=0.01", "SoilPermeabKx=1.00000E-03", "SoilPhi=30.13", "SoilUseTension=1",
                           "SoilSoilType=2", "SoilDistCohesion=3", "SoilLam1=50", "SoilLam2=52",
                           "SoilStressTableName= Stress table with a long", "SoilBondStressTableName=",
                           "SoilHorizontalBehaviourType=2"})
    EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
}

TEST_F(KnSoilTest, ABlockReadsBackToThePrecisionOfEachFormat)
{
  const TKSoilDefinition all = DefinitionOf({0});
  const TKSoilParameters& catalogue = GlobalSoilParameters();
  for (QChar separator : {QChar('.'), QChar(',')})
  {
    SCOPED_TRACE(separator.toLatin1());
    TKDecimalSeparatorGuard guard(separator);
    TKSoil source;
    source.SetName(QStringLiteral("Clay, grey"));
    source.SetSoilDefinition(&all);
    source.SetStressTableName(QStringLiteral("Curve 1"));
    // A value of its own for every block key: not the default, inside what the field keeps.
    int n = 0;
    // n makes the numbers differ from key to key, so values that end up under the wrong key are
    // noticed. The factor has eight decimals, so that rounding shows. Booleans are flipped from
    // their default, and choices get 1, which fits each of them, SoilMaxConeResistType with its
    // limit of 0 to 1 included. Version 9999 keeps ordinal 1 of SoilPreconIsotacheType from
    // becoming 2.
    for (const TSoilKeyInfo& key : SoilKeys())
    {
      const QString name = QString::fromLatin1(key.Name);
      ++n;
      switch (key.Type)
      {
        case TSoilFieldType::Double: source.SetValueByName(name, 9999, 1.23456789 * n); break;
        case TSoilFieldType::Integer: source.SetValueByName(name, 9999, n); break;
        case TSoilFieldType::Boolean:
          source.SetValueByName(name, 9999, source.GetValueAsFloat(name, false) != 0 ? 0 : 1);
          break;
        case TSoilFieldType::Enumeration: source.SetValueByName(name, 9999, 1); break;
        case TSoilFieldType::Text: break;
      }
    }
    TKTextWriter writer;
    source.Write(writer, 0);

    TKSoil copy;
    copy.SetSoilDefinition(&all);
    TKTextReader reader = TKTextReader::FromText(writer.Text());
    int version = 9999;
    copy.Read(reader, version);
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(copy.Name(), QStringLiteral("Clay, grey"));
    EXPECT_EQ(copy.StressTableName(), QStringLiteral("Curve 1"));

    for (const TSoilKeyInfo& key : SoilKeys())
    {
      const QString name = QString::fromLatin1(key.Name);
      SCOPED_TRACE(key.Name);
      if (key.Type == TSoilFieldType::Text)
        continue;
      const double original = source.GetValueAsFloat(name, false);
      if (!key.InBlock || !all.Contains(name))
      {
        // Keys the block leaves out keep the copy's defaults.
        EXPECT_DOUBLE_EQ(copy.GetValueAsFloat(name, false), TKSoil().GetValueAsFloat(name, false));
        continue;
      }
      // The expected value is what survives the text: the original is formatted and parsed again,
      // so 30.126 under two decimals is expected as 30.13. The SoilLam keys are the exception; the
      // catalogue calls them integers, so they are compared after rounding to a whole number.
      if (key.Type == TSoilFieldType::Double && catalogue.GetKind(name) != ParameterKindInteger)
        EXPECT_DOUBLE_EQ(copy.GetValueAsFloat(name, false),
                         StrToFloatStrict(catalogue.FormatValueDot(name, original), '.'));
      else
        EXPECT_EQ(copy.GetValueAsFloat(name, false), key.Type == TSoilFieldType::Double ? std::nearbyint(original) : original);
    }
    EXPECT_DOUBLE_EQ(copy.Phi(), StrToFloatStrict(catalogue.FormatValueDot("SoilPhi", source.Phi()), '.'));

    // Writing the copy gives the same text.
    TKTextWriter again;
    // The copy already holds rounded values, so a second pass through the same formats must not
    // change them further.
    copy.Write(again, 0);
    EXPECT_EQ(again.Text(), writer.Text());
  }
}

TEST_F(KnSoilTest, ReadRules)
{
  TKSoil soil;
  // "1,5" is read as 1.5, and an empty line is skipped. "SoilPhi " with a space before the '=' is
  // not the key SoilPhi, so 5 is dropped without an error. Of two lines for one key the last wins,
  // giving 3. Spaces around a number are ignored, the alias xCoorSoilPc is accepted, and an
  // unknown key is passed over. The table name keeps its leading space and is cut to 25
  // characters, while the soil name and the end tag are trimmed.
  ReadLines(soil, {"[SOIL]", "  Clay  ", "SoilGamDry=1,5", "", "SoilPhi =5", "SoilCohesion=2", "SoilCohesion=3",
                   "SoilGamWet= 18.25 ", "xCoorSoilPc=4.5", "SoilStressTableName= A stress table name of 30 ch",
                   "SoilBondStressTableName=", "SoilNoSuchKey=1.5", "SoilColor=255", "  [END OF SOIL]  "});
  EXPECT_EQ(soil.Name(), QStringLiteral("Clay"));
  EXPECT_DOUBLE_EQ(soil.GamDry(), 1.5);
  EXPECT_DOUBLE_EQ(soil.Phi(), 0);
  EXPECT_DOUBLE_EQ(soil.Cohesion(), 3);
  EXPECT_DOUBLE_EQ(soil.GamWet(), 18.25);
  EXPECT_DOUBLE_EQ(soil.GetValueAsFloat(QStringLiteral("SoilXCoorSoilPc"), false), 4.5);
  EXPECT_EQ(soil.StressTableName(), QStringLiteral(" A stress table name of 3"));
  EXPECT_TRUE(soil.BondStressTableName().isEmpty());
  EXPECT_EQ(soil.Color(), 255u);
  EXPECT_DOUBLE_EQ(soil.GetValueAsFloat(QStringLiteral("SoilPorosity"), false), 0.4) << "missing keys keep their values";

  // Old data: before version 1001 ordinal 1 of the isotache preconsolidation type was 2.
  const std::tuple<int, double> versions[] = {{0, 2}, {1000, 2}, {1001, 1}, {9999, 1}};
  for (const auto& [version, ordinal] : versions)
  {
    TKSoil old;
    ReadLines(old, Block({"SoilPreconIsotacheType=1"}), version);
    EXPECT_DOUBLE_EQ(old.GetValueAsFloat(QStringLiteral("SoilPreconIsotacheType"), false), ordinal) << version;
  }

  // The reader stops after the end tag; the next block follows.
  TKSoil first;
  TKSoil second;
  TKTextReader reader = TKTextReader::FromLines(Block({"SoilPhi=10"}) + QStringList{"[SOIL]", "Sand", "SoilPhi=20", "[END OF SOIL]"});
  int version = 9999;
  first.Read(reader, version);
  second.Read(reader, version);
  EXPECT_DOUBLE_EQ(first.Phi(), 10);
  EXPECT_EQ(second.Name(), QStringLiteral("Sand"));
  EXPECT_DOUBLE_EQ(second.Phi(), 20);

  TKSoil skip;
  // With SkipName set, the line after the opening tag is already data, and the present name stays.
  // Writer and reader must agree on this setting, since a name line read as data has no '=' and
  // raises a conversion error.
  skip.SetSkipName(true);
  skip.SetName(QStringLiteral("kept"));
  ReadLines(skip, {"[SOIL]", "SoilPhi=12", "[END OF SOIL]"});
  EXPECT_EQ(skip.Name(), QStringLiteral("kept"));
  EXPECT_DOUBLE_EQ(skip.Phi(), 12);
}

TEST_F(KnSoilTest, MalformedBlocksRaiseAClearError)
{
  enum TError
  {
    InOut,
    Convert,
    Range
  };
  struct TCase
  {
    QStringList Lines;
    TError Error;
  };
  // Text that ends before the end tag is an InOut error, also when blank lines follow. Convert
  // covers values that are not a finite number, so 1e999 and -1e400 belong there and not under
  // Range. Range means a good number that its field cannot hold, such as 300 for a choice that
  // stops at 255. A line of spaces is not an empty line and fails, and an unknown key still needs
  // a number after its '='.
  const TCase cases[] = {
    {{}, InOut},
    {{"[SOIL]"}, InOut},
    {{"[SOIL]", "Clay"}, InOut},
    {{"[SOIL]", "Clay", "SoilPhi=10"}, InOut},
    {{"[SOIL]", "Clay", "SoilPhi=10", "", ""}, InOut},
    {{"[SOIL]", "Clay", "[END OF SOIL"}, Convert}, // a line without '=' holds no number
    {Block({"SoilPhi=nan"}), Convert},
    {Block({"SoilPhi=inf"}), Convert},
    {Block({"SoilPhi=-INF"}), Convert},
    {Block({"SoilPhi=0x10"}), Convert},
    {Block({"SoilPhi=1.5abc"}), Convert},
    {Block({"SoilPhi=1.5 2"}), Convert},
    {Block({"SoilPhi=1e999"}), Convert},
    {Block({"SoilPhi="}), Convert},
    {Block({"SoilPhi"}), Convert},
    {Block({"   "}), Convert},
    {Block({"SoilNoSuchKey=abc"}), Convert},
    {Block({"SoilColor=1e20"}), Range},
    {Block({"SoilSoilType=300"}), Range},
    {Block({"SoilUseTension=-1e400"}), Convert},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Lines.join(" | ").toStdString());
    TKSoil soil;
    try
    {
      ReadLines(soil, c.Lines);
      ADD_FAILURE() << "no error";
    }
    catch (const EInOutError& e)
    {
      EXPECT_EQ(c.Error, InOut) << e.Message().toStdString();
    }
    catch (const EConvertError& e)
    {
      EXPECT_EQ(c.Error, Convert) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QLatin1String("block, line 3"))) << e.Message().toStdString();
    }
    catch (const ESoilRangeError& e)
    {
      EXPECT_EQ(c.Error, Range) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QLatin1String("block, line 3"))) << e.Message().toStdString();
    }
  }

  // Values read before the bad line stay; nothing after it is taken.
  TKSoil soil;
  // Reading is not undone on an error: 12 is kept, and 5 is never reached, so SoilGamDry stays at
  // its default 0.01. A caller that catches the error holds a partly read soil.
  EXPECT_THROW(ReadLines(soil, Block({"SoilPhi=12", "SoilCohesion=x", "SoilGamDry=5"})), EConvertError);
  EXPECT_DOUBLE_EQ(soil.Phi(), 12);
  EXPECT_DOUBLE_EQ(soil.GamDry(), 0.01);

  // Within a list the block's read error becomes the list's input-file error.
  TKSoil listed;
  TKTextReader reader = TKTextReader::FromLines({"[SOIL]", "Clay"});
  int version = 0;
  try
  {
    // The block stops after its name, where Read alone raises EInOutError; the wrapper turns that
    // into one general message without a line number.
    ReadObjectChecked(listed, reader, version);
    ADD_FAILURE() << "no error";
  }
  catch (const EKError& e)
  {
    EXPECT_EQ(e.Message(), QStringLiteral("InputFile ReadError"));
  }
}
