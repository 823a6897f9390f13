#include "KnFirebirdClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <ibase.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Appends a string item of a parameter block; items are limited to 255 bytes.
void AddDpbString(QByteArray& dpb, char tag, const QByteArray& value, const char* what)
{
  if (value.size() > 255)
    throw EDatabaseError(QStringLiteral("The %1 is too long for the database engine").arg(QLatin1String(what)));
  dpb.append(tag);
  dpb.append(static_cast<char>(value.size()));
  dpb.append(value);
}

void AddDpbInteger(QByteArray& dpb, char tag, quint32 value)
{
  dpb.append(tag);
  dpb.append(static_cast<char>(4));
  for (int i = 0; i < 4; ++i)
    dpb.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The parameter block of an attachment or creation: the file name in UTF-8, the login, and
// UTF8 as the connection's character set.
QByteArray LoginDpb(const QString& userName, const QString& password)
{
  QByteArray dpb;
  dpb.append(static_cast<char>(isc_dpb_version1));
  dpb.append(static_cast<char>(isc_dpb_utf8_filename));
  dpb.append(static_cast<char>(0));
  AddDpbString(dpb, isc_dpb_user_name, userName.toUtf8(), "user name");
  if (!password.isEmpty())
    AddDpbString(dpb, isc_dpb_password, password.toUtf8(), "password");
  AddDpbString(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"), "character set");
  return dpb;
}

// While it lives, the calling thread's character type is UTF-8 when the locale's is not:
// the engine reads file names it is given without its UTF-8 flag in that character set.
class TKUtf8FileNames
{
public:
  TKUtf8FileNames()
  {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && std::strcmp(codeset, "UTF-8") == 0)
      return;
    FLocale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (FLocale)
      FPrevious = uselocale(FLocale);
  }
  ~TKUtf8FileNames()
  {
    if (!FLocale)
      return;
    uselocale(FPrevious);
    freelocale(FLocale);
  }
  TKUtf8FileNames(const TKUtf8FileNames&) = delete;
  TKUtf8FileNames& operator=(const TKUtf8FileNames&) = delete;

private:
  locale_t FLocale = static_cast<locale_t>(nullptr);
  locale_t FPrevious = static_cast<locale_t>(nullptr);
};

isc_db_handle AttachmentOf(const QSqlDatabase& db)
{
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle))
    return 0;
  return *static_cast<const isc_db_handle*>(handle.constData());
}

const char* const LockTimeoutProperty = "lithovaLockTimeoutMs";

// One thread for the process that cancels a statement still running past its deadline; the
// engine ends a lock wait when its statement is cancelled.
class TKFirebirdWatchdog
{
public:
  using TClock = std::chrono::steady_clock;

  static TKFirebirdWatchdog& Instance()
  {
    static TKFirebirdWatchdog watchdog;
    return watchdog;
  }

  int Arm(isc_db_handle attachment, TClock::time_point deadline)
  {
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FThread.joinable())
      FThread = std::thread([this] { Run(); });
    const int token = ++FNext;
    FEntries[token] = TEntry{attachment, deadline, false};
    FWake.notify_all();
    return token;
  }

  // True when the statement was cancelled for running past its deadline.
  bool Disarm(int token)
  {
    std::lock_guard<std::mutex> lock(FMutex);
    const auto it = FEntries.find(token);
    if (it == FEntries.end())
      return false;
    const bool fired = it->second.Fired;
    FEntries.erase(it);
    return fired;
  }

  ~TKFirebirdWatchdog()
  {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
      FWake.notify_all();
    }
    if (FThread.joinable())
      FThread.join();
  }

private:
  struct TEntry
  {
    isc_db_handle Attachment;
    TClock::time_point Deadline;
    bool Fired;
  };
  std::mutex FMutex;
  std::condition_variable FWake;
  std::map<int, TEntry> FEntries;
  std::thread FThread;
  int FNext = 0;
  bool FStop = false;

  TKFirebirdWatchdog() = default;

  void Run()
  {
    std::unique_lock<std::mutex> lock(FMutex);
    while (!FStop)
    {
      TClock::time_point next = TClock::time_point::max();
      for (const auto& [token, entry] : FEntries)
        if (!entry.Fired && entry.Deadline < next)
          next = entry.Deadline;
      if (next == TClock::time_point::max())
      {
        FWake.wait(lock);
        continue;
      }
      FWake.wait_until(lock, next);
      const TClock::time_point now = TClock::now();
      // Cancelled under the lock: an armed entry's attachment is still open.
      for (auto& [token, entry] : FEntries)
        if (!entry.Fired && entry.Deadline <= now)
        {
          ISC_STATUS_ARRAY status = {};
          fb_cancel_operation(status, &entry.Attachment, fb_cancel_raise);
          entry.Fired = true;
        }
    }
  }
};

