// The main window's start-up as the program runs it: created, shown and given its posted
// steps, with a fake product, scripted answers and the registry in a temporary folder.

#include "KnApplication.h"
#include "KnBatchRunner.h"
#include "KnCompanyData.h"
#include "KnFileDialogs.h"
#include "KnGlobals.h"
#include "KnHelpFile.h"
#include "KnMainForm.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnProgramSettings.h"
#include "KnProjectSettings.h"
#include "KnRegistry.h"
#include "KnMainFormTestScope.h"
#include "KnRegistryTestScope.h"
#include "KnSetUp.h"
#include "KnTestLauncher.h"
#include "KnTestUtils.h"
#include "KnTextFile.h"
#include "KnVersionInfo.h"
#include "KnWidgetTestUtils.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Records which start-up steps ran and in what order, and can make two of them misbehave. Each
// override still calls the base class, so the real start-up code is what runs; reading and saving
// are replaced because no project contents matter here.
class TStartupProductForm : public TKMainForm
{
public:
  TStartupProductForm()
  {
    // The batch tests make their project files with this same extension; a folder run finds them
    // by it.
    FileDialogs().Open.DefaultExt = QStringLiteral("qvx");
    FileDialogs().Save.DefaultExt = QStringLiteral("qvx");
  }

  QStringList Log;
  // While this is empty there is no status text to show; a test that wants the window sets it to
  // an existing file.
  QString StatusFile;
  // A test sets the two switches after Create and before the messages are processed, because the
  // steps they change run from posted messages.
  bool NestedLoopInReady = false;
  bool FailBatch = false;
  QStringList Saved;

  void AfterCreate() override
  {
    TKMainForm::AfterCreate();
    Log.append(QStringLiteral("AfterCreate"));
  }
  void FormReady() override
  {
    // Logged on entry, before the nested loop and the base class, so the entry marks the start of
    // the step and not its end.
    Log.append(QStringLiteral("FormReady"));
    // Delivers whatever is waiting at this moment, which can include the posted after-show step
    // while this one is still running.
    if (NestedLoopInReady)
      TKApplication::ProcessMessages();
    TKMainForm::FormReady();
  }
  void AfterShow() override
  {
    Log.append(QStringLiteral("AfterShow"));
    TKMainForm::AfterShow();
  }
  QString ProgramStatusFileName() const override { return StatusFile; }
  void RunBatch(const QString& argument) override
  {
    // Throws past the base class, so the exception leaves RunBatch as one from a real product
    // would.
    if (FailBatch)
      throw EInOutError(QStringLiteral("disk gone"));
    TKMainForm::RunBatch(argument);
  }
  // Answers true without looking at the file, so whatever Make wrote passes for a project.
  bool ReadInputFile() override { return true; }
  // Nothing is written to disk; the list of names is the only proof that a project was saved.
  bool SaveProjectFiles() override
  {
    Saved.append(AppGlobals().GetInputFileName());
    return true;
  }
};

class MainFormStartup : public testing::Test
{
protected:
  void SetUp() override
  {
    // The application object is shared by all tests, and a run that ended the program leaves this
    // flag set.
    Application()->ResetTerminated();
  }
  void TearDown() override
  {
    // The window goes while the scopes and guards are still in force, because its destruction uses
    // settings and globals. The exception handler is removed next, so that none is left pointing
    // at this test's window.
    Form.reset();
    Application()->SetOnException({});
    Application()->ResetTerminated();
  }

  // The agreement counts as accepted unless a test says otherwise; creation loads the settings.
  void Create(bool eulaAccepted = true)
  {
    // Batch work is only posted by creation and starts with the next ProcessMessages, so a test
    // can still set the form's fields after this call.
    Form.reset(TKForm::CreateForm<TStartupProductForm>());
    GlobalProgramSettings().SetEulaAccepted(eulaAccepted);
  }
  QString Path(const QString& name) const { return Scope.Path(name); }
  // Creates the folders on the way and answers the full path. Every file gets the same text
  // whatever its extension, which is also what makes a picture file unreadable.
  QString Make(const QString& name)
  {
    QDir().mkpath(QFileInfo(Path(name)).path());
    QFile file(Path(name));
    file.open(QIODevice::WriteOnly);
    file.write("{\\rtf1 status}");
    return Path(name);
  }

