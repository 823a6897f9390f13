/*
 * Connects the geometry's titles to the project settings and checks that a title written on either
 * side is read on the other. Both globals must exist before they are connected, and they are freed
 * after the disconnect.
 */
#include "KnGeometryTitlesAdapter.h"
#include "KnProjectSettings.h"
#include "KnRegistryTestScope.h"

#include <gtest/gtest.h>

TEST(GeometryTitles, TheGeometryReadsAndWritesTheProjectsTitleBlock)
{
  TKTestRegistryScope registry;
  CreateGlobalProjectSettings();
  CreateGlobalGeometryTitles();
  ConnectGeometryTitlesToProjectSettings();
  GlobalGeometryTitles().SetTitle(1, QStringLiteral("Dike ring 14"));
  GlobalProjectSettings().Title3 = QStringLiteral("Section B");
  EXPECT_EQ(GlobalProjectSettings().Title1, QStringLiteral("Dike ring 14"));
  EXPECT_EQ(GlobalGeometryTitles().Title(3), QStringLiteral("Section B"));
  // Titles run from 1 to 3; writing number 4 is ignored and reading it gives an empty text.
  GlobalGeometryTitles().SetTitle(4, QStringLiteral("nowhere"));
  EXPECT_TRUE(GlobalGeometryTitles().Title(4).isEmpty());

  // Once disconnected the geometry keeps titles of its own again.
  DisconnectGeometryTitlesFromProjectSettings();
  GlobalGeometryTitles().SetTitle(1, QStringLiteral("Other"));
  EXPECT_EQ(GlobalProjectSettings().Title1, QStringLiteral("Dike ring 14"));
  FreeGlobalGeometryTitles();
  FreeGlobalProjectSettings();
}
