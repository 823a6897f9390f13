/*
 * Drives the program options dialog from stored settings to widgets and back, and checks which
 * host calls follow. Modal tests queue a step on a scripted runner; the step plays the user while
 * ShowModal or RunProgramOptionsCommand has the dialog open. Other tests show the dialog through
 * the fixture and work its widgets directly. Scripted objects stand in for message boxes and file
 * prompts, and their guards must be in place before the dialog needs them. The tests share the
 * global program settings, the language slots and the current folder of the process.
 */
#include "KnGlobalConstants.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnProgramOptionsDlg.h"
#include "KnProgramSettings.h"
#include "KnWidgetTestUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Global program settings for one test; the two language slots and the current folder are
// put back afterwards.
class KnProgramOptionsTest : public ::testing::Test
{
protected:
  // The member initialisers have already saved the folder and the languages by now, because the
  // fixture is constructed before SetUp runs.
  void SetUp() override { CreateGlobalProgramSettings(); }
  void TearDown() override
  {
    FreeGlobalProgramSettings();
    // FTemp deletes its folder only when the fixture is destroyed, which is after TearDown, so a
    // test that made that folder current has left it by then.
    QDir::setCurrent(FCurrentFolder);
    InterfaceLanguage = FInterface;
    OutputLanguage = FOutput;
  }

  static TKProgramSettings& Settings() { return GlobalProgramSettings(); }

  // Shows the dialog without ShowModal, so no runner step is needed and the test goes on while the
  // dialog is open. Change Settings() before calling this, because the dialog gets them here. The
  // caller owns the dialog.
  std::unique_ptr<TKProgramOptionsDlg> ShownDialog()
  {
    std::unique_ptr<TKProgramOptionsDlg> dlg(TKForm::CreateForm<TKProgramOptionsDlg>());
    dlg->SetSettings(&Settings());
    ActivateForTest(dlg.get());
    return dlg;
  }

  // A missing folder below a temporary one.
  QString MissingFolder() const { return FTemp.filePath(QStringLiteral("missing")); }

  QTemporaryDir FTemp;

private:
  QString FCurrentFolder = QDir::currentPath();
  int FInterface = InterfaceLanguage;
  int FOutput = OutputLanguage;
};

// Records the host calls in order. ApplyViewSettings also copies the global settings as they are
// at that moment, so a test can tell whether they were stored before the host was called.
class TKFakeOptionsHost : public TKProgramOptionsHost
{
public:
  void ApplyViewSettings() override
  {
    Calls.append(QStringLiteral("ApplyViewSettings"));
    ToolbarShown = GlobalProgramSettings().ShowToolbar();
    StatusbarShown = GlobalProgramSettings().ShowStatusbar();
    TitlePanelShown = GlobalProgramSettings().ShowTitlePanel();
  }
  void AfterProgramOptions() override { Calls.append(QStringLiteral("AfterProgramOptions")); }
  void LanguageChanged() override { Calls.append(QStringLiteral("LanguageChanged")); }

  QStringList Calls;
  // These start as the opposite of what OkAppliesTheViewSettingsAtOnce expects, so a call that
  // never comes makes that test fail.
  bool ToolbarShown = true;
  bool StatusbarShown = true;
  bool TitlePanelShown = false;
};

// The cast is unchecked, so use this only in steps that run while the options dialog is the modal
// one.
TKProgramOptionsDlg& OptionsDialog(QDialog& dialog)
{
  return static_cast<TKProgramOptionsDlg&>(dialog);
}
} // namespace

