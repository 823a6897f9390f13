#include "KnSqlEngine.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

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
        throw EDatabaseError(q.lastError().text());
    }
    else
    {
      if (!q.prepare(text))
        throw EDatabaseError(q.lastError().text());
      for (const QVariant& v : values)
        q.addBindValue(v);
      if (!q.exec())
        throw EDatabaseError(q.lastError().text());
    }
    if (q.isSelect())
    {
      const QSqlRecord rec = q.record();
      for (int i = 0; i < rec.count(); ++i)
      {
        result.Columns.append(rec.fieldName(i));
        result.Types.push_back(FieldTypeOf(rec.field(i).metaType()));
      }
      if (readRows)
      {
        while (q.next())
        {
          std::vector<QVariant> row;
          row.reserve(static_cast<size_t>(rec.count()));
          for (int i = 0; i < rec.count(); ++i)
            row.push_back(q.value(i));
          result.Rows.push_back(std::move(row));
        }
        if (q.lastError().isValid())
          throw EDatabaseError(q.lastError().text());
      }
    }
    else if (countRows)
      result.RowsAffected = std::max(0, q.numRowsAffected());
    q.finish();
  }
  // The QSqlQuery is gone here: its cursor and any transaction of its own are closed.
  return result;
}

QVariant RunScalar(QSqlDatabase& db, const QString& text, const std::vector<QVariant>& values)
{
  const TKStatementResult r = RunBoundStatement(db, text, values, true);
  if (r.Rows.empty() || r.Rows.front().empty())
    return QVariant();
  return r.Rows.front().front();
}
