/*
 * Drives a table dialog through its widgets: it is created, shown and activated, a cell editor is
 * opened, and keys, focus changes or button clicks are sent to it. Effects are read back from the
 * grid model behind the view, and messages are caught by a scripted responder. The dialog owns its
 * stress table and the fixture owns the dialog. Editing needs the dialog shown and active first,
 * because showing it fills the grid and the editor is looked up among the children of the view.
 */
#include "KnFormatSettings.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnTableDlg.h"
#include "KnWidgetTestUtils.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

// Row numbers, a name, a rising stress 0..1000 and a check box; FillGrid counts its calls.
class TKStressTable : public TKTableController
{
public:
  TKStressTable()
  {
    ShowRowNumbers = true;
    NameColumn = 2;
    Grid().SetCols(4);
    Grid().Column(1).Heading = QStringLiteral("No.");
    SetTextColumn(2, 25, false, false, false, false);
    Grid().Column(2).Heading = QStringLiteral("Name");
    // The bounds are passed as maximum, then minimum, followed by the decimals. The one true flag
    // makes the column rising, with equal neighbours allowed, and this is what pressing OK checks.
    SetFloatColumn(3, 10, false, false, true, false, 1000, 0, 2);
    Grid().Column(3).Heading = QStringLiteral("Sigma\r[kPa]");
    Grid().Column(3).Alignment = Qt::AlignRight | Qt::AlignVCenter;
    Grid().Column(4).ButtonType = TKButtonType::CheckBox;
    Grid().Column(4).Heading = QStringLiteral("Drained");
    // The limit above three rows leaves room for the placeholder row that the view shows below the
    // data.
    SetMaxRows(20);
  }
  void FillGrid() override
  {
    ++Fills;
    // Column 1 is not written here; the tests expect it to be numbered once the dialog is shown.
    // The stresses 10, 20 and 30 rise, so the table passes its check as filled.
    Grid().SetRows(3);
    const char* names[] = {"Clay", "Sand", "Peat"};
    for (int row = 1; row <= 3; ++row)
    {
      Grid().SetCellText(2, row, QLatin1String(names[row - 1]));
      Grid().SetCellText(3, row, QStringLiteral("%1.00").arg(row * 10));
      Grid().SetCellChecked(4, row, row != 2);
    }
  }
  int Fills = 0;
};

class TKStressTableDlg : public TKTableDlg
{
public:
  explicit TKStressTableDlg(QWidget* parent = nullptr) : TKTableDlg(std::make_unique<TKStressTable>(), parent)
  {
    setWindowTitle(QStringLiteral("Stress table"));
  }
  // The cast is valid because the constructor always hands a TKStressTable to the base class.
  TKStressTable& Stress() { return static_cast<TKStressTable&>(Table()); }
};

class KnTableDlg : public ::testing::Test
{
protected:
  // Runs before the fixture's members are destroyed, so the dialog goes while the test clipboard
  // is still in place. Deleting a null pointer is harmless if a test created none.
  void TearDown() override { delete Dlg; }
  TKStressTableDlg* Create()
  {
    // Overwrites the pointer without deleting, so a test that calls this again must delete the old
    // dialog first.
    Dlg = TKForm::CreateForm<TKStressTableDlg>();
    return Dlg;
  }
  // Takes column and row counted from 1, while model indexes start at 0. Row 4 opens the
  // placeholder below the three data rows.
  void EditCell(int col, int row)
  {
    const QModelIndex index = Dlg->Table().Grid().index(row - 1, col - 1);
    Dlg->TableTopGrid()->setFocus();
    Dlg->TableTopGrid()->setCurrentIndex(index);
    Dlg->TableTopGrid()->edit(index);
    QApplication::processEvents();
  }
  // Gives null when no editor is open, so callers check it before use.
  QLineEdit* Editor() const { return Dlg->TableTopGrid()->findChild<QLineEdit*>(QStringLiteral("TableCellEditor")); }

  TKTestLanguageScope English;
  TKStressTableDlg* Dlg = nullptr;
  TKMemoryClipboardText Clipboard;
  TKClipboardTextGuard ClipboardGuard{&Clipboard};
};

} // namespace

