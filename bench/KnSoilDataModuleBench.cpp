// Speed of the soil data module on a large project, beside the engine's own floor measured
// in the same run: 1,000, 5,000 and 20,000 materials with every parameter of all soil models
// and 100 stress tables of 20 points, on both database kinds.
//
// Measured: opening (version test, selection, soils, stress tables), the first save, and the
// saves of one change (a value, a rename, an added, a deleted and a moved material) and of
// none (the cost of a one-item save must not grow with the list; that of opening and of the
// first save grows as their floors' do).
//
// The floors are written apart from the module, straight on the engine's C API through the
// thin typed layer of KnNativeStatement (no Qt), each in one transaction:
// - opening: plain SELECTs of the same rows with typed column reads;
// - the first save: the same rows inserted, value rows in the best statement size of the kind
//   (BestRowsPerStatement, chosen with BM_FloorInsertRows);
// - each one-item change, on a twin of the saved project, with its statements kept prepared on
//   the connection (TKPreparedStatements): a value: its guarded UPDATE; a rename: a look-up of
//   materials that may bear the new name whatever its case and blanks (LookUpName) and the
//   guarded UPDATE of the name; an add: the name
//   look-up, SELECT MAX(MA_INDEX), the material's INSERT .. RETURNING and as many value rows as
//   the copied material holds, in the best statement size; a delete: the material's name and
//   value rows read (the guard), its values and itself deleted; a move and no change: an empty
//   write transaction (the order of the list is not stored). Each with its COMMIT; the
//   counters "floor_ms" and "x_floor" (the save's time over its floor's);
// - for every later save also one guarded UPDATE of a value prepared in its transaction and
//   its COMMIT ("update_floor_ms", "x_update_floor") and an empty write transaction
//   ("empty_floor_ms", "x_empty_floor").
// The counter "value_statements" is the number of PARAMETERVALUES statements a save sent,
// "values" the number of value rows.
//
// The first save after opening ("BM_FirstSave..." beside their floors, manual time): each
// iteration opens the project with a new data module, makes one change and saves it; its floor
// is the same change's on the twin's connection opened anew and read as opening reads, its
// statements not yet prepared. Counters: the medians of "save_ms", "floor_ms" and "x_floor".
//
// The cases "BesideFloor" run the module's operation and its floor in the same iteration,
// so that a machine busy with other work slows both alike: the counter "ratio" is the
// module's time over the floor's. BM_FirstSaveThroughServer saves 2,000 materials through a
// private Firebird server on the loopback address and the same embedded, "ratio" being the
// server's time over the embedded one. BM_SavePeakMemory compares the peak resident memory of
// opening 20,000 materials with that of opening and saving them. BM_Open on Firebird times
// the look at the file's pages that opening takes before the engine attaches it
// ("page_check_ms", and "page_check_share" of the open).
//
// Run by hand: build/bin/soil_data_module_bench [--benchmark_filter=...]

#include "KnBenchMain.h"
#include "KnDatabaseUtils.h"
#include "KnFirebirdClient.h"
#include "KnJetDialect.h"
#include "KnNativeStatement.h"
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
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "KnTestFirebirdServer.h"

#include <benchmark/benchmark.h>
#include <functional>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <memory>
#include <stdexcept>
#include <vector>

#include <sys/resource.h>

namespace
{

using TKClock = std::chrono::steady_clock;

double Seconds(TKClock::time_point from)
{
  return std::chrono::duration<double>(TKClock::now() - from).count();
}

// Pages of memory the process has touched for the first time so far (its minor page faults,
// all threads): each costs the kernel a fresh page, which on some machines is dear.
double FreshPages()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt);
}

// The middle value (of an even count, the mean of the two middle ones); 0 for none.
double Median(std::vector<double> values)
{
  if (values.empty())
    return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

constexpr int CurveCount = 100;
constexpr int PointCount = 20;

struct TKProject
{
  TKSoilDefinition Definition;
  TKSoilList Soils;
  TKStressCurveList Curves;
};

// Every parameter of all soil models, with a value of each soil's own.
std::unique_ptr<TKProject> BuildProject(int materialCount)
{
  auto result = std::make_unique<TKProject>();
  TKProject& project = *result;
  project.Definition.AddModule(SoilModuleAll);
  project.Soils.SetDefinition(&project.Definition);
  const TKSoilParameters& catalogue = GlobalSoilParameters();
  for (int m = 0; m < materialCount; ++m)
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
  return result;
}

std::map<int, std::unique_ptr<TKProject>> GProjects;

TKProject& Project(int materialCount)
{
  auto& entry = GProjects[materialCount];
  if (!entry)
    entry = BuildProject(materialCount);
  return *entry;
}

void ResetIds(TKProject& project)
{
  for (int i = 0; i < project.Soils.Count(); ++i)
    project.Soils.GetSoil(i)->SetId(-1);
  for (int i = 0; i < project.Curves.Count(); ++i)
    project.Curves.GetCurve(i)->SetId(-1);
}

// The databases of one kind.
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
  QString SavedProject(int materialCount)
  {
    QString& saved = FSaved[materialCount];
    if (saved.isEmpty())
    {
      TKProject& project = Project(materialCount);
      TKSoilDataModule module;
      saved = CreateDatabase(module);
      module.WriteApplicationInfoModuleSelection(AllSoilModules);
      ResetIds(project);
      module.SaveSoils(project.Soils, project.Curves);
    }
    return saved;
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
  std::map<int, QString> FSaved;
};

std::map<TKConnectionType, std::unique_ptr<TKBenchKind>> GKinds;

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
        statement.startsWith(QLatin1String("UPDATE ParameterValues")) ||
        (statement.startsWith(QLatin1String("EXECUTE BLOCK")) && statement.contains(QLatin1String(" INSERT INTO ParameterValues"))))
      ++count;
  return count;
}

// The number of value rows of a saved project.
double ValueCount(TKBenchKind& bench, const QString& path)
{
  double count = 0;
  {
    QSqlDatabase db = bench.OpenEngine(path, QStringLiteral("value-count"));
    auto transaction = TKNativeTransaction::Start(db, bench.Kind(), false);
    {
      auto query = transaction->Prepare(QStringLiteral("SELECT COUNT(*) FROM PARAMETERVALUES"));
      query->Run();
      query->Fetch();
      count = query->ColumnInt(0);
    }
    transaction->Commit();
    transaction.reset();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("value-count"));
  return count;
}

void BM_FirstSave(benchmark::State& state, TKConnectionType kind)
{
  TKBenchKind& bench = Kind(kind);
  TKProject& project = Project(static_cast<int>(state.range(0)));
  int valueStatements = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto module = std::make_unique<TKSoilDataModule>();
    bench.CreateDatabase(*module);
    module->WriteApplicationInfoModuleSelection(AllSoilModules);
    ResetIds(project);
    QStringList statements;
    module->SetStatementHook([&](const QString& statement) { statements.append(statement); });
    state.ResumeTiming();
    module->SaveSoils(project.Soils, project.Curves);
    state.PauseTiming();
    valueStatements = CountValueStatements(statements);
    module.reset();
    state.ResumeTiming();
  }
  state.counters["value_statements"] = valueStatements;
  state.counters["values"] = ValueCount(bench, bench.SavedProject(static_cast<int>(state.range(0))));
}