TEST_F(KnProgramOptionsTest, ValuesGoFromSettingsToTheDialogAndBack)
{
  // The Shown value is what FromSettings must give for the input, and the Stored values are what
  // ApplyToSettings must write afterwards.
  struct Case
  {
    int Startup;
    int ShownStartup;
    int StoredStartup;
    int SaveOnCalculation;
    int StoredSaveOnCalculation;
    bool WindowsEnter;
    bool SaveCurrentDir;
  };
  // Start-up 0, 1 and 2 pass through unchanged. The last row has 3, which already becomes 0 in the
  // values object and is therefore stored as 0.
  const Case cases[] = {
    {0, 0, 0, 0, 0, true, true},   {1, 1, 1, 1, 1, false, false}, {2, 2, 2, 2, 2, true, false},
    {3, 0, 0, 0, 0, false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.Startup);
    TKProgramSettings settings;
    settings.SetProjectOnStartup(c.Startup);
    settings.SetSaveOnCalculation(c.SaveOnCalculation);
    settings.SetWindowsStyleEnterKey(c.WindowsEnter);
    settings.SetSaveCurrentDirAsWorkingDir(c.SaveCurrentDir);
    // Differs from the folder passed to FromSettings below, so the result shows which one was
    // taken: "/home/me" when the current folder is kept, "/srv/projects" otherwise.
    settings.SetWorkingDirectory(QStringLiteral("/srv/projects"));
    settings.SetShowToolbar(false);
    settings.SetShowTitlePanel(true);

    const TKProgramOptionsValues values = TKProgramOptionsValues::FromSettings(settings, QStringLiteral("/home/me"));
    EXPECT_EQ(values.ProjectOnStartup, c.ShownStartup);
    EXPECT_EQ(values.WindowsStyleEnterKey, c.WindowsEnter);
    EXPECT_EQ(values.SaveLastUsed, c.SaveCurrentDir);
    EXPECT_EQ(values.WorkingDirectory, c.SaveCurrentDir ? QStringLiteral("/home/me") : QStringLiteral("/srv/projects"));
    EXPECT_FALSE(values.Toolbar);
    EXPECT_TRUE(values.TitlePanel);

    TKProgramSettings stored;
    // Starts at 2 so that the rows expecting 0 or 1 prove that ApplyToSettings wrote the value.
    stored.SetSaveOnCalculation(2);
    values.ApplyToSettings(stored);
    EXPECT_EQ(stored.ProjectOnStartup(), c.StoredStartup);
    EXPECT_EQ(stored.SaveOnCalculation(), c.StoredSaveOnCalculation);
    EXPECT_EQ(stored.WindowsStyleEnterKey(), c.WindowsEnter);
    EXPECT_EQ(stored.SaveCurrentDirAsWorkingDir(), c.SaveCurrentDir);
    // With SaveCurrentDir on, the stored folder is thus "/home/me" and the original
    // "/srv/projects" is not carried over.
    EXPECT_EQ(stored.WorkingDirectory(), values.WorkingDirectory);
    EXPECT_FALSE(stored.ShowToolbar());
    // Nothing above sets the status bar, so this is the default coming through the round trip.
    EXPECT_TRUE(stored.ShowStatusbar());
    EXPECT_TRUE(stored.ShowTitlePanel());
  }
}

TEST_F(KnProgramOptionsTest, DialogShowsTheSettingsAndOkStoresWhatItShows)
{
  // Start-up 3 shows "No project" and is stored as 0; "Save on calculation" 2 selects
  // neither button and stays.
  Settings().SetProjectOnStartup(3);
  Settings().SetSaveOnCalculation(2);
  Settings().SetWindowsStyleEnterKey(false);
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard guard(&runner);
  // noProject and enterItem start at values that the checks below refuse, so the test also fails
  // when the step never runs.
  bool noProject = false, neitherSave = true;
  int enterItem = -1;
  // Runs inside ShowModal. The widgets are read before the click on OK, so they show what was
  // loaded from the settings.
  runner.AddStep([&](QDialog& dialog) {
    TKProgramOptionsDlg& dlg = OptionsDialog(dialog);
    noProject = dlg.StartNoProjectRadioButton()->isChecked();
    neitherSave = !dlg.AlwaysSaveRadioButton()->isChecked() && !dlg.AlwaysSaveAsRadioButton()->isChecked();
    enterItem = dlg.UseEnterKeyItemIndex();
    dlg.OkButton()->click();
  });
  std::unique_ptr<TKProgramOptionsDlg> dlg(TKForm::CreateForm<TKProgramOptionsDlg>());
  dlg->SetSettings(&Settings());
  EXPECT_EQ(dlg->ShowModal(), QDialog::Accepted);
  EXPECT_TRUE(noProject);
  EXPECT_TRUE(neitherSave);
  // Item 1 stands for the Enter key setting being false.
  EXPECT_EQ(enterItem, 1);
  EXPECT_EQ(Settings().ProjectOnStartup(), 0);
  EXPECT_EQ(Settings().SaveOnCalculation(), 2);
  EXPECT_FALSE(Settings().WindowsStyleEnterKey());
}

