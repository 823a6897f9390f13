/*
 * Works out where an axis gets its ticks and what their labels say. GenerateAxisTicks directs the
 * work: it picks a generator by label type and scale, and the generator walks candidate values
 * with ForEachStep and appends them through AddTick. CalcTicks and CalcRootTicks find the spacing,
 * and ExtendAxis uses the same two to widen a range to whole steps. The record it fills can come
 * back through the context, so that linear ticks use the stored step instead of working it out
 * again.
 */
#include "UIChartTicks.h"

#include "UIChartLabels.h"
#include "UIChartScale.h"

#include <algorithm>
#include <cmath>

namespace
{
// A count of values computed from a double, limited to the cap (NaN gives 0).
int CappedCount(double count)
{
  // The test is negated so that NaN, which fails every comparison, leaves here together with the
  // negative counts.
  if (!(count >= 0))
    return 0;
  // The cap is compared as a double before the cast, since converting a value beyond the range of
  // int is undefined.
  return count >= ChartMaxTicksPerAxis ? ChartMaxTicksPerAxis : int(count);
}

// Ticks beyond ChartMaxTicksPerAxis are dropped without notice, which bounds the result whatever
// range and step come in.
void AddTick(TChartAxisTicks& result, double value, bool minor, const QString& label = QString())
{
  if (int(result.Ticks.size()) >= ChartMaxTicksPerAxis)
    return;
  TChartTick tick;
  tick.Value = value;
  tick.Minor = minor;
  tick.Label = label;
  result.Ticks.push_back(tick);
}

QString NumberLabel(int decimals, int maxLength, double value, const TChartTickContext& context)
{
  // The cut holds the label to maxLength characters even if the formatter returns more.
  return FormatNumberLabel(1, decimals, maxLength, value, context.DecimalSeparator).left(maxLength);
}

// The linear ticks of Low..High: CalcTicks, or the extension record when extended.
void LinearTicksOfRange(const TChartAxisSettings& axis, const TChartTickContext& context, TChartAxisTicks& result)
{
  const double low = axis.RangeLo;
  const double high = axis.RangeHi;
  double distance = axis.TickAutoDistance ? 0.0 : axis.TickDistance;
  double first = low;
  double last = high;
  int subdivisions = 1;
  // The record describes a range that already ends on whole steps, so its low end is itself the
  // first tick and CalcTicks is not needed.
  if (context.Extension)
  {
    first = context.Extension->Lo;
    last = context.Extension->Hi;
    distance = context.Extension->Distance;
    subdivisions = context.Extension->Subdivisions;
  }
  else
    CalcTicks(axis.MinTick, low, high, axis.TickAutoDistance, distance, first, last, subdivisions);
  result.HasTickDistance = true;
  // The step is negative on a reversed axis; it is reported without its sign.
  result.TickDistance = std::fabs(distance);

  const int decimals = AutoDecimals(axis.DecPlace, axis.DecPlaceAuto, high, low);
  if (axis.DecPlaceAuto)
  {
    result.HasDecPlace = true;
    result.DecPlace = decimals;
  }

  // Multiplying a difference by dir makes positive mean "further along the axis", so one
  // comparison serves both directions. The tolerance of a thousandth of a step keeps a last tick
  // that rounding has put just past the high end.
  const int dir = high > low ? 1 : -1;
  const double tolerance = 0.001 * std::fabs(distance);
  std::vector<double> majors;
  ForEachStep(first, distance, [&](double value) {
    if (dir * (value - high) > tolerance)
      return false;
    majors.push_back(value);
    QString label;
    if (axis.LabelType != ftNoFigs)
    {
      // On a range wider than 100000 a value this small counts as zero and is written as a plain
      // 0, or 0.0 when the labels have decimals.
      if (std::fabs(value) < 0.001 && high - low > 100000)
        label = decimals > 0 ? QStringLiteral("0") + context.DecimalSeparator + u'0' : QStringLiteral("0");
      else
        label = NumberLabel(decimals, 10, value, context);
      label = ApplyInscript(label, axis.ScaleInscript);
    }
    AddTick(result, value, false, label);
    return true;
  });

  // The second test also protects the division below from a subdivision count of zero.
  if (!axis.ShortTicks || subdivisions < 1)
    return;
  const double minorDistance = distance / subdivisions;
  const double minorTolerance = 0.001 * std::fabs(minorDistance);
  // A minor tick within a thousandth of the range from a major one is left out: on 0..100 that is
  // 0.1.
  const double sameTick = 0.001 * std::fabs(high - low);
  size_t nearest = 0;
  // The walk starts one whole step before the first major tick to cover the stretch between the
  // low end and that tick. With low 3, first 5, step 5 and five subdivisions it starts at 0, skips
  // 0 to 2, adds 3 and 4, and finds 5 taken by a major tick.
  ForEachStep(first - distance, minorDistance, [&](double value) {
    if (dir * (value - high) > minorTolerance)
      return false;
    if (dir * (value - low) < 0)
      return true;
    // Majors run in the axis direction, as the minor values do.
    while (nearest + 1 < majors.size() && dir * (majors[nearest + 1] - value) <= sameTick)
      ++nearest;
    // Because nearest moves forward along with the value, looking at that major tick and the next
    // one is enough, and the whole list is passed through once. The std::min keeps the end inside
    // the list, also when there are no majors.
    const bool onMajor = std::any_of(majors.begin() + ptrdiff_t(nearest),
                                     majors.begin() + ptrdiff_t(std::min(nearest + 2, majors.size())),
                                     [&](double m) { return std::fabs(m - value) <= sameTick; });
    if (!onMajor)
      AddTick(result, value, true);
    return true;
  });
}
} // namespace

