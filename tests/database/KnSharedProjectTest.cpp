// Projects shared on a Firebird server: a private server on the loopback address (started
// once for the suite) with two users, ENGINEER and ENG2, each working through a data module of
// their own, as two colleagues on two machines do.

#include "KnDatabaseTestUtils.h"
#include "KnFirebirdClient.h"
#include "KnSoil.h"
#include "KnSoilDataModule.h"
#include "KnSoilDataModuleBaseline.h"
#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnSqlEngine.h"
#include "KnStressCurveList.h"
#include "KnTestFirebirdServer.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace
{

const QString Engineer = QStringLiteral("ENGINEER");
const QString Eng2 = QStringLiteral("ENG2");
// Short, so that a test of a wait that runs out stays short.
constexpr int TestLockTimeoutMs = 2000;
constexpr int TestConnectTimeoutMs = 5000;

// One user's module and lists on a project.
struct TKColleague
{
  TKSoilDataModule Module;
  TKSoilList Soils;
  TKStressCurveList Curves;

  TKColleague(const QString& user, const QString& password, const QString& programFolder, TKSoilDefinition& definition)
  {
    Module.SetInterbaseLogin(user, password);
    Module.SetProgramFolder(programFolder);
    Module.Connection().SetLockTimeout(TestLockTimeoutMs);
    Module.Connection().SetConnectTimeout(TestConnectTimeoutMs);
    Soils.SetDefinition(&definition);
  }
  ~TKColleague()
  {
    Soils.FreeItems();
    Curves.FreeItems();
  }
  void Open(const QString& project)
  {
    Module.OpenDatabase(project);
    Module.ReadSoils(Soils);
    Module.ReadStressCurves(Curves);
  }
  void Add(const QString& name)
  {
    auto soil = std::make_unique<TKSoil>();
    soil->SetName(name);
    ASSERT_TRUE(Soils.AddSoil(soil)) << name.toStdString();
  }
  void Rename(const QString& from, const QString& to)
  {
    TKSoil* soil = Soils.FindSoil(from);
    ASSERT_NE(soil, nullptr) << from.toStdString();
    soil->SetName(to);
  }
  // Empty when the save succeeded, otherwise its message.
  QString Save()
  {
    try
    {
      Module.SaveSoils(Soils, Curves);
      return QString();
    }
    catch (const EKError& e)
    {
      return e.Message();
    }
  }
  QStringList MaterialNames()
  {
    TKNumberedNames names;
    Module.ReadMaterials(names);
    QStringList list;
    for (const TKNumberedName& name : names)
      list.append(name.Name);
    return list;
  }
};

class KnSharedProject : public ::testing::Test
{
public:
  static void SetUpTestSuite()
  {
    // The logins of these tests are their own, not the environment's.
    for (const char* name : {"ISC_USER", "ISC_PASSWORD"})
    {
      SavedEnvironment().emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
      qunsetenv(name);
    }
    if (!KnTestFirebird::MissingServerPart().isEmpty())
      return;
    Folder() = std::make_unique<QTemporaryDir>();
    Server() = std::make_unique<TKTestFirebirdServer>();
    Server()->AddUser(Engineer);
    Server()->AddUser(Eng2);
    StartFailure() = Server()->Start(Folder()->path());
    if (StartFailure().isEmpty())
      StartFailure() = Server()->WaitUntilReady();
  }

  static void TearDownTestSuite()
  {
    Server().reset();
    Folder().reset();
    for (const auto& [name, value] : SavedEnvironment())
      if (value)
        qputenv(name, *value);
    SavedEnvironment().clear();
  }

protected:
  void SetUp() override
  {
    const QString missing = KnTestFirebird::MissingServerPart();
    if (!missing.isEmpty())
      GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(StartFailure().isEmpty()) << StartFailure().toStdString();
    AddFoundationStartup(FStartup);
    AddSoilStartup(FStartup);
    FStartup.Initialize();
    FDefinition.AddModule(SoilModuleAll);
  }

  void TearDown() override
  {
    if (FStartup.IsInitialized())
      FStartup.Finalize();
  }

  std::unique_ptr<TKColleague> As(const QString& user)
  {
    return std::make_unique<TKColleague>(user, Server()->PasswordOf(user), Folder()->path(), FDefinition);
  }

  // A new project on the server, made by ENGINEER, holding the soils Names.
  QString MakeProject(const QString& baseName, const QStringList& names)
  {
    const QString project = Server()->Address(Folder()->filePath(baseName + QStringLiteral(".fdb")));
    auto engineer = As(Engineer);
    EXPECT_TRUE(engineer->Module.CreateDatabase(project));
    for (const QString& name : names)
      engineer->Add(name);
    EXPECT_EQ(engineer->Save(), QString());
    return project;
  }

  // The database helper program logs in as ENGINEER.
  static void LogInAsEngineer(QProcess& helper)
  {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), Engineer);
    environment.insert(QStringLiteral("ISC_PASSWORD"), Server()->PasswordOf(Engineer));
    helper.setProcessEnvironment(environment);
  }

  // All the helper program printed, which tells a failure's cause.
  static std::string Said(QProcess& helper)
  {
    return QString::fromLocal8Bit(helper.readAllStandardOutput() + helper.readAllStandardError()).toStdString();
  }

  static std::unique_ptr<TKTestFirebirdServer>& Server()
  {
    static std::unique_ptr<TKTestFirebirdServer> server;
    return server;
  }
  static std::unique_ptr<QTemporaryDir>& Folder()
  {
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
  }
  static QString& StartFailure()
  {
    static QString failure;
    return failure;
  }
  static std::vector<std::pair<const char*, std::optional<QByteArray>>>& SavedEnvironment()
  {
    static std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
    return saved;
  }

  TKStartupSequence FStartup;
  TKSoilDefinition FDefinition;
};

