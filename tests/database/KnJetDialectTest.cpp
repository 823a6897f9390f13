// The Access kind: Jet SQL on SQLite files.

#include "KnDatabaseTestUtils.h"
#include "KnJetDialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Checks the Access kind at three levels. The first tests feed Jet SQL to TranslateJetStatement
// and compare the text it gives back. The KnJetDatabase tests then run such statements through a
// TKConnection and a TKQuery on a fresh file and look at the effect on the rows. The last tests
// deal with whole files: what creating and opening do when a file exists, is missing, belongs to
// another program or is locked. They compare bytes before and after, so a refusal that still
// alters the file fails too.
struct TranslationCase
{
  const char* Jet;
  const char* Sqlite;
};

// googletest finds this overload through the type of its argument and calls it when it prints a
// parameter. Without it a failing case would be shown as raw bytes.
void PrintTo(const TranslationCase& c, std::ostream* os)
{
  *os << "the statement " << c.Jet;
}

class KnJetTranslation : public ::testing::TestWithParam<TranslationCase>
{
};

// Plain marks a statement that can be handed to SQLite as one text. The comparison is exact, so a
// change in spacing or quoting by the translator fails here as well.
TEST_P(KnJetTranslation, GivesTheSqliteForm)
{
  const TKJetStatement st = TranslateJetStatement(QString::fromUtf8(GetParam().Jet));
  EXPECT_EQ(st.Kind, TKJetStatement::Plain);
  EXPECT_EQ(st.Sql, QString::fromUtf8(GetParam().Sqlite));
}

// In the first case the named table constraint moves into the column, because SQLite takes
// AUTOINCREMENT just after PRIMARY KEY on an INTEGER column. The third case has no key at all, and
// the counter column becomes it. Column definitions are rebuilt with single spaces, while the
// INSERT keeps its line breaks. For literals, "it's ""x""" in Jet means it's "x"; in SQLite's
// single quotes the apostrophe is the one to be doubled, giving 'it''s "x"'.
INSTANTIATE_TEST_SUITE_P(Statements, KnJetTranslation,
  ::testing::Values(
    TranslationCase{"CREATE TABLE DBINFO\n(\n  DI_NR AUTOINCREMENT NOT NULL,\n  DI_DBNAME VARCHAR(64),\n"
                    "  DI_DBVERSION VARCHAR(64),\n  CONSTRAINT PK_DBINFO PRIMARY KEY (DI_NR)\n);",
      "CREATE TABLE DBINFO (DI_NR INTEGER NOT NULL CONSTRAINT \"PK_DBINFO\" PRIMARY KEY AUTOINCREMENT, "
      "DI_DBNAME VARCHAR(64) COLLATE NOCASE, DI_DBVERSION VARCHAR(64) COLLATE NOCASE)"},
    TranslationCase{"CREATE TABLE [My Table] (ID COUNTER PRIMARY KEY, V DOUBLE, B OLEOBJECT, N CHAR(64), M MEMO)",
      "CREATE TABLE \"My Table\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, V DOUBLE, B BLOB, "
      "N CHAR(64) COLLATE NOCASE, M TEXT COLLATE NOCASE)"},
    TranslationCase{"CREATE TABLE T (ID AUTOINCREMENT, X LONG)",
      "CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, X INTEGER)"},
    TranslationCase{"INSERT INTO ApplicationInfo\n(AI_MODULESELECTION)\nVALUES\n(\"\")",
      "INSERT INTO ApplicationInfo\n(AI_MODULESELECTION)\nVALUES\n('')"},
    TranslationCase{"SELECT [MA NAME] FROM T WHERE A = \"it's \"\"x\"\"\" AND B <= ?;",
      "SELECT \"MA NAME\" FROM T WHERE A = 'it''s \"x\"' AND B <= ?"},
    TranslationCase{"ALTER TABLE T ADD COLUMN C TEXT(20) NOT NULL",
      "ALTER TABLE T ADD COLUMN C VARCHAR(20) COLLATE NOCASE NOT NULL"},
    TranslationCase{"ALTER TABLE T ADD D SINGLE", "ALTER TABLE T ADD COLUMN D REAL"}));

// Takes statements that have no faithful SQLite form or cannot be read to their end; they must
// raise an error and not be passed on half translated.
class KnJetRefusal : public ::testing::TestWithParam<const char*>
{
};

TEST_P(KnJetRefusal, RaisesAClearError)
{
  EXPECT_THROW(TranslateJetStatement(QString::fromUtf8(GetParam())), EDatabaseError);
}