// --- Tick table ----------------------------------------------------------------------------

void TChartTickTable::Add(double value, bool minor)
{
  // A full table ignores further entries, so what was added first stays.
  if (FCount >= ChartTickTableSize)
    return;
  FEntries[size_t(FCount)] = {value, minor};
  ++FCount;
}

// Appends to what the table already holds. Values and the minor mark are taken over, labels are
// not.
void TChartTickTable::AddAll(const TChartAxisTicks& ticks)
{
  for (const TChartTick& tick : ticks.Ticks)
    Add(tick.Value, tick.Minor);
}

// --- Spacing -------------------------------------------------------------------------------

double OneTwoFiveStep(double q, int& mantissa)
{
  // The tolerance keeps 2 x 10^m and 5 x 10^m on their own mantissa despite rounding in log10.
  const double m = std::floor(std::log10(q) + 1e-9);
  // q must be positive. Dividing by its power of ten leaves a t of about 1 to 10, which is then
  // rounded down to 1, 2 or 5: q = 8.8 gives step 5, and q = 30 gives t = 3 and step 20.
  const double power = std::pow(10.0, m);
  const double t = q / power;
  if (t >= 5 * (1 - 1e-9))
    mantissa = 5;
  else if (t >= 2 * (1 - 1e-9))
    mantissa = 2;
  else
    mantissa = 1;
  return mantissa * power;
}

// The exponent of the decade that holds value. A logarithm that falls less than 1e-12 short of a
// whole number counts as that number, so a power of ten is not put one decade too low by rounding.
// Zero, negative and non-finite values give 0.
int FloorLog10(double value)
{
  const double l = std::log10(value);
  if (!std::isfinite(l))
    return 0;
  double k = std::floor(l);
  if (k + 1 - l < 1e-12)
    k += 1;
  return int(k); // |log10| of a finite positive double stays below 330
}

