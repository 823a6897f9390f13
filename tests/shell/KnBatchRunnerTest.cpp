// The batch runner over temporary folders with a processor that records what it is given.

#include "KnBatchRunner.h"
#include "KnErrors.h"
#include "KnMessageDlg.h"
#include "KnTestLauncher.h"
#include "KnTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Gives each test an empty temporary folder and a runner whose callbacks record the files and
// error log names they receive. A file whose name starts with "bad" fails with an EInOutError, so
// a test chooses failures simply by naming its files.
class BatchRunner : public testing::Test
{
protected:
  void SetUp() override
  {
    // The current folder belongs to the whole process, and both the runner and the tests change
    // it. TearDown puts it back before the temporary folder is removed.
    FSavedCurrent = QDir::currentPath();
    Runner.DefaultExt = QStringLiteral("qvx");
    Runner.ProcessBatchFile = [this](const QString& name) {
      EXPECT_TRUE(QFileInfo(name).isAbsolute()) << name;
      // The runner has to change to the folder of each file before it calls the processor, for
      // files in sub folders too.
      EXPECT_EQ(QFileInfo(name).absolutePath(), QDir::currentPath());
      // Recorded before the throw, so failed files appear in Processed as well.
      Processed.append(name);
      const QString shortName = QFileInfo(name).fileName();
      if (shortName.startsWith(QLatin1String("bad")))
        throw EInOutError(QStringLiteral("cannot read ") + shortName);
    };
    Runner.SetErrorLogFileName = [this](const QString& name) { ErrorLogs.append(name); };
  }
  void TearDown() override { QDir::setCurrent(FSavedCurrent); }

  QString Path(const QString& name) const { return FDir.filePath(name); }
  // Creates the file together with its parent folders and returns its full path. The line ends are
  // written as given, since the file is not opened in text mode.
  QString Make(const QString& name, const QByteArray& contents = "x")
  {
    QDir().mkpath(QFileInfo(Path(name)).path());
    QFile file(Path(name));
    file.open(QIODevice::WriteOnly);
    file.write(contents);
    return Path(name);
  }

  QTemporaryDir FDir;
  QString FSavedCurrent;
  TKBatchRunner Runner;
  QStringList Processed;
  QStringList ErrorLogs;
  TKScriptedResponder Responder;
  // Has to follow Responder, whose address it takes; members are destroyed in reverse order, so
  // the guard goes first.
  TKMessageResponderGuard ResponderGuard{&Responder};
};
} // namespace

TEST_F(BatchRunner, AFolderIsProcessedInNameOrderWithSubFoldersEachFileWithItsOwnErrorLog)
{
  Make(QStringLiteral("B.qvx"));
  Make(QStringLiteral("a.qvx"));
  Make(QStringLiteral("sub/c.qvx"));
  Make(QStringLiteral("a.txt"));
  Runner.RunBatch(FDir.path());
  // The order ignores case, which puts a before B, and the files of a folder come before those of
  // its sub folders. The text file is left out because of DefaultExt.
  EXPECT_EQ(Processed, QStringList({Path("a.qvx"), Path("B.qvx"), Path("sub/c.qvx")}));
  // The log name is the file's path with its extension replaced, so B.qvx gives B.error.log.
  EXPECT_EQ(ErrorLogs, QStringList({Path("a.error.log"), Path("B.error.log"), Path("sub/c.error.log")}));
  EXPECT_EQ(Runner.ExitCode(), 0);
  // Batchlog.txt is made only when a file fails.
  EXPECT_FALSE(QFileInfo::exists(Path("Batchlog.txt")));
  EXPECT_EQ(QDir::currentPath(), FSavedCurrent);
}

TEST_F(BatchRunner, AFailingFileIsLoggedAndTheRunGoesOn)
{
  Make(QStringLiteral("bad.qvx"));
  Make(QStringLiteral("good.qvx"));
  TKTestLauncherScope launcher;
  Runner.RunBatch(FDir.path());
  // bad.qvx comes first in name order, so a count of two proves that the run went on after the
  // failure.
  EXPECT_EQ(Processed.size(), 2);
  EXPECT_EQ(ReadTextFileLines(Path("Batchlog.txt")),
            QStringList({"Error while batchprocessing \"bad.qvx\". Error: \"cannot read bad.qvx\""}));
  EXPECT_TRUE(launcher.Launcher().Opened.isEmpty()); // only a job ini asks to show the log
}

