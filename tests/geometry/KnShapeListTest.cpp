/*
 * Checks the global list of shapes and the single shape it is built from. The list tests run in
 * the geometry fixture and read the built-in shapes by position or by name, while the shape tests
 * work on a local object. The last test runs its own start-up sequence to follow the list from
 * creation to release.
 */
#include "KnGeometryConstants.h"
#include "KnGeometryTestUtils.h"
#include "KnShapeList.h"

#include <functional>

namespace
{
using KnShapeListTest = KnGeometryTest;

// One expected row. Scale holds for both axes, and Commands is only the number of commands, not
// their contents.
struct TBuiltIn
{
  const char* Id;
  double Scale;
  TColor Colour0;
  TColor Colour1;
  int Commands;
};

TEST_F(KnShapeListTest, StartUpMakesTheThirteenBuiltInShapesInOrder)
{
  const std::vector<TBuiltIn> expected = {
    {"PolylinePoint", 1.0, 0x000000, 0, 6}, {"Geometry1D", 4.0, 0x000000, 0, 6},
    {"CPT", 4.0, 0x000000, 0, 5},           {"PictureCPT", 4.0, 0xFF0000, 0, 11},
    {"Boring", 4.0, 0x000000, 0, 4},        {"PictureBoring", 4.0, 0xFF0000, 0, 10},
    {"PictureOther", 4.0, 0xFF0000, 0, 7},  {"Zakbaak", 4.0, 0x000000, 0, 6},
    {"PipingSlitPoint", 5.0, 0, 0xFFFFFF, 3}, {"Peilbuis", 4.0, 0, 0xFFFFFF, 6},
    {"SupportHinge", 5.0, 0x000000, 0, 6},  {"Result", 4.0, 0x000000, 0, 4},
    {"LaneBorder", 1.0, 0x000000, 0, 6},
  };
  const TKShapeList& list = GlobalShapeList();
  // Has to stop the test on a mismatch, because the loop runs over the list's count and would
  // index past the end of a shorter table.
  ASSERT_EQ(list.Count(), int(expected.size()));
  for (int i = 0; i < list.Count(); ++i)
  {
    const TBuiltIn& e = expected[size_t(i)];
    const TKShape& shape = *list.Items(i);
    SCOPED_TRACE(e.Id);
    EXPECT_EQ(shape.Name(), QLatin1String(e.Id));
    EXPECT_EQ(shape.ScaleX(), e.Scale);
    EXPECT_EQ(shape.ScaleY(), e.Scale);
    EXPECT_EQ(shape.Colour(0), e.Colour0);
    EXPECT_EQ(shape.Colour(1), e.Colour1);
    for (int c = 2; c < ShapeColourCount; ++c)
      EXPECT_EQ(shape.Colour(c), 0u);
    EXPECT_EQ(shape.GetCommandCount(), e.Commands);
  }
  // Equal counts in the table don't prove equal drawings, so the pairs that share one are compared
  // command by command.
  EXPECT_EQ(list.Items(0)->Commands(), list.Items(1)->Commands());
  EXPECT_EQ(list.Items(4)->Commands(), list.Items(11)->Commands());
}

TEST_F(KnShapeListTest, PictureCPTAndSupportHingeHoldEveryCommandAsStored)
{
  const TKShapeList& list = GlobalShapeList();
  // Comparing whole vectors pins the order of the commands as well as their five values.
  const std::vector<TShapeCommand> pictureCPT = {
    {0, 0, 0, 160, 160},   {9, 35, 0, 160, 160},   {3, -50, -29, 50, -29}, {2, 0, 57, 50, -29},
    {2, -50, -29, 50, -29}, {8, 1, -29, 50, -29},   {9, 50, -29, 50, -29},  {5, -80, -80, 80, 80},
    {6, -80, 80, -80, 80},  {3, -55, 55, 55, -55},  {8, 0, 55, 55, -55},
  };
  const std::vector<TShapeCommand> supportHinge = {
    {0, 0, 0, 40, 40},    {9, 40, 0, 40, 40}, {3, -20, 20, 20, 20},
    {9, 25, 20, 20, 20},  {3, 0, 0, -10, 20}, {3, 0, 0, 10, 20},
  };
  EXPECT_EQ(list.Items(list.IndexOfName("PictureCPT"))->Commands(), pictureCPT);
  EXPECT_EQ(list.Items(list.IndexOfName("SupportHinge"))->Commands(), supportHinge);
}

TEST_F(KnShapeListTest, NamesAreFoundExactly)
{
  EXPECT_EQ(GlobalShapeList().IndexOfName("Result"), 11);
  EXPECT_EQ(GlobalShapeList().IndexOfName("result"), -1);
  // The thirteen shapes have indexes 0 to 12, so 13 is the first one out of range.
  EXPECT_THROW(GlobalShapeList().Items(13), EGeometryRangeError);
}

TEST_F(KnShapeListTest, ADuplicateIdIsRefusedAndTheShapeStaysWithTheCaller)
{
  auto shape = std::make_unique<TKShape>();
  shape->SetName("CPT");
  // Kept to recognise the object later, once the owning pointer has been emptied.
  TKShape* mine = shape.get();
  try
  {
    GlobalShapeList().AddShape(shape);
    FAIL() << "no error";
  }
  catch (const EShapeListError& e)
  {
    EXPECT_EQ(e.Message(), "Shape ID already defined");
  }
  // AddShape takes the owning pointer by reference and may empty it only on success; after a
  // refusal the caller still owns the same shape.
  EXPECT_EQ(shape.get(), mine);
  EXPECT_EQ(GlobalShapeList().Count(), 13);

  shape->SetName("Custom");
  // The returned index equals the count before the call, and ownership has moved to the list.
  EXPECT_EQ(GlobalShapeList().AddShape(shape), 13);
  EXPECT_EQ(shape, nullptr);
  EXPECT_EQ(GlobalShapeList().Items(13), mine);
}

TEST(KnShape, ANewShapeIsClearedAndCommandsGrowAndShrink)
{
  TKShape shape;
  EXPECT_TRUE(shape.Name().isEmpty());
  EXPECT_EQ(shape.ScaleX(), 5.0);
  EXPECT_EQ(shape.ScaleY(), 5.0);
  for (int c = 0; c < ShapeColourCount; ++c)
    EXPECT_EQ(shape.Colour(c), 0u);
  EXPECT_FALSE(shape.Option1());
  EXPECT_FALSE(shape.Option2());
  EXPECT_EQ(shape.Value1(), 0.0);
  EXPECT_EQ(shape.Value2(), 1.0);
  EXPECT_EQ(shape.GetCommandCount(), 0);

  shape.AddCommand({4, -35, -35, 35, 35});
  EXPECT_EQ(shape.GetCommandCount(), 1);
  EXPECT_EQ(shape.Command(0), (TShapeCommand{4, -35, -35, 35, 35}));
  shape.SetCommandCount(3);
  // Growing from one command to three fills the new places with default commands.
  EXPECT_EQ(shape.Command(2), TShapeCommand{});
  shape.SetCommandCount(0);
  EXPECT_EQ(shape.GetCommandCount(), 0);
}

TEST(KnShape, IndexesOutsideTheArraysAreRangeErrorsAndChangeNothing)
{
  TKShape shape;
  shape.AddCommand({2, 1, 2, 3, 4});
  // The calls capture the same shape by reference, so the comparison after the loop covers their
  // combined effect. With one command stored, index 1 is already outside.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
    {"SetCommand(-1)", [&] { shape.SetCommand(-1, {}); }},
    {"SetCommand(Count)", [&] { shape.SetCommand(1, {}); }},
    {"SetColour(-1)", [&] { shape.SetColour(-1, 1); }},
    {"SetColour(5)", [&] { shape.SetColour(5, 1); }},
    {"SetCommandCount(-1)", [&] { shape.SetCommandCount(-1); }},
  };
  for (const auto& [name, call] : cases)
  {
    SCOPED_TRACE(name);
    EXPECT_THROW(call(), EGeometryRangeError);
  }
  EXPECT_EQ(shape.Commands(), (std::vector<TShapeCommand>{{2, 1, 2, 3, 4}}));
}

TEST(KnShapeListStartup, TheFinaliserFreesTheList)
{
  {
    // The list lives as long as this sequence: leaving the inner block destroys it, which runs the
    // finaliser before the last check.
    TKStartupSequence sequence;
    AddFoundationStartup(sequence);
    AddGeometryStartup(sequence);
    sequence.Initialize();
    EXPECT_TRUE(HasGlobalShapeList());
  }
  EXPECT_FALSE(HasGlobalShapeList());
}
} // namespace
