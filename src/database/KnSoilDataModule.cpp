#include "KnSoilDataModule.h"

#include "KnDatabaseUtils.h"
#include "KnFirebirdClient.h"
#include "KnFileUtils.h"
#include "KnGlobals.h"
#include "KnJetDialect.h"
#include "KnNativeStatement.h"
#include "KnQuery.h"
#include "KnSoilDataModulePooledQuery.h"
#include "KnSoilDataModuleScripts.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char* const DatabaseNameText = "QRLithova";
const char* const RequiredVersionText = "1.0.0.0";
const char* const LogFileNameText = "KnQRSoilDatabase.log";

// Engine messages that mean a missing file or table: Jet's wording and that of the two
// engines in use here.
bool SpeaksOfMissingFileOrTable(const QString& line)
{
  static const char* const markers[] = {"exist", "not find", "no such table", "unable to open database file",
    "Table unknown", "No such file or directory"};
  for (const char* marker : markers)
    if (line.contains(QLatin1String(marker)))
      return true;
  return false;
}

QString QuotedStr(const QString& text)
{
  QString quoted = text;
  quoted.replace(u'\'', QStringLiteral("''"));
  return u'\'' + quoted + u'\'';
}

std::unique_ptr<TKSoilDataModule> GSoilDataModule;

const char* const WorkingFolderPrefix = "LV";
const char* const OwnerFileName = "owner.pid";

