// The program entry: creates the application, runs the start-up sequence and the main window.

#include "KnApplication.h"
#include "KnCommandLine.h"
#include "KnDatabaseStartup.h"
#include "KnErrors.h"
#include "KnFoundationWidgetsStartup.h"
#include "KnShellStartup.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "LithovaVersion.h"

#include <cstdio>

int main(int argc, char* argv[])
{
  // The switches are read from the arguments as given, before any window exists.
  CaptureCommandLine(argc, argv);
  TKApplication app(argc, argv);
  TKApplication::setApplicationName(QStringLiteral(LITHOVA_PRODUCT_NAME));
  TKApplication::setApplicationVersion(QStringLiteral(LITHOVA_FILE_VERSION));

  try
  {
    TKStartupSequence startup;
    AddFoundationStartup(startup);
    AddFoundationWidgetsStartup(startup);
    AddSoilStartup(startup);
    AddDatabaseStartup(startup);
    AddShellStartup(startup);
    startup.Initialize();

    // The main window is not built yet: say so instead of pretending to run.
    std::printf("%s %s: the program's libraries start up, but the main window is not built yet;\n"
                "there is no project window to show.\n",
                LITHOVA_PRODUCT_NAME, LITHOVA_FILE_VERSION);
    startup.Finalize();
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "Exception(%s): %s\n", qPrintable(ExceptionClassName(e)), qPrintable(ExceptionMessage(e)));
    return 1;
  }
  return 0;
}