TEST_F(BatchRunner, TheArgumentDecidesBetweenIniJobFolderAndProjectFile)
{
  // The extension is compared with its case: job.INI is no job description but goes to the
  // processor like a project file.
  Make(QStringLiteral("job.INI"));
  Runner.RunBatch(Path("job.INI"));
  EXPECT_EQ(Processed, QStringList({Path("job.INI")}));

  // A missing file gets a different exit code depending on its extension, although neither name
  // exists.
  Runner.RunBatch(Path("missing.qvx"));
  EXPECT_EQ(Runner.ExitCode(), BatchArgumentMissing);
  Runner.RunBatch(Path("missing.ini"));
  EXPECT_EQ(Runner.ExitCode(), BatchIniMissing);
}

TEST_F(BatchRunner, AnIniJobProcessesItsFolderMaskAndShowsItsLog)
{
  Make(QStringLiteral("work/bad1.dat"));
  Make(QStringLiteral("work/deep/bad2.dat"));
  Make(QStringLiteral("work/skip.qvx"));
  // The filespec replaces DefaultExt for this job, so skip.qvx is passed over although it has the
  // runner's own extension.
  Make(QStringLiteral("job.ini"), "[Lithova batch processing]\r\npath=work\r\nfilespec=*.dat\r\nlogfile=log.txt\r\n"
                                  "recursive=1\r\n");
  // The job is named without a folder, so the current folder decides where it is found.
  QDir::setCurrent(FDir.path());
  TKTestLauncherScope launcher;
  Runner.RunBatch(QStringLiteral("job.ini"));
  EXPECT_EQ(Processed, QStringList({Path("work/bad1.dat"), Path("work/deep/bad2.dat")}));
  // One line for each failing file; the failure in work/deep is also logged in the job's top
  // folder.
  EXPECT_EQ(ReadTextFileLines(Path("work/log.txt")).size(), 2);
  ASSERT_EQ(launcher.Launcher().Opened.size(), 1);
  EXPECT_EQ(launcher.Launcher().Opened[0].toLocalFile(), Path("work/log.txt"));
  // Failing files don't change the exit code of a folder job, unlike that of a single file.
  EXPECT_EQ(Runner.ExitCode(), 0);
}

