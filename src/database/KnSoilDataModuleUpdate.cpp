// The soil data module's script runner: a script is one transaction, so an update either
// applies whole or leaves the database as it was.

#include "KnSoilDataModule.h"

#include "KnQuery.h"
#include "KnSoilDataModulePooledQuery.h"
#include "KnSoilDataModuleScripts.h"
#include "KnUtils.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace
{

// ASCII letters upper case: how Firebird stores a name that was written without quotes.
QString UpperAscii(const QString& text)
{
  QString result = text;
  for (QChar& c : result)
    if (c >= u'a' && c <= u'z')
      c = QChar(c.unicode() - 'a' + 'A');
  return result;
}

bool HasRow(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
  QSqlQuery query(db);
  if (!query.prepare(sql))
    return false;
  for (const QVariant& value : values)
    query.addBindValue(value);
  return query.exec() && query.next();
}

// The statement's first line, shortened: enough for a message to point at it.
QString StatementHead(const QString& text)
{
  QString head = text.section(u'\n', 0, 0);
  if (head.size() > 80)
    head = head.left(77) + QStringLiteral("...");
  return head;
}

// A statement that changes the schema rather than the rows.
bool IsDefinitionStatement(const QString& text)
{
  static const QRegularExpression pattern(
    QStringLiteral("^(CREATE|ALTER|DROP|RECREATE|DECLARE|COMMENT|GRANT|REVOKE)\\b"), QRegularExpression::CaseInsensitiveOption);
  return pattern.match(text).hasMatch();
}

QString FirebirdName(const QString& name, bool quoted)
{
  if (!quoted)
    return name;
  QString escaped = name;
  escaped.replace(u'"', QStringLiteral("\"\""));
  return u'"' + escaped + u'"';
}

// The Firebird statement that takes back what a statement made; empty when there is none.
QString UndoStatement(const TKScriptObject& object)
{
  const QString name = FirebirdName(object.Name, object.Quoted);
  switch (object.Kind)
  {
  case TKScriptObject::Table:
    return QStringLiteral("DROP TABLE ") + name;
  case TKScriptObject::Generator:
    return QStringLiteral("DROP GENERATOR ") + name;
  case TKScriptObject::Trigger:
    return QStringLiteral("DROP TRIGGER ") + name;
  case TKScriptObject::Index:
    return QStringLiteral("DROP INDEX ") + name;
  case TKScriptObject::Constraint:
    return QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(object.OwnerTable, name);
  case TKScriptObject::Column:
    return QStringLiteral("ALTER TABLE %1 DROP %2").arg(object.OwnerTable, name);
  case TKScriptObject::None:
    break;
  }
  return QString();
}

} // namespace

