#include "KnGeometryStartup.h"

#include "KnGeometryParameters.h"
#include "KnStartup.h"

void AddGeometryStartup(TKStartupSequence& sequence)
{
  // --- Geometry parameter catalogue (KnGeometryParameters), first: boundaries take their
  // layer defaults from it ---
  sequence.Add(QStringLiteral("KnGeometryParameters"), CreateGlobalGeometryParameters,
               FreeGlobalGeometryParameters);
}
