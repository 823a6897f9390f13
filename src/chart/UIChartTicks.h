#pragma once
// Where an axis's ticks fall and what their labels say: tick spacing, axis extension, and one
// tick generator per axis kind (linear, logarithmic, square-root, time, date-time). The
// painters only draw what the generators return; the silent pass records it in the tick
// table that the grid reads.
//
// Every run of ticks is computed as first + i x step, ends when a step no longer changes the
// value, and stops at ChartMaxTicksPerAxis values, so no range can make a pass endless.

#include "UIChartTypes.h"

#include <QLocale>
#include <QString>
#include <array>
#include <vector>

// The most tick values one axis produces in one pass.
inline constexpr int ChartMaxTicksPerAxis = 10000;
// The tick table of an axis records at most this many ticks.
inline constexpr int ChartTickTableSize = 250;

struct TChartTick
{
  double Value = 0.0;
  bool Minor = false;
  QString Label;
  // Second line of a sub-day date-time tick.
  QString DateLine;
  // Drawn without the overlap check (labels of a reversed logarithmic axis).
  bool Forced = false;
};

// What an axis shows instead of ticks.
enum class TChartAxisMessage
{
  None,
  InvalidScale,
  InvalidDateTime,
  DateTimeBelowOneSecond
};

struct TChartAxisTicks
{
  std::vector<TChartTick> Ticks;
  TChartAxisMessage Message = TChartAxisMessage::None;
  // Values the painting writes back to TickXDistance/TickYDistance and DecPlaceX/DecPlaceY.
  bool HasTickDistance = false;
  double TickDistance = 0.0;
  bool HasDecPlace = false;
  int DecPlace = 0;
};

// The ticks of one axis recorded for the grid: value and minor flag, at most 250.
class TChartTickTable
{
public:
  struct TEntry
  {
    double Value = 0.0;
    bool Minor = false;
  };

  void Clear() { FCount = 0; }
  // Ignored when the table is full.
  void Add(double value, bool minor);
  void AddAll(const TChartAxisTicks& ticks);
  int Count() const { return FCount; }
  const TEntry& operator[](int index) const { return FEntries[size_t(index)]; }

private:
  std::array<TEntry, ChartTickTableSize> FEntries{};
  int FCount = 0;
};

// Visits value_i = first + i x step for i = 0, 1, ... while Visit(value) returns true; stops
// at ChartMaxTicksPerAxis values or when a step no longer changes the value.
template <class TVisit>
void ForEachStep(double first, double step, TVisit visit)
{
  double previous = first;
  for (int i = 0; i < ChartMaxTicksPerAxis; ++i)
  {
    const double value = first + i * step;
    if (i > 0 && value == previous)
      return;
    previous = value;
    if (!visit(value))
      return;
  }
}

// The largest 1-2-5 number not above Q (> 0); Mantissa receives 1, 2 or 5.
double OneTwoFiveStep(double q, int& mantissa);
// floor(log10(value)), where a logarithm less than 1e-12 below an integer counts as it.
int FloorLog10(double value);

// Tick spacing for N ticks at least: Distance (in/out; kept when not automatic, then given
// the axis direction's sign), the first tick at or after Low and the last at or beyond High.
void CalcTicks(int n, double low, double high, bool autoDistance, double& distance, double& first,
               double& last, int& subdivisions);

// The root ticks of a square-root axis: roots RLo .. RHi in steps of Step (>= 1), Dir the
// direction of the axis.
struct TChartRootTicks
{
  double RLo = 0.0;
  double RHi = 0.0;
  double Step = 1.0;
  int Dir = 1;
};
TChartRootTicks CalcRootTicks(int minTick, double low, double high);

// Widens Low..High to whole ticks of the scale and fills the extension record (its Distance
// is the fixed tick distance on entry).
void ExtendAxis(TAxisScale scale, double& low, double& high, bool autoDistance, int n, TAxisExtension& extension);

// Everything a tick generator needs besides the axis settings.
struct TChartTickContext
{
  bool IsX = true;
  // The extension record when the axis is drawn extended.
  const TAxisExtension* Extension = nullptr;
  QChar DecimalSeparator = u'.';
  // Month names of date labels.
  QLocale Locale = QLocale::system();
};

// The ticks of one axis by its label type and scale. An invalid axis gets its message.
TChartAxisTicks GenerateAxisTicks(const TChartAxisSettings& axis, const TDTLabelFormat& format,
                                  const TChartTickContext& context);

// The generators by axis kind. TimeTicks returns false, leaving Result alone, when time
// labelling is refused (the axis is then labelled as a numeric one).
void LinearTicks(const TChartAxisSettings& axis, const TChartTickContext& context, TChartAxisTicks& result);
void LogTicks(const TChartAxisSettings& axis, const TChartTickContext& context, TChartAxisTicks& result);
void RootTicks(const TChartAxisSettings& axis, const TChartTickContext& context, TChartAxisTicks& result);
bool TimeTicks(const TChartAxisSettings& axis, const TDTLabelFormat& format, const TChartTickContext& context,
               TChartAxisTicks& result);
void DateTimeTicks(const TChartAxisSettings& axis, const TDTLabelFormat& format, const TChartTickContext& context,
                   TChartAxisTicks& result);
