/*
 * Checks the global soil parameter catalogue against literal expectations: order, kinds, ranges,
 * choice lists, texts and lifetime. The fixture starts the foundation units, creates the catalogue
 * once for the suite and reads it through P(), so its tests do not depend on each other. Tests
 * that walk the catalogue look for rules that hold per kind, while tables of cases pin single
 * rows. The later tests outside the fixture fill a catalogue of their own or let a startup
 * sequence create and free the global one. A deliberate change to the catalogue needs the matching
 * counts and rows changed here too.
 */
#include "KnSoilParameters.h"

#include "KnSoilStartup.h"
#include "KnStartup.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace
{
constexpr int Dutch = 0;
constexpr int English = 1;

// One catalogue serves the whole suite. That works because P() hands it out as const, so a test
// does not leave a changed row behind for the next.
class KnSoilParametersTest : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    Foundation = std::make_unique<TKStartupSequence>();
    AddFoundationStartup(*Foundation);
    Foundation->Initialize();
    CreateGlobalSoilParameters();
  }
  static void TearDownTestSuite()
  {
    // Teardown reverses the setup: the catalogue goes first, while the foundation it was created
    // on still exists.
    FreeGlobalSoilParameters();
    Foundation.reset();
  }

  static const TKSoilParameters& P() { return GlobalSoilParameters(); }
  static QString NameAt(int index) { return P().Data(index).Name; }

  // Keeps the stored order instead of sorting, since the order itself is under test:
  // SoilPreconIsotacheType gives 1, 3, 2. SetInfo() is dereferenced unchecked, so the name must
  // belong to a parameter of kind set.
  static std::vector<int> Codes(const QString& name)
  {
    std::vector<int> codes;
    for (const TParameterSetInfoTypeItem& item : *P().GetInfoPointer(name).SetInfo())
      codes.push_back(item.Code);
    return codes;
  }
  // The English caption of the choice that the default ordinal selects.
  static QString DefaultChoiceCaption(const QString& name)
  {
    const int ordinal = P().GetDefaultInt(name);
    const TParameterSetInfoType& choices = *P().GetInfoPointer(name).SetInfo();
    // For this parameter the ordinal is a position in the list. Its codes run 1, 3, 2, so ordinal
    // 1 is the second choice with code 3, and the rule code = ordinal + 1 used below would pick
    // the third choice instead. at() throws if the ordinal lies outside the list.
    if (name == QLatin1String("SoilPreconIsotacheType"))
      return choices.at(size_t(ordinal)).Captions.Text(English);
    // Elsewhere the choice is found by code, not by position. SoilSoilType has default 2, so code
    // 3 is searched and gives "Loam"; ordinal 6 would find code 7 although that choice stands
    // sixth in the list.
    for (const TParameterSetInfoTypeItem& item : choices)
      if (item.Code == ordinal + 1)
        return item.Captions.Text(English);
    // Reached when the codes have a gap at the ordinal, as for ordinal 5 of SoilSoilType, which
    // would need code 6. The text lets a test report the bad default instead of failing on an
    // index.
    return QStringLiteral("<no choice>");
  }

  static inline std::unique_ptr<TKStartupSequence> Foundation;
};

// Digits after the '.' of a plain number text, the exponent left out ("1.0e-3" has 1).
int DecimalsOf(const QString& text)
{
  const qsizetype point = text.indexOf(u'.');
  // A text without a point, such as "1e8", has no decimals; "0.00001" gives 5.
  if (point < 0)
    return 0;
  int digits = 0;
  for (qsizetype i = point + 1; i < text.size() && text[i].isDigit(); ++i)
    ++digits;
  return digits;
}
} // namespace

