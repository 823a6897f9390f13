/*
 * Runs project files in turn without windows. RunBatch sorts its argument into a server project, a
 * folder, a job ini or a single file; apart from server projects, these end in RunLoop, which
 * collects the matching names, sorts them and hands each to ProcessBatchEntry. That method calls
 * the processor, turns an exception into a log line and copies the setup messages beside the file.
 * An empty log file name marks a run without batch log, and then a failure sets the exit code. The
 * current folder is changed for each file and put back when RunLoop ends.
 */
#include "KnBatchRunner.h"

#include "KnErrors.h"
#include "KnFileUtils.h"
#include "KnIniFile.h"
#include "KnLauncher.h"
#include "KnTextFile.h"
#include "KnUtils.h"
#include "KnWinUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace
{
// Puts the current folder back on every path.
class TKCurrentFolderGuard
{
public:
  TKCurrentFolderGuard() : FSaved(QDir::currentPath()) {}
  ~TKCurrentFolderGuard() { QDir::setCurrent(FSaved); }
  TKCurrentFolderGuard(const TKCurrentFolderGuard&) = delete;
  TKCurrentFolderGuard& operator=(const TKCurrentFolderGuard&) = delete;

private:
  QString FSaved;
};

// Name with its last extension replaced by Ext (".error.log", ".err").
QString WithExtension(const QString& fileName, const QString& ext)
{
  // With ".err", "/jobs/plant.qvx" gives "/jobs/plant.err".
  return RemoveFileExtension(fileName) + ext;
}

// A name without folder part is taken in the current folder.
QString InCurrentFolder(const QString& name)
{
  return QFileInfo(name).isAbsolute() ? name : QDir::current().absoluteFilePath(name);
}

// Names that differ only in case compare equal in the first step, so the exact comparison decides
// between them. Without it their order after std::sort, which is not stable, would be undefined.
bool LessIgnoringAsciiCase(const QString& a, const QString& b)
{
  const int c = a.compare(b, Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a < b;
}
} // namespace

TKBatchRunner::TKBatchRunner()
  : DefaultExt(QStringLiteral("mdb"))
  , IniSection(QStringLiteral("Lithova batch processing"))
{
}

// The server test comes first because such a name would fail the existence test below. The
// extension is compared exactly: "job.ini" is read as a job, while an existing "job.INI" is
// processed as a project file.
void TKBatchRunner::RunBatch(const QString& argument)
{
  const QFileInfo info(argument);
  // A project on a database server is processed as it is named; it is no local file.
  if (IsDatabaseServerName(argument))
  {
    ProcessServerBatchFile(TrimText(argument));
    return;
  }
  if (!argument.isEmpty() && !info.exists())
  {
    FExitCode = MissingArgumentExitCode(argument);
    return;
  }
  if (argument.isEmpty() || info.isDir())
    RunBatchOnFolder(argument);
  else if (info.suffix() == QLatin1String("ini"))
    RunBatchFromIni(argument);
  else
    ProcessSingleBatchFile(argument);
}

// "job.ini" gives -1; "job.INI" and "plant.qvx" give -2.
int TKBatchRunner::MissingArgumentExitCode(const QString& argument)
{
  return QFileInfo(argument).suffix() == QLatin1String("ini") ? BatchIniMissing : BatchArgumentMissing;
}

void TKBatchRunner::RunBatchOnFolder(const QString& folder)
{
  QString root = ExcludeTrailingSeparator(folder);
  bool recursive = true;
  if (root.isEmpty())
  {
    // A missing AskFolder counts as a cancelled question. The exit code is left as it is, so only
    // Cancelled() tells the caller that nothing ran.
    if (!AskFolder || !AskFolder(root, recursive))
    {
      FCancelled = true;
      return;
    }
    root = ExcludeTrailingSeparator(root);
  }
  RunBatchLoop(root, QStringLiteral("*.") + DefaultExt, QLatin1String(BatchLogFileName), recursive);
}

bool TKBatchRunner::ReadBatchIni(const QString& iniFileName, QString& path, QString& logFile, QString& fileSpec,
                                 QString& inputFileName)
{
  path.clear();
  logFile.clear();
  fileSpec.clear();
  inputFileName.clear();
  if (!QFileInfo(iniFileName).isFile())
    return false;
  const TKIniFile ini(iniFileName);
  path = ini.ReadString(IniSection, QStringLiteral("path"), QString());
  fileSpec = ini.ReadString(IniSection, QStringLiteral("filespec"), QStringLiteral("*.qvx"));
  inputFileName = ini.ReadString(IniSection, QStringLiteral("InputFileName"), QString());
  logFile = ini.ReadString(IniSection, QStringLiteral("logfile"), QString());
  // Read as every job names them; this program shows no progress window and always writes.
  ini.ReadBool(IniSection, QStringLiteral("progressdialog"), true);
  ini.ReadBool(IniSection, QStringLiteral("Write Output"), true);
  // Kept in the runner for RunLoop, which opens the batch log after the run when this is set. A
  // folder run that reads no ini keeps the initial False and opens nothing.
  FShowLogFile = ini.ReadBool(IniSection, QStringLiteral("Show Logfile"), true);
  return true;
}

// "path" has priority: when it is given, InputFileName is not looked at, even if the folder is
// missing. Relative names are resolved against the current folder, not the folder of the ini.
void TKBatchRunner::RunBatchFromIni(const QString& iniFileName)
{
  QString path;
  QString logFile;
  QString fileSpec;
  QString inputFileName;
  if (!ReadBatchIni(InCurrentFolder(iniFileName), path, logFile, fileSpec, inputFileName))
  {
    FExitCode = BatchIniMissing;
    return;
  }
  const bool recursive =
    TKIniFile(InCurrentFolder(iniFileName)).ReadBool(IniSection, QStringLiteral("recursive"), false);
  if (!path.isEmpty())
  {
    path = InCurrentFolder(path);
    if (QFileInfo(path).isDir())
      RunBatchLoop(path, fileSpec, logFile, recursive);
    else
      FExitCode = BatchIniFolderMissing;
    return;
  }
  QString input = inputFileName;
  // An input file that is not found under its given name is looked for by its bare name in the
  // current folder: "/old/place/a.qvx" becomes "a.qvx" there.
  if (!input.isEmpty() && !QFileInfo::exists(input))
    input = QDir::current().absoluteFilePath(QFileInfo(input).fileName());
  if (!input.isEmpty() && QFileInfo(input).isFile())
    ProcessSingleBatchFile(input);
  else
    FExitCode = BatchIniInputFileMissing;
}

void TKBatchRunner::RunBatchLoop(const QString& folder, const QString& mask, const QString& logFile, bool recursive)
{
  // As a wildcard "*.*" demands a dot and would pass over a name such as "README". The expression
  // is anchored, so "*.mdb" does not match "a.mdb.bak".
  const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
  const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern));
  RunLoop(folder, [&expression](const QString& name) { return expression.match(name).hasMatch(); }, logFile,
          recursive);
}