  // Members are built in this order and destroyed in reverse: the folder and registry scope comes
  // first and goes last, and each guard stands after the object it points to.
  TKMainFormTestScope Scope;
  TKTestLanguageScope English;
  TKScriptedResponder Responder;
  TKMessageResponderGuard ResponderGuard{&Responder};
  TKScriptedModalRunner Runner;
  TKModalRunnerGuard RunnerGuard{&Runner};
  std::unique_ptr<TStartupProductForm> Form;
};
} // namespace

TEST_F(MainFormStartup, TheReadyStepRunsBeforeTheAfterShowEvenWithANestedLoop)
{
  Create();
  // Without the nested loop the two steps would follow each other anyway; with it, the second
  // message arrives while the first step is still at work.
  Form->NestedLoopInReady = true;
  Form->show();
  TKApplication::ProcessMessages();
  // Each name appears once, so the nested loop neither dropped the after-show step nor ran it
  // twice.
  EXPECT_EQ(Form->Log, QStringList({"AfterCreate", "FormReady", "AfterShow"}));
  // The hold that keeps the second step back must be released again, or the step would stay
  // blocked.
  EXPECT_FALSE(Form->IsAfterShowHeld());
  EXPECT_FALSE(Application()->Terminated());
}

TEST_F(MainFormStartup, ADeclinedAgreementEndsTheProgramWithoutTheStatusWindow)
{
  Create(false);
  // The file exists, so if the window does not appear the refusal is the reason and not a missing
  // text.
  Form->StatusFile = Make(QStringLiteral("Status.rtf"));
  Form->show();
  // No step is queued for the agreement dialog, so the scripted runner leaves it unanswered and it
  // counts as declined.
  TKApplication::ProcessMessages();
  EXPECT_TRUE(Application()->Terminated());
  EXPECT_FALSE(GlobalProgramSettings().EulaAccepted());
  EXPECT_FALSE(Runner.DialogsRun().contains(QStringLiteral("ProgramStatusTextView")));
}

TEST_F(MainFormStartup, AnAcceptedAgreementLeadsToTheStatusWindowWhenItsFileExists)
{
  Create();
  Form->StatusFile = Make(QStringLiteral("Status.rtf"));
  Form->show();
  TKApplication::ProcessMessages();
  // The list is compared as a whole: an agreement that was accepted earlier is not shown again.
  EXPECT_EQ(Runner.DialogsRun(), QStringList({QStringLiteral("ProgramStatusTextView")}));
  EXPECT_FALSE(Application()->Terminated());
}

struct TSizeCase
{
  const char* Argument;
  // QWIDGETSIZE_MAX is Qt's value for a width without a limit.
  int MaximumWidth;
  bool Reported;
};

void PrintTo(const TSizeCase& c, std::ostream* os)
{
  *os << "the switch " << c.Argument;
}

class MainFormSizeSwitches : public MainFormStartup, public testing::WithParamInterface<TSizeCase>
{
};

TEST_P(MainFormSizeSwitches, LimitTheWindowAndABadValueIsReportedWhileTheWindowIsStillPlaced)
{
  // In force before Create, so the switch is present at whatever point of start-up the window
  // reads it.
  const TKTestCommandLineScope commandLine({QString::fromLatin1(GetParam().Argument)});
  Create();
  // Set after Create, since loading the settings would overwrite it, and before show, which uses
  // it. The width of 700 lies under the limit of 800, so every case can expect 700.
  GlobalProgramSettings().SetWindowRect(40, 50, 700, 500);
  Form->show();
  EXPECT_EQ(Form->maximumWidth(), GetParam().MaximumWidth);
  // No messages are processed before this check: the report comes within show itself.
  EXPECT_EQ(Responder.Requests().size(), GetParam().Reported ? 1u : 0u);
  EXPECT_EQ(Form->geometry().width(), 700);
}