TEST_F(KnSoilParametersTest, HoldsAllParametersInOrderWithUniqueNames)
{
  ASSERT_EQ(P().Count(), 310);
  EXPECT_EQ(NameAt(0), "SoilName");
  EXPECT_EQ(NameAt(309), "SoilHorizontalBehaviourType");
  for (int i = 0; i < P().Count(); ++i)
  {
    EXPECT_TRUE(NameAt(i).startsWith(QLatin1String("Soil"))) << NameAt(i).toStdString();
    // Looking a name up must lead back to its own index. If two rows had the same name, the lookup
    // could answer just one of the two indices, so this also proves the names unique.
    EXPECT_EQ(P().IndexOf(NameAt(i)), i) << NameAt(i).toStdString();
  }
  EXPECT_EQ(P().IndexOf("SoilPermeabilityVer m/s"), 118);
  EXPECT_EQ(P().IndexOf("SoilStdPermeabilityVer m/s"), 182);
  // Lookup is case-sensitive. IndexOf answers an unknown name with -1, whereas GetDefaultText
  // throws.
  EXPECT_EQ(P().IndexOf("soilgamdry"), -1);
  EXPECT_THROW(P().GetDefaultText("SoilUnknown"), EParameterError);
}

TEST_F(KnSoilParametersTest, CountsKindsHiddenMarksAndTexts)
{
  std::map<int, int> kinds;
  int hidden = 0;
  int withoutTexts = 0;
  int hiddenWithoutTexts = 0;
  for (int i = 0; i < P().Count(); ++i)
  {
    const TParameterData& data = P().Data(i);
    ++kinds[P().GetKind(data.Name)];
    ASSERT_LE(data.Flag, SoilParameterHiddenFlag) << data.Name.toStdString();
    hidden += data.Flag == SoilParameterHiddenFlag;
    if (!data.TextsSet)
    {
      ++withoutTexts;
      hiddenWithoutTexts += data.Flag == SoilParameterHiddenFlag;
    }
  }
  // The six counts add up to 310, the size of the catalogue, so a parameter that changes kind
  // shows up in two of them.
  const std::map<int, int> expected = {
    {ParameterKindInteger, 10}, {ParameterKindFixed, 156}, {ParameterKindExponent, 58},
    {ParameterKindBoolean, 21}, {ParameterKindString, 3},  {ParameterKindSet, 62},
  };
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(hidden, 93);
  // 74 rows without texts less 34 hidden ones leaves 40 shown, the number of names listed in
  // ShownParametersWithoutTextsShowPlaceholders.
  EXPECT_EQ(withoutTexts, 74);
  EXPECT_EQ(hiddenWithoutTexts, 34);
}

TEST_F(KnSoilParametersTest, FixedDefaultsLieInTheirRangeAndPrecision)
{
  int fixed = 0;
  for (int i = 0; i < P().Count(); ++i)
  {
    const QString name = NameAt(i);
    if (P().GetKind(name) != ParameterKindFixed)
      continue;
    ++fixed;
    SCOPED_TRACE(name.toStdString());
    const double minimum = P().GetMinFloat(name);
    const double maximum = P().GetMaxFloat(name);
    const double def = P().GetDefaultFloat(name);
    EXPECT_LE(minimum, def);
    EXPECT_LE(def, maximum);
    // A bound or default with more decimals than its format could not be shown exactly. SoilGamDry
    // has format 12.2f, so "100.00" with two decimals just fits.
    for (const QString& text : {P().GetMinText(name), P().GetMaxText(name), P().GetDefaultText(name)})
      EXPECT_LE(DecimalsOf(text), P().GetDecimals(name)) << text.toStdString();
    EXPECT_NO_THROW(P().CheckRange(name));
  }
  // Without this count the test would also pass if no parameter were recognised as fixed.
  EXPECT_EQ(fixed, 156);
}

TEST_F(KnSoilParametersTest, BooleansAndStringsHaveNoRange)
{
  for (int i = 0; i < P().Count(); ++i)
  {
    const QString name = NameAt(i);
    const int kind = P().GetKind(name);
    if (kind != ParameterKindBoolean && kind != ParameterKindString && kind != ParameterKindSet)
      continue;
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(P().GetMinText(name).isEmpty());
    EXPECT_TRUE(P().GetMaxText(name).isEmpty());
    if (kind == ParameterKindBoolean)
    {
      EXPECT_TRUE(P().GetDefaultText(name) == "0" || P().GetDefaultText(name) == "1");
    }
    if (kind == ParameterKindString)
    {
      EXPECT_TRUE(P().GetDefaultText(name).isEmpty());
    }
  }
  EXPECT_EQ(P().GetFormatString("SoilName"), "s");
  EXPECT_TRUE(P().GetInfoPointer("SoilName").IsNull());
  for (const char* name : {"SoilStressTableName", "SoilBondStressTableName"})
  {
    EXPECT_EQ(P().GetFormatString(name), "25s");
    EXPECT_EQ(P().GetWidth(name), 25);
    EXPECT_NE(P().GetInfoPointer(name).StringInfo(), nullptr);
  }
  EXPECT_NE(P().GetInfoPointer("SoilStressTableName").StringInfo(),
            P().GetInfoPointer("SoilBondStressTableName").StringInfo());
}