// In order: two statements in one text, an unclosed literal, an unclosed bracket, a counter with
// its own start and step, a counter beside a key on another column, two counters, a counter added
// to an existing table, and a foreign key without REFERENCES. The counter cases follow from
// SQLite, where the counter must be the table's single primary key and ADD COLUMN cannot add a
// key.
INSTANTIATE_TEST_SUITE_P(Statements, KnJetRefusal,
  ::testing::Values("DELETE FROM A; DELETE FROM B", "SELECT 'open", "SELECT [open FROM T",
    "CREATE TABLE T (ID AUTOINCREMENT(10, 5))", "CREATE TABLE T (ID AUTOINCREMENT, X INTEGER, PRIMARY KEY (X))",
    "CREATE TABLE T (A AUTOINCREMENT, B COUNTER)", "ALTER TABLE T ADD COLUMN ID AUTOINCREMENT",
    "ALTER TABLE T ADD CONSTRAINT F FOREIGN KEY (A)"));

TEST(KnJetTranslation, AddConstraintForeignKeyIsRecognised)
{
  const TKJetStatement st = TranslateJetStatement(QStringLiteral(
    "ALTER TABLE PARAMETERVALUES\n  ADD CONSTRAINT FK_PARAMETE_RELATION__MATERIAL FOREIGN KEY (MA_NR)\n"
    "  REFERENCES MATERIALS (MA_NR);"));
  // SQLite has no ALTER TABLE ADD CONSTRAINT, so this statement gets a kind of its own and is
  // returned in parts for the caller to carry out.
  EXPECT_EQ(st.Kind, TKJetStatement::AddForeignKey);
  EXPECT_EQ(st.Table, QStringLiteral("PARAMETERVALUES"));
  EXPECT_EQ(st.ParentTable, QStringLiteral("MATERIALS"));
  // The clause is put together again from its tokens with one space between them, which is why the
  // brackets stand apart and the line breaks and the final semicolon are gone.
  EXPECT_EQ(st.Constraint,
    QStringLiteral("CONSTRAINT FK_PARAMETE_RELATION__MATERIAL FOREIGN KEY ( MA_NR ) REFERENCES MATERIALS ( MA_NR )"));
}

class KnJetDatabase : public ::testing::Test
{
protected:
  // Connect merely records what to open; the first Exec opens the file. The ASSERT lines stop the
  // set-up early, since the statements below need the folder and the file.
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    FileName = CreateTestDatabase(ctAccess, FDir);
    ASSERT_TRUE(Connection.Connect(ctAccess, FileName, QString(), QString()));
    Query.SetConnection(&Connection);
    Exec("CREATE TABLE MATERIALS (MA_NR AUTOINCREMENT NOT NULL, MA_NAME VARCHAR(64), "
         "CONSTRAINT PK_MATERIALS PRIMARY KEY (MA_NR));");
    Exec("CREATE TABLE PARAMETERVALUES (PV_NR AUTOINCREMENT NOT NULL, MA_NR INTEGER, PV_VALUE DOUBLE, "
         "CONSTRAINT PK_PARAMETERVALUES PRIMARY KEY (PV_NR));");
  }

  // Returns the number of rows the statement touched, which the foreign key test uses for its last
  // DELETE.
  int Exec(const char* sql) { return ExecLines(Query, {QString::fromUtf8(sql)}); }

  // Expects a query that gives one row with a number in its first column, as COUNT and MAX do. It
  // replaces the text in Query and closes it again, so it can stand between Exec calls.
  int Count(const char* sql)
  {
    Query.SQL() = {QString::fromUtf8(sql)};
    Query.Open();
    const int n = Query.Fields()[0].AsInteger();
    Query.Close();
    return n;
  }

  // Members are destroyed in reverse order: the query goes before the connection it points to, and
  // the folder is removed last, when the file is no longer held.
  QTemporaryDir FDir;
  QString FileName;
  TKConnection Connection;
  TKQuery Query;
};