// Bounds one statement's time on its attachment by the connection's lock timeout.
class TKFirebirdWaitLimit
{
public:
  explicit TKFirebirdWaitLimit(const QSqlDatabase& db)
  {
    const QVariant timeout = db.driver() ? db.driver()->property(LockTimeoutProperty) : QVariant();
    FAttachment = AttachmentOf(db);
    if (FAttachment == 0)
      return;
    const int ms = timeout.isValid() ? timeout.toInt() : DefaultLockTimeoutMs;
    FToken = TKFirebirdWatchdog::Instance().Arm(
      FAttachment, TKFirebirdWatchdog::TClock::now() + std::chrono::milliseconds(ms));
  }
  ~TKFirebirdWaitLimit() { Finish(); }
  TKFirebirdWaitLimit(const TKFirebirdWaitLimit&) = delete;
  TKFirebirdWaitLimit& operator=(const TKFirebirdWaitLimit&) = delete;

  // True when the statement ran out of time.
  bool Finish()
  {
    if (FToken == 0)
      return FFired;
    FFired = TKFirebirdWatchdog::Instance().Disarm(FToken);
    FToken = 0;
    if (FFired)
    {
      // A cancel that came as the statement ended would hit the next one: clear it.
      ISC_STATUS_ARRAY status = {};
      fb_cancel_operation(status, &FAttachment, fb_cancel_disable);
      fb_cancel_operation(status, &FAttachment, fb_cancel_enable);
    }
    return FFired;
  }

private:
  isc_db_handle FAttachment = 0;
  int FToken = 0;
  bool FFired = false;
};

// True when the status vector holds one of Codes.
bool StatusHolds(const ISC_STATUS* status, std::initializer_list<ISC_STATUS> codes)
{
  for (const ISC_STATUS* p = status; *p != isc_arg_end;)
  {
    if (*p == isc_arg_gds || *p == isc_arg_warning)
      for (ISC_STATUS code : codes)
        if (p[1] == code)
          return true;
    p += *p == isc_arg_cstring ? 3 : 2;
  }
  return false;
}

QString StatusText(const ISC_STATUS* status)
{
  QStringList lines;
  const ISC_STATUS* p = status;
  char buffer[1024];
  while (fb_interpret(buffer, sizeof buffer, &p) > 0)
    lines.append(QString::fromLocal8Bit(buffer));
  return lines.join(QLatin1Char(' '));
}

}  // namespace

QString FirebirdConnectOptions()
{
  return QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
}

QString EnsureFirebirdLockFolder(const QString& tempFolder)
{
  const QString folder = QDir(tempFolder).filePath(QStringLiteral("lithova-firebird-%1").arg(getuid()));
  const QByteArray path = QFile::encodeName(folder);
  const auto refuse = [&folder](const QString& why) {
    throw EDatabaseError(QStringLiteral("The folder \"%1\" for the database engine's lock files cannot be used: %2. "
                                        "Remove it, or set FIREBIRD_LOCK to a folder of your own.")
                           .arg(folder, why));
  };
  if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
    refuse(QString::fromLocal8Bit(std::strerror(errno)));
  struct stat st = {};
  if (::lstat(path.constData(), &st) != 0)
    refuse(QString::fromLocal8Bit(std::strerror(errno)));
  if (S_ISLNK(st.st_mode))
    refuse(QStringLiteral("it is a symbolic link"));
  if (!S_ISDIR(st.st_mode))
    refuse(QStringLiteral("it is not a folder"));
  if (st.st_uid != geteuid())
    refuse(QStringLiteral("it belongs to another user"));
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
  {
    // Opened without following a link, and checked again through the handle: the name may
    // have been swapped since the look above.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      refuse(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat opened = {};
    const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino;
    const bool closed = same && ::fchmod(fd, S_IRWXU) == 0;
    ::close(fd);
    if (!closed)
      refuse(QStringLiteral("others may use it and it could not be closed to them"));
  }
  return folder;
}

