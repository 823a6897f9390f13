// The program entry: the application, the ordered start-up of every subsystem, the main
// window, the event loop, and the shut-down in reverse. A batch run's exit code is the
// program's. A termination signal ends the event loop like any other end of the program;
// once everything is closed and the database engine stopped, the process ends by that
// signal.

#include "KnApplication.h"
#include "KnCommandLine.h"
#include "KnDatabaseStartup.h"
#include "KnErrors.h"
#include "KnFirebirdClient.h"
#include "KnFoundationWidgetsStartup.h"
#include "KnGeometryStartup.h"
#include "KnGeometryTitlesAdapter.h"
#include "KnMessageDialog.h"
#include "KnShellStartup.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "LithovaVersion.h"
#include "LvMainForm.h"

#include <csignal>
#include <cstdio>
#include <memory>

namespace
{
// Well inside the time that a termination signal leaves the program to end in order.
constexpr int EngineShutdownTimeoutMs = 3000;

bool HasDisplay()
{
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
} // namespace

int main(int argc, char* argv[])
{
  // A write beyond the file-size limit fails as a write (and is reported as one) instead of
  // ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // The switches are read from the arguments as given, before any window exists.
  CaptureCommandLine(argc, argv);
  ApplyBatchSwitch();
  if (!HasDisplay())
  {
    // A batch run shows nothing and may run where no desktop is; anything else needs one.
    if (!ShowMainWindowOnStart())
      qputenv("QT_QPA_PLATFORM", "offscreen");
    else
    {
      std::fprintf(stderr, "%s: no display to show the program on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n",
                   LITHOVA_PRODUCT_NAME);
      return 1;
    }
  }
  TKApplication app(argc, argv);
  TKApplication::setApplicationName(QStringLiteral(LITHOVA_PRODUCT_NAME));
  // No display name: the platform would append it to every window title, and the main
  // window's title already begins with the product's name.
  TKApplication::setApplicationVersion(QStringLiteral(LITHOVA_FILE_VERSION));

  app.InstallTerminationSignals();

  int exitCode = 0;
  TKStartupSequence startup;
  try
  {
    AddFoundationStartup(startup);
    AddFoundationWidgetsStartup(startup);
    AddSoilStartup(startup);
    AddDatabaseStartup(startup);
    AddShellStartup(startup);
    AddGeometryStartup(startup);
    startup.Add(QStringLiteral("KnGeometryTitlesAdapter"), &ConnectGeometryTitlesToProjectSettings,
                &DisconnectGeometryTitlesFromProjectSettings);
    startup.Initialize();
    {
      std::unique_ptr<TLVMainForm> mainForm(TKForm::CreateForm<TLVMainForm>());
      SetApplicationMainWindow(mainForm.get());
      if (!app.Terminated() && ShowMainWindowOnStart())
        mainForm->show();
      exitCode = app.Run();
      SetApplicationMainWindow(nullptr);
    }
    startup.Finalize();
  }
  catch (const std::exception& e)
  {
    std::fprintf(stderr, "Exception(%s): %s\n", qPrintable(ExceptionClassName(e)), qPrintable(ExceptionMessage(e)));
    startup.Finalize();
    exitCode = 1;
  }
  // Here, on the main thread with every connection closed, rather than in the client
  // library's exit handler.
  ShutdownFirebirdClient(EngineShutdownTimeoutMs);
  if (const int sig = TKApplication::TerminationSignal())
    TKApplication::EndBySignal(sig);
  return exitCode;
}
