/*
 * Drives the controller that stands between a soil list and a grid of text cells. FillGrid writes
 * the soils into the cells, StoreGrid reads the cells back, and SelectFilter stores the grid
 * before it shows the columns of another model. The fixture starts its tests with three soils and
 * a filled grid. Where a store may skip unchanged rows, the expected result comes from a second
 * controller that gets the same cells and has to convert all of them. Grid rows and columns count
 * from 1, soils in the list and Qt model indexes from 0.
 */
#include "KnFormatSettings.h"
#include "KnMessageDlg.h"
#include "KnSoilTableTestUtils.h"
#include "KnSoilParameters.h"
#include "KnSoilTableController.h"
#include "KnTestUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace
{

// The filter test rests on this pair: selecting 4 allows stress tables to be edited and shows
// their button, while 3 hides both their column and the button.
constexpr TSoilModule ModelWithStressTables = 4;
constexpr TSoilModule ModelWithoutStressTables = 3;

class KnSoilTableController : public ::testing::Test
{
protected:
  // Soils go in as Sand, Clay, Peat, but the fill sorts by name, so Clay is row 1, Peat row 2 and
  // Sand row 3. Tests that use bare row numbers count on that.
  void SetUp() override
  {
    AddSoil("Sand", 10, 18.0);
    AddSoil("Clay", 11, 14.0);
    AddSoil("Peat", 12, 11.0);
    Table.SoilList = &List;
    Table.Initialize();
    Table.FillGrid();
  }

  TKSoil* AddSoil(const QString& name, int id, double gamDry)
  {
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
    // A null is reported and still returned.
    TKSoil* soil = Project.AddSoil(name, id, gamDry);
    EXPECT_NE(soil, nullptr) << name.toStdString();
    return soil;
  }
  int Col(const char* name) const { return Table.ParameterColumn(QLatin1String(name)); }
  int Row(const QString& name) const
  {
    for (int row = 1; row <= Table.Grid().Rows(); ++row)
      if (Table.Grid().CellText(Table.NameColumn, row) == name)
        return row;
    return -1;
  }
  QString ListText() { return ListTextOf(List); }
  static QString ListTextOf(TKSoilList& list)
  {
    QStringList lines;
    int version = SoilTextCurrentVersion;
    list.SaveToStrings(lines, version);
    QStringList ids;
    // The ids are added by themselves, so a changed id alters the text whether or not the saved
    // lines hold it.
    for (int i = 0; i < list.Count(); ++i)
      ids << QString::number(list.GetSoil(i)->Id());
    return lines.join(u'\n') + ids.join(u',');
  }
  // Every cell of a table's data columns.
  static QString GridText(const TKSoilTableController& table)
  {
    const TKGridModel& grid = table.Grid();
    QStringList cells;
    // Text, check and colour go in together, so a difference in one of the three shows up. Columns
    // before the identifier stay out.
    for (int row = 1; row <= grid.Rows(); ++row)
      for (int col = SoilIdentifierColumn; col <= grid.Cols(); ++col)
        cells << QStringLiteral("%1|%2|%3").arg(grid.CellText(col, row)).arg(grid.CellChecked(col, row)).arg(grid.CellColor(col, row));
    return cells.join(u'\n');
  }
  // Stores the grid as it stands into List by a table that never saw these rows, and sorts
  // List by name, as a refill leaves it.
  void FullStore(TKSoilList& list)
  {
    list.SetDefinition(&Definition);
    TKSoilTableController fresh;
    fresh.SoilList = &list;
    fresh.Initialize();
    const TKGridModel& grid = Table.Grid();
    // Only the cells cross over, not Table's knowledge of which rows changed, so this store has to
    // work out each row from its cells.
    fresh.Grid().SetRows(grid.Rows());
    for (int row = 1; row <= grid.Rows(); ++row)
      for (int col = SoilIdentifierColumn; col <= grid.Cols(); ++col)
      {
        fresh.Grid().SetCellText(col, row, grid.CellText(col, row));
        fresh.Grid().SetCellChecked(col, row, grid.CellChecked(col, row));
        fresh.Grid().SetCellColor(col, row, grid.CellColor(col, row));
      }
    fresh.StoreGrid();
    list.SortByName();
  }
  // Every value of the two lists, to the last bit.
  static void ExpectSameSoils(const TKSoilList& actual, const TKSoilList& expected)
  {
    // Soils are compared by position, so order counts too. The assert leaves this helper before a
    // shorter list is indexed past its end.
    ASSERT_EQ(actual.Count(), expected.Count());
    for (int i = 0; i < actual.Count(); ++i)
      EXPECT_TRUE(actual.GetSoil(i)->HasSameData(*expected.GetSoil(i))) << expected.GetSoil(i)->Name().toStdString();
  }
  // The cells a fill of the list gives, by a table that never saw its rows.
  QString FullFillText()
  {
    TKSoilTableController fresh;
    // Fills from List itself, not from a copy, and a fill sorts the list; compare List's order
    // before calling this.
    fresh.SoilList = &List;
    fresh.Initialize();
    fresh.FillGrid();
    return GridText(fresh);
  }
  QStringList Names() const
  {
    QStringList names;
    for (int i = 0; i < List.Count(); ++i)
      names << List.GetSoil(i)->Name();
    return names;
  }
  int FilterItemOf(TSoilModule model) const { return Table.FindSoilModelItem(model); }

  // Members are destroyed in reverse order: the table goes before the list it points to, and the
  // clipboard guard before the text it points to. Project stands ahead of List and Definition
  // because they are references into it. The language and separator are fixed since tests compare
  // captions and texts such as 18.00.
  TKTestLanguageScope English;
  TKDecimalSeparatorGuard Separator{u'.'};
  TKMemoryClipboardText Clipboard;
  TKClipboardTextGuard ClipboardGuard{&Clipboard};
  TKSoilProjectScope Project;
  TKSoilList& List = Project.List;
  TKSoilDefinition& Definition = Project.Definition;
  TKSoilTableController Table;
};

} // namespace

