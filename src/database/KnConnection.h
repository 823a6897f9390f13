#pragma once
// One database connection that hides which engine holds the open project file: a Firebird
// database (".gdb", ".fdb") through Qt's QIBASE driver, or an Access-kind file (".mdb"), which
// on this system is an SQLite file behind our Jet-dialect layer (KnJetDialect). The soil data
// module runs every statement through TKQuery objects registered with its one connection.
//
// Credentials given with SetUserName/SetPassword are kept only for the engine: no accessor
// returns them and no message, log line or dump includes them.

#include "KnErrors.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class QSqlDatabase;
class TKQuery;

// An engine refused something (missing file, refused login, syntax error, violated
// constraint), or a connection or query was used in a way it cannot serve.
LITHOVA_DECLARE_ERROR(EDatabaseError, EKError);

// What a refused login is told: which user was tried (never the password) and how to give
// another. Server is "host" or "host/port", or "engine" for the embedded engine.
QString LoginRefusedText(const QString& server, const QString& userName);

enum TKConnectionType : std::uint8_t
{
  ctInterbase = 0,
  ctAccess = 1,
};

// A set of connection kinds: bit ctInterbase (1) and bit ctAccess (2).
using TKConnectionTypes = std::uint8_t;

inline constexpr TKConnectionTypes ConnectionKindBit(TKConnectionType kind)
{
  return static_cast<TKConnectionTypes>(1u << static_cast<unsigned>(kind));
}

// The Qt SQL drivers behind the two kinds. A driver that is not installed leaves its kind
// unavailable, as a missing client library does; tests use that to stand for such a machine.
struct TKConnectionDrivers
{
  QString Interbase = QStringLiteral("QIBASE");
  QString Access = QStringLiteral("QSQLITE");
};

class TKConnection
{
public:
  // The Access kind is current after construction; when its driver is missing, no kind is
  // current (ConnectionType reads ctInterbase) until SetConnectionType succeeds.
  TKConnection();
  explicit TKConnection(const TKConnectionDrivers& drivers);
  // Closes both engine connections. Queries still registered are detached (they no longer
  // refer to this connection) but not freed.
  virtual ~TKConnection();
  TKConnection(const TKConnection&) = delete;
  TKConnection& operator=(const TKConnection&) = delete;

  TKConnectionTypes AvailableKinds() const;
  // Switches the engine; False, changing nothing, for a kind that is not available.
  bool SetConnectionType(int kind);
  TKConnectionType ConnectionType() const { return FConnectionType; }
  // True when an engine connection is current (false only when no back end is available).
  bool HasCurrentConnection() const { return FHasCurrent; }

  bool GetConnected() const;
  // True opens the current engine connection (nothing happens without a database name);
  // False closes it. Open errors raise EDatabaseError with the engine's message.
  void SetConnected(bool value);
  void Disconnect();
  // Closing a connection to a server that does not answer is given up after the server checks
  // (about the connect time-out): the connection is cut and counts as closed. What the user is
  // to be told of the last such close, once; empty when every close was answered.
  QString TakeCloseNotice();

  QString GetDatabaseName() const;
  void SetDatabaseName(const QString& name);
  void SetUserName(const QString& name);
  void SetPassword(const QString& password);
  void SetLoginPrompt(bool value);
  bool GetLoginPrompt() const;

  // Switches kind and database, restores the connected state and reopens the registered
  // queries that were open. False when the kind is not available.
  bool Connect(TKConnectionType kind, const QString& databaseName, const QString& userName,
    const QString& password);

  void StartTransaction();
  // A Firebird commit or rollback that fails leaves the engine's transaction without a
  // handle to end it: the connection is then dropped (the engine rolls the transaction
  // back), so that nothing it holds blocks the next transaction; the next use reconnects.
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // How long a statement waits for a lock another connection holds before it fails with
  // "The project is in use by another program."; from the next open on.
  void SetLockTimeout(int milliseconds);
  int LockTimeout() const;
  // How long connecting to a Firebird server may take (at least a second) before it counts
  // as not answering; it is also how long the server may stay silent when it is asked, during
  // any other call, whether it still answers (at least ten seconds there).
  void SetConnectTimeout(int milliseconds);
  int ConnectTimeout() const;

  // The table names of the open database of the current kind; system tables only when
  // SystemTables is true. Connects first when needed.
  void GetTableNames(QStringList& list, bool systemTables);

  // Null is ignored; registering twice keeps one entry.
  void RegisterQuery(TKQuery* query);
  void UnregisterQuery(TKQuery* query);
  const std::vector<TKQuery*>& Queries() const { return FQueries; }

  // The Access connection string as items "Name=Value" split at ';' (quote character "'").
  // The value of one item, empty when absent, and the item names in order; the value of a
  // "Password" item is never returned.
  QString GetConnectionStringValue(const QString& name) const;
  QStringList GetConnectionStringNames() const;

  // For TKQuery: the open engine connection of Kind (connects first when needed).
  QSqlDatabase EngineDatabase(TKConnectionType kind);
  bool IsKindAvailable(TKConnectionType kind) const;

private:
  struct TKConnectionPrivate;
  std::unique_ptr<TKConnectionPrivate> F;
  TKConnectionType FConnectionType = ctInterbase;
  bool FHasCurrent = false;
  std::vector<TKQuery*> FQueries;

  void Construct(const TKConnectionDrivers& drivers);
  void SetAccessItem(const QString& name, const QString& value);
  void OpenKind(TKConnectionType kind);
  void CloseKind(TKConnectionType kind);
  bool IsKindOpen(TKConnectionType kind) const;
  void DropFirebirdTransaction();
};