// True while a process of that id exists (also one of another user, which may not be
// signalled).
bool ProcessExists(qint64 pid)
{
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
    return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The process id a working folder records; 0 when it records none.
qint64 RecordedOwner(const QString& folder)
{
  QFile file(folder + QLatin1String(OwnerFileName));
  if (!file.open(QIODevice::ReadOnly))
    return 0;
  bool ok = false;
  const qint64 pid = QString::fromLatin1(file.read(32)).trimmed().toLongLong(&ok);
  return ok ? pid : 0;
}

// The machine's Firebird data folder, as the program globals hold it (empty before
// start-up, as in tests without it).
QString InterbaseDataFolder()
{
  return HasAppGlobals() ? AppGlobals().InterbaseDataFolder() : QString();
}

// A hidden name beside FileName, with Suffix, that no file has yet. It records the building
// machine and process, so a file left by one that was killed can be told from one being
// built, also on a folder that several machines share.
QString BuildingNameBeside(const QString& fileName, const QString& suffix)
{
  const QFileInfo info(fileName);
  for (;;)
  {
    // Joined, not formatted: a '%' in the project's name stays what it is.
    const QString name = info.dir().filePath(
      u'.' + info.completeBaseName() + QStringLiteral("-new-m") + BuildingMachineTag() + u'-' +
      QString::number(QCoreApplication::applicationPid()) + u'-' +
      QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')) + u'.' + suffix);
    if (!QFileInfo(name).exists() && !QFileInfo(name).isSymLink())
      return name;
  }
}

// A building file (or its journal) left behind: one of this machine whose recorded process
// is gone, or any that nothing has written for an hour. A process number alone (the older
// forms) may be another machine's, on a shared folder: only the hour counts for those.
bool IsLeftoverBuildingFile(const QString& name, const struct stat& st)
{
  static const QRegularExpression pattern(
    QStringLiteral("^\\..*-new-(?:m([0-9a-f]{8})-(\\d{1,10})-|(?:\\d{1,10}-)?)[0-9a-f]{8}\\.(?:mdb|gdb|fdb)(?:-journal)?$"),
    QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = pattern.match(name);
  if (!match.hasMatch())
    return false;
  if (QDateTime::fromSecsSinceEpoch(st.st_mtime).secsTo(QDateTime::currentDateTime()) > 3600)
    return true;
  if (match.captured(1).compare(BuildingMachineTag(), Qt::CaseInsensitive) != 0)
    return false;
  const qint64 owner = match.captured(2).toLongLong();
  return owner != QCoreApplication::applicationPid() && !ProcessExists(owner);
}

// The file a project name stands for: a symbolic link is followed to its target, so a new
// database replaces the target and the link stays a link.
QString ReplacedFileOf(const QString& fileName)
{
  const QFileInfo info(fileName);
  if (!info.isSymLink())
    return fileName;
  const QString target = info.canonicalFilePath();
  if (target.isEmpty())
    throw EDataModuleError(
      QStringLiteral("%1 is a symbolic link to a file that does not exist; it is left as it is.").arg(fileName));
  if (!QFileInfo(target).isFile())
    throw EDataModuleError(QStringLiteral("%1 is a symbolic link to %2, which is not a file.").arg(fileName, target));
  return target;
}

// A building file that did not become the project goes with its journal.
void RemoveBuildingFile(const QString& building)
{
  QFile::remove(building);
  QFile::remove(building + QStringLiteral("-journal"));
}

// Gives the new database Building the mode and group of the file it replaces.
void TakeOverProjectAccess(const QString& building, const QString& replaced)
{
  const int fd = ::open(QFile::encodeName(building).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return; // not a local file (a server made it): the server decides who may use it
  try
  {
    TakeOverFileAccess(fd, replaced);
  }
  catch (...)
  {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

// Holds an existing project file while a new database is built to replace it: refused when
// another program has the file open.
class TKReplaceClaim
{
public:
  TKReplaceClaim() = default;
  ~TKReplaceClaim() { Release(); }
  TKReplaceClaim(const TKReplaceClaim&) = delete;
  TKReplaceClaim& operator=(const TKReplaceClaim&) = delete;

  void Claim(TKConnectionType kind, const QString& fileName, const QString& engineName, const TKDatabaseLogin& login)
  {
    if (kind == ctAccess)
    {
      if (!FLock.Acquire(fileName, true))
        throw EDatabaseError(ProjectOpenElsewhereText);
      return;
    }
    FConnectionName = QStringLiteral("lithova-replace-claim-%1").arg(++Count);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), FConnectionName);
    db.setDatabaseName(engineName);
    db.setUserName(login.UserName);
    db.setPassword(login.Password);
    db.setConnectOptions(FirebirdConnectOptions());
    if (!OpenFirebirdDatabase(db))
    {
      if (IsFirebirdDatabaseOpenElsewhere(engineName, login.UserName, login.Password))
        throw EDatabaseError(ProjectOpenElsewhereText);
      // Not a database the engine can open: nothing has it open, so it may be replaced.
      return;
    }
    // A server lets many programs attach: any other user's attachment means it is open.
    const QVariant others = RunScalar(db, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                                         "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                                         "AND MON$SYSTEM_FLAG = 0"));
    if (others.toLongLong() > 0)
      throw EDatabaseError(ProjectOpenElsewhereText);
  }

  void Release()
  {
    FLock.Release();
    if (FConnectionName.isEmpty())
      return;
    QSqlDatabase::database(FConnectionName, false).close();
    QSqlDatabase::removeDatabase(FConnectionName);
    FConnectionName.clear();
  }

private:
  static inline int Count = 0;
  TKFileUseLock FLock;
  QString FConnectionName;
};


// Copies the project into a new building file (for an update or Save As), which no one else
// may open meanwhile. CopyFor says what the copy is for in its failure ("for the update").
void CopyToBuildingFile(const QString& source, const QString& building, const QString& copyFor)
{
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly))
    throw EDataModuleError(QStringLiteral("The project could not be read: %1.").arg(in.errorString()));
  const int fd = ::open(QFile::encodeName(building).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    throw EDataModuleError(CopyFailureText(errno, copyFor));
  // Written straight to the file, so that the error of the write that failed is the one told.
  struct TKClosing
  {
    int Fd;
    ~TKClosing() { ::close(Fd); }
  } closing{fd};
  while (!in.atEnd())
  {
    const QByteArray block = in.read(1 << 20);
    if (block.isEmpty() && in.error() != QFileDevice::NoError)
      throw EDataModuleError(QStringLiteral("The project could not be read: %1.").arg(in.errorString()));
    for (qsizetype written = 0; written < block.size();)
    {
      const ssize_t count = ::write(fd, block.constData() + written, size_t(block.size() - written));
      if (count < 0 && errno == EINTR)
        continue;
      if (count <= 0)
        throw EDataModuleError(CopyFailureText(count < 0 ? errno : ENOSPC, copyFor));
      written += count;
    }
  }
  if (::fsync(fd) != 0)
    throw EDataModuleError(CopyFailureText(errno, copyFor));
}

// Text that names the hidden copy Building as the Project it stands for, in every form the
// engine or the system may give its name: the user knows only the project.
QString NamingProject(QString text, const QString& building, const QString& project)
{
  const QFileInfo copy(building);
  const QString realFolder = QFileInfo(copy.absolutePath()).canonicalFilePath();
  text.replace(MapDatabasePath(building), MapDatabasePath(project));
  text.replace(building, project);
  if (!realFolder.isEmpty())
    text.replace(QDir(realFolder).filePath(copy.fileName()), project);
  return text.replace(copy.fileName(), QFileInfo(project).fileName());
}

// Makes what was written to a file (or a folder's entries) durable before the next step
// relies on it.
void SyncFile(const QString& name)
{
  const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}
} // namespace

QString CopyFailureText(int systemError, const QString& copyFor)
{
  const QString reason = systemError == ENOSPC || systemError == EDQUOT
                           ? QStringLiteral("the disk is full")
                           : QString::fromLocal8Bit(strerror(systemError));
  const QString what = copyFor.isEmpty() ? QStringLiteral("copied") : QStringLiteral("copied ") + copyFor;
  return QStringLiteral("The project could not be %1: %2.").arg(what, reason);
}

QString BuildingMachineTag()
{
  static const QString tag = [] {
    QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty())
      id = QSysInfo::machineHostName().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(8));
  }();
  return tag;
}

// --- Life cycle ---------------------------------------------------------------------------

TKSoilDataModule::TKSoilDataModule()
  : FConnection(std::make_unique<TKConnection>())
{
  Construct();
}

TKSoilDataModule::TKSoilDataModule(const TKConnectionDrivers& drivers)
  : FConnection(std::make_unique<TKConnection>(drivers))
{
  Construct();
}

void TKSoilDataModule::Construct()
{
  FPreparedStatements = std::make_unique<TKPreparedStatements>();
  FConnection->SetConnectionType(ctAccess);
  FConnection->SetLoginPrompt(false);
  // A program that was killed left its folder behind; the next start clears such folders.
  RemoveLeftoverWorkingFolders(QDir::tempPath());
  FWorkingDir = std::make_unique<QTemporaryDir>(
    QDir::tempPath() + u'/' + QLatin1String(WorkingFolderPrefix) + QStringLiteral("XXXXXX"));
  if (!FWorkingDir->isValid())
    throw EDataModuleError(QStringLiteral("Cannot create a working folder: %1").arg(FWorkingDir->errorString()));
  FWorkingFolder = IncludeTrailingSeparator(FWorkingDir->path());
  QFile owner(FWorkingFolder + QLatin1String(OwnerFileName));
  if (owner.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    owner.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
  if (QCoreApplication::instance())
    FProgramFolder = QCoreApplication::applicationDirPath();
}

TKSoilDataModule::~TKSoilDataModule()
{
  // The working folder goes with its log; the queries go before the connection.
  FWorkingDir.reset();
  FQueryPool.clear();
  FPreparedStatements.reset();
  FConnection.reset();
}

int TKSoilDataModule::RemoveLeftoverWorkingFolders(const QString& tempFolder)
{
  int removed = 0;
  const QDir temp(tempFolder);
  const QString pattern = QLatin1String(WorkingFolderPrefix) + QStringLiteral("??????");
  for (const QString& name : temp.entryList({pattern}, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
  {
    const QString folder = temp.absoluteFilePath(name);
    // Only real folders of this user: a link is never followed, another user's folder is
    // never touched.
    struct stat st = {};
    if (lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
      continue;
    // A folder that records no owner may be one being made this moment: it stays.
    const qint64 owner = RecordedOwner(IncludeTrailingSeparator(folder));
    if (owner == 0 || owner == QCoreApplication::applicationPid() || ProcessExists(owner))
      continue;
    if (QDir(folder).removeRecursively())
      ++removed;
  }
  return removed;
}

int TKSoilDataModule::RemoveLeftoverBuildingFiles(const QString& folder)
{
  int removed = 0;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral(".*-new-*")}, QDir::Files | QDir::Hidden | QDir::System))
  {
    const QByteArray path = QFile::encodeName(dir.absoluteFilePath(name));
    // Only this user's own files: a link is never followed, another user's file never touched.
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    if (IsLeftoverBuildingFile(name, st) && ::unlink(path.constData()) == 0)
      ++removed;
  }
  return removed;
}

void TKSoilDataModule::CreateModule(std::unique_ptr<TKSoilDataModule>& module)
{
  module = std::make_unique<TKSoilDataModule>();
}

void TKSoilDataModule::FreeModule(std::unique_ptr<TKSoilDataModule>& module)
{
  module.reset();
}

QString TKSoilDataModule::GetDatabaseName() const
{
  return QString::fromLatin1(DatabaseNameText);
}

QString TKSoilDataModule::GetRequiredVersion() const
{
  return QString::fromLatin1(RequiredVersionText);
}

void TKSoilDataModule::AddDatabaseNames(QStringList& strings)
{
  strings.append(GetDatabaseName());
}

void TKSoilDataModule::AddRequiredVersions(QStringList& strings)
{
  strings.append(GetRequiredVersion());
}

QString TKSoilDataModule::LogFileName() const
{
  return FWorkingFolder + QLatin1String(LogFileNameText);
}

void TKSoilDataModule::SetInterbaseLogin(const QString& userName, const QString& password)
{
  FInterbaseUserName = userName;
  FInterbasePassword = password;
}

QStringList TKSoilDataModule::CreateInterbaseQuery()
{
  return CreateInterbaseScriptLines();
}

QStringList TKSoilDataModule::CreateAccessQuery()
{
  return CreateAccessScriptLines();
}

// --- Log ------------------------------------------------------------------------------------

QString TKSoilDataModule::FormatLogDateTime(const QDateTime& moment)
{
  const QLocale locale = QLocale::system();
  QString text = locale.toString(moment.date(), QLocale::ShortFormat);
  if (moment.time() != QTime(0, 0))
  {
    // The long time without its zone ("t"), as the log has always shown it.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    text += u' ' + locale.toString(moment.time(), TrimText(format));
  }
  return text;
}

void TKSoilDataModule::LogAndRaise(const QString& rawMessage)
{
  QString message = rawMessage;
  // A server that stopped answering broke whatever statement was waiting on it: the user is
  // told that, not the engine's words for a cut connection (a save has said so already).
  const QString server =
    FConnection->ConnectionType() == ctInterbase ? FirebirdServerOf(FConnection->GetDatabaseName()) : QString();
  if (!server.isEmpty() && !message.contains(ServerNoAnswerText(server, true)) &&
      (TakeFirebirdServerStopped(server) || message.contains(ServerNoAnswerText(server, false))))
    message = ServerNoAnswerText(server, false);
  // A right the server refuses is told with the user it refused it to.
  if (FDatabaseKind == ctInterbase && message.contains(QLatin1String("no permission for")))
    message += QStringLiteral(" (user \"%1\"; the project's owner or the server's administrator can grant the right)")
                 .arg(ResolveDatabaseLogin(FInterbaseUserName, FInterbasePassword).UserName);
  const QString line = FormatLogDateTime(QDateTime::currentDateTime()) + QStringLiteral("  ") + message;
  try
  {
    QStringList lines;
    if (QFileInfo::exists(LogFileName()))
      lines = ReadTextFileLines(LogFileName());
    lines.append(line);
    if (SpeaksOfMissingFileOrTable(line))
      lines.append(QStringLiteral("You probably selected a non %1 database or an old database with the wrong format.")
                     .arg(GetDatabaseName()));
    WriteTextFileLines(LogFileName(), lines);
  }
  catch (const std::exception&)
  {
    // A log that cannot be written must not hide the error being reported.
  }
  throw EDataModuleError(UserTextOfLoggedFailure(message));
}

QString UserTextOfLoggedFailure(const QString& logged)
{
  // A step name is one CamelCase word, a file it worked on may follow in brackets.
  static const QRegularExpression step(QStringLiteral("^([A-Z][a-z]+[A-Z][A-Za-z]*)(?: \\(([^)]*)\\))?: "));
  const QRegularExpressionMatch match = step.match(logged);
  if (!match.hasMatch())
    return logged;
  const QString name = match.captured(1);
  const QString detail = TrimText(logged.mid(match.capturedLength(0)));
  const auto startsWith = [&name](std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
      if (name.startsWith(QLatin1String(prefix)))
        return true;
    return false;
  };
  QString what;
  if (startsWith({"InitSQLConnection", "TestConnection", "Open"}))
    what = QStringLiteral("The project database could not be opened.");
  else if (startsWith({"Create", "GrantToEveryUser"}))
    what = QStringLiteral("The project database could not be created.");
  else if (startsWith({"RunUpdateScript", "UpdateDatabase", "FindUpdateScripts"}))
    what = match.captured(2).isEmpty()
             ? QStringLiteral("The project database could not be updated.")
             : QStringLiteral("The project database could not be updated with %1.").arg(match.captured(2));
  else if (startsWith({"Read", "Find"}))
    what = QStringLiteral("The project database could not be read.");
  else if (startsWith({"Write", "Delete", "Save", "Ensure", "Insert", "Update"}))
    what = QStringLiteral("The project could not be saved.");
  else
    what = QStringLiteral("The project database reported an error.");
  return detail.isEmpty() ? what : what + u'\n' + detail;
}

void TKSoilDataModule::ResetLog()
{
  if (QFileInfo::exists(LogFileName()))
    QFile::remove(LogFileName());
}

// --- Queries --------------------------------------------------------------------------------

TKQuery& TKSoilDataModule::GetQuery()
{
  for (const std::unique_ptr<TKQuery>& query : FQueryPool)
    if (!query->GetActive() && !query->Busy())
    {
      query->SQL().clear();
      query->SetBusy(true);
      return *query;
    }
  auto query = std::make_unique<TKQuery>();
  query->SetConnection(FConnection.get());
  // Marked busy at once, so it is never handed out twice.
  query->SetBusy(true);
  FQueryPool.push_back(std::move(query));
  return *FQueryPool.back();
}

void TKSoilDataModule::RunStatementHook(const TKQuery& query)
{
  if (FStatementHook)
    FStatementHook(query.SQL().join(u'\n'));
}

void TKSoilDataModule::OpenQuery(TKQuery& query)
{
  RunStatementHook(query);
  query.Open();
}

int TKSoilDataModule::ExecQuery(TKQuery& query)
{
  RunStatementHook(query);
  const int rows = query.ExecSQL();
  // ExecSQL leaves the query closed but handed out; keep it so until its user closes it.
  query.SetBusy(true);
  return rows;
}

// --- Connection -----------------------------------------------------------------------------

void TKSoilDataModule::SetDatabaseFile(const QString& fileName)
{
  // Another file must never be served by the connection that is open to the old one.
  if (fileName != FDatabaseFileName)
    Disconnect();
  // Only the project just made may be dropped again, and only while it is the one in use.
  if (!fileName.isEmpty() && fileName != FUnsavedServerProject)
    FUnsavedServerProject.clear();
  FDatabaseFileName = fileName;
  if (IsAccessDatabaseFile(fileName))
    FDatabaseKind = ctAccess;
  else if (IsInterbaseDatabaseFile(fileName))
    FDatabaseKind = ctInterbase;
}

void TKSoilDataModule::InitSQLConnection()
{
  if (FConnection->GetConnected())
    return;
  const QString name = MapDatabasePath(FDatabaseFileName);
  try
  {
    if (!FConnection->GetConnected())
    {
      const auto kind = static_cast<TKConnectionType>(FDatabaseKind);
      const TKDatabaseLogin login = ResolveDatabaseLogin(FInterbaseUserName, FInterbasePassword);
      if (!FConnection->Connect(kind, name, login.UserName, login.Password))
        throw EDataModuleError(QStringLiteral("The database engine for %1 files is not available.")
                                 .arg(kind == ctAccess ? QStringLiteral("Access") : QStringLiteral("Interbase")));
      FConnection->SetConnected(true);
    }
  }
  catch (const std::exception& e)
  {
    QString text = ExceptionMessage(e);
    // A path that "Database.dir" gave, which the engine cannot open, is told as that.
    if (name != TrimText(FDatabaseFileName) && text.contains(QLatin1String("I/O error")))
      text = QStringLiteral("The database engine cannot reach %1, the path that the \"%2\" file gives for %3.\n%4")
               .arg(QuotedStr(name), DatabaseDirFileName, QuotedStr(FDatabaseFileName), text);
    LogAndRaise(QStringLiteral("InitSQLConnection: ") + text);
  }
}

void TKSoilDataModule::Disconnect()
{
  // A connection of the Access kind closes only once no statement of its own is left.
  FPreparedStatements->Clear();
  FConnection->Disconnect();
}

int TKSoilDataModule::PreparedStatementCount() const
{
  return FPreparedStatements->Count();
}

void TKSoilDataModule::TestConnection()
{
  if (!IsAccessDatabaseFile(FDatabaseFileName) && !IsInterbaseDatabaseFile(FDatabaseFileName))
    LogAndRaise(QStringLiteral("No suitable database selected."));
  InitSQLConnection();
}

void TKSoilDataModule::ShowFolderError(const QString& fileName)
{
  const QString folder = QuotedStr(IncludeTrailingSeparator(QFileInfo(fileName).absolutePath()));
  const QString dataFolder = InterbaseDataFolder();
  const QString marked = QStringLiteral("a folder that holds a \"%1\" file").arg(DatabaseDirFileName);
  const QString place = !dataFolder.isEmpty() && QFileInfo(dataFolder).isDir()
                          ? QStringLiteral("%1 or %2").arg(QuotedStr(dataFolder), marked)
                          : marked;
  // The user must learn what makes a folder usable, not only that this one is not.
  LogAndRaise(QStringLiteral("Folder %1 cannot be used.\rPlease save your project database in %2, or a subfolder of "
                             "it. An empty \"%3\" (a plain file owned by you or by root, writable by nobody else) "
                             "is enough for the program's own engine; on a share that a Firebird server serves, it "
                             "stands at the share's root and its first line is the server's path to that root.")
                .arg(folder, place, DatabaseDirFileName));
}

bool TKSoilDataModule::OpenDatabase(const QString& givenName)
{
  // The folder rules and the engine need the whole path of a file named from the current folder.
  const QString fileName = AbsoluteDatabasePath(givenName);
  if (IsInterbaseDatabaseFile(fileName))
  {
    // A server name reaches its server directly; only local paths need a mapping folder.
    if (!IsDatabaseServerName(fileName) && !HasDatabaseDirFile(fileName))
      ShowFolderError(fileName);
  }
  else if (!IsAccessDatabaseFile(fileName))
    throw EKError(QStringLiteral("Unable to open database file \"%1\"").arg(fileName));
  RemoveLeftoverBuildingFiles(QFileInfo(fileName).absolutePath());
  ResetLog();
  QString reason;
  if (!CanWriteFile(fileName, reason))
  {
    if (reason.isEmpty())
      reason = QStringLiteral("The folder of the file cannot be written.");
  }
  else
  {
    reason.clear();
    // A local Firebird file is looked at before the engine attaches it: attaching writes to it.
    // Its pages are looked at only where the program's own engine attaches it: a server writes
    // its files at any time, and they are read here through a share.
    if (IsInterbaseDatabaseFile(fileName) && !IsDatabaseServerName(fileName))
    {
      const QString damage = FirebirdFileDamage(fileName, !IsDatabaseServerName(MapDatabasePath(fileName)));
      if (!damage.isEmpty())
        LogAndRaise(QStringLiteral("In trying to open this database (%1) the following error occured:\r\r%2")
                      .arg(fileName, DamagedFileText(fileName, damage)));
    }
    SetDatabaseFile(fileName);
    TestConnection();
    // A damaged file is refused before anything could write to it.
    reason = AccessProjectDamage();
    if (!reason.isEmpty())
      Disconnect();
    else
    {
      GrantToEveryUserWhenNoneGranted();
      // A project that records the required version but lacks a table the program needs is
      // brought up to date too: it could not be read as it is.
      const bool current = IsCurrentVersion();
      const QStringList missing = current ? MissingTables() : QStringList();
      if ((!current || !missing.isEmpty()) && !RequestUpdate())
        reason = QStringLiteral("You must update the database before it can be used.") +
                 (missing.isEmpty() ? QString() : QStringLiteral(" It lacks the table %1.").arg(missing.join(QStringLiteral(", ")))) +
                 (FLastUpdateFailure.isEmpty() ? QString() : QStringLiteral("\r\r") + FLastUpdateFailure);
    }
  }
  if (!reason.isEmpty())
    LogAndRaise(QStringLiteral("In trying to open this database (%1) the following error occured:\r\r%2")
                  .arg(fileName, reason));
  IndexAccessProject();
  return true;
}

QString TKSoilDataModule::AccessProjectDamage()
{
  if (FDatabaseKind != ctAccess)
    return QString();
  // The engine's quick check: the pages of the tables and indexes it covers are read and their
  // structure checked, not the contents of the indexes against their tables.
  QString found = QStringLiteral("ok");
  try
  {
    const std::unique_ptr<TKNativeTransaction> read = StartNativeTransaction(false);
    QSet<QString> tables;
    {
      const std::unique_ptr<TKNativeStatement> names =
        read->Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
      names->Run();
      while (names->Fetch())
        tables.insert(UpperCaseAscii(names->ColumnText(0)));
    }
    for (const QString& statement : JetQuickCheckStatements(tables))
    {
      const std::unique_ptr<TKNativeStatement> check = read->Prepare(statement);
      check->Run();
      found = check->Fetch() ? check->ColumnText(0) : QStringLiteral("no answer from the check");
      if (found != QLatin1String("ok"))
        break;
    }
  }
  catch (const EDatabaseError& e)
  {
    if (e.Message() == ProjectInUseText)
      return e.Message();
    found = e.Message();
  }
  if (found == QLatin1String("ok"))
    return QString();
  return DamagedFileText(FDatabaseFileName, found);
}

void TKSoilDataModule::IndexAccessProject()
{
  if (FDatabaseKind != ctAccess)
    return;
  try
  {
    QStringList missing;
    {
      const std::unique_ptr<TKNativeTransaction> read = StartNativeTransaction(false);
      const std::unique_ptr<TKNativeStatement> indexes =
        read->Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
      indexes->Run();
      QSet<QString> names;
      while (indexes->Fetch())
        names.insert(UpperCaseAscii(indexes->ColumnText(0)));
      for (const QString& statement : AccessIndexStatements())
        if (!names.contains(UpperCaseAscii(statement.section(u' ', 2, 2))))
          missing << statement;
    }
    if (missing.isEmpty())
      return;
    const std::unique_ptr<TKNativeTransaction> write = StartNativeTransaction(true);
    for (const QString& statement : missing)
      write->Prepare(statement)->Run();
    write->Commit();
  }
  catch (const EDatabaseError&)
  {
    // Another program writing to the project now: it is only slower to delete from, and gets
    // the indexes when opened another time.
  }
}

bool TKSoilDataModule::TableExists(QString& tableName)
{
  InitSQLConnection();
  QStringList names;
  FConnection->GetTableNames(names, false);
  for (const QString& name : names)
    if (SameTextAscii(name, tableName))
    {
      tableName = name;
      return true;
    }
  return false;
}

bool TKSoilDataModule::TableExists(const QString& tableName)
{
  QString name = tableName;
  return TableExists(name);
}

bool TKSoilDataModule::HasUserTables()
{
  InitSQLConnection();
  QStringList names;
  FConnection->GetTableNames(names, false);
  return !names.isEmpty();
}

// --- Creating -------------------------------------------------------------------------------

bool TKSoilDataModule::CreateDatabase(const QString& fileName)
{
  // A project is never made where it could not be opened again, and the user is told why
  // in the words the open would use.
  if (IsInterbaseDatabaseFile(fileName) && !IsDatabaseServerName(fileName) && !HasDatabaseDirFile(fileName))
    ShowFolderError(fileName);
  bool result = false;
  QString building;
  FUnsavedServerProject.clear();
  // A database made on a server that could not be completed, and why it could not be dropped.
  QString leftOnServer;
  try
  {
    // Nothing is touched for a name that is no database file of either kind.
    if (!IsAccessDatabaseFile(fileName) && !IsInterbaseDatabaseFile(fileName))
      throw EDataModuleError(QStringLiteral("No suitable database selected."));
    Disconnect();
    SetDatabaseFile(fileName);
    const TKDatabaseLogin login = ResolveDatabaseLogin(FInterbaseUserName, FInterbasePassword);
    // A file in place is replaced only when no program has it open, and only by a complete
    // database: the new one is built beside it and then renamed over it. The claim keeps
    // other programs out of the old file meanwhile.
    TKReplaceClaim claim;
    if (QFileInfo::exists(fileName))
      claim.Claim(static_cast<TKConnectionType>(FDatabaseKind), fileName, MapDatabasePath(fileName), login);
    // A database named through a server cannot be renamed there: it is made in place, and the
    // server refuses a name that is taken.
    const bool onServer = IsDatabaseServerName(fileName);
    const QString replaced = onServer ? fileName : ReplacedFileOf(fileName);
    if (!onServer)
      RemoveLeftoverBuildingFiles(QFileInfo(replaced).absolutePath());
    building = onServer ? TrimText(fileName) : BuildingNameBeside(replaced, QFileInfo(fileName).suffix());
    SetDatabaseFile(building);
    bool made = false;
    try
    {
      if (FDatabaseKind == ctInterbase)
      {
        // CreateInterbaseDatabase maps the path itself: mapping here too would map twice.
        made = CreateInterbaseDatabase(FDatabaseFileName, login.UserName, login.Password);
        if (made && CreateTables() && GrantToEveryUser())
          result = WriteCurrentVersion();
      }
      else if (CreateAccessDatabase() && CreateTables())
        result = WriteCurrentVersion();
      // A database that could not be completed (a full disk, a size limit) says why.
      if (!result)
        throw EDataModuleError(FLastScriptError.isEmpty()
                                 ? QStringLiteral("The new database could not be completed.")
                                 : QStringLiteral("The new database could not be completed: %1").arg(FLastScriptError));
      Disconnect();
      if (result && !onServer)
      {
        TakeOverProjectAccess(building, replaced);
        if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(replaced).constData()) != 0)
          throw EDataModuleError(QStringLiteral("Could not put the new database in place of %1: %2")
                                   .arg(fileName, QString::fromLocal8Bit(strerror(errno))));
      }
    }
    catch (...)
    {
      Disconnect();
      if (!onServer)
        RemoveBuildingFile(building);
      else if (made)
      {
        // The server holds what was made so far: it goes again, as a building file does.
        try
        {
          DropFirebirdDatabase(MapDatabasePath(building), login.UserName, login.Password);
        }
        catch (const std::exception& e)
        {
          leftOnServer = ExceptionMessage(e);
        }
      }
      SetDatabaseFile(fileName);
      throw;
    }
    if (!result && !onServer)
      RemoveBuildingFile(building);
    SetDatabaseFile(fileName);
    // A new database holds nothing: the next save writes everything.
    if (result)
      FBaseline.Reset(fileName);
    if (result && onServer)
      FUnsavedServerProject = fileName;
  }
  catch (const std::exception& e)
  {
    // The hidden name the database was built under means nothing to the user: the project's
    // own name is reported.
    QString message = ExceptionMessage(e);
    if (!building.isEmpty() && building != fileName)
      message = NamingProject(message, building, fileName);
    if (!leftOnServer.isEmpty())
      message += QStringLiteral("\r\rThe unfinished project could not be removed from the server: %1").arg(leftOnServer);
    LogAndRaise(QStringLiteral("CreateDatabase: ") + message);
  }
  return result;
}