// Letter case counts for this switch: "/mw=800" is not recognised, so it sets no limit and raises
// no report. Text and a negative number belong to a recognised switch and are reported.
INSTANTIATE_TEST_SUITE_P(Switches, MainFormSizeSwitches,
                         testing::Values(TSizeCase{"/MW=800", 800, false}, TSizeCase{"/mw=800", QWIDGETSIZE_MAX, false},
                                         TSizeCase{"/MW=abc", QWIDGETSIZE_MAX, true},
                                         TSizeCase{"/MW=-5", QWIDGETSIZE_MAX, true}));

struct TReleaseCase
{
  const char* Version;
  const char* Label;
  bool Warned;
};

void PrintTo(const TReleaseCase& c, std::ostream* os)
{
  *os << "version " << c.Version;
}

class MainFormReleaseKind : public MainFormStartup, public testing::WithParamInterface<TReleaseCase>
{
};

TEST_P(MainFormReleaseKind, ShowsItsTextAndWarnsBeforeAlphaAndPreAlphaReleases)
{
  // Remembers whether version data existed, so that the end of the test can leave the same state
  // for the next one.
  const bool hadVersion = HasGlobalVersionInfo();
  std::unique_ptr<TKVersionInfo> saved;
  // Replaces the version data before the window is made, so start-up already sees the version
  // under test.
  CreateGlobalVersionInfo(std::make_unique<TKVersionInfo>(QStringLiteral("Lithova"),
                                                          QString::fromLatin1(GetParam().Version), QString()));
  Create();
  Form->SetReleaseKindText();
  Form->UpdateVersionLabel();
  EXPECT_EQ(Form->VersionLabel()->text(), QString::fromLatin1(GetParam().Label));
  // An empty text goes with a hidden label; the expression is false just for the empty string.
  EXPECT_EQ(Form->IsVersionLabelVisible(), GetParam().Label[0] != 0);
  EXPECT_EQ(Responder.Requests().size(), GetParam().Warned ? 1u : 0u);
  FreeGlobalVersionInfo();
  if (hadVersion)
    CreateGlobalVersionInfo();
}

// The third number decides: 0 is a development version, 401 pre-alpha, 502 alpha, and 3 a normal
// release without a label. A development version is labelled but gives no warning.
INSTANTIATE_TEST_SUITE_P(Versions, MainFormReleaseKind,
                         testing::Values(TReleaseCase{"2.1.3.7", "", false},
                                         TReleaseCase{"2.1.0.7", "DEVELOPMENT VERSION", false},
                                         TReleaseCase{"2.1.401.7", "PRE-ALPHA VERSION", true},
                                         TReleaseCase{"2.1.502.7", "ALPHA VERSION", true}));

TEST_F(MainFormStartup, TheDownloadQuestionOpensThePageOnYesAndEndsTheProgramEitherWay)
{
  Create();
  // Records the addresses to be opened, so no browser starts.
  TKTestLauncherScope launcher;
  Responder.AddAnswer(TKMsgButton::Yes);
  Form->HandleSetupDownloadSiteMessage(QStringLiteral("Common Files missing"));
  EXPECT_EQ(launcher.Launcher().Opened.size(), 1);
  EXPECT_TRUE(Application()->Terminated());

  // Cleared between the rounds; otherwise the flag from the first answer would satisfy the second
  // check.
  Application()->ResetTerminated();
  Responder.AddAnswer(TKMsgButton::No);
  Form->HandleSetupDownloadSiteMessage(QStringLiteral("Common Files missing"));
  // Still one: the answer No ended the program without opening the page.
  EXPECT_EQ(launcher.Launcher().Opened.size(), 1);
  EXPECT_TRUE(Application()->Terminated());

  Application()->ResetTerminated();
  // An empty message means nothing is wrong: no question and no end. The batch run after it has
  // nobody to ask, so it passes in silence as well.
  Form->HandleSetupDownloadSiteMessage(QString());
  Form->SetIsBatch(true);
  Form->HandleSetupDownloadSiteMessage(QStringLiteral("Common Files missing"));
  EXPECT_FALSE(Application()->Terminated());
  // The two requests are those of the Yes and No rounds; the last two calls added none.
  EXPECT_EQ(Responder.Requests().size(), 2u);
}

