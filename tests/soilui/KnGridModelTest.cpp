/*
 * Exercises the grid model's number cells and its change counters. A number goes in with a shared
 * formatter, and the tests count the formatter's calls to see that text is made on first read and
 * then reused. The other checks compare row stamps, the change count and the rows layout before
 * and after an action, so each reading has to be taken once the grid is set up. Cell calls count
 * columns and rows from 1, while Qt model indexes count from 0.
 */
#include "KnGridModel.h"
#include "KnList.h"
#include "KnNumUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{

// Counts its calls, so a test sees when a number's text is made.
struct TCountingFormat
{
  int Calls = 0;
  // The returned formatter keeps a pointer to this object, so the object must stay alive and in
  // place for as long as the formatter can be called. All formatters from one object add to the
  // same count.
  std::shared_ptr<const TKNumberFormatter> Formatter(int decimals)
  {
    return std::make_shared<const TKNumberFormatter>(
      [this, decimals](double value)
      {
        ++Calls;
        return FloatToStrF(TKFloatFormat::Fixed, 18, decimals, value, u',');
      });
  }
};

TKGridModel& OneCellGrid(TKGridModel& grid)
{
  grid.SetCols(1);
  grid.SetRows(1);
  return grid;
}

} // namespace

TEST(KnGridModel, ANumberCellShowsTheTextOfItsFormatWhereverItIsRead)
{
  // At two decimals these cover zero, a negative value, one too small to leave a nonzero digit
  // (1e-7) and one with six digits before the separator.
  const double values[] = {0.0, 18.0, -2.345, 1e-7, 123456.785};
  for (const double value : values)
  {
    TKGridModel grid;
    OneCellGrid(grid);
    TCountingFormat format;
    EXPECT_TRUE(grid.ChangeCellNumber(1, 1, value, format.Formatter(2)));
    EXPECT_EQ(format.Calls, 0) << "made before it was read";
    const QString expected = FloatToStrF(TKFloatFormat::Fixed, 18, 2, value, u',');
    EXPECT_EQ(grid.data(grid.index(0, 0), Qt::DisplayRole).toString(), expected) << value;
    EXPECT_EQ(grid.CellText(1, 1), expected);
    const TKGridCell copy = std::as_const(grid).Cell(1, 1);
    EXPECT_EQ(copy.Text, expected);
    // Taken before the count is checked, so the snapshot also has to manage with the text already
    // made.
    EXPECT_EQ(grid.TakeSnapshot().Rows.size(), 1u);
    EXPECT_EQ(format.Calls, 1) << "made more than once";
  }
}

TEST(KnGridModel, ANumberChangesACellOnlyWhenItsTextDiffers)
{
  enum TBefore
  {
    Empty,
    Text,
    UnreadNumber,
    ReadNumber
  };
  // Equality is judged on the text at two decimals, not on the number: 1.001 and 0.999 both give
  // "1,00" and leave a cell holding 1.0 unchanged, while 1.5 gives "1,50" and changes it. An empty
  // cell changes with any number listed here.
  const struct
  {
    TBefore Before;
    double Value;
    bool Changed;
    const char* Shown;
  } cases[] = {
    {Empty, 1.0, true, "1,00"},         {Text, 1.0, false, "1,00"},        {Text, 1.5, true, "1,50"},
    {UnreadNumber, 1.0, false, "1,00"}, {UnreadNumber, 1.001, false, "1,00"}, {UnreadNumber, 2.0, true, "2,00"},
    {ReadNumber, 1.0, false, "1,00"},   {ReadNumber, 0.999, false, "1,00"},  {ReadNumber, 3.0, true, "3,00"},
  };
  for (const auto& c : cases)
  {
    TKGridModel grid;
    OneCellGrid(grid);
    TCountingFormat format;
    const auto formatter = format.Formatter(2);
    if (c.Before == Text)
      grid.SetCellText(1, 1, QStringLiteral("1,00"));
    else if (c.Before != Empty)
      grid.ChangeCellNumber(1, 1, 1.0, formatter);
    // This read makes the text, which is the only difference between ReadNumber and UnreadNumber.
    if (c.Before == ReadNumber)
      grid.CellText(1, 1);
    // Read after the cell is prepared, so that the preparation itself does not count as a change.
    const quint64 stamp = grid.RowStamp(1);
    const quint64 changes = grid.ChangeCount();
    EXPECT_EQ(grid.ChangeCellNumber(1, 1, c.Value, formatter), c.Changed) << c.Before << " " << c.Value;
    EXPECT_EQ(grid.RowStamp(1) != stamp, c.Changed) << c.Before << " " << c.Value;
    EXPECT_EQ(grid.ChangeCount() != changes, c.Changed) << c.Before << " " << c.Value;
    EXPECT_EQ(grid.CellText(1, 1), QLatin1String(c.Shown)) << c.Before << " " << c.Value;
  }
}

