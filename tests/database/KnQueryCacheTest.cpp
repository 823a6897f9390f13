// A query run again with the same text only binds new values; these tests make sure the
// work kept from an earlier run is never used where it no longer fits: a changed text, a
// connection closed and opened again, another file, another engine kind, a failed run.

#include "KnDatabaseTestUtils.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Runs one INSERT text through a single TKQuery while something around it changes, then reads the
// rows back to see where the values went. Insert hands over the text with three values, and Names
// replaces it by a SELECT that lists the names in order of insertion. NewDatabase prepares a file
// through a connection of its own, so the query under test starts with nothing kept. A statement
// kept too long would show as a row in the wrong file, a value in the wrong column or an error.
const QStringList InsertText = {QStringLiteral("INSERT INTO MATERIALS"),
  QStringLiteral("(MA_NAME, MA_VALUE, MA_COUNT)"), QStringLiteral("VALUES (:Name, :Value, :Count)")};

// The text is assigned anew on each call, so whether it is the same text is a matter of its
// content. Close leaves the query ready for the next text.
void Insert(TKQuery& query, const QString& name, double value, int count)
{
  query.SQL() = InsertText;
  query.SetParamValue(QStringLiteral("Name"), name);
  query.SetParamValue(QStringLiteral("Value"), value);
  query.SetParamValue(QStringLiteral("Count"), count);
  query.ExecSQL();
  query.Close();
}

// Leaves the SELECT in the query, so an Insert after it brings back an older text.
QStringList Names(TKQuery& query)
{
  query.SQL() = {QStringLiteral("SELECT MA_NAME FROM MATERIALS ORDER BY MA_NR")};
  query.Open();
  QStringList names;
  for (query.First(); !query.Eof(); query.Next())
    names.append(query.Fields()[0].AsString());
  query.Close();
  return names;
}

// Returns the file name, or an empty string when Connect refuses. The connection and the query are
// local and are gone at the return, the query first, so the caller opens a file that nothing here
// still holds.
QString NewDatabase(TKConnectionType kind, const QTemporaryDir& dir, const QString& baseName)
{
  const QString fileName = CreateTestDatabase(kind, dir, baseName);
  TKConnection connection;
  if (!connection.Connect(kind, fileName, QStringLiteral("SYSDBA"), QString()))
    return QString();
  connection.SetConnected(true);
  TKQuery query;
  query.SetConnection(&connection);
  for (const QString& statement : MaterialsTableScript(kind))
    ExecLines(query, {statement});
  return fileName;
}

class KnQueryCacheOnBothKinds : public ::testing::TestWithParam<TKConnectionType>
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    Kind = GetParam();
    FileName = NewDatabase(Kind, FDir, QStringLiteral("first"));
    ASSERT_FALSE(FileName.isEmpty());
    Connection = std::make_unique<TKConnection>();
    ASSERT_TRUE(Connection->Connect(Kind, FileName, QStringLiteral("SYSDBA"), QString()));
    Connection->SetConnected(true);
    Query = std::make_unique<TKQuery>();
    Query->SetConnection(Connection.get());
  }

  // The query holds a plain pointer to the connection and must go first. Both are gone before the
  // folder, a member, is removed.
  void TearDown() override
  {
    Query.reset();
    Connection.reset();
  }

  QTemporaryDir FDir;
  TKConnectionType Kind = ctAccess;
  QString FileName;
  std::unique_ptr<TKConnection> Connection;
  std::unique_ptr<TKQuery> Query;
};

TEST_P(KnQueryCacheOnBothKinds, TheSameTextRunsWithEachNewValue)
{
  for (int i = 0; i < 3; ++i)
    Insert(*Query, QStringLiteral("M%1").arg(i), i + 0.5, i);

  Query->SQL() = {QStringLiteral("SELECT MA_NAME, MA_VALUE FROM MATERIALS WHERE MA_COUNT = :Count")};
  // The order differs from that of the inserts, so a value left from the run before would find
  // another row: for 2 the row is M2 with 2.5, then for 0 it is M0 with 0.5.
  for (int i : {2, 0, 1})
  {
    // Names compare ignoring ASCII case, whichever spelling set the value.
    Query->SetParamValue(i == 1 ? QStringLiteral("COUNT") : QStringLiteral("count"), i);
    Query->Open();
    ASSERT_EQ(Query->RecordCount(), 1) << i;
    EXPECT_EQ(Query->Fields()[0].AsString(), QStringLiteral("M%1").arg(i));
    EXPECT_DOUBLE_EQ(Query->Fields()[1].AsFloat(), i + 0.5);
    Query->Close();
  }
  // The parameter kept from the inserts serves every spelling.
  ASSERT_EQ(Query->Params().size(), 1u);
  // The inserts left Name, Value and Count. The SELECT uses just the last, so the other two are
  // dropped, and the one that stays keeps its first spelling although "count" and "COUNT" set it
  // later.
  EXPECT_EQ(Query->Params()[0].Name(), QStringLiteral("Count"));
}

