#pragma once
// The user's preferences: window placement, view switches, start-up behaviour, working and
// batch folders, the sibling database, the interface and output languages, the agreement
// acceptance and the stored program version. Loaded from and saved to the current user's
// registry key "Software\Varnholt\<product>\Preferences"; the examples folders come from the
// "Path" keys of the machine and the user.
//
// A missing, damaged or wrongly typed value falls back to its default: settings never stop
// the program from starting.

#include "KnErrors.h"
#include "KnFileVersion.h"
#include "KnVersionInfo.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TKRegistry;

// Locale identifiers the interface language selects (the thread locale of the family's
// other systems). The process locale itself is never changed.
inline constexpr int LocaleIdDutch = 1043;
inline constexpr int LocaleIdEnglishUS = 1033;
inline constexpr int LocaleIdGerman = 1031;
inline constexpr int LocaleIdFrench = 1036;
inline constexpr int LocaleIdSystemDefault = 2048;

class TKProgramSettings
{
public:
  // Version: the running program's product name and file version (key paths, the stored
  // program version); nullptr takes GlobalVersionInfo, or the build's values without it.
  explicit TKProgramSettings(const TKVersionInfo* versionInfo = nullptr);
  virtual ~TKProgramSettings();
  TKProgramSettings(const TKProgramSettings&) = delete;
  TKProgramSettings& operator=(const TKProgramSettings&) = delete;

  // The defaults (EulaAccepted and NewVersion untouched); only English enabled; both
  // languages English; empty program version; the externals version tags.
  virtual void SetDefaults();
  // SetDefaults, then no batch folders.
  virtual void Reset();
  // Reads the settings; the window rectangle is then kept inside the work area.
  virtual void Load(int areaWidth, int areaHeight, int areaLeft, int areaTop);
  // Writes every value to the user's "Preferences" key (created when missing); nothing is
  // written when it cannot be opened. Returns whether the values were written.
  virtual bool Save();
  // Thirteen lines "<Prefix><name> = <value>" for the support report (Booleans 0 or 1).
  virtual void WriteToList(QStringList& lines, const QString& prefix) const;

  // --- Values ---------------------------------------------------------------------------
  bool NewVersion() const { return FNewVersion; }
  bool EulaAccepted() const { return FEulaAccepted; }
  void SetEulaAccepted(bool value) { FEulaAccepted = value; }

  int InterfaceLanguageIndex() const { return FInterfaceLanguageIndex; }
  int OutputLanguageIndex() const { return FOutputLanguageIndex; }
  bool ShowToolbar() const { return FShowToolbar; }
  void SetShowToolbar(bool value) { FShowToolbar = value; }
  bool ShowStatusbar() const { return FShowStatusbar; }
  void SetShowStatusbar(bool value) { FShowStatusbar = value; }
  bool ShowTitlePanel() const { return FShowTitlePanel; }
  void SetShowTitlePanel(bool value) { FShowTitlePanel = value; }
  int ProjectOnStartup() const { return FProjectOnStartup; }
  void SetProjectOnStartup(int value);
  int WindowLeft() const { return FWindowLeft; }
  int WindowWidth() const { return FWindowWidth; }
  int WindowTop() const { return FWindowTop; }
  int WindowHeight() const { return FWindowHeight; }
  void SetWindowRect(int left, int top, int width, int height);
  // True when the window's place was read from the settings or set in this run; False on a
  // first start, when the values are only the work area.
  bool WindowStored() const { return FWindowStored || FWindowRectSet; }
  bool WindowsStyleEnterKey() const { return FWindowsStyleEnterKey; }
  void SetWindowsStyleEnterKey(bool value) { FWindowsStyleEnterKey = value; }
  int SaveOnCalculation() const { return FSaveOnCalculation; }
  void SetSaveOnCalculation(int value);
  bool SaveCurrentDirAsWorkingDir() const { return FSaveCurrentDirAsWorkingDir; }
  void SetSaveCurrentDirAsWorkingDir(bool value) { FSaveCurrentDirAsWorkingDir = value; }
  QString WorkingDirectory() const { return FWorkingDirectory; }
  void SetWorkingDirectory(const QString& value) { FWorkingDirectory = value; }
  QString PetrovaultDatabaseDirectory() const { return FPetrovaultDatabaseDirectory; }
  void SetPetrovaultDatabaseDirectory(const QString& value) { FPetrovaultDatabaseDirectory = value; }
  bool UsePetrovaultDatabase() const { return FUsePetrovaultDatabase; }
  void SetUsePetrovaultDatabase(bool value) { FUsePetrovaultDatabase = value; }
  QString PetrovaultDatabase() const { return FPetrovaultDatabase; }
  void SetPetrovaultDatabase(const QString& value) { FPetrovaultDatabase = value; }
  bool RecursiveBatch() const { return FRecursiveBatch; }
  void SetRecursiveBatch(bool value) { FRecursiveBatch = value; }
  QString BatchDirectory() const { return FBatchDirectory; }
  void SetBatchDirectory(const QString& value) { FBatchDirectory = value; }
  const QStringList& BatchFolders() const { return FBatchFolders; }
  void SetBatchFolders(const QStringList& value) { FBatchFolders = value; }
  QString ProgramVersion() const { return FProgramVersion; }
  bool HaltOnWarnings() const { return FHaltOnWarnings; }
  void SetHaltOnWarnings(bool value) { FHaltOnWarnings = value; }