TEST_F(KnSoilTableController, CellsEncodeEverySoilValueAndStoreItBack)
{
  TKSoil* sand = List.FindSoil(QStringLiteral("Sand"));
  sand->SetValueByName(QStringLiteral("SoilPreconIsotacheType"), SoilTextCurrentVersion, 1); // code 3
  sand->SetBondStressTableName(QStringLiteral("Bond A"));
  sand->SetSoilType(5); // an ordinal without a choice
  Table.FillGrid();
  const int row = Row(QStringLiteral("Sand"));
  struct TCase
  {
    const char* Name;
    QString Cell;
  };
  for (const TCase& c : {TCase{"SoilPreconIsotacheType", "Preconsolidation pressure"},
                         TCase{"SoilBondStressTableName", "Bond A"}, TCase{"SoilSoilType", ""},
                         TCase{"SoilGamDry", "18.00"}})
    EXPECT_EQ(Table.Grid().CellText(Col(c.Name), row), c.Cell) << c.Name;
  EXPECT_EQ(Table.Grid().CellText(SoilIdentifierColumn, row), QStringLiteral("10"));

  // A check cell keeps no fraction: 0.5 checks the box, and a checked box reads back as 1.0.
  Table.SetParameterCell(Col("SoilDrained"), row, QStringLiteral("SoilDrained"), 0.5);
  EXPECT_TRUE(Table.Grid().CellChecked(Col("SoilDrained"), row));
  EXPECT_EQ(Table.GetParameterCellValue(row, Col("SoilDrained"), QStringLiteral("SoilDrained")), 1.0);

  Table.StoreGrid();
  // Looked up again because a store can put a new soil object in the list, and the old pointer
  // would then be stale.
  sand = List.FindSoil(QStringLiteral("Sand"));
  EXPECT_EQ(sand->GetValueAsFloat(QStringLiteral("SoilPreconIsotacheType"), false), 1.0);
  EXPECT_EQ(sand->GetValueAsFloat(QStringLiteral("SoilDrained"), false), 1.0);
  EXPECT_EQ(sand->BondStressTableName(), QStringLiteral("Bond A"));
  EXPECT_EQ(sand->SoilType(), TKSoil().SoilType()); // the empty cell gives the default
  EXPECT_EQ(sand->Id(), 10);

  Table.FillGrid();
  Table.Grid().SetCellText(Col("SoilPreconIsotacheType"), Row(QStringLiteral("Sand")), QStringLiteral("Pre-overburden pressure"));
  // An empty number cell is no error: the store falls back to the parameter's global default,
  // whereas text such as abc makes it throw.
  Table.Grid().SetCellText(Col("SoilGamDry"), Row(QStringLiteral("Sand")), QString());
  Table.StoreGrid();
  sand = List.FindSoil(QStringLiteral("Sand"));
  EXPECT_EQ(sand->GetValueAsFloat(QStringLiteral("SoilPreconIsotacheType"), true), 2.0);
  EXPECT_EQ(sand->GamDry(), GlobalSoilParameters().GetDefaultFloat(QStringLiteral("SoilGamDry")));
}

