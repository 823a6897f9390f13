/*
 * Chooses the text rows for an axis message and returns them in the requested language.
 * AxisMessageLines picks the rows by message, axis and label direction, and Lines reads each one
 * in the order listed, so the order in the braces is the order of the lines.
 */
#include "UIChartStrings.h"

#include <initializer_list>

namespace
{
QStringList Lines(std::initializer_list<const TSL*> rows, int language)
{
  QStringList lines;
  for (const TSL* row : rows)
    lines << row->Text(language);
  return lines;
}
} // namespace

QStringList AxisMessageLines(TChartAxisMessage message, bool isX, bool horizontalLabels, int language)
{
  switch (message)
  {
  case TChartAxisMessage::InvalidScale:
    if (isX)
      return Lines({&SChartInvalidScaleX}, language);
    return horizontalLabels ? Lines({&SChartInvalidY, &SChartScaleY}, language)
                            : Lines({&SChartInvalidScaleY}, language);
  case TChartAxisMessage::InvalidDateTime:
    if (isX)
      return Lines({&SChartInvalidDateTimeX}, language);
    return horizontalLabels
             ? Lines({&SChartInvalidDateTimeLine1, &SChartInvalidDateTimeLine2, &SChartInvalidDateTimeLine3}, language)
             : Lines({&SChartInvalidDateTimeY}, language);
  case TChartAxisMessage::DateTimeBelowOneSecond:
    if (isX)
      return Lines({&SChartTickBelowSecondX}, language);
    return horizontalLabels ? Lines({&SChartTickBelowSecondLine1, &SChartTickBelowSecondLine2,
                                     &SChartTickBelowSecondLine3, &SChartTickBelowSecondLine4},
                                    language)
                            : Lines({&SChartTickBelowSecondY}, language);
  // A message without a case above gives an empty list, so a caller that loops over the lines
  // writes nothing.
  default:
    return {};
  }
}
