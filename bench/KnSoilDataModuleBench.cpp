// Speed of the soil data module on a large project, beside the engine's own floor measured
// in the same run: 1,000 materials with every parameter of all soil models and 100 stress
// tables of 20 points, on both database kinds.
//
// Measured: opening (version test, selection, soils, stress tables), the first save, a save
// with one changed value and a save with nothing changed; the floor is a bare query reading
// the same rows and a bare transaction inserting them. The counter "value_statements" is
// the number of PARAMETERVALUES statements a save sent.
//
// Run by hand: build/bin/soil_data_module_bench [--benchmark_filter=...]

#include "KnDatabaseUtils.h"
#include "KnFirebirdClient.h"
#include "KnJetDialect.h"
#include "KnParameters.h"
#include "KnSoil.h"
#include "KnSoilDataModule.h"
#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilParameters.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnStressCurve.h"
#include "KnStressCurveList.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>

namespace
{

constexpr int MaterialCount = 1000;
constexpr int CurveCount = 100;
constexpr int PointCount = 20;

struct TKProject
{
  TKSoilDefinition Definition;
  TKSoilList Soils;
  TKStressCurveList Curves;
};

// The soil globals, the project in memory and the databases of one kind.
class TKBenchKind
{
public:
  explicit TKBenchKind(TKConnectionType kind) : FKind(kind)
  {
    if (!FDir.isValid())
      throw std::runtime_error("no temporary folder");
    QFile dirFile(FDir.filePath("Database.dir"));
    dirFile.open(QIODevice::WriteOnly);
    dirFile.close();
  }

  TKConnectionType Kind() const { return FKind; }

  QString NewPath()
  {
    return FDir.filePath(QStringLiteral("project%1%2").arg(++FCounter).arg(FKind == ctAccess ? ".mdb" : ".fdb"));
  }

  // A new database with its tables; the module stays connected to it.
  QString CreateDatabase(TKSoilDataModule& module)
  {
    const QString path = NewPath();
    module.SetProgramFolder(FDir.path());
    if (!module.CreateDatabase(path))
      throw std::runtime_error("cannot create a database");
    return path;
  }

  // The saved project that the open and save measurements start from.
  QString SavedProject(TKProject& project)
  {
    if (FSaved.isEmpty())
    {
      TKSoilDataModule module;
      FSaved = CreateDatabase(module);
      module.WriteApplicationInfoModuleSelection(AllSoilModules);
      ResetIds(project);
      module.SaveSoils(project.Soils, project.Curves);
    }
    return FSaved;
  }

  static void ResetIds(TKProject& project)
  {
    for (int i = 0; i < project.Soils.Count(); ++i)
      project.Soils.GetSoil(i)->SetId(-1);
    for (int i = 0; i < project.Curves.Count(); ++i)
      project.Curves.GetCurve(i)->SetId(-1);
  }

  // A bare engine connection to Path.
  QSqlDatabase OpenEngine(const QString& path, const QString& name)
  {
    if (FKind == ctAccess)
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      OpenJetDatabase(db, path);
      return db;
    }
    EnsureFirebirdEnvironment();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    const TKDatabaseLogin login = ResolveDatabaseLogin(QString(), QString());
    db.setDatabaseName(path);
    db.setUserName(login.UserName);
    db.setPassword(login.Password);
    db.setConnectOptions(FirebirdConnectOptions());
    if (!db.open())
      throw std::runtime_error(db.lastError().text().toStdString());
    return db;
  }

private:
  TKConnectionType FKind;
  QTemporaryDir FDir;
  int FCounter = 0;
  QString FSaved;
};

std::unique_ptr<TKProject> GProject;
std::map<TKConnectionType, std::unique_ptr<TKBenchKind>> GKinds;

// Every parameter of all soil models, with a value of each soil's own.
void BuildProject()
{
  GProject = std::make_unique<TKProject>();
  TKProject& project = *GProject;
  project.Definition.AddModule(SoilModuleAll);
  project.Soils.SetDefinition(&project.Definition);
  const TKSoilParameters& catalogue = GlobalSoilParameters();
  for (int m = 0; m < MaterialCount; ++m)
  {
    auto soil = std::make_unique<TKSoil>();
    soil->SetName(QStringLiteral("Material %1").arg(m, 4, 10, QLatin1Char('0')));
    soil->SetSoilDefinition(&project.Definition);
    int index = 0;
    for (const QString& key : project.Definition.Names())
    {
      ++index;
      if (catalogue.IndexOf(key) < 0)
        continue;
      const int kind = catalogue.GetKind(key);
      double value = 0.1 * (index + m) + 1.0 / 3.0;
      if (kind == ParameterKindInteger || kind == ParameterKindSet || kind == ParameterKindBoolean)
        value = (index + m) % 2;
      else if (kind == ParameterKindString)
        continue;
      try
      {
        soil->SetValueByName(key, SoilTextCurrentVersion, value);
      }
      catch (const EKError&)
      {
      }
    }
    soil->SetStressTableName(QStringLiteral("Table %1").arg(m % CurveCount));
    project.Soils.Append(std::move(soil));
  }
  for (int c = 0; c < CurveCount; ++c)
  {
    auto curve = std::make_unique<TKStressCurve>();
    curve->SetName(QStringLiteral("Table %1").arg(c));
    curve->SetPointCount(PointCount);
    for (int p = 0; p < PointCount; ++p)
      curve->SetPoint(p, TStressPoint{10.0 * p + c, 5.0 * p + c / 3.0, 4.0 * p + c / 7.0, 6.0 * p + c / 9.0});
    project.Curves.AddCurve(std::move(curve));
  }
}