TEST_F(KnSharedProject, AProjectMadeOnTheServerIsUsableByEveryUserItLetsIn)
{
  const QString project = MakeProject(QStringLiteral("everyone"), {QStringLiteral("Clay")});
  auto colleague = As(Eng2);
  ASSERT_NO_THROW(colleague->Open(project));
  EXPECT_EQ(colleague->MaterialNames(), QStringList{QStringLiteral("Clay")});
  colleague->Add(QStringLiteral("Peat"));
  EXPECT_EQ(colleague->Save(), QString());

  auto engineer = As(Engineer);
  engineer->Open(project);
  EXPECT_EQ(engineer->MaterialNames(), (QStringList{QStringLiteral("Clay"), QStringLiteral("Peat")}));
}

TEST_F(KnSharedProject, ARefusedRightNamesTheUserAndWhatIsMissing)
{
  const QString project = MakeProject(QStringLiteral("private"), {QStringLiteral("Clay")});
  {
    TKConnection owner;
    ASSERT_TRUE(owner.Connect(ctInterbase, project, Engineer, Server()->PasswordOf(Engineer)));
    TKQuery revoke;
    revoke.SetConnection(&owner);
    ExecLines(revoke, {QStringLiteral("REVOKE ALL ON DBINFO FROM PUBLIC")});
    revoke.Close();
    owner.Disconnect();
  }
  auto colleague = As(Eng2);
  try
  {
    colleague->Open(project);
    ADD_FAILURE() << "a project without rights was opened";
  }
  catch (const EKError& e)
  {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("no permission for SELECT access to TABLE DBINFO"))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("user \"ENG2\""))) << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(Server()->PasswordOf(Eng2)));
  }
}

TEST_F(KnSharedProject, ARefusedLoginSaysWhichUserWasTriedAndHowToGiveAnother)
{
  const QString project = MakeProject(QStringLiteral("login"), {});
  TKColleague stranger(Eng2, QStringLiteral("Not-The-Password-7"), Folder()->path(), FDefinition);
  try
  {
    stranger.Open(project);
    ADD_FAILURE() << "a wrong password was accepted";
  }
  catch (const EKError& e)
  {
    for (const char* part : {"refused the login of user \"ENG2\"", "ISC_USER", "ISC_PASSWORD"})
      EXPECT_TRUE(e.Message().contains(QLatin1String(part))) << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(QStringLiteral("Not-The-Password-7")));
  }
}

