#pragma once
// What both engine layers share: running one prepared statement with positional values and
// reading its whole result, so that no cursor or transaction of its own stays open.

#include "KnQuery.h"

#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;

struct TKStatementResult
{
  QStringList Columns;
  std::vector<TKFieldType> Types;
  // The rows one after another, Columns.size() values each (in blocks, not one allocation
  // per row: a large result is read many thousand rows at a time).
  TKRowValues Values;
  int RowCount = 0;
  int RowsAffected = 0;

  const QVariant& Value(int row, int column) const
  {
    return Values[static_cast<size_t>(row) * static_cast<size_t>(Columns.size()) + static_cast<size_t>(column)];
  }
};

TKFieldType FieldTypeOf(QMetaType type);

class QSqlError;

// What a user is told when a wait for another program's lock ran out, and when the engine
// refuses a project that another program holds open.
inline const QString ProjectInUseText = QStringLiteral("The project is in use by another program.");
inline const QString ProjectOpenElsewhereText = QStringLiteral("The project is open in another program.");

// How long a statement waits for a lock another connection holds before it gives up.
inline constexpr int DefaultLockTimeoutMs = 10000;

// The text of an engine error: the engine's own words, except for a lock another program
// holds past the wait (SQLite's busy and locked codes), which says so plainly.
QString EngineErrorText(const QSqlError& error);
bool IsEngineBusyError(const QSqlError& error);

// Prepares Text ('?' markers), binds Values in order and runs it. Rows are read only when
// ReadRows, the rows affected only when CountRows; engine errors raise EDatabaseError with
// the engine's message.
TKStatementResult RunBoundStatement(QSqlDatabase& db, const QString& text,
  const std::vector<QVariant>& values, bool readRows, bool countRows = true);
// Runs a statement without values and returns the first column of its first row (null when
// there is none).
QVariant RunScalar(QSqlDatabase& db, const QString& text, const std::vector<QVariant>& values = {});

// A statement prepared once on an engine connection and run again with new values, so that
// a statement repeated many times is parsed and planned by the engine only once. Only for
// the SQLite driver: closing its connection drops every statement prepared on it, which is
// how a statement that outlived its connection is told apart (it is then prepared again).
// Qt's Firebird driver keeps the transaction a statement was prepared in, so a Firebird
// statement is still prepared for every run. Each run leaves no cursor open (the statement
// is reset).
class TKPreparedStatement
{
public:
  TKPreparedStatement();
  ~TKPreparedStatement();
  TKPreparedStatement(const TKPreparedStatement&) = delete;
  TKPreparedStatement& operator=(const TKPreparedStatement&) = delete;

  // Prepares Text on Db unless it is prepared there already and still usable; then binds
  // Values in order and runs it, as RunBoundStatement does. After an error the statement is
  // dropped, to be prepared afresh by the next run.
  TKStatementResult Run(QSqlDatabase& db, const QString& text, const std::vector<QVariant>& values,
    bool readRows, bool countRows = true);
  // True when Text is prepared on Db's open connection and still usable there.
  bool IsPreparedFor(const QSqlDatabase& db, const QString& text) const;
  // Drops the prepared statement.
  void Clear();

private:
  std::unique_ptr<QSqlQuery> FQuery;
  QString FText;
};
