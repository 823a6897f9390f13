// The project window driven as the product drives it: a fake product that writes and reads
// a one-line input file, scripted answers to its questions and file prompts, the registry
// and the current folder in a temporary folder.

#include "KnAboutDlg.h"
#include "KnBatchRunner.h"
#include "KnFileUtils.h"
#include "KnFileDialogs.h"
#include "KnGlobals.h"
#include "KnHelpFile.h"
#include "KnMainForm.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnMruList.h"
#include "KnProgramOptionsDlg.h"
#include "KnProgramSettings.h"
#include "KnProjectSettings.h"
#include "KnMainFormTestScope.h"
#include "KnRegistryTestScope.h"
#include "KnTestLauncher.h"
#include "KnWidgetTestUtils.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStandardPaths>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace
{
// The product: its project is one line of text.
class TFakeProductForm : public TKMainForm
{
public:
  // Both dialogs need the extension: it completes a name typed without one and decides which files
  // are the product's own.
  TFakeProductForm()
  {
    FileDialogs().Open.DefaultExt = QStringLiteral("mdb");
    FileDialogs().Save.DefaultExt = QStringLiteral("mdb");
  }

  // The whole project. Reading replaces it and writing stores it, so a test can tell by one word
  // which file was read last.
  QString Data;
  // Makes writing answer false before anything is touched, so neither a file nor a server entry
  // changes.
  bool FailWrite = false;
  bool FailSettings = false;
  // Counts calls over the life of the window; opening a project may add to it, so tests compare
  // differences.
  int Cleared = 0;
  int WindowsShown = 0;

  // The projects a database server holds, by their names: no file here stands for them.
  std::map<QString, QString> ServerProjects;

  // A server name is looked up in the map and any other name is read from disk. When nothing is
  // found the answer is false and Data keeps its old text.
  bool ReadInputFile() override
  {
    const QString input = AppGlobals().GetInputFileName();
    if (IsDatabaseServerName(input))
    {
      const auto found = ServerProjects.find(input);
      if (found == ServerProjects.end())
        return false;
      Data = found->second;
      return true;
    }
    QFile file(AppGlobals().GetInputFileName());
    if (!file.open(QIODevice::ReadOnly))
      return false;
    Data = QString::fromUtf8(file.readAll());
    return true;
  }
  bool WriteInputFile() override
  {
    if (FailWrite)
      return false;
    if (IsDatabaseServerName(AppGlobals().GetInputFileName()))
    {
      // Adds the entry when the name is new, so Save As to an unknown server name succeeds.
      ServerProjects[AppGlobals().GetInputFileName()] = Data;
      return true;
    }
    QFile file(AppGlobals().GetInputFileName());
    if (!file.open(QIODevice::WriteOnly))
      return false;
    file.write(Data.toUtf8());
    return true;
  }
  bool ReadSettingsFile() override
  {
    // Throws where a failed read would answer false, to try the way out of opening that passes no
    // return statement.
    if (FailSettings)
      throw EInOutError(QStringLiteral("settings unreadable"));
    return TKMainForm::ReadSettingsFile();
  }
  // The product keeps the input file name after closing, until the next New or Open.
  bool KeepNameOnClose = false;
  bool CloseProject() override
  {
    // Taken before the base class runs, because closing clears the name. It is put back only after
    // a real close; a refused one has left it in place.
    const QString name = AppGlobals().GetInputFileName();
    const bool closed = TKMainForm::CloseProject();
    if (closed && KeepNameOnClose)
      AppGlobals().SetInputFileName(name);
    return closed;
  }
  void ClearProjectData() override { ++Cleared; }
  void ShowProjectWindows() override { ++WindowsShown; }
  int OptionsClosed = 0;
  void AfterProgramOptions() override { ++OptionsClosed; }
};

// Both a Qt widget and a form of the program, so the main window can reach it through the form
// interface to commit its controls or renew its captions. The counters show that it did.
class TChildForm : public QWidget, public TKForm
{
public:
  explicit TChildForm(const QString& caption) : QWidget(nullptr), TKForm(this) { setWindowTitle(caption); }
  int Committed = 0;
  int Captioned = 0;
  void ControlsToData() override { ++Committed; }
  void UpdateCaptions() override { ++Captioned; }
};

class MainForm : public testing::Test
{
protected:
  // The window is created but not shown. Tests that depend on layout, activation or palettes call
  // show themselves.
  void SetUp() override
  {
    Form.reset(TKForm::CreateForm<TFakeProductForm>());
    // These tests are about the project window, not the agreement shown after start-up.
    GlobalProgramSettings().SetEulaAccepted(true);
  }
  void TearDown() override
  {
    // Destroyed here, while the responder and the modal runner are still installed to catch
    // questions.
    Form.reset();
  }

  QString Path(const QString& name) const { return Scope.Path(name); }
  // Puts the file in the test's own folder and answers its full path. An existing file is
  // overwritten; leaving the function closes it.
  QString MakeFile(const QString& name, const QByteArray& contents = "data")
  {
    QFile file(Path(name));
    file.open(QIODevice::WriteOnly);
    file.write(contents);
    return Path(name);
  }
  QString Input() const { return AppGlobals().GetInputFileName(); }
  // The area takes over the new form inside its sub-window, so no test deletes it. The pointers
  // end when the sub-window is closed.
  QMdiSubWindow* AddChild(const QString& caption)
  {
    QMdiSubWindow* sub = Form->MdiArea()->addSubWindow(new TChildForm(caption));
    sub->show();
    return sub;
  }

  // The scope has to come first, since the window reads the registry and the current folder; the
  // guards follow the objects they point to.
  TKMainFormTestScope Scope;
  TKScriptedResponder Responder;
  TKMessageResponderGuard ResponderGuard{&Responder};
  TKScriptedModalRunner Runner;
  TKModalRunnerGuard RunnerGuard{&Runner};
  std::unique_ptr<TFakeProductForm> Form;
};
} // namespace

