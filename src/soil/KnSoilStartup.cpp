#include "KnSoilStartup.h"

#include "KnStartup.h"

void AddSoilStartup(TKStartupSequence& sequence)
{
  // Each unit of the soil data model adds its step here, in dependency order.
  (void)sequence;
}