void EnsureFirebirdEnvironment()
{
  if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
    return;
  qputenv("FIREBIRD_LOCK", QFile::encodeName(EnsureFirebirdLockFolder(QDir::tempPath())));
}

void CreateFirebirdDatabase(const QString& name, const QString& userName, const QString& password)
{
  EnsureFirebirdEnvironment();
  if (name.isEmpty())
    throw EDatabaseError(QStringLiteral("No database name given"));
  QByteArray dpb = LoginDpb(userName, password);
  AddDpbInteger(dpb, isc_dpb_page_size, 4096);
  AddDpbInteger(dpb, isc_dpb_sql_dialect, 3);
  AddDpbString(dpb, isc_dpb_set_db_charset, QByteArrayLiteral("UTF8"), "character set");
  const TKUtf8FileNames utf8;

  const QByteArray path = name.toUtf8();
  if (path.size() > 32767)
    throw EDatabaseError(QStringLiteral("The database name is too long"));
  ISC_STATUS_ARRAY status = {};
  isc_db_handle handle = 0;
  const ISC_STATUS rc = isc_create_database(status, static_cast<short>(path.size()), path.constData(), &handle,
    static_cast<short>(dpb.size()), dpb.constData(), 0);
  // The block held the password: clear it before anything else happens.
  dpb.fill('\0');
  if (rc != 0 || (status[0] == 1 && status[1] != 0))
    throw EDatabaseError(QStringLiteral("Could not create database '%1': %2").arg(name, StatusText(status)));
  ISC_STATUS_ARRAY detachStatus = {};
  isc_detach_database(detachStatus, &handle);
}

bool OpenFirebirdDatabase(QSqlDatabase& db)
{
  const TKUtf8FileNames utf8;
  return db.open();
}

bool IsFirebirdDatabaseOpenElsewhere(const QString& name, const QString& userName, const QString& password)
{
  EnsureFirebirdEnvironment();
  QByteArray dpb = LoginDpb(userName, password);
  const QByteArray path = name.toUtf8();
  if (path.isEmpty() || path.size() > 32767)
    return false;
  ISC_STATUS_ARRAY status = {};
  isc_db_handle handle = 0;
  {
    const TKUtf8FileNames utf8;
    isc_attach_database(status, static_cast<short>(path.size()), path.constData(), &handle,
      static_cast<short>(dpb.size()), dpb.constData());
  }
  dpb.fill('\0');
  if (handle != 0)
  {
    ISC_STATUS_ARRAY detachStatus = {};
    isc_detach_database(detachStatus, &handle);
    return false;
  }
  return StatusHolds(status, {isc_already_opened, isc_instance_conflict});
}

void SetFirebirdLockTimeout(QSqlDatabase& db, int milliseconds)
{
  if (db.driver())
    db.driver()->setProperty(LockTimeoutProperty, milliseconds);
}

void AbandonFirebirdConnection(QSqlDatabase& db)
{
  isc_db_handle attachment = AttachmentOf(db);
  if (attachment != 0)
  {
    ISC_STATUS_ARRAY status = {};
    fb_cancel_operation(status, &attachment, fb_cancel_abort);
  }
  db.close();
}

TKStatementResult FirebirdExecute(QSqlDatabase& db, const QString& text,
  const std::vector<QVariant>& values, bool readRows)
{
  QString sql = text;
  int end = sql.size();
  while (end > 0 && (sql[end - 1].isSpace() || sql[end - 1] == QLatin1Char(';')))
    --end;
  sql.truncate(end);
  TKFirebirdWaitLimit limit(db);
  try
  {
    return RunBoundStatement(db, sql, values, readRows, false);
  }
  catch (const EDatabaseError&)
  {
    if (limit.Finish())
      throw EDatabaseError(ProjectInUseText);
    throw;
  }
}

bool ShutdownFirebirdClient(int timeoutMs)
{
  static bool done = false;
  static bool stopped = false;
  if (done)
    return stopped;
  done = true;
  stopped = fb_shutdown(static_cast<unsigned int>(timeoutMs > 0 ? timeoutMs : 0), fb_shutrsn_app_stopped) == 0;
  return stopped;
}
