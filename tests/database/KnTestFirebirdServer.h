#pragma once
// A private Firebird server on the loopback address, for tests and benchmarks that go through
// a server: its own configuration, security database, port and lock folder in a folder the
// caller gives (a temporary one), started and stopped by its owner.

#include "KnConnection.h"
#include "KnDatabaseUtils.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace KnTestServer
{

inline const QString ServerProgram = QStringLiteral("/usr/sbin/firebird");
inline const QString IsqlProgram = QStringLiteral("/usr/bin/isql-fb");
inline const QString FirebirdLibFolder = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
inline const QString SystemPluginsConf = QStringLiteral("/etc/firebird/3.0/plugins.conf");

// A port on 127.0.0.1 that is free now.
inline int FreeLoopbackPort()
{
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0)
    return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

class TKTestFirebirdServer
{
public:
  ~TKTestFirebirdServer() { Stop(); }

  // Empty on success, otherwise why the server could not be started.
  QString Start(const QString& root)
  {
    FRoot = root;
    FPort = FreeLoopbackPort();
    FPassword = QStringLiteral("T%1").arg(QRandomGenerator::system()->generate64(), 0, 36);
    if (FPort == 0)
      return QStringLiteral("no free port on 127.0.0.1");
    QDir().mkpath(root + QStringLiteral("/lock"));
    const QString conf = QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                        "SecurityDatabase = %2/security3.fdb\nAuthServer = Srp\nUserManager = Srp\n")
                           .arg(FPort)
                           .arg(root);
    if (!WriteFile(QStringLiteral("firebird.conf"), conf.toUtf8()) || !WriteFile(QStringLiteral("databases.conf"), {}) ||
        !QFile::copy(SystemPluginsConf, root + QStringLiteral("/plugins.conf")) ||
        !QFile::link(FirebirdLibFolder + QStringLiteral("/firebird.msg"), root + QStringLiteral("/firebird.msg")))
      return QStringLiteral("could not write the server configuration");

    // The security database and its SYSDBA, through the embedded engine of this root. The
    // password goes in on standard input, never on a command line.
    QProcess isql;
    isql.setProcessEnvironment(Environment());
    isql.start(IsqlProgram, {QStringLiteral("-q")});
    if (!isql.waitForStarted(10000))
      return QStringLiteral("isql-fb did not start");
    isql.write(QStringLiteral("create database '%1/security3.fdb';\n"
                              "create user SYSDBA password '%2' using plugin Srp;\ncommit;\nexit;\n")
                 .arg(root, FPassword)
                 .toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0)
      return QStringLiteral("the security database could not be made: ") + QString::fromLocal8Bit(isql.readAll());

    FServer.setProcessEnvironment(Environment());
    FServer.setProcessChannelMode(QProcess::MergedChannels);
    FServer.start(ServerProgram, {});
    if (!FServer.waitForStarted(10000))
      return QStringLiteral("the server did not start");
    return QString();
  }

  // Connects Connection to Database through the server, retrying while the server comes up
  // (bounded); empty on success.
  QString WaitAndConnect(TKConnection& connection, const QString& database)
  {
    const QDeadlineTimer deadline(30000);
    QString last;
    while (!deadline.hasExpired())
    {
      if (FServer.state() != QProcess::Running)
        return QStringLiteral("the server stopped: ") + QString::fromLocal8Bit(FServer.readAll());
      try
      {
        connection.Connect(ctInterbase, database, QStringLiteral("SYSDBA"), FPassword);
        connection.SetConnected(true);
        return QString();
      }
      catch (const EDatabaseError& e)
      {
        last = e.Message();
      }
      // Waits for the server to end, at most a moment: the pause between attempts.
      FServer.waitForFinished(100);
    }
    return QStringLiteral("no connection within 30 s: ") + last;
  }

  void Stop()
  {
    if (FServer.state() == QProcess::NotRunning)
      return;
    FServer.terminate();
    if (!FServer.waitForFinished(15000))
    {
      FServer.kill();
      FServer.waitForFinished(5000);
    }
  }

  QString Address(const QString& file) const
  {
    return QStringLiteral("127.0.0.1/%1:%2").arg(FPort).arg(file);
  }
  const QString& Password() const { return FPassword; }

private:
  QProcessEnvironment Environment() const
  {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), FRoot);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), FRoot + QStringLiteral("/lock"));
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
  }

  bool WriteFile(const QString& name, const QByteArray& bytes) const
  {
    QFile f(FRoot + QLatin1Char('/') + name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  }

  QString FRoot;
  int FPort = 0;
  QString FPassword;
  QProcess FServer;
};

}  // namespace KnTestServer
