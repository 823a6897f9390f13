/*
 * Runs the startup sequence of the foundation as a program would and checks the program-wide
 * objects it creates. AddFoundationStartup only registers the steps, Initialize creates the
 * objects, and the end of the sequence's life frees them. The order of the steps matters because
 * later objects draw on earlier ones, such as the product name that AppGlobals shares with the
 * version information.
 */
#include "KnCompanyData.h"
#include "KnDllUtils.h"
#include "KnFileVersion.h"
#include "KnGlobals.h"
#include "KnHelpFile.h"
#include "KnLauncher.h"
#include "KnProgramSettings.h"
#include "KnRegistryTestScope.h"
#include "KnStartup.h"
#include "KnVersionInfo.h"

#include <gtest/gtest.h>

TEST(KnFoundationStartup, CreatesTheProgramWideObjectsInOrderAndFreesThem)
{
  // The checks below expect new, empty objects and their absence afterwards. Objects held by
  // another test would break both, so the test is skipped then.
  const bool hadTable = HasGlobalComponentVersions();
  const bool hadLauncher = HasGlobalLauncher();
  if (hadTable || hadLauncher || HasAppGlobals() || HasGlobalProgramSettings())
    GTEST_SKIP() << "another test keeps the foundation's objects alive";
  TKTestRegistryScope scope;
  {
    // The inner block ends the life of the sequence before that of the registry scope, so the
    // objects are still freed under the test's own registry.
    TKStartupSequence sequence;
    AddFoundationStartup(sequence);
    const QStringList names = sequence.Names();
    EXPECT_LT(names.indexOf(QStringLiteral("KnLanguageRepository")), names.indexOf(QStringLiteral("KnDllUtils")));
    EXPECT_LT(names.indexOf(QStringLiteral("KnVersionInfo")), names.indexOf(QStringLiteral("KnGlobals")));
    EXPECT_LT(names.indexOf(QStringLiteral("KnGlobals")), names.indexOf(QStringLiteral("KnProgramSettings")));
    sequence.Initialize();
    EXPECT_EQ(GlobalFileVersion().Count(), 0);
    EXPECT_EQ(AppGlobals().GetProductName(), GlobalVersionInfo().GetProductName());
    EXPECT_EQ(GlobalProgramSettings().InterfaceLanguageIndex(), 1);
    EXPECT_TRUE(HasGlobalHelpFile());
    EXPECT_TRUE(HasGlobalCompanyData());
    EXPECT_EQ(GlobalComponentVersions().Count(), 0);
  }
  // No explicit call was made to free the objects; leaving the block was enough. Asking for one of
  // them now throws instead of creating it again.
  EXPECT_FALSE(HasGlobalVersionInfo());
  EXPECT_FALSE(HasAppGlobals());
  EXPECT_FALSE(HasGlobalCompanyData());
  EXPECT_THROW(GlobalProgramSettings(), EKError);
}
