/*
 * Emulates registry keys and typed values in ini files through QSettings, with a separate file for
 * each root. An object holds at most one open key: OpenKey or OpenKeyReadOnly sets its path and
 * mode, and the read and write methods join a value name to that path. Values are stored as text
 * and parsed again on reading. The plain readers throw ERegistryError, which the Def variants turn
 * into their default. Writes need a key from OpenKey and are synced by CloseKey, Flush or the
 * destructor.
 */
#include "KnRegistry.h"

#include "KnUtils.h"

#include <QLocale>
#include <QVariant>

namespace
{
QSettings::Scope ScopeOf(TKRegistryRoot root)
{
  return root == TKRegistryRoot::LocalMachine ? QSettings::SystemScope : QSettings::UserScope;
}

std::unique_ptr<QSettings> OpenSettings(TKRegistryRoot root)
{
  auto settings = std::make_unique<QSettings>(QSettings::IniFormat, ScopeOf(root), QStringLiteral("Varnholt"),
                                              QStringLiteral("Registry"));
  // With fallbacks on, a value missing from the user's file would be looked up in the system-wide
  // one, and the two roots would blend.
  settings->setFallbacksEnabled(false);
  return settings;
}

// "Software\Varnholt\Lithova\Path" becomes the group "Software/Varnholt/Lithova/Path".
QString ToGroup(const QString& key)
{
  QString path = key;
  path.replace(u'\\', u'/');
  // Skipping empty parts tolerates leading, trailing and doubled separators:
  // "\Software\\Varnholt\" becomes "Software/Varnholt". A key of separators only becomes the empty
  // group, which stands for the root.
  return path.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// Numbers are tried first and any nonzero one is true, so "2" and "-1" both give true. Other text
// such as "yes" fails and leaves value unchanged.
bool TryParseBool(const QString& text, bool& value)
{
  const QString t = TrimText(text);
  int number = 0;
  if (TryStrToInt(t, number))
  {
    value = number != 0;
    return true;
  }
  if (SameTextAscii(t, QStringLiteral("true")))
  {
    value = true;
    return true;
  }
  if (SameTextAscii(t, QStringLiteral("false")))
  {
    value = false;
    return true;
  }
  return false;
}
} // namespace

QString RegistryFileName(TKRegistryRoot root)
{
  return OpenSettings(root)->fileName();
}

QString ProductRegistryKey(const QString& productName, const QString& subKey)
{
  return QLatin1String(RegistryVendorKey) + u'\\' + productName + u'\\' + subKey;
}

TKRegistry::TKRegistry(TKRegistryRoot root) : FRoot(root), FSettings(OpenSettings(root))
{
}

TKRegistry::~TKRegistry()
{
  if (!FReadOnly)
    FSettings->sync();
}

// Looks for the last part of the path among the child groups of its parent. An ini group exists
// only through the values beneath it, so a key that was opened for creation but never written to
// is not found later.
bool TKRegistry::KeyExists(const QString& key) const
{
  const QString group = ToGroup(key);
  if (group.isEmpty())
    return true;
  const qsizetype slash = group.lastIndexOf(u'/');
  const QString parent = slash < 0 ? QString() : group.left(slash);
  // Without a slash the index is -1, so mid(0) takes the whole name and the search runs at the
  // root.
  const QString last = group.mid(slash + 1);
  if (!parent.isEmpty())
    FSettings->beginGroup(parent);
  const bool exists = FSettings->childGroups().contains(last);
  if (!parent.isEmpty())
    FSettings->endGroup();
  return exists;
}

// The previous key is closed first, so a failed open leaves no key open. Creating a key stores
// nothing until a value is written.
bool TKRegistry::OpenKey(const QString& key, bool canCreate)
{
  CloseKey();
  // The machine's settings belong to the installation; the program only reads them.
  if (FRoot == TKRegistryRoot::LocalMachine || !FSettings->isWritable())
    return false;
  if (!canCreate && !KeyExists(key))
    return false;
  FKey = ToGroup(key);
  FHasKey = true;
  FReadOnly = false;
  return true;
}

bool TKRegistry::OpenKeyReadOnly(const QString& key)
{
  CloseKey();
  if (!KeyExists(key))
    return false;
  FKey = ToGroup(key);
  FHasKey = true;
  FReadOnly = true;
  return true;
}

void TKRegistry::CloseKey()
{
  // The sync must come before the mode is reset below, because FReadOnly tells whether there can
  // be pending writes.
  if (FHasKey && !FReadOnly)
    FSettings->sync();
  FKey.clear();
  FHasKey = false;
  FReadOnly = true;
}

QString TKRegistry::CurrentPath() const
{
  QString path = FKey;
  return path.replace(u'/', u'\\');
}

QString TKRegistry::ValuePath(const QString& name) const
{
  if (!FHasKey)
    throw ERegistryError(QStringLiteral("No registry key is open to access value '%1'.").arg(name));
  // A separator in the name would address a value in another key: "A\B" would reach B in subkey A.
  if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\'))
    throw ERegistryError(QStringLiteral("'%1' is not a valid registry value name.").arg(name));
  return FKey.isEmpty() ? name : FKey + u'/' + name;
}

// Returns false only for an absent value; a closed key or a bad name throws from ValuePath. A list
// is rejoined with a comma and a blank, so a,b in the file reads as "a, b".
bool TKRegistry::TryRaw(const QString& name, QString& text) const
{
  const QVariant value = FSettings->value(ValuePath(name));
  if (!value.isValid())
    return false;
  // An unquoted text with commas comes back from the ini file as a list.
  if (value.typeId() == QMetaType::QStringList)
    text = value.toStringList().join(QStringLiteral(", "));
  else
    text = value.toString();
  return true;
}

bool TKRegistry::ValueExists(const QString& name) const
{
  try
  {
    QString text;
    return TryRaw(name, text);
  }
  catch (const ERegistryError&)
  {
    return false;
  }
}

QStringList TKRegistry::GetValueNames() const
{
  if (!FHasKey)
    return {};
  if (!FKey.isEmpty())
    FSettings->beginGroup(FKey);
  const QStringList names = FSettings->childKeys();
  // The group has to be left again: ValuePath builds full paths, which an open group would prefix
  // a second time.
  if (!FKey.isEmpty())
    FSettings->endGroup();
  return names;
}

QStringList TKRegistry::GetKeyNames() const
{
  if (!FHasKey)
    return {};
  if (!FKey.isEmpty())
    FSettings->beginGroup(FKey);
  const QStringList names = FSettings->childGroups();
  if (!FKey.isEmpty())
    FSettings->endGroup();
  return names;
}

namespace
{
[[noreturn]] void RaiseMissing(const TKRegistry& registry, const QString& name)
{
  throw ERegistryError(QStringLiteral("Value '%1' does not exist in key '%2'.").arg(name, registry.CurrentPath()));
}

[[noreturn]] void RaiseType(const TKRegistry& registry, const QString& name, const QString& text, const char* type)
{
  throw ERegistryError(QStringLiteral("Value '%1' of key '%2' is not a valid %3: '%4'.")
                         .arg(name, registry.CurrentPath(), QLatin1String(type), text));
}
} // namespace

bool TKRegistry::ReadBool(const QString& name) const
{
  QString text;
  if (!TryRaw(name, text))
    RaiseMissing(*this, name);
  bool value = false;
  if (!TryParseBool(text, value))
    RaiseType(*this, name, text, "Boolean");
  return value;
}

int TKRegistry::ReadInteger(const QString& name) const
{
  QString text;
  if (!TryRaw(name, text))
    RaiseMissing(*this, name);
  int value = 0;
  if (!TryStrToInt(TrimText(text), value))
    RaiseType(*this, name, text, "integer");
  return value;
}

double TKRegistry::ReadFloat(const QString& name) const
{
  QString text;
  if (!TryRaw(name, text))
    RaiseMissing(*this, name);
  double value = 0;
  // The decimal point is fixed, matching what WriteFloat stores whatever the user's locale.
  if (!TryStrToFloat(TrimText(text), value, u'.'))
    RaiseType(*this, name, text, "real number");
  return value;
}

QString TKRegistry::ReadString(const QString& name) const
{
  QString text;
  if (!TryRaw(name, text))
    RaiseMissing(*this, name);
  return text;
}

// The default also covers a closed key and an invalid name, not just a missing or malformed value.
bool TKRegistry::ReadBoolDef(const QString& name, bool defaultValue) const
{
  try
  {
    return ReadBool(name);
  }
  catch (const ERegistryError&)
  {
    return defaultValue;
  }
}

double TKRegistry::ReadFloatDef(const QString& name, double defaultValue) const
{
  try
  {
    return ReadFloat(name);
  }
  catch (const ERegistryError&)
  {
    return defaultValue;
  }
}

int TKRegistry::ReadIntegerDef(const QString& name, int defaultValue) const
{
  try
  {
    return ReadInteger(name);
  }
  catch (const ERegistryError&)
  {
    return defaultValue;
  }
}

QString TKRegistry::ReadStringDef(const QString& name, const QString& defaultValue) const
{
  try
  {
    return ReadString(name);
  }
  catch (const ERegistryError&)
  {
    return defaultValue;
  }
}

void TKRegistry::RequireWritable(const QString& name) const
{
  if (!FHasKey)
    throw ERegistryError(QStringLiteral("No registry key is open to write value '%1'.").arg(name));
  if (FReadOnly)
    throw ERegistryError(
      QStringLiteral("Registry key '%1' is open read-only; value '%2' is not written.").arg(CurrentPath(), name));
}

void TKRegistry::WriteBool(const QString& name, bool value)
{
  WriteInteger(name, value ? 1 : 0);
}

void TKRegistry::WriteInteger(const QString& name, int value)
{
  RequireWritable(name);
  FSettings->setValue(ValuePath(name), QString::number(value));
}

void TKRegistry::WriteFloat(const QString& name, double value)
{
  RequireWritable(name);
  // The shortest form that reads back as the same double, so 0.1 is stored as "0.1".
  FSettings->setValue(ValuePath(name), QString::number(value, 'g', QLocale::FloatingPointShortest));
}

void TKRegistry::WriteString(const QString& name, const QString& value)
{
  RequireWritable(name);
  FSettings->setValue(ValuePath(name), value);
}

bool TKRegistry::DeleteValue(const QString& name)
{
  RequireWritable(name);
  const QString path = ValuePath(name);
  // Stops a name that only a subkey carries from reaching remove, which deletes everything beneath
  // the path.
  if (!FSettings->contains(path))
    return false;
  FSettings->remove(path);
  return true;
}

// The only sync that reports failure; CloseKey and the destructor ignore the status. Call it while
// the object still exists when the caller must know that the values reached the file.
void TKRegistry::Flush()
{
  FSettings->sync();
  if (FSettings->status() != QSettings::NoError)
    throw ERegistryError(QStringLiteral("The settings file %1 cannot be written.").arg(FSettings->fileName()));
}
