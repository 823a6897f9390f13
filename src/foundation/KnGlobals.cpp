/*
 * Keeps the program's one TKGlobals object and derives file names and settings for it. The
 * constructor reads the registry and remembers what it read; the destructor compares against that
 * and writes only on a difference. The report, dump, error and settings names come from the input
 * file name, so that is set first. The settings name has to be chosen, by UpdateSettingsFileName
 * or SetSettingsFileName, before LoadInputAndSettingsFiles runs.
 */
#include "KnGlobals.h"

#include "KnFileUtils.h"
#include "KnRegistry.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <QDir>
#include <QFileInfo>

namespace
{
std::unique_ptr<TKGlobals> GGlobals;

const char* const SiblingPrograms[] = {"Brackwell", "Tamsford", "Ulverin", "Pennacott", "Ebbrook", "Corvanne"};

TKVersionInfo VersionInfoFor(const TKVersionInfo* versionInfo)
{
  if (versionInfo)
    return *versionInfo;
  if (HasGlobalVersionInfo())
    return GlobalVersionInfo();
  return TKVersionInfo();
}

QString ReadMachinePathValue(const QString& name)
{
  TKRegistry registry(TKRegistryRoot::LocalMachine);
  if (!registry.OpenKeyReadOnly(QLatin1String(VarnholtPathRegistryKey)))
    return QString();
  return registry.ReadStringDef(name, QString());
}
} // namespace

TKGlobals::TKGlobals(const TKVersionInfo* versionInfo) : FVersionInfo(VersionInfoFor(versionInfo))
{
  ReadInterbaseDataFolder();
  // This default has to be in place before ReadCompanyDataSettings, which replaces it when the
  // company-data key opens and then remembers the result as the value read.
  const QString commonFiles = GetCommonFilesFolder();
  // Without a known common files folder there is no company data file (never one at the root).
  FCompanyDataIniFile = commonFiles.isEmpty() ? QString() : commonFiles + QStringLiteral("/CompanyData.set");
  ReadCompanyDataSettings();
}

TKGlobals::~TKGlobals()
{
  WriteCompanyDataSettings();
}

void TKGlobals::SetInputFileName(const QString& name)
{
  // The previous name stays in force when a name is ignored here.
  if (SameTextAscii(ExtractFileExtension(name), QStringLiteral(".geo")))
    return;
  FInputFileName = name;
}

QString TKGlobals::GetInputFileBaseName() const
{
  return RemoveFileExtension(FInputFileName);
}

QString TKGlobals::GetReportFileName() const
{
  return FInputFileName.isEmpty() ? QString() : ReplaceExtensionChar(FInputFileName, u'o', true);
}

QString TKGlobals::GetDumpFileName() const
{
  return FInputFileName.isEmpty() ? QString() : ReplaceExtensionChar(FInputFileName, u'd', true);
}

QString TKGlobals::GetErrorFileName() const
{
  return GetInputFileBaseName() + QStringLiteral(".err");
}

// Needs FInputFileName and FReading set first. While reading, a ".set" file beside the input is
// taken when the usual settings file does not exist: input "a.x" falls back to "a.set". Otherwise
// the usual name stands, even if there is no such file yet.
void TKGlobals::UpdateSettingsFileName()
{
  FSettingsFileName = MakeSettingsFileName(FInputFileName);
  const QString setFile = GetInputFileBaseName() + QStringLiteral(".set");
  if (FReading && !FInputFileName.isEmpty() && !IsDatabaseServerName(FInputFileName) &&
      !QFileInfo::exists(FSettingsFileName) && QFileInfo::exists(setFile))
    FSettingsFileName = setFile;
}

void TKGlobals::LoadInputAndSettingsFiles()
{
  // Both files go into locals and the members are assigned last; assigning earlier would leave new
  // input beside old settings when the second read raises.
  QStringList input = ReadTextFileLines(FInputFileName);
  StripInputFileHeader(input);
  QStringList settings;
  if (!FSettingsFileName.isEmpty() && QFileInfo::exists(FSettingsFileName))
    settings = ReadTextFileLines(FSettingsFileName);
  FInputLines = input;
  FSettingsLines = settings;
}

void TKGlobals::SetModified(bool value)
{
  FModified = value;
  // Sticky: SetModified(false) clears FModified but leaves FWasModified set.
  if (value)
    FWasModified = true;
}

void TKGlobals::ReadInterbaseDataFolder()
{
  TKRegistry registry(TKRegistryRoot::LocalMachine);
  if (registry.OpenKeyReadOnly(QLatin1String(VarnholtPathRegistryKey)))
    FInterbaseDataFolder = registry.ReadStringDef(QStringLiteral("Interbase Data"), FInterbaseDataFolder);
}