struct TIniCase
{
  const char* Contents; // nullptr: no ini file
  int ExitCode;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter, instead of dumping the bytes of the struct.
void PrintTo(const TIniCase& c, std::ostream* os)
{
  *os << (c.Contents ? "a job ini ending with " : "no job ini, ending with ") << c.ExitCode;
}

class BatchIniExitCodes : public BatchRunner, public testing::WithParamInterface<TIniCase>
{
};

TEST_P(BatchIniExitCodes, AJobThatCannotBeFoundEndsWithItsCode)
{
  QDir::setCurrent(FDir.path());
  // Without contents no file is made, which is the case of a missing ini.
  if (GetParam().Contents)
    Make(QStringLiteral("job.ini"), GetParam().Contents);
  Runner.RunBatchFromIni(QStringLiteral("job.ini"));
  EXPECT_EQ(Runner.ExitCode(), GetParam().ExitCode);
  EXPECT_TRUE(Processed.isEmpty());
}

// In order: no ini file, an ini whose folder does not exist, and an ini whose input file does not
// exist. The codes are plain numbers here, so renumbering them makes the test fail.
INSTANTIATE_TEST_SUITE_P(Codes, BatchIniExitCodes,
                         testing::Values(TIniCase{nullptr, -1},
                                         TIniCase{"[Lithova batch processing]\r\npath=nowhere\r\n", -3},
                                         TIniCase{"[Lithova batch processing]\r\nInputFileName=none.qvx\r\n", -5}));

TEST_F(BatchRunner, AnIniInputFileIsLookedUpInTheCurrentFolder)
{
  Make(QStringLiteral("one.qvx"));
  Make(QStringLiteral("two.qvx"));
  // The folder part of InputFileName is dropped: /elsewhere/one.qvx is processed as one.qvx in the
  // current folder, and two.qvx stays untouched.
  Make(QStringLiteral("job.ini"), "[Lithova batch processing]\r\nInputFileName=/elsewhere/one.qvx\r\n");
  QDir::setCurrent(FDir.path());
  Runner.RunBatchFromIni(QStringLiteral("job.ini"));
  EXPECT_EQ(Processed, QStringList({Path("one.qvx")}));
}

TEST_F(BatchRunner, ASingleFileIsMatchedByItsExactNameNotAsAMask)
{
  // Read as a mask, this name would also take ab.mdb, and without regard to case A*.mdb too. The
  // test needs a file system that allows a star in names and tells case apart.
  Make(QStringLiteral("a*.mdb"));
  Make(QStringLiteral("ab.mdb"));
  Make(QStringLiteral("A*.mdb"));
  Runner.ProcessSingleBatchFile(Path("a*.mdb"));
  EXPECT_EQ(Processed, QStringList({Path("a*.mdb")}));
}

TEST_F(BatchRunner, MasksAreCaseSensitiveAndStarDotStarTakesEveryEntryHiddenIncluded)
{
  Make(QStringLiteral("x.qvx"));
  Make(QStringLiteral("y.QVX"));
  Make(QStringLiteral(".hidden"));
  Runner.RunBatchLoop(FDir.path(), QStringLiteral("*.qvx"), QString(), false);
  EXPECT_EQ(Processed, QStringList({Path("x.qvx")}));
  Processed.clear();
  // The mask is not taken literally as a name with a dot between two parts; it stands for every
  // file in the folder, .hidden included.
  Runner.RunBatchLoop(FDir.path(), QStringLiteral("*.*"), QString(), false);
  EXPECT_EQ(Processed, QStringList({Path(".hidden"), Path("x.qvx"), Path("y.QVX")}));
}

TEST_F(BatchRunner, SetupMessagesGoBesideEveryFileAsErrLines)
{
  Make(QStringLiteral("a.qvx"));
  // The existing text must survive: the setup messages are appended after an empty line, each with
  // its own prefix.
  Make(QStringLiteral("a.err"), "old\r\n");
  Runner.SetupMessages = [] { return QStringList({"first", "second"}); };
  Runner.RunBatch(FDir.path());
  EXPECT_EQ(ReadTextFileLines(Path("a.err")), QStringList({"old", "", "Setup: first", "Setup: second"}));
}

TEST_F(BatchRunner, TheCurrentFolderIsRestoredAfterAnException)
{
  Make(QStringLiteral("a.qvx"));
  // An exception from this callback is not the failure of one file, so it is not logged and passed
  // over but leaves RunBatch. The current folder must be restored on that way out too.
  Runner.SetupMessages = []() -> QStringList { throw EKError(QStringLiteral("broken")); };
  EXPECT_THROW(Runner.RunBatch(FDir.path()), EKError);
  EXPECT_EQ(QDir::currentPath(), FSavedCurrent);
}

TEST_F(BatchRunner, AnEmptyFolderIsAskedForAndCancelProcessesNothing)
{
  Make(QStringLiteral("a.qvx"));
  // Returning false means cancel, and the runner then reports Cancelled.
  Runner.AskFolder = [](QString&, bool&) { return false; };
  Runner.RunBatch(QString());
  EXPECT_TRUE(Runner.Cancelled());
  EXPECT_TRUE(Processed.isEmpty());

  // A fresh runner, so the cancelled state of the first plays no part. The copied processor still
  // records into the fixture's Processed.
  TKBatchRunner second;
  second.DefaultExt = QStringLiteral("qvx");
  second.ProcessBatchFile = Runner.ProcessBatchFile;
  second.AskFolder = [this](QString& folder, bool& recursive) {
    // The closing slash must not end up doubled in the file names that are passed on.
    folder = FDir.path() + QLatin1Char('/');
    recursive = false;
    return true;
  };
  second.RunBatch(QString());
  EXPECT_EQ(Processed, QStringList({Path("a.qvx")}));
}

TEST(KnBatchRunner, ExceptionsAreAddedToTheErrorLogWithTheirClassName)
{
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("p.error.log"));
  AppendExceptionToErrorLog(log, EInOutError(QStringLiteral("disk full")));
  AppendExceptionToErrorLog(log, std::runtime_error("plain"));
  // An empty log name is accepted without an exception and adds nothing to the log above.
  AppendExceptionToErrorLog(QString(), EInOutError(QStringLiteral("nowhere")));
  const QStringList lines = ReadTextFileLines(log);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("Exception(EInOutError): disk full"));
  // Only the end of the line is compared, which leaves open how the class name of a standard
  // exception is written.
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("): plain")));
}

// The name is built from the folder of the argument and the program name, not from the file name;
// an argument without a folder, or an empty one, gives the bare log name.
TEST(KnBatchRunner, TheFirstErrorLogLiesInTheArgumentsFolder)
{
  EXPECT_EQ(InitialErrorLogFileName(QStringLiteral("/data/jobs/x.qvx"), QStringLiteral("Lithova")),
            QStringLiteral("/data/jobs/Lithova.error.log"));
  EXPECT_EQ(InitialErrorLogFileName(QStringLiteral("x.qvx"), QStringLiteral("Lithova")),
            QStringLiteral("Lithova.error.log"));
  EXPECT_EQ(InitialErrorLogFileName(QString(), QStringLiteral("Lithova")), QStringLiteral("Lithova.error.log"));
}

