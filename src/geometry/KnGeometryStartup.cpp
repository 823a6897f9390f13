#include "KnGeometryStartup.h"

#include "KnGeometryParameters.h"
#include "KnShapeList.h"
#include "KnStartup.h"

void AddGeometryStartup(TKStartupSequence& sequence)
{
  // --- Geometry parameter catalogue (KnGeometryParameters), first: boundaries take their
  // layer defaults from it ---
  sequence.Add(QStringLiteral("KnGeometryParameters"), CreateGlobalGeometryParameters,
               FreeGlobalGeometryParameters);

  // --- Symbol shapes (KnShapeList): the built-in shapes; the finaliser frees them, then the
  // list ---
  sequence.Add(QStringLiteral("KnShapeList"), CreateGlobalShapeList, FreeGlobalShapeList);
}