TEST_P(KnQueryCacheOnBothKinds, AChangedTextIsHandedOverAfresh)
{
  Insert(*Query, QStringLiteral("Clay"), 1.0, 1);
  // The same markers in another statement: changing one line in place must count.
  Query->SQL() = InsertText;
  // The two columns change places while the markers stay, so :Value now fills MA_COUNT and :Count
  // fills MA_VALUE. Had the earlier statement been run again, 2 would land in MA_VALUE and 7 in
  // MA_COUNT.
  Query->SQL()[1] = QStringLiteral("(MA_NAME, MA_COUNT, MA_VALUE)");
  Query->SetParamValue(QStringLiteral("Name"), QStringLiteral("Sand"));
  Query->SetParamValue(QStringLiteral("Value"), 2);
  Query->SetParamValue(QStringLiteral("Count"), 7.0);
  Query->ExecSQL();
  Query->Close();

  // :Name is not set again; the value Sand from the insert carries over because the new text uses
  // the same name.
  Query->SQL() = {QStringLiteral("SELECT MA_VALUE, MA_COUNT FROM MATERIALS WHERE MA_NAME = :Name")};
  Query->Open();
  ASSERT_EQ(Query->RecordCount(), 1);
  EXPECT_DOUBLE_EQ(Query->Fields()[0].AsFloat(), 7.0);
  EXPECT_EQ(Query->Fields()[1].AsInteger(), 2);
  Query->Close();
  // The old text again, after the others.
  Insert(*Query, QStringLiteral("Peat"), 3.0, 3);
  EXPECT_EQ(Names(*Query), (QStringList{QStringLiteral("Clay"), QStringLiteral("Sand"), QStringLiteral("Peat")}));
}

TEST_P(KnQueryCacheOnBothKinds, AConnectionClosedAndOpenedAgainIsServedAfresh)
{
  Insert(*Query, QStringLiteral("Clay"), 1.0, 1);
  // A prepared statement belongs to the connection that made it, so closing ends its life even
  // though the query's text stays the same.
  Connection->SetConnected(false);
  Connection->SetConnected(true);
  Insert(*Query, QStringLiteral("Sand"), 2.0, 2);
  // Closed and left closed: the next run opens the connection again.
  Connection->Disconnect();
  Insert(*Query, QStringLiteral("Peat"), 3.0, 3);
  EXPECT_EQ(Names(*Query), (QStringList{QStringLiteral("Clay"), QStringLiteral("Sand"), QStringLiteral("Peat")}));
}

TEST_P(KnQueryCacheOnBothKinds, AnotherFileGetsTheRowsOfTheSameText)
{
  Insert(*Query, QStringLiteral("Clay"), 1.0, 1);
  const QString second = NewDatabase(Kind, FDir, QStringLiteral("second"));
  ASSERT_FALSE(second.isEmpty());
  // The connection object stays the same and just the file changes, so the query cannot tell from
  // its pointer that its statement is out of date.
  ASSERT_TRUE(Connection->Connect(Kind, second, QStringLiteral("SYSDBA"), QString()));
  Insert(*Query, QStringLiteral("Sand"), 2.0, 2);
  // Clay must be absent: it is in the first file, and finding it would mean the old file was still
  // being read.
  EXPECT_EQ(Names(*Query), QStringList{QStringLiteral("Sand")});

  ASSERT_TRUE(Connection->Connect(Kind, FileName, QStringLiteral("SYSDBA"), QString()));
  Insert(*Query, QStringLiteral("Peat"), 3.0, 3);
  // Back in the first file the row from before is still there, and Sand from the second file is
  // not.
  EXPECT_EQ(Names(*Query), (QStringList{QStringLiteral("Clay"), QStringLiteral("Peat")}));
}