bool TKSoilDataModule::ScriptObjectExists(const TKScriptObject& object)
{
  QSqlDatabase db = FConnection->EngineDatabase(FConnection->ConnectionType());
  if (FConnection->ConnectionType() == ctInterbase)
  {
    const QString name = object.Quoted ? object.Name : UpperAscii(object.Name);
    const QString table = UpperAscii(object.OwnerTable);
    switch (object.Kind)
    {
    case TKScriptObject::Table:
      return HasRow(db, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE TRIM(RDB$RELATION_NAME) = ?"), {name});
    case TKScriptObject::Generator:
      return HasRow(db, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE TRIM(RDB$GENERATOR_NAME) = ?"), {name});
    case TKScriptObject::Trigger:
      return HasRow(db, QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE TRIM(RDB$TRIGGER_NAME) = ?"), {name});
    case TKScriptObject::Index:
      return HasRow(db, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE TRIM(RDB$INDEX_NAME) = ?"), {name});
    case TKScriptObject::Constraint:
      return HasRow(db,
        QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE TRIM(RDB$CONSTRAINT_NAME) = ?"), {name});
    case TKScriptObject::Column:
      return HasRow(db,
        QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE TRIM(RDB$RELATION_NAME) = ? AND TRIM(RDB$FIELD_NAME) = ?"),
        {table, name});
    case TKScriptObject::None:
      break;
    }
    return false;
  }
  // The Access kind: names are compared ignoring case, as its engine does.
  switch (object.Kind)
  {
  case TKScriptObject::Table:
    return TableExists(object.Name);
  case TKScriptObject::Trigger:
  case TKScriptObject::Index:
    return HasRow(db,
      QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ? COLLATE NOCASE"),
      {object.Kind == TKScriptObject::Trigger ? QStringLiteral("trigger") : QStringLiteral("index"), object.Name});
  case TKScriptObject::Constraint:
  {
    // A named key lives in its table's definition.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    query.addBindValue(object.OwnerTable);
    if (!query.exec() || !query.next())
      return false;
    const QRegularExpression pattern(QStringLiteral("\\bCONSTRAINT\\s+[\"\\[`]?%1[\"\\]`]?[\\s(]")
                                       .arg(QRegularExpression::escape(object.Name)),
      QRegularExpression::CaseInsensitiveOption);
    return pattern.match(query.value(0).toString()).hasMatch();
  }
  case TKScriptObject::Column:
  {
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    query.addBindValue(object.OwnerTable);
    if (!query.exec())
      return false;
    while (query.next())
      if (SameTextAscii(query.value(0).toString(), object.Name))
        return true;
    return false;
  }
  case TKScriptObject::Generator:
  case TKScriptObject::None:
    break;
  }
  return false;
}

bool TKSoilDataModule::RunScriptStatements(const QStringList& lines, bool skipPresent,
  const std::optional<std::pair<QString, QString>>& versionRow)
{
  FLastScriptError.clear();
  FLastScriptPlace.clear();
  FLastScriptEngineText.clear();
  Disconnect();
  InitSQLConnection();
  const std::vector<TKScriptStatement> statements = SplitScriptStatements(lines);
  bool result = false;
  if (statements.empty())
    FLastScriptError = QStringLiteral("the script holds no statement");
  else
  {
    TKPooledQuery query(GetQuery());
    size_t index = 0;
    bool committing = false;
    bool writingVersion = false;
    // Firebird makes a new table or column usable only once it is committed: before a
    // statement that works on rows, the definitions so far are committed, and what they
    // made is remembered, so that a later failure can take it back.
    const bool commitDefinitions = FConnection->ConnectionType() == ctInterbase;
    bool pendingDefinitions = false;
    std::vector<QString> pendingUndo;
    std::vector<QString> committedUndo;
    try
    {
      // One transaction for the whole script: a statement that fails, or a program that
      // ends half-way, leaves nothing of the script behind.
      FConnection->StartTransaction();
      for (; index < statements.size(); ++index)
      {
        const TKScriptStatement& statement = statements[index];
        const TKScriptObject object = ScriptStatementObject(statement.Text);
        if (skipPresent && object.Kind != TKScriptObject::None && ScriptObjectExists(object))
          continue;
        const bool definition = IsDefinitionStatement(statement.Text);
        if (commitDefinitions && pendingDefinitions && !definition)
        {
          FConnection->Commit();
          committedUndo.insert(committedUndo.end(), pendingUndo.begin(), pendingUndo.end());
          pendingUndo.clear();
          pendingDefinitions = false;
          FConnection->StartTransaction();
        }
        query->SQL() = statement.Text.split(u'\n');
        ExecQuery(*query);
        query->Close();
        query->SetBusy(true);
        query->SQL().clear();
        if (definition)
          pendingDefinitions = true;
        if (commitDefinitions && !UndoStatement(object).isEmpty())
          pendingUndo.push_back(UndoStatement(object));
      }
      // The version row goes with the script: a failure at it keeps nothing of the script, a
      // script that worked is never left without it.
      if (versionRow && ScriptObjectExists({TKScriptObject::Table, QStringLiteral("DBINFO"), QString()}))
      {
        writingVersion = true;
        if (commitDefinitions && pendingDefinitions)
        {
          FConnection->Commit();
          committedUndo.insert(committedUndo.end(), pendingUndo.begin(), pendingUndo.end());
          pendingUndo.clear();
          pendingDefinitions = false;
          FConnection->StartTransaction();
        }
        WriteVersionRow(versionRow->first, versionRow->second);
        writingVersion = false;
      }
      committing = true;
      FConnection->Commit();
      result = true;
    }
    catch (const std::exception& e)
    {
      try
      {
        query->Close();
        if (FConnection->InTransaction())
          FConnection->Rollback();
      }
      catch (const std::exception&)
      {
        // The connection goes below; the engine drops what was not committed.
      }
      FLastScriptEngineText = ExceptionMessage(e);
      if (committing)
      {
        FLastScriptError = QStringLiteral("the script's changes could not be committed: %1").arg(ExceptionMessage(e));
        FLastScriptPlace = QStringLiteral("its commit");
      }
      else if (writingVersion)
      {
        FLastScriptError = QStringLiteral("the version record could not be written: %1").arg(ExceptionMessage(e));
        FLastScriptPlace = QStringLiteral("the version record");
      }
      else
      {
        const TKScriptStatement& statement = statements[index];
        FLastScriptError = QStringLiteral("statement %1 (line %2, \"%3\") failed: %4")
                             .arg(index + 1)
                             .arg(statement.Line)
                             .arg(StatementHead(statement.Text), ExceptionMessage(e));
        FLastScriptPlace = QStringLiteral("statement %1 (line %2)").arg(index + 1).arg(statement.Line);
      }
      // Takes back, newest first, what committed parts of the script made; rows they
      // added go with their tables. A copy being updated goes whole instead.
      if (FUpdatingCopy)
        committedUndo.clear();
      for (auto it = committedUndo.rbegin(); it != committedUndo.rend(); ++it)
      {
        try
        {
          FConnection->StartTransaction();
          query->SQL() = QStringList{*it};
          query->ExecSQL();
          query->Close();
          query->SetBusy(true);
          FConnection->Commit();
        }
        catch (const std::exception& undoError)
        {
          try
          {
            if (FConnection->InTransaction())
              FConnection->Rollback();
          }
          catch (const std::exception&)
          {
          }
          FLastScriptError += QStringLiteral("; \"%1\" could not take back its part: %2").arg(*it, ExceptionMessage(undoError));
        }
      }
    }
  }
  Disconnect();
  return result;
}