TEST_F(KnSoilTableController, CellsKeepTheTextOfTheSeparatorTheyWereFilledWith)
{
  Table.FillGrid();
  const int row = Row(QStringLiteral("Sand"));
  QString shown;
  {
    // Read for the first time after the separator changed.
    const TKDecimalSeparatorGuard comma(u',');
    // The cells were filled with a point. A grid that formats a cell on first reading with the
    // separator then in force would give 18,00 here.
    EXPECT_EQ(Table.Grid().CellText(Col("SoilGamDry"), row), QStringLiteral("18.00"));
    shown = GridText(Table);
    Table.FillGrid(); // a refill shows the separator of its own time
    EXPECT_EQ(GridText(Table), FullFillText());
  }
  // The point is back in force, so a fresh fill must give the same texts that were read under the
  // comma.
  EXPECT_EQ(shown, FullFillText());
}

TEST_F(KnSoilTableController, TheDefaultMaterialHasNoRowAndSurvivesAStore)
{
  TKSoil* undetermined = AddSoil(TKSoilList::DefaultSoilName(), 7, 5.0);
  undetermined->SetPhi(12.0);
  AddSoil("Zeta", 13, 9.0);
  Table.FillGrid();
  EXPECT_TRUE(Table.HasDefaultSoil());
  // Five soils but four rows, as the default material is left out. Sand is row 3 and position 2 in
  // the list, Zeta row 4 and position 4.
  EXPECT_EQ(Table.Grid().Rows(), 4);
  Table.StoreGrid();
  EXPECT_EQ(Names(), QStringList({"Clay", "Peat", "Sand", "Undetermined", "Zeta"}));
  const TKSoil* kept = List.GetSoil(3);
  EXPECT_EQ(kept->Id(), 7);
  EXPECT_EQ(kept->GamDry(), 5.0);
  EXPECT_EQ(kept->Phi(), 12.0);
  // A row deleted since: the default material keeps its soil, now last, as a full store
  // leaves it, and every other row its own.
  const TKSoil* clay = List.GetSoil(0);
  const TKSoil* zeta = List.GetSoil(4);
  Table.SetCurrentCell(Table.NameColumn, Row("Peat"));
  Table.DeleteRows();
  Table.StoreGrid();
  EXPECT_EQ(Names(), QStringList({"Clay", "Sand", "Zeta", "Undetermined"}));
  EXPECT_EQ(List.GetSoil(0), clay);
  EXPECT_EQ(List.GetSoil(2), zeta);
  EXPECT_EQ(List.GetSoil(3), kept);
  EXPECT_EQ(kept->Phi(), 12.0);
}

TEST_F(KnSoilTableController, ABadCellLeavesTheListAsItWas)
{
  const QString before = ListText();
  Table.Grid().SetCellText(Col("SoilGamDry"), 2, QStringLiteral("abc"));
  // Caught by hand because the message counts too: it gives the typed text, the column's caption
  // and the soil's name.
  try
  {
    Table.StoreGrid();
    FAIL() << "the bad cell was stored";
  }
  catch (const EKTableError& e)
  {
    EXPECT_EQ(e.Message(), QStringLiteral("\"abc\" is not a floating point value for Gamma-unsat of \"Peat\"."));
  }
  EXPECT_EQ(ListText(), before);
  EXPECT_EQ(Table.CurrentRow(), 2);
}

TEST_F(KnSoilTableController, PastedSoilsAppendAsNewSoilsAndOtherTextFillsCells)
{
  // The text of a dragged row is recognised as a soil on pasting and appended. The copy can't keep
  // its name or number: Clay becomes Clay (1), and the id becomes -1.
  Clipboard.SetText(Table.DragRow(Row(QStringLiteral("Clay"))));
  Table.Paste();
  ASSERT_EQ(Table.Grid().Rows(), 4);
  EXPECT_EQ(Table.Grid().CellText(Table.NameColumn, 4), QStringLiteral("Clay (1)"));
  EXPECT_EQ(Table.Grid().CellText(SoilIdentifierColumn, 4), QStringLiteral("-1"));
  EXPECT_EQ(Table.Grid().CellText(Col("SoilGamDry"), 4), QStringLiteral("14.00"));

  Clipboard.SetText(QString());
  Table.Paste();
  EXPECT_EQ(Table.Grid().Rows(), 4);

  Clipboard.SetText(QStringLiteral("Loam\r\n"));
  // The rectangle is given as column, row, column, row, with columns counted as shown, hence the
  // conversion. Loam is not soil text, so it goes into the selected cell.
  Table.SetSelection({{}, {}, {Table.DataColToVisibleCol(Table.NameColumn), 1, Table.DataColToVisibleCol(Table.NameColumn), 1}});
  Table.Paste();
  EXPECT_EQ(Table.Grid().CellText(Table.NameColumn, 1), QStringLiteral("Loam"));
}

