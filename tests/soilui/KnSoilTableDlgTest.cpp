#include "KnFormatSettings.h"
#include "KnMessageDlg.h"
#include "KnSoilTableTestUtils.h"
#include "KnModalRunner.h"
#include "KnStressCurveList.h"
#include "KnWidgetTestUtils.h"
#include "LvSoilTableDlg.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

class KnSoilTableDlg : public ::testing::Test
{
protected:
  // The soils get dry weights in the order they are added: Sand 12, Clay 13, Peat 14. The dialog
  // is created but not yet embedded, so a test can still change the list, the window size or the
  // stress curves before the table is first shown.
  void SetUp() override
  {
    double gamDry = 12.0;
    int id = 1;
    for (const char* name : {"Sand", "Clay", "Peat"})
      Project.AddSoil(QLatin1String(name), id++, gamDry++);
    Window.resize(900, 400);
    auto* layout = new QVBoxLayout(&Window);
    Panel = new QWidget(&Window);
    layout->addWidget(Panel);
    Dlg = TKForm::CreateForm<TLVSoilTableDlg>();
    // The dialog gets a plain pointer, so the list has to outlive it. TearDown sees to that by
    // deleting the dialog while the fixture's members still exist.
    Dlg->SoilTable().SoilList = &List;
  }
  void TearDown() override { delete Dlg; }
  // Reads the soil list and not the grid, so a comparison with the grid's own cell texts shows
  // whether a change has been stored yet.
  QStringList Names() const
  {
    QStringList names;
    for (int i = 0; i < List.Count(); ++i)
      names << List.GetSoil(i)->Name();
    return names;
  }

  // Members are destroyed in reverse order, so the order here matters: each guard follows the
  // object it refers to, and Window goes before Project. Panel is a child of Window and is deleted
  // with it.
  TKTestLanguageScope English;
  TKDecimalSeparatorGuard Separator{u'.'};
  TKMemoryClipboardText Clipboard;
  TKClipboardTextGuard ClipboardGuard{&Clipboard};
  TKSoilProjectScope Project;
  TKSoilList& List = Project.List;
  QWidget Window;
  QWidget* Panel = nullptr;
  TLVSoilTableDlg* Dlg = nullptr;
};

} // namespace

