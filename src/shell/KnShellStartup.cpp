#include "KnShellStartup.h"

#include "KnProjectSettings.h"
#include "KnStartup.h"

void AddShellStartup(TKStartupSequence& sequence)
{
  sequence.Add(QStringLiteral("KnProjectSettings"), &CreateGlobalProjectSettings, &FreeGlobalProjectSettings);
}
