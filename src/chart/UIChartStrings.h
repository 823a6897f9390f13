#pragma once
// The chart's own user texts: the messages it paints in place of an unusable axis and the
// message of its one exception, each a five-language row. The chart reads a row in the slot
// of its own LanguageOutput; leading and trailing blanks belong to the texts.

#include "KnStrings.h"
#include "UIChartTicks.h"

#include <QStringList>

// Invalid Y axis: vertical labels, then the two lines of horizontal labels.
inline constexpr TSL SChartInvalidScaleY = {
  {" Incorrecte schaal ", " Invalid scale ", " Invalid scale ", " Invalid scale ", " Invalid scale "}};
inline constexpr TSL SChartInvalidY = {{" Incorrecte ", " Invalid ", " Invalid ", " Invalid ", " Invalid "}};
inline constexpr TSL SChartScaleY = {{" schaal ", " scale ", " scale ", " scale ", " scale "}};
// Y date-time range outside its limits: vertical labels, then three lines.
inline constexpr TSL SChartInvalidDateTimeY = {{"incorrecte datum-tijd schaal", "invalid DateTime scale",
                                                "invalid DateTime scale", "invalid DateTime scale",
                                                "invalid DateTime scale"}};
inline constexpr TSL SChartInvalidDateTimeLine1 = {{"incorrecte", "invalid", "invalid", "invalid", "invalid"}};
inline constexpr TSL SChartInvalidDateTimeLine2 = {{"datum-tijd", "DateTime", "DateTime", "DateTime", "DateTime"}};
inline constexpr TSL SChartInvalidDateTimeLine3 = {{"schaal", "scale", "scale", "scale", "scale"}};
// Y date-time tick distance of at most one second: vertical labels, then four lines.
inline constexpr TSL SChartTickBelowSecondY = {
  {"Datum-tijd verdeling is kleiner dan 1 sec", "Tick distance DateTime scale is below 1 sec",
   "Tick distance DateTime scale is below 1 sec", "Tick distance DateTime scale is below 1 sec",
   "Tick distance DateTime scale is below 1 sec"}};
inline constexpr TSL SChartTickBelowSecondLine1 = {
  {"Datum-tijd", "Tick distance", "Tick distance", "Tick distance", "Tick distance"}};
inline constexpr TSL SChartTickBelowSecondLine2 = {
  {"verdeling", "DateTime scale", "DateTime scale", "DateTime scale", "DateTime scale"}};
inline constexpr TSL SChartTickBelowSecondLine3 = {{"is kleiner dan", "is below", "is below", "is below", "is below"}};
inline constexpr TSL SChartTickBelowSecondLine4 = {{"1 sec", "1 sec", "1 sec", "1 sec", "1 sec"}};
// The X axis's messages, each on one line.
inline constexpr TSL SChartInvalidScaleX = {
  {" Incorrecte schaal ", " Invalid scale ", " Invalid scale ", " Invalid scale ", " Invalid scale "}};
inline constexpr TSL SChartInvalidDateTimeX = {{"incorrecte datum-tijd schaal", "invalid DateTime scale",
                                                "invalid DateTime scale", "invalid DateTime scale",
                                                "invalid DateTime scale"}};
inline constexpr TSL SChartTickBelowSecondX = {
  {"Datum-tijd verdeling is kleiner dan 1 sec", "Tick distance DateTime scale is below 1 sec",
   "Tick distance DateTime scale is below 1 sec", "Tick distance DateTime scale is below 1 sec",
   "Tick distance DateTime scale is below 1 sec"}};
// Widths that automatic rims reserve for date-time Y labels and for an invalid Y axis.
inline constexpr TSL SChartDateTimeLabelWidth = {
  {"Datum-tijd schaal", "DateTime scale", "DateTime scale", "DateTime scale", "DateTime scale"}};
inline constexpr TSL SChartInvalidWidth = {{" Incorrect ", " Invalid ", " Invalid ", " Invalid ", " Invalid "}};
// Message of EUIChartError from the GridStyle setter.
inline constexpr TSL SChartIllegalValue = {
  {"Illegale waarde", "Illegal value", "Illegal value", "Illegal value", "Illegal value"}};

// The lines an axis shows in place of its ticks, in the given language (English outside
// 0..4): the X axis writes one line; the Y axis one line when its labels are vertical (written
// at 90 degrees), else a few short ones.
QStringList AxisMessageLines(TChartAxisMessage message, bool isX, bool horizontalLabels, int language);
