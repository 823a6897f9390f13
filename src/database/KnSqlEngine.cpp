#include "KnSqlEngine.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <algorithm>

TKFieldType FieldTypeOf(QMetaType type)
{
  switch (type.id())
  {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Char:
  case QMetaType::UChar:
    return ftInteger;
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Long:
  case QMetaType::ULong:
    return ftLargeint;
  case QMetaType::Double:
  case QMetaType::Float:
    return ftFloat;
  case QMetaType::Bool:
    return ftBoolean;
  case QMetaType::QDate:
  case QMetaType::QTime:
  case QMetaType::QDateTime:
    return ftDateTime;
  case QMetaType::QByteArray:
    return ftBlob;
  case QMetaType::QString:
    return ftString;
  default:
    return ftUnknown;
  }
}



bool IsEngineBusyError(const QSqlError& error)
{
  // SQLite's SQLITE_BUSY (5) and SQLITE_LOCKED (6), also as extended codes. Firebird's
  // native codes are negative SQL codes, so they never match.
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok);
  return ok && code > 0 && ((code & 0xFF) == 5 || (code & 0xFF) == 6);
}

QString EngineErrorText(const QSqlError& error)
{
  return IsEngineBusyError(error) ? ProjectInUseText : error.text();
}

namespace
{

// The columns, and the rows or the rows affected, of a statement that has run on Q.
TKStatementResult ReadStatementResult(QSqlQuery& q, bool readRows, bool countRows)
{
  TKStatementResult result;
  if (q.isSelect())
  {
    const QSqlRecord rec = q.record();
    const int columns = rec.count();
    for (int i = 0; i < columns; ++i)
    {
      result.Columns.append(rec.fieldName(i));
      result.Types.push_back(FieldTypeOf(rec.field(i).metaType()));
    }
    if (readRows)
    {
      while (q.next())
      {
        for (int i = 0; i < columns; ++i)
          result.Values.Append(q.value(i));
        ++result.RowCount;
      }
      if (q.lastError().isValid())
        throw EDatabaseError(EngineErrorText(q.lastError()));
    }
  }
  else if (countRows)
    result.RowsAffected = std::max(0, q.numRowsAffected());
  return result;
}

}  // namespace

TKStatementResult RunBoundStatement(QSqlDatabase& db, const QString& text,
  const std::vector<QVariant>& values, bool readRows, bool countRows)
{
  TKStatementResult result;
  {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Without values the text goes to the engine untouched: Qt's own placeholder scan would
    // take a PSQL variable (":Name") for a parameter.
    if (values.empty())
    {
      if (!q.exec(text))
        throw EDatabaseError(EngineErrorText(q.lastError()));
    }
    else
    {
      if (!q.prepare(text))
        throw EDatabaseError(EngineErrorText(q.lastError()));
      for (const QVariant& v : values)
        q.addBindValue(v);
      if (!q.exec())
        throw EDatabaseError(EngineErrorText(q.lastError()));
    }
    result = ReadStatementResult(q, readRows, countRows);
    q.finish();
  }
  // The QSqlQuery is gone here: its cursor and any transaction of its own are closed.
  return result;
}

// --- TKPreparedStatement ---

TKPreparedStatement::TKPreparedStatement() = default;

TKPreparedStatement::~TKPreparedStatement() = default;

void TKPreparedStatement::Clear()
{
  FQuery.reset();
  FText.clear();
}

bool TKPreparedStatement::IsPreparedFor(const QSqlDatabase& db, const QString& text) const
{
  if (!FQuery || FText != text || !db.isOpen() || FQuery->driver() != db.driver())
    return false;
  // The driver finalizes its statements when the connection closes (also when it is opened
  // again since): a statement without its engine handle must be prepared again.
  const QSqlResult* result = FQuery->result();
  return result && !result->handle().isNull();
}

TKStatementResult TKPreparedStatement::Run(QSqlDatabase& db, const QString& text,
  const std::vector<QVariant>& values, bool readRows, bool countRows)
{
  try
  {
    if (!IsPreparedFor(db, text))
    {
      Clear();
      auto q = std::make_unique<QSqlQuery>(db);
      q->setForwardOnly(true);
      if (!q->prepare(text))
        throw EDatabaseError(EngineErrorText(q->lastError()));
      FQuery = std::move(q);
      FText = text;
    }
    QSqlQuery& q = *FQuery;
    for (size_t i = 0; i < values.size(); ++i)
      q.bindValue(static_cast<int>(i), values[i]);
    if (!q.exec())
      throw EDatabaseError(EngineErrorText(q.lastError()));
    TKStatementResult result = ReadStatementResult(q, readRows, countRows);
    // Resets the statement: no cursor or read lock stays behind between runs.
    q.finish();
    return result;
  }
  catch (...)
  {
    Clear();
    throw;
  }
}

QVariant RunScalar(QSqlDatabase& db, const QString& text, const std::vector<QVariant>& values)
{
  const TKStatementResult r = RunBoundStatement(db, text, values, true);
  if (r.RowCount == 0 || r.Columns.isEmpty())
    return QVariant();
  return r.Value(0, 0);
}
