#pragma once
// Batch mode without windows: every project file of a folder (and its sub-folders), the
// folder or single file an ini job names, or one file is handed to the processor in turn.
// A file that fails is written to the batch log and the run goes on; a job that cannot be
// found ends with an exit code the runner keeps. The main window supplies the processor
// (open, save, close), the folder question and where exceptions are logged.

#include "KnMessageDlg.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

// The exit codes of a batch run (0 otherwise).
inline constexpr int BatchIniMissing = -1;
inline constexpr int BatchArgumentMissing = -2;
inline constexpr int BatchIniFolderMissing = -3;
inline constexpr int BatchRunFailed = -4;
inline constexpr int BatchIniInputFileMissing = -5;

inline constexpr const char* BatchLogFileName = "Batchlog.txt";
inline constexpr const char* ErrorLogExtension = ".error.log";
inline constexpr const char* SetupErrorExtension = ".err";

class TKBatchRunner
{
public:
  // Processes one file, named with its full path; its folder is the current one.
  using TFileProcessor = std::function<void(const QString& fileName)>;
  // Asks for the folder to process; False when the user cancels.
  using TFolderAsker = std::function<bool(QString& folder, bool& recursive)>;

  TKBatchRunner();

  TFileProcessor ProcessBatchFile;
  TFolderAsker AskFolder;
  // True once the run must stop (the program was asked to end): no further file is begun.
  std::function<bool()> StopRequested;
  // The installation messages of this run, copied beside every processed file.
  std::function<QStringList()> SetupMessages;
  // Told the error log's name before each file.
  std::function<void(const QString& fileName)> SetErrorLogFileName;
  // The open dialog's default extension: a folder run takes "*." + it.
  QString DefaultExt;
  // "<product> batch processing": the section of a job ini.
  QString IniSection;

  // An ini (extension exactly ".ini"), a folder (empty: asked for) or one file. A name
  // that does not exist ends with MissingArgumentExitCode.
  void RunBatch(const QString& argument);
  // BatchIniMissing for a job ini (extension exactly ".ini") that does not exist, else
  // BatchArgumentMissing.
  static int MissingArgumentExitCode(const QString& argument);
  void RunBatchOnFolder(const QString& folder);
  void RunBatchFromIni(const QString& iniFileName);
  // Every entry of Folder (and, with Recursive, its sub-folders) whose name matches Mask
  // (case-sensitive; "*.*" is "*"), in the order of the full names ignoring ASCII case.
  void RunBatchLoop(const QString& folder, const QString& mask, const QString& logFile, bool recursive);
  // False when the ini does not exist; the values are then empty.
  bool ReadBatchIni(const QString& iniFileName, QString& path, QString& logFile, QString& fileSpec,
                    QString& inputFileName);
  // Only the file itself, without batch log: a failure is written to standard error and
  // the file's error log, and ends the run with BatchRunFailed.
  void ProcessSingleBatchFile(const QString& fileName);
  // An empty line, then Prefix + ": " + line for each line, appended (the file is created
  // when missing); False when the file's folder cannot be written.
  static bool AppendLinesToFile(const QString& fileName, const QString& prefix, const QStringList& lines);

  // Cancelled by the folder question: nothing was processed.
  bool Cancelled() const { return FCancelled; }
  int ExitCode() const { return FExitCode; }
  void SetExitCode(int code) { FExitCode = code; }
  const QStringList& BatchFiles() const { return FBatchFiles; }

private:
  using TMatcher = std::function<bool(const QString& name)>;
  void RunLoop(const QString& folder, const TMatcher& matches, const QString& logFile, bool recursive);
  // A project on a database server ("host:/path"): handed to the processor as it is named.
  void ProcessServerBatchFile(const QString& name);
  // Processes one file, Name as the project is opened, Entry as its logs are named (the error
  // log, the setup messages); a failure goes to BatchLog, and without a batch log (LogFile
  // empty) to standard error, the file's error log and the exit code.
  void ProcessBatchEntry(const QString& name, const QString& entry, const QString& logFile, QStringList& batchLog);

  QStringList FBatchFiles;
  bool FShowLogFile = false;
  bool FCancelled = false;
  int FExitCode = 0;
};

// Adds "Exception(<class>): <message>" to the error log; nothing when FileName is empty.
void AppendExceptionToErrorLog(const QString& fileName, const std::exception& e);
// The error log before the first file: "<product>.error.log" in the argument's folder, or in
// the current folder when the argument has no folder part or is empty.
QString InitialErrorLogFileName(const QString& argument, const QString& productName);

// Batch runs with a hidden window never wait: each message goes to standard error and is
// answered with its default button.
class TKBatchMessageResponder : public TKMessageResponder
{
public:
  TKMsgButton Respond(const TKMessageRequest& request) override;
};