bool TKSoilDataModule::DropUnsavedServerProject(const QString& fileName)
{
  if (fileName.isEmpty() || fileName != FUnsavedServerProject)
    return false;
  FUnsavedServerProject.clear();
  Disconnect();
  try
  {
    const TKDatabaseLogin login = ResolveDatabaseLogin(FInterbaseUserName, FInterbasePassword);
    DropFirebirdDatabase(MapDatabasePath(fileName), login.UserName, login.Password);
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("The new project %1 could not be removed from the server: %2")
                  .arg(fileName, ExceptionMessage(e)));
  }
  return true;
}

void TKSoilDataModule::CopyDatabase(const QString& source, const QString& target)
{
  QString building;
  try
  {
    // Held until the copy is in place: no program opens the old file meanwhile.
    TKReplaceClaim claim;
    if (QFileInfo::exists(target))
      claim.Claim(IsAccessDatabaseFile(target) ? ctAccess : ctInterbase, target, MapDatabasePath(target),
        ResolveDatabaseLogin(FInterbaseUserName, FInterbasePassword));
    // The copy is built under a create's hidden name: one that a killed program left goes
    // with the cleanup of the others.
    const QString replaced = ReplacedFileOf(target);
    RemoveLeftoverBuildingFiles(QFileInfo(replaced).absolutePath());
    building = BuildingNameBeside(replaced, QFileInfo(target).suffix());
    CopyToBuildingFile(source, building, {});
    TakeOverProjectAccess(building, replaced);
    if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(replaced).constData()) != 0)
      throw EDataModuleError(QStringLiteral("Could not put the copy in place of %1: %2")
                               .arg(target, QString::fromLocal8Bit(strerror(errno))));
    building.clear();
    SyncFile(QFileInfo(replaced).absolutePath());
  }
  catch (const std::exception& e)
  {
    // Told in the words of a create, which names the project, never the hidden copy.
    QString message = ExceptionMessage(e);
    if (!building.isEmpty())
    {
      RemoveBuildingFile(building);
      message = NamingProject(message, building, target);
    }
    LogAndRaise(QStringLiteral("CreateDatabase: ") + message);
  }
}