// Finds the step, the first multiple of it at or after low and the first at or after high, seen in
// the axis direction. With autoDistance off, distance is also an input; for differing ends it
// comes back with the sign of the direction. For 3..47 and n = 5 the wanted 8.8 becomes a step of
// 5, with first 5 and last 50.
void CalcTicks(int n, double low, double high, bool autoDistance, double& distance, double& first,
               double& last, int& subdivisions)
{
  const double dir = high > low ? 1.0 : -1.0;
  // Equal ends give a single position. This case must come before the divisions by the step, and a
  // fixed distance is left as it was passed.
  if (low == high)
  {
    first = low;
    last = low;
    subdivisions = 1;
    if (autoDistance)
      distance = 1.0;
    return;
  }
  const double span = std::fabs(high - low);
  if (autoDistance)
  {
    int mantissa = 1;
    distance = dir * OneTwoFiveStep(span / std::max(n, 1), mantissa);
    // A step of 2 is split into 4 and steps of 1 and 5 into 5, so that minor ticks fall on round
    // values: a step of 20 gets them every 5, a step of 50 every 10.
    subdivisions = mantissa == 2 ? 4 : 5;
  }
  else
  {
    distance = dir * std::fabs(distance);
    // With a fixed step the count follows from the number of steps in the range: 0..100 by 25
    // gives 4.
    subdivisions = std::max(1, CappedCount(std::nearbyint(span / std::fabs(distance))));
  }
  const double tolerance = 0.001 * std::fabs(distance);

  // Taking one step off the truncated quotient starts the search before low whatever the signs
  // are. For low -7 and step 5 it starts at -10 and stops at -5.
  first = (std::trunc(low / distance) - 1) * distance;
  ForEachStep(first, distance, [&](double value) {
    first = value;
    return dir * (low - value) > tolerance;
  });
  last = first;
  ForEachStep(first, distance, [&](double value) {
    last = value;
    return dir * (high - value) > tolerance;
  });
}

// Plans ticks at the squares of whole numbers, so both ends must be non-negative. The smaller end
// is rounded up and the larger one down, which keeps the ticks within the range. For 0..400 with
// minTick 5 the roots run from 0 to 20 in steps of 4, giving ticks at 0, 16, 64, 144, 256 and 400.
TChartRootTicks CalcRootTicks(int minTick, double low, double high)
{
  TChartRootTicks r;
  r.Dir = high > low ? 1 : -1;
  const double rootLo = std::sqrt(low);
  const double rootHi = std::sqrt(high);
  r.RLo = std::trunc(rootLo);
  r.RHi = std::trunc(rootHi);
  if (r.Dir > 0)
  {
    // A root within 0.0001 above a whole number counts as that number, so rounding does not cost
    // the tick at the end.
    if (std::fabs(r.RLo - rootLo) > 0.0001)
      r.RLo += 1;
  }
  else if (std::fabs(rootHi - std::nearbyint(rootHi)) > 0.0001)
    r.RHi += 1;
  const double spread = (r.RHi - r.RLo) * r.Dir;
  double n = std::clamp(spread + 1, 1.0, 5.0);
  if (n < minTick)
    n = minTick;
  // n is at least 1 here, so the division is defined. The step is a whole number of at least 1,
  // because the roots have to stay whole.
  r.Step = std::max(1.0, std::floor(std::nearbyint(spread) / n));
  return r;
}

