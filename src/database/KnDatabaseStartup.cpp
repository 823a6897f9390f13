#include "KnDatabaseStartup.h"

#include "KnStartup.h"

void AddDatabaseStartup(TKStartupSequence& sequence)
{
  // Each unit of the soil database adds its step here, in dependency order.
  (void)sequence;
}
