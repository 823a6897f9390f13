/*
 * Checks the wording and the line breaks of the axis messages. Only a message for the Y axis
 * written horizontally is split into several short lines; the other combinations in the table give
 * one line.
 */
#include "UIChartStrings.h"

#include <gtest/gtest.h>

TEST(UIChartStrings, AxisMessagesComeInTheOutputLanguage)
{
  using M = TChartAxisMessage;
  struct Case
  {
    M message;
    bool isX;
    bool horizontal;
    int language;
    QStringList expected;
  };
  // The spaces around the words belong to the expected text, since the lists are compared exactly.
  // Language 0 is Dutch.
  const Case cases[] = {
    {M::InvalidScale, false, true, 0, {" Incorrecte ", " schaal "}},
    {M::InvalidScale, false, true, 1, {" Invalid ", " scale "}},
    {M::InvalidScale, false, false, 1, {" Invalid scale "}},
    {M::InvalidScale, true, true, 0, {" Incorrecte schaal "}},
    {M::InvalidDateTime, false, true, 1, {"invalid", "DateTime", "scale"}},
    {M::InvalidDateTime, true, true, 3, {"invalid DateTime scale"}},
    {M::DateTimeBelowOneSecond, false, true, 1, {"Tick distance", "DateTime scale", "is below", "1 sec"}},
    {M::DateTimeBelowOneSecond, false, false, 0, {"Datum-tijd verdeling is kleiner dan 1 sec"}},
    {M::InvalidScale, false, false, 9, {" Invalid scale "}}, // outside 0..4: English
    {M::None, true, true, 1, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AxisMessageLines(c.message, c.isX, c.horizontal, c.language), c.expected)
      << int(c.message) << " language " << c.language;
}
