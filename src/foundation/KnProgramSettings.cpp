/*
 * Holds the user's program settings and moves them between members and the registry. The
 * constructor sets defaults, Load lays the stored values over them and Save writes the members
 * back under the same value names. Languages must be enabled before Load, which replaces a stored
 * language that is not enabled. The language setters also write the globals InterfaceLanguage and
 * OutputLanguage, so changing an instance affects the whole program. The version written by the
 * last Save decides whether Load sees a new version and withdraws the acceptance of the agreement.
 */
#include "KnProgramSettings.h"

#include "KnFileUtils.h"
#include "KnGlobalConstants.h"
#include "KnRegistry.h"
#include "KnStrings.h"
#include "KnUtils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace
{
std::unique_ptr<TKProgramSettings> GProgramSettings;

const QString KeyPreferences = QStringLiteral("Preferences");
const QString KeyPath = QStringLiteral("Path");

// These names are the storage format shared by Load and Save. After a change of name the value
// stored under the old one is no longer found and the fallback takes its place.
const QString ValueLanguageInterface = QStringLiteral("Language Interface");
const QString ValueLanguageOutput = QStringLiteral("Language Output");
const QString ValueToolbar = QStringLiteral("Toolbar");
const QString ValueStatusbar = QStringLiteral("Statusbar");
const QString ValueTitlepanel = QStringLiteral("Titlepanel");
const QString ValueProjectOnStartup = QStringLiteral("Project on startup");
const QString ValueWindowLeft = QStringLiteral("Window left");
const QString ValueWindowWidth = QStringLiteral("Window width");
const QString ValueWindowTop = QStringLiteral("Window top");
const QString ValueWindowHeight = QStringLiteral("Window height");
const QString ValueEnterKey = QStringLiteral("Windows style Enter key");
const QString ValueSaveOnCalculation = QStringLiteral("Save on calculation");
const QString ValueSaveCurrentDir = QStringLiteral("Save current dir as working dir");
const QString ValueWorkingDirectory = QStringLiteral("Working directory");
const QString ValuePetrovaultDirectory = QStringLiteral("Petrovault database directory");
const QString ValueUsePetrovault = QStringLiteral("Use Petrovault database");
const QString ValuePetrovaultDatabase = QStringLiteral("Petrovault database");
const QString ValueRecursiveBatch = QStringLiteral("Recursive batch");
const QString ValueBatchDirectory = QStringLiteral("Batch directory");
const QString ValueBatchList = QStringLiteral("Batch directory list");
const QString ValueProgramVersion = QStringLiteral("Program version");
const QString ValueHaltOnWarnings = QStringLiteral("Halt on warnings");
const QString ValueEulaAccepted = QStringLiteral("IsEulaAccepted");
const QString ValueExamples = QStringLiteral("Examples");

// A byte setting: values outside 0..255 are damaged and give the default.
int ReadByteDef(const TKRegistry& registry, const QString& name, int defaultValue)
{
  // A stored 256 or -1 gives the default here, whereas the setters clamp such numbers to 255 and
  // 0.
  const int value = registry.ReadIntegerDef(name, defaultValue);
  return (value < 0 || value > 255) ? defaultValue : value;
}

// Major and minor of a version text; False when it has no numeric major and minor.
bool TryMajorMinor(const QString& text, int& major, int& minor)
{
  try
  {
    const TKVersionParts parts = ParseVersionText(TrimText(text));
    major = parts.Major;
    minor = parts.Minor;
    // The outputs may have been written even when the result is False, so a caller may use them
    // after True alone.
    return major >= 0 && minor >= 0;
  }
  catch (const EConvertError&)
  {
    return false;
  }
}

// The caller's version info goes before the global one; with neither, a default-constructed object
// is used. The result is a copy, so the caller's object need not outlive the settings.
TKVersionInfo VersionInfoFor(const TKVersionInfo* versionInfo)
{
  if (versionInfo)
    return *versionInfo;
  if (HasGlobalVersionInfo())
    return GlobalVersionInfo();
  return TKVersionInfo();
}
} // namespace