TEST_F(KnSoilTableController, WholeRowsCopyAsOneSoilCollection)
{
  Table.SetSelection({{}, {3, 1, 2}, {}});
  Table.CopySelection(false);
  TKSoilList copied;
  copied.SetDefinition(&Definition);
  QStringList lines = Clipboard.Text().split(QStringLiteral("\r\n"));
  int version = SoilTextCurrentVersion;
  copied.LoadFromStrings(lines, version);
  QStringList names;
  for (int i = 0; i < copied.Count(); ++i)
    names << copied.GetSoil(i)->Name();
  EXPECT_EQ(names, QStringList({"Clay", "Peat", "Sand"}));

  // The selection still covers the three rows, so the cut empties the grid. The list keeps its
  // soils, which is why the refill brings them back.
  Table.CutSelection();
  EXPECT_EQ(Table.Grid().Rows(), 0);

  Table.FillGrid();
  const int visibleName = Table.DataColToVisibleCol(Table.NameColumn);
  Table.SetSelection({{}, {}, {visibleName, 1, visibleName, 2}});
  Table.CopySelection(false);
  EXPECT_EQ(Clipboard.Text(), QStringLiteral("Clay\r\nPeat\r\n"));
}

TEST_F(KnSoilTableController, EverySwitchAfterAChangeStoresAndShowsWhatAFullStoreAndFillWould)
{
  AddSoil(QStringLiteral("Loam"), 13, 18.004); // more decimals than its cells show
  Table.FillGrid(); // Clay, Loam, Peat, Sand
  const int gamDry = Col("SoilGamDry");
  const int visibleGamDry = Table.DataColToVisibleCol(gamDry);
  const auto setGamDry = [&](int row, const char* text) { Table.Grid().SetCellText(gamDry, row, QLatin1String(text)); };
  struct TStep
  {
    const char* What;
    std::function<void()> Do;
  };
  // Each step works on the rows the earlier ones left, so their order matters. Sand gets 19 in row
  // 4, stays last through the insert and the delete of Clay, and is renamed Aaa. It then sorts to
  // row 1, so the edit of row 2 misses it and 19 is still there at the end.
  const std::vector<TStep> steps = {
    {"an edit of row 1", [&] { setGamDry(1, "12.5"); }},
    {"another edit of row 1", [&] { setGamDry(1, "12.75"); }},
    {"an edit of row 4", [&] { setGamDry(4, "19"); }},
    {"a value with more decimals than shown", [&] { setGamDry(2, "14.126"); }},
    {"an edit of the row just rewritten", [&] { setGamDry(3, "7"); }},
    {"a paste over two rows",
     [&] {
       Clipboard.SetText(QStringLiteral("15\r\n16\r\n"));
       Table.SetSelection({{}, {}, {visibleGamDry, 2, visibleGamDry, 2}});
       Table.Paste();
       Table.SetSelection({});
     }},
    {"an inserted row",
     [&] {
       Table.SetCurrentCell(Table.NameColumn, 2);
       Table.InsertRow();
     }},
    {"a deleted row",
     [&] {
       Table.SetCurrentCell(Table.NameColumn, 1);
       Table.DeleteRows();
     }},
    {"a rename that moves a row up", [&] { Table.Grid().SetCellText(Table.NameColumn, Table.Grid().Rows(), QStringLiteral("Aaa")); }},
    {"an edit of the moved rows", [&] { setGamDry(2, "8"); }},
    {"pasted soils", [&] {
       Clipboard.SetText(Table.DragRow(3));
       Table.Paste();
     }}};
  bool all = false;
  for (const TStep& step : steps)
  {
    SCOPED_TRACE(step.What);
    step.Do();
    TKSoilList stored;
    // Taken before the switch, while the grid still holds the unstored change; the switch stores
    // and refills.
    FullStore(stored);
    all = !all;
    Table.SelectFilter(FilterItemOf(all ? SoilModuleAll : ModelWithoutStressTables));
    ExpectSameSoils(List, stored);
    stored.FreeItems();
    EXPECT_EQ(GridText(Table), FullFillText());
  }
  EXPECT_EQ(List.FindSoil(QStringLiteral("Aaa"))->GamDry(), 19.0);
}

