/*
 * Checks how characteristic soil values are matched to a material and copied into it, at three
 * levels: the copying function alone, the match dialog, and the action in the soil material table.
 * The fixture points the registry's root folder at a test folder, and WriteTable puts a small
 * table file where the program looks by default. Dialogs run through a scripted runner, whose
 * steps do the checks and clicks while ShowModal is running. Soils are read back by parameter name
 * or as cell texts.
 */
#include "KnFormatSettings.h"
#include "KnGlobals.h"
#include "KnMatchMaterialDlg.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnRegistryTestScope.h"
#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnTestUtils.h"
#include "KnWidgetTestUtils.h"
#include "LvSoilTableDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>
#include <gtest/gtest.h>

namespace
{

using TTable = TKNEN9997TableCharacValuesSoilProperties;

// These three enums index the first, second and third word of a table line, in the order
// ApplyCharacteristicValues takes them. They have to agree with the numbering the table class
// uses.
enum { Sand = 1, Clay = 3, Peat = 4 };
enum { Organic = 5 };
enum { Weak = 3 };

// Both values of every entry differ, so a copy of the first value shows.
const QByteArray TableLines = "Clay Organic Weak GamDry 14 15\r\n"
                              "Clay Organic Weak GamWet 19 20\r\n"
                              "Clay Organic Weak Cp 15 20\r\n"
                              "Clay Organic Weak Cs 60 80\r\n"
                              "Clay Organic Weak Cc 0.1 0.2\r\n"
                              "Clay Organic Weak Ca 0.005 0.01\r\n"
                              "Clay Organic Weak Csw 0.01 0\r\n"
                              "Clay Organic Weak E 2 2.5\r\n"
                              "Clay Organic Weak Phi 15 17.5\r\n"
                              "Clay Organic Weak Cohesion 2 5\r\n"
                              "Clay Organic Weak Fundrained 8 10\r\n"
                              "# no wet weight and no stiffness for this one\r\n"
                              "Peat Organic Weak GamDry 9 10\r\n"
                              "Peat Organic Weak Cc 0.2 0.3\r\n"
                              "Peat Organic Weak Csw 0.05 0.1\r\n"
                              "Peat Organic Weak Phi 15 15\r\n"
                              "Peat Organic Weak Cohesion 1 2\r\n"
                              "Sand Clean Loose Phi 30 30\r\n"
                              "Sand Clean Loose Cohesion 0 0\r\n"
                              "Sand SlightlySilty Moderate Phi 30 30\r\n"
                              "Sand SlightlySilty Moderate Cohesion 0 0\r\n"
                              "Sand Clean Stiff Phi 35 35\r\n"
                              "Sand Clean Stiff Cohesion 0 0\r\n";

class KnMatchMaterial : public ::testing::Test
{
protected:
  // The root folder is stored before the startup sequence runs, so that no startup step can meet a
  // registry without it.
  void SetUp() override
  {
    TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, QLatin1String(VarnholtPathRegistryKey),
                                  QStringLiteral("Last Root folder"), Registry.Path(QStringLiteral("root")));
    AddFoundationStartup(Startup);
    AddSoilStartup(Startup);
    Startup.Initialize();
  }
  void TearDown() override { Startup.Finalize(); }

  // The table where the program looks for it by default.
  QString WriteTable(const QByteArray& lines = TableLines)
  {
    // The folder below the root and the base name must match the program's own search, or the
    // dialog would report the table as missing.
    const QString name = Registry.Path(QStringLiteral("root/Common Files/") + TTable::DefaultFileBaseName());
    WriteTestFile(name, TestInputFileHeader("Characteristic values") + lines);
    return name;
  }
  // Sets only the name and the two values that the match goes by. Everything else keeps what a new
  // soil starts with.
  static std::unique_ptr<TKSoil> MakeSoil(const QString& name, double cohesion, double phi)
  {
    auto soil = std::make_unique<TKSoil>();
    soil->SetName(name);
    soil->SetCohesion(cohesion);
    soil->SetPhi(phi);
    return soil;
  }
  static double Value(const TKSoil& soil, const char* name)
  {
    return soil.GetValueAsFloat(QLatin1String(name), false);
  }

  TKTestRegistryScope Registry;
  TKTestLanguageScope English;
  // Keeps numbers in labels and cells independent of the machine's settings. A test that wants a
  // comma puts its own guard on top.
  TKDecimalSeparatorGuard Separator{u'.'};
  TKStartupSequence Startup;
};