// Widens low and high in place to whole steps of the scale and stores the result in extension. The
// direction of the axis is kept.
void ExtendAxis(TAxisScale scale, double& low, double& high, bool autoDistance, int n, TAxisExtension& extension)
{
  switch (scale)
  {
  case asLinear:
  {
    // With autoDistance off this is the fixed step, so the caller has to fill in
    // extension.Distance before the call.
    double distance = extension.Distance;
    double first = low;
    double last = high;
    int subdivisions = 1;
    CalcTicks(n, low, high, autoDistance, distance, first, last, subdivisions);
    const double dir = high > low ? 1.0 : -1.0;
    const double tolerance = 0.001 * std::fabs(distance);
    // CalcTicks returns the first tick inside the range, so low moves to the tick before it,
    // unless the two differ by rounding alone. With 3..47 and step 5, first is 5 and low becomes
    // 0, while high becomes 50.
    if (dir * (first - low) > 0)
      low = dir * (first - low) <= tolerance ? first : first - distance;
    ForEachStep(last, distance, [&](double value) {
      last = value;
      return dir * (high - value) > tolerance;
    });
    high = last;
    extension = {low, high, distance, subdivisions};
    break;
  }
  case asLog10:
  {
    // A reversed axis is widened with its ends exchanged and keeps its direction.
    const bool forward = high >= low;
    const double from = std::pow(10.0, FloorLog10(forward ? low : high));
    // The slightly lowered target stops a high end that is already a power of ten from gaining
    // another decade through rounding. For 20..3000 the range becomes 10..10000.
    const double target = (forward ? high : low) * (1 - 1e-10);
    // Counting starts at one decade, so a range inside a single decade is widened to a full one.
    int decades = 1;
    while (decades < 700 && from * std::pow(10.0, decades) < target)
      ++decades;
    const double to = from * std::pow(10.0, decades);
    low = forward ? from : to;
    high = forward ? to : from;
    extension = {low, high, 1.0, 1};
    break;
  }
  case asRoot:
  {
    const bool forward = high >= low;
    const double from = forward ? low : high;
    const double to = forward ? high : low;
    const TChartRootTicks roots = CalcRootTicks(n, from, to);
    // Unlike the ticks, which stay inside the range, the lower root is rounded down here and the
    // walk goes on until a square reaches the upper end. With step 1, 2..30 becomes 1..36.
    const double g = std::trunc(std::sqrt(from));
    double l = g;
    ForEachStep(g, roots.Step, [&](double root) {
      l = root;
      return root * root < to * (1 - 1e-10);
    });
    const double newFrom = g * g;
    const double newTo = l * l;
    low = forward ? newFrom : newTo;
    high = forward ? newTo : newFrom;
    extension = {low, high, roots.Step, 1};
    break;
  }
  }
}

// --- Generators ----------------------------------------------------------------------------

void LinearTicks(const TChartAxisSettings& axis, const TChartTickContext& context, TChartAxisTicks& result)
{
  LinearTicksOfRange(axis, context, result);
}

void LogTicks(const TChartAxisSettings& axis, const TChartTickContext& context, TChartAxisTicks& result)
{
  const double low = axis.RangeLo;
  const double high = axis.RangeHi;
  const double decades = std::fabs(std::log10(high / low));
  if (decades < 0.9999999)
  {
    // Under one decade the axis is ticked as a linear one; the transform stays logarithmic.
    LinearTicksOfRange(axis, context, result);
    return;
  }
  // When more ticks are wanted than the decades supply, the multiples 2 to 9 are used too. 1..1000
  // has 3 decades, so a MinTick of 4 switches them on.
  const bool intermediate = axis.MinTick > decades + 0.5;
  const double min = std::min(low, high);
  const double max = std::max(low, high);
  const int decimals = AutoDecimalsLog(axis.DecPlace, axis.DecPlaceAuto, high, low);
  if (axis.DecPlaceAuto)
  {
    result.HasDecPlace = true;
    result.DecPlace = decimals;
  }
  const bool forced = high < low;
  const bool trimZeros = decimals == -2 || axis.DecPlaceAuto;

  auto label = [&](double value, int exponent, bool decade) {
    if (axis.LabelType == ftNoFigs)
      return QString();
    QString text;
    // At -3 a decade shows its exponent alone, so 1000 is written as 3, and the ticks at 2 and 5
    // get no number.
    if (decimals == -3)
      text = decade ? QString::number(exponent) : QString();
    else
    {
      text = NumberLabel(decimals, 10, value, context);
      // Zeros are cut after a separator alone, or 100 would turn into 1. 2.50 becomes 2.5 and 3.00
      // becomes 3.
      if (trimZeros && text.contains(context.DecimalSeparator))
      {
        while (text.endsWith(u'0'))
          text.chop(1);
        if (text.endsWith(context.DecimalSeparator))
          text.chop(1);
      }
    }
    return ApplyInscript(text, axis.ScaleInscript);
  };
  // A margin of about 0.001 percent at both ends keeps a decade that rounding has put just outside
  // the range.
  auto use = [&](double value) { return value / 0.99999 > min && value * 0.99999 < max; };
  auto add = [&](double value, bool minor, const QString& text) {
    AddTick(result, value, minor, text);
    result.Ticks.back().Forced = forced;
  };

  // The start may lie below the range, where use rejects it: for min 200 the walk begins at 100,
  // skips it and can take 200. Ticks are made from small to large values, on a reversed axis too.
  const int k = FloorLog10(min * 0.99999);
  // Decades of a finite positive range stay well below 700.
  for (int j = 0; j < 700; ++j)
  {
    const double base = std::pow(10.0, k + j);
    if (use(base))
      add(base, false, label(base, k + j, true));
    if (intermediate)
      for (int i = 2; i <= 9; ++i)
      {
        const double value = i * base;
        if (!use(value))
          continue;
        // 2 and 5 become labelled major ticks; the other multiples are minor ones and depend on
        // ShortTicks.
        if (i == 2 || i == 5)
          add(value, false, label(value, k + j, false));
        else if (axis.ShortTicks)
          add(value, true, QString());
      }
    if (0.99999 * std::pow(10.0, k + j + 1) > max)
      break;
  }
}

