#pragma once
// The database layer of the soil data: one connection and a pool of queries over a project
// database of either kind (Firebird ".gdb"/".fdb" or the Access kind ".mdb"). It creates
// databases with their tables, keeps a version record per database, finds and runs update
// scripts, and reads and writes the soils, stress tables and the soil-model selection.
// Every failure is appended to a log file in its own working folder before it is raised.

#include "KnConnection.h"
#include "KnErrors.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QTemporaryDir;
class TKQuery;
class TKSoilList;
class TKStressCurve;
class TKStressCurveList;

LITHOVA_DECLARE_ERROR(EDataModuleError, EKError);

// A name with its database number (material, parameter or stress table).
struct TKNumberedName
{
  QString Name;
  int Number = 0;
};
using TKNumberedNames = std::vector<TKNumberedName>;

// One entry of the parameter-property cache.
struct TParameterProperty
{
  int PN_NR = -1;
  QString PN_NAME;
  int Kind = 3;  // the catalogue's format kind; 6 = enumeration
  int Flag = 0;  // 1 = not written to the database
};
using TParameterPropertyArray = std::vector<TParameterProperty>;

// One PARAMETERVALUES row.
struct TParameterValue
{
  int PV_NR = 0;
  int MA_NR = 0;
  int PN_NR = 0;
  double Value = 0.0;
};
using TParameterValues = std::vector<TParameterValue>;

// The soil-model selection: bit i = model i of the soil-model table.
using TKModuleSelection = quint32;

class TKSoilDataModule
{
public:
  // Sender and in-out Update: the handler sets Update when the database was brought up
  // to date.
  using TUpdateRequiredEvent = std::function<void(TKSoilDataModule& sender, bool& update)>;
  // Called with the statement text before every statement is handed to the engine; a
  // handler that raises makes that statement fail.
  using TStatementHook = std::function<void(const QString& statement)>;

  TKSoilDataModule();
  explicit TKSoilDataModule(const TKConnectionDrivers& drivers);
  virtual ~TKSoilDataModule();
  TKSoilDataModule(const TKSoilDataModule&) = delete;
  TKSoilDataModule& operator=(const TKSoilDataModule&) = delete;

  static void CreateModule(std::unique_ptr<TKSoilDataModule>& module);
  static void FreeModule(std::unique_ptr<TKSoilDataModule>& module);

  // --- Overridable operations ------------------------------------------------------------
  virtual bool CreateTables();
  virtual bool WriteCurrentVersion();
  virtual QString GetDatabaseName() const;
  virtual QString GetRequiredVersion() const;
  virtual bool DatabaseExists(const QString& name);
  virtual void ReadDbInfoDatabaseVersionByName(const QString& name, QString& version);
  // Appends the dated message to the log (with a hint when it speaks of a missing file or
  // table) and raises EDataModuleError with the dated message.
  [[noreturn]] virtual void LogAndRaise(const QString& message);
  virtual bool FindUpdateScripts(const QString& folder, QStringList& scripts);
  virtual void AddDatabaseNames(QStringList& strings);
  virtual void AddRequiredVersions(QStringList& strings);
  virtual bool IsCurrentVersion();
  virtual bool UpdateDatabase(const QStringList& scripts);

  // --- Life cycle, connection and log -------------------------------------------------------
  TKConnection& Connection() { return *FConnection; }
  const QString& DatabaseFileName() const { return FDatabaseFileName; }
  int DatabaseKind() const { return FDatabaseKind; }
  // With a trailing '/'.
  const QString& WorkingFolder() const { return FWorkingFolder; }
  QString LogFileName() const;

  // The configured login of Firebird databases (never logged or shown); the environment's
  // ISC_USER and ISC_PASSWORD take precedence (ResolveDatabaseLogin).
  void SetInterbaseLogin(const QString& userName, const QString& password);

  // Update scripts are only taken from this folder tree: the program's folder unless
  // tests say otherwise.
  void SetProgramFolder(const QString& folder) { FProgramFolder = folder; }
  const QString& ProgramFolder() const { return FProgramFolder; }

  void SetDatabaseFile(const QString& fileName);
  bool InitSQLConnection();
  void Disconnect();
  bool OpenDatabase(const QString& fileName);
  bool TestConnection();
  void ShowFolderError(const QString& fileName);
  void ResetLog();
  TKQuery& GetQuery();
  bool TableExists(QString& tableName);
  bool TableExists(const QString& tableName);
  bool CreateDatabase(const QString& fileName);
  bool CreateAccessDatabase();
  bool RunScript(QStringList lines);
  bool RunScriptFile(const QString& fileName);

  // --- Version record and update scripts ----------------------------------------------------
  bool IsDatabaseVersionCurrent(const QString& databaseName, const QString& requiredVersion);
  void WriteDbInfoDatabaseVersionByName(const QString& name, const QString& version);
  bool RequestUpdate();
  bool FindUpdateScriptsFor(const QString& folder, const QString& databaseName, const QString& requiredVersion,
    QStringList& scripts);
  QString GetUpdateScriptPrefix(const QString& databaseName) const;
  QString GetKindCode() const;
  QString ExtractUpdateScriptDatabaseName(const QString& scriptName) const;
  QString ExtractUpdateScriptVersion(const QString& scriptName, const QString& databaseName) const;
  bool RunUpdateScript(const QString& fileName);
  bool RunUpdateScripts(const QStringList& scripts, const QString& databaseName);

  TUpdateRequiredEvent OnUpdateRequired;
  void SetStatementHook(TStatementHook hook) { FStatementHook = std::move(hook); }

  // The creation scripts of the two kinds.
  static QStringList CreateInterbaseQuery();
  static QStringList CreateAccessQuery();
  // The log's date and time: the short date, a blank and the long time (no time zone);
  // the time is left out at exactly midnight.
  static QString FormatLogDateTime(const class QDateTime& moment);

protected:
  // Hands the query's statement to the engine, through the statement hook.
  void OpenQuery(TKQuery& query);
  int ExecQuery(TKQuery& query);

private:
  std::unique_ptr<TKConnection> FConnection;
  std::vector<std::unique_ptr<TKQuery>> FQueryPool;
  std::unique_ptr<QTemporaryDir> FWorkingDir;
  QString FWorkingFolder;
  QString FDatabaseFileName;
  int FDatabaseKind = ctAccess;
  QString FInterbaseUserName;
  QString FInterbasePassword;
  QString FProgramFolder;
  TStatementHook FStatementHook;
  TParameterPropertyArray FParameterProperties;

  void Construct();
  void RunStatementHook(const TKQuery& query);
  bool HasUserTables();
};

// The program-wide module; created and freed by the product main window.
TKSoilDataModule& GlobalSoilDataModule();
bool HasGlobalSoilDataModule();
void CreateGlobalSoilDataModule();
void FreeGlobalSoilDataModule();