// The name is compared as plain text, not as a wildcard, so a file called "a[1].qvx" finds itself.
// A file that does not exist would match nothing and the run would end without an error, which is
// why the callers test for it first.
void TKBatchRunner::ProcessSingleBatchFile(const QString& fileName)
{
  const QFileInfo info(InCurrentFolder(fileName));
  const QString name = info.fileName();
  RunLoop(info.absolutePath(), [&name](const QString& entry) { return entry == name; }, QString(), false);
}

// "host:/data/plant.fdb" is cut after the first colon and reduced to "plant.fdb", so the error log
// is "plant.error.log" in the current folder. The processor still gets the whole server name.
void TKBatchRunner::ProcessServerBatchFile(const QString& name)
{
  FBatchFiles = {name};
  // The logs of a project on a server are kept in the current folder, under its base name.
  const QString local = QDir::current().absoluteFilePath(QFileInfo(name.mid(name.indexOf(QLatin1Char(':')) + 1)).fileName());
  QStringList batchLog;
  ProcessBatchEntry(name, local, QString(), batchLog);
}

// The error log is named before the processor runs, so that errors logged during processing reach
// this file's log. The exception ends here, which lets RunLoop go on with the next file.
void TKBatchRunner::ProcessBatchEntry(const QString& name, const QString& entry, const QString& logFile,
                                      QStringList& batchLog)
{
  const QString errorLog = WithExtension(entry, QLatin1String(ErrorLogExtension));
  if (SetErrorLogFileName)
    SetErrorLogFileName(errorLog);
  try
  {
    if (ProcessBatchFile)
      ProcessBatchFile(name);
  }
  catch (const std::exception& e)
  {
    const QString line = QStringLiteral("Error while batchprocessing \"%1\". Error: \"%2\"")
                           .arg(QFileInfo(entry).fileName(), ExceptionMessage(e));
    batchLog.append(line);
    if (logFile.isEmpty())
    {
      // One file without a batch log: the caller learns of the failure from the exit code,
      // standard error and the file's error log.
      std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
      AppendExceptionToErrorLog(errorLog, e);
      FExitCode = BatchRunFailed;
    }
  }
  // Asked after success and failure alike, so a failed file gets its setup messages too.
  const QStringList messages = SetupMessages ? SetupMessages() : QStringList();
  if (!messages.isEmpty())
    AppendLinesToFile(WithExtension(entry, QLatin1String(SetupErrorExtension)), QStringLiteral("Setup"), messages);
}