TEST_F(KnSoilTableController, AnEditedRowIsStoredAndEveryRowRoundedToItsCells)
{
  AddSoil(QStringLiteral("Loam"), 13, 18.004);
  Table.FillGrid(); // Clay, Loam, Peat, Sand
  const int gamDry = Col("SoilGamDry");
  // The last text returns to the first value, which a store that remembered the wrong earlier
  // state could take for unchanged.
  for (const char* text : {"13", "12.5", "13"})
  {
    Table.Grid().SetCellText(gamDry, 3, QLatin1String(text));
    Table.SelectFilter(FilterItemOf(ModelWithoutStressTables));
    // This second switch stores with no edit in between, and the values must survive it. Loam was
    // never edited, but 18.004 shows as 18.00 and so is stored as 18.0.
    Table.SelectFilter(FilterItemOf(SoilModuleAll));
    EXPECT_EQ(List.FindSoil(QStringLiteral("Peat"))->GamDry(), QString(QLatin1String(text)).toDouble());
    EXPECT_EQ(List.FindSoil(QStringLiteral("Loam"))->GamDry(), 18.0);
    EXPECT_EQ(List.FindSoil(QStringLiteral("Clay"))->GamDry(), 14.0);
  }
}

TEST_F(KnSoilTableController, AFailedSwitchLeavesTheListAsItWasAndTheNextStoresEveryChange)
{
  const int gamDry = Col("SoilGamDry");
  Table.Grid().SetCellText(gamDry, 1, QStringLiteral("13"));
  Table.SelectFilter(FilterItemOf(ModelWithoutStressTables));
  Table.Grid().SetCellText(gamDry, 2, QStringLiteral("10"));
  Table.Grid().SetCellText(gamDry, 3, QStringLiteral("x"));
  const QString before = ListText();
  // Row 2 holds a good change and row 3 a bad one. A store that wrote row by row would have left
  // Peat at 10 before it failed, and the texts would differ.
  EXPECT_THROW(Table.SelectFilter(FilterItemOf(ModelWithStressTables)), EKTableError);
  EXPECT_EQ(ListText(), before);

  Table.Grid().SetCellText(gamDry, 3, QStringLiteral("20"));
  // Only row 3 was touched after the failure, yet Peat's 10 must be stored as well: a failed store
  // may not count its rows as done.
  Table.SelectFilter(FilterItemOf(ModelWithStressTables));
  EXPECT_EQ(List.FindSoil(QStringLiteral("Clay"))->GamDry(), 13.0);
  EXPECT_EQ(List.FindSoil(QStringLiteral("Peat"))->GamDry(), 10.0);
  EXPECT_EQ(List.FindSoil(QStringLiteral("Sand"))->GamDry(), 20.0);
}

TEST_F(KnSoilTableController, TheFilterShowsTheColumnsOfOneModel)
{
  std::vector<bool> allowed;
  Table.OnEditStressTableAllowed = [&](bool value) { allowed.push_back(value); };
  Table.ShowStressTablesButton = true;
  Table.SelectFilter(FilterItemOf(ModelWithoutStressTables));
  EXPECT_FALSE(Table.Grid().Column(Col("SoilPreconIsotacheType")).Hidden);
  EXPECT_TRUE(Table.Grid().Column(Col("SoilStressTableName")).Hidden);
  EXPECT_EQ(allowed.back(), false);
  EXPECT_FALSE(Table.StressTablesButtonVisible());
  Table.SelectFilter(FilterItemOf(ModelWithStressTables));
  EXPECT_EQ(allowed.back(), true);
  EXPECT_TRUE(Table.StressTablesButtonVisible());

  // With a cell that can't be stored the switch fails as a whole, and the filter stays on the
  // model it showed.
  Table.Grid().SetCellText(Col("SoilGamDry"), 1, QStringLiteral("x"));
  EXPECT_THROW(Table.SelectFilter(FilterItemOf(ModelWithoutStressTables)), EKTableError);
  EXPECT_EQ(Table.FilterIndex(), FilterItemOf(ModelWithStressTables));

  Table.Grid().SetCellText(Col("SoilGamDry"), 1, QStringLiteral("14"));
  Table.SetSoilModels(SoilModuleBit(SoilModuleGeometry)); // a database of geometry only
  EXPECT_TRUE(Table.FilterItems().empty());
  EXPECT_EQ(Table.VisibleColCount(), 1); // the row numbers
}

TEST_F(KnSoilTableController, ShowingTheTableNeverStores)
{
  // Apart from case and spaces this is Clay again, the kind of clash a name edit refuses. The list
  // may hold it, and showing the table has to cope.
  AddSoil(QStringLiteral(" clay "), 20, 9.0);
  // Starts as true, so that the later check proves the callback ran with false.
  bool changed = true;
  Table.OnDataChanged = [&](bool value) { changed = value; };
  Table.FillGrid(); // sorts the list by name
  const QString before = ListText();
  EXPECT_NO_THROW(Table.Show());
  EXPECT_EQ(ListText(), before);
  EXPECT_FALSE(changed);
  EXPECT_EQ(Table.CurrentRow(), 0);
}

