#include "KnFirebirdClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ibase.h>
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

void EnsureFirebirdEnvironment()
{
  if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
    return;
  const QString folder = QDir::temp().filePath(QStringLiteral("lithova-firebird-%1").arg(getuid()));
  QDir().mkpath(folder);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QFileInfo info(folder);
  // A folder of that name owned by someone else is not used.
  if (info.isDir() && !info.isSymLink() && info.ownerId() == getuid())
    qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

void CreateFirebirdDatabase(const QString& name, const QString& userName, const QString& password)
{
  EnsureFirebirdEnvironment();
  if (name.isEmpty())
    throw EDatabaseError(QStringLiteral("No database name given"));
  QByteArray dpb;
  dpb.append(static_cast<char>(isc_dpb_version1));
  dpb.append(static_cast<char>(isc_dpb_utf8_filename));
  dpb.append(static_cast<char>(0));
  AddDpbString(dpb, isc_dpb_user_name, userName.toUtf8(), "user name");
  if (!password.isEmpty())
    AddDpbString(dpb, isc_dpb_password, password.toUtf8(), "password");
  AddDpbInteger(dpb, isc_dpb_page_size, 4096);
  AddDpbInteger(dpb, isc_dpb_sql_dialect, 3);
  AddDpbString(dpb, isc_dpb_set_db_charset, QByteArrayLiteral("UTF8"), "character set");
  AddDpbString(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"), "character set");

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

TKStatementResult FirebirdExecute(QSqlDatabase& db, const QString& text,
  const std::vector<QVariant>& values, bool readRows)
{
  QString sql = text;
  int end = sql.size();
  while (end > 0 && (sql[end - 1].isSpace() || sql[end - 1] == QLatin1Char(';')))
    --end;
  sql.truncate(end);
  return RunBoundStatement(db, sql, values, readRows, false);
}