TKProgramSettings::TKProgramSettings(const TKVersionInfo* versionInfo)
  : FVersionInfo(VersionInfoFor(versionInfo)), FExternalsVersion(std::make_unique<TKFileVersion>())
{
  // Acceptance and new-version state are set here and not in SetDefaults, so Reset leaves them as
  // they are.
  FEulaAccepted = false;
  FLanguageCount = ::LanguageCount;
  // Both vectors need their size before SetDefaults, which fills them and sets the English entry
  // by index.
  FInterfaceLanguageEnabled.assign(size_t(FLanguageCount), false);
  FOutputLanguageEnabled.assign(size_t(FLanguageCount), false);
  FNewVersion = true;
  SetDefaults();
}

TKProgramSettings::~TKProgramSettings() = default;

QString TKProgramSettings::PreferencesKey() const
{
  return ProductRegistryKey(FVersionInfo.GetProductName(), KeyPreferences);
}

QString TKProgramSettings::PathKey() const
{
  return ProductRegistryKey(FVersionInfo.GetProductName(), KeyPath);
}

// Leaves the batch folder list, the examples folders, the acceptance and the new-version state
// alone. The language setters called here also put the global language variables back to English,
// and languages enabled earlier are disabled again.
void TKProgramSettings::SetDefaults()
{
  FShowToolbar = true;
  FShowStatusbar = true;
  FShowTitlePanel = false;
  FProjectOnStartup = 1;
  FWindowLeft = FWindowWidth = FWindowTop = FWindowHeight = 0;
  FWindowsStyleEnterKey = true;
  FSaveOnCalculation = 0;
  FSaveCurrentDirAsWorkingDir = true;
  FWorkingDirectory.clear();
  FPetrovaultDatabaseDirectory.clear();
  FUsePetrovaultDatabase = false;
  FPetrovaultDatabase.clear();
  FRecursiveBatch = false;
  FBatchDirectory.clear();
  FHaltOnWarnings = true;
  // Without a language file only the built-in English texts are complete.
  std::fill(FInterfaceLanguageEnabled.begin(), FInterfaceLanguageEnabled.end(), false);
  std::fill(FOutputLanguageEnabled.begin(), FOutputLanguageEnabled.end(), false);
  // Guards the indexing: with a count that does not reach English the vectors have no such
  // element.
  if (FLanguageCount > LanguageEnglish)
  {
    FInterfaceLanguageEnabled[LanguageEnglish] = true;
    FOutputLanguageEnabled[LanguageEnglish] = true;
  }
  SetLanguageOutput(LanguageEnglish);
  SetLanguageInterface(LanguageEnglish);
  FProgramVersion.clear();
  FExternalsVersion->SetTags(QStringLiteral("[VERSION EXTERNALS]"), QStringLiteral("[END OF VERSION EXTERNALS]"));
}

void TKProgramSettings::Reset()
{
  SetDefaults();
  FBatchFolders.clear();
}