TEST_F(KnSoilParametersTest, EnumerationsHaveTheirChoicesCodesAndDefaults)
{
  struct TCase
  {
    const char* Name;
    int Default;
    std::vector<int> Codes;
    const char* DefaultCaption;
  };
  // The rows for distributions show the ordinal rule: codes are 1, 3, 4, so default 2 leads to
  // code 3, "Normal", and default 3 to code 4, "Log normal".
  const TCase cases[] = {
    {"SoilSoilType", 2, {1, 2, 3, 4, 5, 7}, "Loam"},
    {"SoilBelgianSoilType", 2, {1, 2, 3, 4, 5, 6, 7, 8}, "Loam"},
    {"SoilGrainType", 0, {1, 2}, "Fine"},
    {"SoilRestSlope", 0, {1, 2}, "1:2"},
    {"SoilMatStrengthType", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "Default"},
    {"SoilProbInputValues", 0, {1, 2, 3}, "Default"},
    {"SoilMaxConeResistType", 0, {1, 2}, "Standard"},
    {"SoilPreconsolidationType", 0, {1, 2, 3}, "Overconsolidation ratio"},
    {"SoilPreconIsotacheType", 0, {1, 3, 2}, "Overconsolidation ratio"},
    {"SoilPreconKoppejanType", 0, {1, 2, 3}, "Overconsolidation ratio"},
    {"SoilMatType", 2, {1, 2, 3}, "Creeping"},
    {"SoilPermType", 0, {1, 2, 3}, "Constant"},
    {"SoilStorageType", 0, {1, 2, 3}, "Vertical consolidation coefficient"},
    {"SoilLambdaType", 0, {1, 2, 3}, "Manual"},
    {"SoilHorizontalBehaviourType", 2, {1, 2, 3, 4}, "Elastic"},
    {"SoilDistribution", 2, {1, 3, 4}, "Normal"},
    {"SoilDistPermeabKx", 3, {1, 3, 4}, "Log normal"},
    {"SoilDistCohesion", 3, {1, 3, 4}, "Log normal"},
    {"SoilDistPn", 3, {1, 3, 4}, "Log normal"},
    {"SoilDistGamDry", 2, {1, 3, 4}, "Normal"},
    {"SoilDistPOP", 2, {1, 3, 4}, "Normal"},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    // Must hold before the calls below, because Codes and DefaultChoiceCaption dereference the
    // choice list.
    ASSERT_EQ(P().GetKind(c.Name), ParameterKindSet);
    EXPECT_EQ(P().GetDefaultInt(c.Name), c.Default);
    EXPECT_EQ(Codes(c.Name), c.Codes);
    EXPECT_EQ(DefaultChoiceCaption(c.Name), c.DefaultCaption);
  }
  // Codes with a gap leave ordinal 5 of the soil type without a choice; code 7 is ordinal 6.
  EXPECT_EQ(P().GetInfoPointer("SoilSoilType").SetInfo()->back().Captions.Text(English), "Sandy loam");
  // The preconsolidation choices carry their own Dutch captions.
  const TParameterSetInfoType& precon = *P().GetInfoPointer("SoilPreconIsotacheType").SetInfo();
  EXPECT_EQ(precon[0].Captions.Text(Dutch), "Overconsolidatie ratio (OCR)");
  EXPECT_EQ(precon[1].Captions.Text(English), "Preconsolidation pressure");
  EXPECT_EQ(precon[1].Captions.Text(Dutch), "Grensspanning");
  EXPECT_EQ(precon[2].Captions.Text(Dutch), "Pre-overburden pressure");
}