TEST_F(KnJetDatabase, AddedForeignKeyIsEnforcedAndKeepsTheRows)
{
  Exec("INSERT INTO MATERIALS (MA_NAME) VALUES (\"Clay\")");
  // The first material of a new table gets number 1, so this row has a parent and the constraint
  // can be added.
  Exec("INSERT INTO PARAMETERVALUES (MA_NR, PV_VALUE) VALUES (1, 2.5)");
  Exec("ALTER TABLE PARAMETERVALUES ADD CONSTRAINT FK_PV_MA FOREIGN KEY (MA_NR) REFERENCES MATERIALS (MA_NR);");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PARAMETERVALUES"), 1);

  EXPECT_THROW(Exec("INSERT INTO PARAMETERVALUES (MA_NR, PV_VALUE) VALUES (99, 1)"), EDatabaseError);
  // Material 1 is still referred to by the stored value, so deleting it must fail and leave it in
  // place.
  EXPECT_THROW(Exec("DELETE FROM MATERIALS"), EDatabaseError);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM MATERIALS"), 1);

  // Still enforced after the file is closed and opened again.
  Connection.Disconnect();
  // Exec opens the connection again. SQLite keeps the switch for foreign key checks per connection
  // and not in the file, so opening has to turn it on each time.
  EXPECT_THROW(Exec("INSERT INTO PARAMETERVALUES (MA_NR, PV_VALUE) VALUES (98, 1)"), EDatabaseError);
  Exec("DELETE FROM PARAMETERVALUES");
  // With the referring row gone the same DELETE succeeds and reports one row.
  EXPECT_EQ(Exec("DELETE FROM MATERIALS"), 1);
}

TEST_F(KnJetDatabase, ForeignKeyThatExistingRowsBreakIsRefusedAndNothingChanges)
{
  // MATERIALS is empty here, so 7 refers to nothing and the constraint cannot hold.
  Exec("INSERT INTO PARAMETERVALUES (MA_NR, PV_VALUE) VALUES (7, 1)");
  EXPECT_THROW(Exec("ALTER TABLE PARAMETERVALUES ADD CONSTRAINT FK_PV_MA FOREIGN KEY (MA_NR) REFERENCES MATERIALS (MA_NR)"),
    EDatabaseError);
  // The table is as it was: the orphan row stays and new orphans are still accepted.
  Exec("INSERT INTO PARAMETERVALUES (MA_NR, PV_VALUE) VALUES (8, 1)");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PARAMETERVALUES"), 2);
  // A missing table is refused on either side: first as the table to alter, then as the parent.
  EXPECT_THROW(Exec("ALTER TABLE NOSUCH ADD CONSTRAINT F FOREIGN KEY (A) REFERENCES MATERIALS (MA_NR)"), EDatabaseError);
  EXPECT_THROW(Exec("ALTER TABLE PARAMETERVALUES ADD CONSTRAINT F FOREIGN KEY (MA_NR) REFERENCES NOSUCH (A)"),
    EDatabaseError);
}

TEST_F(KnJetDatabase, AddingAForeignKeyInsideATransactionIsUndoneByRollback)
{
  Connection.StartTransaction();
  Exec("ALTER TABLE PARAMETERVALUES ADD CONSTRAINT FK_PV_MA FOREIGN KEY (MA_NR) REFERENCES MATERIALS (MA_NR)");
  // The new constraint already counts inside the transaction that added it, and the refused row
  // does not end that transaction.
  EXPECT_THROW(Exec("INSERT INTO PARAMETERVALUES (MA_NR, PV_VALUE) VALUES (5, 1)"), EDatabaseError);
  Connection.Rollback();
  // The same row that was just refused is accepted, which shows that Rollback took the constraint
  // away along with the rest.
  Exec("INSERT INTO PARAMETERVALUES (MA_NR, PV_VALUE) VALUES (5, 1)");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM PARAMETERVALUES"), 1);
}

TEST_F(KnJetDatabase, AutoincrementNeverReusesNumbers)
{
  for (int i = 0; i < 3; ++i)
    Exec("INSERT INTO MATERIALS (MA_NAME) VALUES ('x')");
  Exec("DELETE FROM MATERIALS WHERE MA_NR >= 2");
  Exec("INSERT INTO MATERIALS (MA_NAME) VALUES ('y')");
  // Numbers 1, 2 and 3 were given out and 2 and 3 deleted. A plain SQLite key would continue from
  // the highest row left and give 2; AUTOINCREMENT remembers 3 and gives 4.
  EXPECT_EQ(Count("SELECT MAX(MA_NR) FROM MATERIALS"), 4);
  Exec("DELETE FROM MATERIALS");
  Exec("ALTER TABLE PARAMETERVALUES ADD CONSTRAINT FK_PV_MA FOREIGN KEY (MA_NR) REFERENCES MATERIALS (MA_NR)");
  Exec("INSERT INTO MATERIALS (MA_NAME) VALUES ('z')");
  // The table was emptied and a foreign key pointing to it was added in between, yet the count
  // goes on from 4 to 5.
  EXPECT_EQ(Count("SELECT MAX(MA_NR) FROM MATERIALS"), 5);
}

