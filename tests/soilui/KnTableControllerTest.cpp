/*
 * Tests a table controller and its grid model directly, without a window. The fixture fills a
 * small table with Clay, Sand and Peat, and a test then writes cells, ends edits, pastes, or adds
 * and deletes rows, and reads whole columns back as joined text. Replaced values are reported
 * through a message responder, while refused input is raised as an exception whose text is
 * compared. The clipboard lives in memory and the host just records what it was asked to select.
 * Tests further down leave the fixture and check masks, column setup from parameters, row stamps
 * and number round trips on objects of their own.
 */
#include "KnFormatSettings.h"
#include "KnList.h"
#include "KnMessageDlg.h"
#include "KnParameters.h"
#include "KnTableController.h"
#include "KnTestUtils.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>

namespace
{

// Columns: 1 row numbers, 2 hidden material number, 3 name, 4 a float 0..100 (monotone
// when asked), 5 a check box, 6 an integer -1000..1000 that is clamped.
constexpr int NumberCol = 2;
// These are data columns counted from 1. Selections and pastes count visible columns instead, and
// because column 2 is hidden the float column 4 is visible column 3 and the integer column 6 is
// visible column 5.
constexpr int NameCol = 3;
constexpr int FloatCol = 4;
constexpr int CheckCol = 5;
constexpr int IntCol = 6;

// Keeps the last cell the controller asked to select and counts beeps. A selection of (0, 0) means
// that none was asked for, since columns and rows count from 1.
class TKRecordingHost : public TKTableHost
{
public:
  void SelectCell(int col, int row) override { Selected = {col, row}; }
  void Beep() override { ++Beeps; }
  std::pair<int, int> Selected{0, 0};
  int Beeps = 0;
};

class TKTestTable : public TKTableController
{
public:
  TKTestTable()
  {
    // The host is a member of this class, so it is already constructed when the constructor body
    // passes on its address.
    SetHost(&HostRecord);
    ShowRowNumbers = true;
    NameColumn = NameCol;
    Grid().SetCols(6);
    // The bounds are passed maximum first, then minimum: column 6 gets 1000, -1000 and messages
    // show its range as -1000 to 1000. For the float column the number of decimals follows.
    SetIntColumn(NumberCol, 5, false, false, false, false, 99999, 0);
    Grid().Column(NumberCol).Hidden = true;
    SetTextColumn(NameCol, 25, false, false, false, false);
    SetFloatColumn(FloatCol, 10, false, false, false, false, 100, 0, 2);
    Grid().Column(CheckCol).ButtonType = TKButtonType::CheckBox;
    SetIntColumn(IntCol, 5, false, false, false, false, 1000, -1000);
    Grid().Column(IntCol).ButtonType = TKButtonType::None;
    Grid().Column(NameCol).Heading = QStringLiteral("Name");
    // Messages build their caption from the heading: the unit in brackets is dropped and a line
    // break becomes a blank, so "Layer\rnumber\r[-]" is reported as "Layer number".
    Grid().Column(FloatCol).Heading = QStringLiteral("Cohesion\r[kPa]");
    Grid().Column(CheckCol).Heading = QStringLiteral("Drained");
    Grid().Column(IntCol).Heading = QStringLiteral("Layer\rnumber\r[-]");
    SetupRowNumberColumn();
  }
  // Rows of "number|name|float|check|int".
  void FillGrid() override
  {
    // The rows must exist before their cells are written. SetCellText stores the text as it
    // stands, without the range check or formatting that ending an edit brings.
    Grid().SetRows(int(Lines.size()));
    for (int row = 1; row <= int(Lines.size()); ++row)
    {
      const QStringList fields = Lines[size_t(row - 1)].split(u'|');
      Grid().SetCellText(NumberCol, row, fields[0]);
      Grid().SetCellText(NameCol, row, fields[1]);
      Grid().SetCellText(FloatCol, row, fields[2]);
      Grid().SetCellChecked(CheckCol, row, fields[3] == QStringLiteral("1"));
      Grid().SetCellText(IntCol, row, fields[4]);
    }
    // The lines carry no row number, so column 1 is filled here once the rows are in place.
    NumberRows();
  }
  // The base class is called, but the answer depends on VetoRow alone. With its start value of -1,
  // which matches no row, deletion is allowed for each row; DeleteRows turns a false into the
  // error "Cannot delete row 2".
  bool CanDeleteRow(int row) override
  {
    TKTableController::CanDeleteRow(row);
    return row != VetoRow;
  }
  // Joins one column from top to bottom, so a single comparison covers both content and row count:
  // three emptied cells give "||". Check boxes appear as 1 or 0.
  QString Column(int col) const
  {
    QStringList cells;
    for (int row = 1; row <= Grid().Rows(); ++row)
      cells << (Grid().Column(col).IsCheckBox() ? QString::number(Grid().CellChecked(col, row)) : Grid().CellText(col, row));
    return cells.join(u'|');
  }

  // The number of lines sets the row count in FillGrid, and each line needs all five fields
  // because they are read by position.
  std::vector<QString> Lines = {"11|Clay|1.00|1|10", "12|Sand|2.00|0|20", "13|Peat|3.00|1|30"};
  int VetoRow = -1;
  TKRecordingHost HostRecord;
};

class KnTableController : public ::testing::Test
{
protected:
  void SetUp() override { Table.FillGrid(); }
  // Pastes with one cell selected as the top left corner. A selection holds whole columns, whole
  // rows and then a rectangle as left, top, right, bottom; col counts visible columns.
  void Paste(const QString& text, int col, int row)
  {
    Clipboard.SetText(text);
    Table.SetSelection({{}, {}, {col, row, col, row}});
    Table.Paste();
  }