TEST_F(KnSoilParametersTest, EveryEnumerationHasARecordAndAValidDefault)
{
  // Records are compared by address, so two lists with equal contents still count as two. users
  // collects the names per record in catalogue order.
  std::set<const TParameterSetInfoType*> records;
  std::map<const TParameterSetInfoType*, QStringList> users;
  int distributions = 0;
  for (int i = 0; i < P().Count(); ++i)
  {
    const QString name = NameAt(i);
    if (P().GetKind(name) != ParameterKindSet)
      continue;
    SCOPED_TRACE(name.toStdString());
    const TParameterSetInfoType* setInfo = P().GetInfoPointer(name).SetInfo();
    ASSERT_NE(setInfo, nullptr);
    ASSERT_FALSE(setInfo->empty());
    records.insert(setInfo);
    users[setInfo].append(name);
    EXPECT_NE(DefaultChoiceCaption(name), "<no choice>");
    if (name.startsWith(QLatin1String("SoilDist")))
    {
      ++distributions;
      ASSERT_EQ(setInfo->size(), 3u);
      EXPECT_EQ((*setInfo)[0].Captions.Text(English), "None");
      EXPECT_EQ((*setInfo)[1].Captions.Text(English), "Normal");
      EXPECT_EQ((*setInfo)[2].Captions.Text(English), "Log normal");
      EXPECT_EQ((*setInfo)[0].Captions.Text(Dutch), "Geen");
      EXPECT_EQ((*setInfo)[1].Captions.Text(Dutch), "Normaal");
      EXPECT_EQ((*setInfo)[2].Captions.Text(Dutch), "Log normaal");
    }
  }
  EXPECT_EQ(distributions, 47);
  // 62 enumerations share 58 records: the five names below use one together, and the other 57 have
  // one each.
  EXPECT_EQ(records.size(), 58u);
  const QStringList shared = {"SoilDistDiameterD70", "SoilDistWhitesConstant", "SoilDistBeddingAngle",
                              "SoilDistPermeabKx", "SoilDistribution"};
  EXPECT_EQ(users[P().GetInfoPointer("SoilDistDiameterD70").SetInfo()], shared);
  // The three preconsolidation enumerations each keep a record of their own.
  EXPECT_EQ(users[P().GetInfoPointer("SoilPreconKoppejanType").SetInfo()],
            QStringList{"SoilPreconKoppejanType"});
}

TEST_F(KnSoilParametersTest, ShownParametersWithoutTextsShowPlaceholders)
{
  const QSet<QString> expected = {
    "SoilPreconsolidationType", "SoilStdGamDry", "SoilStdGamWet", "SoilStdPriCompIndex",
    "SoilStdSecCompIndex", "SoilStdSecCompRate", "SoilStdOCR", "SoilStdPermeabilityVer",
    "SoilStdPermeabilityVer m/s", "SoilDistGamDry", "SoilDistGamWet", "SoilDistCv", "SoilDistdPc",
    "SoilDistPriCompIndex", "SoilDistSecCompIndex", "SoilDistSecCompRate", "SoilDistOCR",
    "SoilDistPermeabilityVer", "SoilDistPermeabilityHor", "SoilDistPermeabilityHorFactor",
    "SoilDistPorosity", "SoilDistCapillaryHeight", "SoilDistInitialVoidRatio",
    "SoilDistPermeabilityStrainFactor", "SoilDistPermeabilityStrainModulus", "SoilDistLimitStress",
    "SoilDistCp", "SoilDistCp1", "SoilDistCs", "SoilDistCs1", "SoilDistAp", "SoilDistAsec",
    "SoilDistCar", "SoilDistCa", "SoilDistRRatio", "SoilDistCRatio", "SoilDistSRatio",
    "SoilDistCrIndex", "SoilDistCcIndex", "SoilDistCswIndex"};
  QSet<QString> shownWithoutTexts;
  // Both conditions matter: hidden parameters without texts exist as well, 34 of them, and are
  // left out here.
  for (int i = 0; i < P().Count(); ++i)
    if (!P().TextsSet(i) && P().Data(i).Flag == 0)
      shownWithoutTexts.insert(NameAt(i));
  EXPECT_EQ(shownWithoutTexts, expected);
  for (const QString& name : expected)
  {
    EXPECT_EQ(P().GetCaption(name, English), "N??" + name + "??");
    EXPECT_EQ(P().GetUnit(name, Dutch), "U??" + name + "??");
    EXPECT_EQ(P().GetDescription(name, English), "");
  }
}