void RootTicks(const TChartAxisSettings& axis, const TChartTickContext& context, TChartAxisTicks& result)
{
  const double low = axis.RangeLo;
  const double high = axis.RangeHi;
  result.HasTickDistance = true;
  result.TickDistance = 1.0;
  const int decimals = AutoDecimals(axis.DecPlace, axis.DecPlaceAuto, high, low);
  if (axis.DecPlaceAuto)
  {
    result.HasDecPlace = true;
    result.DecPlace = decimals;
  }
  auto add = [&](double value) {
    QString text;
    if (axis.LabelType != ftNoFigs)
      text = ApplyInscript(NumberLabel(decimals, 12, value, context), axis.ScaleInscript);
    AddTick(result, value, false, text);
  };
  if (high == low)
  {
    add(low);
    return;
  }
  const TChartRootTicks roots = CalcRootTicks(axis.MinTick, low, high);
  // The walk is over roots, not values. Equal steps in the root become equal distances on an axis
  // drawn with the square root.
  ForEachStep(roots.RLo, roots.Dir * roots.Step, [&](double root) {
    if (roots.Dir * roots.RHi < roots.Dir * root)
      return false;
    add(root * root);
    return true;
  });
}

// Ticks a range in seconds at clock-like steps. It returns false with nothing added when no step
// fits, and the caller then uses the generator of the scale. For 0..3600 with MinTick 6 the wanted
// 600 is in the table, and its 5 subdivisions put minor ticks every 120.
bool TimeTicks(const TChartAxisSettings& axis, const TDTLabelFormat& format, const TChartTickContext& context,
               TChartAxisTicks& result)
{
  static constexpr double Steps[19] = {1,    2,    5,    10,   20,    30,    60,    120,   180,  300,
                                       600,  1200, 1800, 3600, 7200,  14400, 21600, 43200, 86400};
  static constexpr int Subdivisions[19] = {5, 2, 5, 5, 4, 6, 6, 6, 6, 5, 5, 6, 6, 6, 4, 4, 6, 6, 6};
  const double low = axis.RangeLo;
  const double high = axis.RangeHi;
  const double span = high - low;
  // The X axis rounds the wanted step and so also serves a reversed range.
  const double wanted = context.IsX ? std::nearbyint(std::fabs(span) / axis.MinTick) : span / axis.MinTick;
  int index = -1;
  for (int i = 18; i >= 0; --i)
    if (Steps[i] <= wanted)
    {
      index = i;
      break;
    }
  // Refuses a wanted step below one second or of a day and more. A reversed Y range gives a
  // negative wanted step, matches no entry and is refused as well.
  if (index < 0 || index == 18)
    return false;

  const int dir = context.IsX && high < low ? -1 : 1;
  const double step = dir * Steps[index];
  const double minorStep = step / Subdivisions[index];
  double first;
  if (context.IsX)
  {
    // Dividing by 0.99999 raises a positive quotient a little, so a low end just short of a
    // multiple starts on that multiple. A start before the low end does no harm, as inside filters
    // it out.
    const double q = low / step / 0.99999;
    double whole = std::floor(q);
    if (std::ceil(q) - q < 1e-12)
      whole = std::ceil(q);
    first = whole * step;
  }
  else
    first = std::trunc(low / step / 0.99999) * step;
  // Each margin is a hundred-thousandth of the end's own size: a high end of 3600 admits values up
  // to 3600.036, and an end at 0 has no margin.
  const double lowEdge = low - dir * std::fabs(low) * 1e-5;
  const double highEdge = high + dir * std::fabs(high) * 1e-5;
  auto inside = [&](double v) { return dir * (v - lowEdge) >= 0 && dir * (highEdge - v) >= 0; };

  if (axis.ShortTicks)
  {
    // The walk ends by count and not by value; positions outside the range are skipped as they
    // come. Minor ticks also land on the major positions and are stored before the major ones.
    const int count = CappedCount(std::trunc(std::fabs(span / minorStep)) + 5);
    int k = 0;
    ForEachStep(first, minorStep, [&](double v) {
      if (inside(v))
        AddTick(result, v, true);
      return ++k <= count;
    });
  }
  const int count = CappedCount(std::trunc(std::fabs(span / step)) + 5);
  int k = 0;
  ForEachStep(first, step, [&](double v) {
    if (inside(v))
      AddTick(result, v, false,
              axis.LabelType == ftNoFigs ? QString() : FormatTimeText(format.TimeSeparator, format.TimeFormat, v));
    return ++k <= count;
  });
  return true;
}

