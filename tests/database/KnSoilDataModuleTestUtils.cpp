/*
 * Creates database projects below a temporary folder, opens them through data modules as separate
 * users would, and turns rows and sent statements into text that tests can compare. The base
 * fixture owns the folder and one module per test; the project fixture adds the startup sequence
 * and a soil definition around it. A project is written by the fixture's module and disconnected,
 * after which each user reads it through a module and lists of its own. A user's save records its
 * statements through a hook, and the write filter then works on that record.
 */
#include "KnSoilDataModuleTestUtils.h"

#include "KnDatabaseTestUtils.h"
#include "KnErrors.h"
#include "KnQuery.h"
#include "KnSoilStartup.h"
#include "KnTestUtils.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <QDir>
#include <QFile>

void TKSoilDataModuleFixture::SetUp()
{
  ASSERT_TRUE(FDir.isValid());
  QDir().mkpath(ProgramFolder());
  // Firebird files are accepted only below a folder with a "Database.dir"; an empty one
  // maps nothing.
  WriteTestFile(FDir.filePath("Database.dir"), QByteArray());
  // Whatever the umask: a file others could change is not trusted.
  ASSERT_TRUE(QFile::setPermissions(FDir.filePath("Database.dir"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  FModule = std::make_unique<TKSoilDataModule>();
  PrepareModule(*FModule);
}

void TKSoilDataModuleFixture::TearDown()
{
  // Destroyed here rather than with the fixture, so that the derived TearDown can finalize the
  // startup sequence with the module already gone.
  FModule.reset();
}

QString TKSoilProjectFixture::CreateProject(const QString& baseName, int count)
{
  const QString path = DatabasePath(baseName);
  EXPECT_TRUE(Module().CreateDatabase(path));
  TKSoilList soils;
  soils.SetDefinition(&FDefinition);
  for (int i = 0; i < count; ++i)
  {
    auto soil = std::make_unique<TKSoil>();
    soil->SetName(SoilName(i));
    soil->SetSoilDefinition(&FDefinition);
    // The value tells the soils apart: with a count of 3 they hold 10, 11 and 12.
    soil->SetValueByName("SoilGamDry", SoilTextCurrentVersion, 10.0 + i);
    soils.Append(std::move(soil));
  }
  TKStressCurveList curves;
  auto curve = std::make_unique<TKStressCurve>();
  curve->SetName("Table 1");
  curve->SetPointCount(2);
  curve->SetPoint(0, TStressPoint{1, 2, 3, 4});
  curve->SetPoint(1, TStressPoint{5, 6, 7, 8});
  curves.AddCurve(std::move(curve));
  Module().WriteApplicationInfoModuleSelection(SoilModuleBit(0) | SoilModuleBit(3));
  Module().SaveSoils(soils, curves);
  soils.FreeItems();
  curves.FreeItems();
  Module().Disconnect();
  return path;
}

std::unique_ptr<TKProjectUser> TKSoilProjectFixture::OpenAsUser(const QString& path)
{
  auto user = std::make_unique<TKProjectUser>();
  PrepareModule(user->Module);
  EXPECT_TRUE(user->Module.OpenDatabase(path));
  user->Soils.SetDefinition(&FDefinition);
  user->Read();
  return user;
}

// Either call in the try block may refuse the project. An exception other than EKError passes
// through to the test, and an open that succeeds records a failure and returns an empty message.
QString TKSoilProjectFixture::DamagedOpenRefusal(const QString& path)
{
  TKProjectUser user;
  PrepareModule(user.Module);
  user.Soils.SetDefinition(&FDefinition);
  QString message;
  try
  {
    user.Module.OpenDatabase(path);
    user.Module.ReadProject(user.Soils, user.Curves, user.Selection);
    ADD_FAILURE() << "opened";
  }
  catch (const EKError& e)
  {
    message = e.Message();
    EXPECT_TRUE(message.contains("is damaged")) << message.toStdString();
  }
  EXPECT_EQ(user.Soils.Count(), 0);
  user.Module.Disconnect();
  return message;
}

void TKSoilProjectFixture::SetUp()
{
  AddFoundationStartup(FStartup);
  AddSoilStartup(FStartup);
  // Startup comes before the module is created and before the definition takes its parameters;
  // TearDown undoes this in reverse.
  FStartup.Initialize();
  TKSoilDataModuleFixture::SetUp();
  FDefinition.AddModule(SoilModuleAll);
}

void TKSoilProjectFixture::TearDown()
{
  TKSoilDataModuleFixture::TearDown();
  FStartup.Finalize();
}

void TKSoilDataModuleFixture::PrepareModule(TKSoilDataModule& module) const
{
  module.SetProgramFolder(ProgramFolder());
}

QString TKSoilDataModuleFixture::DatabasePath(const QString& baseName) const
{
  return FDir.filePath(baseName + (Kind() == ctAccess ? ".mdb" : ".fdb"));
}

QString TKSoilDataModuleFixture::TempPath(const QString& relative) const
{
  return FDir.filePath(relative);
}

QString TKSoilDataModuleFixture::ProgramFolder() const
{
  return FDir.filePath("program");
}

QString TKSoilDataModuleFixture::WriteScript(const QString& relative, const QStringList& lines) const
{
  const QString fileName = ProgramFolder() + u'/' + relative;
  // The name may include subfolders: "sql/a.sql" first creates "program/sql".
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  WriteTextFileLines(fileName, lines);
  return fileName;
}

QString TKSoilDataModuleFixture::CreateEmptyDatabase(const QString& baseName) const
{
  return CreateTestDatabase(Kind(), FDir, baseName);
}

// Tables and keys are paired by index, so a table added to one list needs its key column at the
// same place in the other. Ordering by key makes dumps comparable whatever order the rows are
// stored in.
QStringList DumpDatabase(TKSoilDataModule& module)
{
  static const QStringList tables = {"DBINFO", "APPLICATIONINFO", "MATERIALS", "PARAMETERNAMES", "PARAMETERVALUES",
    "SIGMATAUNAMES", "SIGMATAUVALUES"};
  static const QStringList keys = {"DI_NR", "AI_NR", "MA_NR", "PN_NR", "PV_NR", "ST_NR", "SV_NR"};
  QStringList lines;
  module.InitSQLConnection();
  for (int t = 0; t < tables.size(); ++t)
  {
    TKQuery& query = module.GetQuery();
    query.SQL() << "SELECT * FROM " + tables[t] + " ORDER BY " + keys[t];
    query.Open();
    for (; !query.Eof(); query.Next())
    {
      QStringList values;
      for (const TKField& field : query.Fields().Items())
        values.append(field.IsNull() ? QString("null") : TrimText(QString::fromUtf8(field.AsBytes())));
      lines.append(tables[t] + ": " + values.join('|'));
    }
    query.Close();
  }
  return lines;
}

QStringList TKSoilDataModuleFixture::ReadColumn(const QString& sql)
{
  Module().InitSQLConnection();
  TKQuery& query = Module().GetQuery();
  query.SQL() << sql;
  query.Open();
  QStringList values;
  for (query.First(); !query.Eof(); query.Next())
    values.append(TrimText(query.Fields()[0].AsString()));
  query.Close();
  return values;
}

TKProjectUser::~TKProjectUser()
{
  // The destructor body runs before the members are destroyed, so Module still exists while the
  // items are freed.
  Soils.FreeItems();
  Curves.FreeItems();
}

TKSoil& TKProjectUser::Soil(const QString& name) const
{
  TKSoil* soil = Soils.FindSoil(name);
  if (!soil)
    throw EKError(QStringLiteral("no soil ") + name);
  return *soil;
}

TKStressCurve& TKProjectUser::Curve(const QString& name) const
{
  for (int i = 0; i < Curves.Count(); ++i)
    if (Curves.GetCurve(i)->Name() == name)
      return *Curves.GetCurve(i);
  throw EKError(QStringLiteral("no stress table ") + name);
}

bool TKProjectUser::Read()
{
  SelectionStored = Module.ReadProject(Soils, Curves, Selection);
  return SelectionStored;
}

void TKProjectUser::Save(bool full)
{
  // Cleared first, so that Statements and Writes cover this save alone.
  Statements.clear();
  Module.SetStatementHook([this](const QString& statement) { Statements.append(statement); });
  if (full)
    Module.ForgetUnchangedSoils();
  Module.SaveSoils(Soils, Curves, Selection);
  Module.SetStatementHook({});
}

QStringList TKProjectUser::Writes() const
{
  QStringList writes;
  for (const QString& statement : Statements)
    for (const char* verb : {"INSERT", "UPDATE", "DELETE"})
      if (statement.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
        writes.append(statement);
  return writes;
}
