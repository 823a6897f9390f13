#include "KnShellStartup.h"

#include "KnStartup.h"

void AddShellStartup(TKStartupSequence& sequence)
{
  Q_UNUSED(sequence);
}