TEST_F(KnSoilTableController, ARowDragsPastItsThresholdAndItsOwnDropIsIgnored)
{
  struct TCase
  {
    QPoint Pos;
    bool Drag;
  };
  const QPoint start(100, 100);
  // A drag needs more than 10 across or more than 5 up or down: from 100, x = 110 and y = 95 are
  // not yet a drag, while x = 111, y = 94 and y = 106 are.
  for (const TCase& c : {TCase{{111, 100}, true}, TCase{{110, 100}, false}, TCase{{100, 95}, false},
                         TCase{{100, 94}, true}, TCase{{100, 106}, true}})
    EXPECT_EQ(TKSoilTableController::IsDragMove(start, c.Pos), c.Drag) << c.Pos.x() << "," << c.Pos.y();

  const QString text = Table.DragRow(1);
  // The flag marks the drag as the table's own, and the drop then adds nothing; once it is
  // cleared, the same text adds row 4.
  Table.OwnDrag = true;
  Table.DropText(text);
  EXPECT_EQ(Table.Grid().Rows(), 3);
  Table.OwnDrag = false;
  Table.DropText(text);
  EXPECT_EQ(Table.Grid().Rows(), 4);
}

TEST_F(KnSoilTableController, NewRowsGetNoNumberAndAUniqueName)
{
  Table.SetCurrentCell(Table.NameColumn, 3);
  Table.AddRow();
  // Read from the list with no store called here, so AddRow has stored the new row itself.
  EXPECT_EQ(Names().mid(0, 4), QStringList({"Clay", "Peat", "Sand", "Sand (1)"}));
  EXPECT_EQ(List.FindSoil(QStringLiteral("Sand (1)"))->Id(), -1);
  Table.FillGrid();
  Table.SetCurrentCell(Table.NameColumn, 1);
  Table.UpdateButtons();
  Table.SetCurrentCell(Table.NameColumn, Table.Grid().Rows());
  // The last row is Sand (1). Its copy takes the next free number, Sand (2), and not a second
  // suffix.
  Table.InsertRow();
  const int current = Table.CurrentRow();
  EXPECT_EQ(Table.Grid().CellText(Table.NameColumn, current), QStringLiteral("Sand (2)"));
  EXPECT_EQ(Table.Grid().CellText(SoilIdentifierColumn, current), QStringLiteral("-1"));
}

TEST_F(KnSoilTableController, ARefusedNameEditIsUndoneWithAWarning)
{
  TKScriptedResponder responder({TKMsgButton::OK});
  const TKMessageResponderGuard guard(&responder);
  // Row 1 is index 0 in the Qt model. setData puts in the text as an editor would, and EndCellEdit
  // then judges it: with case and the leading space ignored, it is Peat's name.
  const QModelIndex index = Table.Grid().index(0, Table.NameColumn - 1);
  Table.Grid().setData(index, QStringLiteral(" peat"), Qt::EditRole);
  Table.EndCellEdit(Table.NameColumn, 1);
  EXPECT_EQ(Table.Grid().CellText(Table.NameColumn, 1), QStringLiteral("Clay"));
  ASSERT_EQ(responder.Requests().size(), 1u);
  EXPECT_EQ(responder.Requests()[0].DlgType, TKMsgDlgType::Warning);
}

TEST(KnSoilTableHeadings, UnitLinesLineUpAtTheBottom)
{
  TKSoilTableController table;
  table.Grid().SetCols(6);
  table.Grid().Column(3).Heading = QStringLiteral("Phi\r[deg]");
  table.Grid().Column(4).Heading = QStringLiteral("Unit\rweight\r[kN/m3]");
  table.Grid().Column(5).Heading = QStringLiteral("Pre-overburden\rpressure\r(POP)\r[kPa]");
  table.Grid().Column(6).Heading = QStringLiteral("Drained");
  table.AdjustHeadings();
  // The tallest visible heading has four lines, so the others are padded to four. Blank lines go
  // in above a unit in brackets, two of them for Phi, but after the text where there is no unit,
  // as for Drained.
  EXPECT_EQ(table.Grid().Column(3).Heading, QStringLiteral("Phi\r\r\r[deg]"));
  EXPECT_EQ(table.Grid().Column(4).Heading, QStringLiteral("Unit\rweight\r\r[kN/m3]"));
  EXPECT_EQ(table.Grid().Column(5).Heading, QStringLiteral("Pre-overburden\rpressure\r(POP)\r[kPa]"));
  EXPECT_EQ(table.Grid().Column(6).Heading, QStringLiteral("Drained\r\r\r"));

  // Hidden headings don't count, so the tallest is now three lines. The second run also takes out
  // earlier padding: Phi goes from two blank lines to one.
  table.Grid().Column(5).Hidden = true;
  table.AdjustHeadings();
  EXPECT_EQ(table.Grid().Column(3).Heading, QStringLiteral("Phi\r\r[deg]"));
  EXPECT_EQ(table.Grid().Column(4).Heading, QStringLiteral("Unit\rweight\r[kN/m3]"));
}