TEST_F(KnProgramOptionsTest, OpensOnTheViewTabWithoutTheLanguageTab)
{
  const auto dlg = ShownDialog();
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Program Options"));
  EXPECT_EQ(dlg->OptionsPageControl()->currentIndex(), 0);
  EXPECT_EQ(dlg->OptionsPageControl()->tabText(2), QStringLiteral("Locations"));
  EXPECT_EQ(dlg->LanguageCount(), 5);
  // Only English can be chosen.
  EXPECT_EQ(dlg->InterfaceComboBox()->count(), 1);
  EXPECT_EQ(dlg->OutputComboBox()->currentText(), QStringLiteral("English"));
  EXPECT_FALSE(dlg->IsLanguageTabVisible());
  // isHidden() is true for a widget that was hidden itself. isVisible() would not do here, as it
  // is also false for a widget on a tab that is not in front.
  EXPECT_TRUE(dlg->HaltOnWarningsCheckBox()->isHidden());
  EXPECT_TRUE(dlg->UseGeoDatabaseCheckBox()->isHidden());
  EXPECT_TRUE(dlg->GeoDatabaseDirectoryEdit()->isHidden());
  EXPECT_EQ(dlg->InterbaseOpenDialog().Filter, QStringLiteral("Project databases (*.gdb *.fdb *.mdb)"));
}

TEST_F(KnProgramOptionsTest, KeepingTheCurrentFolderShowsItDisabledUntilUnticked)
{
  Settings().SetSaveCurrentDirAsWorkingDir(true);
  // Must differ from the current folder, or the text check could not tell which of the two is
  // shown.
  Settings().SetWorkingDirectory(QStringLiteral("/somewhere/else"));
  const auto dlg = ShownDialog();
  EXPECT_EQ(dlg->WorkingDirectoryEdit()->text(), QDir::currentPath());
  EXPECT_FALSE(dlg->WorkingDirectoryEdit()->isEnabled());
  EXPECT_FALSE(dlg->BrowseButton()->isEnabled());
  dlg->OptionsPageControl()->setCurrentIndex(2);
  // click() emits clicked() as a user's click does, which setChecked() would not.
  dlg->SaveLastUsedCheckBox()->click();
  EXPECT_TRUE(dlg->WorkingDirectoryEdit()->isEnabled());
  EXPECT_TRUE(dlg->BrowseButton()->isEnabled());
}

TEST_F(KnProgramOptionsTest, LeavingAMissingWorkingFolderSaysSoAndKeepsTheFocus)
{
  struct Case
  {
    // The object name of the widget that gets the focus; findChild looks it up by this name.
    const char* Target;
    bool Refused;
  };
  // Moving to another field is refused, but Cancel and Browse must stay reachable while the folder
  // is missing.
  const Case cases[] = {{"SaveLastUsedCheckBox", true}, {"CancelButton", false}, {"BrowseButton", false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.Target);
    Settings().SetSaveCurrentDirAsWorkingDir(false);
    Settings().SetWorkingDirectory(MissingFolder());
    // Declared before the dialog, so it is destroyed after it and is still installed while the
    // dialog is being torn down.
    TKScriptedResponder responder;
    const TKMessageResponderGuard responderGuard(&responder);
    const auto dlg = ShownDialog();
    // A widget on a page that is not in front cannot take the focus, so the Locations tab has to
    // be opened first.
    dlg->OptionsPageControl()->setCurrentIndex(2);
    dlg->WorkingDirectoryEdit()->setFocus();
    dlg->findChild<QWidget*>(QLatin1String(c.Target))->setFocus();
    if (c.Refused)
    {
      // An assertion, because the lines below index the first request.
      ASSERT_EQ(responder.Requests().size(), 1u);
      EXPECT_EQ(responder.Requests()[0].Msg, QStringLiteral("The folder '%1' does not exist.").arg(MissingFolder()));
      EXPECT_EQ(responder.Requests()[0].DlgType, TKMsgDlgType::Information);
      EXPECT_EQ(QApplication::focusWidget(), dlg->WorkingDirectoryEdit());
    }
    else
    {
      EXPECT_TRUE(responder.Requests().empty());
    }
  }
}

