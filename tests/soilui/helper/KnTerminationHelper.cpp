// A program for the termination tests that ends as the program does: the application object
// with its termination signals, the project's soils read again and again until a signal
// arrives, and at the end the database closed, the engine stopped on the main thread and the
// process ended by the signal.
//
//   lithova_termination_helper loop|busy <file>
//
// "loop" reads the project once per turn of the event loop; "busy" reads it over and over
// without returning to the loop, as a main thread stuck in a long read. It prints "reading"
// once the project is open and read once.

#include "KnApplication.h"
#include "KnFirebirdClient.h"
#include "KnSoilDataModule.h"
#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnStressCurveList.h"

#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TKApplication app(argc, argv);
  app.InstallTerminationSignals();
  const QStringList args = TKApplication::arguments();
  if (args.size() != 3 || (args[1] != QLatin1String("loop") && args[1] != QLatin1String("busy")))
  {
    std::fprintf(stdout, "error usage: loop|busy <file>\n");
    return 2;
  }
  const bool busy = args[1] == QLatin1String("busy");
  int exitCode = 0;
  TKStartupSequence startup;
  try
  {
    AddFoundationStartup(startup);
    AddSoilStartup(startup);
    startup.Initialize();
    {
      TKSoilDataModule module;
      module.OpenDatabase(args[2]);
      TKSoilDefinition definition;
      definition.AddModule(SoilModuleAll);
      TKSoilList soils;
      soils.SetDefinition(&definition);
      TKStressCurveList curves;
      TSoilModuleSet selection = AllSoilModules;
      const auto read = [&] { module.ReadProject(soils, curves, selection); };
      read();
      std::fprintf(stdout, "reading %d\n", soils.Count());
      std::fflush(stdout);
      QTimer turn;
      QObject::connect(&turn, &QTimer::timeout, &app, [&] {
        RunGuarded([&] {
          for (bool again = true; again && !app.Terminated(); again = busy)
            read();
        });
      });
      turn.start(0);
      exitCode = app.Run();
      module.Disconnect();
    }
    startup.Finalize();
  }
  catch (const std::exception& e)
  {
    std::fprintf(stdout, "error %s\n", e.what());
    startup.Finalize();
    exitCode = 1;
  }
  ShutdownFirebirdClient(3000);
  if (const int sig = TKApplication::TerminationSignal())
    TKApplication::EndBySignal(sig);
  return exitCode;
}