  TKTestLanguageScope English;
  // Fixes the separator so that expected texts such as "12.50" don't depend on the machine's
  // locale.
  TKDecimalSeparatorGuard Separator{u'.'};
  TKMemoryClipboardText Clipboard;
  // Declared after the clipboard it points to, so that it is destroyed first.
  TKClipboardTextGuard ClipboardGuard{&Clipboard};
  TKTestTable Table;
};

// Runs the action and returns the message of the table error it raised, or an empty text if it
// passed. Other exception types are not caught and so fail the test.
template <class F>
QString ErrorOf(F&& action)
{
  try
  {
    action();
  }
  catch (const EKTableError& e)
  {
    return e.Message();
  }
  return QString();
}

} // namespace

// Each value goes in twice, by an edit in row 1 and by a paste into row 2. Both ways must store
// the same text, but they word their messages differently.
TEST_F(KnTableController, AValueOutOfRangeIsStoredAsTheNearestEndAndTheUserIsToldWhich)
{
  struct TCase
  {
    int Col;
    QString Text;
    QString Stored;
    QString Message; // after an edit; empty: none
    QString PasteLine; // the paste message's line for row 2; empty: no message
  };
  // " -3 " is quoted without its blanks, "12,5" is read with a comma although the separator is a
  // point, and 100 shows that the bounds themselves are within the range.
  const std::vector<TCase> cases = {
    {FloatCol, "150", "100.00", "150 lies outside the range of Cohesion of \"Clay\" (0.00 to 100.00): 100.00 was stored.",
     "Cohesion of \"Sand\": 150 became 100.00"},
    {FloatCol, " -3 ", "0.00", "-3 lies outside the range of Cohesion of \"Clay\" (0.00 to 100.00): 0.00 was stored.",
     "Cohesion of \"Sand\": -3 became 0.00"},
    {IntCol, "5000", "1000", "5000 lies outside the range of Layer number of \"Clay\" (-1000 to 1000): 1000 was stored.",
     "Layer number of \"Sand\": 5000 became 1000"},
    {FloatCol, "12,5", "12.50", "", ""},
    {FloatCol, "100", "100.00", "", ""},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Text.toStdString());
    // A new responder for each case starts the request count at zero, so the sizes below are
    // exact.
    TKScriptedResponder responder;
    const TKMessageResponderGuard guard(&responder);
    Table.HostRecord.Beeps = 0;
    Table.Grid().SetCellText(c.Col, 1, c.Text);
    Table.EndCellEdit(c.Col, 1);
    EXPECT_EQ(Table.Grid().CellText(c.Col, 1), c.Stored);
    EXPECT_EQ(Table.HostRecord.Beeps, c.Message.isEmpty() ? 0 : 1);
    // This has to stop the test on failure, because the first request is read right after it.
    ASSERT_EQ(responder.Requests().size(), c.Message.isEmpty() ? 0u : 1u);
    if (!c.Message.isEmpty())
    {
      EXPECT_EQ(responder.Requests()[0].Msg, c.Message);
    }

    // The edit has already left one message when there was something to report, so the one from
    // the paste is the second, at index 1.
    Paste(c.Text, Table.DataColToVisibleCol(c.Col), 2);
    EXPECT_EQ(Table.Grid().CellText(c.Col, 2), c.Stored);
    ASSERT_EQ(responder.Requests().size(), c.Message.isEmpty() ? 0u : 2u);
    if (!c.PasteLine.isEmpty())
    {
      EXPECT_EQ(responder.Requests()[1].Msg,
                QStringLiteral("Values outside the range of their column were replaced:\n") + c.PasteLine);
    }
  }
  // A text that is no number has no nearest end, so it is raised as an error instead of being
  // replaced with a message.
  Table.Grid().SetCellText(FloatCol, 1, QStringLiteral("abc"));
  EXPECT_EQ(ErrorOf([&] { Table.EndCellEdit(FloatCol, 1); }),
            QStringLiteral("\"abc\" is not a floating point value for Cohesion of \"Clay\"."));
}

// Of the 13 pasted rows, row 5 holds 50 and is in range, which leaves 12 replaced values. The
// message lists ten of them, rows 1 to 4 and 6 to 11, and sums up rows 12 and 13 as "and 2 more".
TEST_F(KnTableController, APasteListsTheFirstTenValuesItPutIntoRangeAndCountsTheRest)
{
  TKScriptedResponder responder;
  const TKMessageResponderGuard guard(&responder);
  // The table starts with three rows; without a higher limit the paste could not add the other
  // ten.
  Table.SetMaxRows(20);
  QStringList lines;
  for (int row = 1; row <= 13; ++row)
    lines << QStringLiteral("Soil %1\t%2").arg(row).arg(row == 5 ? 50 : 100 + row);
  Paste(lines.join(QStringLiteral("\r\n")), 2, 1);
  ASSERT_EQ(responder.Requests().size(), 1u);
  QStringList expected{QStringLiteral("Values outside the range of their column were replaced:")};
  for (int row = 1; row <= 11; ++row)
    if (row != 5)
      expected << QStringLiteral("Cohesion of \"Soil %1\": %2 became 100.00").arg(row).arg(100 + row);
  expected << QStringLiteral("and 2 more");
  EXPECT_EQ(responder.Requests()[0].Msg, expected.join(u'\n'));
  EXPECT_EQ(responder.Requests()[0].DlgType, TKMsgDlgType::Warning);
  EXPECT_EQ(Table.Grid().CellText(FloatCol, 5), QStringLiteral("50.00"));
  // Row 13 is missing from the list in the message, but its 113 must have been replaced all the
  // same.
  EXPECT_EQ(Table.Grid().CellText(FloatCol, 13), QStringLiteral("100.00"));
}

