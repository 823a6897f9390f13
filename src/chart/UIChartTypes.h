#pragma once
// The chart control's enumerations, its error class, the label format of a time or
// date-time axis, the background picture, and the settings of one axis. Plain types: the
// scale and tick arithmetic works on them without a widget.

#include "KnErrors.h"
#include "KnUtils.h"

#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>

// Raised by the GridStyle setter.
LITHOVA_DECLARE_ERROR(EUIChartError, EKError);

enum FigType { ftNoFigs, ftNum, ftTime, ftDateTime };
enum GridStyleType
{
  gsNone,
  gsPoints,
  gsVertLines,
  gsHorizLines,
  gsLines,
  gsHorizDotLines,
  gsVertDotLines,
  gsDotLines,
  gsMajorStyle
};
enum TShadowStyle { ssFlying, ssBox };
enum TTextBkg { tbClear, tbSolid };
enum TAxisIdOrientation { ioVertical, ioHorizontal };
enum TAxisLabelOrientation { loVertical, loHorizontal };
enum TAxisScale { asLinear, asLog10, asRoot };
enum TAxisPosX { apxNone, apxTop, apxBottom, apxZero, apxZeroClipped };
enum TAxisPosY { apyNone, apyLeft, apyRight, apyZero, apyZeroClipped };
enum TLegend { lpNone, lpFloat, lpTop, lpBottom, lpLeft, lpRight };
enum TRimPrintUnits { rpuPixels, rpuMm, rpuCustom };
enum YearLengthType { ylNone, ylYY, ylYYYY };
enum DateOrderType { doMMDDYY, doDDMMYY, doYYMMDD };
enum DateForTimeType { dtNone, dtOnePerChart, dtOnePerDay, dtAllTicks };
enum TimeFormatType { tfHHMMSS, tfHHhMM, tfAMPM };
enum TBkgFill { bfSimple, bfStretch, bfTile };
enum MouseActMode
{
  maNone,
  maPan,
  maZoomWind,
  maZoomWindPos,
  maZoomDrag,
  maZoomInPoint,
  maZoomOutPoint,
  maSelectRectangle
};
// Pen styles of display-list commands, in the order of the drawing platform's pen styles.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// A pixel measure rounded half to even; NaN and measures beyond 1e9 give 0.
int ChartRoundPixels(double value);

// Axis titles hold at most 100 characters, label templates at most 15.
inline constexpr int LabelStrLength = 100;
inline constexpr int InscriptStrLength = 15;
QString CutText(const QString& text, int length);

// A chart font: the font and the colour its texts are written in.
struct TChartFont
{
  QFont Font;
  TColor Color = 0;
};

// The seven format fields of a time or date-time axis label.
struct TDTLabelFormat
{
  TimeFormatType TimeFormat = tfHHMMSS;
  QChar DateSeparator = u'-';
  QChar TimeSeparator = u':';
  YearLengthType YearLength = ylYYYY;
  bool MonthName = true;
  DateOrderType DateOrder = doDDMMYY;
  DateForTimeType DateForTime = dtOnePerDay;
};

// Label format of one time or date-time axis; every change is reported through OnChange.
class TDTLabel
{
public:
  std::function<void()> OnChange;

  const TDTLabelFormat& Format() const { return FFormat; }
  // Copies the seven format fields, not OnChange.
  void Assign(const TDTLabel& source);

  TimeFormatType TimeFormat() const { return FFormat.TimeFormat; }
  void SetTimeFormat(TimeFormatType value) { Store(FFormat.TimeFormat, value, false); }
  QChar DateSeparator() const { return FFormat.DateSeparator; }
  void SetDateSeparator(QChar value) { Store(FFormat.DateSeparator, value, true); }
  QChar TimeSeparator() const { return FFormat.TimeSeparator; }
  void SetTimeSeparator(QChar value) { Store(FFormat.TimeSeparator, value, true); }
  YearLengthType YearLength() const { return FFormat.YearLength; }
  void SetYearLength(YearLengthType value) { Store(FFormat.YearLength, value, true); }
  bool MonthName() const { return FFormat.MonthName; }
  void SetMonthName(bool value) { Store(FFormat.MonthName, value, true); }
  DateOrderType DateOrder() const { return FFormat.DateOrder; }
  void SetDateOrder(DateOrderType value) { Store(FFormat.DateOrder, value, false); }
  DateForTimeType DateForTime() const { return FFormat.DateForTime; }
  void SetDateForTime(DateForTimeType value) { Store(FFormat.DateForTime, value, true); }

private:
  // Stores and reports; some fields report only a real change.
  template <class T>
  void Store(T& field, T value, bool onlyWhenChanged)
  {
    if (onlyWhenChanged && field == value)
      return;
    field = value;
    Changed();
  }
  void Changed();
  TDTLabelFormat FFormat;
};

// Background picture of the plot area; an empty name means no picture.
class TBakGndImg
{
public:
  std::function<void()> OnChange;

  void Assign(const TBakGndImg& source);
  QString Name() const { return FName; }
  // Keeps the whole path only with IncludePath, otherwise the file name part.
  void SetName(const QString& value);
  bool IncludePath() const { return FIncludePath; }
  // Switching off strips the stored name down to its file name part.
  void SetIncludePath(bool value);
  TBkgFill FillMode() const { return FFillMode; }
  void SetFillMode(TBkgFill value);

private:
  void Changed();
  QString FName;
  bool FIncludePath = false;
  TBkgFill FFillMode = bfStretch;
};

// The settings of one axis that its scale, ticks and labels depend on.
struct TChartAxisSettings
{
  double RangeLo = 0.0;
  double RangeHi = 10.0;
  TAxisScale Scale = asLinear;
  FigType LabelType = ftNum;
  int DecPlace = 1;
  bool DecPlaceAuto = false;
  int MinTick = 3;
  bool TickAutoDistance = true;
  double TickDistance = 1.0;
  bool ShortTicks = true;
  bool Extend = false;
  QString ScaleInscript;
};

// The drawn range of an extended axis with its tick distance and subdivisions.
struct TAxisExtension
{
  double Lo = 0.0;
  double Hi = 0.0;
  double Distance = 0.0;
  int Subdivisions = 1;
};