// A missing registry value generally keeps what the member held before the call, so defaults must
// be in place first. The exceptions are the window, which falls back to the work area at 0, 0, and
// the two byte settings, which fall back to 0.
void TKProgramSettings::Load(int areaWidth, int areaHeight, int areaLeft, int areaTop)
{
  FWindowLeft = 0;
  FWindowTop = 0;
  FWindowWidth = areaWidth;
  FWindowHeight = areaHeight;
  FWindowStored = false;
  // Save writes the window values just when this flag is set, which SetWindowRect does. A run that
  // does not set the rectangle thus leaves the stored one untouched.
  FWindowRectSet = false;

  {
    TKRegistry machine(TKRegistryRoot::LocalMachine);
    if (machine.OpenKeyReadOnly(PathKey()))
      FCommonExamplesFolder = machine.ReadStringDef(ValueExamples, FCommonExamplesFolder);
  }

  TKRegistry registry(TKRegistryRoot::CurrentUser);
  if (registry.OpenKeyReadOnly(PathKey()))
    FUserExamplesFolder = registry.ReadStringDef(ValueExamples, FUserExamplesFolder);

  if (registry.OpenKeyReadOnly(PreferencesKey()))
  {
    FShowToolbar = registry.ReadBoolDef(ValueToolbar, FShowToolbar);
    FShowStatusbar = registry.ReadBoolDef(ValueStatusbar, FShowStatusbar);
    FShowTitlePanel = registry.ReadBoolDef(ValueTitlepanel, FShowTitlePanel);
    FProjectOnStartup = ReadByteDef(registry, ValueProjectOnStartup, 0);
    // Width and height decide whether a window counts as stored; a missing left or top is taken as
    // 0.
    FWindowStored = registry.ValueExists(ValueWindowWidth) && registry.ValueExists(ValueWindowHeight);
    FWindowLeft = registry.ReadIntegerDef(ValueWindowLeft, FWindowLeft);
    FWindowWidth = registry.ReadIntegerDef(ValueWindowWidth, FWindowWidth);
    FWindowTop = registry.ReadIntegerDef(ValueWindowTop, FWindowTop);
    FWindowHeight = registry.ReadIntegerDef(ValueWindowHeight, FWindowHeight);
    FWindowsStyleEnterKey = registry.ReadBoolDef(ValueEnterKey, FWindowsStyleEnterKey);
    FSaveOnCalculation = ReadByteDef(registry, ValueSaveOnCalculation, 0);
    FSaveCurrentDirAsWorkingDir = registry.ReadBoolDef(ValueSaveCurrentDir, FSaveCurrentDirAsWorkingDir);
    FWorkingDirectory = registry.ReadStringDef(ValueWorkingDirectory, FWorkingDirectory);
    FPetrovaultDatabaseDirectory = registry.ReadStringDef(ValuePetrovaultDirectory, FPetrovaultDatabaseDirectory);
    FUsePetrovaultDatabase = registry.ReadBoolDef(ValueUsePetrovault, FUsePetrovaultDatabase);
    FPetrovaultDatabase = registry.ReadStringDef(ValuePetrovaultDatabase, FPetrovaultDatabase);
    FRecursiveBatch = registry.ReadBoolDef(ValueRecursiveBatch, FRecursiveBatch);
    FBatchDirectory = registry.ReadStringDef(ValueBatchDirectory, FBatchDirectory);
    // Without a stored list the present folders stay; an empty stored list does clear them.
    if (registry.ValueExists(ValueBatchList))
      FBatchFolders = BatchFoldersFromText(registry.ReadStringDef(ValueBatchList, QString()));
    FProgramVersion = registry.ReadStringDef(ValueProgramVersion, FProgramVersion);
    FHaltOnWarnings = registry.ReadBoolDef(ValueHaltOnWarnings, FHaltOnWarnings);
    FEulaAccepted = registry.ReadBoolDef(ValueEulaAccepted, FEulaAccepted);
    // The stored numbers are passed on unchecked, so EnsureEnabledLanguages must follow both calls
    // to replace an index that is out of range or not enabled. With just English enabled, a stored
    // German becomes English.
    SetLanguageInterface(registry.ReadIntegerDef(ValueLanguageInterface, FInterfaceLanguageIndex));
    SetLanguageOutput(registry.ReadIntegerDef(ValueLanguageOutput, FOutputLanguageIndex));
    EnsureEnabledLanguages();
  }

  // A program whose major.minor is newer than the one that saved the settings (or that
  // finds none) is a new version: its agreement must be accepted again.
  int runningMajor = -1, runningMinor = -1, storedMajor = -1, storedMinor = -1;
  // The parts are compared as numbers: stored 3.2 against running 3.10 is a new version because 2
  // < 10, stored 4.0 against running 3.9 is not. If the stored version is readable but the running
  // one is not, the version does not count as new.
  const bool hasRunning = TryMajorMinor(FVersionInfo.GetFileVersion(), runningMajor, runningMinor);
  if (!TryMajorMinor(FProgramVersion, storedMajor, storedMinor))
    FNewVersion = true;
  else if (!hasRunning)
    FNewVersion = false;
  else
    FNewVersion = storedMajor < runningMajor || (storedMajor == runningMajor && storedMinor < runningMinor);
  FEulaAccepted = FEulaAccepted && !FNewVersion;

  // Keep the window inside the work area (64-bit sums: stored values may be anything).
  FWindowWidth = std::min(std::max(FWindowWidth, 200), areaWidth);
  // The minimum of 200 is applied first and the area last, so a small area wins: with areaHeight
  // 150 the height becomes 150.
  FWindowHeight = std::min(std::max(FWindowHeight, 200), areaHeight);
  // The window is moved, not narrowed: left 1500 and width 800 reach 2300 in an areaWidth of 1920,
  // so left becomes 1120.
  if (qint64(FWindowLeft) + FWindowWidth > areaWidth)
    FWindowLeft = areaWidth - FWindowWidth;
  if (qint64(FWindowTop) + FWindowHeight > areaHeight)
    FWindowTop = areaHeight - FWindowHeight;
  // Comes last so that the left and top limits win over the shifts above.
  FWindowLeft = std::max(FWindowLeft, areaLeft);
  FWindowTop = std::max(FWindowTop, areaTop);
}

