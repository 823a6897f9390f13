#pragma once
// The Access kind on this system: an SQLite file that accepts the Jet SQL the program sends.
//
// Accepted beyond plain SQLite:
// - "..." as text literals and [name] as names;
// - column types AUTOINCREMENT/COUNTER (a key whose numbers are never reused), VARCHAR/CHAR/
//   TEXT(n)/MEMO/LONGTEXT (text compared ignoring ASCII case), DOUBLE, SINGLE, LONG, SHORT,
//   BYTE, OLEOBJECT/LONGBINARY (blobs), YESNO/BIT, DATETIME;
// - a named primary key "CONSTRAINT name PRIMARY KEY (column)" on an AUTOINCREMENT column;
// - ALTER TABLE ... ADD CONSTRAINT name FOREIGN KEY (...) REFERENCES ... (enforced; refused
//   when the rows already in the table break it) and ALTER TABLE ... ADD [COLUMN] ...;
// - one statement per text, a trailing ';' allowed.
// Files use a rollback journal (never WAL), so a copy of the file is a whole database.

#include "KnSqlEngine.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct TKJetStatement
{
  enum TKind
  {
    Plain,
    AddForeignKey,
  };
  TKind Kind = Plain;
  // Plain: the statement in SQLite's dialect.
  QString Sql;
  // AddForeignKey: the table that gets the key, the parent table, and the constraint text
  // ("CONSTRAINT name FOREIGN KEY (...) REFERENCES ...") in SQLite's dialect.
  QString Table;
  QString ParentTable;
  QString Constraint;
  // INSERT, UPDATE or DELETE: the only statements that report affected rows.
  bool ChangesRows = false;
};

// Translates one Jet statement ('?' markers stay). Raises EDatabaseError for more than one
// statement, an unclosed literal or name, and Jet forms this layer does not accept.
TKJetStatement TranslateJetStatement(const QString& text);

// Runs one Jet statement with positional values on an open Access-kind database.
TKStatementResult JetExecute(QSqlDatabase& db, const QString& text,
  const std::vector<QVariant>& values, bool readRows);

// One Jet statement kept translated and prepared while its text stays the same: running it
// again only binds new values. A text with no values, or one that adds a foreign key, runs
// as JetExecute runs it.
class TKJetCachedStatement
{
public:
  TKStatementResult Execute(QSqlDatabase& db, const QString& text, const std::vector<QVariant>& values,
    bool readRows);
  // Drops the translation and the prepared statement.
  void Clear();

private:
  QString FText;
  TKJetStatement FStatement;
  TKPreparedStatement FPrepared;
};

// The kind of genuine Jet/ACE file the first bytes show ("Jet" or "ACE"), empty otherwise.
QString JetFileSignature(const QByteArray& head);

// Why the file cannot be whole, from its header (the page size and, where the header keeps
// it valid, the number of pages) and its length: a file cut short or grown by part of a page.
// Empty when they agree. Reads only.
QString JetFileDamage(const QString& path);
// The engine's quick checks that opening a project runs, for those of its tables the file
// holds (Tables: their names in upper case): every table with its indexes but the parameter
// values, whose check would cost about a third of the open (opening reads every row of that
// table, and the engine reports a damaged page of it as it meets it).
QStringList JetQuickCheckStatements(const QSet<QString>& tables);
// True when a rollback journal lies beside the file: its first read puts back what an
// interrupted write changed, and only then does the file agree with its header.
bool HasHotJetJournal(const QString& path);

// Opens an existing Access-kind file on Db (a QSQLITE connection): never creates a file, and
// writes nothing before the file is known to be a project of this program (its header names
// it). Refuses a missing file ("Could not find file ..."), a genuine Jet/ACE file, a database
// of another program, a file that is not a database and a damaged one (JetFileDamage), each
// saying what the file is. Foreign
// keys on, rollback journal; a statement waits up to BusyTimeoutMs for another program's
// lock, and a project held past that is refused as open in another program.
void OpenJetDatabase(QSqlDatabase& db, const QString& path, int busyTimeoutMs = DefaultLockTimeoutMs);

// An advisory lock on an Access-kind file (flock, apart from the engine's own locks): every
// open connection holds it shared, and a file is only replaced under it held exclusively, so
// a project open in another program is never replaced under it. Never waits.
class TKFileUseLock
{
public:
  TKFileUseLock() = default;
  ~TKFileUseLock();
  TKFileUseLock(const TKFileUseLock&) = delete;
  TKFileUseLock& operator=(const TKFileUseLock&) = delete;

  // False when another holder's lock is in the way; raises EDatabaseError when the file
  // cannot be opened.
  bool Acquire(const QString& path, bool exclusive);
  // Only once the engine's own connection to the file is closed: closing the descriptor
  // also ends this process's engine locks on the file.
  void Release();
  bool Held() const { return FFd >= 0; }

private:
  int FFd = -1;
};

// Creates an empty Access-kind database file; refused when the file exists.
void CreateJetDatabaseFile(const QString& path);
