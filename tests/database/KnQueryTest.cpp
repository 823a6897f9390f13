// The same query suite on both kinds: an Access-kind SQLite file and an embedded Firebird
// database, each in a temporary folder.

#include "KnDatabaseTestUtils.h"
#include "KnUtils.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Runs each test on a new database that holds just an empty MATERIALS table, with an open
// connection and one query. The tests follow the same round: set the text, set the parameters,
// call Open or ExecSQL, read, and Close. Insert and Names wrap that round for the plain cases, and
// since both replace the query's text, a test can call them between its own statements.
// Expectations are the same for the two engines, apart from the number of rows ExecSQL reports.
class KnQueryOnBothKinds : public ::testing::TestWithParam<TKConnectionType>
{
protected:
  // Each statement of the table script is run by itself, because the script differs by kind and
  // may hold more than one.
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    Kind = GetParam();
    // A folder or user name may hold any letter.
    FileName = CreateTestDatabase(Kind, FDir, QStringLiteral("proef \u00e9\u00df"));
    Connection = std::make_unique<TKConnection>();
    ASSERT_TRUE(Connection->Connect(Kind, FileName, DefaultUserName(), QString()));
    Connection->SetConnected(true);
    ASSERT_TRUE(Connection->GetConnected());
    Query = std::make_unique<TKQuery>();
    Query->SetConnection(Connection.get());
    for (const QString& statement : MaterialsTableScript(Kind))
      ExecLines(*Query, {statement});
  }

  // The query goes first because it points to the connection; the folder follows as a member once
  // both are gone.
  void TearDown() override
  {
    Query.reset();
    Connection.reset();
  }

  static QString DefaultUserName() { return QStringLiteral("SYSDBA"); }

  // Every parameter in the text is given a value here, so nothing left from an earlier text is
  // used.
  void Insert(const QString& name, double value, int count)
  {
    Query->SQL() = {QStringLiteral("INSERT INTO MATERIALS"), QStringLiteral("(MA_NAME, MA_VALUE, MA_COUNT)"),
      QStringLiteral("VALUES (:Name, :Value, :Count)")};
    Query->SetParamValue(QStringLiteral("Name"), name);
    Query->SetParamValue(QStringLiteral("Value"), value);
    Query->SetParamValue(QStringLiteral("Count"), count);
    Query->ExecSQL();
    Query->Close();
  }

  // Rows come back in the order they were inserted, since MA_NR counts upwards. First is called
  // before the loop, and on an empty result Eof is true at once, giving an empty list.
  QStringList Names(const QString& where = QString())
  {
    Query->SQL() = {QStringLiteral("SELECT MA_NAME FROM MATERIALS ") + where + QStringLiteral(" ORDER BY MA_NR")};
    Query->Open();
    QStringList names;
    for (Query->First(); !Query->Eof(); Query->Next())
      names.append(Query->Fields()[0].AsString());
    Query->Close();
    return names;
  }

  QTemporaryDir FDir;
  TKConnectionType Kind = ctAccess;
  QString FileName;
  std::unique_ptr<TKConnection> Connection;
  std::unique_ptr<TKQuery> Query;
};

TEST_P(KnQueryOnBothKinds, InsertsAndReadsRowsByNameAndPosition)
{
  Insert(QStringLiteral("Clay"), 1.25, 3);
  Insert(QStringLiteral("Sand"), -2.5, 7);

  Query->SQL() = {QStringLiteral("SELECT MA_NR, MA_NAME, MA_VALUE, MA_COUNT FROM MATERIALS"),
    QStringLiteral("ORDER BY MA_NR")};
  Query->Open();
  EXPECT_TRUE(Query->GetActive());
  EXPECT_TRUE(Query->Busy());
  ASSERT_EQ(Query->RecordCount(), 2);
  ASSERT_EQ(Query->Fields().Count(), 4);
  EXPECT_FALSE(Query->Eof());
  // Open has already placed the query on the first row, so no call to First is needed. The column
  // is found although its name is written in small letters.
  EXPECT_EQ(Query->FieldByName(QStringLiteral("ma_name")).AsString(), QStringLiteral("Clay"));
  EXPECT_DOUBLE_EQ(Query->FieldByName(QStringLiteral("MA_VALUE")).AsFloat(), 1.25);
  EXPECT_EQ(Query->Fields()[3].AsInteger(), 3);
  const int first = Query->Fields()[0].AsInteger();
  Query->Next();
  EXPECT_EQ(Query->FieldByName(QStringLiteral("MA_NAME")).AsString(), QStringLiteral("Sand"));
  // The number is compared with the row before it, so the test does not depend on where an engine
  // starts counting.
  EXPECT_EQ(Query->FieldByName(QStringLiteral("MA_NR")).AsInteger(), first + 1);
  Query->Next();
  // Two rows need two steps: the first goes to Sand, the second past the end.
  EXPECT_TRUE(Query->Eof());
  EXPECT_THROW(Query->FieldByName(QStringLiteral("NO_SUCH_COLUMN")), EDatabaseError);
  Query->Close();
  EXPECT_FALSE(Query->GetActive());
  EXPECT_FALSE(Query->Busy());
}