// Returns False when the key cannot be opened, before members are changed, or when a write raises
// ERegistryError; other exceptions pass to the caller.
bool TKProgramSettings::Save()
{
  TKRegistry registry(TKRegistryRoot::CurrentUser);
  if (!registry.OpenKey(PreferencesKey(), true))
    return false;
  // Must precede the writes, since the directory is stored below. While the flag is on, the
  // current directory replaces a working directory set by other means.
  if (FSaveCurrentDirAsWorkingDir)
    FWorkingDirectory = QDir::currentPath();
  // Stamps the settings with the running version, so that the next Load of the same version finds
  // them equal and keeps the acceptance. FNewVersion keeps its value for the present run.
  FProgramVersion = FVersionInfo.GetFileVersion();
  try
  {
    registry.WriteInteger(ValueLanguageInterface, FInterfaceLanguageIndex);
    registry.WriteInteger(ValueLanguageOutput, FOutputLanguageIndex);
    registry.WriteBool(ValueToolbar, FShowToolbar);
    registry.WriteBool(ValueStatusbar, FShowStatusbar);
    registry.WriteBool(ValueTitlepanel, FShowTitlePanel);
    registry.WriteInteger(ValueProjectOnStartup, FProjectOnStartup);
    if (FWindowRectSet)
    {
      registry.WriteInteger(ValueWindowLeft, FWindowLeft);
      registry.WriteInteger(ValueWindowWidth, FWindowWidth);
      registry.WriteInteger(ValueWindowTop, FWindowTop);
      registry.WriteInteger(ValueWindowHeight, FWindowHeight);
    }
    registry.WriteBool(ValueEnterKey, FWindowsStyleEnterKey);
    registry.WriteInteger(ValueSaveOnCalculation, FSaveOnCalculation);
    registry.WriteBool(ValueSaveCurrentDir, FSaveCurrentDirAsWorkingDir);
    registry.WriteString(ValueWorkingDirectory, FWorkingDirectory);
    registry.WriteString(ValuePetrovaultDirectory, FPetrovaultDatabaseDirectory);
    registry.WriteBool(ValueUsePetrovault, FUsePetrovaultDatabase);
    registry.WriteString(ValuePetrovaultDatabase, FPetrovaultDatabase);
    registry.WriteBool(ValueRecursiveBatch, FRecursiveBatch);
    registry.WriteString(ValueBatchDirectory, FBatchDirectory);
    registry.WriteString(ValueBatchList, BatchFoldersToText(FBatchFolders));
    registry.WriteString(ValueProgramVersion, FProgramVersion);
    registry.WriteBool(ValueHaltOnWarnings, FHaltOnWarnings);
    registry.WriteBool(ValueEulaAccepted, FEulaAccepted);
    registry.Flush();
  }
  catch (const ERegistryError&)
  {
    return false;
  }
  return true;
}

// Appends to lines without clearing it. Booleans become integers, so a visible toolbar is listed
// as the prefix followed by "Toolbar = 1". Folders, database settings and the version are left
// out.
void TKProgramSettings::WriteToList(QStringList& lines, const QString& prefix) const
{
  const std::pair<const QString*, int> values[] = {
    {&ValueToolbar, FShowToolbar},
    {&ValueStatusbar, FShowStatusbar},
    {&ValueTitlepanel, FShowTitlePanel},
    {&ValueProjectOnStartup, FProjectOnStartup},
    {&ValueWindowLeft, FWindowLeft},
    {&ValueWindowWidth, FWindowWidth},
    {&ValueWindowTop, FWindowTop},
    {&ValueWindowHeight, FWindowHeight},
    {&ValueEnterKey, FWindowsStyleEnterKey},
    {&ValueSaveOnCalculation, FSaveOnCalculation},
    {&ValueSaveCurrentDir, FSaveCurrentDirAsWorkingDir},
    {&ValueLanguageInterface, FInterfaceLanguageIndex},
    {&ValueLanguageOutput, FOutputLanguageIndex},
  };
  for (const auto& value : values)
    lines.append(prefix + QStringLiteral("%1 = %2").arg(*value.first).arg(value.second));
}