QString TKGlobals::GetCommonFilesFolder() const
{
  const QString root = TrimText(ReadMachinePathValue(QStringLiteral("Last Root folder")));
  if (root.isEmpty())
    return QString();
  return IncludeTrailingSeparator(root) + QStringLiteral("Common Files");
}

void TKGlobals::ReadCompanyDataSettings()
{
  FReadFromClientRegistry = false;
  const QString key = QLatin1String(CompanyDataRegistryKey);
  {
    TKRegistry machine(TKRegistryRoot::LocalMachine);
    if (machine.OpenKeyReadOnly(key) && machine.ValueExists(QStringLiteral("ReadFromClientRegistry")))
      FReadFromClientRegistry = machine.ReadBoolDef(QStringLiteral("ReadFromClientRegistry"), false);
  }
  // The machine key alone decides the root: a true flag reads the path from the current user, a
  // false or missing one from the machine.
  TKRegistry registry(FReadFromClientRegistry ? TKRegistryRoot::CurrentUser : TKRegistryRoot::LocalMachine);
  if (registry.OpenKeyReadOnly(key))
    FCompanyDataIniFile = TrimText(registry.ReadStringDef(QStringLiteral("inifilename"), QString()));
  FReadFromClientRegistryRead = FReadFromClientRegistry;
  FCompanyDataIniFileRead = FCompanyDataIniFile;
}

bool TKGlobals::WriteCompanyDataSettings()
{
  if (FReadFromClientRegistry == FReadFromClientRegistryRead && FCompanyDataIniFile == FCompanyDataIniFileRead)
    return true;
  // The destructor calls this, and an exception escaping there would end the program, so an
  // EKError becomes False.
  try
  {
    TKRegistry registry(TKRegistryRoot::CurrentUser);
    if (!registry.OpenKey(QLatin1String(CompanyDataRegistryKey), true))
      return false;
    registry.WriteBool(QStringLiteral("ReadFromClientRegistry"), FReadFromClientRegistry);
    registry.WriteString(QStringLiteral("inifilename"), FCompanyDataIniFile);
    registry.Flush();
  }
  catch (const EKError&)
  {
    return false;
  }
  // Updated only after a successful write, so a failed one is tried again on the next call.
  FReadFromClientRegistryRead = FReadFromClientRegistry;
  FCompanyDataIniFileRead = FCompanyDataIniFile;
  return true;
}

// Tries the two exact names first, then takes the first file by name under each wider mask. With
// ext "abc" and only "demo-2.abc" and "demo-3.abc" present, the answer is "demo-2.abc". Ext is
// passed without its dot, since names and masks already end in one.
QString TKGlobals::FindTutorialFile(const QString& folder, const QString& ext)
{
  QString base = folder;
  while (base.endsWith(u'/'))
    base.chop(1);
  const QString tutorials = base + QStringLiteral("/Tutorials/");
  for (const QString& name : {QStringLiteral("demo-1."), QStringLiteral("tutorial-1.")})
    if (QFileInfo(tutorials + name + ext).isFile())
      return tutorials + name + ext;
  const QDir dir(tutorials);
  for (const QString& mask : {QStringLiteral("demo*."), QStringLiteral("tutorial*."), QStringLiteral("*.")})
  {
    const QStringList found =
      dir.entryList({mask + ext}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    if (!found.isEmpty())
      return tutorials + found.first();
  }
  return QString();
}

QString TKGlobals::GetSplashPictureFileName(const QString& exeName)
{
  return RemoveFileExtension(exeName) + QStringLiteral("Splash.jpg");
}

QString TKGlobals::GetAboutPictureFileName(const QString& exeName)
{
  return GetSplashPictureFileName(exeName);
}

bool TKGlobals::IsSiblingProgram() const
{
  const QString product = UpperCaseAscii(GetProductName());
  // Every text starts with an empty one, so without this check a program lacking a product name
  // would count as a sibling.
  if (product.isEmpty())
    return false;
  for (const char* sibling : SiblingPrograms)
    if (UpperCaseAscii(QLatin1String(sibling)).startsWith(product))
      return true;
  return false;
}

TKGlobals& AppGlobals()
{
  return RequireGlobal(GGlobals, "AppGlobals");
}

bool HasAppGlobals()
{
  return GGlobals != nullptr;
}

// On a second call the new object is built, and has read the registry, before the old one is
// destroyed and writes its changes.
void CreateAppGlobals()
{
  GGlobals = std::make_unique<TKGlobals>();
}

void FreeAppGlobals()
{
  GGlobals.reset();
}
