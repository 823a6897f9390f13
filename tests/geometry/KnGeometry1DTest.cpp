/*
 * Tests the one-dimensional soil profile: its layers, the text block it is written to and read
 * from, its copying, and the import of a fixed-size layer table. The fixture starts the
 * foundation, soil and geometry parts and sets the language before a test body runs. Many tests
 * start from the same two-layer profile and compare its written lines before and after an action,
 * so those lines act as a snapshot of the profile. The import tests build on the same fixture and
 * add a generator for layer tables.
 */
#include "KnGeometry1D.h"
#include "KnGeometryConstants.h"
#include "KnGeometryTestUtils.h"
#include "KnSoil.h"
#include "KnSoilList.h"
#include "KnSoilStartup.h"
#include "KnTestUtils.h"
#include "KnTextFile.h"

#include <QStringList>

namespace
{
class KnGeometry1DTest : public testing::Test
{
protected:
  void SetUp() override
  {
    AddFoundationStartup(FSequence);
    AddSoilStartup(FSequence);
    AddGeometryStartup(FSequence);
    FSequence.Initialize();
  }

  // Layers "Sand" at 1.5 and "Clay" at -2.25 above a bottom at -8, with PL lines and values.
  static void FillTwoLayers(TKGeometry1DBase& profile)
  {
    // The count must grow first, because setting layer 1 of a new one-layer profile is a range
    // error. An added layer starts with zeros, unlike the first layer, whose third value starts at
    // 1.
    profile.SetLayerCount(2);
    profile.SetTopLevel(0, 1.5);
    profile.SetMaterialName(0, "Sand");
    profile.SetTopLevel(1, -2.25);
    profile.SetMaterialName(1, "Clay");
    profile.SetBottomLevel(-8);
    profile.SetPLAtTop(0, 1);
    profile.SetPLAtBottom(0, 2);
    profile.SetLayerValue1(0, 0.5);
    profile.SetLayerValue3(0, 1);
    profile.SetPLAtTop(1, 3);
    profile.SetPLAtBottom(1, 99);
    profile.SetLayerValue2(1, -2.5);
    profile.SetProfileValue1(7);
  }

  // Layer names are not among the written lines, so a test that cares about them has to check them
  // separately.
  static QStringList Written(const TKGeometry1DBase& profile)
  {
    TKTextWriter writer;
    profile.WriteData(writer);
    return writer.Lines();
  }

  static void ReadFrom(TKGeometry1DBase& profile, const QStringList& lines)
  {
    TKTextReader reader = TKTextReader::FromLines(lines, "profile");
    profile.ReadData(reader);
  }