TEST_F(KnTableController, ATypedTextIsReadAsMeantOrRefusedAndTheCellKeepsItsValue)
{
  struct TCase
  {
    int Col;
    QString Typed;
    QString Result; // empty: refused
  };
  // One comma may serve as the decimal sign, as in "17,5", yet "1,500" is refused in both columns.
  // The integer column takes "3.0" because its value is whole and refuses "3.5" rather than
  // rounding it.
  const std::vector<TCase> cases = {
    {FloatCol, "17,5", "17.50"}, {FloatCol, " 7.25 ", "7.25"}, {FloatCol, "1e3", ""},  {FloatCol, "1,5e2", ""},
    {FloatCol, "1,500", ""},     {FloatCol, "zz", ""},         {IntCol, "3.0", "3"},    {IntCol, "-12", "-12"},
    {IntCol, "3.5", ""},         {IntCol, "1,500", ""},        {IntCol, "1e2", ""},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Typed.toStdString());
    // 99 is stored directly, while the typed text arrives through setData as it would from an
    // editor. A refusal must bring back the value from before setData, so the order of these two
    // calls matters. Model indexes count from 0, hence the column less one.
    Table.Grid().SetCellText(c.Col, 1, QStringLiteral("99"));
    Table.Grid().setData(Table.Grid().index(0, c.Col - 1), c.Typed, Qt::EditRole);
    const QString error = ErrorOf([&] { Table.EndCellEdit(c.Col, 1); });
    if (c.Result.isEmpty())
    {
      EXPECT_EQ(error, QStringLiteral("\"%1\" is not a floating point value for %2 of \"Clay\".")
                         .arg(c.Typed, c.Col == FloatCol ? QStringLiteral("Cohesion") : QStringLiteral("Layer number")));
      EXPECT_EQ(Table.Grid().CellText(c.Col, 1), QStringLiteral("99"));
    }
    else
    {
      EXPECT_EQ(error, QString());
      EXPECT_EQ(Table.Grid().CellText(c.Col, 1), c.Result);
    }
  }
}

TEST_F(KnTableController, ARefusedPasteLeavesEveryCellAndRowAsItWas)
{
  struct TCase
  {
    QString Text;
    QString Message;
  };
  // The bad value comes first, then after two good cells of the same row, then in the fifth line.
  // That line belongs to row 6, as the paste starts in row 2, so rows 4 to 6 would have to be
  // taken away again. Row 6 has no name, and the message gives its number instead.
  const std::vector<TCase> cases = {
    {"zz", "\"zz\" is not a floating point value for Cohesion of \"Sand\"."},
    {"50\tTrue\tzz", "\"zz\" is not a floating point value for Layer number of \"Sand\"."},
    {"50\r\n60\r\n70\r\n8,5\r\n1,500", "\"1,500\" is not a floating point value for Cohesion in row 6."},
  };
  Table.SetMaxRows(10);
  // The row numbers are part of the state, so rows left over from a failed paste would show here
  // as well as in the row count.
  const auto state = [&] {
    return QStringList{Table.Column(1), Table.Column(NameCol), Table.Column(FloatCol), Table.Column(CheckCol),
                       Table.Column(IntCol)};
  };
  const QStringList before = state();
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Text.toStdString());
    Table.SetCurrentCell(FloatCol, 2);
    // Visible column 3 is the float column, so the second case spreads over the float, check box
    // and integer columns.
    EXPECT_EQ(ErrorOf([&] { Paste(c.Text, 3, 2); }), c.Message);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(Table.Grid().Rows(), 3);
    EXPECT_EQ(Table.CurrentRow(), 2);
  }
}

// Covers both separators against both spellings. Reading accepts either one, but the result
// carries the current one: "1.5" under a comma becomes "1,50".
TEST_F(KnTableController, ReformatReadsEitherSeparatorAndWritesTheCurrentOne)
{
  for (const QChar separator : {QChar(u'.'), QChar(u',')})
  {
    const TKDecimalSeparatorGuard guard(separator);
    for (const QString& text : {QStringLiteral("1.5"), QStringLiteral("1,5")})
    {
      Table.Grid().SetCellText(FloatCol, 1, text);
      Table.ReformatCell(FloatCol, 1);
      EXPECT_EQ(Table.Grid().CellText(FloatCol, 1), QStringLiteral("1") + separator + QStringLiteral("50"));
    }
  }
  // Reformatting an integer column refuses a fraction too, and does not round it.
  Table.Grid().SetCellText(IntCol, 1, QStringLiteral("1.5"));
  EXPECT_EQ(ErrorOf([&] { Table.ReformatCell(IntCol, 1); }), QStringLiteral("\"1.5\" is not a floating point value for Layer number of \"Clay\"."));
}