TEST_P(KnQueryOnBothKinds, EmptyResultIsEofAndAggregateOfNothingIsNull)
{
  Query->SQL() = {QStringLiteral("SELECT MAX(MA_COUNT) AS MAXCOUNT FROM MATERIALS")};
  Query->Open();
  // An aggregate without GROUP BY gives one row even for an empty table, so this result is not at
  // its end; its value is null, which AsInteger turns into 0.
  ASSERT_FALSE(Query->Eof());
  EXPECT_TRUE(Query->FieldByName(QStringLiteral("MAXCOUNT")).IsNull());
  EXPECT_EQ(Query->FieldByName(QStringLiteral("MAXCOUNT")).AsInteger(), 0);
  Query->Close();

  EXPECT_TRUE(Names().isEmpty());
}

TEST_P(KnQueryOnBothKinds, ExecSqlReportsAffectedRowsOnlyForTheAccessKind)
{
  for (int i = 0; i < 3; ++i)
    Insert(QStringLiteral("M%1").arg(i), i, i);
  Query->SQL() = {QStringLiteral("UPDATE MATERIALS SET MA_COUNT = :Count WHERE MA_COUNT >= :From")};
  Query->SetParamValue(QStringLiteral("Count"), 9);
  Query->SetParamValue(QStringLiteral("From"), 1);
  // The counts are 0, 1 and 2, so two rows match. The Firebird kind reports 0 although it changes
  // the same rows.
  EXPECT_EQ(Query->ExecSQL(), Kind == ctAccess ? 2 : 0);
  Query->Close();
  // A statement without rows after one with rows reports none.
  EXPECT_EQ(ExecLines(*Query, {QStringLiteral("CREATE TABLE EXTRA (E_NR INTEGER)")}), 0);
}

TEST_P(KnQueryOnBothKinds, ParameterValuesSurviveANewTextThatUsesTheirNames)
{
  Insert(QStringLiteral("Clay"), 1.0, 1);

  // The version-record pattern: a value set for a SELECT is used by the UPDATE that follows.
  Query->SQL() = {QStringLiteral("SELECT MA_NR FROM MATERIALS WHERE MA_NAME = :DbName")};
  Query->SetParamValue(QStringLiteral("DbName"), QStringLiteral("Clay"));
  Query->Open();
  EXPECT_FALSE(Query->Eof());
  Query->Close();
  // Emptying the lines does not drop the values. They are sorted out when a text is handed to the
  // engine, and the UPDATE still uses :DbName.
  Query->SQL().clear();
  Query->SQL() = {QStringLiteral("UPDATE MATERIALS"), QStringLiteral("SET"), QStringLiteral("MA_COUNT = :Count"),
    QStringLiteral("WHERE MA_NAME = :DbName")};
  Query->SetParamValue(QStringLiteral("Count"), 42);
  Query->ExecSQL();
  Query->Close();

  // The name is now in small letters and must still find the value that was set as DbName.
  Query->SQL() = {QStringLiteral("SELECT MA_COUNT FROM MATERIALS WHERE MA_NAME = :dbname")};
  Query->Open();
  ASSERT_FALSE(Query->Eof());
  EXPECT_EQ(Query->Fields()[0].AsInteger(), 42);
  Query->Close();

  // A value for a name the handed-over text does not use is dropped with that text.
  Query->SQL() = {QStringLiteral("SELECT MA_NR FROM MATERIALS")};
  Query->Open();
  Query->Close();
  Query->SQL() = {QStringLiteral("SELECT MA_NR FROM MATERIALS WHERE MA_NAME = :DbName")};
  // The SELECT without markers was run in between and took the value with it, so :DbName has none
  // now. Opening must fail instead of comparing with null, which would quietly give no rows.
  EXPECT_THROW(Query->Open(), EDatabaseError);
  EXPECT_FALSE(Query->GetActive());
}

