#pragma once
// Points the registry's two ini files at a fresh temporary folder for one test, and lets the
// test prepare the machine's settings that the program itself never writes.

#include "KnRegistry.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

class TKTestRegistryScope
{
public:
  TKTestRegistryScope()
  {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, FDir.filePath(QStringLiteral("machine")));
  }

  bool IsValid() const { return FDir.isValid(); }
  QString Path(const QString& name) const { return FDir.filePath(name); }

  // Writes a value below the machine's root (as an installer would) or the user's.
  static void SetValue(TKRegistryRoot root, const QString& key, const QString& name, const QVariant& value)
  {
    QSettings settings(QSettings::IniFormat,
                       root == TKRegistryRoot::LocalMachine ? QSettings::SystemScope : QSettings::UserScope,
                       QStringLiteral("Varnholt"), QStringLiteral("Registry"));
    settings.setFallbacksEnabled(false);
    QString group = key;
    group.replace(u'\\', u'/');
    settings.setValue(group + u'/' + name, value);
    settings.sync();
  }

private:
  QTemporaryDir FDir;
};
