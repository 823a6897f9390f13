/*
 * Checks what a geometry of boundaries, pl-lines and loose curves answers to questions and what
 * its validation reports. The tests fill the fixture's geometry from levels or chains of segments,
 * then query layers, limits and nearest objects or run Check and compare the exact messages. Check
 * refills the list it is given and can adjust the phreatic line number. Validate turns the same
 * messages into an error file on request.
 */
#include "KnFormatSettings.h"
#include "KnGeometry.h"
#include "KnGeometryConstants.h"
#include "KnGeometryTestUtils.h"
#include "KnTestUtils.h"
#include "KnTextFile.h"
#include "KnUtils.h"
#include "KnVersionInfo.h"

#include <QDir>
#include <QTemporaryDir>

#include <vector>

namespace
{
class KnGeometryQueriesTest : public KnGeometryTest
{
protected:
  // Boundary 0 along Y = 0 and boundary 1 dipping below it at X = 4.5 and 4.502.
  void AddCrossingBoundaries()
  {
    // The boundaries cross at X = 3.75 and about 5.42, but the messages give 4.50, the X of the
    // points where boundary 1 lies below boundary 0. Both 4.5 and 4.502 print as 4.50.
    AddChainTo(FGeometry, {{0, 0, 4.5, 0}, {4.5, 0, 10, 0}});
    AddChainTo(FGeometry, {{0, 5, 4.5, -1}, {4.5, -1, 4.502, -1}, {4.502, -1, 10, 5}});
    // Without a material the layer would add a message of its own to the expected ones.
    FGeometry.SetLayerMaterial(1, QStringLiteral("Clay"));
  }