TEST_P(KnQueryOnBothKinds, MarkersInLiteralsAndCommentsAreText)
{
  Insert(QStringLiteral("a:b"), 0, 0);
  // The -- comment runs to the end of its line, so the lines have to be joined with line breaks;
  // joined by spaces, the WHERE would become part of the comment. Of the four colons just the one
  // in :Count starts a parameter.
  Query->SQL() = {QStringLiteral("SELECT MA_NAME FROM MATERIALS -- :NotAParam"),
    QStringLiteral("WHERE MA_NAME = 'a:b' AND MA_COUNT = :Count /* :Nor */")};
  Query->SetParamValue(QStringLiteral("Count"), 0);
  Query->Open();
  ASSERT_FALSE(Query->Eof());
  EXPECT_EQ(Query->Fields()[0].AsString(), QStringLiteral("a:b"));
  Query->Close();
}

TEST_P(KnQueryOnBothKinds, NonAsciiTextSurvivesAWriteAndARead)
{
  // The escapes keep the test free of the source file's encoding. The name goes in as a parameter,
  // comes back as a field, and is then used as a parameter again to find its row.
  const QString name = QStringLiteral("Klei \u00e9\u00e8\u00fc \u03c3\u2032 \u4e2d");
  Insert(name, 1.0, 1);
  EXPECT_EQ(Names(), QStringList{name});
  Query->SQL() = {QStringLiteral("SELECT MA_NAME FROM MATERIALS WHERE MA_NAME = :Name")};
  Query->SetParamValue(QStringLiteral("Name"), name);
  Query->Open();
  EXPECT_EQ(Query->RecordCount(), 1);
  Query->Close();
}

TEST_P(KnQueryOnBothKinds, BlobParameterFromAStreamReadsBackByteForByte)
{
  Insert(QStringLiteral("Clay"), 1.0, 1);
  // The data has line ends, a zero byte and 0xff, which no UTF-8 text contains, so handling it as
  // text anywhere on the way would change it or cut it short.
  QByteArray bytes("Model1\r\nModel2\r\n");
  bytes.append('\0');
  bytes.append("\xff\x01", 2);
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  stream.seek(5);  // the whole stream counts, not what lies after its position
  // No WHERE is needed, as the table holds one row.
  Query->SQL() = {QStringLiteral("UPDATE MATERIALS SET MA_DATA = :Data")};
  Query->LoadParamFromStream(QStringLiteral("Data"), stream, ftBlob);
  EXPECT_EQ(Query->ParamByName(QStringLiteral("Data")).DataType(), ftBlob);
  Query->ExecSQL();
  Query->Close();

  Query->SQL() = {QStringLiteral("SELECT MA_DATA FROM MATERIALS")};
  Query->Open();
  QByteArray read;
  QBuffer out(&read);
  out.open(QIODevice::WriteOnly);
  Query->Fields()[0].SaveToStream(out);
  EXPECT_EQ(read, bytes);
  Query->Close();
}

TEST_P(KnQueryOnBothKinds, RollbackUndoesAndCommitKeeps)
{
  Connection->StartTransaction();
  EXPECT_TRUE(Connection->InTransaction());
  Insert(QStringLiteral("Gone"), 0, 0);
  Connection->Rollback();
  EXPECT_TRUE(Names().isEmpty());

  Connection->StartTransaction();
  Insert(QStringLiteral("Kept"), 0, 0);
  Connection->Commit();
  EXPECT_FALSE(Connection->InTransaction());
  // The transaction has ended, so a second Commit has nothing to commit and must say so.
  EXPECT_THROW(Connection->Commit(), EDatabaseError);

  // Statements outside a transaction are durable without a commit.
  Insert(QStringLiteral("Auto"), 0, 0);
  // Closing and opening again drops whatever was not yet committed, so Auto in the list shows that
  // its insert was committed by itself.
  Connection->Disconnect();
  Connection->SetConnected(true);
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("Kept"), QStringLiteral("Auto")}));
}