// Lets the expected values be written with five decimals: 5 / 9.81 = 0.509684... becomes 0.50968.
double Rounded5(double value)
{
  return std::round(value * 1e5) / 1e5;
}

} // namespace

TEST_F(KnMatchMaterial, CopiesTheSecondValuesAndDerivesTheRestWithoutComputingOnMissingValues)
{
  const TTable table(WriteTable());
  struct TCase
  {
    int Main;
    const char* Name;
    double Expected;
  };
  // Expected results come from the second number on each table line, with E times 1000 (2.5 gives
  // 2500). Porosity is (20 - 15) / 9.81 = 0.50968 and the void ratio 5 / 4.81 = 1.03950, which
  // also divides Cc in SoilCRatio. Csw is 0 for the clay, so SoilCp stays at -1, the mark of a
  // missing value, while SoilRRatio is a real 0. The peat has Cc and Csw, but without a wet weight
  // there is no void ratio, so its ratios stay at -1 too.
  const TCase cases[] = {
    {Clay, "SoilGamDry", 15.0},
    {Clay, "SoilGamWet", 20.0},
    {Clay, "SoilCp1", 20.0},
    {Clay, "SoilCs1", 80.0},
    {Clay, "SoilCcIndex", 0.2},
    {Clay, "SoilCa", 0.01},
    {Clay, "SoilCrIndex", 0.0},
    {Clay, "SoilEModSoil", 2500.0},
    {Clay, "SoilPhi", 17.5},
    {Clay, "SoilCohesion", 5.0},
    {Clay, "SoilCu", 10.0},
    {Clay, "SoilPorosity", 0.50968},
    {Clay, "SoilInitialVoidRatio", 1.03950},
    {Clay, "SoilCp", -1.0}, // no swelling index to divide by
    {Clay, "SoilCs", 0.0},
    {Clay, "SoilRRatio", 0.0},
    {Clay, "SoilCRatio", Rounded5(0.2 / (1.0 + 5.0 / 4.81))},
    {Clay, "SoilSoilType", 3},
    {Clay, "SoilBelgianSoilType", 3},
    // Without a wet weight nothing is derived; a missing stiffness stays missing.
    {Peat, "SoilGamDry", 10.0},
    {Peat, "SoilGamWet", -1.0},
    {Peat, "SoilEModSoil", -1.0},
    {Peat, "SoilPorosity", -1.0},
    {Peat, "SoilInitialVoidRatio", -1.0},
    {Peat, "SoilCp", -1.0},
    {Peat, "SoilRRatio", -1.0},
    {Peat, "SoilCRatio", -1.0},
    {Peat, "SoilSoilType", 4},
  };
  for (const TCase& c : cases)
  {
    // A new soil for each case, so a value left by an earlier case cannot make a later one pass.
    TKSoil soil;
    ApplyCharacteristicValues(soil, table, c.Main, Organic, Weak);
    EXPECT_DOUBLE_EQ(Rounded5(Value(soil, c.Name)), c.Expected) << c.Main << " " << c.Name;
  }
}

TEST_F(KnMatchMaterial, EveryMainTypeGivesItsSoilType)
{
  const TTable table(WriteTable());
  // The ten main types fall on five soil types, the second half repeating the first. The table has
  // lines for only three of them, so the soil type must be set even when there are no values to
  // copy.
  const int expected[TTable::MainTypeCount] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
  for (int main = 0; main < TTable::MainTypeCount; ++main)
  {
    TKSoil soil;
    ApplyCharacteristicValues(soil, table, main, 0, 0);
    EXPECT_EQ(Value(soil, "SoilSoilType"), expected[main]) << TTable::MainTypeFileNames[size_t(main)];
    EXPECT_EQ(Value(soil, "SoilBelgianSoilType"), expected[main]) << TTable::MainTypeFileNames[size_t(main)];
  }
}

