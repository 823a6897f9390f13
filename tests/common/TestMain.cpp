// Test main. Headless suites get a core application only, so they prove their libraries
// need no display; widget suites (built with LITHOVA_WIDGET_TESTS) get the program's
// application object on the offscreen platform unless the environment says otherwise, and
// a modal runner that cancels every dialog no test has scripted: no test waits in exec().

#include <gtest/gtest.h>

#ifdef LITHOVA_WIDGET_TESTS
#include "KnApplication.h"
#include "KnModalRunner.h"

#include <QFile>
#include <QTemporaryDir>
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
#ifdef LITHOVA_WIDGET_TESTS
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // A home of their own: what the program makes there (a documents folder for printouts, ...)
  // never lands in the real one.
  QTemporaryDir home;
  if (home.isValid())
  {
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
  }
  TKApplication app(argc, argv);
  TKScriptedModalRunner cancelUnscripted;
  TKModalRunnerGuard runner(&cancelUnscripted);
#else
  QCoreApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