// Clamps to the range ReadByteDef accepts, so a saved value survives the next Load: 300 is kept as
// 255 instead of being rejected on reading.
void TKProgramSettings::SetProjectOnStartup(int value)
{
  FProjectOnStartup = std::clamp(value, 0, 255);
}

void TKProgramSettings::SetSaveOnCalculation(int value)
{
  FSaveOnCalculation = std::clamp(value, 0, 255);
}

// Takes the numbers as they are; fitting them to the work area is left to the next Load.
void TKProgramSettings::SetWindowRect(int left, int top, int width, int height)
{
  FWindowLeft = left;
  FWindowTop = top;
  FWindowWidth = width;
  FWindowHeight = height;
  FWindowRectSet = true;
}

// Existence is tested at the time of the call, so a stored folder that has since been removed is
// passed over in favour of the next choice.
QString TKProgramSettings::GetExamplesFolder() const
{
  if (!FUserExamplesFolder.isEmpty() && QFileInfo(FUserExamplesFolder).isDir())
    return FUserExamplesFolder;
  if (!FCommonExamplesFolder.isEmpty() && QFileInfo(FCommonExamplesFolder).isDir())
    return FCommonExamplesFolder;
  return GetCommonDocumentsFolder();
}

// An index outside the vector gives False, which lets EnsureEnabledLanguages test a stored number
// directly.
bool TKProgramSettings::IsInterfaceLanguageEnabled(int index) const
{
  return index >= 0 && index < int(FInterfaceLanguageEnabled.size()) && FInterfaceLanguageEnabled[size_t(index)];
}

bool TKProgramSettings::IsOutputLanguageEnabled(int index) const
{
  return index >= 0 && index < int(FOutputLanguageEnabled.size()) && FOutputLanguageEnabled[size_t(index)];
}

// Keeps the member, the global InterfaceLanguage and the locale id in step; assigning one of them
// alone would let captions and InterfaceLocale disagree. The index is not checked, and one without
// a case gets the system default locale.
void TKProgramSettings::SetLanguageInterface(int index)
{
  FInterfaceLanguageIndex = index;
  InterfaceLanguage = index;
  switch (index)
  {
  case LanguageDutch:
    FThreadLocale = LocaleIdDutch;
    break;
  case LanguageEnglish:
    FThreadLocale = LocaleIdEnglishUS;
    break;
  case LanguageGerman:
    FThreadLocale = LocaleIdGerman;
    break;
  case LanguageFrench:
    FThreadLocale = LocaleIdFrench;
    break;
  default:
    FThreadLocale = LocaleIdSystemDefault;
    break;
  }
}

QLocale TKProgramSettings::InterfaceLocale() const
{
  switch (FThreadLocale)
  {
  case LocaleIdDutch:
    return QLocale(QLocale::Dutch, QLocale::Netherlands);
  case LocaleIdEnglishUS:
    return QLocale(QLocale::English, QLocale::UnitedStates);
  case LocaleIdGerman:
    return QLocale(QLocale::German, QLocale::Germany);
  case LocaleIdFrench:
    return QLocale(QLocale::French, QLocale::France);
  default:
    return QLocale::system();
  }
}

// Leaves the locale alone, as InterfaceLocale follows the interface language.
void TKProgramSettings::SetLanguageOutput(int index)
{
  FOutputLanguageIndex = index;
  OutputLanguage = index;
}

QString TKProgramSettings::GetLanguageName(int index) const
{
  return GetBuiltInLanguageName(index);
}

