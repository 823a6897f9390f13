#pragma once
// What both engine layers share: running one prepared statement with positional values and
// reading its whole result, so that no cursor or transaction of its own stays open.

#include "KnQuery.h"

#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct TKStatementResult
{
  QStringList Columns;
  std::vector<TKFieldType> Types;
  std::vector<std::vector<QVariant>> Rows;
  int RowsAffected = 0;
};

TKFieldType FieldTypeOf(QMetaType type);

// Prepares Text ('?' markers), binds Values in order and runs it. Rows are read only when
// ReadRows, the rows affected only when CountRows; engine errors raise EDatabaseError with
// the engine's message.
TKStatementResult RunBoundStatement(QSqlDatabase& db, const QString& text,
  const std::vector<QVariant>& values, bool readRows, bool countRows = true);
// Runs a statement without values and returns the first column of its first row (null when
// there is none).
QVariant RunScalar(QSqlDatabase& db, const QString& text, const std::vector<QVariant>& values = {});