TEST_F(KnJetDatabase, TextIsComparedIgnoringCase)
{
  Exec("INSERT INTO MATERIALS (MA_NAME) VALUES ('Clay')");
  Exec("INSERT INTO MATERIALS (MA_NAME) VALUES ('sand')");
  Query.SQL() = {QStringLiteral("SELECT MA_NR FROM MATERIALS WHERE MA_NAME = :Name")};
  Query.SetParamValue(QStringLiteral("Name"), QStringLiteral("CLAY"));
  // Setting a string gives the parameter the type ftMemo, and looking it up as "name" finds the
  // one set as "Name".
  EXPECT_EQ(Query.ParamByName(QStringLiteral("name")).DataType(), ftMemo);
  Query.Open();
  // CLAY finds the row stored as Clay because the translated VARCHAR column carries COLLATE
  // NOCASE.
  EXPECT_EQ(Query.RecordCount(), 1);
  Query.Close();
  Query.SQL() = {QStringLiteral("SELECT MA_NAME FROM MATERIALS ORDER BY MA_NAME DESC")};
  Query.Open();
  EXPECT_EQ(Query.Fields()[0].AsString(), QStringLiteral("sand"));
  Query.Close();
}

TEST_F(KnJetDatabase, UsesARollbackJournalNotWal)
{
  // "delete" is SQLite's name for the mode that removes the journal file at the end of a
  // transaction. WAL would keep extra files beside the database while it is open.
  Query.SQL() = {QStringLiteral("PRAGMA journal_mode")};
  Query.Open();
  EXPECT_EQ(Query.Fields()[0].AsString(), QStringLiteral("delete"));
  Query.Close();
}

TEST(KnJetFiles, CreatingRefusesAnExistingFileAndOpeningNeverCreates)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("a.mdb"));
  CreateJetDatabaseFile(name);
  EXPECT_TRUE(QFile::exists(name));
  QFile::resize(name, QFileInfo(name).size());
  const QByteArray before = [&] { QFile f(name); f.open(QIODevice::ReadOnly); return f.readAll(); }();
  try
  {
    // FAIL leaves the test at once, so the catch below runs just when the call itself threw.
    CreateJetDatabaseFile(name);
    FAIL() << "an existing file was accepted";
  }
  catch (const EDatabaseError& e)
  {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("exists")));
  }
  QFile f(name);
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll(), before);

  const QString missing = dir.filePath(QStringLiteral("missing.mdb"));
  TKConnection connection;
  // Connect succeeds although the file is missing, since nothing is opened yet; the error belongs
  // to SetConnected.
  ASSERT_TRUE(connection.Connect(ctAccess, missing, QString(), QString()));
  try
  {
    connection.SetConnected(true);
    FAIL() << "a missing file was opened";
  }
  catch (const EDatabaseError& e)
  {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("not find")));
    EXPECT_TRUE(e.Message().contains(missing));
  }
  // SQLite by default creates a file that is not there, so an empty database left behind would
  // show up here.
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_FALSE(connection.GetConnected());
}

// Expected is a part of the error message, not the whole of it, and it also names the case in the
// test output.
struct RefusedFileCase
{
  QByteArray Bytes;
  const char* Expected;
};

void PrintTo(const RefusedFileCase& c, std::ostream* os)
{
  *os << "a file that is " << c.Expected;
}

class KnJetRefusedFile : public ::testing::TestWithParam<RefusedFileCase>
{
};

TEST_P(KnJetRefusedFile, IsNotOpenedAndStaysAsItWas)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("foreign.mdb"));
  {
    // The inner block closes the file before the connection opens it, so the bytes are on disk and
    // no handle is left.
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().Bytes);
  }
  TKConnection connection;
  ASSERT_TRUE(connection.Connect(ctAccess, name, QString(), QString()));
  try
  {
    connection.SetConnected(true);
    FAIL() << "the file was opened";
  }
  catch (const EDatabaseError& e)
  {
    EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().Expected))) << e.Message().toStdString();
  }
  EXPECT_FALSE(connection.GetConnected());
  QFile f(name);
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll(), GetParam().Bytes);
}

// Gives the bytes 0, 1, 0, 0, then the signature from offset 4, then 2048 filler bytes. With the
// 15 characters of "Standard Jet DB" that makes 2067 bytes.
QByteArray JetHeader(const char* signature)
{
  QByteArray bytes(4, '\0');
  bytes[0] = 0;
  bytes[1] = 1;
  bytes.append(signature);
  bytes.append(QByteArray(2048, '\x5a'));
  return bytes;
}

// The first two files have a signature that must be named in the message; the third has none and
// is reported as no database at all.
INSTANTIATE_TEST_SUITE_P(Files, KnJetRefusedFile,
  ::testing::Values(RefusedFileCase{JetHeader("Standard Jet DB"), "MS Access database in the Jet format"},
    RefusedFileCase{JetHeader("Standard ACE DB"), "MS Access database in the ACE format"},
    RefusedFileCase{QByteArray(4096, 'x'), "not a database"}));