TEST_F(KnSoilTableController, AStoreWithoutARefillChangesOnlyTheSoilsOfRowsEditedSince)
{
  const int gamDry = Col("SoilGamDry");
  // The first store after a fill makes every soil what its row holds.
  Table.StoreGrid();
  std::vector<const TKSoil*> soils;
  for (int i = 0; i < List.Count(); ++i)
    soils.push_back(List.GetSoil(i));
  struct TStep
  {
    const char* What;
    std::function<void()> Edit;
    QStringList Changed;
  };
  // 12.50 after 12.5 is different text but the same value, so the journal names no soil.
  const TStep steps[] = {
    {"nothing", [] {}, {}},
    {"one value", [&] { Table.Grid().SetCellText(gamDry, Row("Peat"), QStringLiteral("12.5")); }, {"Peat"}},
    {"the same value typed again", [&] { Table.Grid().SetCellText(gamDry, Row("Peat"), QStringLiteral("12.50")); }, {}},
    {"two rows",
     [&] {
       Table.Grid().SetCellText(gamDry, Row("Sand"), QStringLiteral("19"));
       Table.Grid().SetCellText(gamDry, Row("Clay"), QStringLiteral("15"));
     },
     {"Clay", "Sand"}},
    {"a rename", [&] { Table.Grid().SetCellText(Table.NameColumn, Row("Clay"), QStringLiteral("Loam")); }, {"Loam"}},
  };
  for (const TStep& step : steps)
  {
    SCOPED_TRACE(step.What);
    // Started anew for each step, so the names found are those of this step alone.
    List.StartChangeJournal();
    step.Edit();
    Table.StoreGrid();
    // The same soil objects where they stood; the journal names the changed ones.
    ASSERT_NE(List.ChangeJournal(), 0u);
    for (size_t i = 0; i < soils.size(); ++i)
      EXPECT_EQ(List.GetSoil(int(i)), soils[i]);
    QStringList changed;
    for (const TKObject* item : List.ChangedItems())
      changed << item->Name();
    changed.sort();
    EXPECT_EQ(changed, step.Changed);
    // What a store by a table that never saw these rows gives.
    TKSoilList stored;
    FullStore(stored);
    ASSERT_EQ(stored.Count(), List.Count());
    for (int i = 0; i < stored.Count(); ++i)
      EXPECT_TRUE(List.FindSoil(stored.GetSoil(i)->Name())->HasSameData(*stored.GetSoil(i)))
        << stored.GetSoil(i)->Name().toStdString();
    stored.FreeItems();
  }
  // Rows inserted or deleted: the soil of each row unchanged since stays the same object, the
  // soils in the rows' order; a new or changed row gives a new soil.
  struct TMove
  {
    const char* What;
    // Makes the move; gives the names of the rows that are new or changed.
    std::function<QStringList()> Edit;
  };
  const TMove moves[] = {
    {"a row inserted",
     [&] {
       Table.SetCurrentCell(Table.NameColumn, Row("Sand"));
       Table.InsertRow();
       // The new row is a copy of Sand's, which the insert writes anew below it.
       return QStringList{Table.Grid().CellText(Table.NameColumn, Table.CurrentRow()), "Sand"};
     }},
    {"a row deleted",
     [&] {
       Table.SetCurrentCell(Table.NameColumn, Row("Peat"));
       Table.DeleteRows();
       return QStringList();
     }},
    {"a row deleted and another edited",
     [&] {
       Table.SetCurrentCell(Table.NameColumn, Row("Loam"));
       Table.DeleteRows();
       Table.Grid().SetCellText(gamDry, Row("Sand"), QStringLiteral("21"));
       return QStringList{"Sand"};
     }},
  };
  for (const TMove& move : moves)
  {
    SCOPED_TRACE(move.What);
    std::map<QString, const TKSoil*> before;
    for (int i = 0; i < List.Count(); ++i)
      before[List.GetSoil(i)->Name()] = List.GetSoil(i);
    const QStringList fresh = move.Edit();
    Table.StoreGrid();
    ASSERT_EQ(List.Count(), Table.Grid().Rows());
    for (int row = 1; row <= Table.Grid().Rows(); ++row)
    {
      const TKSoil* soil = List.GetSoil(row - 1);
      EXPECT_EQ(soil->Name(), Table.Grid().CellText(Table.NameColumn, row));
      // Same object exactly when the name is not among the new or changed ones. The old pointers
      // are compared but never read, as the store may have freed their soils.
      const auto old = before.find(soil->Name());
      EXPECT_EQ(old != before.end() && old->second == soil, !fresh.contains(soil->Name())) << soil->Name().toStdString();
    }
    TKSoilList stored;
    FullStore(stored);
    ASSERT_EQ(stored.Count(), List.Count());
    for (int i = 0; i < stored.Count(); ++i)
    {
      // By name, since stored is sorted and List follows the rows: after the insert Sand (1)
      // stands above Sand.
      const TKSoil* soil = List.FindSoil(stored.GetSoil(i)->Name());
      ASSERT_NE(soil, nullptr);
      EXPECT_TRUE(soil->HasSameData(*stored.GetSoil(i))) << soil->Name().toStdString();
      EXPECT_EQ(soil->Id(), stored.GetSoil(i)->Id());
    }
    stored.FreeItems();
  }
  EXPECT_EQ(List.FindSoil(QStringLiteral("Sand"))->GamDry(), 21.0);
}

