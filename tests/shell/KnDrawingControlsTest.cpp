/*
 * Checks that the shell start-up registers the frame and graph controls, and that the styling
 * helpers give them the expected fonts and colours. The start-up test works on a component table
 * of its own and compares the state before, during and after a TKStartupSequence; the other tests
 * style a control and read its properties back.
 */
#include "KnDrawColors.h"
#include "KnDrawingControls.h"
#include "KnShellStartup.h"
#include "KnStartup.h"
#include "KnTestUtils.h"
#include "KnUIFrameCtrl.h"
#include "KnUIGraphCtrl.h"
#include "KnWinUtils.h"

#include <QPalette>
#include <gtest/gtest.h>

TEST(KnDrawingControls, TheShellStartUpMakesBothControlsInstalled)
{
  TKTestLanguageScope english;
  TKTestComponentTableScope table;
  // Turns the outcome into text: empty when the check passes, otherwise the message of the
  // EOCXError.
  const auto message = [] {
    try
    {
      CheckActiveXControls();
      return QString();
    }
    catch (const EOCXError& e)
    {
      return e.Message();
    }
  };
  EXPECT_EQ(message(), QStringLiteral("UIFrame control not installed"));
  {
    TKStartupSequence startup;
    AddShellStartup(startup);
    startup.Initialize();
    EXPECT_EQ(CheckActiveXControls(), 1);
    EXPECT_EQ(GetFrameControlVersion(), QStringLiteral("1.3.6.2"));
    EXPECT_EQ(GetGraphControlVersion(), QStringLiteral("1.3.4.1"));
  }
  // Leaving the block destroyed the start-up sequence, and that must take the registrations away
  // again.
  EXPECT_EQ(message(), QStringLiteral("UIFrame control not installed"));
}

TEST(KnDrawingControls, TheFrameStyleWritesTheCellsInArialTenPoints)
{
  TUIFrameCtrl frame;
  ApplyFrameControlStyle(frame);
  EXPECT_TRUE(frame.StyleFlag());
  for (const QFont& font : {frame.TextFont(), frame.TextFontObject()})
  {
    EXPECT_EQ(font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(font.pointSize(), 10);
    EXPECT_FALSE(font.bold());
    EXPECT_FALSE(font.italic());
  }
}

TEST(KnDrawingControls, HouseColoursComeFromThePaletteAndTheDrawingArea)
{
  TUIGraphCtrl graph;
  QPalette palette;
  palette.setColor(QPalette::Active, QPalette::Base, QColor(0x10, 0x20, 0x30));
  palette.setColor(QPalette::Active, QPalette::Text, QColor(0x40, 0x50, 0x60));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x80, 0x90));
  palette.setColor(QPalette::Active, QPalette::Button, QColor(0xA0, 0xB0, 0xC0));
  palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(0xD0, 0xE0, 0xF0));
  graph.setPalette(palette);
  ApplyGraphControlSystemColors(graph);
  // Control colours are stored as 0x00BBGGRR, so red 0x10, green 0x20, blue 0x30 reads as
  // 0x302010.
  EXPECT_EQ(graph.ColorCanvasBackground(), 0x302010u);
  EXPECT_EQ(graph.ColorCanvasForeground(), 0x605040u);
  EXPECT_EQ(graph.ColorCanvasBorder(), 0x605040u);
  // The grid takes the disabled text colour, while the canvas border shares the active text colour
  // with the foreground.
  EXPECT_EQ(graph.ColorGrid(), 0x908070u);
  EXPECT_EQ(graph.ColorRulerBackground(), 0xC0B0A0u);
  EXPECT_EQ(graph.ColorRulerForeground(), 0xF0E0D0u);

  ApplyDrawingAreaColors(graph);
  EXPECT_EQ(ToQColor(graph.ColorGrid()), QColor(0x80, 0x80, 0xFF));
  EXPECT_EQ(ToQColor(graph.ColorCanvasBackground()), QColor(0xFA, 0xFF, 0xE6));
  EXPECT_EQ(ToTColor(QColor(0xFA, 0xFF, 0xE6)), 0xE6FFFAu);
}
