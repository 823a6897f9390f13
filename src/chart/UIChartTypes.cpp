#include "UIChartTypes.h"

#include <QFileInfo>

QString CutText(const QString& text, int length)
{
  return text.length() > length ? text.left(length) : text;
}

// --- TDTLabel ------------------------------------------------------------------------------

void TDTLabel::Changed()
{
  if (OnChange)
    OnChange();
}

void TDTLabel::Assign(const TDTLabel& source)
{
  FFormat = source.FFormat;
  Changed();
}

void TDTLabel::SetTimeFormat(TimeFormatType value)
{
  FFormat.TimeFormat = value;
  Changed();
}

void TDTLabel::SetDateSeparator(QChar value)
{
  if (value == FFormat.DateSeparator)
    return;
  FFormat.DateSeparator = value;
  Changed();
}

void TDTLabel::SetTimeSeparator(QChar value)
{
  if (value == FFormat.TimeSeparator)
    return;
  FFormat.TimeSeparator = value;
  Changed();
}

void TDTLabel::SetYearLength(YearLengthType value)
{
  if (value == FFormat.YearLength)
    return;
  FFormat.YearLength = value;
  Changed();
}

void TDTLabel::SetMonthName(bool value)
{
  if (value == FFormat.MonthName)
    return;
  FFormat.MonthName = value;
  Changed();
}

void TDTLabel::SetDateOrder(DateOrderType value)
{
  FFormat.DateOrder = value;
  Changed();
}

void TDTLabel::SetDateForTime(DateForTimeType value)
{
  if (value == FFormat.DateForTime)
    return;
  FFormat.DateForTime = value;
  Changed();
}

// --- TBakGndImg ----------------------------------------------------------------------------

void TBakGndImg::Changed()
{
  if (OnChange)
    OnChange();
}

void TBakGndImg::Assign(const TBakGndImg& source)
{
  FIncludePath = source.FIncludePath;
  FFillMode = source.FFillMode;
  SetName(source.FName);
}

void TBakGndImg::SetName(const QString& value)
{
  FName = FIncludePath ? value : QFileInfo(value).fileName();
  Changed();
}

void TBakGndImg::SetIncludePath(bool value)
{
  FIncludePath = value;
  if (!value)
    FName = QFileInfo(FName).fileName();
  Changed();
}

void TBakGndImg::SetFillMode(TBkgFill value)
{
  FFillMode = value;
  Changed();
}
