#pragma once
// The state of the running program that the framework shares: the current input file and
// the names derived from it, the modified flags, the lines of the loaded input and settings
// files, the help keyword of the last message, the InterBase data folder and where the
// company data ini file lies.

#include "KnVersionInfo.h"

#include <QString>
#include <QStringList>
#include <memory>

class TKGlobals
{
public:
  // Reads the InterBase data folder and the company-data settings. Version: the running
  // program's product name; nullptr takes GlobalVersionInfo, or the build's values.
  explicit TKGlobals(const TKVersionInfo* versionInfo = nullptr);
  // Writes the company-data settings back when they changed.
  virtual ~TKGlobals();
  TKGlobals(const TKGlobals&) = delete;
  TKGlobals& operator=(const TKGlobals&) = delete;

  // --- Input file and derived names ----------------------------------------------------------
  QString GetInputFileName() const { return FInputFileName; }
  // A name with the extension ".geo" (ASCII case ignored) is ignored.
  void SetInputFileName(const QString& name);
  void ClearInputFileName() { FInputFileName.clear(); }
  QString GetInputFileBaseName() const;
  // The input file name with the fourth character of its lower-cased extension replaced by
  // 'o' (report) or 'd' (dump); empty without input file.
  QString GetReportFileName() const;
  QString GetDumpFileName() const;
  QString GetErrorFileName() const;
  QString SettingsFileName() const { return FSettingsFileName; }
  void SetSettingsFileName(const QString& name) { FSettingsFileName = name; }
  void UpdateSettingsFileName();
  // Reads the input file (header removed) and the settings file (none when it does not
  // exist). Raises EInOutError and leaves both lists as they were when a file cannot be read.
  void LoadInputAndSettingsFiles();

  // --- Flags -----------------------------------------------------------------------------
  bool IsNewProject() const { return FIsNewProject; }
  void SetIsNewProject(bool value) { FIsNewProject = value; }
  bool Modified() const { return FModified; }
  void SetModified(bool value);
  bool WasModified() const { return FWasModified; }
  void SetWasModified(bool value) { FWasModified = value; }
  bool Reading() const { return FReading; }
  void SetReading(bool value) { FReading = value; }
  QString InputFileProgram() const { return FInputFileProgram; }
  void SetInputFileProgram(const QString& value) { FInputFileProgram = value; }
  int InputFileVersion() const { return FInputFileVersion; }
  void SetInputFileVersion(int value) { FInputFileVersion = value; }
  QString LastHelpKeyword() const { return FLastHelpKeyword; }
  void SetLastHelpKeyword(const QString& value) { FLastHelpKeyword = value; }

  QStringList& InputLines() { return FInputLines; }
  QStringList& SettingsLines() { return FSettingsLines; }
  QStringList& SnapshotLines() { return FSnapshotLines; }

  // --- Machine folders and company data settings -------------------------------------------------
  QString InterbaseDataFolder() const { return FInterbaseDataFolder; }
  void ReadInterbaseDataFolder();
  // "Last Root folder" of the machine key "Software\Varnholt\Path" + "/Common Files";
  // empty when the key or the value is missing.
  QString GetCommonFilesFolder() const;
  bool ReadFromClientRegistry() const { return FReadFromClientRegistry; }
  QString CompanyDataIniFile() const { return FCompanyDataIniFile; }
  void SetCompanyDataIniFile(const QString& value) { FCompanyDataIniFile = value; }
  void ReadCompanyDataSettings();
  // Writes "ReadFromClientRegistry" and "inifilename" to the current user's company-data
  // key when they differ from what was read; the machine's settings are never written.
  // False when they had to be written and could not be.
  bool WriteCompanyDataSettings();

  // --- Program files ------------------------------------------------------------------------------
  // Demo or tutorial example file of Folder's "Tutorials" sub-folder; empty when none.
  static QString FindTutorialFile(const QString& folder, const QString& ext);
  // ExeName without extension + "Splash.jpg".
  static QString GetSplashPictureFileName(const QString& exeName);
  static QString GetAboutPictureFileName(const QString& exeName);
  // True when the product name is the start of one of the six sibling programs' names.
  bool IsSiblingProgram() const;
  QString GetProductName() const { return FVersionInfo.GetProductName(); }

private:
  TKVersionInfo FVersionInfo;
  QString FInputFileName;
  QString FSettingsFileName;
  bool FIsNewProject = false;
  bool FModified = false;
  bool FWasModified = false;
  QString FInputFileProgram;
  QString FLastHelpKeyword;
  int FInputFileVersion = 0;
  bool FReading = false;
  QString FInterbaseDataFolder;
  QStringList FInputLines;
  QStringList FSettingsLines;
  QStringList FSnapshotLines;
  bool FReadFromClientRegistry = false;
  QString FCompanyDataIniFile;
  // As read at creation, to write back only what changed.
  bool FReadFromClientRegistryRead = false;
  QString FCompanyDataIniFileRead;
};

inline constexpr const char* CompanyDataRegistryKey = "Software\\Varnholt\\CompanyData";
inline constexpr const char* VarnholtPathRegistryKey = "Software\\Varnholt\\Path";

TKGlobals& AppGlobals();
bool HasAppGlobals();
void CreateAppGlobals();
void FreeAppGlobals();
