/*
 * Tests the dialog that manages a list of stress tables: importing, copying, deleting, editing and
 * renaming them. The fixture fills Source with tables A and B, and Open loads them into a dialog,
 * which edits its own list. File prompts and modal dialogs are answered by a scripted runner and
 * messages by a scripted responder, so answers are queued before the action that needs them. One
 * test leaves Open out and reaches the dialog through the soil table, to see what OK and Cancel do
 * to the soils and to Source.
 */
#include "KnFileUtils.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnSoilTableTestUtils.h"
#include "KnStressCurveImportDlg.h"
#include "KnStressCurveListDlg.h"
#include "KnStressCurveTableDlg.h"
#include "KnTextFile.h"
#include "KnWidgetTestUtils.h"
#include "LvSoilTableDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{

class KnStressCurveListDlgTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    AddTable(QStringLiteral("A"), 1);
    AddTable(QStringLiteral("B"), 2);
  }
  // Dlg is still null in the test that does not call Open, and deleting null does nothing.
  void TearDown() override
  {
    delete Dlg;
    Source.FreeItems();
  }
  // Derives both points from tau, so the two tables differ in every value but sigma. Table B, with
  // tau 2, gets {0, 2, 1, 4} and {10, 10, 8, 12}.
  void AddTable(const QString& name, double tau)
  {
    auto curve = Source.CreateCurve();
    curve->SetName(name);
    curve->SetPoint(0, {0, tau, tau / 2, tau * 2});
    curve->SetPoint(1, {10, tau * 5, tau * 4, tau * 6});
    Source.AddCurve(std::move(curve));
  }
  void Open()
  {
    Dlg = TKForm::CreateForm<TKStressCurveListDlg>();
    Dlg->LoadStressCurves(Source);
    ActivateForTest(Dlg);
    QApplication::processEvents();
  }
  // Names reads the dialog's list and Rows the texts in its list box; comparing the two shows
  // whether they have stayed in step.
  QStringList Names() const
  {
    QStringList names;
    for (int i = 0; i < Dlg->GetStressCurveList().Count(); ++i)
      names << Dlg->GetStressCurveList().GetCurve(i)->Name();
    return names;
  }
  QStringList Rows() const
  {
    QStringList rows;
    for (int i = 0; i < Dlg->TabListBox()->count(); ++i)
      rows << Dlg->TabListBox()->item(i)->text();
    return rows;
  }
  QString WriteImportFile(const QStringList& body)
  {
    // The counter gives each file of a test its own name in the temporary folder.
    const QString name = Dir.filePath(QStringLiteral("TauSigma%1.dat").arg(++Files));
    TKTextWriter writer;
    WriteInputFileHeader(writer, name, QStringLiteral("Stress tables"), QStringLiteral("Test"),
                         QStringLiteral("Lithova"), QStringLiteral("1.0"));
    writer.WriteLines(body);
    writer.SaveToFile(name);
    return name;
  }
  // Answers the file prompt with File and picks Picks in the import dialog.
  void ScriptImport(const QString& file, const QStringList& picks, QStringList* listed = nullptr)
  {
    Runner.AddFileAnswer({file});
    // The file prompt comes first, then this step runs on the import dialog. The picks are copied
    // into the step, but listed is kept as a pointer and must live until the import has run.
    Runner.AddStep([picks, listed](QDialog& dialog) {
      auto& import = static_cast<TKStressCurveImportDlg&>(dialog);
      QListWidget* list = import.ListBox();
      // Clears whatever is selected at the start, so the result depends on the picks alone.
      list->clearSelection();
      for (int i = 0; i < list->count(); ++i)
      {
        if (listed)
          listed->append(list->item(i)->text());
        list->item(i)->setSelected(picks.contains(list->item(i)->text()));
      }
      import.OkButton()->click();
    });
  }

  TKTestLanguageScope English;
  TKSoilProjectScope Project;
  TKScriptedResponder Responder;
  TKMessageResponderGuard ResponderGuard{&Responder};
  TKScriptedModalRunner Runner;
  TKModalRunnerGuard RunnerGuard{&Runner};
  QTemporaryDir Dir;
  int Files = 0;
  TKStressCurveList Source;
  TKStressCurveListDlg* Dlg = nullptr;
};

} // namespace

