#include "KnShellStartup.h"

#include "KnDrawingControls.h"
#include "KnManual.h"
#include "KnPrintReport.h"
#include "KnProjectSettings.h"
#include "KnSplashScreen.h"
#include "KnStartup.h"
#include "KnSupportReport.h"
#include "KnVerificationReport.h"

void AddShellStartup(TKStartupSequence& sequence)
{
  sequence.Add(QStringLiteral("KnDrawingControls"), &RegisterDrawingControls, &UnregisterDrawingControls);
  sequence.Add(QStringLiteral("KnManual"), [] { CreateGlobalManual(); }, &FreeGlobalManual);
  sequence.Add(QStringLiteral("KnVerificationReport"), [] { CreateGlobalVerificationReport(); },
               &FreeGlobalVerificationReport);
  sequence.Add(QStringLiteral("KnProjectSettings"), &CreateGlobalProjectSettings, &FreeGlobalProjectSettings);
  sequence.Add(QStringLiteral("KnPrintReport"), &CreateGlobalPrintReport, &FreeGlobalPrintReport);
  sequence.Add(QStringLiteral("KnSupportReport"), &RegisterSupportSystemLibraries,
               &UnregisterSupportSystemLibraries);
  sequence.Add(QStringLiteral("KnSplashScreen"), &CreateGlobalSplashScreen, &FreeGlobalSplashScreen);
}
