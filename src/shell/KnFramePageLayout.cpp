/*
 * Computes where everything on a drawing page goes, in pixels: the frame inside the margins, the
 * legend strips along its top, the title block along its bottom and the drawing area left between
 * them. The constructor does all the work from one input: it derives the scale and text sizes,
 * then the large rectangles, then the nine blocks of the title block, and last the text cells
 * inside those blocks. Each stage reads what the one before stored, so their order matters. Two
 * free functions convert margins between the drawing's rims and the sheet.
 */
#include "KnFramePageLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
// Heights of the legend strips, in mm.
constexpr double TitleLegendMm = 12.0;
constexpr double SubtitleLegendMm = 10.0;
// Text lines of the tall first row, the others hold one.
constexpr int FirstRowLines = 6;
// Share of the frame width of the first two columns; the third takes the rest.
constexpr double FirstColumnShare = 0.36;
constexpr double SecondColumnShare = 0.38;

// Halves round away from zero, so 10.5 gives 11.
int RoundPx(double value)
{
  return int(std::lround(value));
}
} // namespace

// Orientation 1 is a quarter turn, so each rim lands on the neighbouring sheet edge. Rims of left
// 20, top 10, right 5, bottom 15 become sheet margins of left 15, top 20, right 10, bottom 5.
TKFrameRims SheetMargins(const TKFrameRims& rims, int orientation)
{
  if (orientation != 1)
    return rims;
  TKFrameRims sheet;
  sheet.Left = rims.Bottom;
  sheet.Top = rims.Left;
  sheet.Right = rims.Top;
  sheet.Bottom = rims.Right;
  return sheet;
}

// The exact inverse of SheetMargins; a change to one mapping must be mirrored in the other, or
// margins shift sides on a round trip.
TKFrameRims RimsFromSheetMargins(const TKFrameRims& margins, int orientation)
{
  if (orientation != 1)
    return margins;
  TKFrameRims rims;
  rims.Bottom = margins.Left;
  rims.Left = margins.Top;
  rims.Top = margins.Right;
  rims.Right = margins.Bottom;
  return rims;
}

// Holds the same names as the literals in LayOutCells, so keep both in step. The logo and program
// cells are not in this list.
const QStringList& TKFramePageLayout::TextCellNames()
{
  static const QStringList names = {
    QStringLiteral("Text11a"), QStringLiteral("Text11b"), QStringLiteral("Text11c"), QStringLiteral("Text11d"),
    QStringLiteral("Text11e1"), QStringLiteral("Text11e2"), QStringLiteral("Text11f1"), QStringLiteral("Text11f2"),
    QStringLiteral("Text12a"), QStringLiteral("Text12b"), QStringLiteral("Text13a"), QStringLiteral("Text13b"),
    QStringLiteral("Text21a"), QStringLiteral("Text21b"), QStringLiteral("Text21c"), QStringLiteral("Text22a"),
    QStringLiteral("Text23a"), QStringLiteral("Text32a"), QStringLiteral("Text32b"), QStringLiteral("Text33a"),
    QStringLiteral("Text33b")};
  return names;
}

TKFramePageLayout::TKFramePageLayout(const TKFramePageInput& input)
{
  const QSize page = input.PagePx;
  // A page without a size in mm counts as one pixel per mm, which avoids a division by zero.
  FPxPerMmX = input.PageMm.width() > 0 ? page.width() / input.PageMm.width() : 1.0;
  FPxPerMmY = input.PageMm.height() > 0 ? page.height() / input.PageMm.height() : 1.0;
  // A point is 1/72 inch. At 10 px per mm a 10 point font gives 35 px, a line of 44 and a padding
  // of 13; the minimum of 1 keeps tiny pages from collapsing to zero.
  FFontPx = std::max(1, RoundPx(input.FontPoints * 25.4 / 72.0 * FPxPerMmY));
  FLine = std::max(1, RoundPx(FFontPx * 1.25));
  FPad = std::max(1, RoundPx(FLine * 0.3));
  FHasLogo = input.HasLogo;

  const TKFrameRims margins = SheetMargins(input.Rims, input.Orientation);
  // Rims are in tenths of a mm: 200 is 20 mm.
  const int left = RoundPx(margins.Left / 10.0 * FPxPerMmX);
  const int top = RoundPx(margins.Top / 10.0 * FPxPerMmY);
  const int right = RoundPx(margins.Right / 10.0 * FPxPerMmX);
  const int bottom = RoundPx(margins.Bottom / 10.0 * FPxPerMmY);
  FFrame = QRect(left, top, std::max(0, page.width() - left - right), std::max(0, page.height() - top - bottom));

  // One tall row and two single-line rows, each with padding above and below. With a line of 44
  // and a padding of 13 that is 290 + 2 * 70 = 430 px, cut to the frame's height on a small page.
  const int blockHeight = FirstRowLines * FLine + 2 * FPad + 2 * (FLine + 2 * FPad);
  const int titleHeight = std::min(blockHeight, FFrame.height());
  FTitleBlock = QRect(FFrame.left(), FFrame.top() + FFrame.height() - titleHeight, FFrame.width(), titleHeight);

  // Moves down only past legends that exist, so a subtitle without a title starts at the frame's
  // top.
  int stripTop = FFrame.top();
  if (input.HasTitleLegend)
  {
    FTitleLegend = QRect(FFrame.left(), stripTop, FFrame.width(), RoundPx(TitleLegendMm * FPxPerMmY));
    stripTop += FTitleLegend.height();
  }
  if (input.HasSubtitleLegend)
  {
    FSubtitleLegend = QRect(FFrame.left(), stripTop, FFrame.width(), RoundPx(SubtitleLegendMm * FPxPerMmY));
    stripTop += FSubtitleLegend.height();
  }
  const int innerTop = stripTop + FPad;
  const int innerBottom = FTitleBlock.top() - FPad; // exclusive
  FInner = QRect(FFrame.left() + FPad, innerTop, std::max(0, FFrame.width() - 2 * FPad),
                 std::max(0, innerBottom - innerTop));

  // Blocks come first because the cells are measured from them.
  LayOutBlocks();
  LayOutCells();
}