TEST_F(MainFormStartup, AFailedCommonFilesCheckAtCreationAsksAndEnds)
{
  CreateGlobalSetUp();
  // An empty version means that no common files are installed, which makes the check fail.
  GlobalSetUp().SetCommonFilesVersionSource([] { return QString(); });
  // Queued before Create, because the question is asked while the window is being created.
  Responder.AddAnswer(TKMsgButton::No);
  Create();
  EXPECT_TRUE(Application()->Terminated());
  // Stops the test here if no question came, since the next line reads the first one.
  ASSERT_GE(Responder.Requests().size(), 1u);
  EXPECT_TRUE(Responder.Requests()[0].Msg.startsWith(QStringLiteral("You must first install the support tool")));
  // The window is destroyed before the set-up object it was created with. The reset in TearDown
  // then finds nothing left to do.
  Form.reset();
  FreeGlobalSetUp();
}

TEST_F(MainFormStartup, ABatchRunOnAFolderResavesItsProjectsAndEnds)
{
  // One project directly in the folder and one a level deeper, to show that subfolders are
  // searched too.
  Make(QStringLiteral("jobs/a.qvx"));
  Make(QStringLiteral("jobs/sub/b.qvx"));
  const TKTestCommandLineScope commandLine({QStringLiteral("/b"), Path(QStringLiteral("jobs"))});
  Create();
  EXPECT_TRUE(Form->IsBatch());
  // The window is never shown; the batch starts from a message that creation posted.
  TKApplication::ProcessMessages();
  EXPECT_EQ(Form->Saved, QStringList({Path("jobs/a.qvx"), Path("jobs/sub/b.qvx")}));
  EXPECT_TRUE(Application()->Terminated());
  EXPECT_EQ(Application()->ExitCode(), 0);
  EXPECT_FALSE(Form->IsBatch());
  // The log is named after the project handled last: b.qvx in jobs/sub gives b.error.log beside
  // it.
  EXPECT_EQ(Form->ErrorLogFileName(), Path("jobs/sub/b.error.log"));
}

TEST_F(MainFormStartup, ABatchArgumentThatDoesNotExistEndsWithMinusTwo)
{
  // Here the switch is a capital and in the test above a small letter; both start a batch run.
  const TKTestCommandLineScope commandLine({QStringLiteral("/B"), Path(QStringLiteral("gone.qvx"))});
  Create();
  TKApplication::ProcessMessages();
  EXPECT_TRUE(Application()->Terminated());
  EXPECT_EQ(Application()->ExitCode(), BatchArgumentMissing);
  ASSERT_EQ(Responder.Requests().size(), 1u);
  // The message offers Abort alone, so there is no choice that would carry on.
  EXPECT_EQ(Responder.Requests()[0].Buttons, TKMsgButtons(TKMsgButton::Abort));
  EXPECT_TRUE(Form->Saved.isEmpty());
}

TEST_F(MainFormStartup, AJobIniThatDoesNotExistEndsWithMinusOne)
{
  // An argument ending in .ini is taken as a job list, and its absence has an exit code of its
  // own, different from a missing project's.
  const TKTestCommandLineScope commandLine({QStringLiteral("/B"), Path(QStringLiteral("missing.ini"))});
  Create();
  TKApplication::ProcessMessages();
  EXPECT_TRUE(Application()->Terminated());
  EXPECT_EQ(Application()->ExitCode(), BatchIniMissing);
  EXPECT_TRUE(Form->Saved.isEmpty());
}