TEST(KnGridModel, ANumberOutsideTheGridRaises)
{
  TKGridModel grid;
  OneCellGrid(grid);
  TCountingFormat format;
  // The grid has one column and one row counted from 1, so column 2 lies just past the end and row
  // 0 just before the start.
  EXPECT_THROW(grid.ChangeCellNumber(2, 1, 1.0, format.Formatter(2)), EListError);
  EXPECT_THROW(grid.ChangeCellNumber(1, 0, 1.0, format.Formatter(2)), EListError);
}

TEST(KnGridModel, EveryChangeOfTheRowsMovesTheRowsLayoutAndNothingElseDoes)
{
  struct TCase
  {
    const char* What;
    std::function<void(TKGridModel&)> Change;
    bool RowsMove;
  };
  // The placeholder sits at the zero-based index equal to Rows(), here 3, one past the last real
  // row.
  const std::vector<TCase> cases = {
    {"typing into the placeholder row",
     [](TKGridModel& grid) { grid.setData(grid.index(grid.Rows(), 0), QStringLiteral("new"), Qt::EditRole); }, true},
    {"inserting a row", [](TKGridModel& grid) { grid.InsertRows(1, 1); }, true},
    {"deleting a row", [](TKGridModel& grid) { grid.DeleteRow(2); }, true},
    {"growing", [](TKGridModel& grid) { grid.SetRows(5); }, true},
    {"shrinking", [](TKGridModel& grid) { grid.SetRows(1); }, true},
    {"putting back a snapshot",
     [](TKGridModel& grid) {
       // The rows end up as they began, yet the layout must have moved, because a row went away
       // and came back in between.
       const TKGridModel::TSnapshot before = grid.TakeSnapshot();
       grid.DeleteRow(1);
       grid.RestoreSnapshot(before);
     },
     true},
    {"typing into a row", [](TKGridModel& grid) { grid.setData(grid.index(0, 0), QStringLiteral("x"), Qt::EditRole); },
     false},
    {"writing a cell", [](TKGridModel& grid) { grid.SetCellText(2, 3, QStringLiteral("y")); }, false},
  };
  for (const TCase& c : cases)
  {
    TKGridModel grid;
    grid.SetCols(2);
    grid.SetRows(3);
    grid.SetAppendRow(true);
    const quint64 layout = grid.RowsLayout();
    const quint64 stamp = grid.RowStamp(1);
    c.Change(grid);
    EXPECT_EQ(grid.RowsLayout() != layout, c.RowsMove) << c.What;
    if (c.RowsMove)
      continue;
    // Rows that stand where they stood keep their stamps unless their cells changed.
    EXPECT_EQ(grid.Rows(), 3) << c.What;
    // Typing fills cell (1, 1), so row 1 needs a new stamp. Writing column 2 of row 3 leaves that
    // cell empty, so row 1 must keep its old one.
    EXPECT_EQ(grid.RowStamp(1) == stamp, grid.CellText(1, 1).isEmpty()) << c.What;
  }
}