TEST_F(KnStressCurveListDlgTest, ImportListsOnlyTableNamesAndAppendsThePickedOnesShowingTheLast)
{
  // A table is a name, a line of counts and its points. Clay's "2 4 3" gives 2 points of 4 values
  // and 3 tests, which the checks at the end read back. The comment line, the blank line and the
  // end marker must not turn up as names.
  const QString file = WriteImportFile({"# two tables", "Sand", "2", "0 1", "10 6", "", "Clay", "2 4 3", "0 1 0.5 2",
                                        "10 5 4 6", "Peat", "2", "0 1", "5 2", "END OF FILE"});
  Open();
  QStringList listed;
  ScriptImport(file, {"Sand", "Clay"}, &listed);
  Dlg->ImportButtonClick();
  EXPECT_EQ(listed, (QStringList{"Sand", "Clay", "Peat"}));
  EXPECT_EQ(Runner.Prompts().at(0).Filter, QStringLiteral("dat (*.dat)"));
  EXPECT_EQ(Names(), (QStringList{"A", "B", "Sand", "Clay"}));
  EXPECT_EQ(Rows(), Names());
  // Counted from 0, so this is Clay, the last of the four tables.
  EXPECT_EQ(Dlg->GetItemIndex(), 3);
  EXPECT_EQ(Dlg->TableDlg()->CurveName, QStringLiteral("Clay"));
  EXPECT_EQ(Dlg->TableDlg()->Curve().NumberOfTests(), 3);
  EXPECT_EQ(Dlg->TableDlg()->Table().Grid().Rows(), 2);
}

TEST_F(KnStressCurveListDlgTest, AFailingImportChangesNothing)
{
  // Good can be read and Bad fails on "3 x". Good must not be added either, so the import has to
  // read all picked tables before it changes the list.
  const QString file = WriteImportFile({"Good", "1", "1 2", "Bad", "1", "3 x"});
  Open();
  ScriptImport(file, {"Good", "Bad"});
  EXPECT_THROW(Dlg->ImportButtonClick(), EKError);
  EXPECT_EQ(Names(), (QStringList{"A", "B"}));
  EXPECT_EQ(Rows(), Names());

  // No dialog step is queued, because a missing file has to fail before the import dialog appears.
  Runner.AddFileAnswer({Dir.filePath(QStringLiteral("missing.dat"))});
  EXPECT_THROW(Dlg->ImportButtonClick(), EStressCurveListDlg);
  EXPECT_EQ(Names(), (QStringList{"A", "B"}));
}

