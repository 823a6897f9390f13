/*
 * Adds the shell's steps to the start-up sequence, each with a name, a function that sets
 * something up and, except for the page setup, one that takes it down again. The order of the
 * calls matters, as some steps build on what earlier ones have prepared.
 */
#include "KnShellStartup.h"

#include "KnDrawingControls.h"
#include "KnLogging.h"
#include "KnManual.h"
#include "KnPageSetup.h"
#include "KnPrintReport.h"
#include "KnProjectSettings.h"
#include "KnReportParameters.h"
#include "KnReportSettings.h"
#include "KnSetUp.h"
#include "KnSplashScreen.h"
#include "KnStartup.h"
#include "KnSupportReport.h"
#include "KnVerificationReport.h"

void AddShellStartup(TKStartupSequence& sequence)
{
  sequence.Add(QStringLiteral("KnDrawingControls"), &RegisterDrawingControls, &UnregisterDrawingControls);
  sequence.Add(QStringLiteral("KnSetUp"), &CreateGlobalSetUp, &FreeGlobalSetUp);
  sequence.Add(QStringLiteral("KnLogging"), &CreateGlobalLogging, &FreeGlobalLogging);
  // The lambda gives the sequence a callable without arguments.
  sequence.Add(QStringLiteral("KnManual"), [] { CreateGlobalManual(); }, &FreeGlobalManual);
  sequence.Add(QStringLiteral("KnVerificationReport"), [] { CreateGlobalVerificationReport(); },
               &FreeGlobalVerificationReport);
  sequence.Add(QStringLiteral("KnProjectSettings"), &CreateGlobalProjectSettings, &FreeGlobalProjectSettings);
  sequence.Add(QStringLiteral("KnReportParameters"), &CreateGlobalReportParameters, &FreeGlobalReportParameters);
  sequence.Add(QStringLiteral("KnReportSettings"), &CreateGlobalReportSettings, &FreeGlobalReportSettings);
  sequence.Add(QStringLiteral("KnPrintReport"), &CreateGlobalPrintReport, &FreeGlobalPrintReport);
  // After the printers are known (the foundation widgets' start-up).
  sequence.Add(QStringLiteral("KnPageSetup"), &InitPageSetupDefaults);
  sequence.Add(QStringLiteral("KnSupportReport"), &RegisterSupportSystemLibraries,
               &UnregisterSupportSystemLibraries);
  // Creating the splash screen also processes waiting events, so event handlers can run during
  // this step; standing last keeps the steps above ahead of it.
  sequence.Add(QStringLiteral("KnSplashScreen"), &CreateGlobalSplashScreen, &FreeGlobalSplashScreen);
}
