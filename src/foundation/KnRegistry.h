#pragma once
// The program's registry: keys and typed values below two roots, kept in ini files through
// QSettings. The current user's root lives in the user's configuration folder, the
// machine's root in the system configuration folder; the program only reads the machine's.
// Key paths are written as on the family's other systems ("Software\Varnholt\Lithova\Path");
// '\' and '/' both separate key names. Fallbacks between the roots are off.
//
// Tests point QSettings::setPath (IniFormat, UserScope / SystemScope) at a temporary folder.

#include "KnErrors.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

// Opening, reading or writing a key failed: no key open, a missing value read without a
// default, a value of the wrong type, or a write to a read-only key.
LITHOVA_DECLARE_ERROR(ERegistryError, EKError);

enum class TKRegistryRoot
{
  CurrentUser,
  LocalMachine,
};

// The settings file of a root: organisation "Varnholt", application "Registry".
QString RegistryFileName(TKRegistryRoot root);

class TKRegistry
{
public:
  explicit TKRegistry(TKRegistryRoot root = TKRegistryRoot::CurrentUser);
  virtual ~TKRegistry();
  TKRegistry(const TKRegistry&) = delete;
  TKRegistry& operator=(const TKRegistry&) = delete;

  TKRegistryRoot RootKey() const { return FRoot; }

  // Opens Key for reading and writing; a missing key is created when CanCreate (it appears
  // in the file with its first value). Always False below the machine's root, which the
  // program never writes.
  bool OpenKey(const QString& key, bool canCreate);
  // Opens an existing key for reading; False when it does not exist.
  bool OpenKeyReadOnly(const QString& key);
  void CloseKey();
  bool KeyExists(const QString& key) const;
  bool HasCurrentKey() const { return FHasKey; }
  bool IsReadOnly() const { return FReadOnly; }
  // The open key, '\'-separated; empty when none is open.
  QString CurrentPath() const;

  bool ValueExists(const QString& name) const;
  // Value names and sub-key names of the open key, as the settings file lists them.
  QStringList GetValueNames() const;
  QStringList GetKeyNames() const;

  // Strict reads: raise ERegistryError when no key is open, the value is missing or it does
  // not hold the type asked for.
  bool ReadBool(const QString& name) const;
  int ReadInteger(const QString& name) const;
  double ReadFloat(const QString& name) const;
  QString ReadString(const QString& name) const;

  // Reads with a default: the default when no key is open, the value is missing, or it is
  // of the wrong type. They never raise, so a damaged settings file cannot stop the program.
  bool ReadBoolDef(const QString& name, bool defaultValue) const;
  double ReadFloatDef(const QString& name, double defaultValue) const;
  int ReadIntegerDef(const QString& name, int defaultValue) const;
  QString ReadStringDef(const QString& name, const QString& defaultValue) const;

  // Writes raise ERegistryError when no key is open or the key is read-only. Booleans are
  // stored as 1 and 0, reals with '.' and round-trip precision.
  void WriteBool(const QString& name, bool value);
  void WriteInteger(const QString& name, int value);
  void WriteFloat(const QString& name, double value);
  void WriteString(const QString& name, const QString& value);
  bool DeleteValue(const QString& name);
  // Writes pending changes to the file; raises ERegistryError when the file cannot be written.
  void Flush();

private:
  QString ValuePath(const QString& name) const;
  bool TryRaw(const QString& name, QString& text) const;
  void RequireWritable(const QString& name) const;

  TKRegistryRoot FRoot;
  std::unique_ptr<QSettings> FSettings;
  QString FKey;  // '/'-separated group of the open key
  bool FHasKey = false;
  bool FReadOnly = true;
};

// The key paths of the program (product below "Software\Varnholt\").
QString ProductRegistryKey(const QString& productName, const QString& subKey);
inline const char* const RegistryVendorKey = "Software\\Varnholt";