// Opens Path as the program does: the version test, the selection, the soils under
// Definition, the stress tables, and the note that lets the first save look only at what
// changed. Returns the stored selection.
TSoilModuleSet OpenAsTheProgramDoes(TKSoilDataModule& module, const QString& path, const TKSoilDefinition& definition,
  TKSoilList& list, TKStressCurveList& curves)
{
  module.OpenDatabase(path);
  TSoilModuleSet selection = AllSoilModules;
  list.SetDefinition(&definition);
  module.ReadProject(list, curves, selection);
  return selection;
}

// The engine's quick checks of an Access-kind file that opening runs (Whole: the check of
// every table instead), in seconds: a bare connection, timed apart from the open.
double TimedQuickCheck(TKBenchKind& bench, const QString& path, bool whole)
{
  double seconds = 0.0;
  {
    QSqlDatabase db = bench.OpenEngine(path, QStringLiteral("quick-check"));
    {
      auto transaction = TKNativeTransaction::Start(db, bench.Kind(), false);
      const auto start = TKClock::now();
      const QSet<QString> tables = {"DBINFO", "APPLICATIONINFO", "MATERIALS", "PARAMETERNAMES", "PARAMETERVALUES",
        "SIGMATAUNAMES", "SIGMATAUVALUES"};
      for (const QString& statement :
        whole ? QStringList{QStringLiteral("PRAGMA quick_check")} : JetQuickCheckStatements(tables))
      {
        auto check = transaction->Prepare(statement);
        check->Run();
        while (check->Fetch())
          benchmark::DoNotOptimize(check->ColumnText(0));
      }
      seconds = Seconds(start);
      transaction->Commit();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("quick-check"));
  return seconds;
}

void BM_Open(benchmark::State& state, TKConnectionType kind)
{
  TKBenchKind& bench = Kind(kind);
  const QString path = bench.SavedProject(static_cast<int>(state.range(0)));
  TKProject& project = Project(static_cast<int>(state.range(0)));
  int soils = 0;
  double openSeconds = 0.0;
  for (auto _ : state)
  {
    // The data module lives as long as the program.
    state.PauseTiming();
    auto module = std::make_unique<TKSoilDataModule>();
    module->SetProgramFolder(QCoreApplication::applicationDirPath());
    state.ResumeTiming();
    const auto start = TKClock::now();
    TKSoilList list;
    TKStressCurveList curves;
    OpenAsTheProgramDoes(*module, path, project.Definition, list, curves);
    openSeconds += Seconds(start);
    soils = list.Count();
    state.PauseTiming();
    list.FreeItems();
    curves.FreeItems();
    module.reset();
    state.ResumeTiming();
  }
  state.counters["materials"] = soils;
  state.counters["values"] = ValueCount(bench, path);
  if (kind == ctAccess)
  {
    state.counters["quick_check_ms"] = 1000.0 * TimedQuickCheck(bench, path, false);
    state.counters["whole_quick_check_ms"] = 1000.0 * TimedQuickCheck(bench, path, true);
  }
  else
  {
    // The look at the file's pages that opening takes before the engine attaches it (part of
    // the open above), on its own: "page_check_ms", and its share of the open.
    constexpr int checks = 20;
    const auto start = TKClock::now();
    for (int i = 0; i < checks; ++i)
      benchmark::DoNotOptimize(FirebirdFileDamage(path, true));
    const double checkSeconds = Seconds(start) / checks;
    state.counters["page_check_ms"] = 1000.0 * checkSeconds;
    state.counters["page_check_share"] = checkSeconds / (openSeconds / static_cast<double>(state.iterations()));
  }
}

// Rows value rows in one statement, as the save sends them.
QString FloorValueText(TKConnectionType kind, int rows)
{
  const QString insert = QStringLiteral("INSERT INTO PARAMETERVALUES (MA_NR, PN_NR, PV_VALUE) VALUES ");
  if (kind == ctAccess)
  {
    QString text = insert + QStringLiteral("(?, ?, ?)");
    for (int i = 1; i < rows; ++i)
      text += QStringLiteral(", (?, ?, ?)");
    return text;
  }
  QString parameters;
  QString body;
  for (int i = 0; i < rows; ++i)
  {
    parameters += QStringLiteral("%1M%2 INTEGER = ?, P%2 INTEGER = ?, V%2 DOUBLE PRECISION = ?")
                    .arg(i > 0 ? QStringLiteral(", ") : QString())
                    .arg(i);
    body += QStringLiteral(" %1(:M%2, :P%2, :V%2);").arg(insert).arg(i);
  }
  return QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN%2 END").arg(parameters, body);
}

// The value rows the floors put in one statement of Kind: the fastest size BM_FloorInsertRows
// measured (202,000 value rows of 1,000 materials in one transaction, medians of three runs of
// two iterations on a shared machine): the Access kind 100 rows an INSERT (162 ms; as many as the
// engine binds, 10,922, took 234 ms; 20, 333 and 1,000 took 184 to 258 ms); Firebird EXECUTE
// BLOCKs of 10 rows (3.8 s, as 20 rows; 50 and 100 rows took 4.2 to 6.8 s).
int BestRowsPerStatement(TKConnectionType kind, const TKNativeTransaction& transaction)
{
  return std::min(kind == ctAccess ? 100 : 10, transaction.MaxBoundValues() / 3);
}

// What each iteration of RunSave changes before it saves.
enum class TKSaveChange
{
  Nothing,
  Value,
  Name,
  Add,
  Delete,
  Move
};

// The position in the list of the material that the one-item saves change (or the one they
// copy, or delete: a fresh one each time, as the list closes up behind it).
constexpr int ChangedPosition = 500;

// The engine's floors of a save, on a twin of the saved project over a bare connection: one
// guarded UPDATE of one value and its COMMIT prepared in its transaction, an empty write
// transaction, and the floor of each one-item change (ChangeFloor), whose statements are kept
// prepared on the connection as a save that sends them again and again can keep them.
class TKSaveFloors
{
public:
  TKSaveFloors(TKBenchKind& bench, const QString& project) : FKind(bench.Kind())
  {
    const QString path = bench.NewPath();
    if (!QFile::copy(project, path))
      throw std::runtime_error("cannot copy the project");
    FPath = path;
    FDb = bench.OpenEngine(path, QStringLiteral("floor-save"));
    auto transaction = TKNativeTransaction::Start(FDb, FKind, false);
    {
      // The materials in the order of the list, and the one the changes start from: its name,
      // its first value row and all its value rows (which an added copy of it writes).
      auto materials = transaction->Prepare(QStringLiteral("SELECT MA_NR FROM MATERIALS ORDER BY MA_INDEX"));
      materials->Run();
      while (materials->Fetch())
        FMaterials.push_back(materials->ColumnInt(0));
      if (FMaterials.size() <= static_cast<size_t>(ChangedPosition))
        throw std::runtime_error("the project has too few materials");
      const int changed = FMaterials[ChangedPosition];
      auto name = transaction->Prepare(QStringLiteral("SELECT MA_NAME FROM MATERIALS WHERE MA_NR = ?"));
      name->BindInt(0, changed);
      name->Run();
      name->Fetch();
      FName = name->ColumnText(0);
      auto rows = transaction->Prepare(
        QStringLiteral("SELECT PV_NR, PN_NR, PV_VALUE FROM PARAMETERVALUES WHERE MA_NR = ? ORDER BY PV_NR"));
      rows->BindInt(0, changed);
      rows->Run();
      while (rows->Fetch())
      {
        if (FRows.empty())
        {
          FChangedValueNumber = rows->ColumnInt(0);
          FChangedValue = rows->ColumnDouble(2);
        }
        FRows.emplace_back(rows->ColumnInt(1), rows->ColumnDouble(2));
      }
      if (FRows.empty())
        throw std::runtime_error("the changed material has no values");

      auto first = transaction->Prepare(QStringLiteral("SELECT MIN(PV_NR) FROM PARAMETERVALUES"));
      first->Run();
      first->Fetch();
      FValueNumber = first->ColumnInt(0);
      auto value = transaction->Prepare(QStringLiteral("SELECT PV_VALUE FROM PARAMETERVALUES WHERE PV_NR = ?"));
      value->BindInt(0, FValueNumber);
      value->Run();
      value->Fetch();
      FValue = value->ColumnDouble(0);
    }
    transaction->Commit();
  }
  ~TKSaveFloors()
  {
    // An Access-kind connection closes only when no statement of it is left.
    FPrepared.Clear();
    FDb.close();
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("floor-save"));
  }

  void GuardedUpdate()
  {
    auto transaction = TKNativeTransaction::Start(FDb, FKind, true);
    {
      auto update =
        transaction->Prepare(QStringLiteral("UPDATE PARAMETERVALUES SET PV_VALUE = ? WHERE PV_NR = ? AND PV_VALUE = ?"));
      update->BindDouble(0, FValue + 0.25);
      update->BindInt(1, FValueNumber);
      update->BindDouble(2, FValue);
      update->Run();
      if (update->RowsChanged() != 1)
        throw std::runtime_error("the floor's update found no row");
    }
    transaction->Commit();
    FValue += 0.25;
  }
  void EmptyTransaction()
  {
    auto transaction = TKNativeTransaction::Start(FDb, FKind, true);
    transaction->Commit();
  }

  // The least the engine does for the save of Change, written apart from the module: the same
  // rows read, guarded and written in one write transaction, in the best statement forms.
  void ChangeFloor(TKSaveChange change)
  {
    auto transaction = TKNativeTransaction::Start(FDb, FKind, true);
    switch (change)
    {
    case TKSaveChange::Value:
      UpdateValue(*transaction);
      break;
    case TKSaveChange::Name:
      Rename(*transaction);
      break;
    case TKSaveChange::Add:
      Add(*transaction);
      break;
    case TKSaveChange::Delete:
      Delete(*transaction);
      break;
    case TKSaveChange::Nothing:
    case TKSaveChange::Move:
      // The order of the list is not stored: nothing is written.
      break;
    }
    transaction->Commit();
  }

  // The twin on a connection opened anew, its statements unprepared, and every row that
  // opening a project reads read once on it: the state of a first save after opening.
  void Reconnect(TKBenchKind& bench)
  {
    FPrepared.Clear();
    FDb.close();
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("floor-save"));
    FDb = bench.OpenEngine(FPath, QStringLiteral("floor-save"));
    auto transaction = TKNativeTransaction::Start(FDb, FKind, false);
    for (const QString& text : {QStringLiteral("SELECT MA_NR, MA_NAME FROM MATERIALS ORDER BY MA_INDEX"),
           QStringLiteral("SELECT PV_NR, MA_NR, PN_NR, PV_VALUE FROM PARAMETERVALUES"),
           QStringLiteral("SELECT ST_NR, SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL FROM SIGMATAUVALUES")})
    {
      auto rows = transaction->Prepare(text);
      Drain(*rows);
    }
    transaction->Commit();
  }