TEST_F(KnTableController, ButtonsFollowTheRowLimitsAndTheCurrentRow)
{
  Table.SetMaxRows(100);
  // Row 3 is the last of three rows and the limit is 100, so a row may be added or inserted from
  // here.
  Table.SetCurrentCell(NameCol, 3);
  Table.UpdateButtons();
  EXPECT_TRUE(Table.ButtonState().AddRow);
  EXPECT_TRUE(Table.ButtonState().InsertRow);
  EXPECT_TRUE(Table.Grid().AppendRow());

  Table.SetCurrentCell(NameCol, 2); // not the last row
  Table.UpdateButtons();
  EXPECT_FALSE(Table.ButtonState().AddRow);
  EXPECT_FALSE(Table.ButtonState().InsertRow);

  // The grid is now as large as the limit allows, so even the last row offers no adding; deleting
  // is still possible.
  Table.Grid().SetRows(100);
  Table.SetCurrentCell(NameCol, 100);
  Table.UpdateButtons();
  EXPECT_FALSE(Table.ButtonState().AddRow);
  EXPECT_FALSE(Table.ButtonState().InsertRow);
  EXPECT_FALSE(Table.Grid().AppendRow());
  EXPECT_TRUE(Table.ButtonState().DeleteRow);
  EXPECT_TRUE(Table.ButtonState().RowButtonsVisible);

  // UpdateButtons is not called here: setting the limit has to refresh the button states by
  // itself. Minimum and maximum are both 100 now.
  Table.SetMinRows(100);
  EXPECT_FALSE(Table.ButtonState().DeleteRow);
  EXPECT_FALSE(Table.ButtonState().RowButtonsVisible); // a fixed row count

  // Deleting two of the 100 rows leaves 98, just the minimum, and is offered. Deleting three would
  // leave 97 and is not.
  Table.SetMinRows(98);
  Table.SetSelection({{}, {1, 2}, {}});
  Table.UpdateButtons();
  EXPECT_TRUE(Table.ButtonState().DeleteRow);
  EXPECT_TRUE(Table.ButtonState().Copy);
  Table.SetSelection({{}, {1, 2, 3}, {}});
  Table.UpdateButtons();
  EXPECT_FALSE(Table.ButtonState().DeleteRow);
}

TEST_F(KnTableController, ARefusedRowStopsTheWholeDeletion)
{
  // The refused row comes last in an unsorted selection. All names must still be there afterwards,
  // so each row has to be asked about before the first one is deleted.
  Table.VetoRow = 2;
  Table.SetSelection({{}, {3, 1, 2}, {}});
  EXPECT_EQ(ErrorOf([&] { Table.DeleteRows(); }), QStringLiteral("Cannot delete row 2"));
  EXPECT_EQ(Table.Column(NameCol), QStringLiteral("Clay|Sand|Peat"));

  // Neither row is refused this time. Sand moves up from row 2 and must be renumbered to 1.
  Table.SetSelection({{}, {1, 3}, {}});
  Table.DeleteRows();
  EXPECT_EQ(Table.Column(NameCol), QStringLiteral("Sand"));
  EXPECT_EQ(Table.Column(1), QStringLiteral("1"));
}

TEST_F(KnTableController, RowOperationsCopyOnlyFromADataRow)
{
  Table.SetMaxRows(10);
  // Inserting from the last row puts the copy in row 4 and leaves the current row at 3, whereas
  // AddRow below moves on to the row it has added.
  Table.SetCurrentCell(NameCol, 3);
  Table.InsertRow(); // a duplicate of the current row below it
  EXPECT_EQ(Table.Column(NameCol), QStringLiteral("Clay|Sand|Peat|Peat"));
  EXPECT_EQ(Table.CurrentRow(), 3);

  Table.SetCurrentCell(NameCol, 4);
  Table.AddRow();
  EXPECT_EQ(Table.Column(NameCol), QStringLiteral("Clay|Sand|Peat|Peat|Peat"));
  EXPECT_EQ(Table.Column(1), QStringLiteral("1|2|3|4|5"));
  EXPECT_EQ(Table.CurrentRow(), 5);

  // Row 5 is the last row at this point, so the placeholder lies in row 6. It has no data to copy,
  // and the row added from there stays blank.
  Table.UpdateButtons();
  Table.SetCurrentCell(NameCol, 6); // the placeholder row
  Table.AddRow();
  EXPECT_EQ(Table.Grid().CellText(NameCol, 6), QString());
  Table.SetCurrentCell(NameCol, 8); // deleting on the placeholder row deletes nothing
  Table.DeleteRows();
  EXPECT_EQ(Table.Grid().Rows(), 6);
}

TEST_F(KnTableController, TypingIntoThePlaceholderRowAddsARowAndLeavingItBlankRemovesIt)
{
  Table.SetMaxRows(4);
  Table.SetCurrentCell(NameCol, 3);
  Table.UpdateButtons();
  // rowCount includes the placeholder, whereas Rows counts data rows: three rows give 4 here.
  ASSERT_EQ(Table.Grid().rowCount(), 4);
  // Index row 3 is table row 4, the placeholder. Even a single blank written into it makes it a
  // data row.
  Table.Grid().setData(Table.Grid().index(3, NameCol - 1), QStringLiteral(" "), Qt::EditRole);
  EXPECT_EQ(Table.Grid().Rows(), 4);
  Table.SetCurrentCell(NameCol, 4);
  Table.UpdateButtons();
  EXPECT_EQ(Table.Grid().rowCount(), 4); // at MaxRows: no placeholder
  // Leaving the grid drops the last row because a lone blank counts as empty.
  Table.LeaveGrid();
  EXPECT_EQ(Table.Grid().Rows(), 3);

  // With a minimum of three rows, row 3 has to stay even though its visible cells are cleared.
  Table.SetMinRows(3);
  Table.Grid().SetCellText(NameCol, 3, QString());
  Table.Grid().SetCellText(FloatCol, 3, QString());
  Table.Grid().SetCellChecked(CheckCol, 3, false);
  Table.Grid().SetCellText(IntCol, 3, QString());
  Table.SetCurrentCell(NameCol, 3);
  Table.LeaveGrid();
  EXPECT_EQ(Table.Grid().Rows(), 3);
}

