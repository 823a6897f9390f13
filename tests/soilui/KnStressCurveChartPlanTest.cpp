/*
 * Checks the plan for a stress curve chart, meaning its titles, series and axis ranges, as plain
 * data without drawing anything. Each test hands a few points to the fixture's Plan, which loads
 * them into a curve and asks for the plan. The cases cover too few points, a range of zero width
 * and the effect of the pseudo values.
 */
#include "KnSoilParameters.h"
#include "KnSoilTableTestUtils.h"
#include "KnStressCurveChartPlan.h"
#include "KnStressCurve.h"

#include <gtest/gtest.h>

namespace
{

class KnStressCurveChartPlanTest : public ::testing::Test
{
protected:
  // The curve is shared between calls, so it is resized and every point overwritten before the
  // plan is made.
  TKStressCurveChartPlan Plan(const TStressPointArray& points, bool pseudoValues)
  {
    Curve.SetPointCount(int(points.size()));
    for (int i = 0; i < int(points.size()); ++i)
      Curve.SetPoint(i, points[size_t(i)]);
    return PlanStressCurveChart(Curve, GlobalSoilParameters(), DefaultSigmaKey, DefaultTauKey, pseudoValues,
                                QStringLiteral("Stress curves"), QStringLiteral("Sand"), 1);
  }

  TKSoilProjectScope Project;
  TKStressCurve Curve;
};

} // namespace

TEST_F(KnStressCurveChartPlanTest, OnePointGivesTheTitlesButNoCurve)
{
  const TKStressCurveChartPlan plan = Plan({{5, 3, 2, 4}}, true);
  EXPECT_EQ(plan.Caption, QStringLiteral("Stress curves@N(Sand)"));
  EXPECT_TRUE(plan.XTitle.startsWith(QStringLiteral("Sigma"))) << plan.XTitle.toStdString();
  EXPECT_TRUE(plan.XTitle.endsWith(QStringLiteral("]"))) << plan.XTitle.toStdString();
  EXPECT_TRUE(plan.YTitle.startsWith(QStringLiteral("Tau"))) << plan.YTitle.toStdString();
  EXPECT_TRUE(plan.Series.empty());
  EXPECT_FALSE(plan.RangesSet);
}

TEST_F(KnStressCurveChartPlanTest, EqualSigmaAndEqualTauGetARangeOfOne)
{
  // Both points coincide, so the lowest and highest values are equal. The upper end is then moved
  // up by one: 7 to 8 and 2 to 3.
  const TKStressCurveChartPlan plan = Plan({{7, 2, 2, 2}, {7, 2, 2, 2}}, true);
  ASSERT_TRUE(plan.RangesSet);
  EXPECT_EQ(plan.XLow, 7.0);
  EXPECT_EQ(plan.XHigh, 8.0);
  EXPECT_EQ(plan.YLow, 2.0);
  EXPECT_EQ(plan.YHigh, 3.0);
}

TEST_F(KnStressCurveChartPlanTest, PseudoValuesAddTheRedAndBlueCurvesToTheYRange)
{
  struct TCase
  {
    bool PseudoValues;
    size_t Series;
    double YLow, YHigh;
  };
  // With pseudo values the Y range spans all three curves, from 0.5 to 12. Without them only the
  // first curve counts, from 1 to 10.
  const TCase cases[] = {{true, 3, 0.5, 12.0}, {false, 1, 1.0, 10.0}};
  for (const TCase& c : cases)
  {
    const TKStressCurveChartPlan plan = Plan({{0, 1, 0.5, 1.5}, {10, 10, 9, 12}}, c.PseudoValues);
    ASSERT_EQ(plan.Series.size(), c.Series);
    EXPECT_EQ(plan.Series[0].Color, 0u);
    EXPECT_EQ(plan.Series[0].PenStyle, psSolid);
    EXPECT_EQ(plan.Series[0].Points, (std::vector<std::pair<double, double>>{{0, 1}, {10, 10}}));
    if (c.PseudoValues)
    {
      // Colours hold red in the low byte, so 0x0000FF is red and 0xFF0000 below is blue.
      EXPECT_EQ(plan.Series[1].Color, 0x0000FFu);
      EXPECT_EQ(plan.Series[1].PenStyle, psDash);
      EXPECT_EQ(plan.Series[1].Points, (std::vector<std::pair<double, double>>{{0, 0.5}, {10, 9}}));
      EXPECT_EQ(plan.Series[2].Color, 0xFF0000u);
      EXPECT_EQ(plan.Series[2].PenStyle, psDot);
    }
    EXPECT_EQ(plan.XLow, 0.0);
    EXPECT_EQ(plan.XHigh, 10.0);
    EXPECT_EQ(plan.YLow, c.YLow);
    EXPECT_EQ(plan.YHigh, c.YHigh);
  }
}
