/*
 * Keeps a list of components with their version texts and answers version, path and class
 * identifier questions from it. Registration checks and trims an entry before storing it; the free
 * functions then look entries up by name or file name and bring version texts to four numbers
 * where they need them. They share the table in GComponentVersions. Most lookups treat a table
 * that does not exist yet like an unknown component, while registering a system library needs the
 * table to be there.
 */
#include "KnDllUtils.h"

#include "KnFileUtils.h"
#include "KnStrings.h"
#include "KnUtils.h"

#include <QLibraryInfo>
#include <memory>

namespace
{
std::unique_ptr<TKComponentVersionTable> GComponentVersions;

// The four numbers of a version text, missing parts 0; False when it does not parse.
bool TryVersionNumbers(const QString& text, int (&parts)[4])
{
  // The text check looks for digits only in the parts before the last one, so the conversion below
  // still has to reject a text such as "1.2.x".
  if (!IsValidVersionText(text))
    return false;
  const QStringList items = text.split(u'.');
  if (items.size() > 4)
    return false;
  for (int i = 0; i < 4; ++i)
  {
    // Parts that are not given count 0: "4.2" becomes 4, 2, 0, 0. On a False return the array may
    // be partly filled and must not be used.
    parts[i] = 0;
    if (i < items.size() && !TryStrToInt(items[i], parts[i]))
      return false;
    // A last part such as "-2" gets past the text check, so the sign is tested here.
    if (parts[i] < 0)
      return false;
  }
  return true;
}

QString FourPartText(const QString& text)
{
  int parts[4];
  if (!TryVersionNumbers(text, parts))
    return QString();
  return QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

QString EffectiveFileName(const TKComponentInfo& info)
{
  return info.FileName.isEmpty() ? info.Name : info.FileName;
}
} // namespace

// --- TKComponentVersionTable ---------------------------------------------------------------

int TKComponentVersionTable::IndexOf(const QString& nameOrFileName) const
{
  const QString key = TrimText(nameOrFileName);
  if (key.isEmpty())
    return -1;
  // Names are searched through the whole table before file names, so a name match in a later entry
  // wins over a file name match in an earlier one.
  for (size_t i = 0; i < FComponents.size(); ++i)
    if (SameTextAscii(FComponents[i].Name, key))
      return int(i);
  // File names compare exactly: two folders may hold files whose names differ in case only.
  for (size_t i = 0; i < FComponents.size(); ++i)
    if (!FComponents[i].FileName.isEmpty() && FComponents[i].FileName == key)
      return int(i);
  return -1;
}

void TKComponentVersionTable::RegisterComponent(const TKComponentInfo& info)
{
  // Works on a copy, since the name and both versions are stored trimmed while the caller's record
  // stays as it is.
  TKComponentInfo entry = info;
  entry.Name = TrimText(entry.Name);
  entry.FileVersion = TrimText(entry.FileVersion);
  entry.ProductVersion = TrimText(entry.ProductVersion);
  if (entry.Name.isEmpty())
    throw EComponentTableError(QStringLiteral("A component needs a name."));
  int parts[4];
  // The checks come before the table is touched, so a refused registration leaves the old entry in
  // force. The parsed numbers are dropped; the text itself is stored.
  if (!TryVersionNumbers(entry.FileVersion, parts))
    throw EComponentTableError(
      QStringLiteral("Component %1: '%2' is not a valid version.").arg(entry.Name, entry.FileVersion));
  if (!entry.ProductVersion.isEmpty() && !TryVersionNumbers(entry.ProductVersion, parts))
    throw EComponentTableError(
      QStringLiteral("Component %1: '%2' is not a valid version.").arg(entry.Name, entry.ProductVersion));
  // Replacing in place keeps the entry's position, and with it the order that ComponentNames
  // reports.
  const int index = IndexOf(entry.Name);
  if (index >= 0)
    FComponents[size_t(index)] = entry;
  else
    FComponents.push_back(entry);
}

void TKComponentVersionTable::RegisterComponentVersion(const QString& name, const QString& fileVersion,
                                                       const QString& classId)
{
  TKComponentInfo info;
  info.Name = name;
  info.FileVersion = fileVersion;
  info.ClassId = classId;
  RegisterComponent(info);
}

bool TKComponentVersionTable::UnregisterComponent(const QString& name)
{
  const int index = IndexOf(name);
  if (index < 0)
    return false;
  // Later entries move down by one, so pointers obtained from FindComponent must not be used after
  // this.
  FComponents.erase(FComponents.begin() + index);
  return true;
}

void TKComponentVersionTable::Clear()
{
  FComponents.clear();
}

const TKComponentInfo* TKComponentVersionTable::FindComponent(const QString& nameOrFileName) const
{
  const int index = IndexOf(nameOrFileName);
  // The pointer leads into the vector. A later registration may move the entries, so use it at
  // once or copy the record.
  return index < 0 ? nullptr : &FComponents[size_t(index)];
}

const TKComponentInfo* TKComponentVersionTable::FindComponentByClassId(const QString& classId) const
{
  const QString key = TrimText(classId);
  if (key.isEmpty())
    return nullptr;
  // When two components carry the same identifier, the one registered first is returned.
  for (const TKComponentInfo& info : FComponents)
    if (SameTextAscii(info.ClassId, key))
      return &info;
  return nullptr;
}

QString TKComponentVersionTable::GetComponentVersion(const QString& nameOrFileName) const
{
  const TKComponentInfo* info = FindComponent(nameOrFileName);
  return info ? info->FileVersion : QString();
}

QStringList TKComponentVersionTable::ComponentNames() const
{
  QStringList names;
  for (const TKComponentInfo& info : FComponents)
    names.append(info.Name);
  return names;
}

TKComponentVersionTable& GlobalComponentVersions()
{
  return RequireGlobal(GComponentVersions, "GlobalComponentVersions");
}

bool HasGlobalComponentVersions()
{
  return GComponentVersions != nullptr;
}

void CreateGlobalComponentVersions()
{
  GComponentVersions = std::make_unique<TKComponentVersionTable>();
}

void FreeGlobalComponentVersions()
{
  GComponentVersions.reset();
}

// --- Version helpers -------------------------------------------------------------------------

namespace
{
const TKComponentInfo* FindKnownComponent(const QString& name)
{
  // Asking first avoids the exception RequireGlobal raises, so version questions before start-up
  // or after shut-down get the answer for an unknown component.
  if (!HasGlobalComponentVersions())
    return nullptr;
  return GlobalComponentVersions().FindComponent(name);
}
} // namespace

QString GetFileVersionText(const QString& fileName, int kind)
{
  const TKComponentInfo* info = FindKnownComponent(fileName);
  if (!info)
    return QString();
  if (kind == 1)
    return FourPartText(info->FileVersion);
  if (kind == 2)
    return FourPartText(info->ProductVersion.isEmpty() ? info->FileVersion : info->ProductVersion);
  return QString();
}

QString GetFileVersion(const QString& fileName)
{
  return GetFileVersionText(fileName, 1);
}

QString GetProductVersion(const QString& fileName)
{
  return GetFileVersionText(fileName, 2);
}

QString GetComServerPath(const QString& classId)
{
  if (!HasGlobalComponentVersions())
    return QString();
  const TKComponentInfo* info = GlobalComponentVersions().FindComponentByClassId(classId);
  return info ? EffectiveFileName(*info) : QString();
}

bool GetModuleVersion(const QString& moduleName, int& major, int& minor, int& release, int& build)
{
  // Cleared before the lookup, so the caller reads zeros after either kind of failure, an unknown
  // module or a version that does not parse.
  major = minor = release = build = 0;
  const TKComponentInfo* info = FindKnownComponent(moduleName);
  int parts[4];
  if (!info || !TryVersionNumbers(info->FileVersion, parts))
    return false;
  major = parts[0];
  minor = parts[1];
  release = parts[2];
  build = parts[3];
  return true;
}

void CheckDllVersion(const QString& dllName, const QString& minVersion)
{
  int major, minor, release, build;
  // An unknown component passes the check without a message; just a registered one can be found
  // too old.
  if (!GetModuleVersion(dllName, major, minor, release, build))
    return;
  const QString installed = QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build);
  if (IsVersionLower(installed, minVersion))
    throw EDllError(LangText(SDllVersionRequired).arg(minVersion, dllName, installed));
}