// --- New, Open ------------------------------------------------------------------------------------------

TEST_F(MainForm, NewBesideProject1GivesAnUntitledProject2)
{
  MakeFile(QStringLiteral("Project1.mdb"));
  EXPECT_TRUE(Form->NewProject());
  // A bare name without a folder: the project has a proposed name but no file yet. Number 2 is
  // taken because Project1.mdb already exists.
  EXPECT_EQ(Input(), QStringLiteral("Project2.mdb"));
  EXPECT_TRUE(AppGlobals().IsNewProject());
  EXPECT_TRUE(Form->ProjectOpen());
  EXPECT_EQ(Form->WindowsShown, 1);
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Lithova - Project2"));
}

TEST_F(MainForm, OpeningReadsTheFileTitledAndListsItFirst)
{
  const QString site = MakeFile(QStringLiteral("site.mdb"), "clay");
  EXPECT_TRUE(Form->OpenFileChecked(site));
  EXPECT_EQ(Form->Data, QStringLiteral("clay"));
  EXPECT_EQ(Input(), site);
  EXPECT_FALSE(AppGlobals().IsNewProject());
  EXPECT_EQ(Form->MRUList().Entry(0), site);
  // Menu items count from 1 and list entries from 0, so item 1 shows entry 0.
  EXPECT_TRUE(Form->FileMRUItem(1)->isVisible());
  EXPECT_TRUE(Form->Item("FileSaveItem")->isEnabled());
}

TEST_F(MainForm, AForeignExtensionOpensUntitledAsMdbAndSaveAsksForAName)
{
  // The extension is not one of the product's own, so the contents are read but the file is not
  // taken as the place to save to.
  const QString fdb = MakeFile(QStringLiteral("old.fdb"), "sand");
  EXPECT_TRUE(Form->OpenFileChecked(fdb));
  // Only the name in memory changes; old.mdb does not exist yet. The new-project flag makes the
  // next Save ask for a name instead of writing there.
  EXPECT_EQ(Input(), Path(QStringLiteral("old.mdb")));
  EXPECT_TRUE(AppGlobals().IsNewProject());

  // Given without an extension; the default one is added, which makes it converted.mdb.
  Runner.AddFileAnswer({Path(QStringLiteral("converted"))});
  EXPECT_TRUE(Form->HandleFileSave());
  ASSERT_EQ(Runner.Prompts().size(), 1u);
  EXPECT_EQ(Runner.Prompts()[0].Kind, TKFilePromptKind::Save);
  EXPECT_TRUE(Runner.Prompts()[0].ConfirmOverwrite);
  EXPECT_EQ(Runner.Prompts()[0].Directory, Path(QStringLiteral("old.mdb"))) << "the current name is proposed";
  EXPECT_EQ(Input(), Path(QStringLiteral("converted.mdb")));
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("converted.mdb"))));
  // The settings go beside the input file under the same base name with .mds.
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("converted.mds"))));
  // The foreign file is still there: conversion leaves the source as it was.
  EXPECT_TRUE(QFileInfo::exists(fdb));
  EXPECT_FALSE(AppGlobals().IsNewProject());
  EXPECT_EQ(Form->MRUList().Entry(0), Path(QStringLiteral("converted.mdb")));
}

