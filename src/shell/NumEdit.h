#pragma once
// A single-line edit that holds one number of a given kind, precision and range. Typing and
// pasting that would make the text invalid are refused with a beep; leaving the field (or
// Enter) clamps the value to its range and keeps the focus in a field that had to be
// clamped, with a message that names the range; Enter then does not reach the dialog, so it
// never accepts a value the user did not see. Up/Down jump to the neighbour fields; the field can show blanks (disabled, or
// standing for several differing values). The decisions live in TKNumEditModel.

#include "KnNumEditModel.h"

#include <QLineEdit>
#include <QPointer>

class TCustomNumEdit : public QLineEdit
{
  Q_OBJECT

public:
  explicit TCustomNumEdit(QWidget* parent = nullptr);
  ~TCustomNumEdit() override;

  const TKNumEditModel& Model() const { return FModel; }

  TValueTypeSet ValueType() const { return FModel.ValueType(); }
  void SetValueType(TValueTypeSet value);
  int MaxLength() const { return FModel.MaxLength(); }
  void SetMaxLength(int value) { FModel.SetMaxLength(value); }
  int MaxDigit() const { return FModel.MaxDigit(); }
  void SetMaxDigit(int value) { FModel.SetMaxDigit(value); }
  double MaxValue() const { return FModel.MaxValue(); }
  void SetMaxValue(double value) { FModel.SetMaxValue(value); }
  double MinValue() const { return FModel.MinValue(); }
  void SetMinValue(double value) { FModel.SetMinValue(value); }
  double Value() const { return FModel.Value(); }
  void SetValue(double value);
  TCustomNumEdit* FocusOnUp() const { return FFocusOnUp; }
  void SetFocusOnUp(TCustomNumEdit* edit) { FFocusOnUp = edit; }
  TCustomNumEdit* FocusOnDown() const { return FFocusOnDown; }
  void SetFocusOnDown(TCustomNumEdit* edit) { FFocusOnDown = edit; }
  bool KeypadDecimalLocal() const { return FKeypadDecimalLocal; }
  void SetKeypadDecimalLocal(bool value) { FKeypadDecimalLocal = value; }
  bool HideValueWhenDisabled() const { return FModel.HideValueWhenDisabled(); }
  void SetHideValueWhenDisabled(bool value);
  bool MultipleValuesAllowed() const { return FModel.MultipleValuesAllowed(); }
  void SetMultipleValuesAllowed(bool value) { FModel.SetMultipleValuesAllowed(value); }
  bool MultipleValues() const { return FModel.MultipleValues(); }

  // The check run when the field is left, on Enter and by TKForm::ValidateNumEdits: False
  // (the field focused, a beep, the clamped value shown and, once the event at hand is
  // handled, the range message) when the value had to be clamped.
  bool Validate();
  bool CheckRange();
  void SetMultipleValues(bool value);
  // The component name up to "NumEdit": the parameter the field stands for.
  QString GetParameterName() const;

protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void TextEdited(const QString& text);
  void UpdateText();
  void UpdateBlanking();
  void ShowModelText();
  void ShowRangeMessage();
  bool CanTakeFocus() const;
  TCustomNumEdit* FocusUpTarget() const;
  TCustomNumEdit* FocusDownTarget() const;

  TKNumEditModel FModel;
  QPointer<TCustomNumEdit> FFocusOnUp;
  QPointer<TCustomNumEdit> FFocusOnDown;
  bool FKeypadDecimalLocal = true;
  bool FEntered = false;
  bool FShowing = false;
  bool FRangeMessagePending = false;
};

// The numeric edit the forms place; all its behaviour is TCustomNumEdit's.
class TNumEdit : public TCustomNumEdit
{
  Q_OBJECT

public:
  using TCustomNumEdit::TCustomNumEdit;
};
