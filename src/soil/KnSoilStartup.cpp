#include "KnSoilStartup.h"

#include "KnSoilDefinition.h"
#include "KnStartup.h"

void AddSoilStartup(TKStartupSequence& sequence)
{
  // Each unit of the soil data model adds its step here, in dependency order.
  (void)sequence;

  // --- Soil models and the global soil definition (KnSoilDefinition), after the catalogue ---
  sequence.Add(QStringLiteral("KnSoilDefinition"), CreateGlobalSoilDefinition, FreeGlobalSoilDefinition);
}