TKBenchKind& Kind(TKConnectionType kind)
{
  auto& entry = GKinds[kind];
  if (!entry)
    entry = std::make_unique<TKBenchKind>(kind);
  return *entry;
}

int CountValueStatements(const QStringList& statements)
{
  int count = 0;
  for (const QString& statement : statements)
    if (statement.startsWith(QLatin1String("INSERT INTO ParameterValues")) ||
        statement.startsWith(QLatin1String("UPDATE ParameterValues")))
      ++count;
  return count;
}

void BM_FirstSave(benchmark::State& state, TKConnectionType kind)
{
  TKBenchKind& bench = Kind(kind);
  int valueStatements = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto module = std::make_unique<TKSoilDataModule>();
    bench.CreateDatabase(*module);
    module->WriteApplicationInfoModuleSelection(AllSoilModules);
    TKBenchKind::ResetIds(*GProject);
    QStringList statements;
    module->SetStatementHook([&](const QString& statement) { statements.append(statement); });
    state.ResumeTiming();
    module->SaveSoils(GProject->Soils, GProject->Curves);
    state.PauseTiming();
    valueStatements = CountValueStatements(statements);
    module.reset();
    state.ResumeTiming();
  }
  state.counters["value_statements"] = valueStatements;
}

void BM_Open(benchmark::State& state, TKConnectionType kind)
{
  TKBenchKind& bench = Kind(kind);
  const QString path = bench.SavedProject(*GProject);
  int soils = 0;
  for (auto _ : state)
  {
    TKSoilDataModule module;
    module.SetProgramFolder(QCoreApplication::applicationDirPath());
    module.OpenDatabase(path);
    TSoilModuleSet selection = AllSoilModules;
    module.ReadApplicationInfoModuleSelection(selection);
    TKSoilList list;
    list.SetDefinition(&GProject->Definition);
    TKStressCurveList curves;
    module.ReadSoils(list);
    module.ReadStressCurves(curves);
    soils = list.Count();
    state.PauseTiming();
    list.FreeItems();
    curves.FreeItems();
    state.ResumeTiming();
  }
  state.counters["materials"] = soils;
}

void RunSave(benchmark::State& state, TKConnectionType kind, bool change)
{
  TKBenchKind& bench = Kind(kind);
  const QString path = bench.SavedProject(*GProject);
  TKSoilDataModule module;
  module.OpenDatabase(path);
  TKSoilList list;
  list.SetDefinition(&GProject->Definition);
  TKStressCurveList curves;
  module.ReadSoils(list);
  module.ReadStressCurves(curves);
  QStringList statements;
  module.SetStatementHook([&](const QString& statement) { statements.append(statement); });
  int valueStatements = 0;
  double value = 17.0;
  for (auto _ : state)
  {
    state.PauseTiming();
    statements.clear();
    if (change)
      list.GetSoil(500)->SetValueByName(QStringLiteral("SoilGamDry"), SoilTextCurrentVersion, value += 0.25);
    state.ResumeTiming();
    module.SaveSoils(list, curves);
    state.PauseTiming();
    valueStatements = CountValueStatements(statements);
    state.ResumeTiming();
  }
  state.counters["value_statements"] = valueStatements;
  list.FreeItems();
  curves.FreeItems();
}

void BM_SaveOneChange(benchmark::State& state, TKConnectionType kind)
{
  RunSave(state, kind, true);
}

void BM_SaveNothingChanged(benchmark::State& state, TKConnectionType kind)
{
  RunSave(state, kind, false);
}

// The engine's floor for opening: a bare query reading the same rows.
void BM_FloorRead(benchmark::State& state, TKConnectionType kind)
{
  TKBenchKind& bench = Kind(kind);
  const QString path = bench.SavedProject(*GProject);
  qint64 rows = 0;
  {
    QSqlDatabase db = bench.OpenEngine(path, QStringLiteral("floor-read"));
    for (auto _ : state)
    {
      rows = 0;
      for (const char* sql : {"SELECT MA_NR, MA_NAME FROM MATERIALS ORDER BY MA_INDEX",
             "SELECT pv.MA_NR, PN_NR, PV_VALUE FROM PARAMETERVALUES pv INNER JOIN MATERIALS ma ON ma.MA_NR = pv.MA_NR",
             "SELECT * FROM SIGMATAUVALUES ORDER BY ST_NR, SV_VALNR"})
      {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QString::fromLatin1(sql)))
          throw std::runtime_error(query.lastError().text().toStdString());
        const int columns = query.record().count();
        while (query.next())
        {
          for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(query.value(c));
          ++rows;
        }
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("floor-read"));
  state.counters["rows"] = static_cast<double>(rows);
}