TEST_F(KnMatchMaterial, TheDialogListsTheNearestSoilTypesAndCopiesTheChosenOne)
{
  WriteTable();
  const std::unique_ptr<TKMatchMaterialDlg> dlg(TKForm::CreateForm<TKMatchMaterialDlg>());
  // The dialog holds the soil, so the copied values are read back through dlg->Soil once the
  // dialog has closed.
  dlg->Soil = MakeSoil(QStringLiteral("Dune sand"), 0.0, 30.0);
  dlg->LoadTable();
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard guard(&runner);
  // This runs inside ShowModal, so it sees the dialog as a user would, and its click on OK is what
  // lets ShowModal return.
  runner.AddStep([&](QDialog&) {
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Match Material: Dune sand"));
    EXPECT_EQ(dlg->CPhiLabel()->text(),
              QStringLiteral("This material has a cohesion of 0 kN/m2 and a friction angle of 30 degrees."));
    QStringList items;
    for (int i = 0; i < dlg->SoiltypeComboBox()->count(); ++i)
      items << dlg->SoiltypeComboBox()->itemText(i);
    // Both entries have cohesion 0 and friction angle 30, exactly as the soil has; the stiff sand
    // at 35 is left out. They appear in the opposite order to the file, so the list does not
    // simply follow the file.
    EXPECT_EQ(items, QStringList({"Sand, slightly silty, moderate", "Sand, clean, loose"}));
    EXPECT_EQ(dlg->SoiltypeComboBox()->currentIndex(), 0);
    EXPECT_TRUE(dlg->KeepParametersRadioButton()->isChecked());
    EXPECT_TRUE(dlg->CopyParametersRadioButton()->isEnabled());
    // 0 stands for keeping the parameters. After the second entry is chosen with copying switched
    // on, the result is 1.
    EXPECT_EQ(dlg->GetCopyChoice(), 0);
    EXPECT_TRUE(dlg->MissingTableLabel()->isHidden());
    dlg->SoiltypeComboBox()->setCurrentIndex(1);
    dlg->CopyParametersRadioButton()->setChecked(true);
    dlg->OkButton()->click();
  });
  EXPECT_EQ(dlg->ShowModal(), QDialog::Accepted);
  EXPECT_EQ(dlg->GetCopyChoice(), 1);
  EXPECT_EQ(Value(*dlg->Soil, "SoilSoilType"), 1); // sand
  EXPECT_EQ(Value(*dlg->Soil, "SoilPhi"), 30.0);
  // Copying replaces values only; the material keeps its own name.
  EXPECT_EQ(dlg->Soil->Name(), QStringLiteral("Dune sand"));
}