// A project on a database server is named as the server knows it on every path the window
// takes: the open prompt, Save As, the recent files, the title and a batch run. It has no
// folder here: its settings go to the user's data folder, under one safe file name.
TEST_F(MainForm, AServerNameIsTakenAsItStandsByEveryFileCommand)
{
  // A null array later tells an unset variable from one that was set to nothing.
  const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
  // Must be set before the folder is asked for below, since Qt derives the data folder from this
  // variable on Linux.
  qputenv("XDG_DATA_HOME", QFile::encodeName(Path(QStringLiteral("user data"))));
  const QString settingsFolder =
    QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/server projects");
  // The first name fits the title and the second is long enough to be shortened. The third holds
  // ".." and a file name that begins with a dot: cleaning it up like a local path would turn it
  // into a different server name.
  const struct
  {
    const char* Name;
    const char* SavedAs;
    const char* Title;
  } cases[] = {
    {"localhost/30547:/srv/share/proj/g.mdb", "localhost/30547:/srv/share/proj/h.mdb", "localhost/30547:/srv/share/proj/g"},
    {"db-1.example:/srv/projects/2026/harbour/quay wall/design/site.mdb", "db-1.example:/srv/x.mdb",
     "db-1.example:/../design/site"},
    {"127.0.0.1/3050:/../etc/.p.mdb", "127.0.0.1/3050:/srv/copy.mdb", "127.0.0.1/3050:/../etc/.p"},
  };
  int number = 0;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Name);
    const QString name = QString::fromUtf8(c.Name);
    const QString savedAs = QString::fromUtf8(c.SavedAs);
    Form->ServerProjects[name] = QStringLiteral("clay");

    Runner.AddFileAnswer({name});
    Form->HandleFileOpen();
    EXPECT_EQ(Input(), name);
    EXPECT_EQ(Form->Data, QStringLiteral("clay"));
    // The title shortens the path behind the colon and leaves the host whole: from the second name
    // srv, projects, 2026, harbour and quay wall drop out and design/site remains.
    EXPECT_TRUE(Form->windowTitle().endsWith(QStringLiteral(" - ") + QString::fromUtf8(c.Title)))
      << Form->windowTitle().toStdString();
    EXPECT_EQ(Form->MRUList().Entry(0), name);
    EXPECT_TRUE(Form->FileMRUItem(1)->isVisible());

    // Settings go beside no file: in the user's data folder, one name with no folder in it.
    const QString projectId = QStringLiteral("Q-%1").arg(++number);
    // Each row gets its own number, Q-1 to Q-3, so settings read back later can be told from
    // another project's.
    GlobalProjectSettings().ProjectId = projectId;
    // The setting was changed directly, so the project has to be marked as modified by hand.
    AppGlobals().SetModified(true);
    ASSERT_TRUE(Form->Save());
    const QFileInfo settings(AppGlobals().SettingsFileName());
    EXPECT_EQ(settings.absolutePath(), settingsFolder);
    EXPECT_TRUE(settings.isFile()) << settings.filePath().toStdString();
    // The third project is called .p.mdb; a settings file named after it directly would be hidden.
    EXPECT_FALSE(settings.fileName().startsWith(u'.'));
    EXPECT_TRUE(settings.fileName().endsWith(QStringLiteral(".mds")));

    Runner.AddFileAnswer({savedAs});
    ASSERT_TRUE(Form->SaveAs());
    EXPECT_EQ(Input(), savedAs);
    EXPECT_EQ(Form->ServerProjects[savedAs], QStringLiteral("clay"));
    EXPECT_EQ(Form->MRUList().Entry(0), savedAs);
    // Save As puts the new name in front and keeps the old one behind it, which the click below
    // relies on.
    EXPECT_EQ(Form->MRUList().Entry(1), name);
    EXPECT_EQ(QFileInfo(AppGlobals().SettingsFileName()).absolutePath(), settingsFolder);

    // Back through the recent files, with the settings the project had.
    Form->CloseProject();
    EXPECT_EQ(GlobalProjectSettings().ProjectId, QString());
    // This call counts from 0, unlike FileMRUItem: 1 means entry 1, the name the project had
    // before Save As.
    Form->FileMRUClick(1);
    EXPECT_EQ(Input(), name);
    // Closing had emptied the value, so it can only have come from the settings file of that name.
    EXPECT_EQ(GlobalProjectSettings().ProjectId, projectId);
    Form->CloseProject();

    // A batch run opens and saves it the same way.
    Form->ServerProjects[name] = QStringLiteral("sand");
    Form->RunBatch(name);
    EXPECT_EQ(Form->BatchRunner().ExitCode(), 0);
    EXPECT_EQ(Form->Data, QStringLiteral("sand"));
    // Returns the window to normal use, so the next row's dialogs and recent files work again.
    Form->SetIsBatch(false);
  }
  // Nothing was written in the current folder for any of them.
  EXPECT_EQ(QDir(Scope.Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("user data")});
  // Restores the variable exactly: one that was unset is removed again, since an empty value is
  // not the same thing.
  if (savedDataHome.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", savedDataHome);
}

TEST_F(MainForm, AnOwnFileAfterAFailedForeignOpenIsTitled)
{
  Form->OpenFileChecked(MakeFile(QStringLiteral("old.fdb")));
  Form->CloseProject();
  // Brings back the state a foreign open leaves behind, with the flag set and no project open.
  AppGlobals().SetIsNewProject(true);
  EXPECT_TRUE(Form->OpenFileChecked(MakeFile(QStringLiteral("site.mdb"))));
  // Opening an own file has to clear the flag itself; if it stayed, the next Save would ask for a
  // name.
  EXPECT_FALSE(AppGlobals().IsNewProject());
}

TEST_F(MainForm, AFileThatDoesNotExistRaisesAndLeavesNoProject)
{
  // A missing file is an exception and not the answer false, which stands for a close the user
  // cancelled.
  EXPECT_THROW(Form->OpenFileChecked(Path(QStringLiteral("gone.mdb"))), ELVMainFormError);
  EXPECT_FALSE(Form->ProjectOpen());
}

