#pragma once
// A statement on a TKConnection: the SQL held as lines, ":Name" parameters, and the rows of
// a result read whole when the query opens (no cursor or transaction stays open).
//
// Parameters keep their values across statement texts: a value set before a text is handed
// to the engine (Open, ExecSQL) is used by every ":Name" of that text, and when the text is
// handed over only the parameters it names are kept.

#include "KnConnection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

class QIODevice;
class TKJetCachedStatement;

enum TKFieldType
{
  ftUnknown,
  ftString,
  ftInteger,
  ftLargeint,
  ftFloat,
  ftBoolean,
  ftDateTime,
  ftMemo,  // long text
  ftBlob,  // untyped large object
};

// The values of a result's rows, one row after another, kept in blocks of fixed size: a
// large result grows without moving the values read so far.
class TKRowValues
{
public:
  void Append(QVariant&& value)
  {
    if (FBlocks.empty() || FBlocks.back().size() == BlockSize)
    {
      FBlocks.emplace_back();
      FBlocks.back().reserve(BlockSize);
    }
    FBlocks.back().push_back(std::move(value));
    ++FSize;
  }
  const QVariant& operator[](size_t index) const { return FBlocks[index / BlockSize][index % BlockSize]; }
  size_t Size() const { return FSize; }
  void Clear()
  {
    FBlocks.clear();
    FSize = 0;
  }

private:
  // 64 KiB of values: served from the heap, not mapped afresh for every result.
  static constexpr size_t BlockSize = 2048;
  std::vector<std::vector<QVariant>> FBlocks;
  size_t FSize = 0;
};

// The statement text with each ":Name" marker replaced by '?', and the marker names in
// order (a name used twice appears twice). Markers inside quoted text ('...', "..."),
// bracketed names and comments and "::" are not markers (comments are dropped from Text); a ':' not followed by a name
// character stays as it is. PSQL bodies (CREATE TRIGGER / PROCEDURE ..., EXECUTE BLOCK)
// use ":var" for their own variables, so such a text has no markers.
struct TKSqlMarkers
{
  QString Text;
  QStringList Names;
};
TKSqlMarkers ParseSqlMarkers(const QString& sql);

class TKField
{
public:
  TKField(const QString& name, TKFieldType dataType);
  // A copy holds its own value, also of a field that shows a row of its query.
  TKField(const TKField& other);
  TKField& operator=(const TKField& other);

  const QString& FieldName() const { return FName; }
  TKFieldType DataType() const { return FDataType; }
  bool IsNull() const;
  QVariant AsVariant() const { return CurrentValue(); }
  // Conversions: null reads as "", 0, 0.0, False or empty bytes. Text that is not a number
  // raises EConvertError when read as a number; a real read as an integer is rounded half
  // to even (EConvertError when out of range). Reals as text use the decimal separator.
  QString AsString() const;
  int AsInteger() const;
  qint64 AsLargeInt() const;
  double AsFloat() const;
  bool AsBoolean() const;
  QByteArray AsBytes() const;
  // Writes the value's bytes (a blob, or text as UTF-8) to Stream at its position.
  void SaveToStream(QIODevice& stream) const;

  void SetValue(const QVariant& value)
  {
    FValue = value;
    FRowValue = nullptr;
  }
  // Shows a value held in the rows of the field's query, without copying it (a large
  // result is walked row by row); the query keeps it alive while the field shows it.
  void ShowRowValue(const QVariant& value) { FRowValue = &value; }

private:
  QString FName;
  TKFieldType FDataType;
  QVariant FValue;
  const QVariant* FRowValue = nullptr;

  const QVariant& CurrentValue() const { return FRowValue ? *FRowValue : FValue; }
};

// The columns of the current row.
class TKFields
{
public:
  int Count() const { return static_cast<int>(FFields.size()); }
  // Raises EDatabaseError for a position outside 0..Count-1.
  TKField& operator[](int index);
  const TKField& operator[](int index) const;
  // Column names are compared ignoring (ASCII) case; null when none matches.
  TKField* FindField(const QString& name);

  std::vector<TKField>& Items() { return FFields; }
  const std::vector<TKField>& Items() const { return FFields; }

private:
  std::vector<TKField> FFields;
};

class TKParam
{
public:
  explicit TKParam(const QString& name) : FName(name) {}