// Two saves that would each give a material the same name. Started while the first is writing,
// the second waits for its turn until the lock wait runs out and says that another user is
// saving; started once the first committed, it is refused by the name check with the clash
// message. Either way the first completes and the second leaves nothing behind.
TEST_F(KnSharedProject, SavesThatWouldMakeTwinNamesTakeTurnsAndTheLaterIsRefused)
{
  using TChange = std::function<void(TKColleague&)>;
  const TChange addSilt = [](TKColleague& c) { c.Add(QStringLiteral("Silt")); };
  const TChange clayToSilt = [](TKColleague& c) { c.Rename(QStringLiteral("Clay"), QStringLiteral("Silt")); };
  const TChange peatToSilt = [](TKColleague& c) { c.Rename(QStringLiteral("Peat"), QStringLiteral("Silt")); };
  const struct
  {
    const char* Name;
    TChange First;
    TChange Second;
  } cases[] = {
    {"both add one name", addSilt, addSilt},
    {"a rename against an add", clayToSilt, addSilt},
    {"two renames to one name", clayToSilt, peatToSilt},
  };
  const QString busy = QStringLiteral("Another user is saving the project just now. Nothing was saved; try again in a moment.");
  const QString taken =
    QStringLiteral("Another user changed material \"Silt\" since the project was read. Nothing was saved.");
  int number = 0;
  for (const auto& c : cases)
    for (const bool whileWriting : {true, false})
    {
      SCOPED_TRACE(c.Name);
      SCOPED_TRACE(whileWriting ? "second save while the first writes" : "second save after the first committed");
      const QString project =
        MakeProject(QStringLiteral("race%1").arg(++number), {QStringLiteral("Clay"), QStringLiteral("Peat")});
      auto first = As(Engineer);
      first->Open(project);
      c.First(*first);

      // The second user works on a thread of its own, as another machine would.
      std::mutex mutex;
      std::condition_variable changed;
      enum { Preparing, Ready, Go, Done } stage = Preparing;
      QString secondResult = QStringLiteral("not run");
      std::thread second([&] {
        TKColleague colleague(Eng2, Server()->PasswordOf(Eng2), Folder()->path(), FDefinition);
        try
        {
          colleague.Open(project);
          c.Second(colleague);
        }
        catch (const EKError& e)
        {
          secondResult = e.Message();
        }
        std::unique_lock<std::mutex> lock(mutex);
        stage = Ready;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return stage == Go; });
        lock.unlock();
        const QString result = colleague.Save();
        lock.lock();
        secondResult = result;
        stage = Done;
        changed.notify_all();
      });
      {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return stage == Ready; }));
      }
      const auto runSecond = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        stage = Go;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return stage == Done; });
      };
      // While the first save writes its materials, the second one runs to its end.
      bool raced = false;
      if (whileWriting)
        first->Module.SetStatementHook([&](const QString& statement) {
          const bool writesNames = statement.startsWith(QLatin1String("INSERT INTO MATERIALS")) ||
                                   statement.startsWith(QLatin1String("UPDATE Materials"));
          if (!writesNames || raced)
            return;
          raced = true;
          runSecond();
        });
      EXPECT_EQ(first->Save(), QString());
      first->Module.SetStatementHook({});
      if (!whileWriting)
        runSecond();
      second.join();
      EXPECT_EQ(raced, whileWriting);
      EXPECT_TRUE(secondResult.endsWith(whileWriting ? busy : taken)) << secondResult.toStdString();

      auto reader = As(Engineer);
      reader->Open(project);
      EXPECT_EQ(reader->MaterialNames().count(QStringLiteral("Silt")), 1) << reader->MaterialNames().join(u',').toStdString();
    }
}

TEST_F(KnSharedProject, ARefusedCreateNamesTheProjectNotItsHiddenBuildingFile)
{
  const QString missing = Folder()->filePath(QStringLiteral("no such folder/refused.fdb"));
  for (const QString& project : {missing, Server()->Address(missing)})
  {
    SCOPED_TRACE(project.toStdString());
    auto engineer = As(Engineer);
    try
    {
      engineer->Module.CreateDatabase(project);
      ADD_FAILURE() << "a database was made in a missing folder";
    }
    catch (const EKError& e)
    {
      // A local name is refused by the folder rule, which names the project's folder.
      const QString named = project == missing ? QFileInfo(project).path() + u'/' : project;
      EXPECT_TRUE(e.Message().contains(named)) << e.Message().toStdString();
      EXPECT_FALSE(e.Message().contains(QStringLiteral("-new-"))) << e.Message().toStdString();
    }
  }
}

