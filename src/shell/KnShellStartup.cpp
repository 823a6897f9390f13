#include "KnShellStartup.h"

#include "KnDrawingControls.h"
#include "KnStartup.h"

void AddShellStartup(TKStartupSequence& sequence)
{
  sequence.Add(QStringLiteral("KnDrawingControls"), &RegisterDrawingControls, &UnregisterDrawingControls);
}