  const QString& Name() const { return FName; }
  TKFieldType DataType() const { return FDataType; }
  void SetDataType(TKFieldType dataType) { FDataType = dataType; }
  QVariant Value() const { return FValue; }
  // A value of null (QVariant()) is a bound SQL NULL.
  void SetValue(const QVariant& value);
  // True once a value (also NULL) was given.
  bool HasValue() const { return FHasValue; }
  // The bytes of Stream from position 0 become the value, typed as BlobType.
  void LoadFromStream(QIODevice& stream, TKFieldType blobType);

private:
  QString FName;
  TKFieldType FDataType = ftUnknown;
  QVariant FValue;
  bool FHasValue = false;
};

// Hash and equality of names ignoring ASCII case, as parameter and column names compare.
struct TKAsciiCaseHash
{
  size_t operator()(const QString& text) const noexcept;
};
struct TKAsciiCaseEqual
{
  bool operator()(const QString& a, const QString& b) const;
};

// The work done once per statement text: a query run again with the same text only binds
// the new values (the Access kind keeps the translated, prepared statement too). The text,
// a switch of connection or engine kind, or a connection closed in between make it start
// afresh.
class TKQuery
{
public:
  TKQuery();
  // Unregisters itself from its connection.
  virtual ~TKQuery();
  TKQuery(const TKQuery&) = delete;
  TKQuery& operator=(const TKQuery&) = delete;

  // The statement text, one line per string.
  QStringList& SQL() { return FSQL; }
  const QStringList& SQL() const { return FSQL; }

  // Handed out by the data module's pool.
  bool Busy() const { return FBusy; }
  void SetBusy(bool value) { FBusy = value; }

  // Registers with Connection (unregistering from the old one) and binds; Connection must
  // not be null (EDatabaseError).
  void SetConnection(TKConnection* connection);
  TKConnection* Connection() const { return FConnection; }
  // Attaches the query to the engine of its connection's current kind.
  void Bind();
  bool IsBound() const { return FBound; }
  TKConnectionType BoundKind() const { return FBoundKind; }

  bool GetActive() const { return FActive; }
  // True runs the statement and reads its rows; False drops them. Busy := Value.
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }

  // Raises EDatabaseError naming the column when no column has that name.
  TKField& FieldByName(const QString& name);
  TKField* FindField(const QString& name);
  void First();
  void Next();
  bool Eof() const;
  // Drops pending changes; the rows are read-only, so nothing is pending.
  void Cancel();
  TKFields& Fields() { return FFields; }
  int RecordCount() const { return FRowCount; }

  // Runs the statement: the rows affected for the Access kind, 0 for the Firebird kind;
  // 0 without a connection.
  int ExecSQL();

  // The parameter of that name (ASCII case ignored), added when missing.
  TKParam& ParamByName(const QString& name);
  // Access kind: a text value types the parameter as long text first.
  void SetParamValue(const QString& name, const QVariant& value);
  void LoadParamFromStream(const QString& name, QIODevice& stream, TKFieldType blobType);
  const std::vector<TKParam>& Params() const { return FParams; }

  // Used by the connection when it goes away first; drops what was prepared on it.
  void DetachConnection();

private:
  QStringList FSQL;
  bool FBusy = false;
  TKConnection* FConnection = nullptr;
  bool FBound = false;
  TKConnectionType FBoundKind = ctInterbase;
  bool FActive = false;
  std::vector<TKParam> FParams;
  // Position in FParams of each parameter name.
  std::unordered_map<QString, size_t, TKAsciiCaseHash, TKAsciiCaseEqual> FParamIndex;
  // The text last handed to the engine and what was read from it: the markers, the names
  // without repeats (in order of first use) and, per marker, its position among them.
  bool FParsed = false;
  QStringList FParsedSql;
  TKSqlMarkers FMarkers;
  QStringList FMarkerNames;
  std::vector<size_t> FMarkerSlots;
  std::unique_ptr<TKJetCachedStatement> FJetStatement;
  // The rows read, one after another, Fields().Count() values each.
  TKRowValues FValues;
  int FRowCount = 0;
  int FRow = 0;
  TKFields FFields;

  void RequireBound();
  TKParam* FindParam(const QString& name);
  void RebuildParamIndex();
  void ParseText();
  // Drops the statement kept prepared on the engine.
  void ClearEngineStatement();
  // Hands the text to the engine: keeps only the parameters it names, checks each has a
  // value, runs it; the rows of a result are read whole. Returns the rows affected.
  int Run(bool readRows);
  void LoadRow();
};