TEST_P(KnQueryOnBothKinds, ListsUserTablesApartFromSystemTables)
{
  QStringList tables;
  Connection->GetTableNames(tables, false);
  // The fixture made one table, so anything more here would be a system table that slipped
  // through.
  ASSERT_EQ(tables.size(), 1);
  EXPECT_TRUE(SameTextAscii(tables[0], QStringLiteral("MATERIALS")));
  QStringList system;
  Connection->GetTableNames(system, true);
  // The second list must hold something, or the check that MATERIALS is not in it would prove
  // nothing.
  EXPECT_FALSE(system.isEmpty());
  EXPECT_FALSE(system.contains(tables[0]));
}

TEST_P(KnQueryOnBothKinds, EngineErrorsReachTheCallerAndLeaveTheQueryUsable)
{
  Query->SQL() = {QStringLiteral("SELECT NO_SUCH_COLUMN FROM MATERIALS")};
  // The failure must leave the query closed. The next lines use it again without any clean-up,
  // once for another error and once for a statement that works.
  EXPECT_THROW(Query->Open(), EDatabaseError);
  EXPECT_FALSE(Query->GetActive());
  EXPECT_THROW(ExecLines(*Query, {QStringLiteral("INSERT INTO NO_SUCH_TABLE (A) VALUES (1)")}), EDatabaseError);
  Insert(QStringLiteral("Still"), 0, 0);
  EXPECT_EQ(Names(), QStringList{QStringLiteral("Still")});
}

TEST_P(KnQueryOnBothKinds, ConnectRestoresTheConnectedStateAndReopensOpenQueries)
{
  Insert(QStringLiteral("Clay"), 0, 0);
  TKQuery other;
  other.SetConnection(Connection.get());
  other.SQL() = {QStringLiteral("SELECT MA_NAME FROM MATERIALS")};
  other.Open();

  // The connection is open with one query on it, so Connect has to close it and then restore both.
  // Query was closed before the call and stays closed.
  ASSERT_TRUE(Connection->Connect(Kind, FileName, DefaultUserName(), QString()));
  EXPECT_TRUE(Connection->GetConnected());
  EXPECT_TRUE(other.GetActive());
  EXPECT_EQ(other.Fields()[0].AsString(), QStringLiteral("Clay"));
  EXPECT_FALSE(Query->GetActive());

  other.Close();
  Connection->Disconnect();
  // This time the connection was closed beforehand, and Connect leaves it so: it restores the
  // state it found and does not open by itself.
  ASSERT_TRUE(Connection->Connect(Kind, FileName, DefaultUserName(), QString()));
  EXPECT_FALSE(Connection->GetConnected());
}

TEST_P(KnQueryOnBothKinds, OpeningReadsEverythingAndLeavesNoCursorOrTransactionOpen)
{
  Insert(QStringLiteral("Clay"), 0, 0);
  Insert(QStringLiteral("Sand"), 0, 0);
  Query->SQL() = {QStringLiteral("SELECT MA_NAME FROM MATERIALS")};
  Query->Open();
  EXPECT_EQ(Query->RecordCount(), 2);
  // While the rows are still open here, the table can be dropped through another query.
  TKQuery other;
  other.SetConnection(Connection.get());
  // Both engines refuse to drop a table that a running SELECT still reads, so this works just
  // because Open has fetched the rows and finished its statement.
  ExecLines(other, {QStringLiteral("DROP TABLE MATERIALS")});
  // The row is read from memory, as its table no longer exists.
  EXPECT_EQ(Query->FieldByName(QStringLiteral("MA_NAME")).AsString(), QStringLiteral("Clay"));
  Query->Close();
  QStringList tables;
  Connection->GetTableNames(tables, false);
  EXPECT_TRUE(tables.isEmpty());
}

// Gives each run the name of its kind, so a failure shows which engine it came from.
INSTANTIATE_TEST_SUITE_P(Kinds, KnQueryOnBothKinds, ::testing::Values(ctAccess, ctInterbase),
  [](const ::testing::TestParamInfo<TKConnectionType>& info) { return std::string(KindName(info.param)); });

}  // namespace
