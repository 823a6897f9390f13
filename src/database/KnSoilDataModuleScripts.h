#pragma once
// The soil database's creation scripts and the pure rules of its update scripts: how a
// script file is named, which scripts a database needs and in which order, and where
// they may be found. Nothing here touches a database.

#include <QString>
#include <QStringList>

#include <vector>

// The creation scripts, one statement per group of lines, groups separated by empty lines
// (the form the script runner splits).
QStringList CreateInterbaseScriptLines();
QStringList CreateAccessScriptLines();
// The indexes of the Access kind beyond its keys, one statement each, in the creation script
// too: a save that deletes a material or a stress table finds its rows by them, where the
// engine would otherwise read every value to check the keys (Firebird indexes its foreign
// keys itself). The index on parameter names is left out on purpose: no save deletes one,
// and it would cost every new material a write in hundreds of places of it.
const QStringList& AccessIndexStatements();

// One statement of a script as the runner runs it: its lines joined by '\n' and the number
// of its first line in the script (1-based).
struct TKScriptStatement
{
  QString Text;
  int Line = 0;
};

// Splits script lines into statements: each line is trimmed; a group of non-empty lines is
// one statement, ended by an empty line, a line beginning with '/' (which is dropped) or the
// end of the script. ';' has no meaning here and stays in the text.
std::vector<TKScriptStatement> SplitScriptStatements(const QStringList& lines);

// The object a statement makes, so that a script rerun on a database that records no
// version can pass over what an earlier, interrupted run left in place.
struct TKScriptObject
{
  enum TKind
  {
    None, // not a statement that makes a named object
    Table,
    Generator, // also a sequence
    Trigger,
    Index,
    Constraint, // ALTER TABLE ... ADD CONSTRAINT
    Column, // ALTER TABLE ... ADD [COLUMN]
  };
  TKind Kind = None;
  // The object's name without quotes; for a constraint or column the constraint or column.
  QString Name;
  // The table it belongs to (trigger, index, constraint, column).
  QString OwnerTable;
  // Written in quotes: its letter case counts.
  bool Quoted = false;
};

// Recognises CREATE TABLE, CREATE GENERATOR/SEQUENCE, CREATE TRIGGER ... FOR, CREATE
// [UNIQUE] [ASC|DESC] INDEX ... ON, ALTER TABLE ... ADD CONSTRAINT and ALTER TABLE ... ADD
// [COLUMN]; anything else is None.
TKScriptObject ScriptStatementObject(const QString& statement);

// "Update_" + database name (trimmed) + "_" + kind code ("IB" or "AC") + "_".
QString UpdateScriptPrefix(const QString& databaseName, const QString& kindCode);
// The file name without folder and without its last extension: version numbers carry
// dots, so only the final ".sql" goes ("Update_QRLithova_IB_1.0.0.0").
QString UpdateScriptBaseName(const QString& fileName);
// The name without its first 7 characters ("Update_"), cut before the next '_', trimmed.
QString ExtractUpdateScriptDatabaseNameOf(const QString& scriptName);
// Everything after the last '_', trimmed ("1.0.0.0").
QString ExtractUpdateScriptVersionOf(const QString& scriptName);

// Keeps the script files (full names) that serve the database: the name carries the
// prefix, names the database (ignoring ASCII case), has a readable version that is not
// above the required one and is above the stored one (every version when nothing is
// stored). The kept files come in ascending version order.
// Returns True when one of them reaches exactly the required version.
bool SelectUpdateScripts(const QStringList& files, const QString& prefix, const QString& databaseName,
  const QString& requiredVersion, const QString& storedVersion, QStringList& kept);

// Every "*.sql" file in the folder and its sub-folders, sorted. Symbolic links are never
// followed: neither linked folders nor linked files are listed.
QStringList ListUpdateScriptFiles(const QString& folder);

// True when the path (after resolving every link) lies inside the folder tree.
bool IsInsideFolderTree(const QString& path, const QString& folder);