TEST_F(MainForm, OpenThroughTheDialogTakesTheChosenFile)
{
  const QString site = MakeFile(QStringLiteral("site.mdb"));
  Runner.AddFileAnswer({site});
  Form->HandleFileOpen();
  ASSERT_EQ(Runner.Prompts().size(), 1u);
  EXPECT_EQ(Runner.Prompts()[0].Kind, TKFilePromptKind::Open);
  EXPECT_EQ(Input(), site);
  // The second prompt is cancelled, and the project opened by the first stays as it is.
  Runner.AddFileCancel();
  Form->HandleFileOpen();
  EXPECT_EQ(Input(), site);
}

TEST_F(MainForm, OpeningBAfterAKeepsAsErrorFileAndRemovesBsStaleOne)
{
  // With the name kept after closing, a.mdb is still the current name when b is opened. Removing
  // the error file of the current name would then hit a.err instead of b.err.
  Form->KeepNameOnClose = true;
  const QString a = MakeFile(QStringLiteral("a.mdb"));
  const QString b = MakeFile(QStringLiteral("b.mdb"));
  const QString bErr = MakeFile(QStringLiteral("b.err"));
  // This is the path an empty input name would give once the extension is added. At the first open
  // there is no name yet, and this file must survive that.
  const QString bare = MakeFile(QStringLiteral(".err"));
  ASSERT_TRUE(Form->OpenFileChecked(a));
  // Made after opening, because opening a project removes that project's own error file.
  const QString aErr = MakeFile(QStringLiteral("a.err")); // written while A was open
  ASSERT_TRUE(Form->OpenFileChecked(b));
  EXPECT_TRUE(QFileInfo::exists(aErr));
  EXPECT_FALSE(QFileInfo::exists(bErr));
  EXPECT_TRUE(QFileInfo::exists(bare));
}

TEST_F(MainForm, TheReadingFlagIsClearedWhenReadingTheSettingsRaises)
{
  // Raised in the middle of opening, after the reading flag has been set. If the flag stayed on,
  // the program would go on believing that a file is being read.
  Form->FailSettings = true;
  EXPECT_THROW(Form->OpenFileChecked(MakeFile(QStringLiteral("site.mdb"))), EInOutError);
  EXPECT_FALSE(AppGlobals().Reading());
}

TEST_F(MainForm, ProjectSettingsTravelThroughTheSettingsFile)
{
  const QString site = MakeFile(QStringLiteral("site.mdb"));
  Form->OpenFileChecked(site);
  GlobalProjectSettings().ProjectId = QStringLiteral("Q-17");
  AppGlobals().SetModified(true);
  ASSERT_TRUE(Form->Save());
  Form->CloseProject();
  // Proves that the value is gone from memory, so what appears after reopening comes from the
  // settings file.
  EXPECT_EQ(GlobalProjectSettings().ProjectId, QString());
  Form->OpenFileChecked(site);
  EXPECT_EQ(GlobalProjectSettings().ProjectId, QStringLiteral("Q-17"));
}

TEST_F(MainForm, TheProjectLinesShowTheFirstTwoTitles)
{
  GlobalProjectSettings().Title1 = QStringLiteral("Harbour");
  GlobalProjectSettings().Title2 = QStringLiteral("Quay wall");
  // Setting the titles alone does not change the labels; they are filled when this is called.
  Form->UpdateProjectLabels();
  EXPECT_EQ(Form->ProjectLabel1()->text(), QStringLiteral("Harbour"));
  EXPECT_EQ(Form->ProjectLabel2()->text(), QStringLiteral("Quay wall"));
}

// --- Save, Save As, Close ----------------------------------------------------------------------------------

TEST_F(MainForm, AFailedWriteMakesSaveAnswerFalseAndTheProjectStaysModified)
{
  Form->OpenFileChecked(MakeFile(QStringLiteral("site.mdb")));
  AppGlobals().SetModified(true);
  Form->FailWrite = true;
  EXPECT_FALSE(Form->Save());
  EXPECT_TRUE(AppGlobals().Modified());
  // Save stops at the failed input file, so no settings are left beside a project that was not
  // written.
  EXPECT_FALSE(QFileInfo::exists(AppGlobals().SettingsFileName()));
}

TEST_F(MainForm, AFailedWriteMakesSaveAsAnswerFalseAndKeepsTheOldName)
{
  const QString site = MakeFile(QStringLiteral("site.mdb"));
  Form->OpenFileChecked(site);
  AppGlobals().SetModified(true);
  Form->FailWrite = true;
  Runner.AddFileAnswer({Path(QStringLiteral("copy.mdb"))});
  EXPECT_FALSE(Form->SaveAs());
  // The chosen name must not remain after the failure, or the next Save would go to a file that
  // was never made.
  EXPECT_EQ(Input(), site);
  EXPECT_TRUE(AppGlobals().Modified());
}

