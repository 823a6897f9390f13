#include "KnGeometryStartup.h"

#include "KnGeometry.h"
#include "KnGeometryParameters.h"
#include "KnGeometrySettings.h"
#include "KnGeometryTitles.h"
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

  // --- Project titles of geometry files (KnGeometryTitles): a plain holder until the program
  // connects its project settings ---
  sequence.Add(QStringLiteral("KnGeometryTitles"), CreateGlobalGeometryTitles, FreeGlobalGeometryTitles);

  // --- The program's geometry (KnGeometry) ---
  sequence.Add(QStringLiteral("KnGeometry"), CreateGlobalGeometry, FreeGlobalGeometry);

  // --- View settings of geometry views (KnGeometrySettings): the defaults; nothing is loaded
  // here ---
  sequence.Add(QStringLiteral("KnGeometrySettings"), CreateGlobalGeometrySettings, FreeGlobalGeometrySettings);
}
