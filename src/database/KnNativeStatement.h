#pragma once
// Bulk reads and writes straight through the engines' own C APIs, on the connection that
// Qt's driver holds open (its native handle): a statement prepared once in a transaction and
// run again with values bound natively, and result columns read typed, with no variant per
// cell and no copy of the rows. Used where Qt's per-row cost would dominate (reading and
// saving every parameter value of a project); everything else goes through TKQuery.
//
// Statements take '?' markers and are written in the plain SQL both engines accept.

#include "KnConnection.h"
#include "KnSqlEngine.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <memory>

class TKNativeStatement
{
public:
  virtual ~TKNativeStatement() = default;

  // Values by position, counted from 0; they stay bound until bound again.
  virtual void BindInt(int index, int value) = 0;
  virtual void BindDouble(int index, double value) = 0;
  virtual void BindText(int index, const QString& value) = 0;
  virtual void BindNull(int index) = 0;

  // Runs the statement with the values bound; the rows of a result (also of a RETURNING
  // clause) are then read with Fetch.
  virtual void Run() = 0;
  // The rows the last Run inserted, changed or deleted.
  virtual int RowsChanged() = 0;
  // Moves to the next result row; False after the last.
  virtual bool Fetch() = 0;

  // Columns of the current row, counted from 0. Null reads as 0 or empty text.
  virtual bool IsNull(int column) const = 0;
  // True when the column holds a number (or null), False for text or bytes.
  virtual bool IsNumber(int column) const = 0;
  virtual int ColumnInt(int column) const = 0;
  virtual double ColumnDouble(int column) const = 0;
  // A number column in one step: False for text or bytes, NaN for null.
  virtual bool TryDouble(int column, double& value) const = 0;
  virtual QString ColumnText(int column) const = 0;
};

// One engine transaction on an open connection. Destroyed without Commit, it rolls back.
class TKNativeTransaction
{
public:
  // Write transactions take the database's write lock at once (the Access kind, waiting as
  // long as the connection's busy timeout) or wait at most lockTimeoutMs for a row another
  // program holds (Firebird, in whole seconds); read transactions see one consistent state
  // of the database. Raises EDatabaseError with the engine's message, or ProjectInUseText
  // when a wait for another program's lock ran out.
  static std::unique_ptr<TKNativeTransaction> Start(QSqlDatabase& db, TKConnectionType kind, bool write,
                                                    int lockTimeoutMs = DefaultLockTimeoutMs);

  virtual ~TKNativeTransaction() = default;
  TKNativeTransaction() = default;
  TKNativeTransaction(const TKNativeTransaction&) = delete;
  TKNativeTransaction& operator=(const TKNativeTransaction&) = delete;

  // Prepared in this transaction; must not outlive it.
  virtual std::unique_ptr<TKNativeStatement> Prepare(const QString& sql) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // The most values one statement may bind (a many-row INSERT is sized by it).
  virtual int MaxBoundValues() const = 0;
};