TEST_F(MainForm, ACancelledSaveAsChangesNothing)
{
  const QString site = MakeFile(QStringLiteral("site.mdb"));
  Form->OpenFileChecked(site);
  Runner.AddFileCancel();
  EXPECT_FALSE(Form->SaveAs());
  EXPECT_EQ(Input(), site);
}

TEST_F(MainForm, AReadOnlyInputFileWarnsThenSavesUnderANewName)
{
  const QString site = MakeFile(QStringLiteral("site.mdb"), "rock");
  Form->OpenFileChecked(site);
  // Taken away after opening, so the read-only state is met by Save and not by opening.
  QFile::setPermissions(site, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  Runner.AddFileAnswer({Path(QStringLiteral("R&D.mdb"))});
  EXPECT_TRUE(Form->Save());
  // One warning comes first, then the prompt for a new name; the true answer is that of the Save
  // As behind it.
  ASSERT_EQ(Responder.Requests().size(), 1u);
  EXPECT_EQ(Responder.Requests()[0].DlgType, TKMsgDlgType::Warning);
  EXPECT_EQ(Responder.Requests()[0].Msg, QStringLiteral("File '%1' is read-only.").arg(site));
  EXPECT_EQ(Input(), Path(QStringLiteral("R&D.mdb")));
  // The file name R&D is kept as it is on disk; only the menu text doubles the ampersand.
  EXPECT_EQ(Form->FileMRUItem(1)->text(), QStringLiteral("&1 ") + Path(QStringLiteral("R&&D.mdb")));
}

TEST_F(MainForm, ClosingWithChangesFollowsTheAnswer)
{
  // Yes closes only when the save works: with the write failing, the project stays open and
  // nothing is lost. No closes without saving, and Cancel keeps the project.
  const struct
  {
    TKMsgButton Answer;
    bool FailWrite;
    bool Closed;
  } cases[] = {
    {TKMsgButton::Yes, false, true},
    {TKMsgButton::Yes, true, false},
    {TKMsgButton::No, false, true},
    {TKMsgButton::Cancel, false, false},
  };
  for (const auto& c : cases)
  {
    // Written anew in each round, so every row opens the same file whatever the row before did.
    const QString site = MakeFile(QStringLiteral("R&D.mdb"));
    Form->OpenFileChecked(site);
    AppGlobals().SetModified(true);
    Form->FailWrite = c.FailWrite;
    // A responder of its own for each row, holding a single answer, so the count below belongs to
    // this row alone.
    TKScriptedResponder responder({c.Answer});
    TKMessageResponderGuard guard(&responder);
    EXPECT_EQ(Form->HandleFileClose(), c.Closed) << MessageButtonName(c.Answer).toStdString();
    EXPECT_EQ(Form->ProjectOpen(), !c.Closed) << MessageButtonName(c.Answer).toStdString();
    ASSERT_EQ(responder.Requests().size(), 1u);
    // A message box takes the text as it stands, so the ampersand is not doubled here; folder and
    // extension are left out.
    EXPECT_EQ(responder.Requests()[0].Msg, QStringLiteral("Save changes to \"R&D\"?"));
    // The second and fourth rows leave the project open. Both flags are put back before it is
    // closed, so the next row starts without changes or a failing write.
    Form->FailWrite = false;
    AppGlobals().SetModified(false);
    Form->CloseProject();
  }
}

TEST_F(MainForm, TheWindowStaysOpenWhenClosingItIsCancelled)
{
  Form->show();
  Form->OpenFileChecked(MakeFile(QStringLiteral("site.mdb")));
  AppGlobals().SetModified(true);
  Responder.AddAnswer(TKMsgButton::Cancel);
  // The refusal comes back as false from the window's own close, with the project untouched.
  EXPECT_FALSE(Form->close());
  EXPECT_TRUE(Form->ProjectOpen());
  // Opening may already have cleared data, so the check below asks for one call more and not for a
  // fixed number.
  const int cleared = Form->Cleared;
  Responder.AddAnswer(TKMsgButton::No);
  EXPECT_TRUE(Form->close());
  EXPECT_EQ(Form->Cleared, cleared + 1);
  AppGlobals().SetModified(false);
}

TEST_F(MainForm, CloseClosesTheSubWindowsAndForgetsTheProject)
{
  Form->OpenFileChecked(MakeFile(QStringLiteral("site.mdb")));
  AddChild(QStringLiteral("One"));
  AddChild(QStringLiteral("Two"));
  EXPECT_TRUE(Form->HandleFileClose());
  // Lets pending deletions of the sub-windows take place before they are counted.
  TKApplication::ProcessMessages();
  EXPECT_TRUE(Form->MdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(Input(), QString());
  EXPECT_FALSE(Form->Item("FileSaveItem")->isEnabled());
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Lithova"));
}

TEST_F(MainForm, ACancelledCloseKeepsTheOpenProjectWhenOpeningAnother)
{
  const QString a = MakeFile(QStringLiteral("a.mdb"));
  Form->OpenFileChecked(a);
  AppGlobals().SetModified(true);
  Responder.AddAnswer(TKMsgButton::Cancel);
  // Cancelling gives false and no exception, and b.mdb is not read.
  EXPECT_FALSE(Form->OpenFileChecked(MakeFile(QStringLiteral("b.mdb"))));
  EXPECT_EQ(Input(), a);
  // Clears the flag so that destroying the window finds no unsaved changes to ask about.
  AppGlobals().SetModified(false);
}

TEST_F(MainForm, TheFileCommandsCommitTheSubWindowsFirst)
{
  Form->OpenFileChecked(MakeFile(QStringLiteral("site.mdb")));
  auto* child = static_cast<TChildForm*>(AddChild(QStringLiteral("One"))->widget());
  Form->HandleFileSave();
  // Exactly one commit: what was typed in the form reaches the data before it is written, and is
  // not taken over twice.
  EXPECT_EQ(child->Committed, 1);
}

// --- Drops -------------------------------------------------------------------------------------------------

TEST_F(MainForm, DroppedFilesOpenOnlyTheFirstAndOnlyWithAnOwnExtension)
{
  const QString fdb = MakeFile(QStringLiteral("x.fdb"));
  const QString mdb = MakeFile(QStringLiteral("x.mdb"));
  // The first file has a foreign extension, so the drop does nothing; the own file behind it is
  // not tried.
  Form->FilesDropped({QUrl::fromLocalFile(fdb), QUrl::fromLocalFile(mdb)});
  TKApplication::ProcessMessages();
  EXPECT_FALSE(Form->ProjectOpen());
  // Opening is put off by a message, so the source of the drag is not kept waiting while a file
  // loads or a question is shown.
  Form->FilesDropped({QUrl::fromLocalFile(mdb), QUrl::fromLocalFile(fdb)});
  EXPECT_FALSE(Form->ProjectOpen()) << "the drop finishes before the file opens";
  TKApplication::ProcessMessages();
  EXPECT_EQ(Input(), mdb);
}

TEST_F(MainForm, ADroppedFileWithAPathOverTwoHundredSixtyCharactersOpens)
{
  QString folder = Scope.Folder();
  // Each step adds 17 characters, so the path grows past 300 while every single folder name stays
  // short enough for the file system.
  while (folder.size() < 300)
    folder += QStringLiteral("/deep-folder-name");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString name = folder + QStringLiteral("/site.mdb");
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  Form->FilesDropped({QUrl::fromLocalFile(name)});
  TKApplication::ProcessMessages();
  EXPECT_EQ(Input(), name);
}

// --- Window menu --------------------------------------------------------------------------------------------

TEST_F(MainForm, WithOneChildTheArrangeCommandsAreDisabled)
{
  AddChild(QStringLiteral("Only"));
  // Called directly, as opening the menu would do, because the entries are brought up to date at
  // that moment.
  Form->WindowMenuClick();
  EXPECT_FALSE(Form->Item("WindowTileItem")->isEnabled());
  EXPECT_FALSE(Form->Item("WindowCascadeItem")->isEnabled());
  EXPECT_FALSE(Form->Item("WindowArrangeItem")->isEnabled());
  EXPECT_TRUE(Form->WindowMenuSeparator()->isVisible());
  EXPECT_TRUE(Form->WindowItem(1)->isVisible());
  // Entries without a window of their number are hidden, so one child leaves only the first in
  // sight.
  EXPECT_FALSE(Form->WindowItem(2)->isVisible());
}

TEST_F(MainForm, TenChildrenListNineTopmostFirst)
{
  Form->show();
  for (int i = 1; i <= 10; ++i)
    Form->MdiArea()->setActiveSubWindow(AddChild(QStringLiteral("W%1 & co").arg(i)));
  Form->WindowMenuClick();
  EXPECT_TRUE(Form->Item("WindowTileItem")->isEnabled());
  for (int tag = 1; tag <= 9; ++tag)
    EXPECT_TRUE(Form->WindowItem(tag)->isVisible()) << tag;
  // Entry n shows window 11 - n, so entry 9 is W2 and W1 finds no place. The ampersand of the
  // caption is doubled for the menu.
  EXPECT_EQ(Form->WindowItem(1)->text(), QStringLiteral("&1 W10 && co"));
  EXPECT_EQ(Form->WindowItem(9)->text(), QStringLiteral("&9 W2 && co"));
  Form->WindowItemClick(9);
  // The window's real title still has the single ampersand; only the menu text was changed.
  EXPECT_EQ(Form->MdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("W2 & co"));
}

TEST_F(MainForm, ArrangeAllLinesMinimisedWindowsUpAlongTheBottom)
{
  Form->resize(800, 600);
  Form->show();
  QMdiSubWindow* a = AddChild(QStringLiteral("A"));
  QMdiSubWindow* b = AddChild(QStringLiteral("B"));
  AddChild(QStringLiteral("C"));
  a->showMinimized();
  b->showMinimized();
  // Moved away on purpose, so its place afterwards is the work of the arrange command.
  a->move(300, 10);
  Form->WindowArrange();
  // Measured on the viewport, because sub-windows are placed in its coordinates and not in those
  // of the area with its frame.
  const int bottom = Form->MdiArea()->viewport()->height();
  EXPECT_EQ(a->pos(), QPoint(0, bottom - a->height()));
  // The second icon begins where the first ends. C is not minimised and takes no place in the row.
  EXPECT_EQ(b->pos(), QPoint(a->width(), bottom - b->height()));
}

// --- Frame --------------------------------------------------------------------------------------------------

TEST_F(MainForm, WithoutHelpFileOrManualTheManualEntriesAreDisabled)
{
  TKTestLauncherScope launcher;
  Form->UpdateMenus();
  EXPECT_FALSE(Form->HelpManualItem()->isEnabled());
  EXPECT_FALSE(Form->HelpButton()->isEnabled());
  EXPECT_FALSE(Form->HelpVerificationReportItem()->isEnabled());
  // Called past the disabled menu entry, since other ways may lead to the same code; it must open
  // nothing.
  Form->HelpManualItemClick();
  EXPECT_TRUE(launcher.Launcher().Opened.isEmpty());
}

TEST_F(MainForm, WithAHelpFileTheManualEntryShowsTheActiveFormsTopic)
{
  TKTestLauncherScope launcher;
  MakeFile(QStringLiteral("lithova.chm"));
  // The name is given without .chm, and the file has to exist before this call so that it can be
  // found.
  CreateGlobalHelpFileFor(Path(QStringLiteral("lithova")));
  // The entries do not follow the help file by themselves; they are enabled when the menus are
  // updated.
  Form->UpdateMenus();
  EXPECT_TRUE(Form->HelpManualItem()->isEnabled());
  EXPECT_TRUE(Form->HelpButton()->isEnabled());
  Form->HelpManualItem()->trigger();
  EXPECT_EQ(launcher.Launcher().HelpContexts, QList<int>{100});
}

TEST_F(MainForm, ALanguageChangeRecaptionsTheWindowAndItsChildren)
{
  auto* child = static_cast<TChildForm*>(AddChild(QStringLiteral("One"))->widget());
  // Texts are spoiled first, so the right ones below can only have come from the language change.
  Form->FileMenu()->setTitle(QStringLiteral("x"));
  Form->Item("FileNewItem")->setText(QStringLiteral("x"));
  Form->LanguageChanged();
  EXPECT_EQ(Form->FileMenu()->title(), QStringLiteral("File"));
  EXPECT_EQ(Form->Item("FileNewItem")->text(), QStringLiteral("New"));
  EXPECT_EQ(Form->Item("FileNewItem")->statusTip(), QStringLiteral("Create a new file"));
  EXPECT_EQ(Form->Item("NewButton")->toolTip(), QStringLiteral("New"));
  // At least one, since captions may also be renewed on other occasions.
  EXPECT_GE(child->Captioned, 1);
}

TEST_F(MainForm, WithTheStatusLineHiddenTheBottomPanelIsTheTitlePanelsHeight)
{
  GlobalProgramSettings().SetShowStatusbar(false);
  GlobalProgramSettings().SetShowTitlePanel(true);
  // Changing the settings moves nothing on its own; the panels follow when this is called.
  Form->ApplyViewSettings();
  // With the status line hidden its height drops out of the sum, and the panel takes the 45 of the
  // title panel alone.
  EXPECT_EQ(Form->BottomAlignPanel()->height(), Form->TitlePanel()->height());
  EXPECT_EQ(Form->TitlePanel()->height(), 45);
  GlobalProgramSettings().SetShowToolbar(false);
  GlobalProgramSettings().SetShowTitlePanel(false);
  Form->ApplyViewSettings();
  // Asked in relation to the window, because the window itself is not shown and a plain visibility
  // test would be false for everything.
  EXPECT_FALSE(Form->BottomAlignPanel()->isVisibleTo(Form.get()));
  EXPECT_FALSE(Form->MainToolbar()->isVisibleTo(Form.get()));
}

TEST_F(MainForm, TheReleaseLabelIsADarkerShadeOfADarkPanel)
{
  // A changed copy of the palette is set before the window is shown, so the label takes its colour
  // from the new background.
  QPalette dark = Form->MainToolbar()->palette();
  dark.setColor(QPalette::Window, QColor(4, 40, 8));
  Form->MainToolbar()->setPalette(dark);
  Form->show();
  // Ten less per channel with zero as the floor: 4 gives 0, 40 gives 30 and 8 gives 0.
  EXPECT_EQ(Form->VersionLabel()->palette().color(QPalette::WindowText), QColor(0, 30, 0));
  // The colour is set even though a normal release has no text to show.
  EXPECT_FALSE(Form->IsVersionLabelVisible());
}

TEST_F(MainForm, TheReleaseLabelFollowsNewSystemColours)
{
  Form->show();
  QPalette changed = Form->palette();
  changed.setColor(QPalette::Window, QColor(30, 30, 60));
  // Set on the window and not on the toolbar: the new colour reaches the toolbar by inheritance,
  // and the label has to follow from there.
  Form->setPalette(changed);
  TKApplication::ProcessMessages();
  // Each channel is ten darker than the new background: 30, 30, 60 becomes 20, 20, 50.
  EXPECT_EQ(Form->VersionLabel()->palette().color(QPalette::WindowText), QColor(20, 20, 50));
}

TEST_F(MainForm, TheWebsiteButtonKeepsHalfTheSpareHeightAsRightMargin)
{
  Form->resize(900, 500);
  Form->show();
  TKApplication::ProcessMessages();
  // The button's free space above and below is this height split in two, so the same half on the
  // right gives an even margin. An odd pixel is lost in the division: a spare 11 gives 5.
  const int spare = Form->MainToolbar()->height() - Form->HelpWebsiteSpeedButton()->height();
  EXPECT_EQ(Form->RightMarginSpacer()->width(), spare / 2);
  const QRect button = Form->HelpWebsiteSpeedButton()->geometry();
  // The button stands in the right half, so the space before it is what stretches with the window.
  EXPECT_GT(button.left(), Form->MainToolbar()->width() / 2);
}

TEST_F(MainForm, TheWebsiteOpensTheRegisteredAddressAndAFailureIsReported)
{
  TKTestLauncherScope launcher;
  // At first only the machine-wide value exists, and it is the one that opens.
  TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, QStringLiteral("Software\\Varnholt\\Lithova"),
                                QStringLiteral("Website"), QStringLiteral("https://machine.example/"));
  Form->HelpWebsiteItemClick();
  ASSERT_EQ(launcher.Launcher().Opened.size(), 1);
  EXPECT_EQ(launcher.Launcher().Opened[0], QUrl(QStringLiteral("https://machine.example/")));
  EXPECT_TRUE(Responder.Requests().empty());

  // Now both places hold an address, and the user's own value wins over the machine's.
  TKTestRegistryScope::SetValue(TKRegistryRoot::CurrentUser, QStringLiteral("Software\\Varnholt\\Lithova"),
                                QStringLiteral("Website"), QStringLiteral("https://user.example/"));
  // Makes the launcher answer that opening failed; it still records the address, so the list ends
  // with the one that was tried.
  launcher.Launcher().Answer = false;
  Form->HelpWebsiteItemClick();
  EXPECT_EQ(launcher.Launcher().Opened.last(), QUrl(QStringLiteral("https://user.example/")));
  // One request in all: the first click succeeded in silence and the second was reported as an
  // error.
  ASSERT_EQ(Responder.Requests().size(), 1u);
  EXPECT_EQ(Responder.Requests()[0].Msg, QStringLiteral("Failed to open Varnholt Systems"));
  EXPECT_EQ(Responder.Requests()[0].DlgType, TKMsgDlgType::Error);
}

TEST_F(MainForm, TheApplicationsHintGoesToTheStatusLine)
{
  Application()->SetHint(QStringLiteral("Open an existing file"));
  EXPECT_EQ(Form->StatusLine()->currentMessage(), QStringLiteral("Open an existing file"));
  // The application object outlives this test, so the hint is emptied again.
  Application()->SetHint(QString());
}

TEST_F(MainForm, ToolsOptionsRunsTheOptionsDialogAndOkAppliesTheViewSettings)
{
  Form->show();
  // Runs while the dialog is open, in place of a user. The OK click ends the dialog, so the
  // setting is taken over before the trigger below returns.
  Runner.AddStep([](QDialog& dialog) {
    auto& options = static_cast<TKProgramOptionsDlg&>(dialog);
    options.ToolbarCheckBox()->setChecked(false);
    options.OkButton()->click();
  });
  Form->ToolsOptionsItem()->trigger();
  EXPECT_EQ(Runner.DialogsRun(), QStringList({QStringLiteral("ProgramOptionsDlg")}));
  EXPECT_FALSE(GlobalProgramSettings().ShowToolbar());
  // The setting is already in effect here: OK applied it to the toolbar without a further call.
  EXPECT_TRUE(Form->MainToolbar()->isHidden());
  EXPECT_EQ(Form->OptionsClosed, 1);

  Form->ToolsOptionsItem()->trigger(); // left open by the runner: cancelled
  // The product is told after a cancelled dialog as well, so its override must not assume that
  // anything changed.
  EXPECT_EQ(Form->OptionsClosed, 2);
}

TEST_F(MainForm, HelpAboutShowsTheAboutBoxOwnedByTheWindow)
{
  QWidget* owner = nullptr;
  Runner.AddStep([&](QDialog& dialog) {
    // Noted while the dialog is open, because it may be gone once the trigger returns.
    owner = dialog.parentWidget();
    static_cast<TKAboutDlg&>(dialog).OkButton()->click();
  });
  Form->HelpAboutItem()->trigger();
  EXPECT_EQ(Runner.DialogsRun(), QStringList({QStringLiteral("AboutDlg")}));
  // Owned by the window, the box stays in front of it instead of standing as a window of its own.
  EXPECT_EQ(owner, Form.get());
}