private:
  TKConnectionType FKind;
  QString FPath;
  QSqlDatabase FDb;
  int FValueNumber = 0;
  double FValue = 0.0;
  TKPreparedStatements FPrepared;
  std::vector<int> FMaterials;
  QString FName;
  int FChangedValueNumber = 0;
  double FChangedValue = 0.0;
  std::vector<std::pair<int, double>> FRows;
  int FCounter = 0;

  // Runs Statement and reads its rows to their end.
  static void Drain(TKNativeStatement& statement)
  {
    statement.Run();
    while (statement.Fetch())
      benchmark::DoNotOptimize(statement.ColumnInt(0));
  }

  // The materials that may bear Name whatever its case and blanks at either end, as a save
  // must look for them before it gives a name: no index helps, and every material's name is
  // read. The cheapest form of that guard each engine offers: the Access kind's LIKE (equality
  // there heeds blanks), Firebird's CONTAINING (equality heeds case and leading blanks, and
  // UPPER(TRIM(..)) costs as much and misses a tab). Plain equality, which finds only the name
  // as typed, costs about a third of this on Firebird at 5,000 materials.
  void LookUpName(TKNativeTransaction& transaction, const QString& name)
  {
    TKNativeStatement& lookup = FPrepared.Use(transaction, FKind == ctAccess
        ? QStringLiteral("SELECT MA_NR FROM MATERIALS WHERE MA_NAME LIKE ? ESCAPE '\\'")
        : QStringLiteral("SELECT MA_NR FROM MATERIALS WHERE MA_NAME CONTAINING ?"));
    lookup.BindText(0, FKind == ctAccess ? QLatin1Char('%') + name + QLatin1Char('%') : name);
    Drain(lookup);
  }

  void UpdateValue(TKNativeTransaction& transaction)
  {
    TKNativeStatement& update =
      FPrepared.Use(transaction, QStringLiteral("UPDATE ParameterValues SET PV_VALUE = ? WHERE PV_NR = ? AND PV_VALUE = ?"));
    update.BindDouble(0, FChangedValue + 0.25);
    update.BindInt(1, FChangedValueNumber);
    update.BindDouble(2, FChangedValue);
    update.Run();
    if (update.RowsChanged() != 1)
      throw std::runtime_error("the value floor's update found no row");
    FChangedValue += 0.25;
  }

  void Rename(TKNativeTransaction& transaction)
  {
    const QString name = QStringLiteral("Floor renamed %1").arg(++FCounter);
    LookUpName(transaction, name);
    TKNativeStatement& update =
      FPrepared.Use(transaction, QStringLiteral("UPDATE Materials SET MA_NAME = ? WHERE MA_NR = ? AND MA_NAME = ?"));
    update.BindText(0, name);
    update.BindInt(1, FMaterials[ChangedPosition]);
    update.BindText(2, FName);
    update.Run();
    if (update.RowsChanged() != 1)
      throw std::runtime_error("the rename floor's update found no row");
    FName = name;
  }

  // A copy of the changed material at the end of the list: its name looked for, the next list
  // position, the material and as many value rows as it holds.
  void Add(TKNativeTransaction& transaction)
  {
    const QString name = QStringLiteral("Floor added %1").arg(++FCounter);
    LookUpName(transaction, name);
    TKNativeStatement& last = FPrepared.Use(transaction, QStringLiteral("SELECT MAX(MA_INDEX) FROM MATERIALS"));
    last.Run();
    const int index = last.Fetch() ? last.ColumnInt(0) + 1 : 1;
    while (last.Fetch())
    {
    }
    TKNativeStatement& insert = FPrepared.Use(transaction,
      QStringLiteral("INSERT INTO MATERIALS (MA_NAME, MA_DESCR, MA_INDEX) VALUES (?, ?, ?) RETURNING MA_NR"));
    insert.BindText(0, name);
    insert.BindText(1, QString());
    insert.BindInt(2, index);
    insert.Run();
    if (!insert.Fetch())
      throw std::runtime_error("the add floor's material has no number");
    const int number = insert.ColumnInt(0);
    while (insert.Fetch())
    {
    }
    const int perStatement = BestRowsPerStatement(FKind, transaction);
    const int total = static_cast<int>(FRows.size());
    for (int from = 0; from < total; from += perStatement)
    {
      const int rows = std::min(perStatement, total - from);
      TKNativeStatement& values = FPrepared.Use(transaction, FloorValueText(FKind, rows));
      for (int i = 0; i < rows; ++i)
      {
        const auto& [key, value] = FRows[static_cast<size_t>(from + i)];
        values.BindInt(3 * i, number);
        values.BindInt(3 * i + 1, key);
        values.BindDouble(3 * i + 2, value);
      }
      values.Run();
    }
  }

  // The material now at the changed position, read as the save's guard reads it (its name and
  // value rows), then its values and itself deleted.
  void Delete(TKNativeTransaction& transaction)
  {
    const int number = FMaterials[ChangedPosition];
    FMaterials.erase(FMaterials.begin() + ChangedPosition);
    TKNativeStatement& name = FPrepared.Use(transaction, QStringLiteral("SELECT MA_NAME FROM MATERIALS WHERE MA_NR = ?"));
    name.BindInt(0, number);
    name.Run();
    if (!name.Fetch())
      throw std::runtime_error("the delete floor's material is missing");
    benchmark::DoNotOptimize(name.ColumnText(0));
    while (name.Fetch())
    {
    }
    TKNativeStatement& values =
      FPrepared.Use(transaction, QStringLiteral("SELECT PN_NR, PV_VALUE FROM PARAMETERVALUES WHERE MA_NR = ?"));
    values.BindInt(0, number);
    values.Run();
    while (values.Fetch())
    {
      benchmark::DoNotOptimize(values.ColumnInt(0));
      benchmark::DoNotOptimize(values.ColumnDouble(1));
    }
    TKNativeStatement& removeValues = FPrepared.Use(transaction, QStringLiteral("DELETE FROM ParameterValues WHERE MA_NR = ?"));
    removeValues.BindInt(0, number);
    removeValues.Run();
    if (removeValues.RowsChanged() < 1)
      throw std::runtime_error("the delete floor's material has no values");
    TKNativeStatement& remove = FPrepared.Use(transaction, QStringLiteral("DELETE FROM Materials WHERE MA_NR = ?"));
    remove.BindInt(0, number);
    remove.Run();
    if (remove.RowsChanged() != 1)
      throw std::runtime_error("the delete floor's material was not deleted");
  }
};