  // Declared before the geometry, so it is constructed first and destroyed last.
  TKTestLanguageScope FLanguage;
  TKGeometry FGeometry;
};

struct TLayerCase
{
  double X;
  double Y;
  int Layer;
};

TEST_F(KnGeometryQueriesTest, TheLayerAtAPositionLiesBetweenTheBoundaries)
{
  AddLevels(FGeometry, {0});
  // A single boundary encloses no layer, so the answer is 0.
  EXPECT_EQ(FGeometry.LayerAt(5, -1), 0);
  AddLevels(FGeometry, {2, 4});
  // With boundaries at 0, 2 and 4, a point below the lowest one still counts as layer 1. A point
  // on a boundary belongs to the layer above it, as Y = 2 gives 2. The top boundary has a
  // tolerance: 4.0005 is still layer 2, 4.002 is outside and gives 0.
  const std::vector<TLayerCase> cases = {
    {5, -1, 1}, {5, 1, 1}, {5, 2, 2}, {5, 3.5, 2}, {5, 4.0005, 2}, {5, 4.002, 0}, {5, 9, 0},
  };
  for (const TLayerCase& c : cases)
  {
    SCOPED_TRACE(c.Y);
    EXPECT_EQ(FGeometry.LayerAt(c.X, c.Y), c.Layer);
  }
  EXPECT_TRUE(FGeometry.IsInGeometry(5, 3));
  EXPECT_FALSE(FGeometry.IsInGeometry(5, 4.1));
  EXPECT_FALSE(FGeometry.IsInGeometry(10.1, 3));
}

TEST_F(KnGeometryQueriesTest, CrossingBoundariesAreReportedOnceWithTheDecimalSeparator)
{
  AddCrossingBoundaries();
  QStringList errors;
  EXPECT_FALSE(FGeometry.Check(false, errors));
  // The pair is reported from both sides, once each, although two points of boundary 1 lie below
  // boundary 0.
  EXPECT_EQ(errors, QStringList({QStringLiteral("Boundary 1 intersects boundary 0 at x = 4.50 which is not allowed"),
                                 QStringLiteral("Boundary 0 intersects boundary 1 at x = 4.50 which is not allowed")}));
  const TKDecimalSeparatorGuard comma(QLatin1Char(','));
  FGeometry.Check(false, errors);
  // Finding the comma at index 1 shows that the second Check replaced the list; appended messages
  // would have left the old text there.
  EXPECT_EQ(errors.value(1), QStringLiteral("Boundary 0 intersects boundary 1 at x = 4,50 which is not allowed"));
}

TEST_F(KnGeometryQueriesTest, ABoundaryStartingOffTheLeftLimitGetsItsOwnMessage)
{
  AddLevels(FGeometry, {0});
  AddChainTo(FGeometry, {{2, 5, 10, 5}});
  FGeometry.SetLayerMaterial(1, QStringLiteral("Clay"));
  QStringList errors;
  EXPECT_FALSE(FGeometry.Check(false, errors));
  // The chain starts at X = 2. The report has the form of a curve error: heading, message and
  // empty line.
  EXPECT_EQ(errors, QStringList({QStringLiteral("Error in BOUNDARY 1"),
                                 QStringLiteral("Startpoint is not on the left boundary limit"), QString()}));
}

TEST_F(KnGeometryQueriesTest, ThePhreaticLineIsCheckedAgainstThePLLines)
{
  AddLevels(FGeometry, {0, 10});
  FGeometry.SetLayerMaterial(1, QStringLiteral("Sand"));
  QStringList errors;
  // While there are no pl-lines, a phreatic number is not an error: Check passes and resets it to
  // 0.
  FGeometry.SetPhreaticLine(2);
  EXPECT_TRUE(FGeometry.Check(true, errors));
  EXPECT_EQ(FGeometry.PhreaticLine(), 0);

  AddChainTo(FGeometry, {{0, 2, 10, 2}}, true);
  AddChainTo(FGeometry, {{0, 3, 10, 3}}, true);
  FGeometry.SetPhreaticLine(3);
  EXPECT_FALSE(FGeometry.Check(true, errors));
  EXPECT_EQ(errors, QStringList({QStringLiteral("The phreatic line (Pl-line no. 3) does not exist."),
                                 QStringLiteral("There are (is) only 2 pl-line(s) available.")}));
  // With false the pl-line checks are skipped, so the number 3 that just failed does no harm and
  // the list is emptied.
  EXPECT_TRUE(FGeometry.Check(false, errors));
  EXPECT_TRUE(errors.isEmpty());

  // With pl-lines present, a number of 0 is changed to 1 by Check, even in a run that fails for
  // another reason. A check with true can therefore modify the geometry.
  FGeometry.SetPhreaticLine(0);
  FGeometry.Boundaries(1)->SetPLAtTop(NoLayerPLLine);
  EXPECT_FALSE(FGeometry.Check(true, errors));
  EXPECT_EQ(FGeometry.PhreaticLine(), 1);
  EXPECT_EQ(errors, QStringList({QStringLiteral("PL-line at the top of Layer 1 is 99 which is not allowed")}));
}

TEST_F(KnGeometryQueriesTest, ALayerWithoutMaterialIsInvalid)
{
  // Layer 1 lies between these two levels. The space below boundary 0 also has no material, yet it
  // is not reported.
  AddLevels(FGeometry, {0, 10});
  EXPECT_FALSE(FGeometry.IsValid());
  QStringList errors;
  EXPECT_FALSE(FGeometry.Check(false, errors));
  EXPECT_EQ(errors, QStringList({QStringLiteral("Layer 1 does not contain a material which is not allowed")}));
  FGeometry.SetLayerMaterial(1, QStringLiteral("Peat"));
  EXPECT_TRUE(FGeometry.IsValid());
}

TEST_F(KnGeometryQueriesTest, EveryCurveCountsWhenLookingForATouch)
{
  TKTestShapes shapes;
  ASSERT_TRUE(FGeometry.AddCurve(shapes.Curve({0, 0, 5, 5})));
  ASSERT_TRUE(FGeometry.AddCurve(shapes.Curve({0, 0, 5, 0})));
  // The two curves share the start (0, 0). Asking from both sides makes sure that neither the
  // first nor the last curve is left out of the search.
  EXPECT_TRUE(FGeometry.CurveTouchesOther(FGeometry.Curves(2)));
  EXPECT_TRUE(FGeometry.CurveTouchesOther(FGeometry.Curves(1)));
  ASSERT_TRUE(FGeometry.AddCurve(shapes.Curve({20, 0, 30, 0})));
  EXPECT_FALSE(FGeometry.CurveTouchesOther(FGeometry.Curves(3)));
  // The vertical at X = 1 crosses the first curve at (1, 1) and the second at (1, 0). It is never
  // added to the geometry; the query accepts an outside curve.
  EXPECT_TRUE(FGeometry.CrossesAnyCurve(shapes.Curve({1, -1, 1, 3})));
  EXPECT_FALSE(FGeometry.CrossesAnyCurve(shapes.Curve({40, -1, 40, 3})));
}

TEST_F(KnGeometryQueriesTest, APointAboveASharedCurveBelongsToTheUpperBoundary)
{
  // Both boundaries run along the same first segment and separate at X = 5, so distance alone
  // cannot choose between them near X = 2. The side of the point decides: above gives the upper
  // boundary, below the lower one.
  AddChainTo(FGeometry, {{0, 0, 5, 0}, {5, 0, 10, 0}});
  AddChainTo(FGeometry, {{0, 0, 5, 0}, {5, 0, 10, 5}});
  double distance = 0.0;
  const TKGeometryPoint above(2, 0.5, 0);
  EXPECT_EQ(FGeometry.NearestBoundaryByCurve(&above, distance), FGeometry.Boundaries(1));
  // The margin is needed because the distance goes to the dividing point at X = 2.02, not to the
  // foot at X = 2, which gives about 0.5004.
  EXPECT_NEAR(distance, 0.5, 0.01);
  const TKGeometryPoint below(2, -0.5, 0);
  EXPECT_EQ(FGeometry.NearestBoundaryByCurve(&below, distance), FGeometry.Boundaries(0));
  EXPECT_EQ(FGeometry.NearestPLLineByCurve(&below, distance), nullptr);
  EXPECT_EQ(FGeometry.NearestBoundaryCurve(&below), FGeometry.Curves(1));
  EXPECT_EQ(FGeometry.NearestPoint(&below), FGeometry.Points(1));
}

TEST_F(KnGeometryQueriesTest, EmptyAndPlainGeometriesGiveTheStatedDefaults)
{
  EXPECT_EQ(FGeometry.MinPointY(), -25.0);
  EXPECT_EQ(FGeometry.MaxPointY(), 10.0);
  EXPECT_EQ(FGeometry.MaxPointX(), 100.0);
  // A number that no point carries is returned unchanged.
  EXPECT_EQ(FGeometry.IndexOfPointNumber(7), 7);
  EXPECT_EQ(FGeometry.TopRightPoint(), nullptr);
  // Positions start at 1, so 0 and anything above the maximum throw even when the geometry is
  // empty.
  EXPECT_THROW(FGeometry.MaxXForPoint(0), EGeometryRangeError);
  EXPECT_THROW(FGeometry.MinXForPoint(MaxGeometryPoints + 1), EGeometryRangeError);

  AddChainTo(FGeometry, {{0, 0, 4, 1}, {4, 1, 10, 0}});
  FGeometry.AddPointXYZ(50, 50, 0);
  // The first point of a boundary is pinned to the left limit, an inner point may move between its
  // neighbours at 0 and 10, and the loose point 4 has the full range between the limits.
  EXPECT_EQ(FGeometry.MaxXForPoint(1), FGeometry.LeftLimit());
  EXPECT_EQ(FGeometry.MaxXForPoint(2), 10.0);
  EXPECT_EQ(FGeometry.MinXForPoint(2), 0.0);
  EXPECT_EQ(FGeometry.MinXForPoint(4), FGeometry.LeftLimit());
  EXPECT_EQ(FGeometry.MaxXForPoint(4), FGeometry.RightLimit());
  // The loose point (50, 50) takes part in the search for corners.
  EXPECT_EQ(FGeometry.TopRightPoint(), FGeometry.Points(4));
  EXPECT_EQ(FGeometry.BottomLeftPoint(), FGeometry.Points(1));
}

TEST_F(KnGeometryQueriesTest, LimitsAreTheSameWithinJustUnderTheTolerance)
{
  TKGeometry other;
  // The untouched geometry has its right limit at 100: a difference of 0.0005 counts as the same,
  // a full 0.001 does not.
  other.SetRightLimit(100.0005);
  EXPECT_TRUE(FGeometry.SameLimits(&other));
  other.SetRightLimit(100.001);
  EXPECT_FALSE(FGeometry.SameLimits(&other));
  EXPECT_FALSE(FGeometry.IsSame(nullptr));
}

TEST_F(KnGeometryQueriesTest, AFailedValidationReplacesTheErrorFile)
{
  QTemporaryDir folder;
  const QString fileName = folder.filePath(QStringLiteral("example.err"));
  WriteTestFile(fileName, "an old error file\r\n");
  AddLevels(FGeometry, {0, 10});
  // With false the result is the same but the file is left alone; the next call, with true,
  // overwrites it.
  EXPECT_FALSE(FGeometry.Validate(false, fileName));
  EXPECT_EQ(ReadTestFile(fileName), QByteArray("an old error file\r\n"));
  EXPECT_FALSE(FGeometry.Validate(true, fileName));

  const QStringList lines = ReadTextFileLines(fileName);
  const QString stars(80, QLatin1Char('*'));
  // Four heading lines, stars, an empty line, one message, stars and the closing line. A wrong
  // count must stop the test before the lines are indexed.
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[0], QStringLiteral("ERROR FILE OF ") + UpperCaseAscii(GlobalVersionInfo().GetProductName()) +
                        QStringLiteral(": GEOMETRY ERRORS"));
  EXPECT_EQ(lines[1], QStringLiteral("FILE     : ") + fileName);
  // Date and time differ per run, so just their labels are compared.
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("DATE     : ")));
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("TIME     : ")));
  EXPECT_EQ(lines[4], stars);
  EXPECT_TRUE(lines[5].isEmpty());
  EXPECT_EQ(lines[6], QStringLiteral("Layer 1 does not contain a material which is not allowed"));
  EXPECT_EQ(lines[7], stars);
  EXPECT_EQ(lines[8], QStringLiteral("END OF GEOMETRY ERROR DATA"));
  // Hidden files are listed too, so a temporary file left behind by the writing would be noticed.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("example.err")}));

  // A file that cannot be written raises an exception, which keeps it apart from the false that
  // means an invalid geometry.
  EXPECT_THROW(FGeometry.Validate(true, folder.filePath(QStringLiteral("missing/example.err"))), EInOutError);
}
} // namespace