TEST_F(MainFormStartup, ABatchRunWritesNoUserSetting)
{
  // Wider than any test screen: loading fits it to the screen, and a batch run must not save
  // that; the working folder is not the folder the batch runs in.
  const QString preferences = QStringLiteral("Software\\Varnholt\\Lithova\\Preferences");
  TKTestRegistryScope::SetValue(TKRegistryRoot::CurrentUser, preferences, QStringLiteral("Window width"), 5000);
  TKTestRegistryScope::SetValue(TKRegistryRoot::CurrentUser, preferences, QStringLiteral("Window height"), 700);
  TKTestRegistryScope::SetValue(TKRegistryRoot::CurrentUser, preferences, QStringLiteral("Working directory"),
                                Scope.Folder());
  // Asked only for its file name: this INI file is where the test registry keeps the current
  // user's values.
  const QString userSettings =
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Varnholt"), QStringLiteral("Registry"))
      .fileName();
  // Read after the three values are written, so it is the state that every run must leave behind.
  const QByteArray before = ReadTestFile(userSettings);
  // Two empty reads would compare as equal and prove nothing, so an empty file stops the test.
  ASSERT_FALSE(before.isEmpty());
  Make(QStringLiteral("jobs/a.qvx"));
  Make(QStringLiteral("other/b.qvx"));
  // One round runs a single project, the other a folder that is not the current one.
  for (const char* argument : {"jobs/a.qvx", "other"})
  {
    SCOPED_TRACE(argument);
    // Set again in each round, so that both start from the same folder whatever the first run did
    // to it.
    QDir::setCurrent(Path(QStringLiteral("jobs")));
    const TKTestCommandLineScope commandLine({QStringLiteral("/b"), Path(QString::fromLatin1(argument))});
    Create();
    TKApplication::ProcessMessages();
    ASSERT_TRUE(Application()->Terminated());
    // Closing and destroying are the moments at which a normal window hands over its place and
    // settings, so both happen before the file is compared.
    Form->close();
    Form.reset();
    Application()->ResetTerminated();
    EXPECT_EQ(ReadTestFile(userSettings), before);
  }
  // Leaves the jobs folder, so that later tests do not start in it.
  QDir::setCurrent(Scope.Folder());
}

struct TPlaceCase
{
  // Also becomes part of the test's name through the function at the end of the list, so it may
  // hold letters and digits only.
  const char* What;
  QRect Stored; // empty: a first start
};

void PrintTo(const TPlaceCase& c, std::ostream* os)
{
  *os << c.What;
}

class MainFormPlace : public MainFormStartup, public testing::WithParamInterface<TPlaceCase>
{
};

TEST_P(MainFormPlace, TheWindowShowsWhollyInsideTheAvailableArea)
{
  const QString preferences = QStringLiteral("Software\\Varnholt\\Lithova\\Preferences");
  const QRect stored = GetParam().Stored;
  // An empty rectangle writes no values at all, which is what a first start finds. The values must
  // be there before Create, as creation loads them.
  if (!stored.isEmpty())
    for (const auto& [name, value] : {std::pair{"Window left", stored.left()}, std::pair{"Window top", stored.top()},
                                      std::pair{"Window width", stored.width()},
                                      std::pair{"Window height", stored.height()}})
      TKTestRegistryScope::SetValue(TKRegistryRoot::CurrentUser, preferences, QLatin1String(name), value);
  Create();
  Form->show();
  TKApplication::ProcessMessages();
  // Taken from the real screen, so the expectations hold for any test display.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // Checks the frame, title bar and borders included, because a window whose title bar is off the
  // screen cannot be moved back.
  EXPECT_TRUE(area.contains(Form->frameGeometry())) << Form->frameGeometry() << " in " << area;
  if (stored.isEmpty())
  {
    EXPECT_EQ(Form->frameGeometry(), area) << "a first start fills the available area";
  }
  else if (area.contains(stored))
  {
    // The stored place is the inner geometry without the frame, so it is compared with geometry
    // and not with frameGeometry.
    EXPECT_EQ(Form->geometry(), stored) << "a place on the screen is kept";
  }
}