TEST_F(BatchRunner, ASingleFileThatFailsSaysWhyAndEndsTheRunWithMinusFour)
{
  Make(QStringLiteral("bad.qvx"));
  // Capturing has to start before the run, because a single failing file is reported on standard
  // error and in its own error log rather than in Batchlog.txt.
  testing::internal::CaptureStderr();
  Runner.RunBatch(Path("bad.qvx"));
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Runner.ExitCode(), BatchRunFailed);
  EXPECT_NE(printed.find("Error while batchprocessing \"bad.qvx\". Error: \"cannot read bad.qvx\""), std::string::npos)
    << printed;
  EXPECT_EQ(ReadTextFileLines(Path("bad.error.log")), QStringList({"Exception(EInOutError): cannot read bad.qvx"}));
  EXPECT_FALSE(QFileInfo::exists(Path("Batchlog.txt")));

  Make(QStringLiteral("good.qvx"));
  // This runner has neither DefaultExt nor SetErrorLogFileName, so a single file can be run
  // without them.
  TKBatchRunner second;
  second.ProcessBatchFile = Runner.ProcessBatchFile;
  second.RunBatch(Path("good.qvx"));
  EXPECT_EQ(second.ExitCode(), 0);
}

TEST_F(BatchRunner, AStopRequestEndsTheRunBeforeTheNextFile)
{
  Make(QStringLiteral("a.qvx"));
  Make(QStringLiteral("b.qvx"));
  // Turns true as soon as one file has been processed, so the request must be looked at between
  // a.qvx and b.qvx.
  Runner.StopRequested = [this] { return !Processed.isEmpty(); };
  Runner.RunBatch(FDir.path());
  EXPECT_EQ(Processed, QStringList({Path("a.qvx")}));
}

TEST_F(BatchRunner, AProjectOnADatabaseServerIsProcessedAsItIsNamed)
{
  QStringList given;
  // Replaces the fixture's processor, which insists on an absolute local path. The name of a
  // server project starts with the host, so "bad" is looked for anywhere in it.
  Runner.ProcessBatchFile = [&given](const QString& name) {
    given.append(name);
    if (name.contains(QLatin1String("bad")))
      throw EInOutError(QStringLiteral("cannot read ") + name);
  };
  // A server path has no local folder, so the error logs are expected in the current one.
  ASSERT_TRUE(QDir::setCurrent(FDir.path()));
  const struct
  {
    const char* Name;
    const char* ErrorLog;
    int ExitCode;
    // What the error log holds afterwards; none: no log is written.
    const char* Logged;
  } cases[] = {{"localhost:/srv/db/soils.fdb", "soils.error.log", 0, nullptr},
               {"localhost/30517:/srv/db/soils.fdb", "soils.error.log", 0, nullptr},
               {"127.0.0.1/3050:/srv/db/bad.fdb", "bad.error.log", BatchRunFailed,
                "Exception(EInOutError): cannot read 127.0.0.1/3050:/srv/db/bad.fdb"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Name);
    given.clear();
    ErrorLogs.clear();
    // The same runner serves all the cases, so the code is cleared first and each result is the
    // case's own.
    Runner.SetExitCode(0);
    testing::internal::CaptureStderr();
    Runner.RunBatch(QString::fromUtf8(c.Name));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(given, QStringList{QString::fromUtf8(c.Name)});
    // The log takes its name from the last part of the server path: /srv/db/soils.fdb gives
    // soils.error.log, with or without a port after the host.
    EXPECT_EQ(ErrorLogs, QStringList{Path(QString::fromUtf8(c.ErrorLog))});
    EXPECT_EQ(Runner.ExitCode(), c.ExitCode);
    // A failure is told as for a local file: standard error and the file's error log.
    const QString log = Path(QString::fromUtf8(c.ErrorLog));
    if (c.Logged)
    {
      EXPECT_EQ(ReadTextFileLines(log), QStringList{QString::fromUtf8(c.Logged)});
      EXPECT_NE(printed.find("Error while batchprocessing"), std::string::npos) << printed;
    }
    else
      EXPECT_FALSE(QFileInfo::exists(log));
  }
  // The first error log of a run on a server name lies in the current folder, not in a
  // folder named after the server.
  EXPECT_EQ(InitialErrorLogFileName(QStringLiteral("localhost/30517:/srv/db/soils.fdb"), QStringLiteral("Lithova")),
            QStringLiteral("Lithova.error.log"));
}