void TKFramePageLayout::LayOutBlocks()
{
  const QRect& tb = FTitleBlock;
  const int firstRow = std::min(tb.height(), FirstRowLines * FLine + 2 * FPad);
  // The tall row is served first; the last row takes the odd pixel, so the three always fill the
  // title block.
  const int otherRow = (tb.height() - firstRow) / 2;
  const int rowTop[3] = {tb.top(), tb.top() + firstRow, tb.top() + firstRow + otherRow};
  const int rowHeight[3] = {firstRow, otherRow, tb.height() - firstRow - otherRow};
  const int col1 = RoundPx(tb.width() * FirstColumnShare);
  const int col2 = RoundPx(tb.width() * SecondColumnShare);
  const int colLeft[3] = {tb.left(), tb.left() + col1, tb.left() + col1 + col2};
  const int colWidth[3] = {col1, col2, tb.width() - col1 - col2};
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row)
      FBlocks.insert((column + 1) * 10 + row + 1, QRect(colLeft[column], rowTop[row], colWidth[column], rowHeight[row]));
}

void TKFramePageLayout::PlaceLine(const QRect& area, int line, const QString& cell)
{
  FCells.insert(cell, QRect(area.left(), area.top() + line * FLine, area.width(), FLine));
}

// The value takes what the rounded caption leaves, so the two meet without a gap: a width of 101
// at 0.3 splits into 30 and 71.
void TKFramePageLayout::PlacePair(const QRect& area, int line, const QString& caption, const QString& value,
                                  double captionShare)
{
  const int captionWidth = RoundPx(area.width() * captionShare);
  const int top = area.top() + line * FLine;
  FCells.insert(caption, QRect(area.left(), top, captionWidth, FLine));
  FCells.insert(value, QRect(area.left() + captionWidth, top, area.width() - captionWidth, FLine));
}

void TKFramePageLayout::LayOutCells()
{
  // The text area of a block: inside its lines, a padding away from them.
  const auto textArea = [this](int block) {
    const QRect b = BlockRect(block);
    return QRect(b.left() + FPad, b.top() + FPad, std::max(0, b.width() - 2 * FPad), std::max(0, b.height() - 2 * FPad));
  };

  QRect company = textArea(11);
  if (FHasLogo)
  {
    // A square, held to the block's height and 30 % of its width.
    const int side = std::min(company.height(), RoundPx(company.width() * 0.3));
    FCells.insert(LogoCell(), QRect(company.left(), company.top(), side, side));
    // setLeft keeps the right edge, so the company lines below become narrower instead of moving
    // out of the block.
    company.setLeft(company.left() + side + FPad);
  }
  else
  {
    // Without a logo the cell still exists, as a null rectangle.
    FCells.insert(LogoCell(), QRect());
  }
  PlaceLine(company, 0, QStringLiteral("Text11a"));
  PlaceLine(company, 1, QStringLiteral("Text11b"));
  PlaceLine(company, 2, QStringLiteral("Text11c"));
  PlaceLine(company, 3, QStringLiteral("Text11d"));
  PlacePair(company, 4, QStringLiteral("Text11e1"), QStringLiteral("Text11e2"), 0.3);
  PlacePair(company, 5, QStringLiteral("Text11f1"), QStringLiteral("Text11f2"), 0.3);

  PlacePair(textArea(12), 0, QStringLiteral("Text12a"), QStringLiteral("Text12b"), 0.3);
  PlacePair(textArea(13), 0, QStringLiteral("Text13a"), QStringLiteral("Text13b"), 0.3);

  // The three titles share the tall block, two lines each.
  const QRect titles = textArea(21);
  const int third = titles.height() / 3;
  const QString titleCells[3] = {QStringLiteral("Text21a"), QStringLiteral("Text21b"), QStringLiteral("Text21c")};
  for (int i = 0; i < 3; ++i)
    FCells.insert(titleCells[i], QRect(titles.left(), titles.top() + i * third, titles.width(), third));
  PlaceLine(textArea(22), 0, QStringLiteral("Text22a"));
  PlaceLine(textArea(23), 0, QStringLiteral("Text23a"));

  // The program line gets its block's whole text area, not a single line.
  FCells.insert(ProgramCell(), textArea(31));
  PlacePair(textArea(32), 0, QStringLiteral("Text32a"), QStringLiteral("Text32b"), 0.45);
  PlacePair(textArea(33), 0, QStringLiteral("Text33a"), QStringLiteral("Text33b"), 0.45);
}