TEST_F(KnStressCurveListDlgTest, AUsedTableCannotBeDeletedButItsCopyCan)
{
  // Marked before Open, so that the dialog takes the mark over when it loads the tables.
  Source.GetCurve(0)->SetUsed(true);
  Open();
  Dlg->SetItemIndex(0);
  Dlg->DeleteAction()->trigger();
  ASSERT_EQ(Responder.Requests().size(), 1u);
  EXPECT_EQ(Responder.Requests()[0].Msg, QStringLiteral("Stress curve \"A\" is in use and cannot be deleted"));
  EXPECT_EQ(Names(), (QStringList{"A", "B"}));

  Dlg->SetItemIndex(0);
  Dlg->AddAction()->trigger();
  // Return finishes the edit of the new table's name, which keeps the proposed "A (1)".
  SendKeyForTest(Dlg->TabEdit(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Names(), (QStringList{"A", "B", "A (1)"}));
  Dlg->DeleteAction()->trigger();
  EXPECT_EQ(Names(), (QStringList{"A", "B"}));
  // Still the one message from before: the copy did not inherit the used mark and was deleted
  // without protest.
  EXPECT_EQ(Responder.Requests().size(), 1u);
}

TEST_F(KnStressCurveListDlgTest, UncheckingPseudoValuesKeepsTheirValues)
{
  Open();
  Dlg->SetItemIndex(1);
  Dlg->ShowCurrentItem();
  Dlg->PseudoValuesCheckBox()->click();
  EXPECT_FALSE(Dlg->PseudoValues());
  EXPECT_TRUE(Dlg->TableDlg()->TableTopGrid()->isColumnHidden(StressColumnMean - 1));
  Dlg->TableDlg()->TableTopGrid()->setFocus();
  Dlg->TabListBox()->setFocus(); // leaving the table stores it
  // These are table B's second point as SetUp made it. The hidden columns must still deliver their
  // 8 and 12 when the table is stored.
  EXPECT_EQ(Dlg->GetStressCurveList().GetCurve(1)->GetPoint(1), (TStressPoint{10, 10, 8, 12}));
}

TEST_F(KnStressCurveListDlgTest, CancelClosesWithAnInvalidTable)
{
  Open();
  Dlg->TableDlg()->TableTopGrid()->setFocus();
  // Sets the second sigma to 0, the same as the first, which makes the table invalid.
  Dlg->TableDlg()->Table().Grid().SetCellText(StressColumnSigma, 2, QStringLiteral("0.00"));
  // Leaving the table normally stores it. Moving to Cancel must not do so, or the invalid sigma
  // would raise a message.
  Dlg->CancelButton()->setFocus();
  Dlg->CancelButton()->click();
  EXPECT_EQ(Dlg->result(), QDialog::Rejected);
  EXPECT_FALSE(Dlg->isVisible());
  EXPECT_TRUE(Responder.Requests().empty());
  // OK with the same table stays open and says why.
  delete Dlg;
  // Loads the tables from Source again, which the cancelled dialog left as they were.
  Open();
  Dlg->TableDlg()->TableTopGrid()->setFocus();
  Dlg->TableDlg()->Table().Grid().SetCellText(StressColumnSigma, 2, QStringLiteral("0.00"));
  Dlg->OkButton()->click();
  EXPECT_TRUE(Dlg->isVisible());
  EXPECT_FALSE(Responder.Requests().empty());
}

TEST_F(KnStressCurveListDlgTest, RenamesAndASwapReachTheSoilsOnOkButNotOnCancel)
{
  // The soil refers to table A in lower case. It must still follow the renaming below, so the
  // match ignores case.
  Project.AddSoil(QStringLiteral("Clay"), 1, 14)->SetStressTableName(QStringLiteral("a"));
  Project.AddSoil(QStringLiteral("Sand"), 2, 18)->SetStressTableName(QStringLiteral("B"));
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* panel = new QWidget(&window);
  layout->addWidget(panel);
  auto* table = TKForm::CreateForm<TLVSoilTableDlg>();
  table->SoilTable().SoilList = &Project.List;
  table->SoilTable().StressCurveList = &Source;
  EmbedTableDlgInPanel(table, panel);
  ActivateForTest(&window);
  QApplication::processEvents();
  // Exchanges the two names in the dialog's own list and leaves the dialog open; how it ends is
  // scripted separately.
  auto swap = [](QDialog& dialog) {
    auto& list = static_cast<TKStressCurveListDlg&>(dialog).GetStressCurveList();
    list.GetCurve(0)->SetName(QStringLiteral("B"));
    list.GetCurve(1)->SetName(QStringLiteral("A"));
  };
  Runner.AddStep(swap);
  Runner.AddResult(QDialog::Rejected);
  table->EditStressTables();
  EXPECT_EQ(Project.List.GetSoil(0)->StressTableName(), QStringLiteral("a"));
  EXPECT_EQ(Source.GetCurve(0)->Name(), QStringLiteral("A"));

  Runner.AddStep(swap);
  Runner.AddStep([](QDialog& dialog) { static_cast<TKDialog&>(dialog).OkButton()->click(); });
  table->EditStressTables();
  EXPECT_EQ(Runner.DialogsRun(), (QStringList{"StressCurveListDlg", "StressCurveListDlg"}));
  // The renames must be applied as one step. Changing A to B and then B to A in turn would leave
  // both soils on A.
  EXPECT_EQ(Project.List.GetSoil(0)->StressTableName(), QStringLiteral("B"));
  EXPECT_EQ(Project.List.GetSoil(1)->StressTableName(), QStringLiteral("A"));
  EXPECT_EQ(Source.GetCurve(1)->Name(), QStringLiteral("A"));
  table->setParent(nullptr);
  // The soil table points at the fixture's lists, so it is deleted here, before TearDown frees the
  // curves.
  delete table;
}

TEST_F(KnStressCurveListDlgTest, LeavingTheTableStoresItIntoTheTableItWasLoadedFrom)
{
  Open();
  Dlg->SetItemIndex(0);
  Dlg->ShowCurrentItem();
  Dlg->TableDlg()->TableTopGrid()->setFocus();
  // Changes the second tau of table A from 5 to 9; table B has 10 there and must keep it.
  Dlg->TableDlg()->Table().Grid().SetCellText(StressColumnTau, 2, QStringLiteral("9.00"));
  // The row changes before the table is left: the points still go to the first table.
  Dlg->SetItemIndex(1);
  Dlg->TabListBox()->setFocus();
  EXPECT_EQ(Dlg->GetStressCurveList().GetCurve(0)->GetPoint(1).Tau, 9.0);
  EXPECT_EQ(Dlg->GetStressCurveList().GetCurve(1)->GetPoint(1).Tau, 10.0);
}
