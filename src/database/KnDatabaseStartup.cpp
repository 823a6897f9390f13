#include "KnDatabaseStartup.h"

#include "KnSoilDataModule.h"
#include "KnStartup.h"

void AddDatabaseStartup(TKStartupSequence& sequence)
{
  // Each unit of the soil database adds its step here, in dependency order.
  (void)sequence;
  // --- soil data module (KnSoilDataModule) ---
  // The product main window creates the module when it starts; at the end of the program
  // the module is freed here at the latest.
  sequence.Add(QStringLiteral("GlobalSoilDataModule"), [] {}, [] { FreeGlobalSoilDataModule(); });
}
