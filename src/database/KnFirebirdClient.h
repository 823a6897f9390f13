#pragma once
// The Firebird kind: the environment the client library needs, creating a database through
// the client API (a parameter block, no SQL text), and running statements through QIBASE.
//
// A local path is opened by the embedded engine, "host:/path" or "host/port:/path" through a
// Firebird server. Connections use the UTF8 character set, so names in any script survive a
// write and a read.

#include "KnSqlEngine.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

// The QIBASE connection options every Firebird connection uses.
QString FirebirdConnectOptions();

// The embedded engine keeps its lock files in a folder that every user of a database must
// share; the system default may belong to another user. When FIREBIRD_LOCK is not set, it
// is set to a folder of the current user below the temporary folder. Called before the
// client library is first used.
void EnsureFirebirdEnvironment();

// Creates a new, empty Firebird database at Name (not mapped here): page size 4096, SQL
// dialect 3, default character set UTF8. Raises EDatabaseError with the engine's message,
// which never holds the user name or password.
void CreateFirebirdDatabase(const QString& name, const QString& userName, const QString& password);

// Runs one statement on an open Firebird connection. A trailing ';' is dropped, since the
// engine takes one statement without it.
TKStatementResult FirebirdExecute(QSqlDatabase& db, const QString& text,
  const std::vector<QVariant>& values, bool readRows);