TEST_F(KnSoilTableController, AnEditOutOfRangeIsStoredAsTheColumnsEndAndTheMessageNamesCaptionAndMaterial)
{
  struct TCase
  {
    const char* Parameter;
    QString Typed;
    QString Message;
  };
  const std::vector<TCase> cases = {
    {"SoilPhi", "95", "95 lies outside the range of Friction angle (phi) of \"Clay\" (0.00 to 89.00): 89.00 was stored."},
    {"SoilPhi", "-5", "-5 lies outside the range of Friction angle (phi) of \"Clay\" (0.00 to 89.00): 0.00 was stored."},
    {"SoilGamDry", "1000000",
     "1000000 lies outside the range of Gamma-unsat of \"Clay\" (0.01 to 100.00): 100.00 was stored."},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Typed.toStdString());
    TKScriptedResponder responder;
    const TKMessageResponderGuard guard(&responder);
    const int col = Col(c.Parameter);
    // The value is typed in raw, and EndCellEdit brings it into the column's range: 95 becomes
    // 89.00 and -5 becomes 0.00. The message gives the typed text, the limits and the value
    // stored.
    Table.Grid().setData(Table.Grid().index(Row(QStringLiteral("Clay")) - 1, col - 1), c.Typed, Qt::EditRole);
    Table.EndCellEdit(col, Row(QStringLiteral("Clay")));
    ASSERT_EQ(responder.Requests().size(), 1u);
    EXPECT_EQ(responder.Requests()[0].Msg, c.Message);
  }
}

TEST_F(KnSoilTableController, ACellReadsBackWhatTheTableWroteIntoIt)
{
  struct TCase
  {
    const char* Parameter;
    double Value;
  };
  // Very large, very small and limit values, where the text a column writes could fall outside its
  // own range or fail to read back.
  const std::vector<TCase> cases = {
    {"SoilXCoorSoilPc", 12345678901234567890.0}, {"SoilXCoorSoilPc", -1e99}, {"SoilXCoorSoilPc", 1e99},
    {"SoilXCoorSoilPc", 123456789012.0},        {"SoilPc", 1e99},           {"SoilPermeabKx", 1e-12},
    {"SoilPhi", 89.0},                           {"SoilSoilGroup", 100},
  };
  const int row = Row(QStringLiteral("Clay"));
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.Parameter)).arg(c.Value).toStdString());
    const int col = Col(c.Parameter);
    ASSERT_GT(col, 0);
    Table.SetParameterCell(col, row, QLatin1String(c.Parameter), c.Value);
    // The reference for both passes below. Typing uses 17 significant digits, enough to give back
    // a double exactly.
    const QString written = Table.Grid().CellText(col, row);
    // Edited as it stands, and typed as the number: the column takes it and writes it alike.
    for (const QString& typed : {written, QString::number(c.Value, 'g', 17)})
    {
      Table.Grid().setData(Table.Grid().index(row - 1, col - 1), typed, Qt::EditRole);
      EXPECT_NO_THROW(Table.EndCellEdit(col, row)) << typed.toStdString();
      EXPECT_EQ(Table.Grid().CellText(col, row), written) << typed.toStdString();
    }
    EXPECT_EQ(Table.GetParameterCellValue(row, col, QLatin1String(c.Parameter)),
              Table.GetCellAsFloat(col, row));
  }
}
