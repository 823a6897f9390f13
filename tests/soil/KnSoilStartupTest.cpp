/*
 * Checks that the soil units start without error when added after the foundation.
 */
#include "KnSoilStartup.h"
#include "KnStartup.h"

#include <gtest/gtest.h>

TEST(KnSoilStartup, RunsAfterTheFoundation)
{
  TKStartupSequence sequence;
  AddFoundationStartup(sequence);
  AddSoilStartup(sequence);
  EXPECT_NO_THROW(sequence.Initialize());
}