// The engine's floor for the first save: a bare transaction inserting the same rows.
void BM_FloorInsert(benchmark::State& state, TKConnectionType kind)
{
  TKBenchKind& bench = Kind(kind);
  const QString saved = bench.SavedProject(*GProject);
  // As many values as the first save stores.
  qint64 valueCount = 0;
  {
    QSqlDatabase db = bench.OpenEngine(saved, QStringLiteral("floor-count"));
    QSqlQuery query(db);
    query.exec(QStringLiteral("SELECT COUNT(*) FROM PARAMETERVALUES"));
    query.next();
    valueCount = query.value(0).toLongLong();
    query.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("floor-count"));
  const qint64 valuesPerMaterial = valueCount / MaterialCount;
  for (auto _ : state)
  {
    state.PauseTiming();
    QString path;
    {
      TKSoilDataModule module;
      path = bench.CreateDatabase(module);
      // One parameter name per value column, as the save writes them.
      QStringList names;
      for (qint64 i = 0; i < valuesPerMaterial; ++i)
        names << QStringLiteral("INSERT INTO PARAMETERNAMES (PN_NAME) VALUES ('Key%1')").arg(i) << QString();
      module.RunScript(names);
    }
    {
      QSqlDatabase db = bench.OpenEngine(path, QStringLiteral("floor-insert"));
      state.ResumeTiming();
      db.transaction();
      QSqlQuery material(db);
      material.prepare(QStringLiteral("INSERT INTO MATERIALS (MA_NAME, MA_DESCR, MA_INDEX) VALUES (?, ?, ?)"));
      for (int m = 0; m < MaterialCount; ++m)
      {
        material.addBindValue(QStringLiteral("Material %1").arg(m));
        material.addBindValue(QString());
        material.addBindValue(m + 1);
        material.exec();
      }
      QSqlQuery numbers(db);
      numbers.exec(QStringLiteral("SELECT MA_NR FROM MATERIALS ORDER BY MA_NR"));
      std::vector<int> materialNumbers;
      while (numbers.next())
        materialNumbers.push_back(numbers.value(0).toInt());
      numbers.finish();
      QSqlQuery value(db);
      value.prepare(QStringLiteral("INSERT INTO PARAMETERVALUES (MA_NR, PN_NR, PV_VALUE) VALUES (?, ?, ?)"));
      for (int materialNumber : materialNumbers)
        for (qint64 p = 0; p < valuesPerMaterial; ++p)
        {
          value.addBindValue(materialNumber);
          value.addBindValue(static_cast<int>(p + 1));
          value.addBindValue(0.1 * static_cast<double>(p) + 1.0 / 3.0);
          if (!value.exec())
            throw std::runtime_error(value.lastError().text().toStdString());
        }
      QSqlQuery table(db);
      table.prepare(QStringLiteral("INSERT INTO SIGMATAUNAMES (ST_NAME) VALUES (?)"));
      for (int c = 0; c < CurveCount; ++c)
      {
        table.addBindValue(QStringLiteral("Table %1").arg(c));
        table.exec();
      }
      QSqlQuery point(db);
      point.prepare(QStringLiteral(
        "INSERT INTO SIGMATAUVALUES (ST_NR, SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL) VALUES (?, ?, ?, ?, ?, ?)"));
      for (int c = 0; c < CurveCount; ++c)
        for (int p = 0; p < PointCount; ++p)
        {
          point.addBindValue(c + 1);
          point.addBindValue(p + 1);
          point.addBindValue(1.0 * p);
          point.addBindValue(2.0 * p);
          point.addBindValue(3.0 * p);
          point.addBindValue(4.0 * p);
          point.exec();
        }
      material.finish();
      value.finish();
      table.finish();
      point.finish();
      db.commit();
      state.PauseTiming();
      db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor-insert"));
    state.ResumeTiming();
  }
  state.counters["values"] = static_cast<double>(valuesPerMaterial * MaterialCount);
}

} // namespace

BENCHMARK_CAPTURE(BM_FloorInsert, Access, ctAccess)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_FirstSave, Access, ctAccess)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_FloorRead, Access, ctAccess)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Open, Access, ctAccess)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_SaveOneChange, Access, ctAccess)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_SaveNothingChanged, Access, ctAccess)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_FloorInsert, Firebird, ctInterbase)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_FirstSave, Firebird, ctInterbase)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_FloorRead, Firebird, ctInterbase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Open, Firebird, ctInterbase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_SaveOneChange, Firebird, ctInterbase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_SaveNothingChanged, Firebird, ctInterbase)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  TKStartupSequence startup;
  AddFoundationStartup(startup);
  AddSoilStartup(startup);
  startup.Initialize();
  BuildProject();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  GProject.reset();
  GKinds.clear();
  return 0;
}
