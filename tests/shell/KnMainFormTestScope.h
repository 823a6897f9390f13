#pragma once
// What a main window needs around it in a test: a registry of its own, a temporary current
// folder and the program's globals (application, program and project settings, help file).
// Made before the window and freed after it, in reverse order.

#include "KnGlobals.h"
#include "KnHelpFile.h"
#include "KnProgramSettings.h"
#include "KnProjectSettings.h"
#include "KnRegistryTestScope.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

class TKMainFormTestScope
{
public:
  TKMainFormTestScope() : FSavedCurrent(QDir::currentPath())
  {
    QDir::setCurrent(FDir.path());
    CreateAppGlobals();
    CreateGlobalProgramSettings();
    CreateGlobalProjectSettings();
    CreateGlobalHelpFileFor(FDir.filePath(QStringLiteral("nohelp")));
  }
  ~TKMainFormTestScope()
  {
    FreeGlobalHelpFile();
    FreeGlobalProjectSettings();
    FreeGlobalProgramSettings();
    FreeAppGlobals();
    QDir::setCurrent(FSavedCurrent);
  }
  TKMainFormTestScope(const TKMainFormTestScope&) = delete;
  TKMainFormTestScope& operator=(const TKMainFormTestScope&) = delete;

  // The temporary folder, current while the scope lasts.
  QString Folder() const { return FDir.path(); }
  QString Path(const QString& name) const { return FDir.filePath(name); }

private:
  TKTestRegistryScope FRegistry;
  QTemporaryDir FDir;
  QString FSavedCurrent;
};