TEST_F(KnProgramOptionsTest, AMissingSiblingDatabaseKeepsTheDialogOpenOnOk)
{
  Settings().SetUsePetrovaultDatabase(true);
  Settings().SetPetrovaultDatabase(FTemp.filePath(QStringLiteral("gone.gdb")));
  Settings().SetShowToolbar(true);
  TKScriptedResponder responder;
  const TKMessageResponderGuard responderGuard(&responder);
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard guard(&runner);
  bool openAfterOk = false;
  runner.AddStep([&](QDialog& dialog) {
    TKProgramOptionsDlg& dlg = OptionsDialog(dialog);
    // A change that must not reach the settings, since OK is refused; the last check finds the
    // toolbar still on.
    dlg.ToolbarCheckBox()->setChecked(false);
    dlg.OkButton()->click();
    openAfterOk = dlg.isVisible();
  });
  std::unique_ptr<TKProgramOptionsDlg> dlg(TKForm::CreateForm<TKProgramOptionsDlg>());
  dlg->SetSettings(&Settings());
  // The step clicks nothing that closes the dialog after the refused OK, and the run then ends as
  // rejected.
  EXPECT_EQ(dlg->ShowModal(), QDialog::Rejected);
  EXPECT_TRUE(openAfterOk);
  ASSERT_EQ(responder.Requests().size(), 1u);
  EXPECT_EQ(responder.Requests()[0].Msg,
            QStringLiteral("Petrovault database '%1' does not exist.").arg(FTemp.filePath(QStringLiteral("gone.gdb"))));
  EXPECT_TRUE(Settings().ShowToolbar());
}

TEST_F(KnProgramOptionsTest, OkMakesATypedWorkingFolderCurrentWhenItExists)
{
  // The existing folder first: the missing one then leaves it current.
  for (const bool exists : {true, false})
  {
    SCOPED_TRACE(exists);
    Settings().SetSaveCurrentDirAsWorkingDir(false);
    const QString folder = exists ? FTemp.path() : MissingFolder();
    TKScriptedModalRunner runner;
    const TKModalRunnerGuard guard(&runner);
    runner.AddStep([&](QDialog& dialog) {
      // A missing working folder does not block OK, unlike a missing database. It is stored as
      // typed, and only the change of current folder is left out.
      OptionsDialog(dialog).WorkingDirectoryEdit()->setText(folder);
      OptionsDialog(dialog).OkButton()->click();
    });
    std::unique_ptr<TKProgramOptionsDlg> dlg(TKForm::CreateForm<TKProgramOptionsDlg>());
    dlg->SetSettings(&Settings());
    EXPECT_EQ(dlg->ShowModal(), QDialog::Accepted);
    EXPECT_EQ(Settings().WorkingDirectory(), folder);
    // Holds in both passes: the first moves to the temporary folder and the second stays there.
    // The canonical path is needed because the temporary path may contain symbolic links that
    // currentPath() returns resolved.
    EXPECT_EQ(QDir::currentPath(), QDir(FTemp.path()).canonicalPath());
  }
}

TEST_F(KnProgramOptionsTest, BrowsingFillsTheFieldsFromThePrompts)
{
  Settings().SetSaveCurrentDirAsWorkingDir(false);
  Settings().SetPetrovaultDatabase(QStringLiteral("/data/old.gdb"));
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard guard(&runner);
  // Answers are used in the order they are added: this one for the folder prompt, the next for the
  // database prompt.
  runner.AddFileAnswer({FTemp.path()});
  runner.AddFileAnswer({QStringLiteral("/data/new.gdb")});
  const auto dlg = ShownDialog();
  dlg->BrowseButtonClick();
  dlg->BrowseGeoDatabaseButtonClick();
  EXPECT_EQ(dlg->WorkingDirectoryEdit()->text(), FTemp.path());
  EXPECT_EQ(dlg->GeoDatabaseDirectoryEdit()->text(), QStringLiteral("/data/new.gdb"));
  ASSERT_EQ(runner.Prompts().size(), 2u);
  EXPECT_EQ(runner.Prompts()[0].Kind, TKFilePromptKind::Folder);
  EXPECT_EQ(runner.Prompts()[0].Caption, QStringLiteral("Select working directory"));
  EXPECT_EQ(runner.Prompts()[1].Kind, TKFilePromptKind::Open);
  EXPECT_EQ(runner.Prompts()[1].Caption, QStringLiteral("Open project database"));
  // The prompt starts in the folder of the stored database, so "/data/old.gdb" gives "/data".
  EXPECT_EQ(runner.Prompts()[1].Directory, QStringLiteral("/data"));
  EXPECT_EQ(runner.Prompts()[1].DefaultSuffix, QStringLiteral("gdb"));
}