TEST_F(KnMatchMaterial, WithoutATableFileOnlyKeepingIsOfferedAndTheSoilStaysAsGiven)
{
  // Replaces the fixture's point for this test, so the label has to show 2,5 and 27,25. No table
  // file is written here.
  const TKDecimalSeparatorGuard comma(u',');
  const std::unique_ptr<TKMatchMaterialDlg> dlg(TKForm::CreateForm<TKMatchMaterialDlg>());
  dlg->Soil = MakeSoil(QStringLiteral("Loam"), 2.5, 27.25);
  // A separate copy made before the dialog opens, against which the soil is compared at the end.
  const TKSoil before(dlg->Soil.get());
  dlg->LoadTable();
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard guard(&runner);
  runner.AddStep([&](QDialog&) {
    EXPECT_EQ(dlg->CPhiLabel()->text(),
              QStringLiteral("This material has a cohesion of 2,5 kN/m2 and a friction angle of 27,25 degrees."));
    EXPECT_EQ(dlg->SoiltypeComboBox()->count(), 0);
    EXPECT_EQ(dlg->SoiltypeComboBox()->currentIndex(), -1);
    EXPECT_FALSE(dlg->CopyParametersRadioButton()->isEnabled());
    EXPECT_TRUE(dlg->KeepParametersRadioButton()->isChecked());
    // The dialog says that the table is missing and names every place the program looks.
    ASSERT_TRUE(dlg->MissingTableLabel()->isVisible());
    // Zero-width spaces are taken out first, because one inside a path would make the plain
    // comparison below fail.
    const QString said = dlg->MissingTableLabel()->text().remove(QChar(0x200B));
    EXPECT_TRUE(said.contains(QStringLiteral("(NEN6740Table1.dat) is missing"))) << said.toStdString();
    // The order counts, because the list is compared as a whole: first the common folder under the
    // root, then the folder of the running program. Both are cleaned so that different spellings
    // of one path compare equal.
    const QStringList places = {
      QDir::cleanPath(Registry.Path(QStringLiteral("root/Common Files/NEN6740Table1.dat"))),
      QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/NEN6740Table1.dat"))};
    EXPECT_EQ(dlg->SearchedTableFiles(), places);
    for (const QString& place : places)
      EXPECT_TRUE(said.contains(place)) << said.toStdString();
    dlg->OkButton()->click();
  });
  // Accepting with the keep button on returns 0 and must leave the soil's values as they were.
  EXPECT_EQ(dlg->ShowModal(), QDialog::Accepted);
  EXPECT_EQ(dlg->GetCopyChoice(), 0);
  for (const char* name : {"SoilCohesion", "SoilPhi", "SoilGamDry", "SoilSoilType", "SoilEModSoil"})
    EXPECT_EQ(Value(*dlg->Soil, name), Value(before, name)) << name;
}

// --- Through the soil material table -------------------------------------------------------------

namespace
{

class KnMatchMaterialInTable : public KnMatchMaterial
{
protected:
  // The base set-up comes first because the definition, the soils and the table dialog are created
  // on top of the startup it runs. The definition is given every module before the list takes it,
  // and the list is filled before the table dialog sees it.
  void SetUp() override
  {
    KnMatchMaterial::SetUp();
    for (TSoilModule model = 0; model < SoilModuleCount; ++model)
      Definition.AddModule(model);
    List.SetDefinition(&Definition);
    // The order fixes the rows: Clay becomes row 1, which ClayRow relies on. Its 5.0 and 17.5
    // equal the second values of the table's clay entry, so the match is exact.
    for (auto [name, cohesion, phi] : {std::tuple{"Clay", 5.0, 17.5}, std::tuple{"Sand", 0.0, 30.0}})
    {
      std::unique_ptr<TKSoil> soil = MakeSoil(QLatin1String(name), cohesion, phi);
      // Differs from the table's 20, so a copy shows in the cell.
      soil->SetGamWet(16.0);
      // Not among the matched values, so this gives the row a value that copying must leave alone.
      soil->SetValueByName(QStringLiteral("SoilCapillaryHeight"), SoilTextCurrentVersion, 2.5);
      List.AddSoil(soil);
    }
    Window.resize(900, 400);
    auto* layout = new QVBoxLayout(&Window);
    Panel = new QWidget(&Window);
    layout->addWidget(Panel);
    Dlg = TKForm::CreateForm<TLVSoilTableDlg>();
    Dlg->SoilTable().SoilList = &List;
    Dlg->SoilTable().OnDataChanged = [this](bool changed) { Changed = changed; };
    EmbedTableDlgInPanel(Dlg, Panel);
    ActivateForTest(&Window);
    QApplication::processEvents();
  }
  void TearDown() override
  {
    // Deleted while the list it points to, the window it sits in and the startup services still
    // exist.
    delete Dlg;
    KnMatchMaterial::TearDown();
  }
  TKSoilTableController& Table() const { return Dlg->SoilTable(); }
  // Returns a column counted from 1, so callers subtract 1 to index the result of RowCells or a Qt
  // model index.
  int Col(const char* name) const { return Table().ParameterColumn(QLatin1String(name)); }
  QStringList RowCells(int row) const
  {
    QStringList cells;
    for (int col = 1; col <= Table().Grid().Cols(); ++col)
      cells << Table().Grid().CellText(col, row);
    return cells;
  }

  TKSoilDefinition Definition;
  TKSoilList List;
  QWidget Window;
  QWidget* Panel = nullptr;
  TLVSoilTableDlg* Dlg = nullptr;
  // Holds the last value the table reported, not a history. Tests clear it just before the action
  // they want to observe.
  bool Changed = false;
};

constexpr int ClayRow = 1;

} // namespace

TEST_F(KnMatchMaterialInTable, WithoutARowOrWithADamagedTableNothingOpensAndNothingChanges)
{
  // One OK for each of the two messages expected below.
  TKScriptedResponder responder({TKMsgButton::OK, TKMsgButton::OK});
  const TKMessageResponderGuard answers(&responder);
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard guard(&runner);
  const QStringList before = RowCells(ClayRow);

  Dlg->MatchMaterialToolButton()->trigger();
  ASSERT_EQ(responder.Requests().size(), 1u);
  EXPECT_EQ(responder.Requests()[0].Msg, QStringLiteral("Please select row first."));
  EXPECT_EQ(responder.Requests()[0].DlgType, TKMsgDlgType::Warning);

  // One line that the table reader is expected to refuse. A damaged file ends in an error message,
  // unlike a missing one, with which the dialog still opens.
  WriteTable("Clay Silty Weak Phi 1 2\r\n");
  Table().SelectCell(Col("SoilName"), ClayRow);
  // Cleared after the row is selected, so only the match action can set it.
  Changed = false;
  Dlg->MatchMaterialToolButton()->trigger();
  ASSERT_EQ(responder.Requests().size(), 2u);
  EXPECT_TRUE(responder.Requests()[1].Msg.startsWith(QStringLiteral("Error reading "))) << responder.Requests()[1].Msg.toStdString();
  // Both attempts stop before the dialog is shown, and the next check finds no dialog left behind
  // as a child.
  EXPECT_TRUE(runner.DialogsRun().isEmpty());
  EXPECT_TRUE(Dlg->findChildren<TKMatchMaterialDlg*>().isEmpty());
  EXPECT_EQ(RowCells(ClayRow), before);
  EXPECT_FALSE(Changed);
}

TEST_F(KnMatchMaterialInTable, KeepLeavesTheRowAndCopyChangesOnlyTheMatchedValues)
{
  WriteTable();
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard guard(&runner);
  Table().SelectCell(Col("SoilName"), ClayRow);
  const QStringList before = RowCells(ClayRow);

  // OK with the default choice, which is to keep the parameters. Neither the cells nor the changed
  // flag may react.
  runner.AddStep([](QDialog& dialog) { static_cast<TKMatchMaterialDlg&>(dialog).OkButton()->click(); });
  Changed = false;
  Dlg->MatchMaterialToolButton()->trigger();
  EXPECT_EQ(runner.DialogsRun(), QStringList({"MatchMaterialDlg"}));
  EXPECT_EQ(RowCells(ClayRow), before);
  EXPECT_FALSE(Changed);

  runner.AddStep([](QDialog& dialog) {
    auto& match = static_cast<TKMatchMaterialDlg&>(dialog);
    EXPECT_EQ(match.SoiltypeComboBox()->currentText(), QStringLiteral("Clay, organic, weak"));
    match.CopyParametersRadioButton()->setChecked(true);
    match.OkButton()->click();
  });
  Dlg->MatchMaterialToolButton()->trigger();
  EXPECT_TRUE(Changed);
  EXPECT_TRUE(Dlg->findChildren<TKMatchMaterialDlg*>().isEmpty()); // released after use
  const QStringList after = RowCells(ClayRow);
  // Cells show the copied values in their column's format: the wet weight goes from 16 to 20.00,
  // and the porosity 0.50968 is shown with three decimals as 0.510.
  EXPECT_EQ(after[Col("SoilGamWet") - 1], QStringLiteral("20.00"));
  EXPECT_EQ(after[Col("SoilEModSoil") - 1], QStringLiteral("2500.00"));
  EXPECT_EQ(after[Col("SoilPorosity") - 1], QStringLiteral("0.510"));
  // Every cell but the matched values keeps what the row held.
  const QSet<QString> matched = {"SoilSoilType", "SoilBelgianSoilType", "SoilGamDry", "SoilGamWet", "SoilCp1",
                                 "SoilCs1", "SoilCcIndex", "SoilCa", "SoilCrIndex", "SoilEModSoil", "SoilPhi",
                                 "SoilCohesion", "SoilCu", "SoilPorosity", "SoilInitialVoidRatio", "SoilCp",
                                 "SoilCs", "SoilRRatio", "SoilCRatio"};
  for (int col = 1; col <= int(after.size()); ++col)
  {
    // Columns before the first parameter give a negative position, for which value() returns a
    // default string. That is not in the set, so those columns are compared as well.
    const QString name = Table().ColumnParameters().value(col - SoilFirstParameterColumn);
    if (!matched.contains(name))
    {
      EXPECT_EQ(after[col - 1], before[col - 1]) << "column " << col << " " << name.toStdString();
    }
  }
}

TEST_F(KnMatchMaterialInTable, AValueStillBeingTypedCountsForTheMatch)
{
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard guard(&runner);
  // The model index counts from 0, while ClayRow and Col count from 1.
  const QModelIndex index = Table().Grid().index(ClayRow - 1, Col("SoilCohesion") - 1);
  Dlg->TableTopGrid()->setFocus();
  Dlg->TableTopGrid()->setCurrentIndex(index);
  Dlg->TableTopGrid()->edit(index);
  QApplication::processEvents();
  auto* editor = Dlg->TableTopGrid()->findChild<QLineEdit*>(QStringLiteral("TableCellEditor"));
  ASSERT_NE(editor, nullptr);
  // The text is set without Enter or a change of focus, so the soil still holds 5.0 when the
  // action starts. The label can only say 7.5 if the action takes over the open edit first.
  editor->setText(QStringLiteral("7.5"));
  QString label;
  // The text is copied out during the step because the dialog is released after use. No table file
  // exists here, and the label must still show the cohesion.
  runner.AddStep([&](QDialog& dialog) { label = static_cast<TKMatchMaterialDlg&>(dialog).CPhiLabel()->text(); });
  Dlg->MatchMaterialToolButton()->trigger();
  EXPECT_TRUE(label.contains(QStringLiteral("cohesion of 7.5 kN/m2"))) << label.toStdString();
}
