#include "NumEdit.h"

#include "KnApplication.h"
#include "KnFormatSettings.h"
#include "KnMessageDlg.h"
#include "KnShellStrings.h"
#include "KnUtils.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

namespace
{
// The text tests of the model as the edit's validator: an edit that fails them is undone.
class TKNumEditValidator : public QValidator
{
public:
  TKNumEditValidator(const TKNumEditModel& model, QObject* parent) : QValidator(parent), FModel(model) {}

  State validate(QString& input, int& pos) const override
  {
    const QString trimmed = TrimText(input);
    if (trimmed != input)
    {
      const qsizetype leading = input.indexOf(trimmed.isEmpty() ? input : trimmed);
      pos = int(std::clamp<qsizetype>(pos - std::max<qsizetype>(leading, 0), 0, trimmed.size()));
      input = trimmed;
    }
    return FModel.IsValidText(input) ? Acceptable : Invalid;
  }

private:
  const TKNumEditModel& FModel;
};
} // namespace

TCustomNumEdit::TCustomNumEdit(QWidget* parent)
  : QLineEdit(parent)
{
  setValidator(new TKNumEditValidator(FModel, this));
  connect(this, &QLineEdit::textChanged, this, &TCustomNumEdit::TextEdited);
  connect(this, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
  ShowModelText();
}

TCustomNumEdit::~TCustomNumEdit() = default;

void TCustomNumEdit::TextEdited(const QString& text)
{
  if (!FShowing)
    FModel.SetText(text);
}

void TCustomNumEdit::ShowModelText()
{
  FShowing = true;
  setText(FModel.Text());
  FShowing = false;
  // The shown text is the value's own text: take its value as a change of text would.
  FModel.SetText(FModel.Text());
}

void TCustomNumEdit::SetValueType(TValueTypeSet value)
{
  FModel.SetValueType(value);
  UpdateText();
}

void TCustomNumEdit::SetValue(double value)
{
  FModel.SetValue(value);
  UpdateText();
}

void TCustomNumEdit::SetHideValueWhenDisabled(bool value)
{
  FModel.SetHideValueWhenDisabled(value);
  UpdateBlanking();
  update();
}

void TCustomNumEdit::SetMultipleValues(bool value)
{
  FModel.SetMultipleValues(value);
  UpdateText();
  update();
}

void TCustomNumEdit::UpdateText()
{
  UpdateBlanking();
  FModel.DisplayValue();
  ShowModelText();
}

void TCustomNumEdit::UpdateBlanking()
{
  setEchoMode(FModel.IsBlanked(isEnabled()) ? QLineEdit::NoEcho : QLineEdit::Normal);
}

bool TCustomNumEdit::CheckRange()
{
  const bool inRange = FModel.CheckRange();
  ShowModelText();
  return inRange;
}

bool TCustomNumEdit::Validate()
{
  const bool valid = FModel.Validate();
  ShowModelText();
  if (valid)
    return true;
  if (CanTakeFocus())
    setFocus(Qt::OtherFocusReason);
  QApplication::beep();
  ShowRangeMessage();
  return false;
}

void TCustomNumEdit::ShowRangeMessage()
{
  // Shown after the focus change or key at hand is done, so that no modal window opens
  // while the focus moves; one message for several refusals in a row.
  if (FRangeMessagePending)
    return;
  FRangeMessagePending = true;
  const QString message =
    LangText(SNumEditRange).arg(FModel.FormatValue(FModel.MinValue()), FModel.FormatValue(FModel.MaxValue()));
  QMetaObject::invokeMethod(
    this,
    [this, message] {
      FRangeMessagePending = false;
      RunGuarded([&] { ShowCenteredMessageDlg(message, TKMsgDlgType::Warning, TKMsgButton::OK, 0); });
    },
    Qt::QueuedConnection);
}

QString TCustomNumEdit::GetParameterName() const
{
  return TKNumEditModel::GetParameterName(objectName());
}

bool TCustomNumEdit::CanTakeFocus() const
{
  return isVisible() && isEnabled();
}

void TCustomNumEdit::focusInEvent(QFocusEvent* event)
{
  QLineEdit::focusInEvent(event);
  // The focus coming back with the window or from a menu: the field was never left.
  if (FEntered && (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason))
    return;
  if (FModel.MultipleValues())
  {
    FModel.SetMultipleValues(false);
    UpdateBlanking();
    selectAll();
  }
  if (!CheckRange())
  {
    selectAll();
    QApplication::beep();
  }
  FEntered = true;
}

void TCustomNumEdit::focusOutEvent(QFocusEvent* event)
{
  QLineEdit::focusOutEvent(event);
  // Another window or a menu takes the focus for a while: the field is not left.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
    return;
  // Only a field that was entered is checked, once; a refusal focuses it again at once.
  if (!FEntered)
    return;
  FEntered = false;
  Validate();
}

void TCustomNumEdit::keyPressEvent(QKeyEvent* event)
{
  const bool keypadDecimal = event->modifiers().testFlag(Qt::KeypadModifier) &&
                             (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma);
  if (keypadDecimal && FKeypadDecimalLocal)
  {
    // The keypad's decimal key types the separator of the program's number format.
    QKeyEvent local(event->type(), event->key(), event->modifiers(), QString(DecimalSeparator()),
                    event->isAutoRepeat(), event->count());
    QLineEdit::keyPressEvent(&local);
    event->setAccepted(local.isAccepted());
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
  {
    QLineEdit::keyPressEvent(event);
    // The same check as leaving the field: a value that had to be clamped keeps the field
    // and the dialog as they are, so Enter cannot press OK over it.
    if (!Validate())
    {
      selectAll();
      event->accept();
      return;
    }
    // The dialog still sees Enter (its OK button, when that is the default).
    event->ignore();
    return;
  }
  QLineEdit::keyPressEvent(event);
  if (event->key() == Qt::Key_Up)
  {
    if (TCustomNumEdit* target = FocusUpTarget(); target && target->CanTakeFocus())
      target->setFocus(Qt::BacktabFocusReason);
  }
  else if (event->key() == Qt::Key_Down)
  {
    if (TCustomNumEdit* target = FocusDownTarget(); target && target->CanTakeFocus())
      target->setFocus(Qt::TabFocusReason);
  }
}

TCustomNumEdit* TCustomNumEdit::FocusUpTarget() const
{
  if (!FFocusOnUp)
    return nullptr;
  return FFocusOnUp->CanTakeFocus() ? FFocusOnUp.data() : FFocusOnUp->FFocusOnUp.data();
}

TCustomNumEdit* TCustomNumEdit::FocusDownTarget() const
{
  if (!FFocusOnDown)
    return nullptr;
  return FFocusOnDown->CanTakeFocus() ? FFocusOnDown.data() : FFocusOnDown->FFocusOnDown.data();
}

void TCustomNumEdit::changeEvent(QEvent* event)
{
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange)
    UpdateBlanking();
}
