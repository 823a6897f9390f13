#include "KnShellStartup.h"

#include "KnManual.h"
#include "KnStartup.h"
#include "KnVerificationReport.h"

void AddShellStartup(TKStartupSequence& sequence)
{
  sequence.Add(QStringLiteral("KnManual"), [] { CreateGlobalManual(); }, &FreeGlobalManual);
  sequence.Add(QStringLiteral("KnVerificationReport"), [] { CreateGlobalVerificationReport(); },
               &FreeGlobalVerificationReport);
}