// The save, then in the same iteration its own floor (TKSaveFloors::ChangeFloor) and the
// common floors, so that load from other work on the machine weighs on both alike. Counters of
// the saves after the first ("save_ms", "floor_ms", "x_floor", "update_floor_ms",
// "empty_floor_ms", "x_update_floor", "x_empty_floor"), and of the first save after opening
// apart ("first_save_ms", "first_floor_ms", "first_update_floor_ms", "x_update_floor_first"):
// the BM_FirstSave... rows measure that one against its own floor.

// The one-item change of a save benchmark, at ChangedPosition: Value is the new SoilGamDry,
// and names a renamed or added soil (after Prefix) so that each is new.
void MakeOneChange(TKSoilList& list, TKSaveChange change, double value, const QString& prefix)
{
  TKSoil* soil = list.GetSoil(ChangedPosition);
  if (change == TKSaveChange::Value)
    soil->SetValueByName(QStringLiteral("SoilGamDry"), SoilTextCurrentVersion, value);
  else if (change == TKSaveChange::Name)
    soil->SetName(prefix + QStringLiteral("Renamed %1").arg(value));
  else if (change == TKSaveChange::Add)
  {
    auto copy = std::make_unique<TKSoil>(soil);
    copy->SetName(prefix + QStringLiteral("Added %1").arg(value));
    list.AddSoil(copy);
  }
  else if (change == TKSaveChange::Delete)
    list.RemoveAndFree(soil);
  else if (change == TKSaveChange::Move)
    list.Move(ChangedPosition, list.Count() - 1);
}

void RunSave(benchmark::State& state, TKConnectionType kind, TKSaveChange change)
{
  TKBenchKind& bench = Kind(kind);
  const QString path = bench.SavedProject(static_cast<int>(state.range(0)));
  TKSaveFloors floors(bench, path);
  TKSoilDataModule module;
  TKSoilList list;
  TKStressCurveList curves;
  const TSoilModuleSet selection =
    OpenAsTheProgramDoes(module, path, Project(static_cast<int>(state.range(0))).Definition, list, curves);
  QStringList statements;
  module.SetStatementHook([&](const QString& statement) { statements.append(statement); });
  int valueStatements = 0;
  double value = 17.0;
  // The saves after the first, and their floors.
  double saveSeconds = 0.0;
  double floorSeconds = 0.0;
  double updateSeconds = 0.0;
  double emptySeconds = 0.0;
  // The first save after opening, apart, beside its iteration's floor and the floor's own
  // first update, which also meets the table for the first time.
  double firstSeconds = 0.0;
  double firstFloorSeconds = 0.0;
  double firstUpdateSeconds = 0.0;
  double firstEmptySeconds = 0.0;
  bool first = true;
  for (auto _ : state)
  {
    state.PauseTiming();
    statements.clear();
    MakeOneChange(list, change, value += 0.25, QString());
    state.ResumeTiming();
    const auto start = TKClock::now();
    // As the product saves: the selection, then the soils and stress tables.
    module.WriteApplicationInfoModuleSelection(selection);
    module.SaveSoils(list, curves);
    const double saved = Seconds(start);
    state.PauseTiming();
    const auto floorStart = TKClock::now();
    floors.ChangeFloor(change);
    const double floored = Seconds(floorStart);
    const auto updateStart = TKClock::now();
    floors.GuardedUpdate();
    const double updated = Seconds(updateStart);
    const auto emptyStart = TKClock::now();
    floors.EmptyTransaction();
    const double emptied = Seconds(emptyStart);
    if (first)
    {
      firstSeconds = saved;
      firstFloorSeconds = floored;
      firstUpdateSeconds = updated;
      firstEmptySeconds = emptied;
      first = false;
    }
    else
    {
      saveSeconds += saved;
      floorSeconds += floored;
      updateSeconds += updated;
      emptySeconds += emptied;
    }
    valueStatements = CountValueStatements(statements);
    state.ResumeTiming();
  }
  // With one iteration only, the first save stands for the later ones.
  const double later = std::max(1.0, static_cast<double>(state.iterations()) - 1.0);
  if (state.iterations() <= 1)
  {
    saveSeconds = firstSeconds;
    floorSeconds = firstFloorSeconds;
    updateSeconds = firstUpdateSeconds;
    emptySeconds = firstEmptySeconds;
  }
  state.counters["value_statements"] = valueStatements;
  state.counters["values"] = ValueCount(bench, path);
  state.counters["save_ms"] = 1000.0 * saveSeconds / later;
  state.counters["floor_ms"] = 1000.0 * floorSeconds / later;
  state.counters["x_floor"] = saveSeconds / floorSeconds;
  state.counters["update_floor_ms"] = 1000.0 * updateSeconds / later;
  state.counters["empty_floor_ms"] = 1000.0 * emptySeconds / later;
  state.counters["x_update_floor"] = saveSeconds / updateSeconds;
  state.counters["x_empty_floor"] = saveSeconds / emptySeconds;
  state.counters["first_save_ms"] = 1000.0 * firstSeconds;
  state.counters["first_floor_ms"] = 1000.0 * firstFloorSeconds;
  state.counters["first_update_floor_ms"] = 1000.0 * firstUpdateSeconds;
  state.counters["x_update_floor_first"] = firstSeconds / firstUpdateSeconds;
  list.FreeItems();
  curves.FreeItems();
}