TEST_F(KnSoilTableDlg, ADockedTableShowsTheSoilsAndPastesSoilTextAsNewRows)
{
  // Starts as true so that the check for false below proves that the callback really ran with
  // false.
  bool changed = true;
  Dlg->SoilTable().OnDataChanged = [&](bool value) { changed = value; };
  EmbedTableDlgInPanel(Dlg, Panel);
  ActivateForTest(&Window);
  QApplication::processEvents();
  EXPECT_FALSE(changed); // showing the table clears the modified mark
  EXPECT_FALSE(Dlg->GetButtonPanelVisible());
  EXPECT_EQ(Dlg->Table().Grid().Rows(), 3);
  EXPECT_EQ(Dlg->SoilModuleComboBox()->currentIndex(), 0);

  // Row 1 is Clay, since the table shows the soils by name although Sand was added first. Its row
  // text is what a copy of that soil would put on the clipboard.
  Clipboard.SetText(Dlg->SoilTable().DragRow(1));
  Dlg->TableTopGrid()->setFocus();
  SendKeyForTest(Dlg->TableTopGrid(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Dlg->Table().Grid().Rows(), 4);
  EXPECT_TRUE(changed);
  Dlg->ControlsToData();
  // The pasted soil lands behind the sorted ones, and as Clay is already taken it becomes "Clay
  // (1)".
  EXPECT_EQ(Names(), QStringList({"Clay", "Peat", "Sand", "Clay (1)"}));
  // Takes the dialog out of the window's widget tree, which leaves its deletion to TearDown.
  Dlg->setParent(nullptr);
}

TEST_F(KnSoilTableDlg, TypingIntoAnEmptyTableStartsANewSoilOfDefaults)
{
  // Must come before embedding, so that the table is filled from an empty list when it is first
  // shown.
  List.FreeItems();
  EmbedTableDlgInPanel(Dlg, Panel);
  ActivateForTest(&Window);
  QApplication::processEvents();
  TKGridModel& grid = Dlg->Table().Grid();
  ASSERT_EQ(grid.Rows(), 0);
  const int nameCol = Dlg->SoilTable().NameColumn;
  // Model indexes count rows and columns from 0, while CellText and the column properties count
  // from 1; hence nameCol - 1 here and row 1 below. The grid reports no rows, yet it accepts an
  // edit at row 0 and turns it into a real row.
  ASSERT_TRUE(grid.setData(grid.index(0, nameCol - 1), QStringLiteral("Clay"), Qt::EditRole));
  ASSERT_EQ(grid.Rows(), 1);
  EXPECT_EQ(grid.CellText(nameCol, 1), QStringLiteral("Clay"));
  // The other cells show the new soil's values at once, not blanks.
  EXPECT_FALSE(grid.CellText(Dlg->SoilTable().ParameterColumn(QStringLiteral("SoilGamDry")), 1).isEmpty());
  Dlg->ControlsToData();
  ASSERT_EQ(List.Count(), 1);
  // A freshly constructed soil supplies the expected value, so the test holds for whatever the
  // default is.
  const TKSoil defaults;
  EXPECT_EQ(List.GetSoil(0)->Name(), QStringLiteral("Clay"));
  EXPECT_EQ(List.GetSoil(0)->GetValueAsFloat("SoilGamDry", true), defaults.GetValueAsFloat("SoilGamDry", true));
  Dlg->setParent(nullptr);
}

TEST_F(KnSoilTableDlg, ARefusedFilterSwitchKeepsTheComboOnTheShownModel)
{
  TKScriptedResponder responder({TKMsgButton::OK});
  const TKMessageResponderGuard guard(&responder);
  EmbedTableDlgInPanel(Dlg, Panel);
  ActivateForTest(&Window);
  QApplication::processEvents();
  TKSoilTableController& table = Dlg->SoilTable();
  // The text is not a number, so the table cannot be stored, and the switch to another filter has
  // to be refused.
  table.Grid().SetCellText(table.ParameterColumn(QStringLiteral("SoilGamDry")), 1, QStringLiteral("x"));
  Dlg->SoilModuleComboBox()->setCurrentIndex(2);
  EXPECT_EQ(Dlg->SoilModuleComboBox()->currentIndex(), 0);
  // Exactly one message: putting the combo back to index 0 must not start a second switch that
  // complains again.
  EXPECT_EQ(responder.Requests().size(), 1u);
  EXPECT_EQ(Names(), QStringList({"Clay", "Peat", "Sand"}));
  Dlg->setParent(nullptr);
}

TEST_F(KnSoilTableDlg, AClickOnAColourCellPicksTheColourAndTheStressColumnListsTheTables)
{
  TKStressCurveList curves;
  curves.AddCurve(nullptr);
  curves.GetCurve(0)->SetName(QStringLiteral("Dike core"));
  // Has to be set before embedding, because the captions of the stress table column are checked as
  // soon as the table is shown.
  Dlg->SoilTable().StressCurveList = &curves;
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard guard(&runner);
  // The step is queued ahead of the click because the colour dialog runs modally inside the
  // handling of that click. The cast holds as long as the first dialog to run is the colour
  // dialog, which the check on DialogsRun confirms.
  runner.AddStep([](QDialog& dialog) {
    static_cast<QColorDialog&>(dialog).setCurrentColor(QColor(0x11, 0x22, 0x33));
    dialog.accept();
  });
  EmbedTableDlgInPanel(Dlg, Panel);
  ActivateForTest(&Window);
  QApplication::processEvents();
  TKSoilTableController& table = Dlg->SoilTable();
  EXPECT_EQ(table.Grid().Column(table.ParameterColumn(QStringLiteral("SoilStressTableName"))).Combo.Captions,
            QStringList({"<None>", "Dike core"}));

  const QModelIndex cell = table.Grid().index(1, table.ColorColumn() - 1);
  // The events below go to the viewport at a pixel position, so the cell must be scrolled into
  // view before its rectangle is asked for.
  Dlg->TableTopGrid()->scrollTo(cell);
  const QPoint at = Dlg->TableTopGrid()->visualRect(cell).center();
  QWidget* viewport = Dlg->TableTopGrid()->viewport();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
  {
    // Qt reports the buttons still held after the event, so the press carries the left button and
    // the release carries none.
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
  QApplication::processEvents();
  EXPECT_EQ(runner.DialogsRun(), QStringList({"ColorDialog"}));
  // TColor stores blue in the high byte and red in the low one, so red 0x11, green 0x22 and blue
  // 0x33 become 0x332211. Model row 1 from the click is grid row 2 here.
  EXPECT_EQ(table.Grid().CellColor(table.ColorColumn(), 2), TColor(0x332211));
  Dlg->setParent(nullptr);
}

TEST_F(KnSoilTableDlg, ARefusedPasteKeepsTheCellAndTheSaveKeepsTheValue)
{
  EmbedTableDlgInPanel(Dlg, Panel);
  ActivateForTest(&Window);
  QApplication::processEvents();
  TKSoilTableController& table = Dlg->SoilTable();
  const int col = table.ParameterColumn(QStringLiteral("SoilGamDry"));
  const QString before = table.Grid().CellText(col, 1); // Clay, 13
  // The second text has a good number for the first row and a bad one for the next. The whole
  // paste must be refused, so the 15 may not stay behind in row 1. The third is refused rather
  // than read as 1.5 or 1500.
  for (const QString& text : {QStringLiteral("zz"), QStringLiteral("15\r\nzz"), QStringLiteral("1,500")})
  {
    SCOPED_TRACE(text.toStdString());
    // A new responder for each text starts the request count at zero, so the check for one message
    // holds in every pass.
    TKScriptedResponder responder;
    const TKMessageResponderGuard guard(&responder);
    Clipboard.SetText(text);
    Dlg->TableTopGrid()->setFocus();
    Dlg->TableTopGrid()->setCurrentIndex(table.Grid().index(0, col - 1));
    SendKeyForTest(Dlg->TableTopGrid(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(responder.Requests().size(), 1u);
    // The refused text before this part and the soil name after it are left out of the comparison,
    // which lets one check serve all three texts.
    EXPECT_TRUE(responder.Requests()[0].Msg.contains(QStringLiteral(" is not a floating point value for Gamma-unsat of \"")));
    EXPECT_EQ(table.Grid().CellText(col, 1), before);
    EXPECT_EQ(table.Grid().Rows(), 3);
  }
  // Storing after the refusals must succeed and write the old values: Clay keeps 13 and Peat 14,
  // the weights SetUp gave them.
  Dlg->ControlsToData();
  EXPECT_EQ(Names(), QStringList({"Clay", "Peat", "Sand"}));
  EXPECT_DOUBLE_EQ(List.GetSoil(0)->GetValueAsFloat("SoilGamDry", false), 13.0);
  EXPECT_DOUBLE_EQ(List.GetSoil(1)->GetValueAsFloat("SoilGamDry", false), 14.0);
  Dlg->setParent(nullptr);
}

TEST_F(KnSoilTableDlg, AddedRowsGetUniqueNamesWithinTheNameLimit)
{
  const QString longName = QStringLiteral("Clay, silty, with sand 01"); // the full 25 characters
  List.GetSoil(0)->SetName(longName);
  EmbedTableDlgInPanel(Dlg, Panel);
  ActivateForTest(&Window);
  QApplication::processEvents();
  TKSoilTableController& table = Dlg->SoilTable();
  // Looks the soil up by name because its row depends on the sorting. Grid rows start at 1, so 0
  // can stand for not found.
  const int row = [&] {
    for (int r = 1; r <= table.Grid().Rows(); ++r)
      if (table.Grid().CellText(table.NameColumn, r) == longName)
        return r;
    return 0;
  }();
  ASSERT_GT(row, 0);
  QStringList made;
  for (int i = 0; i < 3; ++i)
  {
    // Goes back to the original row before each add, so that the new name is derived from the long
    // name and not from the copy made just before. The new row is read from the end of the grid.
    table.SetCurrentCell(table.NameColumn, row);
    Dlg->AddRowToolButtonClick();
    made << table.Grid().CellText(table.NameColumn, table.Grid().Rows());
  }
  // The suffix " (1)" takes 4 of the 25 characters, so the base is cut to 21: "Clay, silty, with
  // san".
  EXPECT_EQ(made, QStringList({"Clay, silty, with san (1)", "Clay, silty, with san (2)", "Clay, silty, with san (3)"}));
  Dlg->ControlsToData();
  EXPECT_EQ(List.Count(), 6);
  for (int i = 0; i < List.Count(); ++i)
    EXPECT_LE(List.GetSoil(i)->Name().size(), 25) << List.GetSoil(i)->Name();
  Dlg->setParent(nullptr);
}

TEST_F(KnSoilTableDlg, AnOpenNameEditIsFinishedBeforeARowCommandRuns)
{
  // The user types into the name cell's editor and, with the editor still open, clicks a tool
  // button: the typed name counts, and no internal text reaches the user.
  struct TCase
  {
    // Object name of the tool button's QAction, by which the test finds and triggers it.
    const char* Command;
    bool EmptyProject; // a new project: row 1 typed into the placeholder row first
    QString Typed;
    QStringList Names; // the grid's names afterwards
    QString Clipboard; // what the clipboard holds afterwards (unchecked when empty)
  };
  // The edited row is the last one: Sand in the filled project, the Clay just typed in the empty
  // one. Add puts "Loam (1)" after Loam and insert puts it before. Paste replaces the typed Loam
  // by the clipboard's Silt. In the last case "clay" clashes with Clay because names are compared
  // without regard to case, so Sand stays and no row is added.
  const std::vector<TCase> cases = {
    {"AddRowToolButton", true, "Loam", {"Loam", "Loam (1)"}, ""},
    {"AddRowToolButton", false, "Loam", {"Clay", "Peat", "Loam", "Loam (1)"}, ""},
    {"InsertRowToolButton", true, "Loam", {"Loam (1)", "Loam"}, ""},
    {"InsertRowToolButton", false, "Loam", {"Clay", "Peat", "Loam (1)", "Loam"}, ""},
    {"DeleteRowToolButton", false, "Loam", {"Clay", "Peat"}, ""},
    {"CopyToolButton", false, "Loam", {"Clay", "Peat", "Loam"}, "Loam\r\n"},
    {"PasteToolButton", true, "Loam", {"Silt"}, ""},
    // Refused with its own message: the command does not run.
    {"AddRowToolButton", false, "clay", {"Clay", "Peat", "Sand"}, ""},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.Command).arg(c.EmptyProject).arg(c.Typed).toStdString());
    // The dialog goes first because it points at the list that is emptied next. The first pass
    // deletes the one from SetUp; the one from the last pass is left to TearDown.
    delete Dlg;
    List.FreeItems();
    if (!c.EmptyProject)
      for (const char* name : {"Sand", "Clay", "Peat"})
        Project.AddSoil(QLatin1String(name), List.Count() + 1, 12.0);
    Dlg = TKForm::CreateForm<TLVSoilTableDlg>();
    Dlg->SoilTable().SoilList = &List;
    EmbedTableDlgInPanel(Dlg, Panel);
    ActivateForTest(&Window);
    QApplication::processEvents();
    TKSoilTableController& table = Dlg->SoilTable();
    TKGridModel& grid = table.Grid();
    const int nameCol = table.NameColumn;
    if (c.EmptyProject)
    {
      ASSERT_TRUE(grid.setData(grid.index(0, nameCol - 1), QStringLiteral("Clay"), Qt::EditRole));
    }
    const int row = grid.Rows();
    // Filled in every case, though only the paste reads it; the copy case must overwrite it with
    // the edited name.
    Clipboard.SetText(QStringLiteral("Silt"));
    TKScriptedResponder responder({TKMsgButton::OK});
    const TKMessageResponderGuard guard(&responder);

    const QModelIndex index = grid.index(row - 1, nameCol - 1);
    QTableView* view = Dlg->TableTopGrid();
    view->setFocus();
    view->setCurrentIndex(index);
    view->edit(index);
    QApplication::processEvents();
    auto* editor = view->findChild<QLineEdit*>(QStringLiteral("TableCellEditor"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    // Changes the editor's text without committing it, so the grid still holds the old name when
    // the command starts.
    editor->setText(c.Typed);
    // Triggering the action moves no focus, so the editor is not closed by a focus change. The
    // command itself has to finish the edit before it works on the row.
    Dlg->findChild<QAction*>(QLatin1String(c.Command))->trigger();
    QApplication::processEvents();

    QStringList names;
    for (int r = 1; r <= grid.Rows(); ++r)
      names << grid.CellText(nameCol, r);
    EXPECT_EQ(names, c.Names);
    EXPECT_FALSE(Dlg->TableTopGrid()->IsEditing());
    // The refused name must give one message about uniqueness. In the other cases any message at
    // all is a failure, and its text is reported.
    if (c.Typed == QLatin1String("clay"))
    {
      ASSERT_EQ(responder.Requests().size(), 1u);
      EXPECT_TRUE(responder.Requests()[0].Msg.contains(QStringLiteral("unique"))) << responder.Requests()[0].Msg.toStdString();
    }
    else
      for (const TKMessageRequest& request : responder.Requests())
        ADD_FAILURE() << request.Msg.toStdString();
    if (!c.Clipboard.isEmpty())
    {
      EXPECT_EQ(Clipboard.Text(), c.Clipboard);
    }
    Dlg->setParent(nullptr);
  }
}

TEST_F(KnSoilTableDlg, RowsAreSelectedByTheirNumbersAndDeletedTogether)
{
  struct TClick
  {
    int Row; // 1-based
    Qt::KeyboardModifiers Modifiers;
    bool Drag; // moved to with the button down from the click before
  };
  struct TCase
  {
    const char* What;
    std::vector<TClick> Clicks;
    std::vector<int> Selected;
    QStringList Left;
  };
  // After sorting the rows are 1 Clay, 2 Peat, 3 Sand. Ctrl+click on 1 and 3 leaves Peat; the drag
  // from 1 to 3 must take row 2 along as well, which leaves nothing.
  const std::vector<TCase> cases = {
    {"click", {{2, Qt::NoModifier, false}}, {2}, {"Clay", "Sand"}},
    {"shift+click", {{1, Qt::NoModifier, false}, {2, Qt::ShiftModifier, false}}, {1, 2}, {"Sand"}},
    {"ctrl+click", {{1, Qt::NoModifier, false}, {3, Qt::ControlModifier, false}}, {1, 3}, {"Peat"}},
    {"drag", {{1, Qt::NoModifier, false}, {3, Qt::NoModifier, true}}, {1, 2, 3}, {}},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.What);
    delete Dlg;
    List.FreeItems();
    for (const char* name : {"Sand", "Clay", "Peat"})
      Project.AddSoil(QLatin1String(name), List.Count() + 1, 12.0);
    Dlg = TKForm::CreateForm<TLVSoilTableDlg>();
    Dlg->SoilTable().SoilList = &List;
    EmbedTableDlgInPanel(Dlg, Panel);
    ActivateForTest(&Window);
    QApplication::processEvents();
    TKSoilTableController& table = Dlg->SoilTable();
    QTableView* view = Dlg->TableTopGrid();
    QWidget* viewport = view->viewport();
    // Sends one mouse event to the middle of the first column of a 1-based row. A move names no
    // button of its own and shows the held one in buttons, as Qt does.
    auto send = [&](QEvent::Type type, int row, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
      const QPoint at = view->visualRect(table.Grid().index(row - 1, 0)).center();
      QMouseEvent event(type, at, viewport->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                        buttons, modifiers);
      QApplication::sendEvent(viewport, &event);
    };
    for (const TClick& click : c.Clicks)
    {
      if (click.Drag)
      {
        send(QEvent::MouseMove, click.Row, Qt::LeftButton, click.Modifiers);
        send(QEvent::MouseButtonRelease, click.Row, Qt::NoButton, click.Modifiers);
        continue;
      }
      send(QEvent::MouseButtonPress, click.Row, Qt::LeftButton, click.Modifiers);
      // Holds the release back when the next entry is a drag, so the button stays down until the
      // move has been sent. The position in the vector comes from the element's address, and the
      // test for the last entry comes first so that nothing past the end is read.
      if (&click == &c.Clicks.back() || !c.Clicks[size_t(&click - c.Clicks.data()) + 1].Drag)
        send(QEvent::MouseButtonRelease, click.Row, Qt::NoButton, click.Modifiers);
    }
    QApplication::processEvents();
    // Sorted because the order of the selected rows is not part of what is tested.
    std::vector<int> selected = table.Selection().Rows;
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, c.Selected);
    EXPECT_TRUE(Dlg->DeleteRowToolButton()->isEnabled());
    Dlg->DeleteRowToolButton()->trigger();
    QApplication::processEvents();
    QStringList names;
    for (int row = 1; row <= table.Grid().Rows(); ++row)
      names << table.Grid().CellText(table.NameColumn, row);
    EXPECT_EQ(names, c.Left);
    // No ControlsToData comes before this, so the deletion must have reached the soil list by
    // itself.
    EXPECT_EQ(Names(), c.Left);
    Dlg->setParent(nullptr);
  }
}

TEST_F(KnSoilTableDlg, NamesFitTheirColumnAndAFilterSwitchBringsThemBackIntoView)
{
  // A name typed after the table was shown, as long as a name may be.
  const QString longName = QStringLiteral("MUDDY GRAVEL AND SAND (10)").left(25);
  // Narrower than the fixture's window, so that the columns do not fit and the table can scroll
  // sideways. The name above is cut from 26 to 25 characters and loses its closing bracket.
  Window.resize(500, 400);
  EmbedTableDlgInPanel(Dlg, Panel);
  ActivateForTest(&Window);
  QApplication::processEvents();
  TKSoilTableController& table = Dlg->SoilTable();
  QTableView* view = Dlg->TableTopGrid();
  const int nameIndex = table.NameColumn - 1;
  ASSERT_TRUE(table.Grid().setData(table.Grid().index(0, nameIndex), longName, Qt::EditRole));
  EXPECT_GE(view->columnWidth(nameIndex), view->fontMetrics().horizontalAdvance(longName));
  EXPECT_EQ(table.Grid().index(0, nameIndex).data(Qt::ToolTipRole).toString(), longName);

  // The combo starts at 0, so the order 2, 0, 1 makes every step a real change; setting the
  // current index again would send no signal.
  for (int filter : {2, 0, 1})
  {
    SCOPED_TRACE(filter);
    QScrollBar* sideways = view->horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), sideways->minimum()); // the table is wider than its window
    sideways->setValue(sideways->maximum());
    QApplication::processEvents();
    // Makes sure the name column is scrolled out on the left first; otherwise the checks after the
    // switch would prove nothing.
    ASSERT_LT(view->columnViewportPosition(nameIndex), 0);
    Dlg->SoilModuleComboBox()->setCurrentIndex(filter);
    QApplication::processEvents();
    EXPECT_EQ(sideways->value(), sideways->minimum());
    EXPECT_GE(view->columnViewportPosition(nameIndex), 0);
    // Together with the check before it, this requires the whole name column to be inside the
    // viewport, not just its left edge.
    EXPECT_LE(view->columnViewportPosition(nameIndex) + view->columnWidth(nameIndex), view->viewport()->width());
  }
  Dlg->setParent(nullptr);
}
