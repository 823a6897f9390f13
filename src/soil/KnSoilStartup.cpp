#include "KnSoilStartup.h"

#include "KnSoilDefinition.h"
#include "KnSoilParameters.h"
#include "KnStartup.h"

void AddSoilStartup(TKStartupSequence& sequence)
{
  // Each unit of the soil data model adds its step here, in dependency order.
  (void)sequence;

  // --- Soil parameter catalogue (KnSoilParameters), first: everything else reads it ---
  sequence.Add(QStringLiteral("KnSoilParameters"), CreateGlobalSoilParameters, FreeGlobalSoilParameters);

  // --- Soil models and the global soil definition (KnSoilDefinition), after the catalogue ---
  sequence.Add(QStringLiteral("KnSoilDefinition"), CreateGlobalSoilDefinition, FreeGlobalSoilDefinition);
}
