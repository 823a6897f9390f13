/*
 * Configures a numeric edit from one parameter's format string, limits and default. The parsed
 * format kind picks the value type, and that type decides whether the integer or the
 * floating-point getters supply range and value.
 */
#include "KnParametersWinUtils.h"

#include "KnApplication.h"
#include "KnGlobalConstants.h"
#include "KnParameters.h"

TValueTypeSet FormatKindToValueType(int kind)
{
  switch (kind)
  {
    case 1:
      return TValueTypeSet::AsFixed;
    case 2:
      return TValueTypeSet::AsExpo;
    case 3:
      return TValueTypeSet::AsGeneral;
    default:
      return TValueTypeSet::AsInt;
  }
}

void BindNumEditToParameter(const TKParameters& parameters, TNumEdit& edit, const QString& name)
{
  int kind = 0;
  int width = 0;
  int decimals = 0;
  TKParameters::ParseFormatString(parameters.GetFormatString(name), kind, width, decimals);
  const TValueTypeSet valueType = FormatKindToValueType(kind);
  edit.SetValueType(valueType);
  // Fixed notation takes its length from the parameter's display width; the other types use the
  // width parsed from the format string.
  edit.SetMaxLength(valueType == TValueTypeSet::AsFixed ? parameters.GetDisplayWidth(name) : width);
  edit.SetMaxDigit(decimals);
  if (valueType == TValueTypeSet::AsInt)
  {
    edit.SetMinValue(parameters.GetMinInt(name));
    edit.SetMaxValue(parameters.GetMaxInt(name));
    edit.SetValue(parameters.GetDefaultInt(name));
  }
  else
  {
    edit.SetMinValue(parameters.GetMinFloat(name));
    edit.SetMaxValue(parameters.GetMaxFloat(name));
    edit.SetValue(parameters.GetDefaultFloat(name));
  }
  const int index = parameters.IndexOf(name);
  // A negative index means the name was not found and must not reach TextsSet.
  if (index >= 0 && parameters.TextsSet(index))
    SetWidgetHint(&edit, parameters.GetDescription(name, InterfaceLanguage));
}