// The two far-off cases need moving and the last one needs shrinking; a fit that only moved
// windows would fail at 9000 by 9000.
INSTANTIATE_TEST_SUITE_P(Places, MainFormPlace,
                         testing::Values(TPlaceCase{"FirstStart", QRect()},
                                         TPlaceCase{"OnTheScreen", QRect(30, 40, 500, 300)},
                                         TPlaceCase{"FarRight", QRect(9000, 40, 500, 300)},
                                         TPlaceCase{"AboveAndLeft", QRect(-4000, -900, 500, 300)},
                                         TPlaceCase{"LargerThanTheScreen", QRect(0, 0, 9000, 9000)}),
                         [](const testing::TestParamInfo<TPlaceCase>& info) { return std::string(info.param.What); });

TEST_F(MainFormStartup, AnExceptionEscapingTheBatchIsLoggedAndEndsWithMinusFour)
{
  Make(QStringLiteral("jobs/a.qvx"));
  const TKTestCommandLineScope commandLine({QStringLiteral("/b"), Path(QStringLiteral("jobs/a.qvx"))});
  Create();
  // Possible after Create because the batch itself waits for the next ProcessMessages.
  Form->FailBatch = true;
  TKApplication::ProcessMessages();
  EXPECT_EQ(Application()->ExitCode(), BatchRunFailed);
  // This log takes the product's name and lies in the project's folder. It holds one line made of
  // the exception's class and its message.
  EXPECT_EQ(ReadTextFileLines(Path("jobs/Lithova.error.log")),
            QStringList({QStringLiteral("Exception(EInOutError): disk gone")}));
}

TEST_F(MainFormStartup, ClosingKeepsTheWindowsPlaceAndDestroyingSavesTheSettings)
{
  Create();
  Form->show();
  // Moved after show, because showing places the window by the stored settings and would undo it.
  Form->setGeometry(30, 40, 640, 480);
  Form->close();
  // The values are already in the settings object after close, while the window still exists.
  EXPECT_EQ(GlobalProgramSettings().WindowWidth(), 640);
  EXPECT_EQ(GlobalProgramSettings().WindowLeft(), 30);
  EXPECT_TRUE(Form->Closing());
  // The product's own cursors exist as long as the window does; after its destruction the same
  // number falls back to the arrow.
  EXPECT_NE(TKMainForm::MainFormCursor(-93).shape(), Qt::ArrowCursor);
  Form.reset();
  EXPECT_EQ(TKMainForm::MainFormCursor(-93).shape(), Qt::ArrowCursor);
}

TEST_F(MainFormStartup, AnUnreadableCompanyLogoIsShownAsInformationAndStartUpGoesOn)
{
  // Make writes text into the file whatever its name, so it cannot be read as a picture.
  const QString notAPicture = Make(QStringLiteral("logo.png"));
  QFile ini(Path(QStringLiteral("CompanyData.set")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write(QStringLiteral("[Company Data]\r\nName1=Acme\r\nLogoFileName=%1\r\n").arg(notAPicture).toUtf8());
  ini.close();
  // The file name comes first, then the object that reads it, and both before Create, so start-up
  // finds the company data ready.
  AppGlobals().SetCompanyDataIniFile(ini.fileName());
  CreateGlobalCompanyData();
  Create();
  Form->show();
  TKApplication::ProcessMessages();
  // Freed before the checks, since the ASSERT below can leave the test at once and would skip it.
  FreeGlobalCompanyData();
  ASSERT_GE(Responder.Requests().size(), 1u);
  EXPECT_EQ(Responder.Requests()[0].DlgType, TKMsgDlgType::Information);
  EXPECT_TRUE(Responder.Requests()[0].Msg.contains(notAPicture));
  // All three steps ran, so the message held nothing up.
  EXPECT_EQ(Form->Log, QStringList({"AfterCreate", "FormReady", "AfterShow"}));
}

TEST_F(MainFormStartup, TheFirstMainWindowMakesTheImagesFormAndReleasesIt)
{
  // Empty at the start, so the tests before this one released theirs as well.
  EXPECT_EQ(GlobalImagesForm(), nullptr);
  Create();
  // The window owns the images form and the global pointer refers to that same object; it is
  // cleared when the window goes.
  EXPECT_EQ(GlobalImagesForm(), Form->ImagesForm());
  Form.reset();
  EXPECT_EQ(GlobalImagesForm(), nullptr);
}