QString TKProgramSettings::GetBuiltInLanguageName(int index) const
{
  if (index < 0 || index >= int(SLanguageNames.size()))
    return QString();
  return LangText(SLanguageNames[size_t(index)]);
}

QString TKProgramSettings::GetLanguageCode(int index) const
{
  // The order must match the language constants, and the bound below must match the length of the
  // array; index 4 gives an empty string.
  static const char* const codes[] = {"NL", "EN", "DE", "FR"};
  if (index < 0 || index > 3)
    return QString();
  return QLatin1String(codes[index]);
}

// Works through the setters so that the globals and the locale follow the replacement. If no
// language is enabled, firstEnabled gives -1 and the index stays as it is.
void TKProgramSettings::EnsureEnabledLanguages()
{
  const auto firstEnabled = [](const std::vector<bool>& enabled)
  {
    for (size_t i = 0; i < enabled.size(); ++i)
      if (enabled[i])
        return int(i);
    return -1;
  };
  if (!IsInterfaceLanguageEnabled(FInterfaceLanguageIndex))
  {
    const int index = firstEnabled(FInterfaceLanguageEnabled);
    if (index >= 0)
      SetLanguageInterface(index);
  }
  if (!IsOutputLanguageEnabled(FOutputLanguageIndex))
  {
    const int index = firstEnabled(FOutputLanguageEnabled);
    if (index >= 0)
      SetLanguageOutput(index);
  }
}

// --- Batch folder list ----------------------------------------------------------------------------

QString BatchFoldersToText(const QStringList& folders)
{
  // The folders C:\Data and C:\My Data become C:\Data|"C:\My Data", and a quote inside a name is
  // doubled. An empty name gives an empty item, which BatchFoldersFromText skips, so it does not
  // come back.
  QStringList items;
  for (const QString& folder : folders)
  {
    // Reading splits unquoted items at every character up to the blank.
    const bool needsQuotes = std::any_of(folder.cbegin(), folder.cend(), [](QChar c)
                                         { return c <= u' ' || c == u'|' || c == u'"'; });
    if (needsQuotes)
    {
      QString quoted = folder;
      quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
      items.append(u'"' + quoted + u'"');
    }
    else
      items.append(folder);
  }
  return items.join(u'|');
}

QStringList BatchFoldersFromText(const QString& text)
{
  QStringList folders;
  const qsizetype n = text.size();
  qsizetype i = 0;
  const auto isBlank = [&text](qsizetype at) { return text[at] <= u' '; };
  while (i < n)
  {
    // A run of blanks and bars counts as one separator: a||b and a | b both give two items. Blanks
    // include tabs, line ends and other characters below the space.
    while (i < n && (isBlank(i) || text[i] == u'|'))
      ++i;
    if (i >= n)
      break;
    QString item;
    if (text[i] == u'"')
    {
      ++i;
      while (i < n)
      {
        if (text[i] == u'"')
        {
          // Two quotes in a row stand for one quote in the name, while a single one ends the item.
          // Without a closing quote the item runs to the end of the text.
          if (i + 1 < n && text[i + 1] == u'"')
          {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    }
    else
    {
      // The first character is known to be neither blank nor bar, so at least one is consumed and
      // the outer loop moves on. An unquoted C:\My Data comes out as two items.
      while (i < n && !isBlank(i) && text[i] != u'|')
        item += text[i++];
    }
    // Drops an item written as a pair of quotes with nothing between them.
    if (!item.isEmpty())
      folders.append(item);
  }
  return folders;
}

// --- Global instance -------------------------------------------------------------------------------

TKProgramSettings& GlobalProgramSettings()
{
  return RequireGlobal(GProgramSettings, "GlobalProgramSettings");
}

bool HasGlobalProgramSettings()
{
  return GProgramSettings != nullptr;
}

void CreateGlobalProgramSettings()
{
  // Assigning destroys an earlier instance, so references to it become invalid. The registry is
  // not read here; Load is a separate step.
  GProgramSettings = std::make_unique<TKProgramSettings>();
  GProgramSettings->SetDefaults();
}

// Does not save, so Save must be called before. References obtained from GlobalProgramSettings are
// invalid afterwards; a second call has no effect.
void FreeGlobalProgramSettings()
{
  GProgramSettings.reset();
}