TEST_F(KnTableController, APasteOnTheRowNumbersSkipsThemAndGrowsUpToMaxRows)
{
  Table.SetMaxRows(4);
  // The paste starts on the row numbers in row 3, so 7 and 8 are skipped and Loam and Silt land in
  // the name column. The second line adds row 4, and the line break at the end must not start
  // another row. "True" and "false" are read whatever their case.
  Paste(QStringLiteral("7\tLoam\t4.5\tTrue\t40\r\n8\tSilt\t5\tfalse\t50\r\n"), 1, 3);
  EXPECT_EQ(Table.Column(NameCol), QStringLiteral("Clay|Sand|Loam|Silt"));
  EXPECT_EQ(Table.Column(FloatCol), QStringLiteral("1.00|2.00|4.50|5.00"));
  EXPECT_EQ(Table.Column(CheckCol), QStringLiteral("1|0|1|0"));
  EXPECT_EQ(Table.Column(1), QStringLiteral("1|2|3|4"));
  EXPECT_EQ(Table.Column(NumberCol), QStringLiteral("11|12|13|")); // hidden: untouched

  // Row 4 is the last one allowed, so A is stored while B and C are dropped without an error.
  Paste(QStringLiteral("A\r\nB\r\nC\r\n"), 2, 4);
  EXPECT_EQ(Table.Column(NameCol), QStringLiteral("Clay|Sand|Loam|A"));

  // A limit of -1 does not let a paste add rows: X replaces A in row 4, and Y is dropped.
  Table.SetMaxRows(-1);
  Paste(QStringLiteral("X\r\nY\r\n"), 2, 4);
  EXPECT_EQ(Table.Column(NameCol), QStringLiteral("Clay|Sand|Loam|X"));
}

TEST_F(KnTableController, MonotonicChecksNameTheCellByCaptionAndName)
{
  struct TCase
  {
    bool Strict;
    bool Decreasing;
    QString Values;
    QString Message;
  };
  // The strict forms reject equal neighbours, as in "1|2|2", while the others accept them, as in
  // "1|1|2". In each failing case the values break the order at row 3, so Peat is the name
  // reported.
  const std::vector<TCase> cases = {
    {true, false, "1|2|2", "Value not strictly increasing: Cohesion of \"Peat\"."},
    {true, true, "3|2|2", "Value not strictly decreasing: Cohesion of \"Peat\"."},
    {false, false, "1|1|0.5", "Value not increasing: Cohesion of \"Peat\"."},
    {false, true, "3|3|4", "Value not decreasing: Cohesion of \"Peat\"."},
    {false, false, "1|1|2", ""},
    {true, true, "3|2|1", ""},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Values.toStdString());
    // The cases share one table, so all three flags are set anew each time and none is left from
    // the case before.
    Table.SetColumnMonotone(FloatCol, !c.Strict);
    Table.SetColumnStrictlyMonotone(FloatCol, c.Strict);
    Table.SetColumnDecreasing(FloatCol, c.Decreasing);
    const QStringList values = c.Values.split(u'|');
    for (int row = 1; row <= 3; ++row)
      Table.Grid().SetCellText(FloatCol, row, values[row - 1]);
    // Reset, because a selection left by an earlier case would otherwise satisfy the comparison
    // below.
    Table.HostRecord.Selected = {0, 0};
    EXPECT_EQ(ErrorOf([&] { Table.ValidateTable(); }), c.Message);
    if (!c.Message.isEmpty())
    {
      EXPECT_EQ(Table.HostRecord.Selected, std::make_pair(FloatCol, 3));
    }
  }
}

TEST_F(KnTableController, AnUnreadableTextBlocksOnlyAColumnThatIsChecked)
{
  Table.Grid().SetCellText(NameCol, 2, QStringLiteral("x")); // a text column with no check
  // The unreadable text is written without an edit, so nothing has refused it yet. StoreGrid
  // passes over it until the column gets an order to check, which requires its numbers.
  Table.Grid().SetCellText(FloatCol, 2, QStringLiteral("abc"));
  EXPECT_EQ(ErrorOf([&] { Table.StoreGrid(); }), QString());

  Table.SetColumnMonotone(FloatCol, true);
  EXPECT_EQ(ErrorOf([&] { Table.StoreGrid(); }), QStringLiteral("\"abc\" is not a floating point value for Cohesion of \"x\"."));
  EXPECT_EQ(Table.HostRecord.Selected, std::make_pair(FloatCol, 2));
}

TEST_F(KnTableController, NamesMustBeFilledAndUniqueIgnoringCaseAndBlanks)
{
  // Names are compared without outer blanks and without regard to case, so " clay" in row 3
  // clashes with "Clay" in row 1. The message quotes the trimmed name and gives both rows.
  Table.Grid().SetCellText(NameCol, 3, QStringLiteral(" clay"));
  EXPECT_EQ(ErrorOf([&] { Table.CheckNames(); }),
            QStringLiteral("Name must be unique. Change the name \"clay\" in row 1 or 3."));
  // Rows 1 and 3 still clash, yet the empty name in row 2 is the one reported.
  Table.Grid().SetCellText(NameCol, 2, QStringLiteral("  "));
  EXPECT_EQ(ErrorOf([&] { Table.CheckNames(); }), QStringLiteral("Name may not be empty in row 2."));
  EXPECT_EQ(Table.HostRecord.Selected, std::make_pair(NameCol, 2));
}

