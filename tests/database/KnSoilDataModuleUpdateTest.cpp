#include "KnSoilDataModule.h"
#include "KnSoilDataModuleScripts.h"
#include "KnSoilDataModuleTestUtils.h"

#include "KnQuery.h"
#include "KnTestUtils.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace
{

const QStringList AllTables = {"DBINFO", "APPLICATIONINFO", "MATERIALS", "PARAMETERNAMES", "PARAMETERVALUES",
  "SIGMATAUNAMES", "SIGMATAUVALUES"};

// Projects of the older format, made before the version record existed, and the update
// scripts the program ships to bring them to the required version.
class KnSoilDataModuleUpdates : public TKSoilDataModuleFixture
{
protected:
  QString Code() const { return Kind() == ctInterbase ? "IB" : "AC"; }
  QString ShippedScriptName() const { return "Update_QRLithova_" + Code() + "_1.0.0.0.sql"; }
  QStringList ShippedScriptLines() const
  {
    return ReadTextFileLines(QStringLiteral(LITHOVA_SHIPPED_DATA_DIR) + u'/' + ShippedScriptName());
  }
  // The shipped scripts of both kinds, installed in the program folder as the build does.
  void InstallShippedScripts() const
  {
    for (const char* code : {"AC", "IB"})
    {
      const QString name = QString("Update_QRLithova_%1_1.0.0.0.sql").arg(code);
      ASSERT_TRUE(QFile::copy(QStringLiteral(LITHOVA_SHIPPED_DATA_DIR) + u'/' + name, ProgramFolder() + u'/' + name));
    }
  }

  void Run(const QStringList& statements)
  {
    QStringList lines;
    for (const QString& statement : statements)
      lines << statement << QString();
    ASSERT_TRUE(Module().RunScript(lines)) << Module().LastScriptError().toStdString();
  }

  // A project with materials, values and a stress table, whose version table is gone;
  // WithoutSelection also drops the table of the soil-model selection.
  QString CreateOlderProject(const QString& baseName, bool withoutSelection)
  {
    const QString file = DatabasePath(baseName);
    EXPECT_TRUE(Module().CreateDatabase(file));
    Run({"INSERT INTO MATERIALS (MA_NAME, MA_DESCR, MA_INDEX) VALUES ('Clay, soft', '', 1)",
      "INSERT INTO MATERIALS (MA_NAME, MA_DESCR, MA_INDEX) VALUES ('Sand', '', 2)",
      "INSERT INTO PARAMETERNAMES (PN_NAME) VALUES ('Gamma_unsat')",
      "INSERT INTO PARAMETERNAMES (PN_NAME) VALUES ('Phi')",
      "INSERT INTO PARAMETERVALUES (MA_NR, PN_NR, PV_VALUE) VALUES (1, 1, 17.25)",
      "INSERT INTO PARAMETERVALUES (MA_NR, PN_NR, PV_VALUE) VALUES (1, 2, -0.125)",
      "INSERT INTO PARAMETERVALUES (MA_NR, PN_NR, PV_VALUE) VALUES (2, 2, 32.5)",
      "INSERT INTO SIGMATAUNAMES (ST_NAME) VALUES ('Peat curve')",
      "INSERT INTO SIGMATAUVALUES (ST_NR, SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL) VALUES (1, 1, 0, 1.5, 2.5, 3.5)",
      "INSERT INTO SIGMATAUVALUES (ST_NR, SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL) VALUES (1, 2, 100, 11.5, 12.5, 13.5)"});
    QStringList drops = {"DROP TABLE DBINFO"};
    if (Kind() == ctInterbase)
      drops << "DROP GENERATOR DI_NR_GEN";
    if (withoutSelection)
    {
      drops << "DROP TABLE APPLICATIONINFO";
      if (Kind() == ctInterbase)
        drops << "DROP GENERATOR AI_NR_GEN";
    }
    Run(drops);
    Module().Disconnect();
    return file;
  }

  // Every row of the soil tables, one line each, in key order.
  QStringList Rows()
  {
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
    QStringList scripts;
    update = module.FindUpdateScripts(module.ProgramFolder(), scripts) && module.UpdateDatabase(scripts);
  }

  QString Log() { return QString::fromUtf8(ReadTestFile(Module().LogFileName())); }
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
  InstallShippedScripts();
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    const QString file = CreateOlderProject(QString(c.Name).replace(' ', '_').replace('\'', '_'), c.WithoutSelection);
    if (c.VersionTableWithoutRow)
    {
      QStringList lines = ShippedScriptLines();
      Module().SetDatabaseFile(file);
      // The first statement only: the table.
      ASSERT_TRUE(Module().RunScript(lines.mid(0, lines.indexOf(QString()))));
      ASSERT_TRUE(Module().TableExists(QString("DBINFO")));
      Module().Disconnect();
    }
    Module().SetDatabaseFile(file);
    const QStringList before = Rows();
    ASSERT_EQ(before.size(), 10);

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
  const qsizetype firstEnd = lines.indexOf(QString());
  QStringList broken = lines.mid(0, firstEnd);
  broken << QString() << "INSERT INTO NOSUCHTABLE (X) VALUES (1)" << lines.mid(firstEnd);
  const QString script = WriteScript(ShippedScriptName(), broken);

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
  try
  {
    Module().OpenDatabase(file);
    FAIL() << "a project whose update failed opened";
  }
  catch (const EDataModuleError& e)
  {
    EXPECT_TRUE(e.Message().contains("You must update the database before it can be used.\r\r"));
    EXPECT_TRUE(e.Message().contains("The project database could not be updated with " + script + ".\nstatement 2 (line "))
      << e.Message().toStdString();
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
    Module().UpdateDatabase(scripts);
    FAIL() << "an update that left the project old counted as done";
  }
  catch (const EDataModuleError& e)
  {
    EXPECT_TRUE(e.Message().contains("after the update scripts " + file +
                                     " is at version (none), not at the required 1.0.0.0."))
      << e.Message().toStdString();
  }
  EXPECT_FALSE(Module().IsCurrentVersion());

  // Opening with that update is refused, as often as it is tried.
  Module().OnUpdateRequired = UpdateFromProgramFolder;
  for (int attempt = 1; attempt <= 2; ++attempt)
  {
    SCOPED_TRACE(attempt);
    EXPECT_THROW(Module().OpenDatabase(file), EDataModuleError);
  }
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

INSTANTIATE_TEST_SUITE_P(Kinds, KnSoilDataModuleUpdates, ::testing::Values(ctAccess, ctInterbase),
  [](const ::testing::TestParamInfo<TKConnectionType>& info) {
    return std::string(info.param == ctAccess ? "Access" : "Firebird");
  });