TEST_F(KnTableDlg, ADockedDialogFillsOnShowAndIgnoresEscAndEnter)
{
  QWidget window;
  auto* panel = new QWidget(&window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(panel);
  window.resize(500, 300);
  Create();
  // Embedding comes before the window is shown, so that the single fill counted below is the one
  // brought by showing it.
  EmbedTableDlgInPanel(Dlg, panel);
  ActivateForTest(&window);
  QApplication::processEvents();
  EXPECT_EQ(Dlg->Stress().Fills, 1);
  EXPECT_EQ(Dlg->Table().Grid().CellText(1, 3), QStringLiteral("3"));
  EXPECT_FALSE(Dlg->isWindow());
  EXPECT_FALSE(Dlg->GetButtonPanelVisible());

  Dlg->TableTopGrid()->setFocus();
  for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
  {
    SendKeyForTest(Dlg->TableTopGrid(), key);
    QApplication::processEvents();
    EXPECT_TRUE(Dlg->isVisible());
  }
  // The window is a local object and would delete its children when the function ends; TearDown
  // would then delete the dialog a second time.
  Dlg->setParent(nullptr); // the dialog is deleted by the fixture
}

TEST_F(KnTableDlg, LeavingABlankAppendedRowRemovesIt)
{
  Create()->show();
  ActivateForTest(Dlg);
  ASSERT_EQ(Dlg->Table().Grid().rowCount(), 4); // three rows and the placeholder
  EditCell(2, 4);
  ASSERT_NE(Editor(), nullptr);
  // A blank is enough to turn the placeholder into row 4, and that row is still empty enough to be
  // removed later.
  Editor()->setText(QStringLiteral(" "));
  Dlg->TableTopGrid()->CommitOpenEditor();
  EXPECT_EQ(Dlg->Table().Grid().Rows(), 4);
  EXPECT_EQ(Dlg->Table().CurrentRow(), 4);

  Dlg->CancelButton()->setFocusPolicy(Qt::StrongFocus);
  // Moves the focus out of the grid without pressing the button, since the removal must follow
  // from leaving the grid, not from closing the dialog.
  Dlg->CancelButton()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(Dlg->Table().Grid().Rows(), 3);
}

TEST_F(KnTableDlg, TheKeypadDecimalKeyTypesTheDecimalSeparator)
{
  const TKDecimalSeparatorGuard separator(u',');
  Create()->show();
  ActivateForTest(Dlg);
  EditCell(3, 1);
  ASSERT_NE(Editor(), nullptr);
  Editor()->clear();
  SendKeyForTest(Editor(), Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
  // The key arrives as a point from the keypad, while the current separator is a comma; the editor
  // must show "1,5".
  SendKeyForTest(Editor(), Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
  SendKeyForTest(Editor(), Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
  EXPECT_EQ(Editor()->text(), QStringLiteral("1,5"));
}

TEST_F(KnTableDlg, ClipboardKeysInAnOpenEditorStayInTheEditor)
{
  Create()->show();
  ActivateForTest(Dlg);
  // Two lines show where the paste went: if it reached the grid, Silt would replace Sand in row 2.
  // That must not happen while the editor is open, and must happen once the grid itself has the
  // focus.
  Clipboard.SetText(QStringLiteral("Loam\r\nSilt\r\n"));
  EditCell(2, 1);
  ASSERT_NE(Editor(), nullptr);
  SendKeyForTest(Editor(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(Dlg->TableTopGrid()->IsEditing());
  EXPECT_EQ(Dlg->Table().Grid().CellText(2, 2), QStringLiteral("Sand"));

  Dlg->TableTopGrid()->CommitOpenEditor();
  Dlg->TableTopGrid()->setFocus();
  SendKeyForTest(Dlg->TableTopGrid(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Dlg->Table().Grid().CellText(2, 2), QStringLiteral("Silt"));
}

TEST_F(KnTableDlg, OkOnAFallingColumnWarnsAndKeepsTheDialogOpen)
{
  TKScriptedResponder responder({TKMsgButton::OK});
  const TKMessageResponderGuard responderGuard(&responder);
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard runnerGuard(&runner);
  Create();
  bool stayedOpen = false;
  // The step runs while the dialog is modal. Visibility has to be recorded inside it, because the
  // dialog is closed by the time ShowModal returns.
  runner.AddStep([&](QDialog&) {
    // 5.00 after 20.00 breaks the rising order, so OK must warn, keep the dialog open and move to
    // row 3.
    Dlg->Table().Grid().SetCellText(3, 3, QStringLiteral("5.00"));
    Dlg->OkButton()->click();
    stayedOpen = Dlg->isVisible();
  });
  EXPECT_EQ(Dlg->ShowModal(), QDialog::Rejected);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(responder.Requests().size(), 1u);
  EXPECT_EQ(responder.Requests()[0].Msg, QStringLiteral("Value not increasing: Sigma of \"Peat\"."));
  EXPECT_EQ(responder.Requests()[0].DlgType, TKMsgDlgType::Warning);
  EXPECT_EQ(Dlg->Table().CurrentRow(), 3);
}

TEST_F(KnTableDlg, ATypedNumberIsStoredAsMeantOrRefusedNamingTheCell)
{
  struct TCase
  {
    char16_t Separator;
    bool Exponent; // the column is an exponent column
    QString Typed;
    QString Stored; // empty: refused, the cell keeps "10.00"
  };
  // Either separator is read and the current one is written. An exponent is refused in the fixed
  // column but accepted in the exponent column, where "1e3" equals the maximum of 1000 and becomes
  // "1.00E+03".
  const std::vector<TCase> cases = {
    {u'.', false, "17,5", "17.50"},    {u',', false, "17.5", "17,50"},   {u'.', false, "1e3", ""},
    {u'.', false, "1,5e2", ""},        {u'.', false, "1,500", ""},       {u'.', false, "zz", ""},
    {u'.', true, "1e3", "1.00E+03"},   {u'.', true, "1,5e2", "1.50E+02"}, {u',', true, "2.5E1", "2,50E+01"},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Typed.toStdString());
    const TKDecimalSeparatorGuard separator{QChar(c.Separator)};
    TKScriptedResponder responder;
    const TKMessageResponderGuard responderGuard(&responder);
    // The dialog of the previous case is still held here, as TearDown runs once, after the last
    // case.
    delete Dlg;
    Create();
    if (c.Exponent)
      Dlg->Table().SetExpoColumn(3, 3, false, false, false, false, 1000, 0, 2);
    Dlg->show();
    ActivateForTest(Dlg);
    // Showing the dialog fills the grid, so the starting text has to be written after that. It
    // uses the separator of the case, and a refused entry must bring it back.
    Dlg->Table().Grid().SetCellText(3, 1, QStringLiteral("10") + QChar(c.Separator) + QStringLiteral("00"));
    EditCell(3, 1);
    ASSERT_NE(Editor(), nullptr);
    Editor()->selectAll();
    // Qt's key codes for letters equal the upper case characters, while the text sent along keeps
    // the typed case.
    for (const QChar ch : c.Typed)
      SendKeyForTest(Editor(), ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
    EXPECT_EQ(Editor()->text(), c.Typed); // no keystroke is dropped
    SendKeyForTest(Editor(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::processEvents();
    if (c.Stored.isEmpty())
    {
      EXPECT_EQ(Dlg->Table().Grid().CellText(3, 1), QStringLiteral("10") + QChar(c.Separator) + QStringLiteral("00"));
      ASSERT_EQ(responder.Requests().size(), 1u);
      EXPECT_EQ(responder.Requests()[0].Msg,
                QStringLiteral("\"%1\" is not a floating point value for Sigma of \"Clay\".").arg(c.Typed));
    }
    else
    {
      EXPECT_EQ(Dlg->Table().Grid().CellText(3, 1), c.Stored);
      EXPECT_TRUE(responder.Requests().empty());
    }
  }
}
