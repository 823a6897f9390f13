#pragma once
// What a numeric edit decides, without the widget: which texts may be typed, the value a
// text stands for, the range (adjusted once to what the precision can show), the clamping
// when the field is left and the text that shows a value. TNumEdit displays and forwards.

#include <QString>

enum class TValueTypeSet
{
  AsInt,
  AsFixed,
  AsExpo,
  AsGeneral
};

class TKNumEditModel
{
public:
  TKNumEditModel();

  TValueTypeSet ValueType() const { return FValueType; }
  void SetValueType(TValueTypeSet value);
  // Precision of the shown number: significant digits; characters for integers.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int value) { FMaxLength = value; }
  // Fixed: decimals; exponent: exponent digits; general: digits of the general form.
  int MaxDigit() const { return FMaxDigit; }
  void SetMaxDigit(int value) { FMaxDigit = value; }
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double value) { FMaxValue = value; }
  double MinValue() const { return FMinValue; }
  void SetMinValue(double value) { FMinValue = value; }
  double Value() const { return FValue; }
  // Stores the value and shows it (Text).
  void SetValue(double value);
  bool LimitsAdjusted() const { return FLimitsAdjusted; }

  // The text as the field shows it.
  QString Text() const { return FText; }
  // A changed text (typed, pasted, set): its value is taken at once.
  void SetText(const QString& text);

  bool MultipleValues() const { return FMultipleValues; }
  void SetMultipleValues(bool value);
  bool MultipleValuesAllowed() const { return FMultipleValuesAllowed; }
  void SetMultipleValuesAllowed(bool value) { FMultipleValuesAllowed = value; }
  bool HideValueWhenDisabled() const { return FHideValueWhenDisabled; }
  void SetHideValueWhenDisabled(bool value) { FHideValueWhenDisabled = value; }
  // The field shows blanks instead of its digits.
  bool IsBlanked(bool enabled) const { return (FHideValueWhenDisabled && !enabled) || FMultipleValues; }

  // --- Text tests (what may stand in the field while typing) ----------------------------------
  // Trimmed Text passes the test of the value type.
  bool IsValidText(const QString& text) const;
  static bool IsAllowedText(const QString& text, const QString& allowedChars);
  // Digits with a sign; not above 2147483647 (compared without overflow).
  static bool IsIntegerText(const QString& text);
  static bool IsFixedText(const QString& text);
  static bool IsFloatText(const QString& text);

  // --- Conversion, range and display ----------------------------------------------------------
  // Value := the number of Text; 0 for "", "+", "-" and text that is no number. Numbers
  // beyond the type's range saturate (a too-negative integer becomes -2147483648, "1E400"
  // the largest double), so that CheckRange clamps them like any other.
  void TextToValue();
  // Once in the model's life, at the first range check: fits the range to the precision.
  void AdjustLimits();
  // Parses, shows the value and clamps it to the range; False when it had to clamp.
  bool CheckRange();
  // With multiple values allowed: an empty text stands for them, and any text passes. Else an
  // empty text becomes "0" and the range is checked.
  bool Validate();
  // The display text of a value.
  QString FormatValue(double value) const;
  // Text := the display text of Value.
  void DisplayValue();

  // The part of a component name before "NumEdit" ("TestPhiNumEdit" gives "TestPhi"); empty
  // when the name does not contain it.
  static QString GetParameterName(const QString& componentName);

private:
  TValueTypeSet FValueType = TValueTypeSet::AsExpo;
  int FMaxLength = 12;
  int FMaxDigit = 2;
  double FMaxValue = 0;
  double FMinValue = 0;
  double FValue = 0;
  QString FText = QStringLiteral("0");
  bool FLimitsAdjusted = false;
  bool FMultipleValues = false;
  bool FMultipleValuesAllowed = false;
  bool FHideValueWhenDisabled = false;
};