void GetDllVersionInfo(const QString& dllName, QString& fileName, QString& companyName,
                       QString& fileVersion, QString& legalCopyright, QString& legalTrademarks,
                       QString& productName)
{
  const TKComponentInfo* info = FindKnownComponent(dllName);
  if (!info)
    throw EDllGeneralError(LangText(SDllNotFound) + dllName);
  // An empty four-part text means the version does not parse. Both checks come before the first
  // assignment, so the caller's strings are unchanged when this raises.
  if (FourPartText(info->FileVersion).isEmpty())
    throw EDllWindowsError(QStringLiteral("The version information of %1 cannot be read.").arg(dllName));
  fileName = EffectiveFileName(*info);
  companyName = info->CompanyName;
  fileVersion = info->FileVersion;
  legalCopyright = info->LegalCopyright;
  legalTrademarks = info->LegalTrademarks;
  productName = info->ProductName;
}

QString GetDllPath(const QString& dllName)
{
  const TKComponentInfo* info = FindKnownComponent(dllName);
  return info ? EffectiveFileName(*info) : QString();
}

QString DefaultSystemLibraryFolder()
{
  // Qt's own libraries lie in the machine's library folder on a distribution build.
  return QLibraryInfo::path(QLibraryInfo::LibrariesPath);
}

void RegisterSystemLibrary(const QString& name, const QString& version)
{
  TKComponentInfo info;
  info.Name = name;
  // With the full path stored, the library can be found by its bare name or by its path, and
  // GetDllPath returns the path.
  info.FileName = DefaultSystemLibraryFolder() + u'/' + name;
  info.FileVersion = version;
  // Raises EKError when the table has not been created, so the start-up step that creates it must
  // run first.
  GlobalComponentVersions().RegisterComponent(info);
}
