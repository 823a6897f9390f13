#pragma once
// The component-version table: the program's own record of the components it is made of
// (libraries, the drawing controls, ...) with their version strings. Nothing is loaded or
// inspected to learn a version: a component registers what it is when it is built or
// started, and the version helpers of the program (file and product versions, module
// versions, the minimum-version check, the class-identifier lookup, the DLL information of
// the support report) read this table.

#include "KnErrors.h"

#include <QString>
#include <QStringList>
#include <vector>

// A component is unknown to the table (GetDllVersionInfo).
LITHOVA_DECLARE_ERROR(EDllGeneralError, EKError);
// The version information of a known component cannot be read (GetDllVersionInfo): its
// entry has no file name or no valid file version.
LITHOVA_DECLARE_ERROR(EDllWindowsError, EKError);
// A component is older than required (CheckDllVersion).
LITHOVA_DECLARE_ERROR(EDllError, EKError);

// A registration the table refuses (blank name, malformed version).
LITHOVA_DECLARE_ERROR(EComponentTableError, EKError);

struct TKComponentInfo
{
  // Module name, e.g. "UIFrame.ocx"; compared ignoring ASCII case, like a module name.
  QString Name;
  // The class identifier the component serves ("{...}"), empty when none; compared
  // ignoring ASCII case.
  QString ClassId;
  // Full file name of the component; empty means "Name".
  QString FileName;
  // "major.minor.release.build" (missing parts count 0 where four numbers are needed).
  QString FileVersion;
  // Empty means the file version.
  QString ProductVersion;
  QString CompanyName;
  QString LegalCopyright;
  QString LegalTrademarks;
  QString ProductName;
};

class TKComponentVersionTable
{
public:
  // Adds the component, or replaces the entry of the same name. Raises
  // EComponentTableError when the name is blank or the file version is not a valid version
  // text.
  void RegisterComponent(const TKComponentInfo& info);
  // Short form: a component known by name and file version only.
  void RegisterComponentVersion(const QString& name, const QString& fileVersion,
                                const QString& classId = QString());
  // False when the component was not registered.
  bool UnregisterComponent(const QString& name);
  void Clear();

  // By module name, or by full file name; nullptr when unknown.
  const TKComponentInfo* FindComponent(const QString& nameOrFileName) const;
  const TKComponentInfo* FindComponentByClassId(const QString& classId) const;
  // The file version of a component, empty when unknown.
  QString GetComponentVersion(const QString& nameOrFileName) const;
  // Registration order.
  QStringList ComponentNames() const;
  int Count() const { return int(FComponents.size()); }

private:
  int IndexOf(const QString& nameOrFileName) const;
  std::vector<TKComponentInfo> FComponents;
};

// The one table, created empty by the foundation's start-up steps.
TKComponentVersionTable& GlobalComponentVersions();
bool HasGlobalComponentVersions();
void CreateGlobalComponentVersions();
void FreeGlobalComponentVersions();

// --- Version helpers over the table (the file utilities' version operations) ---------------
// Kind 1: file version, Kind 2: product version, as "%d.%d.%d.%d"; empty for another Kind,
// an unknown component or a version that does not parse.
QString GetFileVersionText(const QString& fileName, int kind);
QString GetFileVersion(const QString& fileName);
QString GetProductVersion(const QString& fileName);
// The file name of the component serving the class identifier; empty when none does.
QString GetComServerPath(const QString& classId);
// False (all parts 0) when the module is not in the table; else True and its version parts.
bool GetModuleVersion(const QString& moduleName, int& major, int& minor, int& release, int& build);
// Nothing when the DLL is not in the table; raises EDllError "Version %s or higher of %s
// required, while version %s is installed" when its version is lower than MinVersion.
void CheckDllVersion(const QString& dllName, const QString& minVersion);

// --- DLL information of the support report ---------------------------------------------------
// Raises EDllGeneralError "The dll could not be found.: " + DllName for an unknown
// component; EDllWindowsError when its entry has no valid file version.
void GetDllVersionInfo(const QString& dllName, QString& fileName, QString& companyName,
                       QString& fileVersion, QString& legalCopyright, QString& legalTrademarks,
                       QString& productName);
// The full file name of a known component; empty when unknown.
QString GetDllPath(const QString& dllName);

// --- System libraries -------------------------------------------------------------------------------
// The folder of the machine's shared libraries.
QString DefaultSystemLibraryFolder();
// Registers a shared library of the system that the program uses, by its file name in the
// system library folder and its run-time version.
void RegisterSystemLibrary(const QString& name, const QString& version);
