/*
 * Drives a list dialog over a list of stress curves by triggering its actions and sending it key
 * and mouse events. After each step the tests compare the names in the list with the rows on
 * screen, the current index and the state of the in-place edit. Open fills the list before it
 * creates the dialog, and TearDown deletes the dialog before it frees the items. Messages go to a
 * scripted responder that records them, so no test waits for a user.
 */
#include "KnListDialog.h"
#include "KnMessageDlg.h"
#include "KnSoilTableTestUtils.h"
#include "KnStressCurveList.h"
#include "KnWidgetTestUtils.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

const QString EmptyNames = QStringLiteral("Empty names are not allowed.");
const QString NamesUnique = QStringLiteral("Cannot rename item: names must be unique.");

// A list dialog whose data panel can refuse to let go of the current item.
class TKTestListDialog : public TKListDialog
{
public:
  using TKListDialog::TKListDialog;
  bool ValidateItem() override { return Valid; }
  // True by default, so only a test that clears it sees the dialog hold on to its item.
  bool Valid = true;
};

class KnListDialogTest : public ::testing::Test
{
protected:
  // Overwrites Dlg and adds to whatever List still holds, so a test that opens twice has to call
  // TearDown in between.
  void Open(std::initializer_list<const char*> names)
  {
    for (const char* name : names)
    {
      auto curve = List.CreateCurve();
      curve->SetName(QLatin1String(name));
      List.AddCurve(std::move(curve));
    }
    Dlg = TKForm::CreateForm<TKTestListDialog>();
    Dlg->SetList(&List);
    ActivateForTest(Dlg);
    QApplication::processEvents();
  }
  // The dialog goes first because it was given a pointer to List. Tests also call this by hand
  // between rounds; since it leaves Dlg dangling, they must then reset Dlg or open again before
  // the framework's own call.
  void TearDown() override
  {
    delete Dlg;
    List.FreeItems();
  }
  QStringList Names() const
  {
    QStringList names;
    for (int i = 0; i < List.Count(); ++i)
      names << List.GetItem(i)->Name();
    return names;
  }
  // Reads the texts from the list box itself. Comparing them with Names() catches a list that
  // changed without its rows being refreshed.
  QStringList Rows() const
  {
    QStringList rows;
    for (int i = 0; i < Dlg->TabListBox()->count(); ++i)
      rows << Dlg->TabListBox()->item(i)->text();
    return rows;
  }
  QStringList Messages() const
  {
    QStringList messages;
    for (const TKMessageRequest& request : Responder.Requests())
      messages << request.Msg;
    return messages;
  }
  // The events go to the viewport, where Qt item views take mouse input and whose coordinates
  // visualItemRect uses. The release reports no button as still held, as a real one would.
  void ClickRow(int row)
  {
    QWidget* viewport = Dlg->TabListBox()->viewport();
    const QPoint at = Dlg->TabListBox()->visualItemRect(Dlg->TabListBox()->item(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    {
      QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    }
    QApplication::processEvents();
  }
  // Types Name into the in-place edit and presses Enter; the check runs queued.
  void RenameTo(const QString& name)
  {
    Dlg->TabEdit()->setText(name);
    SendKeyForTest(Dlg->TabEdit(), Qt::Key_Return);
    QApplication::processEvents();
  }

  TKTestLanguageScope English;
  TKSoilProjectScope Project;
  TKScriptedResponder Responder;
  // Declared after the responder whose address it takes, so it is destroyed before it.
  TKMessageResponderGuard ResponderGuard{&Responder};
  TKStressCurveList List;
  TKTestListDialog* Dlg = nullptr;
};

} // namespace

TEST_F(KnListDialogTest, AddOnAnEmptyListEditsRowZeroAndEscRemovesTheItem)
{
  Open({});
  Dlg->AddAction()->trigger();
  ASSERT_EQ(List.Count(), 1);
  EXPECT_TRUE(Dlg->TabEdit()->isVisible());
  EXPECT_TRUE(Dlg->TabEdit()->hasFocus());
  // Key preview is off while the edit is open and on again once it closes. The Esc below therefore
  // ends the edit and leaves the dialog open.
  EXPECT_FALSE(Dlg->KeyPreview());
  EXPECT_EQ(Dlg->TabEdit()->y(), Dlg->TabListBox()->visualItemRect(Dlg->TabListBox()->item(0)).top());
  SendKeyForTest(Dlg->TabEdit(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(Dlg->TabListBox()->count(), 0);
  EXPECT_FALSE(Dlg->TabEdit()->isVisible());
  EXPECT_TRUE(Dlg->isVisible()); // the edit took the Esc, the dialog did not
  EXPECT_TRUE(Dlg->KeyPreview());
}

TEST_F(KnListDialogTest, ACopyOfCurveGetsAUniqueName)
{
  Open({"Curve", "Other"});
  Dlg->AddAction()->trigger();
  // No row is selected by hand after Open, yet the new name builds on "Curve": the first row is
  // already current. The copy goes to the end, at index 2, and not next to its source.
  EXPECT_EQ(Names(), (QStringList{"Curve", "Other", "Curve (1)"}));
  EXPECT_EQ(Rows(), Names());
  EXPECT_EQ(Dlg->GetItemIndex(), 2);
}

TEST_F(KnListDialogTest, RenamesRefuseOtherItemsNamesInAnyCaseAndEmptyNames)
{
  struct TCase
  {
    QString Text;
    QString Message; // empty: accepted
    QString Name;    // the first item's name afterwards
  };
  // Keeping the item's own name is no clash, and spaces around a name are dropped before it is
  // judged, so three spaces count as empty. A name of 30 characters is cut to 25 without a
  // message.
  const TCase cases[] = {
    {"Other", NamesUnique, "Curve"},
    {"other", NamesUnique, "Curve"},
    {"   ", EmptyNames, "Curve"},
    {"Curve", QString(), "Curve"},
    {"  Sand  ", QString(), "Sand"},
    {QString(30, u'x'), QString(), QString(25, u'x')},
  };
  for (const TCase& c : cases)
  {
    Open({"Curve", "Other"});
    Dlg->SetItemIndex(0);
    Dlg->RenameAction()->trigger();
    RenameTo(c.Text);
    EXPECT_EQ(Messages(), c.Message.isEmpty() ? QStringList() : QStringList{c.Message}) << c.Text.toStdString();
    EXPECT_EQ(List.GetItem(0)->Name(), c.Name) << c.Text.toStdString();
    EXPECT_EQ(Dlg->TabListBox()->item(0)->text(), c.Name);
    // A refused name keeps the edit open with the focus.
    EXPECT_EQ(Dlg->TabEdit()->isVisible(), !c.Message.isEmpty()) << c.Text.toStdString();
    EXPECT_EQ(Dlg->TabEdit()->hasFocus(), !c.Message.isEmpty()) << c.Text.toStdString();
    // Each case starts from a fresh dialog and list. Dlg is cleared because the framework calls
    // TearDown once more after the last case, and deleting a null pointer does nothing.
    TearDown();
    Dlg = nullptr;
    // Assigned in place, so the guard's pointer stays valid while the recorded messages of this
    // case are dropped.
    Responder = TKScriptedResponder();
  }
}

TEST_F(KnListDialogTest, DeletingTheLastRowSelectsTheNewLastAndTheOnlyRowLeavesNoSelection)
{
  Open({"A", "B", "C"});
  Dlg->SetItemIndex(2);
  Dlg->DeleteAction()->trigger();
  EXPECT_EQ(Names(), (QStringList{"A", "B"}));
  // Index 2 no longer exists with two rows left, so the selection falls back to 1.
  EXPECT_EQ(Dlg->GetItemIndex(), 1);
  TearDown();

  Open({"Only"});
  Dlg->DeleteAction()->trigger();
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(Dlg->GetItemIndex(), -1);
  EXPECT_TRUE(Dlg->TabListBox()->selectedItems().isEmpty());
  EXPECT_FALSE(Dlg->DeleteAction()->isEnabled());
  EXPECT_FALSE(Dlg->RenameAction()->isEnabled());
}

TEST_F(KnListDialogTest, MovesStopAtTheEnds)
{
  Open({"A", "B", "C"});
  Dlg->SetItemIndex(0);
  Dlg->UpButton()->click();
  EXPECT_EQ(Names(), (QStringList{"A", "B", "C"}));
  // A and B swap, and the selection follows the moved item to index 1.
  Dlg->DownButton()->click();
  EXPECT_EQ(Names(), (QStringList{"B", "A", "C"}));
  EXPECT_EQ(Rows(), Names());
  EXPECT_EQ(Dlg->GetItemIndex(), 1);
  Dlg->SetItemIndex(2);
  Dlg->MoveDownAction()->trigger();
  EXPECT_EQ(Names(), (QStringList{"B", "A", "C"}));
  Dlg->TabListBox()->setFocus();
  // The "<" key moves the current item up: C goes from index 2 to 1, and A drops to the end.
  SendKeyForTest(Dlg->TabListBox(), Qt::Key_Less, Qt::NoModifier, QStringLiteral("<"));
  EXPECT_EQ(Names(), (QStringList{"B", "C", "A"}));
}

TEST_F(KnListDialogTest, AClickOnTheCurrentRowRenamesAndOnAnotherRowSelects)
{
  Open({"A", "B"});
  Dlg->SetItemIndex(0);
  // The first click only makes row 1 current. The second finds it current already and opens the
  // edit.
  ClickRow(1);
  EXPECT_EQ(Dlg->GetItemIndex(), 1);
  EXPECT_FALSE(Dlg->TabEdit()->isVisible());
  ClickRow(1);
  EXPECT_TRUE(Dlg->TabEdit()->isVisible());
  EXPECT_EQ(Dlg->TabEdit()->text(), QStringLiteral("B"));
}

TEST_F(KnListDialogTest, EscInALaterRenameOfAConfirmedNewItemKeepsIt)
{
  Open({"Curve"});
  Dlg->AddAction()->trigger();
  RenameTo(QStringLiteral("Sand"));
  // Enter has confirmed the item, so the later Esc only cancels the rename. On an item still
  // marked as just added, Esc would remove it.
  EXPECT_FALSE(Dlg->JustAdded());
  Dlg->TabRenameButton()->click();
  ASSERT_TRUE(Dlg->TabEdit()->isVisible());
  SendKeyForTest(Dlg->TabEdit(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(Names(), (QStringList{"Curve", "Sand"}));
}

TEST_F(KnListDialogTest, PagingKeepsAnItemThatDoesNotValidate)
{
  Open({"A", "B", "C"});
  Dlg->SetItemIndex(0);
  Dlg->TabListBox()->setFocus();
  Dlg->Valid = false;
  // The refused item stays at index 0. Once it validates, the same key moves one item on, to index
  // 1, and not to the end of the list.
  SendKeyForTest(Dlg->TabListBox(), Qt::Key_PageDown);
  EXPECT_EQ(Dlg->GetItemIndex(), 0);
  Dlg->Valid = true;
  SendKeyForTest(Dlg->TabListBox(), Qt::Key_PageDown);
  EXPECT_EQ(Dlg->GetItemIndex(), 1);
}

TEST_F(KnListDialogTest, SingleItemOkTrimsTheNameFirst)
{
  Open({"A", "B"});
  Dlg->SetSingleItemMode(true);
  Dlg->SetItemIndex(0);
  Dlg->NameEdit()->setText(QStringLiteral("   "));
  // A name of spaces alone is refused on OK, and the dialog stays open so that the name can be
  // corrected and OK pressed again.
  Dlg->OkButton()->click();
  EXPECT_EQ(Messages(), QStringList{EmptyNames});
  EXPECT_TRUE(Dlg->isVisible());
  Dlg->NameEdit()->setText(QStringLiteral("  Clay "));
  Dlg->OkButton()->click();
  EXPECT_EQ(Names(), (QStringList{"Clay", "B"}));
  EXPECT_EQ(Dlg->result(), QDialog::Accepted);
}
