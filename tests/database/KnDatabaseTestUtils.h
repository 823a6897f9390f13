#pragma once
// Shared helpers of the database tests: fresh databases of both kinds in temporary folders.

#include "KnConnection.h"
#include "KnQuery.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>
#include <memory>

// Runs the lines as one statement on Query; returns ExecSQL's result.
int ExecLines(TKQuery& query, const QStringList& lines);

// A new empty database of Kind inside Dir; returns its file name. Firebird databases are
// created for the embedded engine with the default login.
QString CreateTestDatabase(TKConnectionType kind, const QTemporaryDir& dir, const QString& baseName = QStringLiteral("test"));

// The statements that create table MATERIALS (MA_NR key filled by the engine, MA_NAME
// VARCHAR(64), MA_VALUE double, MA_COUNT integer, MA_DATA blob) in Kind's dialect, one
// statement per entry.
QStringList MaterialsTableScript(TKConnectionType kind);

const char* KindName(TKConnectionType kind);
// Cases of both kinds print as the kind's name.
inline void PrintTo(TKConnectionType kind, std::ostream* os)
{
  *os << KindName(kind);
}