// The list is complete and sorted before the first file is processed, so files created by the run
// are not picked up. Matching entries may also be folders, since the listing takes all kinds of
// entries.
void TKBatchRunner::RunLoop(const QString& folder, const TMatcher& matches, const QString& logFile, bool recursive)
{
  // Must be created before setCurrent, as it remembers the folder that is current at this moment.
  const TKCurrentFolderGuard restore;
  if (!QDir::setCurrent(ExcludeTrailingSeparator(folder)))
    return;
  // Read back after the change, so a relative folder becomes an absolute root that stays valid
  // while the loop changes folders.
  const QString root = QDir::currentPath();
  QStringList folders;
  if (recursive)
    ListFoldersRecursive(root, folders);
  else
    folders.append(root);

  FBatchFiles.clear();
  for (const QString& dir : folders)
  {
    const QDir d(dir);
    if (!d.exists())
      continue;
    const QStringList names =
      d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : names)
      if (matches(name))
        FBatchFiles.append(d.filePath(name));
  }
  std::sort(FBatchFiles.begin(), FBatchFiles.end(), LessIgnoringAsciiCase);

  QStringList batchLog;
  for (const QString& entry : std::as_const(FBatchFiles))
  {
    if (StopRequested && StopRequested())
      break;
    const QFileInfo info(entry);
    QDir::setCurrent(info.absolutePath());
    // The full name: a relative one cannot be checked or mapped (Firebird projects are
    // found through the "Database.dir" above them).
    ProcessBatchEntry(info.absoluteFilePath(), entry, logFile, batchLog);
  }

  if (!batchLog.isEmpty() && !logFile.isEmpty())
  {
    // Resolved against the root, because the current folder is by now that of the last processed
    // file. The log is also written when StopRequested ended the loop early.
    const QString logName = QDir(root).absoluteFilePath(logFile);
    WriteTextFileLines(logName, batchLog);
    if (FShowLogFile && HasGlobalLauncher())
      GlobalLauncher().OpenFile(logName);
  }
}

// For the prefix "Setup" and the lines A and B it appends an empty line, "Setup: A" and "Setup:
// B". The leading line break separates the block from that of an earlier run.
bool TKBatchRunner::AppendLinesToFile(const QString& fileName, const QString& prefix, const QStringList& lines)
{
  if (!CheckFileWritableOrShowError(fileName))
    return false;
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
    return false;
  QByteArray text("\r\n");
  for (const QString& line : lines)
    text += (prefix + QStringLiteral(": ") + line).toUtf8() + "\r\n";
  return file.write(text) == text.size();
}

void AppendExceptionToErrorLog(const QString& fileName, const std::exception& e)
{
  if (fileName.isEmpty())
    return;
  QStringList lines;
  // The file is written anew as a whole, so its earlier lines are read first; otherwise each
  // exception would replace the ones before it.
  if (QFileInfo(fileName).isFile())
    lines = ReadTextFileLines(fileName);
  lines.append(QStringLiteral("Exception(%1): %2").arg(ExceptionClassName(e), ExceptionMessage(e)));
  WriteTextFileLines(fileName, lines);
}

// Decided from the text of the argument alone: "runs/a.qvx" gives "runs/<product>.error.log", and
// "a.qvx" the bare log name.
QString InitialErrorLogFileName(const QString& argument, const QString& productName)
{
  const QString name = productName + QLatin1String(ErrorLogExtension);
  // A server name has no folder here: its run starts in the current one.
  if (argument.isEmpty() || !argument.contains(QLatin1Char('/')) || IsDatabaseServerName(argument))
    return name;
  return QDir(QFileInfo(argument).path()).filePath(name);
}

// Returns at once without waiting for input, so a question asked during processing cannot stall
// the run.
TKMsgButton TKBatchMessageResponder::Respond(const TKMessageRequest& request)
{
  std::fprintf(stderr, "%s\n", request.Msg.toLocal8Bit().constData());
  return DefaultMessageButton(EffectiveMessageButtons(request.Buttons));
}