void TKSoilDataModule::GrantToEveryUserWhenNoneGranted()
{
  if (FDatabaseKind != ctInterbase || FirebirdServerOf(MapDatabasePath(FDatabaseFileName)).isEmpty())
    return;
  try
  {
    QSqlDatabase db = FConnection->EngineDatabase(ctInterbase);
    // Only the owner may grant; the system tables tell everyone who that is.
    const QVariant isOwner = RunScalar(db, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                                          "WHERE RDB$RELATION_NAME = 'MATERIALS' "
                                                          "AND TRIM(RDB$OWNER_NAME) = CURRENT_USER"));
    const QVariant granted = RunScalar(db, QStringLiteral("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES "
                                                          "WHERE RDB$USER = 'PUBLIC' AND RDB$RELATION_NAME = 'MATERIALS'"));
    if (isOwner.toLongLong() == 0 || granted.toLongLong() > 0)
      return;
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("GrantToEveryUser: ") + ExceptionMessage(e));
  }
  GrantToEveryUser();
}

bool TKSoilDataModule::GrantToEveryUser()
{
  // Who may open the project is the server's to decide (its logins): every right on the
  // project's own objects goes to every user it lets in. The embedded engine checks no rights.
  if (FDatabaseKind != ctInterbase || FirebirdServerOf(MapDatabasePath(FDatabaseFileName)).isEmpty())
    return true;
  try
  {
    InitSQLConnection();
    QSqlDatabase db = FConnection->EngineDatabase(ctInterbase);
    const auto names = [&db](const QString& text) {
      QStringList list;
      const TKStatementResult rows = RunBoundStatement(db, text, {}, true, false);
      for (int row = 0; row < rows.RowCount; ++row)
        list.append(rows.Value(row, 0).toString().trimmed());
      return list;
    };
    const auto quoted = [](const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    QStringList grants;
    for (const QString& table : names(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                                                     "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
      grants.append(QStringLiteral("GRANT ALL ON %1 TO PUBLIC").arg(quoted(table)));
    for (const QString& generator : names(QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                                                         "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
      grants.append(QStringLiteral("GRANT USAGE ON GENERATOR %1 TO PUBLIC").arg(quoted(generator)));
    for (const QString& procedure : names(QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES "
                                                         "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
      grants.append(QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO PUBLIC").arg(quoted(procedure)));
    for (const QString& grant : grants)
      RunBoundStatement(db, grant, {}, false, false);
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("GrantToEveryUser: ") + ExceptionMessage(e));
  }
  return true;
}

bool TKSoilDataModule::CreateAccessDatabase()
{
  try
  {
    if (QFileInfo::exists(FDatabaseFileName))
      throw EDataModuleError(QStringLiteral("Database %1 exists").arg(FDatabaseFileName));
    CreateJetDatabaseFile(FDatabaseFileName);
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("CreateAccessDatabase: ") + ExceptionMessage(e));
  }
  return true;
}

bool TKSoilDataModule::CreateTables()
{
  return RunScript(FDatabaseKind == ctInterbase ? CreateInterbaseQuery() : CreateAccessQuery());
}

bool TKSoilDataModule::WriteCurrentVersion()
{
  WriteDbInfoDatabaseVersionByName(GetDatabaseName(), GetRequiredVersion());
  return true;
}

bool TKSoilDataModule::RunScript(QStringList lines)
{
  return RunScriptStatements(lines, false);
}

bool TKSoilDataModule::RunScriptFile(const QString& fileName)
{
  if (!QFileInfo::exists(fileName))
    return false;
  return RunScript(ReadTextFileLines(fileName));
}

// --- Version record -------------------------------------------------------------------------

void TKSoilDataModule::ReadDbInfoDatabaseVersionByName(const QString& name, QString& version)
{
  version.clear();
  if (!TableExists(QStringLiteral("DbInfo")))
    return;
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("SELECT DI_DBVERSION FROM DbInfo") << QStringLiteral("WHERE DI_DBNAME = :DbName");
    query->SetParamValue(QStringLiteral("DbName"), name);
    OpenQuery(*query);
    if (!query->Eof())
      version = TrimText(query->FieldByName(QStringLiteral("DI_DBVERSION")).AsString());
    query->Close();
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("ReadDbInfoDatabaseVersionByName: ") + ExceptionMessage(e));
  }
}

void TKSoilDataModule::WriteDbInfoDatabaseVersionByName(const QString& name, const QString& version)
{
  InitSQLConnection();
  try
  {
    WriteVersionRow(name, version);
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("WriteDbInfoDatabaseVersionByName: ") + ExceptionMessage(e));
  }
}

void TKSoilDataModule::WriteVersionRow(const QString& name, const QString& version)
{
  TKPooledQuery query(GetQuery());
  query->SQL() << QStringLiteral("SELECT DI_DBVERSION FROM DbInfo") << QStringLiteral("WHERE DI_DBNAME = :DbName");
  query->SetParamValue(QStringLiteral("DbName"), name);
  OpenQuery(*query);
  const bool empty = query->Eof();
  query->Close();
  query->SetBusy(true);
  query->SQL().clear();
  if (empty)
    query->SQL() << QStringLiteral("INSERT INTO DbInfo") << QStringLiteral("(DI_DBNAME, DI_DBVERSION)")
                 << QStringLiteral("VALUES") << QStringLiteral("(:Name, :Version)");
  else
    query->SQL() << QStringLiteral("UPDATE DbInfo") << QStringLiteral("SET") << QStringLiteral("DI_DBVERSION = :Version")
                 << QStringLiteral("WHERE DI_DBNAME = :DbName");
  query->SetParamValue(QStringLiteral("Name"), name);
  query->SetParamValue(QStringLiteral("DbName"), name);
  query->SetParamValue(QStringLiteral("Version"), version);
  ExecQuery(*query);
  query->Close();
}

bool TKSoilDataModule::IsDatabaseVersionCurrent(const QString& databaseName, const QString& requiredVersion)
{
  if (!TableExists(QStringLiteral("DbInfo")))
    return false;
  QString stored;
  ReadDbInfoDatabaseVersionByName(databaseName, stored);
  if (stored == requiredVersion)
    return true;
  if (stored.isEmpty())
    return false;
  try
  {
    // A stored version above the required one also counts as current.
    return IsVersionLower(requiredVersion, stored);
  }
  catch (const EConvertError&)
  {
    // An unreadable stored version is no version.
    return false;
  }
}

bool TKSoilDataModule::IsCurrentVersion()
{
  return IsDatabaseVersionCurrent(GetDatabaseName(), GetRequiredVersion());
}

QStringList TKSoilDataModule::MissingTables()
{
  static const QStringList needed = {QStringLiteral("DBINFO"), QStringLiteral("APPLICATIONINFO"),
    QStringLiteral("MATERIALS"), QStringLiteral("PARAMETERNAMES"), QStringLiteral("PARAMETERVALUES"),
    QStringLiteral("SIGMATAUNAMES"), QStringLiteral("SIGMATAUVALUES")};
  InitSQLConnection();
  QStringList names;
  FConnection->GetTableNames(names, false);
  QStringList missing;
  for (const QString& table : needed)
    if (std::none_of(names.begin(), names.end(), [&table](const QString& name) { return SameTextAscii(name, table); }))
      missing.append(table);
  return missing;
}

bool TKSoilDataModule::IsUpToDate()
{
  return IsCurrentVersion() && MissingTables().isEmpty();
}

bool TKSoilDataModule::DatabaseExists(const QString& name)
{
  QString version;
  ReadDbInfoDatabaseVersionByName(name, version);
  if (!version.isEmpty())
    return true;
  // A database of the older format, made before the version record existed.
  if (SameTextAscii(name, GetDatabaseName()))
    return TableExists(QStringLiteral("Materials"));
  return false;
}

bool TKSoilDataModule::RequestUpdate()
{
  FLastUpdateFailure.clear();
  if (!OnUpdateRequired)
    return false;
  bool update = false;
  OnUpdateRequired(*this, update);
  return update;
}

// --- Update scripts -------------------------------------------------------------------------

QString TKSoilDataModule::GetKindCode() const
{
  return FDatabaseKind == ctInterbase ? QStringLiteral("IB") : QStringLiteral("AC");
}

QString TKSoilDataModule::GetUpdateScriptPrefix(const QString& databaseName) const
{
  return UpdateScriptPrefix(databaseName, GetKindCode());
}

QString TKSoilDataModule::ExtractUpdateScriptDatabaseName(const QString& scriptName) const
{
  return ExtractUpdateScriptDatabaseNameOf(scriptName);
}

QString TKSoilDataModule::ExtractUpdateScriptVersion(const QString& scriptName, const QString& databaseName) const
{
  // The version's dots make the database name's length no guide: the version is what
  // follows the last '_'.
  (void)databaseName;
  return ExtractUpdateScriptVersionOf(scriptName);
}

bool TKSoilDataModule::FindUpdateScripts(const QString& folder, QStringList& scripts)
{
  if (IsDatabaseVersionCurrent(GetDatabaseName(), GetRequiredVersion()))
    return true;
  return FindUpdateScriptsFor(folder, GetDatabaseName(), GetRequiredVersion(), scripts);
}

bool TKSoilDataModule::FindUpdateScriptsFor(const QString& folder, const QString& databaseName,
  const QString& requiredVersion, QStringList& scripts)
{
  // Scripts change the database: they are only taken from the installed program's folders.
  if (!IsInsideFolderTree(folder, FProgramFolder))
    LogAndRaise(QStringLiteral("FindUpdateScriptsFor: Folder %1 is not part of the program's folder; update scripts "
                               "are only taken from there.")
                  .arg(QuotedStr(folder)));
  const QStringList files = ListUpdateScriptFiles(folder);
  if (files.isEmpty())
    return false;
  QString stored;
  ReadDbInfoDatabaseVersionByName(databaseName, stored);
  return SelectUpdateScripts(files, GetUpdateScriptPrefix(databaseName), databaseName, requiredVersion, stored, scripts);
}

bool TKSoilDataModule::RunUpdateScript(const QString& fileName)
{
  const QString name = UpdateScriptBaseName(fileName);
  const QString database = ExtractUpdateScriptDatabaseName(name);
  const QString version = ExtractUpdateScriptVersion(name, database);
  const QString shownName = QFileInfo(fileName).fileName();
  bool result = false;
  {
    TKPooledQuery query(GetQuery());
    try
    {
      const QFileInfo info(fileName);
      if (info.isSymLink() || !IsInsideFolderTree(fileName, FProgramFolder))
        throw EDataModuleError(QStringLiteral("The script is not a file of the program's folder."));
      QString stored;
      ReadDbInfoDatabaseVersionByName(database, stored);
      if (!stored.isEmpty() && !IsVersionLower(stored, version))
        result = true;
      else
      {
        if (!QFileInfo::exists(fileName))
          throw EDataModuleError(QStringLiteral("The script is missing."));
        // Without a recorded version nobody knows how much of the script an earlier run
        // applied: what is there already is passed over. The record gets the script's version
        // in the script's own transaction, so an interrupted update resumes after the last
        // script that succeeded; a script skipped as applied leaves it alone.
        result = RunScriptStatements(ReadTextFileLines(fileName), stored.isEmpty(), std::make_pair(database, version));
        if (!result)
        {
          FLastUpdateFailure = QStringLiteral("The update script \"%1\" failed at %2.\n%3")
                                 .arg(shownName, FLastScriptPlace, FLastScriptEngineText);
          throw EDataModuleError(FLastScriptError);
        }
        ++FAppliedScripts;
      }
    }
    catch (const std::exception& e)
    {
      if (FLastUpdateFailure.isEmpty())
        FLastUpdateFailure =
          QStringLiteral("The update script \"%1\" could not be run.\n%2").arg(shownName, ExceptionMessage(e));
      LogAndRaise(QStringLiteral("RunUpdateScript (") + fileName + QStringLiteral("): ") + ExceptionMessage(e));
    }
  }
  return result;
}

bool TKSoilDataModule::RunUpdateScripts(const QStringList& scripts, const QString& databaseName)
{
  bool result = true;
  try
  {
    for (const QString& script : scripts)
    {
      if (!SameTextAscii(ExtractUpdateScriptDatabaseName(UpdateScriptBaseName(script)), databaseName))
        continue;
      result = RunUpdateScript(script);
      if (!result)
        break;
    }
  }
  catch (const std::exception& e)
  {
    if (FLastUpdateFailure.isEmpty())
      FLastUpdateFailure = ExceptionMessage(e);
    result = false;
  }
  return result;
}

bool TKSoilDataModule::IsUpdateWholeOrNothing() const
{
  return FDatabaseKind == ctAccess || FirebirdServerOf(MapDatabasePath(FDatabaseFileName)).isEmpty();
}

bool TKSoilDataModule::UpdateDatabase(const QStringList& scripts)
{
  FLastUpdateFailure.clear();
  FAppliedScripts = 0;
  const bool inCopy = FDatabaseKind == ctInterbase && IsUpdateWholeOrNothing();
  // What the user must know after a failure: why, and whether the project is as it was.
  const auto noteFailure = [&](const QString& fallback) {
    if (FLastUpdateFailure.isEmpty())
      FLastUpdateFailure = fallback;
    QString outcome = inCopy || FAppliedScripts == 0 ? QStringLiteral("The project was left as it was.")
                                                     : QStringLiteral("What the scripts that worked changed stays in the project.");
    if (!IsUpdateWholeOrNothing() && FLastScriptError.contains(QLatin1String("could not take back")))
      outcome = QStringLiteral("Part of the update may have stayed in the project: please restore the backup you made "
                               "before the update.");
    const qsizetype lineEnd = FLastUpdateFailure.indexOf(u'\n');
    FLastUpdateFailure.insert(lineEnd < 0 ? FLastUpdateFailure.size() : lineEnd, u' ' + outcome);
  };
  bool result = false;
  try
  {
    result = inCopy ? UpdateInCopy(scripts) : UpdateInPlace(scripts);
  }
  catch (const std::exception& e)
  {
    noteFailure(ExceptionMessage(e));
    throw;
  }
  if (!result)
    noteFailure(QStringLiteral("The update did not complete."));
  return result;
}

bool TKSoilDataModule::UpdateInPlace(const QStringList& scripts)
{
  if (DatabaseExists(GetDatabaseName()))
  {
    if (!RunUpdateScripts(scripts, GetDatabaseName()))
      return false;
    // Scripts that ran without fault but stop short of the required version have not
    // updated the database.
    if (!IsCurrentVersion())
    {
      QString stored;
      ReadDbInfoDatabaseVersionByName(GetDatabaseName(), stored);
      const QString storedText = stored.isEmpty() ? QStringLiteral("(none)") : stored;
      FLastUpdateFailure = QStringLiteral("After the update scripts the project is at version %1, not at the required %2.")
                             .arg(storedText, GetRequiredVersion());
      LogAndRaise(QStringLiteral("UpdateDatabase: after the update scripts %1 is at version %2, not at the required %3.")
                    .arg(FDatabaseFileName, storedText, GetRequiredVersion()));
    }
    const QStringList missing = MissingTables();
    return missing.isEmpty() || CreateMissingTables(missing);
  }
  // Tables are only made in an empty database; someone else's database stays untouched.
  if (HasUserTables())
  {
    FLastUpdateFailure = QStringLiteral("The file is not a %1 database.").arg(GetDatabaseName());
    LogAndRaise(QStringLiteral("UpdateDatabase: %1 is not a %2 database; it was left unchanged.")
                  .arg(FDatabaseFileName, GetDatabaseName()));
  }
  const bool result = RunScriptStatements(FDatabaseKind == ctInterbase ? CreateInterbaseQuery() : CreateAccessQuery(),
    false, std::make_pair(GetDatabaseName(), GetRequiredVersion()));
  if (!result)
    FLastUpdateFailure = QStringLiteral("The tables could not be made: %1.\n%2").arg(FLastScriptPlace, FLastScriptEngineText);
  return result;
}

bool TKSoilDataModule::CreateMissingTables(const QStringList& missing)
{
  // The creation script's statements that make the missing tables and what belongs to them:
  // a generator belongs to the table made before it.
  QStringList lines;
  QString table;
  for (const TKScriptStatement& statement :
    SplitScriptStatements(FDatabaseKind == ctInterbase ? CreateInterbaseQuery() : CreateAccessQuery()))
  {
    const TKScriptObject object = ScriptStatementObject(statement.Text);
    if (object.Kind == TKScriptObject::Table)
      table = object.Name;
    const QString owner = object.Kind == TKScriptObject::Table       ? object.Name
                          : object.Kind == TKScriptObject::Generator ? table
                                                                     : object.OwnerTable;
    if (std::any_of(missing.begin(), missing.end(), [&owner](const QString& name) { return SameTextAscii(name, owner); }))
      lines << statement.Text.split(u'\n') << QString();
  }
  // What is there already (a generator that outlived its table) is passed over.
  if (!RunScriptStatements(lines, true))
  {
    FLastUpdateFailure = QStringLiteral("The missing table %1 could not be made: it failed at %2.\n%3")
                           .arg(missing.join(QStringLiteral(", ")), FLastScriptPlace, FLastScriptEngineText);
    return false;
  }
  if (!MissingTables().isEmpty())
  {
    FLastUpdateFailure = QStringLiteral("The project still lacks the table %1.").arg(MissingTables().join(QStringLiteral(", ")));
    return false;
  }
  return true;
}

bool TKSoilDataModule::UpdateInCopy(const QStringList& scripts)
{
  const QString project = FDatabaseFileName;
  QString building;
  TKFileUseLock hold;
  bool result = false;
  try
  {
    Disconnect();
    const QString replaced = ReplacedFileOf(project);
    // The engine locks a file it opens; holding that lock ourselves keeps every other program
    // out of the project from the copy to the rename, so nothing it writes can be lost.
    if (!hold.Acquire(replaced, true))
    {
      FLastUpdateFailure = ProjectOpenElsewhereText;
      throw EDataModuleError(ProjectOpenElsewhereText);
    }
    RemoveLeftoverBuildingFiles(QFileInfo(replaced).absolutePath());
    building = BuildingNameBeside(replaced, QFileInfo(project).suffix());
    CopyToBuildingFile(replaced, building, QStringLiteral("for the update"));
    TakeOverProjectAccess(building, replaced);
    SetDatabaseFile(building);
    FUpdatingCopy = true;
    result = UpdateInPlace(scripts);
    FUpdatingCopy = false;
    // Every attachment to the copy ends before it takes the project's place.
    Disconnect();
    if (result)
    {
      SyncFile(building);
      if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(replaced).constData()) != 0)
      {
        FLastUpdateFailure = QStringLiteral("The updated project could not take the place of the old one: %1.")
                               .arg(QString::fromLocal8Bit(strerror(errno)));
        throw EDataModuleError(FLastUpdateFailure);
      }
      building.clear();
      SyncFile(QFileInfo(replaced).absolutePath());
    }
  }
  catch (const std::exception& e)
  {
    FUpdatingCopy = false;
    Disconnect();
    const QString message = ExceptionMessage(e);
    EndUpdateInCopy(project, building);
    throw EDataModuleError(building.isEmpty() ? message : NamingProject(message, building, project));
  }
  EndUpdateInCopy(project, building);
  return result;
}

void TKSoilDataModule::EndUpdateInCopy(const QString& project, const QString& building)
{
  if (!building.isEmpty())
  {
    // The hidden name of the copy means nothing to the user: whatever the update tells, on
    // every way it ends, names the project.
    for (QString* text : {&FLastUpdateFailure, &FLastScriptError, &FLastScriptPlace, &FLastScriptEngineText})
      *text = NamingProject(*text, building, project);
    RemoveBuildingFile(building);
  }
  SetDatabaseFile(project);
}

// --- The program-wide module ----------------------------------------------------------------

TKSoilDataModule& GlobalSoilDataModule()
{
  return RequireGlobal(GSoilDataModule, "GlobalSoilDataModule");
}

bool HasGlobalSoilDataModule()
{
  return GSoilDataModule != nullptr;
}

void CreateGlobalSoilDataModule()
{
  TKSoilDataModule::CreateModule(GSoilDataModule);
}

void FreeGlobalSoilDataModule()
{
  TKSoilDataModule::FreeModule(GSoilDataModule);
}