TEST_F(KnSharedProject, AServerThatStopsAnsweringIsGivenUpAndSaysSo)
{
  const QString project = MakeProject(QStringLiteral("paused"), {QStringLiteral("Clay")});
  auto engineer = As(Engineer);
  engineer->Open(project);
  engineer->Add(QStringLiteral("Peat"));
  const QString server = FirebirdServerOf(project);

  Server()->Pause();
  const QString saved = engineer->Save();
  auto colleague = As(Eng2);
  QString opened;
  try
  {
    colleague->Open(project);
  }
  catch (const EKError& e)
  {
    opened = e.Message();
  }
  Server()->Resume();

  EXPECT_TRUE(saved.endsWith(QStringLiteral("The server %1 does not answer; nothing was saved.").arg(server)))
    << saved.toStdString();
  EXPECT_TRUE(opened.contains(QStringLiteral("The server %1 does not answer.").arg(server))) << opened.toStdString();

  // Once the server answers again, the save can be repeated.
  EXPECT_EQ(engineer->Save(), QString());
  auto reader = As(Eng2);
  reader->Open(project);
  EXPECT_EQ(reader->MaterialNames(), (QStringList{QStringLiteral("Clay"), QStringLiteral("Peat")}));
}

TEST_F(KnSharedProject, AProgramWaitingForASilentServerEndsOnTerminate)
{
  const QString project = MakeProject(QStringLiteral("terminate"), {});
  QProcess helper;
  LogInAsEngineer(helper);
  Server()->Pause();
  helper.start(QStringLiteral(LITHOVA_DATABASE_HELPER), {QStringLiteral("announce"), project});
  const bool announced = helper.waitForStarted(10000) && helper.waitForReadyRead(10000);
  helper.terminate();
  const bool ended = helper.waitForFinished(10000);
  Server()->Resume();
  if (!ended)
  {
    helper.kill();
    helper.waitForFinished(5000);
  }
  const std::string said = Said(helper);
  EXPECT_TRUE(announced) << said;
  EXPECT_TRUE(ended) << said;
  EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit) << "exit code " << helper.exitCode() << ": " << said;
}

// The client library takes the termination signals for itself at its first attachment; one
// that comes just then still ends the program, as the program's own handling would.
TEST_F(KnSharedProject, ATerminationSignalWhileTheClientLibraryStartsEndsTheProgram)
{
  const QString project = MakeProject(QStringLiteral("signalled"), {});
  QProcess helper;
  LogInAsEngineer(helper);
  helper.start(QStringLiteral(LITHOVA_DATABASE_HELPER), {QStringLiteral("signalled"), project});
  ASSERT_TRUE(helper.waitForFinished(20000));
  const std::string said = Said(helper);
  EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit) << "exit code " << helper.exitCode() << ": " << said;
  EXPECT_EQ(said, "");
}

}  // namespace

TEST(KnSaveFailure, EngineTextsOfARaceAreTheClashAndABrokenConnectionIsSaid)
{
  const struct
  {
    const char* Text;
    bool Firebird;
    bool WaitingForTurn;
    TKSaveFailure Meaning;
  } cases[] = {
    {"deadlock\nupdate conflicts with concurrent update\nconcurrent transaction number is 42", true, false,
     TKSaveFailure::Clash},
    {"cannot update erased record", true, false, TKSaveFailure::Clash},
    {"lock conflict on no wait transaction", true, false, TKSaveFailure::Clash},
    // A lock wait that ran out: a row held or written by another user's save, on a server or
    // embedded, or, while this save waits for its turn, another user's save under way.
    {"The project is in use by another program.", true, false, TKSaveFailure::Clash},
    {"The project is in use by another program.", false, false, TKSaveFailure::Clash},
    {"The project is in use by another program.", true, true, TKSaveFailure::Busy},
    {"The project is in use by another program.", false, true, TKSaveFailure::Busy},
    {"Error writing data to the connection.\nsend_packet/send", true, false, TKSaveFailure::ConnectionLost},
    {"connection shutdown", true, true, TKSaveFailure::ConnectionLost},
    {"Unable to complete network request to host \"127.0.0.1\"", true, false, TKSaveFailure::ConnectionLost},
    {"connection shutdown", false, false, TKSaveFailure::Other},
    {"violation of PRIMARY or UNIQUE KEY constraint", true, false, TKSaveFailure::Other},
    {"violation of PRIMARY or UNIQUE KEY constraint", true, true, TKSaveFailure::Other},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClassifySaveFailure(QString::fromUtf8(c.Text), c.Firebird, c.WaitingForTurn), c.Meaning)
      << c.Text << (c.Firebird ? " (Firebird)" : "") << (c.WaitingForTurn ? " (waiting for the turn)" : "");
  EXPECT_EQ(ProjectInUseText, QStringLiteral("The project is in use by another program."));
}