namespace
{
enum class TDateUnit
{
  Seconds,
  Minutes,
  Hours,
  Days,
  Months,
  Years
};

// The largest of the steps not above Wanted, else the first.
int LargestStepNotAbove(std::initializer_list<int> steps, double wanted)
{
  // The list must be non-empty and ascending, because the last step that fits wins: 7.5 with 1, 2,
  // 3, 6, 8, 12 gives 6.
  int chosen = *steps.begin();
  for (int s : steps)
    if (s <= wanted)
      chosen = s;
  return chosen;
}

QString TimePattern(TDateUnit unit, const TDTLabelFormat& format)
{
  // Separators and the literal h are quoted so that they are not read as pattern codes.
  const QString sep = QuotedPatternText(format.TimeSeparator);
  const QString letterH = QuotedPatternText(u'h');
  switch (format.TimeFormat)
  {
  case tfHHhMM:
    return unit == TDateUnit::Hours     ? QStringLiteral("h") + letterH
           : unit == TDateUnit::Minutes ? QStringLiteral("h") + letterH + QStringLiteral("nn")
                                        : QStringLiteral("h") + letterH + QStringLiteral("nn") + sep + QStringLiteral("ss");
  case tfAMPM:
    return unit == TDateUnit::Hours     ? QStringLiteral("h am/pm")
           : unit == TDateUnit::Minutes ? QStringLiteral("h") + sep + QStringLiteral("nn am/pm")
                                        : QStringLiteral("h") + sep + QStringLiteral("nn") + sep + QStringLiteral("ss am/pm");
  default:
    return unit == TDateUnit::Seconds ? QStringLiteral("hh") + sep + QStringLiteral("nn") + sep + QStringLiteral("ss")
                                      : QStringLiteral("hh") + sep + QStringLiteral("nn");
  }
}

QString MonthCode(const TDTLabelFormat& format)
{
  return format.MonthName ? QStringLiteral("mmm") : QStringLiteral("mm");
}

QString YearCode(const TDTLabelFormat& format)
{
  return format.YearLength == ylYY ? QStringLiteral("yy") : format.YearLength == ylYYYY ? QStringLiteral("yyyy") : QString();
}

// Day ticks keep every separator, even without a year.
QString DayPattern(const TDTLabelFormat& format)
{
  const QString sep = QuotedPatternText(format.DateSeparator);
  const QString day = QStringLiteral("dd");
  switch (format.DateOrder)
  {
  case doMMDDYY:
    return MonthCode(format) + sep + day + sep + YearCode(format);
  case doYYMMDD:
    return YearCode(format) + sep + MonthCode(format) + sep + day;
  default:
    return day + sep + MonthCode(format) + sep + YearCode(format);
  }
}

QString MonthPattern(const TDTLabelFormat& format)
{
  const QString sep = QuotedPatternText(format.DateSeparator);
  return format.DateOrder == doYYMMDD ? YearCode(format) + sep + MonthCode(format)
                                      : MonthCode(format) + sep + YearCode(format);
}

// Counts steps from midnight of the low end's day, so that ticks fall on round clock times. A low
// end at 09:36 with a step of 3 hours is 9.6 units, or 3.2 steps, which rounds up to 4 and puts
// the first tick at 12:00.
void SubDayTicks(TDateUnit unit, double h, const TChartAxisSettings& axis, const TDTLabelFormat& format,
                 const TChartTickContext& context, TChartAxisTicks& result)
{
  const double unitsPerDay = unit == TDateUnit::Seconds ? 86400 : unit == TDateUnit::Minutes ? 1440 : 24;
  const int step = unit == TDateUnit::Hours ? LargestStepNotAbove({1, 2, 3, 6, 8, 12}, h * unitsPerDay)
                                            : LargestStepNotAbove({1, 2, 5, 10, 20, 30}, h * unitsPerDay);
  const double low = axis.RangeLo;
  const double high = axis.RangeHi;
  const double midnight = std::floor(low);
  // The small deduction keeps a low end that lies on a tick from being rounded up to the next one.
  const double firstUnits = std::ceil((low - midnight) * unitsPerDay / step - 1e-9) * step;
  const QString pattern = TimePattern(unit, format);
  int lastDateDay = -1;
  ForEachStep(firstUnits, step, [&](double units) {
    const double value = midnight + units / unitsPerDay;
    // A tick may pass the high end by less than 1e-8 day, under a millisecond, to make up for
    // rounding in the day fraction.
    if (value - high >= 1e-8 || value >= ChartLastDate() + 1)
      return false;
    if (axis.LabelType == ftNoFigs)
    {
      AddTick(result, value, false);
      return true;
    }
    AddTick(result, value, false, FormatChartDateTime(pattern, value, context.Locale));
    int year, month, day;
    ChartDecodeDate(value, year, month, day);
    // This has to follow AddTick: a size of 1 means that the tick just added is the first. The
    // starting value of -1 matches no day, so with one date per day the first tick gets a date
    // too.
    const bool withDate = format.DateForTime == dtAllTicks ||
                          (format.DateForTime == dtOnePerChart && result.Ticks.size() == 1) ||
                          (format.DateForTime == dtOnePerDay && day != lastDateDay);
    if (withDate)
    {
      lastDateDay = day;
      result.Ticks.back().DateLine = FormatDateText(format.MonthName, format.YearLength, format.DateOrder,
                                                    format.DateSeparator, value, context.Locale);
    }
    return true;
  });
}
} // namespace