// A plain SQLite connection, as another program would hold one.
class TKOtherProgram
{
public:
  // Each object needs its own connection name, because addDatabase replaces a connection whose
  // name is already in use. The options must be set before open to take effect; a timeout of 0
  // makes a statement that meets a lock fail at once.
  explicit TKOtherProgram(const QString& file)
    : FName(QStringLiteral("other-program-%1").arg(++Count))
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    EXPECT_TRUE(db.open());
  }
  // removeDatabase must run when no QSqlDatabase handle or query on the connection is left. The
  // handle used for closing is a temporary that ends with its statement, and Exec keeps its query
  // local for the same reason.
  ~TKOtherProgram()
  {
    QSqlDatabase::database(FName, false).close();
    QSqlDatabase::removeDatabase(FName);
  }
  void Exec(const QString& sql)
  {
    QSqlQuery q(QSqlDatabase::database(FName, false));
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
  }

private:
  static inline int Count = 0;
  QString FName;
};

// Gives an empty array when the file cannot be opened, the same as for an empty file.
QByteArray FileBytes(const QString& name)
{
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Why opening File on a connection of the Access kind failed; empty when it opened.
QString OpenError(const QString& file, int lockTimeoutMs = DefaultLockTimeoutMs)
{
  TKConnection connection;
  // The time to wait for a lock is set before the file is opened, as the opening itself may meet
  // the lock.
  connection.SetLockTimeout(lockTimeoutMs);
  EXPECT_TRUE(connection.Connect(ctAccess, file, QString(), QString()));
  try
  {
    connection.SetConnected(true);
  }
  catch (const EDatabaseError& e)
  {
    EXPECT_FALSE(connection.GetConnected());
    return e.Message();
  }
  return QString();
}

// Opening reads a file's header before anything is written: a database of another program,
// also one in WAL mode that the other program has open, is named as such and left as it was.
TEST(KnJetOpen, WritesNothingToAFileBeforeItIsKnownToBeAProject)
{
  QTemporaryDir dir;
  const QString foreign = dir.filePath(QStringLiteral("foreign.mdb"));
  const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
  // Opening for writing creates the file with no bytes, and the temporary object closes it right
  // away.
  QFile(empty).open(QIODevice::WriteOnly);
  const QString foreignText = "The file '" + foreign + "' is an SQLite database of another program, not a project database.";
  {
    // The block keeps the other program connected, so its WAL files exist during the first
    // attempt. At its end the connection closes and SQLite folds the WAL back into the file.
    TKOtherProgram other(foreign);
    other.Exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    other.Exec(QStringLiteral("CREATE TABLE T (X INTEGER)"));
    other.Exec(QStringLiteral("INSERT INTO T VALUES (1)"));
    const QByteArray before = FileBytes(foreign);
    EXPECT_EQ(OpenError(foreign), foreignText);
    EXPECT_EQ(FileBytes(foreign), before);
  }
  // Closed by the other program, the file is still in WAL mode, and stays so.
  const QByteArray before = FileBytes(foreign);
  // Byte 18 of an SQLite header is the write version, where 2 stands for WAL. This makes sure the
  // second attempt really meets a WAL file.
  ASSERT_EQ(before.at(18), 2);
  EXPECT_EQ(OpenError(foreign), foreignText);
  EXPECT_EQ(FileBytes(foreign), before);
  EXPECT_EQ(OpenError(empty), "The file '" + empty + "' is empty; it is not a project database.");
  EXPECT_EQ(QFileInfo(empty).size(), 0);
  // Just foreign.mdb and empty.mdb may remain; a journal, -wal or -shm file left by an attempt
  // would raise the count.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// A project another program holds locked is refused plainly once the wait runs out, and
// opens once it is free.
TEST(KnJetOpen, AProjectLockedByAnotherProgramIsReportedAsOpenThere)
{
  QTemporaryDir dir;
  const QString name = CreateTestDatabase(ctAccess, dir);
  {
    TKOtherProgram other(name);
    // With a rollback journal an exclusive transaction keeps other connections from reading as
    // well, so even the look at the file has to wait.
    other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    EXPECT_EQ(OpenError(name, 100), "The project is open in another program.");
    other.Exec(QStringLiteral("ROLLBACK"));
  }
  // The empty text means the project opened once the lock was gone.
  EXPECT_EQ(OpenError(name, 100), QString());
}

}  // namespace