  // Both members exist before SetUp runs, so the language is set by the time the parts are
  // initialized. They are destroyed in reverse order, the language scope first.
  TKStartupSequence FSequence;
  TKTestLanguageScope FEnglish;
};

TEST_F(KnGeometry1DTest, ANewProfileHoldsOneUndeterminedLayerAboveMinusTen)
{
  const TKGeometry1D profile;
  EXPECT_EQ(profile.Name(), "New Profile");
  EXPECT_EQ(profile.GetLayerCount(), 1);
  EXPECT_EQ(profile.Layers()[0].Name, "L0");
  EXPECT_EQ(profile.GetTopLevel(0), 0.0);
  EXPECT_EQ(profile.GetMaterialName(0), "Undetermined");
  EXPECT_EQ(profile.GetBottomLevel(), -10.0);
  EXPECT_EQ(profile.GetBoundaryCount(), 2);
  EXPECT_EQ(profile.GetHighestLevel(), 0.0);
  EXPECT_EQ(profile.GetLowestLevel(), -10.0);
  EXPECT_EQ(profile.GetLayerValue3(0), 1.0);
  EXPECT_EQ(profile.GetPLAtTop(0), 0);
  EXPECT_EQ(profile.RangeLow(), -GeometryUndefinedValue);
  EXPECT_EQ(profile.RangeHigh(), GeometryUndefinedValue);
  EXPECT_EQ(profile.ScaleLow(), -1.0);
  EXPECT_EQ(profile.ScaleHigh(), 1.0);
  EXPECT_FALSE(profile.OpenBottom());
  EXPECT_FALSE(profile.ProfileFlag());
  EXPECT_EQ(profile.ProfileNumber1() + profile.ProfileNumber2() + profile.ProfileNumber3(), 0);
  EXPECT_EQ(profile.SoilList(), nullptr);
}

TEST_F(KnGeometry1DTest, TheUndeterminedMaterialFollowsTheInterfaceLanguage)
{
  TKTestLanguageScope dutch(LanguageDutch);
  EXPECT_EQ(TKGeometry1DBase().GetMaterialName(0), "Onbepaald");
}

TEST_F(KnGeometry1DTest, TopLevelsPushTheBottomDownAndAnOpenBottomDoesNotCount)
{
  TKGeometry1DBase profile;
  // The bottom starts at -10. A top at -12 pushes it down to -12, and raising the top to 3
  // afterwards does not bring it back.
  profile.SetTopLevel(0, -12);
  EXPECT_EQ(profile.GetBottomLevel(), -12.0);
  profile.SetTopLevel(0, 3);
  EXPECT_EQ(profile.GetBottomLevel(), -12.0);

  // An open bottom hides the stored level instead of erasing it: GetBottomLevel gives -1.7e308,
  // while BottomLevel still gives -12. The lowest level is then taken from the layer tops, here 3.
  profile.SetOpenBottom(true);
  EXPECT_EQ(profile.GetBottomLevel(), -1.7e308);
  EXPECT_EQ(profile.GetLowestLevel(), 3.0);
  EXPECT_EQ(profile.GetHighestLevel(), 3.0);
  EXPECT_EQ(profile.BottomLevel(), -12.0);
}

TEST_F(KnGeometry1DTest, BottomsAndBoundariesOfInnerAndLastLayers)
{
  TKGeometry1DBase profile;
  FillTwoLayers(profile);
  // Inner layers have no bottom of their own: the bottom of layer 0 is the top of layer 1.
  // Boundary i is the top of layer i, and the one after the last layer is the profile's bottom, so
  // two layers have boundaries 0 to 2.
  EXPECT_EQ(profile.GetBottomOfLayer(0), -2.25);
  EXPECT_EQ(profile.GetBottomOfLayer(1), -8.0);
  EXPECT_EQ(profile.GetBoundaryLevel(1), -2.25);
  EXPECT_EQ(profile.GetBoundaryLevel(2), -8.0);
  profile.SetBoundaryLevel(1, -3);
  profile.SetBoundaryLevel(2, -9);
  EXPECT_EQ(profile.GetTopLevel(1), -3.0);
  EXPECT_EQ(profile.GetBottomLevel(), -9.0);
  profile.SetBottomOfLayer(0, -4);
  profile.SetBottomOfLayer(1, -11);
  EXPECT_EQ(profile.GetTopLevel(1), -4.0);
  EXPECT_EQ(profile.GetBottomLevel(), -11.0);
  // Four boundaries mean three layers. The new layer gets level 0 and an empty name, not the
  // defaults of a new profile, and its top is not fitted below the layer above.
  profile.SetBoundaryCount(4);
  EXPECT_EQ(profile.GetLayerCount(), 3);
  EXPECT_EQ(profile.GetTopLevel(2), 0.0);
  EXPECT_TRUE(profile.GetMaterialName(2).isEmpty());
}

TEST_F(KnGeometry1DTest, LayerIndexesAndCountsOutsideTheArrayAreRangeErrors)
{
  TKGeometry1DBase profile;
  // With one layer, 0 is the sole valid layer index, while boundary indexes run from 0 to 1.
  EXPECT_THROW(profile.GetTopLevel(1), EGeometryRangeError);
  EXPECT_THROW(profile.SetMaterialName(-1, "x"), EGeometryRangeError);
  EXPECT_THROW(profile.GetBoundaryLevel(2), EGeometryRangeError);
  EXPECT_THROW(profile.SetLayerCount(-1), EGeometryRangeError);
  EXPECT_EQ(profile.GetLayerCount(), 1);
}

TEST_F(KnGeometry1DTest, CopyLayerDataAndResetTouchOnlyPLLinesAndValues)
{
  TKGeometry1DBase profile;
  FillTwoLayers(profile);
  // The zero in the second value of layer 0 is copied as well and replaces the -2.5 of layer 1.
  profile.CopyLayerData(0, 1);
  EXPECT_EQ(profile.GetPLAtTop(1), 1);
  EXPECT_EQ(profile.GetPLAtBottom(1), 2);
  EXPECT_EQ(profile.GetLayerValue1(1), 0.5);
  EXPECT_EQ(profile.GetLayerValue2(1), 0.0);
  EXPECT_EQ(profile.GetTopLevel(1), -2.25);
  EXPECT_EQ(profile.GetMaterialName(1), "Clay");
  profile.ResetLayerData(0);
  EXPECT_EQ(profile.GetPLAtTop(0), 0);
  EXPECT_EQ(profile.GetLayerValue1(0), 0.0);
  EXPECT_EQ(profile.GetLayerValue3(0), 1.0);
}

// A material name with the class, the code and the colour expected for it. Class and code are
// separate numberings: class 0 goes with code 5, and class 1 with code 1.
struct TClassCase
{
  const char* Name;
  int SoilClass;
  int Code;
  TColor Colour;
};

TEST_F(KnGeometry1DTest, MaterialNamesAreClassifiedByTheKeywordStandingFirst)
{
  // The position in the name decides, not the order in which keywords are tested: "zandige klei"
  // gives class 0 and "kleiig zand" class 1. Keywords match inside longer words and in either
  // case. Without a keyword the result is class -1, code 4 and white.
  const std::vector<TClassCase> cases = {
    {"Veen", 2, 3, 0x006BFFF5},
    {"Leem", 4, 2, 0x00CC947C},
    {"Coarse gravel with sand", 3, 6, 0x005007D9},
    {"zandige klei", 0, 5, 0x000CFFEF},
    {"kleiig zand", 1, 1, 0x00A9FFA1},
    {"sandy clay", 0, 5, 0x000CFFEF},
    {"GRIND", 3, 6, 0x005007D9},
    {"Loamy peat", 4, 2, 0x00CC947C},
    {"Rock", -1, 4, 0x00FFFFFF},
    {"", -1, 4, 0x00FFFFFF},
  };
  const TKGeometry1DBase profile;
  for (const TClassCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(profile.ClassifyMaterialName(c.Name), c.SoilClass);
    EXPECT_EQ(profile.SoilTypeCode(c.Name), c.Code);
    EXPECT_EQ(profile.MaterialColour(c.Name), c.Colour);
  }
  TKGeometry1DBase layered;
  FillTwoLayers(layered);
  EXPECT_EQ(layered.ClassifyLayer(1), SoilClassClay);
  EXPECT_EQ(layered.SoilTypeCodeOfLayer(0), 5);
}

TEST_F(KnGeometry1DTest, AProfileWithASoilListTakesTheSoilsColours)
{
  TKSoilList soils;
  auto soil = std::make_unique<TKSoil>();
  soil->SetName("Peat Layer");
  soil->SetColor(0x00123456);
  ASSERT_TRUE(soils.AddSoil(soil));

  TKGeometry1D profile;
  // This type does not fall back on keyword colours. Without a soil list, or for a name the list
  // lacks, the colour is white; names are matched without regard to case.
  EXPECT_EQ(profile.MaterialColour("peat layer"), 0x00FFFFFFu);
  profile.SetSoilList(&soils);
  EXPECT_EQ(profile.MaterialColour("PEAT LAYER"), 0x00123456u);
  EXPECT_EQ(profile.MaterialColour("Sand"), 0x00FFFFFFu);
}

TEST_F(KnGeometry1DTest, WriteDataGivesTheLinesOfBothFormatVersions)
{
  TKGeometry1DBase profile;
  FillTwoLayers(profile);
  // The block opens with the layer count, followed by a level and a material for each layer.
  const QStringList layersAndValues = {
    "2", "        1.500", "Sand", "       -2.250", "Clay",
  };
  // First come the profile value 7, the bottom -8 and two more profile values. Then each layer has
  // five lines: PL line at top, PL line at bottom and three values.
  const QStringList profileValuesAndLayerData = {
    "        7.000", "       -8.000", "        0.000", "        0.000",
    "1", "2", " 5.00000000000000E-0001", " 0.00000000000000E+0000", " 1.00000000000000E+0000",
    "3", "99", " 0.00000000000000E+0000", "-2.50000000000000E+0000", " 0.00000000000000E+0000",
  };
  EXPECT_EQ(Written(profile), layersAndValues + QStringList{"4"} + profileValuesAndLayerData);
  // The flag changes a single line, the format number between the two parts, from 4 to 5.
  profile.SetProfileFlag(true);
  EXPECT_EQ(Written(profile), layersAndValues + QStringList{"5"} + profileValuesAndLayerData);
}

TEST_F(KnGeometry1DTest, ReadDataRestoresEverythingButTheLayerNames)
{
  TKGeometry1DBase source;
  FillTwoLayers(source);
  source.SetProfileFlag(true);
  source.SetLayerName(1, "Second");
  TKGeometry1DBase profile;
  ReadFrom(profile, Written(source));
  EXPECT_EQ(Written(profile), Written(source));
  EXPECT_TRUE(profile.ProfileFlag());
  // Reading leaves the name of an existing layer alone and gives an added layer an empty one, so
  // "Second" is not carried over.
  EXPECT_EQ(profile.Layers()[0].Name, "L0");
  EXPECT_TRUE(profile.Layers()[1].Name.isEmpty());
  EXPECT_EQ(profile.BottomLevel(), -8.0);
}

TEST_F(KnGeometry1DTest, AVersionOneBlockLeavesPLLinesAndValuesAlone)
{
  TKGeometry1DBase profile;
  FillTwoLayers(profile);
  ReadFrom(profile, {"3", "  2.0 rest ignored", "Peat", "-1", "Clay", "-3", "Sand", "1", "0.5", "-20", "0", "0"});
  EXPECT_TRUE(profile.ProfileFlag());
  EXPECT_EQ(profile.GetLayerCount(), 3);
  EXPECT_EQ(profile.GetTopLevel(0), 2.0);
  EXPECT_EQ(profile.GetMaterialName(2), "Sand");
  EXPECT_EQ(profile.GetPLAtTop(0), 1);
  EXPECT_EQ(profile.GetPLAtTop(1), 3);
  EXPECT_EQ(profile.GetPLAtTop(2), 0);
  EXPECT_EQ(profile.GetLayerValue3(2), 0.0);
  EXPECT_EQ(profile.BottomLevel(), -20.0);
  EXPECT_EQ(profile.ProfileValue1(), 0.5);
}

TEST_F(KnGeometry1DTest, BadCountsAndShortInputRaiseAndLeaveTheProfileUnchanged)
{
  TKGeometry1DBase profile;
  FillTwoLayers(profile);
  const QStringList before = Written(profile);
  // The inputs fail at different depths: a negative count, a huge count with lines for one layer,
  // and a block whose last lines lack the third value of layer 0. Even the last must not leave a
  // half-read profile behind.
  const std::vector<QStringList> inputs = {
    {"-1", "4", "0", "0", "0", "0"},
    {"1000000", "1.0", "Sand"},
    {"2", "1.0", "Sand", "0.5", "Clay", "4", "0", "-8", "0", "0", "1", "2", "0", "0"},
  };
  for (const QStringList& input : inputs)
  {
    SCOPED_TRACE(input.join('|').toStdString());
    EXPECT_THROW(ReadFrom(profile, input), EInOutError);
    EXPECT_EQ(Written(profile), before);
  }
  try
  {
    ReadFrom(profile, {"-1"});
    FAIL() << "no error";
  }
  catch (const EInOutError& e)
  {
    EXPECT_EQ(e.Message(), "Negative number of layers -1 (profile, line 1)");
  }
}

TEST_F(KnGeometry1DTest, AssignCopiesLayersAndFieldsButNotLayerNames)
{
  TKGeometry1D source;
  FillTwoLayers(source);
  source.SetName("Boring 1");
  source.SetOpenBottom(true);
  source.SetRangeLow(-5);
  source.SetScaleHigh(3);
  TKSoilList soils;
  source.SetSoilList(&soils);

  TKGeometry1D copy;
  // The target's layer 0 already has a name, which must survive the copy, while the layer added by
  // Assign stays unnamed.
  copy.SetLayerName(0, "Mine");
  copy.Assign(source);
  EXPECT_EQ(copy.Name(), "Boring 1");
  EXPECT_EQ(Written(copy), Written(source));
  EXPECT_EQ(copy.Layers()[0].Name, "Mine");
  EXPECT_TRUE(copy.Layers()[1].Name.isEmpty());
  EXPECT_TRUE(copy.OpenBottom());
  EXPECT_EQ(copy.RangeLow(), -5.0);
  EXPECT_EQ(copy.ScaleHigh(), 3.0);
  // The link to the soil list belongs to the source and is not taken over.
  EXPECT_EQ(copy.SoilList(), nullptr);
}

TEST_F(KnGeometry1DTest, AssignFromAnObjectThatIsNoProfileRaisesAndChangesNothing)
{
  TKGeometry1D profile;
  TKObject other;
  other.SetName("Other");
  EXPECT_THROW(profile.Assign(other), EGeometryInvalidCast);
  EXPECT_EQ(profile.Name(), "New Profile");
}

class KnGeometry1DImportTest : public KnGeometry1DTest
{
protected:
  // Entries 1..Used filled: top 10 - entry, bottom 9 - entry, code 1, name "M<entry>"; the
  // rest unused.
  static std::unique_ptr<TLayerTable> Table(int Used)
  {
    auto table = std::make_unique<TLayerTable>();
    for (int entry = 1; entry <= LayerTableSize; ++entry)
    {
      const size_t i = size_t(entry - 1);
      const bool used = entry <= Used;
      // Unused entries get levels too, so the end of the table has to be found from the code and
      // the name. Entry 3, for example, has top 7 and bottom 6.
      table->TopLevels[i] = 10 - entry;
      table->BottomLevels[i] = 9 - entry;
      table->Codes[i] = used ? 1 : -1;
      table->Names[i] = used ? QStringLiteral("M%1").arg(entry) : QString();
    }
    return table;
  }
};

TEST_F(KnGeometry1DImportTest, TheFirstUnusedEntryEndsTheTable)
{
  TKGeometry1D profile;
  auto table = Table(3);
  table->Codes[4] = -1; // entry 5 has a name, but entry 4 ends the table first
  table->Names[4] = "Later";
  // A PL line set beforehand shows that importing resets the layer data: it is 0 afterwards, and
  // the third value is back at 1.
  profile.SetPLAtTop(0, 4);
  profile.ImportLayers(table.get());
  ASSERT_EQ(profile.GetLayerCount(), 3);
  EXPECT_EQ(profile.GetTopLevel(2), 7.0);
  EXPECT_EQ(profile.GetMaterialName(2), "M3");
  EXPECT_EQ(profile.GetBottomLevel(), 6.0);
  EXPECT_EQ(profile.GetPLAtTop(0), 0);
  EXPECT_EQ(profile.GetLayerValue3(2), 1.0);
}

TEST_F(KnGeometry1DImportTest, AFullTableGivesFiveHundredLayersAndAnEmptyLastEntryOneLess)
{
  TKGeometry1D profile;
  // The last used entry supplies the bottom: 9 - 500 = -491 for a full table and 9 - 499 = -490
  // below. The full table has no unused entry to stop at, so its size must end the loop.
  profile.ImportLayers(Table(500).get());
  EXPECT_EQ(profile.GetLayerCount(), 500);
  EXPECT_EQ(profile.GetBottomLevel(), -491.0);
  profile.ImportLayers(Table(499).get());
  EXPECT_EQ(profile.GetLayerCount(), 499);
  EXPECT_EQ(profile.GetBottomLevel(), -490.0);
}

TEST_F(KnGeometry1DImportTest, ANullTableChangesNothingAndAnEmptyOneEmptiesTheProfile)
{
  TKGeometry1D profile;
  profile.ImportLayers(nullptr);
  EXPECT_EQ(profile.GetLayerCount(), 1);
  // With no used entry there is no new bottom level, so the profile keeps its -10.
  profile.ImportLayers(Table(0).get());
  EXPECT_EQ(profile.GetLayerCount(), 0);
  EXPECT_EQ(profile.GetBottomLevel(), -10.0);
}

TEST_F(KnGeometry1DImportTest, LevelsAreRoundedToThreeDecimals)
{
  TKGeometry1D profile;
  auto table = Table(1);
  // 1.23456 goes up to 1.235. The tie 0.0025, or 2.5 thousandths, goes to the even 0.002, where
  // rounding halves upward would give 0.003.
  table->TopLevels[0] = 1.23456;
  table->BottomLevels[0] = 0.0025;
  profile.ImportLayers(table.get());
  EXPECT_DOUBLE_EQ(profile.GetTopLevel(0), 1.235);
  EXPECT_DOUBLE_EQ(profile.GetBottomLevel(), 0.002);
}
} // namespace
