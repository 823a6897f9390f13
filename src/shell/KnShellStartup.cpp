#include "KnShellStartup.h"

#include "KnPrintReport.h"
#include "KnProjectSettings.h"
#include "KnStartup.h"

void AddShellStartup(TKStartupSequence& sequence)
{
  sequence.Add(QStringLiteral("KnProjectSettings"), &CreateGlobalProjectSettings, &FreeGlobalProjectSettings);
  sequence.Add(QStringLiteral("KnPrintReport"), &CreateGlobalPrintReport, &FreeGlobalPrintReport);
}