TEST_F(KnProgramOptionsTest, CancelStillCallsAfterProgramOptionsButAppliesNothing)
{
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard guard(&runner);
  runner.AddStep([](QDialog& dialog) {
    OptionsDialog(dialog).ToolbarCheckBox()->setChecked(false);
    OptionsDialog(dialog).CancelButton()->click();
  });
  TKFakeOptionsHost host;
  RunProgramOptionsCommand(nullptr, host);
  EXPECT_EQ(host.Calls, QStringList({QStringLiteral("AfterProgramOptions")}));
  EXPECT_TRUE(Settings().ShowToolbar());
  // Proves that the dialog did run, so the missing ApplyViewSettings call is due to Cancel.
  EXPECT_EQ(runner.DialogsRun(), QStringList({QStringLiteral("ProgramOptionsDlg")}));
}

TEST_F(KnProgramOptionsTest, OkAppliesTheViewSettingsAtOnce)
{
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard guard(&runner);
  runner.AddStep([](QDialog& dialog) {
    TKProgramOptionsDlg& dlg = OptionsDialog(dialog);
    dlg.ToolbarCheckBox()->setChecked(false);
    dlg.StatusbarCheckBox()->setChecked(false);
    dlg.TitlePanelCheckBox()->setChecked(true);
    dlg.OkButton()->click();
  });
  TKFakeOptionsHost host;
  RunProgramOptionsCommand(nullptr, host);
  // The view is updated before AfterProgramOptions, and LanguageChanged is absent because the
  // language stayed the same.
  EXPECT_EQ(host.Calls, QStringList({QStringLiteral("ApplyViewSettings"), QStringLiteral("AfterProgramOptions")}));
  EXPECT_FALSE(host.ToolbarShown);
  EXPECT_FALSE(host.StatusbarShown);
  EXPECT_TRUE(host.TitlePanelShown);
}

TEST_F(KnProgramOptionsTest, OnlyAChangedInterfaceLanguageCallsLanguageChanged)
{
  struct Case
  {
    int Interface;
    int Output;
    bool Changed;
  };
  for (const Case& c : {Case{LanguageDutch, LanguageEnglish, true}, Case{LanguageEnglish, LanguageFrench, false}})
  {
    SCOPED_TRACE(c.Interface);
    // Needed in each pass. The first one stores Dutch, and starting the second from there would
    // make its English interface count as a change.
    Settings().SetLanguageInterface(LanguageEnglish);
    Settings().SetLanguageOutput(LanguageEnglish);
    TKScriptedModalRunner runner;
    const TKModalRunnerGuard guard(&runner);
    runner.AddStep([&](QDialog& dialog) {
      // Set by index, because the combo box offers only English.
      OptionsDialog(dialog).SetInterfaceLanguageIndex(c.Interface);
      OptionsDialog(dialog).SetOutputLanguageIndex(c.Output);
      OptionsDialog(dialog).OkButton()->click();
    });
    TKFakeOptionsHost host;
    RunProgramOptionsCommand(nullptr, host);
    EXPECT_EQ(host.Calls.count(QStringLiteral("LanguageChanged")), c.Changed ? 1 : 0);
    EXPECT_EQ(Settings().InterfaceLanguageIndex(), c.Interface);
    EXPECT_EQ(Settings().OutputLanguageIndex(), c.Output);
  }
}
