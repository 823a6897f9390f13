/*
 * Checks how a sheet is divided into frame, title block, cells, legends and inner drawing area.
 * A4Input supplies a sheet at 300 dots per inch, the layout is computed from it on construction,
 * and the tests compare the resulting rectangles in pixels. The four rims follow the portrait
 * edges, so a landscape sheet uses them turned by a quarter.
 */
#include "KnFramePageLayout.h"

#include <gtest/gtest.h>

namespace
{
// Page size and pixel size must describe the same turn of the sheet: 210 mm / 25.4 × 300 gives
// 2480 pixels and 297 mm gives 3508. The rims stay the same in both orientations, so the layout
// has to do the turning.
TKFramePageInput A4Input(int orientation, bool legends, bool logo)
{
  TKFramePageInput input;
  input.PageMm = orientation == 1 ? QSizeF(297, 210) : QSizeF(210, 297);
  input.PagePx = orientation == 1 ? QSize(3508, 2480) : QSize(2480, 3508); // 300 dpi
  input.Orientation = orientation;
  input.Rims = {300, 150, 100, 100};
  input.FontPoints = 10;
  input.HasTitleLegend = legends;
  input.HasSubtitleLegend = legends;
  input.HasLogo = logo;
  return input;
}
} // namespace

TEST(KnFramePageLayout, CellsAndTheInnerRectLieInsideTheRimsWithoutOverlapping)
{
  for (int orientation : {0, 1})
    for (bool extras : {false, true})
    {
      const TKFramePageInput input = A4Input(orientation, extras, extras);
      const TKFramePageLayout layout(input);
      const QRect frame = layout.FrameRect();
      const QString label = QStringLiteral("orientation %1, extras %2").arg(orientation).arg(extras);

      QList<QPair<QString, QRect>> boxes;
      // Cells that this configuration does not use have an empty rectangle and are left out, as
      // they would fail the checks below.
      for (const QString& cell : layout.CellNames())
        if (!layout.CellRect(cell).isEmpty())
          boxes.append({cell, layout.CellRect(cell)});
      boxes.append({QStringLiteral("inner"), layout.InnerRect()});
      if (extras)
      {
        boxes.append({QStringLiteral("title legend"), layout.LegendRect(1)});
        boxes.append({QStringLiteral("subtitle legend"), layout.LegendRect(2)});
      }
      // Besides the text cells there are the inner rectangle and one further cell. The extras add
      // the two legends and one more cell, hence 3.
      EXPECT_EQ(boxes.size(), TKFramePageLayout::TextCellNames().size() + 2 + (extras ? 3 : 0)) << qPrintable(label);
      for (int i = 0; i < boxes.size(); ++i)
      {
        EXPECT_FALSE(boxes[i].second.isEmpty()) << qPrintable(label + " " + boxes[i].first);
        EXPECT_TRUE(frame.contains(boxes[i].second)) << qPrintable(label + " " + boxes[i].first);
        // Starting at i + 1 compares a pair once and never a box with itself.
        for (int j = i + 1; j < boxes.size(); ++j)
          EXPECT_FALSE(boxes[i].second.intersects(boxes[j].second))
            << qPrintable(label + " " + boxes[i].first + " / " + boxes[j].first);
      }
      EXPECT_TRUE(layout.TitleBlockRect().contains(layout.CellRect(QStringLiteral("Text33b"))));
      EXPECT_EQ(layout.TitleBlockRect().bottom(), frame.bottom()) << qPrintable(label);
      EXPECT_LT(layout.InnerRect().bottom(), layout.TitleBlockRect().top()) << qPrintable(label);
    }
}

TEST(KnFramePageLayout, RimsNameThePortraitEdgesAndTurnWithALandscapeSheet)
{
  // 300 dpi: 1 mm is 11.81 pixels. Rims left 30, top 15, right 10, bottom 10 mm.
  const TKFramePageLayout portrait(A4Input(0, false, false));
  EXPECT_EQ(portrait.FrameRect().left(), 354);
  EXPECT_EQ(portrait.FrameRect().top(), 177);
  // QRect::right is the last pixel inside the rectangle, so the distance is taken from the last
  // column, 2479. The 10 mm rim gives 118.1, thus 118.
  EXPECT_EQ(2480 - 1 - portrait.FrameRect().right(), 118);
  EXPECT_EQ(3508 - 1 - portrait.FrameRect().bottom(), 118);

  // Turned a quarter clockwise: the portrait left edge lies at the top.
  const TKFramePageLayout landscape(A4Input(1, false, false));
  // The 30 mm left rim lies on top, the 15 mm top rim on the right, the right rim below and the
  // bottom rim on the left.
  EXPECT_EQ(landscape.FrameRect().top(), 354);
  EXPECT_EQ(3508 - 1 - landscape.FrameRect().right(), 177);
  EXPECT_EQ(2480 - 1 - landscape.FrameRect().bottom(), 118);
  EXPECT_EQ(landscape.FrameRect().left(), 118);
}

TEST(KnFramePageLayout, TheTitleFontSetsTheLineHeight)
{
  TKFramePageInput input = A4Input(0, false, false);
  const TKFramePageLayout ten(input);
  input.FontPoints = 20;
  const TKFramePageLayout twenty(input);
  // 10 / 72 × 300 is 41.7, rounded to 42. A taller line makes the title block higher, and the
  // inner area shrinks for it.
  EXPECT_EQ(ten.FontPixelHeight(), 42); // 10 pt at 300 dpi
  EXPECT_GT(twenty.TitleBlockRect().height(), ten.TitleBlockRect().height());
  EXPECT_LT(twenty.InnerRect().height(), ten.InnerRect().height());
}