TEST_F(KnSoilParametersTest, SpotChecksRowsFieldByField)
{
  struct TCase
  {
    const char* Name;
    int Index;
    const char* Format;
    const char* Minimum;
    const char* Maximum;
    const char* Default;
    bool Hidden;
    const char* Caption;
    const char* Unit;
    const char* Description;
  };
  // The rows mix shown and hidden parameters, several formats, and two that answer placeholder
  // texts. Spelling counts: "1e8" and "1E6" both occur and must come back as they are.
  const TCase cases[] = {
    {"SoilColor", 1, "12d", "0", "0", "0", false, "Color", "", ""},
    {"SoilGamDry", 9, "12.2f", "0.01", "100.00", "0.01", false, "Gamma-@unsat", "kN/m³",
     "Total unit weight above phreatic level (generally unsaturated)"},
    {"SoilGamDryLow", 10, "12.2f", "0.01", "100.00", "0.01", true, "Gamma-@unsat", "kN/m³",
     "Total unit weight above phreatic level (generally unsaturated)"},
    {"SoilDiameterD60", 27, "9.5f", "0.00001", "1000.0", "0.200", false, "Particle@ diameter@ D60", "µm", ""},
    {"SoilStdDiameterD70", 30, "12.4f", "0", "1e8", "0", false, "Standard devation@Particle diameter D70", "µm", ""},
    {"SoilYieldStressTableX", 73, "12.3f", "-1e99", "1e99", "0.000", true, "X co-ordinate", "m", ""},
    {"SoilMaxConeResist", 85, "12.2f", "0", "1E6", "0", false, "Maximum@ cone@ resistance", "MPa", ""},
    {"SoilPermeabKx", 114, "6.2e", "1e-12", "1000", "1.0e-3", false, "Permeability@ Kx", "m/s", ""},
    {"SoilPermeabilityVer m/s", 118, "4.2e", "1e-13", "1e3", "5e-7", true, "N??SoilPermeabilityVer m/s??",
     "U??SoilPermeabilityVer m/s??", ""},
    {"SoilDistPOP", 216, "t", "", "", "2", false, "Distribution@ POP", "-", "Distribution pre-overburden pressure (POP)"},
    {"SoilCorCpCp1", 239, "5.2f", "-1", "1", "0", true, "N??SoilCorCpCp1??", "U??SoilCorCpCp1??", ""},
    {"SoilCa", 266, "12.7f", "0", "10", "1", false, "Ca", "-",
     "Ca relates the linear strain (referred to the initial height) to the logarithm of time during virgin loading"},
    {"SoilKb0", 291, "6.2e", "0.01", "1E10", "1E4", true, "Upper@ k0", "kN/m³", ""},
    {"SoilElasticity", 307, "6.2e", "100", "1E10", "1000", true, "Elasticity", "kN/m2", "Elasticity"},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(P().IndexOf(c.Name), c.Index);
    EXPECT_EQ(P().GetFormatString(c.Name), c.Format);
    EXPECT_EQ(P().GetMinText(c.Name), c.Minimum);
    EXPECT_EQ(P().GetMaxText(c.Name), c.Maximum);
    EXPECT_EQ(P().GetDefaultText(c.Name), c.Default);
    EXPECT_EQ(P().GetFlag(c.Name), c.Hidden ? SoilParameterHiddenFlag : 0);
    EXPECT_EQ(P().GetCaption(c.Name, English), QString::fromUtf8(c.Caption));
    EXPECT_EQ(P().GetUnit(c.Name, English), QString::fromUtf8(c.Unit));
    EXPECT_EQ(P().GetDescription(c.Name, English), QString::fromUtf8(c.Description));
  }
  // The plain caption drops the @ mark that the normal caption keeps.
  EXPECT_EQ(P().GetCaptionPlain("SoilGamDry", English), "Gamma-unsat");
  EXPECT_EQ(P().GetCaption("SoilGamDry", Dutch), "Gamma-@onverz");
  EXPECT_DOUBLE_EQ(P().GetMaxFloat("SoilKb0"), 1e10);
  EXPECT_EQ(P().FormatValueDot("SoilGamDry", 17.5), "17.50");
}