TEST_F(KnTableController, ACheckAfterAPassedOneStillFindsEveryNameChangedSince)
{
  // Each change comes after a check that has passed, so a result remembered from that check would
  // hide the new error. The changes take different routes into the names: a cell write, a write
  // through the cell itself, and rows inserted or deleted.
  const std::pair<const char*, std::function<void()>> changes[] = {
    {"a name taken from another row", [&] { Table.Grid().SetCellText(NameCol, 3, QStringLiteral(" clay")); }},
    {"a name emptied", [&] { Table.Grid().SetCellText(NameCol, 2, QStringLiteral("  ")); }},
    {"a name written through the cell", [&] { Table.Grid().Cell(NameCol, 2).Text = QStringLiteral("CLAY"); }},
    {"a row inserted with a name in use",
     [&] {
       Table.Grid().InsertRows(2, 1);
       Table.Grid().SetCellText(NameCol, 2, QStringLiteral("Clay"));
     }},
    {"a row deleted, then a name taken from another row",
     [&] {
       // Deleting row 2 moves Peat up into its place, and "CLAY " then clashes with row 1.
       Table.Grid().DeleteRow(2);
       Table.Grid().SetCellText(NameCol, 2, QStringLiteral("CLAY "));
     }},
    {"a row deleted and the names passed, then a name taken",
     [&] {
       // Clay and Sand remain and pass a check at this size, before row 1 takes the name from row
       // 2.
       Table.Grid().DeleteRow(3);
       EXPECT_EQ(ErrorOf([&] { Table.CheckNames(); }), QString());
       Table.Grid().SetCellText(NameCol, 1, QStringLiteral("sand"));
     }},
  };
  for (const auto& [what, change] : changes)
  {
    SCOPED_TRACE(what);
    // Restoring this at the end gives the next change Clay, Sand and Peat again. The check at the
    // top of the loop then has to pass on the restored names.
    const TKGridModel::TSnapshot before = Table.Grid().TakeSnapshot();
    EXPECT_EQ(ErrorOf([&] { Table.CheckNames(); }), QString());
    // Other cells changing leave the names as they passed.
    Table.Grid().SetCellText(FloatCol, 1, QStringLiteral("2"));
    EXPECT_EQ(ErrorOf([&] { Table.CheckNames(); }), QString());
    change();
    EXPECT_NE(ErrorOf([&] { Table.CheckNames(); }), QString());
    Table.Grid().RestoreSnapshot(before);
  }
}

TEST_F(KnTableController, MakeNameUniqueNumbersAfterTheLargestSuffix)
{
  // Row 3 clashes with "Clay" in row 1. The largest suffix in use is 3, so it becomes "clay (4)"
  // although (1) and (2) are free, and it keeps its own spelling. A name without a clash, such as
  // Loam, is left alone.
  Table.Grid().SetCellText(NameCol, 2, QStringLiteral("Clay (3)"));
  Table.Grid().SetCellText(NameCol, 3, QStringLiteral("clay"));
  Table.MakeNameUnique(NameCol, 3);
  EXPECT_EQ(Table.Grid().CellText(NameCol, 3), QStringLiteral("clay (4)"));
  Table.Grid().SetCellText(NameCol, 3, QStringLiteral("Loam"));
  Table.MakeNameUnique(NameCol, 3);
  EXPECT_EQ(Table.Grid().CellText(NameCol, 3), QStringLiteral("Loam"));
}

TEST_F(KnTableController, CutClearsTheCopiedCellsAndSparesHiddenAndReadOnlyOnes)
{
  // The hidden column lies between these two in the data, yet it is neither copied nor cleared.
  // The row numbers are copied but must survive the cut.
  Table.SetSelection({{1, 2}, {}, {}}); // row numbers and names, whole columns
  Table.CutSelection();
  EXPECT_EQ(Clipboard.Text(), QStringLiteral("1\tClay\r\n2\tSand\r\n3\tPeat\r\n"));
  EXPECT_EQ(Table.Column(NameCol), QStringLiteral("||"));
  EXPECT_EQ(Table.Column(NumberCol), QStringLiteral("11|12|13"));
  EXPECT_EQ(Table.Column(1), QStringLiteral("1|2|3"));
}

TEST_F(KnTableController, CheckBoxesSurviveACopyAndPaste)
{
  // Visible column 4 is the check box column. The area stays selected after the copy, so clearing
  // and pasting work on the same three cells.
  Table.SetSelection({{}, {}, {4, 1, 4, 3}});
  Table.CopySelection(false);
  EXPECT_EQ(Clipboard.Text(), QStringLiteral("True\r\nFalse\r\nTrue\r\n"));
  Table.ClearArea(Table.GetSelectedArea());
  EXPECT_EQ(Table.Column(CheckCol), QStringLiteral("0|0|0"));
  Table.Paste();
  EXPECT_EQ(Table.Column(CheckCol), QStringLiteral("1|0|1"));
  // A number other than zero counts as checked, so -2 gives 1; the case of "TRUE" does not matter.
  Paste(QStringLiteral("TRUE\r\n0\r\n-2\r\n"), 4, 1);
  EXPECT_EQ(Table.Column(CheckCol), QStringLiteral("1|0|1"));
}

TEST_F(KnTableController, ABadNumberStopsThePasteAndPutsBackTheCellsPastedBeforeIt)
{
  Table.SetMaxRows(10);
  // 5 goes into row 3 in place of 30, then 1.5 fails in the added row 4. Afterwards 30 must be
  // back and row 4 gone.
  EXPECT_EQ(ErrorOf([&] { Paste(QStringLiteral("5\r\n1.5\r\n7\r\n"), 5, 3); }),
            QStringLiteral("\"1.5\" is not a floating point value for Layer number in row 4."));
  EXPECT_EQ(Table.Column(IntCol), QStringLiteral("10|20|30"));
  EXPECT_EQ(Table.Column(1), QStringLiteral("1|2|3")); // numbered although the paste raised
  // The pasting state must also end when the paste raises, or the table would go on behaving as if
  // it were still pasting.
  EXPECT_FALSE(Table.IsPasting());
}