void DateTimeTicks(const TChartAxisSettings& axis, const TDTLabelFormat& format, const TChartTickContext& context,
                   TChartAxisTicks& result)
{
  const double low = axis.RangeLo;
  const double high = axis.RangeHi;
  // Negated as a whole so that NaN ends are refused along with reversed or out-of-range ones.
  if (!(high >= low && low >= 1 && high <= 3000000))
  {
    result.Message = TChartAxisMessage::InvalidDateTime;
    return;
  }
  // Days per wanted tick, which decides the unit below. Equal ends give 0 and so end in the
  // one-second message.
  const double h = (high - low) / axis.MinTick;
  if (h <= ChartOneSecond)
  {
    result.Message = TChartAxisMessage::DateTimeBelowOneSecond;
    return;
  }
  const bool labels = axis.LabelType != ftNoFigs;
  const double lastDate = ChartLastDate();
  auto add = [&](double value, const QString& pattern) {
    AddTick(result, value, false, labels ? FormatChartDateTime(pattern, value, context.Locale) : QString());
  };
  int lowYear, lowMonth, lowDay;
  ChartDecodeDate(low, lowYear, lowMonth, lowDay);

  // The limits are one minute (1/1440 day), one hour (1/24 day) and one day: an interval up to a
  // minute is ticked in seconds, up to an hour in minutes and up to a day in hours.
  if (h <= 6.9444e-4)
    SubDayTicks(TDateUnit::Seconds, h, axis, format, context, result);
  else if (h <= 0.041667)
    SubDayTicks(TDateUnit::Minutes, h, axis, format, context, result);
  else if (h <= 1)
    SubDayTicks(TDateUnit::Hours, h, axis, format, context, result);
  else if (h <= 30)
  {
    const int step = LargestStepNotAbove({1, 2, 3, 7, 14, 28}, h);
    // Steps count from 1 January of the low end's year, so the ticks do not shift when the range
    // moves within that year. With low on 10 January and step 7 the walk starts at 8 January,
    // skips it and adds the 15th.
    const double jan1 = ChartEncodeDate(lowYear, 1, 1);
    const QString pattern = DayPattern(format);
    ForEachStep(jan1 + std::floor((low - jan1) / step) * step, step, [&](double value) {
      if (value - high >= 1e-8 || value > lastDate)
        return false;
      if (value >= low)
        add(value, pattern);
      return true;
    });
  }
  else if (h <= 366)
  {
    const double months = (high - low) / 30.4375 / axis.MinTick;
    const int step = LargestStepNotAbove({1, 2, 3, 6, 8}, months);
    // The first tick month is one whose number minus one the step divides.
    int first = lowYear * 12 + lowMonth - 1;
    while (first % 12 % step != 0)
      ++first;
    const QString pattern = MonthPattern(format);
    ForEachStep(first, step, [&](double monthIndex) {
      const int index = int(monthIndex); // below 12 x 10000 + the cap
      const int year = index / 12;
      if (year > 9999)
        return false;
      const double value = ChartEncodeDate(year, index % 12 + 1, 1);
      if (value - high >= 1e-8)
        return false;
      // The low end may lie after the first of its month, in which case that month's tick falls
      // before the range.
      if (value >= low)
        add(value, pattern);
      return true;
    });
  }
  else
  {
    int mantissa = 1;
    const double years = std::max(1.0, (high - low) / 365.25 / axis.MinTick);
    const int step = int(std::nearbyint(OneTwoFiveStep(years, mantissa))); // at most 5000 here
    // The first multiple of step not below lowYear: 2021 with step 5 gives 2025, and 2020 stays
    // 2020. If the low end is later than 1 January of that year, the next multiple is taken.
    int firstYear = ((lowYear - 1) / step + 1) * step;
    if (firstYear == lowYear && !(lowMonth == 1 && lowDay == 1))
      firstYear += step;
    ForEachStep(firstYear, step, [&](double yearValue) {
      // Past year 9999 the walk closes with one tick on the last date, labelled 9999 or its
      // two-digit form, provided it is within the range.
      const bool beyond = yearValue > 9999;
      const double value = beyond ? lastDate : ChartEncodeDate(int(yearValue), 1, 1);
      if (value - high >= 1e-8)
        return false;
      QString text;
      if (labels && format.YearLength == ylYY)
        text = FormatChartDateTime(QStringLiteral("yy"), value, context.Locale);
      else if (labels && format.YearLength == ylYYYY)
        text = QString::number(beyond ? 9999 : int(yearValue));
      AddTick(result, value, false, text);
      return !beyond;
    });
  }
}

TChartAxisTicks GenerateAxisTicks(const TChartAxisSettings& axis, const TDTLabelFormat& format,
                                  const TChartTickContext& context)
{
  TChartAxisTicks result;
  // Tested before IsAxisValid because DateTimeTicks checks the range itself and sets its own
  // messages.
  if (axis.LabelType == ftDateTime)
  {
    DateTimeTicks(axis, format, context, result);
    return result;
  }
  if (!IsAxisValid(axis))
  {
    result.Message = TChartAxisMessage::InvalidScale;
    return result;
  }
  // If TimeTicks declines, result is still empty, so the generator below starts afresh and writes
  // number labels.
  if (axis.LabelType == ftTime && TimeTicks(axis, format, context, result))
    return result;
  switch (axis.Scale)
  {
  case asLog10:
    LogTicks(axis, context, result);
    break;
  case asRoot:
    RootTicks(axis, context, result);
    break;
  default:
    LinearTicks(axis, context, result);
    break;
  }
  return result;
}