TEST_F(KnSoilParametersTest, DefaultElasticityTakesItsTextsFromTheLanguageRepository)
{
  const TParameterData& data = P().Data(P().IndexOf("SoilDefaultElasticity"));
  EXPECT_TRUE(data.TextsSet);
  EXPECT_EQ(data.CaptionKey, "SoilDefaultElasticity");
  EXPECT_EQ(data.UnitKey, "SoilDefaultElasticity");
  EXPECT_EQ(data.DescriptionKey, "SoilDefaultElasticity");
  // No language file is loaded, so the repository answers its placeholder.
  EXPECT_EQ(P().GetCaption("SoilDefaultElasticity", English), "---");
  EXPECT_EQ(P().GetUnit("SoilDefaultElasticity", English), "---");
}

TEST(KnSoilParametersAdding, SetWithoutRecordIsRefusedButKept)
{
  TKSoilParameters parameters;
  try
  {
    // The error is raised although the row is stored, as the lookup after the catch shows. A
    // caller that handles the error finds the name already in the catalogue.
    parameters.AddWithInfo("SoilOdd", "0", "t", nullptr);
    FAIL() << "expected EParameters";
  }
  catch (const EParameters& e)
  {
    EXPECT_EQ(e.Message(), "Parameter SoilOdd of type set must have an infopointer");
  }
  EXPECT_EQ(parameters.IndexOf("SoilOdd"), 0);
  // A string record is no choice list either.
  const TParameterStringInfoType info;
  EXPECT_THROW(parameters.AddWithInfo("SoilOdder", "0", "t", &info), EParameters);
}

TEST(KnSoilParametersAdding, DistributionFormsFillTheirRecord)
{
  TKSoilParameters parameters;
  // Starts with a stray entry, code 9, to show that filling the record replaces its contents:
  // three entries must remain, not four.
  TParameterSetInfoType normal{{9, {}}};
  TParameterSetInfoType logNormal;
  parameters.AddDistributionNormal(normal, "SoilDistA");
  parameters.AddDistributionLogNormal(logNormal, "SoilDistB");
  EXPECT_EQ(parameters.GetDefaultInt("SoilDistA"), 2);
  EXPECT_EQ(parameters.GetDefaultInt("SoilDistB"), 3);
  // The catalogue keeps the address of the caller's record and no copy, so the record has to live
  // as long as the parameter is used.
  EXPECT_EQ(parameters.GetInfoPointer("SoilDistA").SetInfo(), &normal);
  ASSERT_EQ(normal.size(), 3u);
  EXPECT_EQ(normal[0].Code, 1);
  EXPECT_EQ(normal[2].Code, 4);
  EXPECT_EQ(logNormal.size(), 3u);
  EXPECT_THROW(parameters.AddDistributionNormal(normal, "SoilDistA"), EParameterError);
}

TEST(KnSoilParametersStartup, TheSoilStartupFillsAndFreesTheCatalogue)
{
  {
    // The inner block is needed: leaving it destroys the sequence, and that is what frees the
    // catalogue checked after it.
    TKStartupSequence sequence;
    AddFoundationStartup(sequence);
    AddSoilStartup(sequence);
    ASSERT_NO_THROW(sequence.Initialize());
    ASSERT_TRUE(HasGlobalSoilParameters());
    EXPECT_EQ(GlobalSoilParameters().Count(), 310);
  }
  EXPECT_FALSE(HasGlobalSoilParameters());
  // After the release the accessor throws instead of returning a reference to a freed object.
  EXPECT_THROW(GlobalSoilParameters(), EKError);
}