  // --- Examples folders ------------------------------------------------------------------
  QString GetCommonExamplesFolder() const { return FCommonExamplesFolder; }
  QString GetUserExamplesFolder() const { return FUserExamplesFolder; }
  // The user's folder when set and present, else the common one when set and present, else
  // the common documents folder.
  QString GetExamplesFolder() const;

  // --- Languages --------------------------------------------------------------------------
  int LanguageCount() const { return FLanguageCount; }
  bool IsInterfaceLanguageEnabled(int index) const;
  bool IsOutputLanguageEnabled(int index) const;
  // Stores the index, sets InterfaceLanguage and the interface locale: 0 Dutch (1043),
  // 1 English US (1033), 2 German (1031), 3 French (1036), any other the system default
  // (2048).
  void SetLanguageInterface(int index);
  void SetLanguageOutput(int index);
  int ThreadLocale() const { return FThreadLocale; }
  // The QLocale of ThreadLocale (the system's for 2048).
  QLocale InterfaceLocale() const;
  QString GetLanguageName(int index) const;
  QString GetBuiltInLanguageName(int index) const;
  // "NL", "EN", "DE", "FR" for 0..3; empty otherwise.
  QString GetLanguageCode(int index) const;
  void EnsureEnabledLanguages();
  bool IsLanguageFileLoaded() const { return false; }

  // External components' version set (tags "[VERSION EXTERNALS]", "[END OF VERSION EXTERNALS]").
  TKFileVersion& ExternalsVersion() { return *FExternalsVersion; }
  const TKFileVersion& ExternalsVersion() const { return *FExternalsVersion; }

  QString PreferencesKey() const;
  QString PathKey() const;
  const TKVersionInfo& VersionInfo() const { return FVersionInfo; }

private:
  TKVersionInfo FVersionInfo;
  bool FNewVersion = true;
  bool FEulaAccepted = false;
  int FInterfaceLanguageIndex = 1;
  int FOutputLanguageIndex = 1;
  bool FShowToolbar = true;
  bool FShowStatusbar = true;
  bool FShowTitlePanel = false;
  int FProjectOnStartup = 1;
  int FWindowLeft = 0;
  int FWindowWidth = 0;
  int FWindowTop = 0;
  int FWindowHeight = 0;
  bool FWindowStored = false;
  // Only a window that was shown and closed in this run saves its place: a batch run never
  // shows one and must leave the stored place alone.
  bool FWindowRectSet = false;
  bool FWindowsStyleEnterKey = true;
  int FSaveOnCalculation = 0;
  bool FSaveCurrentDirAsWorkingDir = true;
  QString FWorkingDirectory;
  QString FPetrovaultDatabaseDirectory;
  bool FUsePetrovaultDatabase = false;
  QString FPetrovaultDatabase;
  bool FRecursiveBatch = false;
  QString FBatchDirectory;
  QStringList FBatchFolders;
  QString FProgramVersion;
  bool FHaltOnWarnings = true;
  QString FCommonExamplesFolder;
  QString FUserExamplesFolder;
  int FLanguageCount = 5;
  std::vector<bool> FInterfaceLanguageEnabled;
  std::vector<bool> FOutputLanguageEnabled;
  int FThreadLocale = LocaleIdEnglishUS;
  std::unique_ptr<TKFileVersion> FExternalsVersion;
};

// The batch folder list as one text: items joined by '|'; an item holding a character up to
// the blank (tab, line break...), '|' or '"' is enclosed in '"' with inner '"' doubled.
// Reading also splits at those characters outside quotes and drops empty items.
QString BatchFoldersToText(const QStringList& folders);
QStringList BatchFoldersFromText(const QString& text);

TKProgramSettings& GlobalProgramSettings();
bool HasGlobalProgramSettings();
void CreateGlobalProgramSettings();
void FreeGlobalProgramSettings();
