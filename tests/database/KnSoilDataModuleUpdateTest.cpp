/*
 * These tests bring soil projects of an older format up to the required version and check that the
 * data survives, that a failed or interrupted update leaves the old project intact, and that
 * failures are reported in usable words. The fixture makes an older project by creating a current
 * one and dropping tables from it. A test then points the module at the file, looks for scripts in
 * the program folder and runs them, either directly or through the OnUpdateRequired callback
 * during OpenDatabase. Text snapshots taken before and after are compared to show what changed.
 * The parameterised tests run for both database kinds, and the plain tests at the end check
 * failure texts and script parsing without a database.
 */
#include "KnSoilDataModule.h"
#include "KnSoilDataModuleScripts.h"
#include "KnSoilDataModuleTestUtils.h"

#include "KnDatabaseUtils.h"
#include "KnQuery.h"
#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnStressCurveList.h"
#include "KnTestUtils.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace
{

// Tables an updated project must have. DBINFO and APPLICATIONINFO are among those
// CreateOlderProject can drop, so finding them later shows that the update made them again.
const QStringList AllTables = {"DBINFO", "APPLICATIONINFO", "MATERIALS", "PARAMETERNAMES", "PARAMETERVALUES",
  "SIGMATAUNAMES", "SIGMATAUVALUES"};

// Projects of the older format, made before the version record existed, and the update
// scripts the program ships to bring them to the required version.
class KnSoilDataModuleUpdates : public TKSoilDataModuleFixture
{
protected:
  // The part of the script name that tells the kinds apart. Tests that write their own script use
  // the same name, so that FindUpdateScripts picks it up in place of the shipped one.
  QString Code() const { return Kind() == ctInterbase ? "IB" : "AC"; }
  QString ShippedScriptName() const { return "Update_QRLithova_" + Code() + "_1.0.0.0.sql"; }
  QStringList ShippedScriptLines() const
  {
    // Read from the shipped data folder, not from the program folder, so a broken script that a
    // test has put in the program folder does not change what this returns.
    return ReadTextFileLines(QStringLiteral(LITHOVA_SHIPPED_DATA_DIR) + u'/' + ShippedScriptName());
  }
  // The shipped scripts of both kinds, installed in the program folder as the build does.
  void InstallShippedScripts() const
  {
    for (const char* code : {"AC", "IB"})
    {
      const QString name = QString("Update_QRLithova_%1_1.0.0.0.sql").arg(code);
      // QFile::copy does not overwrite, so a second call for the same program folder would fail
      // here. The assertion returns from this helper alone; the calling test goes on.
      ASSERT_TRUE(QFile::copy(QStringLiteral(LITHOVA_SHIPPED_DATA_DIR) + u'/' + name, ProgramFolder() + u'/' + name));
    }
  }

  void Run(const QStringList& statements)
  {
    // The blank line after each statement is what ends it for the script reader: two statements
    // become four lines. Without it they would be read as one statement.
    QStringList lines;
    for (const QString& statement : statements)
      lines << statement << QString();
    ASSERT_TRUE(Module().RunScript(lines)) << Module().LastScriptError().toStdString();
  }

  // A project with materials, values and a stress table, whose version table is gone;
  // WithoutSelection also drops the table of the soil-model selection.
  QString CreateOlderProject(const QString& baseName, bool withoutSelection)
  {
    // The project starts in the current format and is then cut down. EXPECT is used because a
    // function that returns a value cannot contain a gtest ASSERT.
    const QString file = DatabasePath(baseName);
    EXPECT_TRUE(Module().CreateDatabase(file));
    // The rows are inserted without their own keys, yet the later ones refer to materials and
    // parameters 1 and 2. The order of these inserts therefore matters: Clay must get key 1 and
    // Sand key 2. The comma in a name, the negative number and the fractions are there to show
    // whether an update alters a value.
    Run({"INSERT INTO MATERIALS (MA_NAME, MA_DESCR, MA_INDEX) VALUES ('Clay, soft', 'grey, from the dike', 1)",
      "INSERT INTO MATERIALS (MA_NAME, MA_DESCR, MA_INDEX) VALUES ('Sand', 'dune sand', 2)",
      "INSERT INTO PARAMETERNAMES (PN_NAME) VALUES ('Gamma_unsat')",
      "INSERT INTO PARAMETERNAMES (PN_NAME) VALUES ('Phi')",
      "INSERT INTO PARAMETERVALUES (MA_NR, PN_NR, PV_VALUE) VALUES (1, 1, 17.25)",
      "INSERT INTO PARAMETERVALUES (MA_NR, PN_NR, PV_VALUE) VALUES (1, 2, -0.125)",
      "INSERT INTO PARAMETERVALUES (MA_NR, PN_NR, PV_VALUE) VALUES (2, 2, 32.5)",
      "INSERT INTO SIGMATAUNAMES (ST_NAME) VALUES ('Peat curve')",
      "INSERT INTO SIGMATAUVALUES (ST_NR, SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL) VALUES (1, 1, 0, 1.5, 2.5, 3.5)",
      "INSERT INTO SIGMATAUVALUES (ST_NR, SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL) VALUES (1, 2, 100, 11.5, 12.5, 13.5)"});
    QStringList drops = {"DROP TABLE DBINFO"};
    // A Firebird generator is an object of its own and stays when its table is dropped, so it has
    // to be dropped by name for the project to look as if the table had never existed.
    if (Kind() == ctInterbase)
      drops << "DROP GENERATOR DI_NR_GEN";
    if (withoutSelection)
    {
      drops << "DROP TABLE APPLICATIONINFO";
      if (Kind() == ctInterbase)
        drops << "DROP GENERATOR AI_NR_GEN";
    }
    Run(drops);
    // The file is returned with no connection open, because a Firebird project held by another
    // connection cannot be updated. Callers must call SetDatabaseFile before they use the module
    // on it.
    Module().Disconnect();
    return file;
  }

  // Every row of the soil tables, one line each, in key order.
  QStringList Rows()
  {
    // The version table and the selection table are left out, since an update may add them; what
    // is listed here must stay equal across an update. The rows come from the file the module is
    // set to, so SetDatabaseFile has to come first.
    const QStringList tables[] = {{"MATERIALS", "MA_NR"}, {"PARAMETERNAMES", "PN_NR"}, {"PARAMETERVALUES", "PV_NR"},
      {"SIGMATAUNAMES", "ST_NR"}, {"SIGMATAUVALUES", "SV_NR"}};
    QStringList rows;
    Module().InitSQLConnection();
    for (const QStringList& table : tables)
    {
      TKQuery& query = Module().GetQuery();
      query.SQL() << "SELECT * FROM " + table[0] + " ORDER BY " + table[1];
      query.Open();
      for (query.First(); !query.Eof(); query.Next())
      {
        // Each line starts with its table's name, so equal rows of two tables stay distinct in the
        // result.
        QStringList values{table[0]};
        for (int i = 0; i < query.Fields().Count(); ++i)
          values << TrimText(query.Fields()[i].AsString());
        rows << values.join(u'|');
      }
      query.Close();
    }
    Module().Disconnect();
    return rows;
  }

  // What the update dialog does when the user agrees: the scripts of the program folder.
  static void UpdateFromProgramFolder(TKSoilDataModule& module, bool& update)
  {
    // When no scripts are found the second call is skipped and update becomes false, which makes
    // the open fail. UpdateDatabase may also raise, and that passes through to the caller.
    QStringList scripts;
    update = module.FindUpdateScripts(module.ProgramFolder(), scripts) && module.UpdateDatabase(scripts);
  }

  QString Log() { return QString::fromUtf8(ReadTestFile(Module().LogFileName())); }

  // The whole database of File as text: its schema (tables, views, columns, keys, indexes,
  // triggers, generators with their values) and every row of every table.
  QStringList Whole(const QString& file)
  {
    // A separate module does the reading, so the file, hook and callback set on Module() stay as
    // the test left them.
    TKSoilDataModule module;
    PrepareModule(module);
    module.SetDatabaseFile(file);
    // Runs one query and gives one string per row, its fields joined by a bar. Schema queries and
    // table contents thus end up in the same form and can be compared as one list.
    const auto column = [&module](const QString& sql) {
      module.InitSQLConnection();
      TKQuery& query = module.GetQuery();
      query.SQL() << sql;
      query.Open();
      QStringList values;
      for (query.First(); !query.Eof(); query.Next())
      {
        QStringList fields;
        for (int i = 0; i < query.Fields().Count(); ++i)
          fields << TrimText(query.Fields()[i].AsString());
        values << fields.join(u'|');
      }
      query.Close();
      return values;
    };
    QStringList whole;
    QStringList tables;
    // A project of the Access kind is read here as an SQLite database. The sql column of
    // sqlite_master holds the full definition of each object, so a changed column shows up even in
    // an empty table.
    if (Kind() == ctAccess)
    {
      whole << column("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
      tables = column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    }
    else
    {
      // Firebird keeps its schema in system tables, so each sort of object needs its own query.
      // The system flag filters out the engine's own objects, and the ordering makes two snapshots
      // comparable line by line.
      whole << column("SELECT RDB$RELATION_NAME, RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                      "ORDER BY 1")
            << column("SELECT RDB$RELATION_NAME, RDB$FIELD_NAME, RDB$FIELD_POSITION, RDB$FIELD_SOURCE FROM "
                      "RDB$RELATION_FIELDS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1, 3")
            << column("SELECT RDB$CONSTRAINT_NAME, RDB$CONSTRAINT_TYPE, RDB$RELATION_NAME, RDB$INDEX_NAME FROM "
                      "RDB$RELATION_CONSTRAINTS ORDER BY 1")
            << column("SELECT RDB$INDEX_NAME, RDB$RELATION_NAME FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1")
            << column("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                      "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
      // GEN_ID with a step of 0 reads a generator without advancing it. Any other step would
      // change the project that is being compared.
      for (const QString& generator :
        column("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1"))
        whole << generator + " = " + column("SELECT GEN_ID(" + generator + ", 0) FROM RDB$DATABASE").join(',');
      // Views are left out because their rows come from tables already listed; their source text
      // is in the schema part above.
      tables = column("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_SOURCE IS "
                      "NULL ORDER BY 1");
    }
    for (const QString& table : tables)
      for (const QString& row : column("SELECT * FROM " + table + " ORDER BY 1"))
        whole << table + ": " + row;
    module.Disconnect();
    return whole;
  }

  // Hidden files an update or a create left beside the projects.
  QStringList HiddenFiles() const
  {
    // The name given to DatabasePath serves just to find the folder; no such file is needed. QDir
    // leaves out names that start with a dot unless QDir::Hidden is asked for.
    return QDir(QFileInfo(DatabasePath("x")).absolutePath()).entryList({".*"}, QDir::Files | QDir::Hidden);
  }

  // The shipped script with Before in front of its statements.
  QStringList ShippedScriptAfter(const QStringList& before) const
  {
    // Each added statement is closed by a blank line, so it stays separate from the shipped ones.
    // With one statement added, the first shipped statement becomes number 2.
    QStringList lines;
    for (const QString& statement : before)
      lines << statement << QString();
    return lines + ShippedScriptLines();
  }
};

} // namespace

TEST_P(KnSoilDataModuleUpdates, AnOlderProjectOpensAfterTheShippedUpdateWithEveryValueUnchanged)
{
  struct TCase
  {
    const char* Name;
    bool WithoutSelection;
    // Left over by an update that stopped part-way: the version table without its row.
    bool VersionTableWithoutRow;
  };
  const TCase cases[] = {
    {"older format", false, false},
    {"older format without the selection table", true, false},
    {"version table without the program's row", false, true},
  };
  // Done once, ahead of the loop, since the copy fails when the scripts are already there.
  InstallShippedScripts();
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    const QString file = CreateOlderProject(QString(c.Name).replace(' ', '_').replace('\'', '_'), c.WithoutSelection);
    if (c.VersionTableWithoutRow)
    {
      // A null QString equals an empty one, so indexOf finds the first blank line and mid takes
      // the lines before it. Running just those leaves a version table with no row in it, as a
      // half-finished update would.
      QStringList lines = ShippedScriptLines();
      Module().SetDatabaseFile(file);
      // The first statement only: the table.
      ASSERT_TRUE(Module().RunScript(lines.mid(0, lines.indexOf(QString()))));
      ASSERT_TRUE(Module().TableExists(QString("DBINFO")));
      Module().Disconnect();
    }
    Module().SetDatabaseFile(file);
    const QStringList before = Rows();
    // The ten rows are 2 materials, 2 parameter names, 3 values, 1 curve name and 2 curve points.
    // Checking the number keeps the later comparison from passing on two empty lists.
    ASSERT_EQ(before.size(), 10);

    // OpenDatabase calls this when it finds the project too old. The callback is cleared at the
    // end of each round, so it takes no part in making the next project.
    Module().OnUpdateRequired = UpdateFromProgramFolder;
    ASSERT_TRUE(Module().OpenDatabase(file)) << Log().toStdString();
    EXPECT_TRUE(Module().IsCurrentVersion());
    for (const QString& table : AllTables)
      EXPECT_TRUE(Module().TableExists(table)) << table.toStdString();
    EXPECT_EQ(Rows(), before);
    Module().OnUpdateRequired = nullptr;

    // Opened again without anyone to update it: it is current now.
    TKSoilDataModule again;
    PrepareModule(again);
    EXPECT_TRUE(again.OpenDatabase(file));
    again.Disconnect();
  }
}

TEST_P(KnSoilDataModuleUpdates, AScriptFailingAtItsSecondStatementLeavesNothingAndARetryWorks)
{
  const QString file = CreateOlderProject("broken", false);
  Module().SetDatabaseFile(file);
  const QStringList before = Rows();
  QStringList lines = ShippedScriptLines();
  // Index of the blank line that ends the first statement, which is also the number of lines
  // before it.
  const qsizetype firstEnd = lines.indexOf(QString());
  QStringList broken = lines.mid(0, firstEnd);
  broken << QString() << "INSERT INTO NOSUCHTABLE (X) VALUES (1)" << lines.mid(firstEnd);
  const QString script = WriteScript(ShippedScriptName(), broken);

  // The second round runs on what the first one left. Had the table from statement 1 stayed
  // behind, the retry would start from a different project than the first attempt did.
  for (int attempt = 1; attempt <= 2; ++attempt)
  {
    SCOPED_TRACE(attempt);
    Module().SetDatabaseFile(file);
    QStringList scripts;
    ASSERT_TRUE(Module().FindUpdateScripts(ProgramFolder(), scripts));
    EXPECT_FALSE(Module().UpdateDatabase(scripts));
    // Nothing of the script stayed, and the log says which script and statement failed
    // and what the engine said.
    EXPECT_FALSE(Module().TableExists(QString("DBINFO")));
    EXPECT_FALSE(Module().IsCurrentVersion());
    const QString log = Log();
    EXPECT_TRUE(log.contains("RunUpdateScript (" + script + "): statement 2 (line " + QString::number(firstEnd + 2) +
                             ", \"INSERT INTO NOSUCHTABLE (X) VALUES (1)\") failed: "))
      << log.toStdString();
    EXPECT_TRUE(log.contains("NOSUCHTABLE", Qt::CaseInsensitive));
    EXPECT_EQ(Rows(), before);
  }

  // An open that asks for that update is refused, and says why.
  Module().OnUpdateRequired = UpdateFromProgramFolder;
  // The exception is caught by hand because its text is checked as well as its type.
  try
  {
    Module().OpenDatabase(file);
    FAIL() << "a project whose update failed opened";
  }
  catch (const EDataModuleError& e)
  {
    EXPECT_TRUE(e.Message().contains("You must update the database before it can be used.\r\r"));
    // In the user's words, with the engine's text on the next line.
    EXPECT_TRUE(e.Message().contains("The update script \"" + ShippedScriptName() + "\" failed at statement 2 (line " +
                                     QString::number(firstEnd + 2) + "). The project was left as it was.\n"))
      << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains("NOSUCHTABLE", Qt::CaseInsensitive));
  }
  Module().OnUpdateRequired = nullptr;
  EXPECT_EQ(Rows(), before);

  // With the script mended the same project updates.
  WriteScript(ShippedScriptName(), lines);
  Module().SetDatabaseFile(file);
  QStringList scripts;
  ASSERT_TRUE(Module().FindUpdateScripts(ProgramFolder(), scripts));
  EXPECT_TRUE(Module().UpdateDatabase(scripts)) << Log().toStdString();
  EXPECT_TRUE(Module().IsCurrentVersion());
  EXPECT_EQ(Rows(), before);
}

TEST_P(KnSoilDataModuleUpdates, AFailedUpdateLeavesTheWholeProjectAsItWasAndTheMendedScriptThenWorks)
{
  struct TCase
  {
    const char* Name;
    // What the first statements do before the one that fails.
    QStringList Before;
    // Fails the update; empty when the version row is refused instead.
    const char* Failing;
  };
  // The first two cases change the schema before the failure, one of them destroying data, so
  // removing newly made tables would not be enough to restore the project. In the last one every
  // script statement is valid and the failure comes from the hook.
  const TCase cases[] = {
    {"a column with data dropped", {"ALTER TABLE MATERIALS DROP MA_DESCR"}, "INSERT INTO NOSUCHTABLE (X) VALUES (1)"},
    {"a view made", {"CREATE VIEW MATERIALNAMES AS SELECT MA_NR, MA_NAME FROM MATERIALS"},
      "INSERT INTO NOSUCHTABLE (X) VALUES (1)"},
    {"the version row refused", {"ALTER TABLE MATERIALS DROP MA_DESCR"}, ""},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    const QString file = CreateOlderProject(QString(c.Name).replace(' ', '_'), false);
    const QStringList before = Whole(file);
    const QString failing = QString::fromUtf8(c.Failing);
    // The failing statement goes after the harmful ones, so they have already run when the update
    // breaks off.
    WriteScript(ShippedScriptName(), ShippedScriptAfter(failing.isEmpty() ? c.Before : c.Before + QStringList{failing}));
    // The hook sees each statement and refuses the one that writes the version row, at the very
    // end of the work. The comparison is case-sensitive, so the spelling DbInfo has to match the
    // statement as it is sent.
    if (failing.isEmpty())
      Module().SetStatementHook([](const QString& statement) {
        if (statement.startsWith("INSERT INTO DbInfo"))
          throw EKError("the disk is full");
      });

    Module().SetDatabaseFile(file);
    QStringList scripts;
    ASSERT_TRUE(Module().FindUpdateScripts(ProgramFolder(), scripts));
    // Reading the version wrote the engine's header: the bytes count from here.
    Module().Disconnect();
    // Comparing bytes is stricter than comparing snapshots: it also catches a write that was
    // undone afterwards. The connection is closed first, so that nothing is still on its way to
    // the file.
    const QByteArray bytes = ReadTestFile(file);
    EXPECT_FALSE(Module().UpdateDatabase(scripts));
    // The hook stays on the module until it is cleared; left in place it would make the mended
    // script fail too.
    Module().SetStatementHook({});
    Module().Disconnect();
    EXPECT_TRUE(Module().LastUpdateFailure().contains("The project was left as it was."))
      << Module().LastUpdateFailure().toStdString();
    EXPECT_EQ(ReadTestFile(file), bytes) << "the project was written";
    EXPECT_EQ(Whole(file), before);
    EXPECT_EQ(HiddenFiles(), QStringList());

    // The mended script updates the same project.
    WriteScript(ShippedScriptName(), ShippedScriptAfter(c.Before));
    Module().SetDatabaseFile(file);
    scripts.clear();
    ASSERT_TRUE(Module().FindUpdateScripts(ProgramFolder(), scripts));
    EXPECT_TRUE(Module().UpdateDatabase(scripts)) << Module().LastUpdateFailure().toStdString();
    EXPECT_TRUE(Module().IsCurrentVersion());
    // The full rows cannot be compared with the old ones here, as two of the cases drop MA_DESCR
    // for good. The names show that both materials are still there.
    EXPECT_EQ(ReadColumn("SELECT MA_NAME FROM MATERIALS ORDER BY MA_NR"), (QStringList{"Clay, soft", "Sand"}));
    Module().Disconnect();
    EXPECT_EQ(HiddenFiles(), QStringList());
  }
}

TEST_P(KnSoilDataModuleUpdates, AnotherProgramLeftAloneUpdatesTheProjectToTheEnd)
{
  InstallShippedScripts();
  // The reference is updated inside this process and the second project by the helper program.
  // Both are built by the same steps, so their snapshots must be equal down to the generator
  // values.
  const QString reference = CreateOlderProject("reference", false);
  Module().SetDatabaseFile(reference);
  QStringList scripts;
  ASSERT_TRUE(Module().FindUpdateScripts(ProgramFolder(), scripts));
  ASSERT_TRUE(Module().UpdateDatabase(scripts)) << Module().LastUpdateFailure().toStdString();
  Module().Disconnect();

  const QString file = CreateOlderProject("updated", false);
  QProcess helper;
  helper.start(QStringLiteral(LITHOVA_DATABASE_HELPER), {"update", file, ProgramFolder()});
  ASSERT_TRUE(helper.waitForFinished(120000));
  const QStringList said = QString::fromUtf8(helper.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  // The exit code has a meaning only after a normal exit, so that is asserted first. Messages show
  // the last 2000 characters of the output, where the trouble usually is.
  ASSERT_EQ(helper.exitStatus(), QProcess::NormalExit) << said.join('\n').right(2000).toStdString();
  EXPECT_EQ(helper.exitCode(), 0) << said.join('\n').right(2000).toStdString();
  // Every statement told, numbered in order, then the project open.
  int statements = 0;
  for (const QString& line : said)
    if (line.startsWith("statement "))
    {
      // The second word of the line is the statement's number, as in "statement 3". The counter is
      // raised before the comparison, so the first must be 1 and a gap or a repeat fails.
      EXPECT_EQ(line.section(u' ', 1, 1), QString::number(++statements)) << line.toStdString();
    }
  // Without this, output with no statement lines at all would pass the loop unchecked.
  EXPECT_GT(statements, 0);
  // Calling last() on an empty list is not allowed, hence the assertion before it.
  ASSERT_FALSE(said.isEmpty());
  EXPECT_TRUE(said.last().startsWith("open ")) << said.last().toStdString();
  EXPECT_EQ(Whole(file), Whole(reference));
}

TEST_P(KnSoilDataModuleUpdates, AProgramKilledDuringAnUpdateLeavesTheOldOrTheNewProjectWhole)
{
  // A slow update: a column with data dropped, many rows changed, then the version table.
  QStringList before = {"ALTER TABLE MATERIALS DROP MA_DESCR"};
  // The expression i % 3 + 1 runs through keys 2, 3 and 1, the three value rows that
  // CreateOlderProject makes. The last writes win: row 1 ends at 300, row 2 at 298 and row 3 at
  // 299, so a half-done update differs from both the old and the new state.
  for (int i = 1; i <= 300; ++i)
    before << QString("UPDATE PARAMETERVALUES SET PV_VALUE = %1 WHERE PV_NR = %2").arg(i).arg(i % 3 + 1);
  WriteScript(ShippedScriptName(), ShippedScriptAfter(before));
  // Disconnects whatever the outcome, so that the snapshots and the helper program can open the
  // file afterwards.
  const auto update = [this](const QString& file) {
    Module().SetDatabaseFile(file);
    QStringList scripts;
    const bool updated = Module().FindUpdateScripts(ProgramFolder(), scripts) && Module().UpdateDatabase(scripts);
    Module().Disconnect();
    return updated;
  };
  const QString reference = CreateOlderProject("reference", false);
  // Taken before the update. Each project killed later is built by the same steps, so this one
  // snapshot stands for the old state of all of them.
  const QStringList oldWhole = Whole(reference);
  ASSERT_TRUE(update(reference)) << Module().LastUpdateFailure().toStdString();
  const QStringList newWhole = Whole(reference);

  // The moment: the first statement sent, one half-way, the version row.
  const struct
  {
    const char* Name;
    // Tells from one line of the helper's output whether to kill it now. The three moments lie
    // before the first change, after about half of the 300 row changes, and at the writing of the
    // version.
    std::function<bool(const QString& line)> Moment;
  } moments[] = {
    {"at the first statement", [](const QString& line) { return line.contains("ALTER TABLE MATERIALS DROP"); }},
    {"half-way", [](const QString& line) { return line.contains("SET PV_VALUE = 150 "); }},
    {"at the version row", [](const QString& line) { return line.contains("INSERT INTO DbInfo"); }},
  };
  for (const auto& moment : moments)
  {
    SCOPED_TRACE(moment.Name);
    const QString file = CreateOlderProject("killed", false);
    QProcess helper;
    helper.start(QStringLiteral(LITHOVA_DATABASE_HELPER), {"update", file, ProgramFolder()});
    ASSERT_TRUE(helper.waitForStarted(10000));
    QString said;
    bool killed = false;
    while (!killed && helper.state() != QProcess::NotRunning)
    {
      // Lines already buffered are taken first, since waitForReadyRead waits for new data. On a
      // timeout or when the program has ended, the outer loop checks the state again, so the test
      // does not hang on a finished helper.
      if (!helper.canReadLine() && !helper.waitForReadyRead(20000))
        continue;
      while (helper.canReadLine())
      {
        const QString line = QString::fromUtf8(helper.readLine());
        said += line;
        if (moment.Moment(line))
        {
          // A kill gives the program no chance to roll back or tidy up, which is the point of this
          // test. The break leaves the inner loop and the flag ends the outer one.
          helper.kill();
          killed = true;
          break;
        }
      }
    }
    // The process has to be gone before the file is read, or it could still be holding or writing
    // it.
    helper.waitForFinished(10000);
    // If the helper ran to its end unharmed, the project would be new and whole and the checks
    // below would pass without having tested a kill.
    EXPECT_TRUE(killed) << said.right(2000).toStdString();

    // Old and whole, or new and whole; either opens, and the old one can still be updated.
    const QStringList after = Whole(file);
    EXPECT_TRUE(after == oldWhole || after == newWhole) << after.join('\n').toStdString();
    // The snapshot shows what queries can see; gfix checks the structure of the database file
    // itself. Exit code 0 with no output means it found nothing wrong.
    if (Kind() == ctInterbase)
    {
      QProcess gfix;
      gfix.setProcessChannelMode(QProcess::MergedChannels);
      gfix.start("gfix", {"-v", "-full", "-user", "SYSDBA", file});
      ASSERT_TRUE(gfix.waitForFinished(60000));
      EXPECT_EQ(gfix.exitCode(), 0);
      EXPECT_EQ(QString::fromUtf8(gfix.readAll()).trimmed(), "");
    }
    if (after == oldWhole)
    {
      EXPECT_TRUE(update(file)) << Module().LastUpdateFailure().toStdString();
    }
    // This module has no update callback, so the open succeeds only for a project that is already
    // current.
    TKSoilDataModule reopened;
    PrepareModule(reopened);
    EXPECT_TRUE(reopened.OpenDatabase(file));
    reopened.Disconnect();
    EXPECT_EQ(Whole(file), newWhole);
    // What the killed program left beside the project went with the next open.
    EXPECT_EQ(HiddenFiles(), QStringList());
    // Each round uses the same file name, so the project has to go before the next one is created.
    ASSERT_TRUE(QFile::remove(file));
  }
}

TEST_P(KnSoilDataModuleUpdates, AFirebirdProjectAnotherConnectionHoldsIsNotUpdatedUnderIt)
{
  if (Kind() == ctAccess)
    GTEST_SKIP() << "the Access kind is updated in place, in one transaction per script";
  InstallShippedScripts();
  const QString file = CreateOlderProject("held", false);
  const QStringList before = Whole(file);
  TKSoilDataModule other;
  PrepareModule(other);
  other.SetDatabaseFile(file);
  // Setting the file name does not prove that it is held, so the connection is opened and checked.
  // It stays open across the update attempt below.
  other.InitSQLConnection();
  ASSERT_TRUE(other.Connection().GetConnected());
  Module().SetDatabaseFile(file);
  QStringList scripts;
  ASSERT_TRUE(Module().FindUpdateScripts(ProgramFolder(), scripts));
  // A project in use raises, whereas a failing script statement makes UpdateDatabase return false.
  // In both cases LastUpdateFailure holds the reason.
  EXPECT_THROW(Module().UpdateDatabase(scripts), EDataModuleError);
  EXPECT_EQ(Module().LastUpdateFailure(), "The project is open in another program. The project was left as it was.");
  other.Disconnect();
  EXPECT_EQ(Whole(file), before);
  EXPECT_EQ(HiddenFiles(), QStringList());
}

TEST_P(KnSoilDataModuleUpdates, AProjectAtTheRequiredVersionWithoutATableItNeedsIsUpdatedOrRefusedSayingWhatItLacks)
{
  struct TCase
  {
    const char* Name;
    QStringList Drops;
    const char* Lacks;
  };
  // The selection table's generator outlives the table: the update passes over it.
  const TCase cases[] = {
    {"without the selection table", {"DROP TABLE APPLICATIONINFO"}, "APPLICATIONINFO"},
    {"without the stress tables", {"DROP TABLE SIGMATAUVALUES", "DROP TABLE SIGMATAUNAMES"},
      "SIGMATAUNAMES, SIGMATAUVALUES"},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    const QString file = DatabasePath(QString(c.Name).replace(' ', '_'));
    // The new project is at the required version and keeps its version row, so the version alone
    // gives no sign of the missing tables. Opening has to check for the tables themselves.
    ASSERT_TRUE(Module().CreateDatabase(file));
    Run({"INSERT INTO MATERIALS (MA_NAME, MA_DESCR, MA_INDEX) VALUES ('Peat', '', 1)"});
    Run(c.Drops);
    Module().Disconnect();
    const QStringList before = Whole(file);

    // Nobody to update it: refused, saying what it lacks, and left as it was.
    try
    {
      Module().OpenDatabase(file);
      // ADD_FAILURE records the failure but goes on, so the rest of this case and the other one
      // still run.
      ADD_FAILURE() << "a project without a table the program needs opened";
    }
    catch (const EDataModuleError& e)
    {
      EXPECT_TRUE(e.Message().contains(QString("You must update the database before it can be used. It lacks the table %1.")
                                         .arg(c.Lacks)))
        << e.Message().toStdString();
    }
    Module().Disconnect();
    EXPECT_EQ(Whole(file), before);

    // The update makes what it lacks; the project then opens and reads.
    bool asked = false;
    // Wraps the usual update to record that it was asked for. It holds a reference to a variable
    // of this loop round, so it must be cleared before the round ends.
    Module().OnUpdateRequired = [&asked](TKSoilDataModule& module, bool& update) {
      asked = true;
      UpdateFromProgramFolder(module, update);
    };
    ASSERT_TRUE(Module().OpenDatabase(file)) << Log().toStdString();
    Module().OnUpdateRequired = nullptr;
    EXPECT_TRUE(asked);
    EXPECT_EQ(Module().MissingTables(), QStringList());
    // The updated project opens as the program opens it.
    TKStartupSequence startup;
    AddFoundationStartup(startup);
    AddSoilStartup(startup);
    // The foundation steps are added before the soil steps, and all are run before the definition
    // and the lists are made.
    startup.Initialize();
    TKSoilDefinition definition;
    definition.AddModule(SoilModuleAll);
    TKSoilList soils;
    soils.SetDefinition(&definition);
    TKStressCurveList curves;
    TSoilModuleSet selection = AllSoilModules;
    EXPECT_NO_THROW(Module().ReadProject(soils, curves, selection));
    EXPECT_EQ(soils.Count(), 1);
    // The items are freed while the startup is still in force; Finalize comes after.
    soils.FreeItems();
    curves.FreeItems();
    startup.Finalize();
    EXPECT_EQ(ReadColumn("SELECT MA_NAME FROM MATERIALS"), QStringList{"Peat"});
    Module().Disconnect();
    EXPECT_EQ(HiddenFiles(), QStringList());
  }
}

TEST_P(KnSoilDataModuleUpdates, ScriptsThatStopShortOfTheRequiredVersionAreAFailedUpdate)
{
  const QString file = CreateOlderProject("short", false);
  // Runs without fault, but makes no version table: the project stays old.
  WriteScript(ShippedScriptName(), {"CREATE TABLE EXTRAS (E_NR INTEGER)"});
  Module().SetDatabaseFile(file);
  QStringList scripts;
  ASSERT_TRUE(Module().FindUpdateScripts(ProgramFolder(), scripts));
  try
  {
    // The script runs without error, so there is no failed statement to report. The check of the
    // version afterwards is what fails, and it raises instead of returning false.
    Module().UpdateDatabase(scripts);
    FAIL() << "an update that left the project old counted as done";
  }
  catch (const EDataModuleError& e)
  {
    // With no version table the version reads as (none). The text must give the path of the
    // project that the test asked to update.
    EXPECT_TRUE(e.Message().contains("after the update scripts " + file +
                                     " is at version (none), not at the required 1.0.0.0."))
      << e.Message().toStdString();
    // A Firebird project is updated in a hidden copy, which what is raised never names.
    EXPECT_FALSE(e.Message().contains("-new-m")) << e.Message().toStdString();
  }
  EXPECT_FALSE(Module().IsCurrentVersion());

  // Opening with that update is refused, as often as it is tried.
  Module().OnUpdateRequired = UpdateFromProgramFolder;
  // The second try shows that the first one left nothing behind that would let the project open.
  for (int attempt = 1; attempt <= 2; ++attempt)
  {
    SCOPED_TRACE(attempt);
    EXPECT_THROW(Module().OpenDatabase(file), EDataModuleError);
  }
}

// A Firebird project is updated in a hidden copy; what a failed update tells names the project
// (an update that raises: ScriptsThatStopShortOfTheRequiredVersionAreAFailedUpdate).
TEST_P(KnSoilDataModuleUpdates, AFailedUpdateNamesTheProjectNeverItsHiddenCopy)
{
  if (Kind() == ctAccess)
    GTEST_SKIP() << "the Access kind is updated in place";
  struct TCase
  {
    const char* Name;
    // Fails there, as the engine does, naming the file it works on.
    QString Statement;
  };
  const TCase cases[] = {
    {"a script's statement fails", "CREATE TABLE EXTRAS"},
    {"the version row cannot be written", "INSERT INTO DbInfo"},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    const QString file = CreateOlderProject(QString(c.Name).replace(' ', '_').remove('\''), false);
    WriteScript(ShippedScriptName(), ShippedScriptAfter({"CREATE TABLE EXTRAS (E_NR INTEGER)"}));
    QString copy;
    // Both cases use the same script; the hook decides which statement fails. It captures local
    // variables by reference, so it has to be removed before they go out of scope.
    Module().SetStatementHook([&](const QString& statement) {
      if (!statement.startsWith(c.Statement))
        return;
      // During the update the module is set to the hidden copy, so its name is caught here and can
      // be looked for in the messages later.
      copy = Module().DatabaseFileName();
      // The text names the file twice, once by full path and once by bare name, so replacing just
      // the path would still leave the copy's name in the message.
      throw EKError(QString("I/O error during \"write\" operation for file \"%1\"\nError while trying to write to "
                            "file \"%2\"")
                      .arg(MapDatabasePath(copy), QFileInfo(copy).fileName()));
    });
    Module().SetDatabaseFile(file);
    QStringList scripts;
    ASSERT_TRUE(Module().FindUpdateScripts(ProgramFolder(), scripts));
    EXPECT_FALSE(Module().UpdateDatabase(scripts));
    Module().SetStatementHook({});
    ASSERT_NE(copy, file);
    // Also shows that the hook ran: if no statement had matched, copy would be empty and would
    // pass the comparison before this one.
    ASSERT_TRUE(copy.contains("-new-m")) << copy.toStdString();
    const QString engineText = QString("I/O error during \"write\" operation for file \"%1\"\nError while trying to "
                                       "write to file \"%2\"")
                                 .arg(MapDatabasePath(file), QFileInfo(file).fileName());
    EXPECT_TRUE(Module().LastUpdateFailure().endsWith("The project was left as it was.\n" + engineText))
      << Module().LastUpdateFailure().toStdString();
    for (const QString& told : {Module().LastUpdateFailure(), Module().LastScriptError()})
      EXPECT_FALSE(told.contains(QFileInfo(copy).fileName())) << told.toStdString();
    // After the failure the module must be back on the project, or the next call would work on the
    // copy.
    EXPECT_EQ(Module().DatabaseFileName(), file);
    EXPECT_EQ(HiddenFiles(), QStringList());
  }
}

// A copy for the update that the disk cannot take says why, and leaves the project as it was.
TEST_P(KnSoilDataModuleUpdates, ACopyThatTheDiskCannotTakeSaysWhy)
{
  if (Kind() == ctAccess)
    GTEST_SKIP() << "the Access kind is updated in place";
  InstallShippedScripts();
  const QString file = CreateOlderProject("no_room", false);
  const QStringList before = Whole(file);
  Module().SetDatabaseFile(file);
  QStringList scripts;
  ASSERT_TRUE(Module().FindUpdateScripts(ProgramFolder(), scripts));
  Module().Disconnect();
  // Read after the connection is closed and before the limit is set, as the state the project must
  // still have at the end.
  const QByteArray bytes = ReadTestFile(file);
  {
    // Room for part of the copy only.
    TKFileSizeLimitScope limit(64 * 1024);
    // If the limit could not be set, the copy would succeed and the test would show nothing. The
    // limit is 65536 bytes, so the project must be larger than that for the copy to fail. The
    // block ends the limit before the checks that follow.
    ASSERT_TRUE(limit.Active());
    EXPECT_THROW(Module().UpdateDatabase(scripts), EDataModuleError);
  }
  // Writing past the file size limit gives EFBIG, whose system text is expected inside the
  // sentence.
  EXPECT_EQ(Module().LastUpdateFailure(),
    "The project could not be copied for the update: " + QString::fromLocal8Bit(strerror(EFBIG)) +
      ". The project was left as it was.");
  EXPECT_EQ(ReadTestFile(file), bytes);
  EXPECT_EQ(Whole(file), before);
  EXPECT_EQ(HiddenFiles(), QStringList());
}

TEST(KnSoilDataModuleUpdateCopy, AFullDiskIsNamedAndEveryReasonEndsItsSentence)
{
  // A full disk and a used-up quota get the same plain words, while other errors fall back on the
  // system's text. An empty purpose must leave no double space before the colon, and each text
  // ends in a full stop so another sentence can follow.
  EXPECT_EQ(CopyFailureText(ENOSPC, QStringLiteral("for the update")),
    "The project could not be copied for the update: the disk is full.");
  EXPECT_EQ(CopyFailureText(ENOSPC, {}), "The project could not be copied: the disk is full.");
  EXPECT_EQ(CopyFailureText(EDQUOT, QStringLiteral("for the update")),
    "The project could not be copied for the update: the disk is full.");
  EXPECT_EQ(CopyFailureText(EACCES, QStringLiteral("for the update")),
    "The project could not be copied for the update: " + QString::fromLocal8Bit(strerror(EACCES)) + ".");
}

TEST(KnSoilDataModuleUpdateStatements, WhatAStatementMakesIsRecognised)
{
  struct TCase
  {
    const char* Statement;
    TKScriptObject::TKind Kind;
    const char* Name;
    const char* OwnerTable;
  };
  // Keywords are matched in any case and names keep the case they were written in. SEQUENCE counts
  // as a generator, and the word COLUMN may be left out. OwnerTable is filled for objects that
  // belong to a table. A key without a name, a drop, and CREATE TABLE inside a quoted value all
  // give None.
  const TCase cases[] = {
    {"CREATE TABLE DBINFO\n(\n  DI_NR INTEGER NOT NULL\n);", TKScriptObject::Table, "DBINFO", ""},
    {"create table runb(b_nr integer)", TKScriptObject::Table, "runb", ""},
    {"CREATE GENERATOR ma_nr_gen", TKScriptObject::Generator, "ma_nr_gen", ""},
    {"CREATE SEQUENCE S1;", TKScriptObject::Generator, "S1", ""},
    {"CREATE TRIGGER CREATE_DI_NR FOR DBINFO\nACTIVE BEFORE INSERT POSITION 0", TKScriptObject::Trigger, "CREATE_DI_NR",
      "DBINFO"},
    {"CREATE UNIQUE DESC INDEX IX_NAME ON MATERIALS (MA_NAME)", TKScriptObject::Index, "IX_NAME", "MATERIALS"},
    {"ALTER TABLE PARAMETERVALUES\n  ADD CONSTRAINT FK_X FOREIGN KEY (MA_NR)", TKScriptObject::Constraint, "FK_X",
      "PARAMETERVALUES"},
    {"ALTER TABLE MATERIALS ADD COLUMN MA_COLOUR INTEGER", TKScriptObject::Column, "MA_COLOUR", "MATERIALS"},
    {"ALTER TABLE MATERIALS ADD MA_COLOUR INTEGER", TKScriptObject::Column, "MA_COLOUR", "MATERIALS"},
    {"CREATE TABLE \"Mixed Case\" (A INTEGER)", TKScriptObject::Table, "Mixed Case", ""},
    {"ALTER TABLE MATERIALS ADD PRIMARY KEY (MA_NR)", TKScriptObject::None, "", ""},
    {"INSERT INTO DBINFO (DI_DBNAME) VALUES ('CREATE TABLE X')", TKScriptObject::None, "", ""},
    {"DROP TABLE DBINFO", TKScriptObject::None, "", ""},
  };
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Statement);
    const TKScriptObject object = ScriptStatementObject(c.Statement);
    EXPECT_EQ(object.Kind, c.Kind);
    EXPECT_EQ(object.Name, c.Name);
    EXPECT_EQ(object.OwnerTable, c.OwnerTable);
  }
  // Quotes are stripped from the name, so this flag is what still tells that "Mixed Case" was
  // written with them.
  EXPECT_TRUE(ScriptStatementObject("CREATE TABLE \"Mixed Case\" (A INTEGER)").Quoted);
}

TEST(KnSoilDataModuleUpdateStatements, ScriptLinesSplitIntoNumberedStatements)
{
  const std::vector<TKScriptStatement> statements =
    SplitScriptStatements({"", "  CREATE TABLE A", "  (A_NR INTEGER)  ", "/ comment", "INSERT INTO A", "VALUES (1)", "", "",
      "DELETE FROM A"});
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[0].Text, "CREATE TABLE A\n(A_NR INTEGER)");
  EXPECT_EQ(statements[0].Line, 2);
  EXPECT_EQ(statements[1].Text, "INSERT INTO A\nVALUES (1)");
  EXPECT_EQ(statements[1].Line, 5);
  EXPECT_EQ(statements[2].Line, 9);
}

// Runs each parameterised test once per kind. The names Access and Firebird replace the
// parameter's index in the test names, so a failure shows which engine it concerns.
INSTANTIATE_TEST_SUITE_P(Kinds, KnSoilDataModuleUpdates, ::testing::Values(ctAccess, ctInterbase),
  [](const ::testing::TestParamInfo<TKConnectionType>& info) {
    return std::string(info.param == ctAccess ? "Access" : "Firebird");
  });