TEST_F(KnTableController, ColumnsBeyondTheLimitAreAnIndexError)
{
  EXPECT_THROW(Table.SetFloatColumn(TKGridModel::MaxColumns + 1, 5, false, false, false, false, 1, 0, 1), EListError);
  EXPECT_THROW(Table.SetTextColumn(0, 5, false, false, false, false), EListError);
  // Column 4 went through SetFloatColumn, which changed its button type. Column 7 was never set up
  // and lies past the six in use, yet it can be read and holds the default.
  EXPECT_EQ(Table.Grid().Column(4).ButtonType, TKButtonType::None);
  EXPECT_EQ(Table.Grid().Column(7).ButtonType, TKButtonType::Default);
}

TEST(KnTableMasks, MasksFollowTheDecimalSeparator)
{
  // Anchoring makes the mask cover the whole text. Otherwise "12.5" could match on "12" alone and
  // the rejected texts would prove nothing.
  const QRegularExpression floatComma(QRegularExpression::anchoredPattern(TableMaskPattern(FloatMaskName, u',')));
  EXPECT_TRUE(floatComma.match(QStringLiteral("-12,5")).hasMatch());
  EXPECT_FALSE(floatComma.match(QStringLiteral("12.5")).hasMatch());
  const QRegularExpression expo(QRegularExpression::anchoredPattern(TableMaskPattern(ExpoMaskName, u'.')));
  EXPECT_TRUE(expo.match(QStringLiteral("1.5E-3")).hasMatch());
  EXPECT_FALSE(expo.match(QStringLiteral("1.5x")).hasMatch());
  // An unknown mask name gives an empty pattern, not an error.
  EXPECT_TRUE(TableMaskPattern(QStringLiteral("Other"), u'.').isEmpty());
}

TEST(KnTableColumns, AParameterGivesTheColumnItsKindRangeAndFlags)
{
  TKParameters catalogue;
  // The last text sets the kind and size of the column: "8.2f" gives a float column with precision
  // 8 and 2 digits, "4d" an integer column with 0 digits, "12.3e" an exponent column and "25s" a
  // text of at most 25 characters.
  catalogue.AddRange(QStringLiteral("Phi"), QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("30"),
                     QStringLiteral("8.2f"));
  catalogue.AddRange(QStringLiteral("Layers"), QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("1"),
                     QStringLiteral("4d"));
  catalogue.AddRange(QStringLiteral("E"), QStringLiteral("0"), QStringLiteral("1e9"), QStringLiteral("1e6"),
                     QStringLiteral("12.3e"));
  catalogue.AddValue(QStringLiteral("Label"), QStringLiteral(""), QStringLiteral("25s"));
  TKTestTable table;
  // Of the four flags, the first allows empty cells, the middle two make the column decreasing and
  // monotone, and the last makes it strict.
  table.SetupColumnFromParameter(3, catalogue, false, true, true, false, QStringLiteral("Phi"));
  table.SetupColumnFromParameter(4, catalogue, true, false, false, true, QStringLiteral("Layers"));
  table.SetupColumnFromParameter(5, catalogue, false, false, false, false, QStringLiteral("E"));
  table.SetupColumnFromParameter(6, catalogue, false, false, false, false, QStringLiteral("Label"));
  const TKGridColumn& phi = table.Grid().Column(3);
  EXPECT_TRUE(phi.IsFloat());
  EXPECT_EQ(phi.Precision, 8);
  EXPECT_EQ(phi.Digits, 2);
  EXPECT_DOUBLE_EQ(phi.Max, 90.0);
  EXPECT_TRUE(phi.Decreasing && phi.Monotone && !phi.Strict);
  const TKGridColumn& layers = table.Grid().Column(4);
  EXPECT_TRUE(layers.IsInteger());
  EXPECT_EQ(layers.Digits, 0);
  EXPECT_DOUBLE_EQ(layers.Min, 1.0);
  EXPECT_TRUE(layers.MayBeEmpty && layers.Strict);
  EXPECT_TRUE(table.Grid().Column(5).IsExponent());
  EXPECT_EQ(table.Grid().Column(6).MaxLength, 25);
  EXPECT_EQ(table.Grid().Column(6).ButtonType, TKButtonType::Default);
  EXPECT_EQ(table.Grid().Column(6).MaskName, QString());
}

