#include "KnSoilStartup.h"

#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilParameters.h"
#include "KnStartup.h"
#include "KnStressCurveList.h"

void AddSoilStartup(TKStartupSequence& sequence)
{
  // Each unit of the soil data model adds its step here, in dependency order.
  (void)sequence;

  // --- Soil parameter catalogue (KnSoilParameters), first: everything else reads it ---
  sequence.Add(QStringLiteral("KnSoilParameters"), CreateGlobalSoilParameters, FreeGlobalSoilParameters);

  // --- Soil models and the global soil definition (KnSoilDefinition), after the catalogue ---
  sequence.Add(QStringLiteral("KnSoilDefinition"), CreateGlobalSoilDefinition, FreeGlobalSoilDefinition);

  // --- Global lists of stress tables and soils (KnStressCurveList, KnSoilList), after the
  // catalogue; their finalisers free the items first ---
  sequence.Add(QStringLiteral("KnStressCurveList"), CreateGlobalStressCurveList, FreeGlobalStressCurveList);
  sequence.Add(QStringLiteral("KnSoilList"), CreateGlobalSoilList, FreeGlobalSoilList);
}