void BM_SaveOneChange(benchmark::State& state, TKConnectionType kind)
{
  RunSave(state, kind, TKSaveChange::Value);
}

void BM_SaveNothingChanged(benchmark::State& state, TKConnectionType kind)
{
  RunSave(state, kind, TKSaveChange::Nothing);
}

// A rename changes a material's name: the save checks that no other user gave that name to
// a material since, which the engine looks for among every material's name.
void BM_SaveOneRename(benchmark::State& state, TKConnectionType kind)
{
  RunSave(state, kind, TKSaveChange::Name);
}

// A new material at the end of the list, its name checked as a rename's is.
void BM_SaveOneAdd(benchmark::State& state, TKConnectionType kind)
{
  RunSave(state, kind, TKSaveChange::Add);
}

// One material deleted: the save checks that nobody changed it since.
void BM_SaveOneDelete(benchmark::State& state, TKConnectionType kind)
{
  RunSave(state, kind, TKSaveChange::Delete);
}

// One material moved to the end of the list: the order of the list is not stored, so
// nothing is written.
void BM_SaveOneMove(benchmark::State& state, TKConnectionType kind)
{
  RunSave(state, kind, TKSaveChange::Move);
}

// The first save after opening: each iteration opens the project with a new data module (not
// timed), makes one change and saves it; then the floor of that change on its twin's
// connection opened anew and read as opening reads (TKSaveFloors::Reconnect), its statements
// prepared for the first time. Counters: the medians of the iterations ("save_ms",
// "floor_ms") and of their ratios ("x_floor").
void RunFirstSaveAfterOpen(benchmark::State& state, TKConnectionType kind, TKSaveChange change)
{
  TKBenchKind& bench = Kind(kind);
  const int count = static_cast<int>(state.range(0));
  const QString path = bench.SavedProject(count);
  TKSaveFloors floors(bench, path);
  std::vector<double> saves;
  std::vector<double> floorTimes;
  std::vector<double> ratios;
  double value = 17.0;
  for (auto _ : state)
  {
    double saved = 0.0;
    {
      TKSoilDataModule module;
      module.SetProgramFolder(QCoreApplication::applicationDirPath());
      TKSoilList list;
      TKStressCurveList curves;
      const TSoilModuleSet selection = OpenAsTheProgramDoes(module, path, Project(count).Definition, list, curves);
      MakeOneChange(list, change, value += 0.25, QStringLiteral("First "));
      const auto start = TKClock::now();
      module.WriteApplicationInfoModuleSelection(selection);
      module.SaveSoils(list, curves);
      saved = Seconds(start);
      list.FreeItems();
      curves.FreeItems();
    }
    floors.Reconnect(bench);
    const auto floorStart = TKClock::now();
    floors.ChangeFloor(change);
    const double floored = Seconds(floorStart);
    saves.push_back(saved);
    floorTimes.push_back(floored);
    ratios.push_back(saved / floored);
    state.SetIterationTime(saved + floored);
  }
  state.counters["save_ms"] = 1000.0 * Median(saves);
  state.counters["floor_ms"] = 1000.0 * Median(floorTimes);
  state.counters["x_floor"] = Median(ratios);
}

void BM_FirstSaveOneChange(benchmark::State& state, TKConnectionType kind)
{
  RunFirstSaveAfterOpen(state, kind, TKSaveChange::Value);
}

void BM_FirstSaveNothingChanged(benchmark::State& state, TKConnectionType kind)
{
  RunFirstSaveAfterOpen(state, kind, TKSaveChange::Nothing);
}

void BM_FirstSaveOneRename(benchmark::State& state, TKConnectionType kind)
{
  RunFirstSaveAfterOpen(state, kind, TKSaveChange::Name);
}

void BM_FirstSaveOneAdd(benchmark::State& state, TKConnectionType kind)
{
  RunFirstSaveAfterOpen(state, kind, TKSaveChange::Add);
}

void BM_FirstSaveOneDelete(benchmark::State& state, TKConnectionType kind)
{
  RunFirstSaveAfterOpen(state, kind, TKSaveChange::Delete);
}

void BM_FirstSaveOneMove(benchmark::State& state, TKConnectionType kind)
{
  RunFirstSaveAfterOpen(state, kind, TKSaveChange::Move);
}

// The peak resident memory (VmHWM) of this process in MiB, and the peak set back to what is
// resident now, so that each step of a run is measured on its own.
double PeakResidentMiB()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
    {
      long kib = 0;
      for (const char c : line)
        if (c >= '0' && c <= '9')
          kib = kib * 10 + (c - '0');
      return static_cast<double>(kib) / 1024.0;
    }
  return 0.0;
}