TEST_P(KnQueryCacheOnBothKinds, AFailedRunLeavesTheTextUsable)
{
  // The table is made before the transaction starts, as Firebird lets a new table be used for rows
  // once its creation is committed.
  ExecLines(*Query, {QStringLiteral("CREATE TABLE KEYS (K_NR INTEGER NOT NULL PRIMARY KEY)")});
  Connection->StartTransaction();
  Query->SQL() = {QStringLiteral("INSERT INTO KEYS (K_NR) VALUES (:Key)")};
  int failures = 0;
  // The first 1 is stored, the second is refused, and 2 must then go in through the same text. The
  // refusal may not end the open transaction, or the Commit below would fail.
  for (int key : {1, 1, 2})
  {
    Query->SetParamValue(QStringLiteral("Key"), key);
    try
    {
      Query->ExecSQL();
    }
    catch (const EDatabaseError&)
    {
      // The second 1 breaks the key.
      EXPECT_EQ(key, 1);
      ++failures;
    }
    Query->Close();
  }
  EXPECT_EQ(failures, 1);
  Connection->Commit();
  Query->SQL() = {QStringLiteral("SELECT K_NR FROM KEYS ORDER BY K_NR")};
  Query->Open();
  ASSERT_EQ(Query->RecordCount(), 2);
  EXPECT_EQ(Query->Fields()[0].AsInteger(), 1);
  Query->Next();
  EXPECT_EQ(Query->Fields()[0].AsInteger(), 2);
  Query->Close();
}

TEST_P(KnQueryCacheOnBothKinds, ALargeResultReadsBackRowForRow)
{
  // More values than one block of the result holds.
  constexpr int count = 900;
  // One transaction around the inserts spares a commit for each of the 900 rows.
  Connection->StartTransaction();
  for (int i = 0; i < count; ++i)
    Insert(*Query, QStringLiteral("M%1").arg(i), i * 0.25, count - i);
  Connection->Commit();

  // Four columns over 900 rows make 3600 values. Each column follows from the row number, so a
  // shifted value shows at once: row 3 holds M3, 0.75 and 897.
  Query->SQL() = {QStringLiteral("SELECT MA_NR, MA_NAME, MA_VALUE, MA_COUNT FROM MATERIALS ORDER BY MA_NR")};
  Query->Open();
  ASSERT_EQ(Query->RecordCount(), count);
  int row = 0;
  for (Query->First(); !Query->Eof(); Query->Next(), ++row)
  {
    ASSERT_EQ(Query->Fields()[1].AsString(), QStringLiteral("M%1").arg(row));
    ASSERT_DOUBLE_EQ(Query->Fields()[2].AsFloat(), row * 0.25);
    ASSERT_EQ(Query->Fields()[3].AsInteger(), count - row);
  }
  // RecordCount gave the size beforehand; this shows that stepping with Next visits as many rows.
  EXPECT_EQ(row, count);
  Query->Close();
}

// The function names each run after its engine kind, where googletest would otherwise use the
// index.
INSTANTIATE_TEST_SUITE_P(Kinds, KnQueryCacheOnBothKinds, ::testing::Values(ctAccess, ctInterbase),
  [](const ::testing::TestParamInfo<TKConnectionType>& info) { return std::string(KindName(info.param)); });

TEST(KnQueryCache, ASwitchOfEngineKindRunsTheTextOnTheNewEngine)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString access = NewDatabase(ctAccess, dir, QStringLiteral("jet"));
  const QString firebird = NewDatabase(ctInterbase, dir, QStringLiteral("fire"));
  ASSERT_FALSE(access.isEmpty());
  ASSERT_FALSE(firebird.isEmpty());
  TKConnection connection;
  ASSERT_TRUE(connection.Connect(ctAccess, access, QString(), QString()));
  connection.SetConnected(true);
  TKQuery query;
  query.SetConnection(&connection);
  Insert(query, QStringLiteral("Clay"), 1.0, 1);

  // The query now faces another engine while its text is the same as in its last run but one kind
  // ago; what was prepared for SQLite means nothing to Firebird.
  ASSERT_TRUE(connection.Connect(ctInterbase, firebird, QStringLiteral("SYSDBA"), QString()));
  connection.SetConnected(true);
  Insert(query, QStringLiteral("Sand"), 2.0, 2);
  EXPECT_EQ(Names(query), QStringList{QStringLiteral("Sand")});

  // No file is named here. That Clay turns up again below shows the connection went back to the
  // Access file it had before.
  ASSERT_TRUE(connection.SetConnectionType(ctAccess));
  Insert(query, QStringLiteral("Peat"), 3.0, 3);
  EXPECT_EQ(Names(query), (QStringList{QStringLiteral("Clay"), QStringLiteral("Peat")}));
}

}  // namespace