TEST(KnGridModelRowStamp, ChangesWithTheRowsOwnCellsOnlyAndTravelsWithTheRow)
{
  TKGridModel grid;
  grid.SetCols(3);
  grid.SetRows(3);
  // Writes to the label column don't count as changes to a row, so renumbering leaves the stamps
  // alone: row 3 gets a new label below and keeps its stamp.
  grid.SetLabelColumn(1);
  const auto stamps = [&] {
    std::vector<quint64> result;
    for (int row = 1; row <= grid.Rows(); ++row)
      result.push_back(grid.RowStamp(row));
    return result;
  };
  std::vector<quint64> before = stamps();
  EXPECT_NE(before[0], before[1]);

  grid.SetCellText(2, 2, QStringLiteral("x"));
  grid.SetCellText(1, 3, QStringLiteral("3")); // a row label
  std::vector<quint64> after = stamps();
  EXPECT_EQ(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  EXPECT_EQ(after[2], before[2]);

  // Writes of every kind, and a write through the cell itself, count.
  before = after;
  // One kind of write for each row: a check mark in row 1, a colour in row 2 and a direct write to
  // the cell in row 3.
  grid.SetCellChecked(3, 1, true);
  grid.SetCellColor(2, 2, 0x0000FF);
  grid.Cell(2, 3).Text = QStringLiteral("y");
  after = stamps();
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_NE(after[i], before[i]) << i;

  // Inserted rows are new; deleted rows take their stamps along; the others keep theirs.
  before = after;
  // The new row goes in at position 2 and then moves to the top when row 1 is deleted. The old
  // rows 2 and 3 are thus again at indexes 1 and 2, where their former stamps are expected. The
  // new row must not reuse a stamp, not even that of the deleted row.
  grid.InsertRows(2, 1);
  grid.DeleteRow(1);
  after = stamps();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_TRUE(std::find(before.begin(), before.end(), after[0]) == before.end());
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2], before[2]);

  // A change in the number of columns affects every row, so no stamp may stay the same.
  grid.SetCols(4);
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_NE(grid.RowStamp(int(i) + 1), after[i]) << i;
  EXPECT_THROW(grid.RowStamp(4), EListError);
}

TEST(KnTableColumns, WhatAColumnWritesItReadsBackAsTheSameNumber)
{
  // There is no fixture here, so language, separator and clipboard are set up locally. The comma
  // is the current separator, which is why typed fractions are spelled "0,0004".
  const TKTestLanguageScope english;
  const TKDecimalSeparatorGuard separator{u','};
  TKMemoryClipboardText clipboard;
  const TKClipboardTextGuard clipboardGuard{&clipboard};
  TKParameters catalogue;
  catalogue.AddRange(QStringLiteral("Fixed"), QStringLiteral("-1e99"), QStringLiteral("1e99"), QStringLiteral("0"),
                     QStringLiteral("12.3f"));
  catalogue.AddRange(QStringLiteral("Whole"), QStringLiteral("-2147483647"), QStringLiteral("2147483647"),
                     QStringLiteral("0"), QStringLiteral("10d"));
  catalogue.AddRange(QStringLiteral("Expo"), QStringLiteral("-1e99"), QStringLiteral("1e99"), QStringLiteral("0"),
                     QStringLiteral("3.2e"));
  catalogue.AddRange(QStringLiteral("General"), QStringLiteral("-1e99"), QStringLiteral("1e99"), QStringLiteral("0"),
                     QStringLiteral("10.3g"));
  catalogue.AddRange(QStringLiteral("Small"), QStringLiteral("1e-12"), QStringLiteral("1000"), QStringLiteral("1"),
                     QStringLiteral("6.2e"));
  struct TCase
  {
    const char* Parameter;
    QString Typed;
  };
  // The cases include the ends of each range, such as 1e-12 and 1000 for Small: the text written
  // for them must still be accepted when it is read again.
  const std::vector<TCase> cases = {
    {"Fixed", "12345678901234567890"}, {"Fixed", "-12345678901234567890"}, {"Fixed", "1e99"}, {"Fixed", "-1e99"},
    {"Fixed", "999999999999999999"},   {"Fixed", "0,0004"},                {"Fixed", "-0,0006"}, {"Fixed", "0"},
    {"Whole", "2147483647"},           {"Whole", "-2147483647"},           {"Whole", "0"},
    {"Expo", "1e99"},                  {"Expo", "-1e99"},                  {"Expo", "1e-300"},   {"Expo", "-123456"},
    {"General", "12345678901234567890"}, {"General", "0,0000001"},              {"General", "-1e99"},
    {"Small", "1e-12"},                {"Small", "1000"},                  {"Small", "3,3e-7"},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.Parameter, c.Typed).toStdString());
    // A new table for each case keeps formats and texts of earlier cases out. Its rows have to be
    // filled first, as the paste below goes to row 2.
    TKTestTable table;
    table.SetMaxRows(10);
    table.FillGrid();
    table.SetupColumnFromParameter(FloatCol, catalogue, false, false, false, false, QLatin1String(c.Parameter));
    table.Grid().Column(FloatCol).ButtonType = TKButtonType::None;
    TKGridModel& grid = table.Grid();
    const QModelIndex cell = grid.index(0, FloatCol - 1);
    grid.setData(cell, c.Typed, Qt::EditRole);
    ASSERT_EQ(ErrorOf([&] { table.EndCellEdit(FloatCol, 1); }), QString());
    // The comparison starts from what the column wrote, not from what was typed, since "0,0004"
    // does not fit into three decimals.
    const QString written = grid.CellText(FloatCol, 1);
    const double value = table.GetCellAsFloat(FloatCol, 1);
    // Edited again as it stands, and pasted: the same text and the same number.
    grid.setData(cell, written, Qt::EditRole);
    EXPECT_EQ(ErrorOf([&] { table.EndCellEdit(FloatCol, 1); }), QString());
    EXPECT_EQ(grid.CellText(FloatCol, 1), written);
    // Compared without a tolerance on purpose: the same text has to give exactly the same number.
    EXPECT_EQ(table.GetCellAsFloat(FloatCol, 1), value);
    clipboard.SetText(written);
    // Visible column 3 is the float column, so the text written in row 1 is pasted into the same
    // column of row 2.
    table.SetSelection({{}, {}, {3, 2, 3, 2}});
    EXPECT_EQ(ErrorOf([&] { table.Paste(); }), QString());
    EXPECT_EQ(grid.CellText(FloatCol, 2), written);
  }
}