void ResetPeakResident()
{
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// Peak resident memory of opening a project alone and of opening it and saving one change
// (the first save after opening and a later one): "open_peak_mib", "save_peak_mib" and
// "x_open_peak", the second over the first. Run it on its own
// (--benchmark_filter=BM_SavePeakMemory) so that no earlier case has raised the peak.
void BM_SavePeakMemory(benchmark::State& state, TKConnectionType kind)
{
  TKBenchKind& bench = Kind(kind);
  const int count = static_cast<int>(state.range(0));
  const QString path = bench.SavedProject(count);
  double openPeak = 0.0;
  double savePeak = 0.0;
  for (auto _ : state)
  {
    ResetPeakResident();
    TKSoilDataModule module;
    TKSoilList list;
    TKStressCurveList curves;
    const TSoilModuleSet selection = OpenAsTheProgramDoes(module, path, Project(count).Definition, list, curves);
    openPeak = PeakResidentMiB();
    for (int step = 1; step <= 2; ++step)
    {
      list.GetSoil(500)->SetValueByName(QStringLiteral("SoilGamDry"), SoilTextCurrentVersion, 17.0 + 0.25 * step);
      module.WriteApplicationInfoModuleSelection(selection);
      module.SaveSoils(list, curves);
    }
    savePeak = PeakResidentMiB();
    list.FreeItems();
    curves.FreeItems();
  }
  state.counters["open_peak_mib"] = openPeak;
  state.counters["save_peak_mib"] = savePeak;
  state.counters["x_open_peak"] = openPeak > 0.0 ? savePeak / openPeak : 0.0;
}

// The floor of opening: the connection and plain SELECTs of the same rows, typed reads, also
// of the small tables opening needs (the version, the selection, the names). The number of
// value rows read.
double FloorRead(TKBenchKind& bench, const QString& path)
{
  double rows = 0;
  {
    QSqlDatabase db = bench.OpenEngine(path, QStringLiteral("floor-read"));
    {
      auto transaction = TKNativeTransaction::Start(db, bench.Kind(), false);
      {
        // Each with the column of text it ends with.
        const std::pair<QString, int> smallTables[] = {{QStringLiteral("SELECT DI_DBNAME, DI_DBVERSION FROM DBINFO"), 1},
          {bench.Kind() == ctAccess ? QStringLiteral("SELECT AI_MODULESELECTION FROM APPLICATIONINFO")
                                    : QStringLiteral("SELECT CAST(AI_MODULESELECTION AS VARCHAR(32000) CHARACTER SET "
                                                     "OCTETS) FROM APPLICATIONINFO"),
            0},
          {QStringLiteral("SELECT ST_NR, ST_NAME FROM SIGMATAUNAMES"), 1},
          {QStringLiteral("SELECT PN_NR, PN_NAME FROM PARAMETERNAMES"), 1}};
        for (const auto& [text, column] : smallTables)
        {
          auto table = transaction->Prepare(text);
          table->Run();
          while (table->Fetch())
            benchmark::DoNotOptimize(table->ColumnText(column));
        }
        auto materials = transaction->Prepare(QStringLiteral("SELECT MA_NR, MA_NAME FROM MATERIALS ORDER BY MA_INDEX"));
        materials->Run();
        while (materials->Fetch())
        {
          benchmark::DoNotOptimize(materials->ColumnInt(0));
          benchmark::DoNotOptimize(materials->ColumnText(1));
        }
        auto values = transaction->Prepare(QStringLiteral("SELECT PV_NR, MA_NR, PN_NR, PV_VALUE FROM PARAMETERVALUES"));
        values->Run();
        while (values->Fetch())
        {
          benchmark::DoNotOptimize(values->ColumnInt(0));
          benchmark::DoNotOptimize(values->ColumnInt(1));
          benchmark::DoNotOptimize(values->ColumnInt(2));
          benchmark::DoNotOptimize(values->ColumnDouble(3));
          ++rows;
        }
        auto points = transaction->Prepare(
          QStringLiteral("SELECT ST_NR, SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL FROM SIGMATAUVALUES"));
        points->Run();
        while (points->Fetch())
          for (int c = 0; c < 6; ++c)
            benchmark::DoNotOptimize(points->ColumnDouble(c));
      }
      transaction->Commit();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("floor-read"));
  return rows;
}

void BM_FloorRead(benchmark::State& state, TKConnectionType kind)
{
  TKBenchKind& bench = Kind(kind);
  const QString path = bench.SavedProject(static_cast<int>(state.range(0)));
  double rows = 0;
  // Opening the connection is part of opening a project.
  for (auto _ : state)
    rows = FloorRead(bench, path);
  state.counters["values"] = rows;
}

// A new database with one parameter name per value column, ready for the floor's inserts.
QString FloorDatabase(TKBenchKind& bench, qint64 valuesPerMaterial)
{
  TKSoilDataModule module;
  const QString path = bench.CreateDatabase(module);
  QStringList names;
  for (qint64 i = 0; i < valuesPerMaterial; ++i)
    names << QStringLiteral("INSERT INTO PARAMETERNAMES (PN_NAME) VALUES ('Key%1')").arg(i) << QString();
  module.RunScript(names);
  return path;
}

// The floor of a first save: the same rows in one transaction straight through the C API,
// materials one prepared INSERT each, values RowsPerStatement to a statement (0: the best size
// of the kind, BestRowsPerStatement), stress-table points one prepared INSERT each.
void FloorInsert(TKBenchKind& bench, const QString& path, int materialCount, qint64 valuesPerMaterial,
  int rowsPerStatement)
{
  const TKConnectionType kind = bench.Kind();
  {
    QSqlDatabase db = bench.OpenEngine(path, QStringLiteral("floor-insert"));
    auto transaction = TKNativeTransaction::Start(db, kind, true);
    {
      if (rowsPerStatement <= 0)
        rowsPerStatement = BestRowsPerStatement(kind, *transaction);
      auto material = transaction->Prepare(
        QStringLiteral("INSERT INTO MATERIALS (MA_NAME, MA_DESCR, MA_INDEX) VALUES (?, ?, ?) RETURNING MA_NR"));
      std::vector<int> materialNumbers;
      for (int m = 0; m < materialCount; ++m)
      {
        material->BindText(0, QStringLiteral("Material %1").arg(m));
        material->BindText(1, QString());
        material->BindInt(2, m + 1);
        material->Run();
        material->Fetch();
        materialNumbers.push_back(material->ColumnInt(0));
        while (material->Fetch())
        {
        }
      }
      const qint64 total = valuesPerMaterial * materialCount;
      auto full = transaction->Prepare(FloorValueText(kind, rowsPerStatement));
      std::unique_ptr<TKNativeStatement> rest;
      if (total % rowsPerStatement != 0)
        rest = transaction->Prepare(FloorValueText(kind, static_cast<int>(total % rowsPerStatement)));
      qint64 written = 0;
      int slot = 0;
      for (int materialNumber : materialNumbers)
        for (qint64 p = 0; p < valuesPerMaterial; ++p)
        {
          TKNativeStatement& statement = total - written + slot >= rowsPerStatement ? *full : *rest;
          statement.BindInt(3 * slot, materialNumber);
          statement.BindInt(3 * slot + 1, static_cast<int>(p + 1));
          statement.BindDouble(3 * slot + 2, 0.1 * static_cast<double>(p) + 1.0 / 3.0);
          ++slot;
          ++written;
          if (slot == rowsPerStatement || written == total)
          {
            statement.Run();
            slot = 0;
          }
        }
      auto table = transaction->Prepare(QStringLiteral("INSERT INTO SIGMATAUNAMES (ST_NAME) VALUES (?) RETURNING ST_NR"));
      auto point = transaction->Prepare(
        QStringLiteral("INSERT INTO SIGMATAUVALUES (ST_NR, SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL) "
                       "VALUES (?, ?, ?, ?, ?, ?)"));
      for (int c = 0; c < CurveCount; ++c)
      {
        table->BindText(0, QStringLiteral("Table %1").arg(c));
        table->Run();
        table->Fetch();
        const int number = table->ColumnInt(0);
        while (table->Fetch())
        {
        }
        for (int p = 0; p < PointCount; ++p)
        {
          point->BindInt(0, number);
          point->BindInt(1, p + 1);
          for (int v = 0; v < 4; ++v)
            point->BindDouble(2 + v, (v + 1.0) * p);
          point->Run();
        }
      }
    }
    transaction->Commit();
    transaction.reset();
    db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("floor-insert"));
}

// The module's first save of the project into a new database, in seconds.
double TimedFirstSave(TKBenchKind& bench, TKProject& project)
{
  auto module = std::make_unique<TKSoilDataModule>();
  bench.CreateDatabase(*module);
  module->WriteApplicationInfoModuleSelection(AllSoilModules);
  ResetIds(project);
  const auto start = TKClock::now();
  module->SaveSoils(project.Soils, project.Curves);
  return Seconds(start);
}

// The engine's floor for the first save, the same rows in the best statement forms.
void BM_FloorInsert(benchmark::State& state, TKConnectionType kind)
{
  TKBenchKind& bench = Kind(kind);
  const int materialCount = static_cast<int>(state.range(0));
  const double valueCount = ValueCount(bench, bench.SavedProject(materialCount));
  const qint64 valuesPerMaterial = static_cast<qint64>(valueCount) / materialCount;
  for (auto _ : state)
  {
    state.PauseTiming();
    const QString path = FloorDatabase(bench, valuesPerMaterial);
    state.ResumeTiming();
    FloorInsert(bench, path, materialCount, valuesPerMaterial, 0);
  }
  state.counters["values"] = static_cast<double>(valuesPerMaterial * materialCount);
}

// The first save beside its floor, both in each iteration.
// Runs the project's operation and its floor once each an iteration (each answers the seconds
// it took). Which runs first changes every iteration, so that neither always meets the other's
// writes still on their way to the disk. Counters: "<what>_ms", "floor_ms" and their "ratio",
// the median of the iterations' own ratios ("ratio_median"), which a moment of other load on
// the machine during one of the two sways less, and the fresh pages of memory each took on
// average ("<what>_pages", "floor_pages"; of the whole run of each, set-up included).
void RunBesideFloor(benchmark::State& state, const char* what, const std::function<double()>& operation,
                    const std::function<double()>& floorOperation)
{
  double total = 0.0;
  double floor = 0.0;
  double pages = 0.0;
  double floorPages = 0.0;
  std::vector<double> ratios;
  bool operationFirst = true;
  const auto run = [](const std::function<double()>& timed, double& pagesTaken) {
    const double before = FreshPages();
    const double seconds = timed();
    pagesTaken += FreshPages() - before;
    return seconds;
  };
  for (auto _ : state)
  {
    double done = operationFirst ? run(operation, pages) : 0.0;
    const double floored = run(floorOperation, floorPages);
    if (!operationFirst)
      done = run(operation, pages);
    operationFirst = !operationFirst;
    total += done;
    floor += floored;
    ratios.push_back(done / floored);
    state.SetIterationTime(done + floored);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters[std::string(what) + "_ms"] = 1000.0 * total / iterations;
  state.counters["floor_ms"] = 1000.0 * floor / iterations;
  state.counters["ratio"] = total / floor;
  state.counters["ratio_median"] = Median(std::move(ratios));
  state.counters[std::string(what) + "_pages"] = pages / iterations;
  state.counters["floor_pages"] = floorPages / iterations;
}

void BM_FirstSaveBesideFloor(benchmark::State& state, TKConnectionType kind)
{
  TKBenchKind& bench = Kind(kind);
  const int materialCount = static_cast<int>(state.range(0));
  TKProject& project = Project(materialCount);
  const double valueCount = ValueCount(bench, bench.SavedProject(materialCount));
  const qint64 valuesPerMaterial = static_cast<qint64>(valueCount) / materialCount;
  RunBesideFloor(
    state, "save", [&] { return TimedFirstSave(bench, project); },
    [&] {
      const QString path = FloorDatabase(bench, valuesPerMaterial);
      const auto start = TKClock::now();
      FloorInsert(bench, path, materialCount, valuesPerMaterial, 0);
      return Seconds(start);
    });
}

// The value inserts alone at RowsPerStatement (the argument), to choose the statement size.
void BM_FloorInsertRows(benchmark::State& state, TKConnectionType kind)
{
  TKBenchKind& bench = Kind(kind);
  constexpr int materialCount = 1000;
  const double valueCount = ValueCount(bench, bench.SavedProject(materialCount));
  const qint64 valuesPerMaterial = static_cast<qint64>(valueCount) / materialCount;
  for (auto _ : state)
  {
    state.PauseTiming();
    const QString path = FloorDatabase(bench, valuesPerMaterial);
    state.ResumeTiming();
    FloorInsert(bench, path, materialCount, valuesPerMaterial, static_cast<int>(state.range(0)));
  }
  state.counters["values"] = valueCount;
}

// Opening as the program does (version test, selection, soils, stress tables), in seconds.
// The data module lives as long as the program: it is made before the clock starts.
double TimedOpen(const QString& path, TKProject& project)
{
  double seconds = 0.0;
  {
    TKSoilDataModule module;
    module.SetProgramFolder(QCoreApplication::applicationDirPath());
    TKSoilList list;
    TKStressCurveList curves;
    const auto start = TKClock::now();
    OpenAsTheProgramDoes(module, path, project.Definition, list, curves);
    seconds = Seconds(start);
    list.FreeItems();
    curves.FreeItems();
  }
  return seconds;
}

// Opening beside its floor, both in each iteration.
void BM_OpenBesideFloor(benchmark::State& state, TKConnectionType kind)
{
  TKBenchKind& bench = Kind(kind);
  const QString path = bench.SavedProject(static_cast<int>(state.range(0)));
  TKProject& project = Project(static_cast<int>(state.range(0)));
  RunBesideFloor(
    state, "open", [&] { return TimedOpen(path, project); },
    [&] {
      const auto start = TKClock::now();
      FloorRead(bench, path);
      return Seconds(start);
    });
}

// The first save of 2,000 materials through a private loopback server beside the same save
// embedded, both in each iteration.
void BM_FirstSaveThroughServer(benchmark::State& state)
{
  const QString missing = KnTestFirebird::MissingServerPart();
  if (!missing.isEmpty())
  {
    state.SkipWithError(missing.toStdString().c_str());
    return;
  }
  QTemporaryDir dir;
  TKTestFirebirdServer server;
  const QString started = dir.isValid() ? server.Start(dir.path()) : QStringLiteral("no temporary folder");
  if (!started.isEmpty())
  {
    state.SkipWithError(started.toStdString().c_str());
    return;
  }
  {
    TKConnection connection;
    const QString ready = server.WaitAndConnect(connection, server.Address(dir.filePath(QStringLiteral("security3.fdb"))));
    connection.Disconnect();
    if (!ready.isEmpty())
    {
      state.SkipWithError(ready.toStdString().c_str());
      return;
    }
  }
  // The module logs in as the environment says.
  const QByteArray oldUser = qgetenv("ISC_USER");
  const QByteArray oldPassword = qgetenv("ISC_PASSWORD");
  const bool hadPassword = qEnvironmentVariableIsSet("ISC_PASSWORD");
  qputenv("ISC_USER", "SYSDBA");
  qputenv("ISC_PASSWORD", server.Password().toUtf8());

  TKBenchKind& bench = Kind(ctInterbase);
  const int materialCount = static_cast<int>(state.range(0));
  TKProject& project = Project(materialCount);
  double served = 0.0;
  double embedded = 0.0;
  for (auto _ : state)
  {
    // A save that fails ends this benchmark with its message, not the run: the server is
    // stopped and the environment put back below all the same.
    try
    {
      const double local = TimedFirstSave(bench, project);
      // A new database made here, then used only through the server.
      QString path;
      {
        TKSoilDataModule module;
        path = bench.CreateDatabase(module);
        module.Disconnect();
      }
      double remote = 0.0;
      {
        // Set straight, as a path of the form host/port:/path names it: the folder checks of
        // opening look at local folders only.
        TKSoilDataModule module;
        module.SetProgramFolder(QFileInfo(path).path());
        module.SetDatabaseFile(server.Address(path));
        module.WriteApplicationInfoModuleSelection(AllSoilModules);
        ResetIds(project);
        const auto start = TKClock::now();
        module.SaveSoils(project.Soils, project.Curves);
        remote = Seconds(start);
      }
      embedded += local;
      served += remote;
      state.SetIterationTime(local + remote);
    }
    catch (const std::exception& e)
    {
      state.SkipWithError(ExceptionMessage(e).toStdString().c_str());
      break;
    }
  }
  if (embedded > 0.0 && !state.error_occurred())
  {
    state.counters["server_ms"] = 1000.0 * served / static_cast<double>(state.iterations());
    state.counters["embedded_ms"] = 1000.0 * embedded / static_cast<double>(state.iterations());
    state.counters["ratio"] = served / embedded;
  }
  qputenv("ISC_USER", oldUser);
  if (hadPassword)
    qputenv("ISC_PASSWORD", oldPassword);
  else
    qunsetenv("ISC_PASSWORD");
  server.Stop();
}

} // namespace

#define LITHOVA_BENCH(Name, Label, Type, Count)                                                                    \
  BENCHMARK_CAPTURE(Name, Label, Type)->Unit(benchmark::kMillisecond)->Iterations(Count)->Arg(1000)->Arg(5000)

LITHOVA_BENCH(BM_FloorInsert, Access, ctAccess, 2);
LITHOVA_BENCH(BM_FirstSave, Access, ctAccess, 2);
LITHOVA_BENCH(BM_FloorRead, Access, ctAccess, 3);
LITHOVA_BENCH(BM_Open, Access, ctAccess, 3)->Arg(20000);
LITHOVA_BENCH(BM_SaveOneChange, Access, ctAccess, 20)->Arg(20000);
LITHOVA_BENCH(BM_SaveNothingChanged, Access, ctAccess, 20)->Arg(20000);
LITHOVA_BENCH(BM_SaveOneRename, Access, ctAccess, 10)->Arg(20000);
LITHOVA_BENCH(BM_SaveOneAdd, Access, ctAccess, 10)->Arg(20000);
LITHOVA_BENCH(BM_SaveOneDelete, Access, ctAccess, 10)->Arg(20000);
LITHOVA_BENCH(BM_SaveOneMove, Access, ctAccess, 10)->Arg(20000);
LITHOVA_BENCH(BM_FloorInsert, Firebird, ctInterbase, 2);
LITHOVA_BENCH(BM_FirstSave, Firebird, ctInterbase, 2);
LITHOVA_BENCH(BM_FloorRead, Firebird, ctInterbase, 3);
LITHOVA_BENCH(BM_Open, Firebird, ctInterbase, 3)->Arg(20000);
LITHOVA_BENCH(BM_SaveOneChange, Firebird, ctInterbase, 20)->Arg(20000);
LITHOVA_BENCH(BM_SaveNothingChanged, Firebird, ctInterbase, 20)->Arg(20000);
LITHOVA_BENCH(BM_SaveOneRename, Firebird, ctInterbase, 10)->Arg(20000);
LITHOVA_BENCH(BM_SaveOneAdd, Firebird, ctInterbase, 10)->Arg(20000);
LITHOVA_BENCH(BM_SaveOneDelete, Firebird, ctInterbase, 10)->Arg(20000);
LITHOVA_BENCH(BM_SaveOneMove, Firebird, ctInterbase, 10)->Arg(20000);
BENCHMARK_CAPTURE(BM_SavePeakMemory, Access, ctAccess)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(20000);
BENCHMARK_CAPTURE(BM_SavePeakMemory, Firebird, ctInterbase)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(20000);

#define LITHOVA_BESIDE(Name, Label, Type, Count)                                                                   \
  BENCHMARK_CAPTURE(Name, Label, Type)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Count)          \
    ->Arg(1000)->Arg(5000)

LITHOVA_BESIDE(BM_FirstSaveBesideFloor, Access, ctAccess, 4)->Arg(20000);
LITHOVA_BESIDE(BM_OpenBesideFloor, Access, ctAccess, 20)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveBesideFloor, Firebird, ctInterbase, 2)->Arg(20000);
LITHOVA_BESIDE(BM_OpenBesideFloor, Firebird, ctInterbase, 4)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveOneChange, Access, ctAccess, 5)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveNothingChanged, Access, ctAccess, 5)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveOneRename, Access, ctAccess, 5)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveOneAdd, Access, ctAccess, 5)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveOneDelete, Access, ctAccess, 5)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveOneMove, Access, ctAccess, 5)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveOneChange, Firebird, ctInterbase, 5)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveNothingChanged, Firebird, ctInterbase, 5)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveOneRename, Firebird, ctInterbase, 5)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveOneAdd, Firebird, ctInterbase, 5)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveOneDelete, Firebird, ctInterbase, 5)->Arg(20000);
LITHOVA_BESIDE(BM_FirstSaveOneMove, Firebird, ctInterbase, 5)->Arg(20000);
BENCHMARK_CAPTURE(BM_FloorInsertRows, Access, ctAccess)->Unit(benchmark::kMillisecond)->Iterations(2)
  ->Arg(20)->Arg(50)->Arg(100)->Arg(333)->Arg(1000)->Arg(10922);
BENCHMARK_CAPTURE(BM_FloorInsertRows, Firebird, ctInterbase)->Unit(benchmark::kMillisecond)->Iterations(2)
  ->Arg(10)->Arg(20)->Arg(50)->Arg(100);
BENCHMARK(BM_FirstSaveThroughServer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Arg(2000);

int main(int argc, char** argv)
{
  return RunBenchmarks<QCoreApplication>(
    argc, argv,
    [](TKStartupSequence& startup) {
      AddFoundationStartup(startup);
      AddSoilStartup(startup);
    },
    [] {
      GKinds.clear();
      GProjects.clear();
    });
}
