/*
 * Checks the catalogue of geometry parameters that start-up fills, and the list that maps object
 * addresses to one another. The catalogue tests read the global instance and compare its rows,
 * texts and choice list with literal tables. The start-up test builds and destroys its own
 * sequence, because the catalogue exists from Initialize until that sequence goes out of scope.
 */
#include "KnGeometryParameters.h"
#include "KnGeometryTestUtils.h"
#include "KnKeyValueList.h"

#include <QStringList>

namespace
{
// Language indices as the text getters take them. They are not consecutive: French is 3.
constexpr int Dutch = 0;
constexpr int English = 1;
constexpr int French = 3;

using KnGeometryParametersTest = KnGeometryTest;

TEST_F(KnGeometryParametersTest, StartUpFillsTheFourteenParametersInOrder)
{
  const TKGeometryParameters& p = GlobalGeometryParameters();
  // Limits and defaults are kept as text, so the comparison is literal and "0.0" differs from "0".
  struct TExpected
  {
    const char* Name;
    const char* Format;
    const char* Min;
    const char* Max;
    const char* Default;
  };
  // The order matters, since row i is compared with Data(i). A parameter added to the catalogue
  // needs its row at the same place here.
  const std::vector<TExpected> expected = {
    {"XRDCoordinate", "12.3f", "-10000000.0", "10000000.0", "0.0"},
    {"YRDCoordinate", "12.3f", "-10000000.0", "10000000.0", "0.0"},
    {"ZCoordinate", "12.3f", "-10000000.0", "10000000.0", "0.0"},
    {"LCoordinate", "12.3f", "-10000000.0", "10000000.0", "0.0"},
    {"PointIndex", "4d", "0", "1001", "0"},
    {"LayerIndex", "3d", "0", "100", "0"},
    {"MaterialName", "s", "", "", ""},
    {"PLAtTop", "4d", "-90", "99", "0"},
    {"PLAtBottom", "4d", "-90", "99", "0"},
    {"LayerUseProbDefaults", "b", "", "", "1"},
    {"LayerStandardDeviation", "12.3f", "0", "10", "0"},
    {"LayerDistribution", "t", "", "", "0"},
    {"1DLayerTopLevel", "12.3f", "-10000", "10000", "0"},
    {"1DBottomLevel", "12.3f", "-10000", "10000", "0"},
  };
  // Stops the test on a wrong count, because the loop would otherwise index past the expected
  // rows.
  ASSERT_EQ(p.Count(), int(expected.size()));
  for (int i = 0; i < p.Count(); ++i)
  {
    const TParameterData& data = p.Data(i);
    SCOPED_TRACE(expected[size_t(i)].Name);
    EXPECT_EQ(data.Name, QLatin1String(expected[size_t(i)].Name));
    EXPECT_EQ(data.FormatString, QLatin1String(expected[size_t(i)].Format));
    EXPECT_EQ(data.Minimum, QLatin1String(expected[size_t(i)].Min));
    EXPECT_EQ(data.Maximum, QLatin1String(expected[size_t(i)].Max));
    EXPECT_EQ(data.Default, QLatin1String(expected[size_t(i)].Default));
  }
  // The typed getters convert the default text: "1" reads as true, and "0" as 0.0 or 0.
  EXPECT_TRUE(p.GetDefaultBool("LayerUseProbDefaults"));
  EXPECT_EQ(p.GetDefaultFloat("LayerStandardDeviation"), 0.0);
  EXPECT_EQ(p.GetDefaultInt("LayerDistribution"), 0);
}

TEST_F(KnGeometryParametersTest, CaptionsUnitsAndDescriptionsComeFromTheirRows)
{
  const TKGeometryParameters& p = GlobalGeometryParameters();
  EXPECT_EQ(p.GetCaption("XRDCoordinate", English), "X Co-ordinate");
  EXPECT_EQ(p.GetUnit("ZCoordinate", English), "m");
  EXPECT_EQ(p.GetDescription("1DBottomLevel", English), "1D Geometry Bottom Level");
  // The French caption of this parameter is the English text.
  EXPECT_EQ(p.GetCaption("1DLayerTopLevel", French), "1D Geometry Layer Top Level");
  // The @ inside a caption is returned as stored; the getter neither removes nor replaces it.
  EXPECT_EQ(p.GetCaption("PointIndex", English), "Point@Number");
  EXPECT_EQ(p.GetCaption("PLAtBottom", Dutch), "Pl-line@at bottom");
  EXPECT_EQ(p.GetCaption("MaterialName", English), "Material@name");
  EXPECT_EQ(p.GetCaption("MaterialName", Dutch), "Materiaal@naam");
  EXPECT_EQ(p.GetCaption("MaterialName", French), QString::fromUtf8("Nom du@matériau"));
  // The probabilistic layer parameters have no texts.
  EXPECT_EQ(p.GetCaption("LayerStandardDeviation", English), "N??LayerStandardDeviation??");
}

TEST_F(KnGeometryParametersTest, TheDistributionChoiceListHasFiveEntriesOfWhichTwoAreFilled)
{
  const TParameterSetInfoType* choices = GlobalGeometryParameters().GetInfoPointer("LayerDistribution").SetInfo();
  // Both checks must stop the test, as the loop dereferences the pointer and reads five entries.
  ASSERT_NE(choices, nullptr);
  ASSERT_EQ(choices->size(), 5u);
  // The code of a choice is not its position: "Normal" has code 3 at index 2. Unfilled entries
  // carry code 0 and an empty caption.
  const std::vector<int> codes = {1, 0, 3, 0, 0};
  const QStringList captions = {"None", "", "Normal", "", ""};
  for (size_t i = 0; i < 5; ++i)
  {
    EXPECT_EQ((*choices)[i].Code, codes[i]);
    EXPECT_EQ((*choices)[i].Captions.Text(French), captions[int(i)]);
  }
}

TEST(KnGeometryStartup, FreesTheCatalogueAtShutDown)
{
  {
    // Foundation steps are added before the geometry steps, and nothing runs until Initialize.
    // Leaving the inner block destroys the sequence, which is what frees the catalogue.
    TKStartupSequence sequence;
    AddFoundationStartup(sequence);
    AddGeometryStartup(sequence);
    sequence.Initialize();
    EXPECT_TRUE(sequence.Names().contains("KnGeometryParameters"));
    EXPECT_TRUE(HasGlobalGeometryParameters());
  }
  // After shut-down, access throws instead of handing out a dangling reference; the Has function
  // asks without throwing.
  EXPECT_FALSE(HasGlobalGeometryParameters());
  EXPECT_THROW(GlobalGeometryParameters(), EKError);
}

TEST(KnKeyValueList, MapsByIdentityReplacesAndRemovesPairs)
{
  // Keys and values are local objects, so the list must not delete what it points to.
  TKGeometryPoint key1, key2, value1, value2;
  TKKeyValueList list;
  list.SetValue(&key1, nullptr); // absent key without value: nothing
  EXPECT_EQ(list.Count(), 0);

  list.SetValue(&key1, &value1);
  list.SetValue(&key2, &value2);
  EXPECT_EQ(list.GetValue(&key1), &value1);
  // Setting an existing key replaces its value, so the count stays at 2.
  list.SetValue(&key1, &value2);
  EXPECT_EQ(list.GetValue(&key1), &value2);
  EXPECT_EQ(list.Count(), 2);

  // A null value removes the pair. Null therefore cannot be stored, and GetValue returning null
  // means that the key is absent.
  list.SetValue(&key1, nullptr);
  EXPECT_EQ(list.GetValue(&key1), nullptr);
  EXPECT_EQ(list.GetValue(&key2), &value2);
  EXPECT_EQ(list.Count(), 1);
  // An equal object at another address is another key.
  TKGeometryPoint likeKey2;
  EXPECT_EQ(list.GetValue(&likeKey2), nullptr);
}
} // namespace
