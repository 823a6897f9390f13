/*
 * Checks a numeric line edit that refuses bad keystrokes while typing and brings a value into
 * range when the field is left or its form is validated. Most tests build a form of three linked
 * fields, make its window active, move the focus or send keys, and then read text, value and
 * focus. Others put a field in a dialog, where a scripted runner plays the user and a scripted
 * responder collects the messages. Tests that depend on the decimal separator or on message texts
 * pin these with guards first. The last test fills fields from a parameter table.
 */
#include "KnDialog.h"
#include "KnMessageDlg.h"
#include "KnFormatSettings.h"
#include "KnGlobalConstants.h"
#include "KnModalRunner.h"
#include "KnParameters.h"
#include "KnParametersWinUtils.h"
#include "KnWidgetTestUtils.h"
#include "NumEdit.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Three numeric fields in a column: depth (integer 1..9999), angle (fixed 0..45) and a
// factor (exponent), with Up/Down links.
class TKNumberForm : public QWidget, public TKForm
{
public:
  // QWidget is initialised before TKForm, which is handed the finished widget.
  TKNumberForm() : QWidget(), TKForm(this)
  {
    auto* layout = new QVBoxLayout(this);
    Depth = AddEdit(layout, QStringLiteral("DepthNumEdit"), TValueTypeSet::AsInt, 4, 0, 1, 9999);
    Angle = AddEdit(layout, QStringLiteral("PhiNumEdit"), TValueTypeSet::AsFixed, 12, 2, 0, 45);
    Factor = AddEdit(layout, QStringLiteral("FactorNumEdit"), TValueTypeSet::AsExpo, 12, 2, -1, 1);
    // The links form a chain with open ends: Depth has none upwards and Factor none downwards.
    Depth->SetFocusOnDown(Angle);
    Angle->SetFocusOnDown(Factor);
    Angle->SetFocusOnUp(Depth);
    Factor->SetFocusOnUp(Angle);
  }

  // Static, so that the dialog tests can add a field to their own layout. The layout must already
  // be installed on a widget, because parentWidget() supplies the parent that owns the edit.
  static TNumEdit* AddEdit(QVBoxLayout* layout, const QString& name, TValueTypeSet type, int maxLength,
                           int maxDigit, double minValue, double maxValue)
  {
    auto* edit = new TNumEdit(layout->parentWidget());
    // The name matters beyond lookup: the parameter name is this name without its "NumEdit"
    // ending.
    edit->setObjectName(name);
    edit->SetValueType(type);
    edit->SetMaxLength(maxLength);
    edit->SetMaxDigit(maxDigit);
    edit->SetMinValue(minValue);
    edit->SetMaxValue(maxValue);
    layout->addWidget(edit);
    return edit;
  }

  TNumEdit* Depth;
  TNumEdit* Angle;
  TNumEdit* Factor;
};

using TFormPtr = std::unique_ptr<TKNumberForm>;

int CountRejections(TNumEdit* edit, const std::function<void()>& action)
{
  int rejected = 0;
  // The lambda refers to a local counter, so the connection has to be cut before returning; a
  // later rejection would write to a dead variable.
  const auto connection = QObject::connect(edit, &QLineEdit::inputRejected, [&] { ++rejected; });
  action();
  QObject::disconnect(connection);
  return rejected;
}
} // namespace

TEST(NumEdit, StartsWithZeroAndNoPlatformLengthLimit)
{
  TNumEdit edit;
  EXPECT_EQ(edit.text(), QStringLiteral("0"));
  EXPECT_EQ(edit.ValueType(), TValueTypeSet::AsExpo);
  // 32767 is the default limit of QLineEdit. The edit's own MaxLength is a separate property and
  // must not narrow it.
  EXPECT_EQ(edit.maxLength(), 32767);
  EXPECT_TRUE(edit.KeypadDecimalLocal());
  edit.setObjectName(QStringLiteral("TestPhiNumEdit"));
  EXPECT_EQ(edit.GetParameterName(), QStringLiteral("TestPhi"));
}

TEST(NumEdit, RefusedTypingAndPastingLeaveTheTextAsItWas)
{
  // Fixes the point as separator, so the literals below hold under any system locale.
  const TKDecimalSeparatorGuard separator(u'.');
  TFormPtr form(TKForm::CreateForm<TKNumberForm>());
  // Focus changes need an active window, hence this step before setFocus.
  ActivateForTest(form.get());
  form->Angle->setFocus();
  form->Angle->setText(QStringLiteral("1.5"));
  // Puts the cursor at the end with nothing selected, so that a typed key is appended and doesn't
  // replace the number.
  form->Angle->end(false);
  // A second separator is refused.
  EXPECT_EQ(CountRejections(form->Angle, [&] { SendKeyForTest(form.get(), Qt::Key_Period, Qt::NoModifier, QStringLiteral(".")); }), 1);
  EXPECT_EQ(form->Angle->text(), QStringLiteral("1.5"));
  // The insertion is refused as a whole: the valid 7 is not kept once the x is rejected.
  EXPECT_EQ(CountRejections(form->Angle, [&] { form->Angle->insert(QStringLiteral("x7")); }), 1);
  EXPECT_EQ(form->Angle->text(), QStringLiteral("1.5"));
  SendKeyForTest(form.get(), Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
  EXPECT_EQ(form->Angle->text(), QStringLiteral("1.57"));
  EXPECT_DOUBLE_EQ(form->Angle->Value(), 1.57);
}

TEST(NumEdit, LeavingAClampedFieldKeepsTheFocus)
{
  TFormPtr form(TKForm::CreateForm<TKNumberForm>());
  ActivateForTest(form.get());
  form->Depth->SetValue(5);
  form->Depth->setFocus();
  form->Depth->setText(QStringLiteral("0"));
  // Moving the focus triggers the check on Depth: 0 is below the minimum of 1, so the text becomes
  // 1 and the focus returns.
  form->Angle->setFocus();
  EXPECT_EQ(QApplication::focusWidget(), form->Depth);
  EXPECT_EQ(form->Depth->text(), QStringLiteral("1"));
  EXPECT_EQ(form->Depth->Value(), 1.0);
  // Now in range, the field lets go.
  form->Angle->setFocus();
  EXPECT_EQ(QApplication::focusWidget(), form->Angle);

  // An empty field becomes 0 before the check.
  form->Angle->setText(QString());
  // The 0 filled in for the empty text lies within 0 to 45, so the focus may move on; it is shown
  // with the field's two decimals.
  form->Factor->setFocus();
  EXPECT_EQ(form->Angle->text(), QStringLiteral("0.00"));
  EXPECT_EQ(QApplication::focusWidget(), form->Factor);
}

TEST(NumEdit, UpAndDownFollowTheLinksPastAFieldThatCannotTakeTheFocus)
{
  TFormPtr form(TKForm::CreateForm<TKNumberForm>());
  // The form's own arrow navigation is switched off, so that the links between the fields are what
  // moves the focus.
  form->SetArrowKeyNavigation(false);
  form->Depth->SetValue(3);
  form->Angle->SetValue(30);
  ActivateForTest(form.get());
  form->Depth->setFocus();
  SendKeyForTest(form.get(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), form->Angle);
  form->Angle->setEnabled(false);
  form->Factor->setFocus();
  // Factor links up to Angle, which is disabled, so the search goes on along Angle's own link and
  // ends at Depth.
  SendKeyForTest(form.get(), Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), form->Depth);
}

TEST(NumEdit, KeypadDecimalKeyTypesTheProgramsSeparator)
{
  const TKDecimalSeparatorGuard separator(u',');
  for (const bool local : {true, false})
  {
    // A new form for each setting keeps text and focus of the first round out of the second.
    TFormPtr form(TKForm::CreateForm<TKNumberForm>());
    form->Angle->SetKeypadDecimalLocal(local);
    ActivateForTest(form.get());
    form->Angle->setFocus();
    form->Angle->setText(QStringLiteral("2"));
    form->Angle->end(false);
    // The keypad modifier is what marks this as the keypad key; the event itself carries a point
    // although the separator is a comma.
    SendKeyForTest(form.get(), Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
    // Off, the key's own '.' is no separator here and is refused.
    EXPECT_EQ(form->Angle->text(), local ? QStringLiteral("2,") : QStringLiteral("2")) << local;
  }
}

TEST(NumEdit, BlanksWhenDisabledOrStandingForSeveralValues)
{
  TFormPtr form(TKForm::CreateForm<TKNumberForm>());
  TNumEdit* edit = form->Angle;
  edit->SetValue(12);
  edit->setEnabled(false);
  // Disabling alone doesn't hide the value.
  EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
  edit->SetHideValueWhenDisabled(true);
  // The option takes effect at once on a field that is already disabled.
  EXPECT_EQ(edit->echoMode(), QLineEdit::NoEcho);
  edit->setEnabled(true);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
  edit->setEnabled(false);
  EXPECT_EQ(edit->echoMode(), QLineEdit::NoEcho);
  edit->setEnabled(true);

  // The value stays in place while blanked: taking the focus clears the state and shows 12.00
  // again.
  edit->SetMultipleValues(true);
  EXPECT_EQ(edit->echoMode(), QLineEdit::NoEcho);
  ActivateForTest(form.get());
  edit->setFocus();
  EXPECT_FALSE(edit->MultipleValues());
  EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(edit->text(), QStringLiteral("12.00"));
}

TEST(NumEdit, ValidateNumEditsStopsAtTheFirstFieldOutOfRange)
{
  TFormPtr form(TKForm::CreateForm<TKNumberForm>());
  ActivateForTest(form.get());
  form->Depth->SetValue(7);
  // SetValue takes numbers beyond the range as they are, which is what gives the validation
  // something to find.
  form->Angle->SetValue(90);
  form->Factor->SetValue(5);
  EXPECT_FALSE(form->ValidateNumEdits());
  EXPECT_EQ(QApplication::focusWidget(), form->Angle);
  // The value is brought to the limit and selected, so typing replaces it straight away.
  EXPECT_EQ(form->Angle->selectedText(), QStringLiteral("45.00"));
  EXPECT_EQ(form->Factor->Value(), 5.0); // not reached yet
  // Hidden and disabled fields are not checked.
  form->Factor->setEnabled(false);
  // The first pass already brought Angle to 45, so Factor with its 5 is the one field still out of
  // range, and it is disabled.
  EXPECT_TRUE(form->ValidateNumEdits());
}

TEST(NumEdit, OkInADialogStaysOpenOnAFieldOutOfRange)
{
  std::unique_ptr<TKDialog> dlg(TKForm::CreateForm<TKDialog>());
  auto* layout = new QVBoxLayout(dlg->ClientArea());
  TNumEdit* depth = TKNumberForm::AddEdit(layout, QStringLiteral("DepthNumEdit"), TValueTypeSet::AsInt, 4, 0, 1, 9999);
  depth->SetValue(5);
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  // This step leaves the dialog open on purpose; the next one then presses OK again with the value
  // in range.
  runner.AddStep([&](QDialog&) {
    depth->setFocus();
    depth->setText(QStringLiteral("0"));
    // click() doesn't move the focus, so the check has to come from OK itself and not from leaving
    // the field.
    dlg->OkButton()->click();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), depth);
    EXPECT_EQ(depth->text(), QStringLiteral("1"));
  });
  runner.AddStep([&](QDialog&) { dlg->OkButton()->click(); });
  EXPECT_EQ(dlg->ShowModal(), QDialog::Accepted);
  EXPECT_EQ(depth->Value(), 1.0);
}

TEST(NumEdit, EnterOnAFieldOutOfRangeKeepsTheDialogOpenWithTheRangeMessage)
{
  // Fixes the language, as the message is compared word for word.
  const TKTestLanguageScope language;
  struct TCase
  {
    QString Typed;
    int Result;
    double Value;
    QString Shown;
    size_t Messages;
  };
  // Above the range, below it and inside it: 500 becomes 100, 0 becomes 1, and both keep the
  // dialog open with one message; 50 closes it with none.
  for (const TCase& c : {TCase{"500", QDialog::Rejected, 100, "100", 1}, TCase{"0", QDialog::Rejected, 1, "1", 1},
                         TCase{"50", QDialog::Accepted, 50, "50", 0}})
  {
    SCOPED_TRACE(c.Typed.toStdString());
    // Made anew for each case, so the message count starts from zero.
    TKScriptedResponder responder;
    const TKMessageResponderGuard responderGuard(&responder);
    std::unique_ptr<TKDialog> dlg(TKForm::CreateForm<TKDialog>());
    ASSERT_TRUE(dlg->OkButton()->isDefault()); // Enter presses OK
    auto* layout = new QVBoxLayout(dlg->ClientArea());
    TNumEdit* count = TKNumberForm::AddEdit(layout, QStringLiteral("CountNumEdit"), TValueTypeSet::AsInt, 3, 0, 1, 100);
    count->SetValue(10);
    TKScriptedModalRunner runner;
    const TKModalRunnerGuard guard(&runner);
    bool open = false;
    runner.AddStep([&](QDialog&) {
      count->setFocus();
      // The typed digits must replace the 10 set above, not be added to it.
      count->selectAll();
      for (const QChar digit : c.Typed)
        SendKeyForTest(count, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, QString(digit));
      SendKeyForTest(count, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QApplication::processEvents(); // the message follows the key
      // Read inside the step, because the dialog is closed in any case once ShowModal returns.
      open = dlg->isVisible();
      if (!open)
        return;
      EXPECT_EQ(QApplication::focusWidget(), count);
      EXPECT_EQ(count->selectedText(), c.Shown);
      // Ends the run that was held open, which is why these cases expect Rejected.
      dlg->CancelButton()->click();
    });
    EXPECT_EQ(dlg->ShowModal(), c.Result);
    EXPECT_EQ(open, c.Result == QDialog::Rejected);
    // Cancelling doesn't undo the correction: after 500 the field still holds 100.
    EXPECT_EQ(count->Value(), c.Value);
    ASSERT_EQ(responder.Requests().size(), c.Messages);
    if (c.Messages > 0)
    {
      EXPECT_EQ(responder.Requests()[0].Msg, QStringLiteral("The value must lie between 1 and 100."));
    }
  }
}

TEST(NumEdit, LeavingAFieldOutOfRangeNamesTheRange)
{
  const TKTestLanguageScope language;
  const TKDecimalSeparatorGuard separator(u'.');
  TKScriptedResponder responder;
  const TKMessageResponderGuard responderGuard(&responder);
  TFormPtr form(TKForm::CreateForm<TKNumberForm>());
  form->Depth->SetValue(5);
  ActivateForTest(form.get());
  form->Angle->setFocus();
  form->Angle->setText(QStringLiteral("90"));
  form->Depth->setFocus();
  // The message is delivered through the event loop, so it has to turn once before the requests
  // are counted.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), form->Angle);
  EXPECT_EQ(form->Angle->text(), QStringLiteral("45.00"));
  ASSERT_EQ(responder.Requests().size(), 1u);
  // The limits are written with the field's two decimals, not as 0 and 45.
  EXPECT_EQ(responder.Requests()[0].Msg, QStringLiteral("The value must lie between 0.00 and 45.00."));
  EXPECT_EQ(responder.Requests()[0].DlgType, TKMsgDlgType::Warning);
}

TEST(KnParametersWinUtils, BindingTakesKindPrecisionRangeDefaultAndHint)
{
  const TKTestLanguageScope language;
  const TKDecimalSeparatorGuard separator(u'.');
  TKParameters parameters;
  // The texts are name, minimum, maximum, default and print format; the format supplies the kind
  // and the number of decimals.
  parameters.AddRange(QStringLiteral("SoilGamDry"), QStringLiteral("0.01"), QStringLiteral("100.00"),
                      QStringLiteral("17.50"), QStringLiteral("8.2f"));
  parameters.SetTexts(QStringLiteral("SoilGamDry"), {{"Gd", "Gd", "Gd", "Gd", "Gd"}}, {{"kN", "kN", "kN", "kN", "kN"}},
                      {{"Droog", "Dry unit weight", "Trocken", "Sec", "Dry unit weight"}});
  // Gets no texts, so the binding must leave its hint empty.
  parameters.AddRange(QStringLiteral("SoilLayers"), QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("3"),
                      QStringLiteral("4d"));

  TNumEdit fixed;
  BindNumEditToParameter(parameters, fixed, QStringLiteral("SoilGamDry"));
  EXPECT_EQ(fixed.ValueType(), TValueTypeSet::AsFixed);
  // The length limit is larger than the 8 in the format, while the integer below keeps its 4.
  EXPECT_EQ(fixed.MaxLength(), 11);
  EXPECT_EQ(fixed.MaxDigit(), 2);
  EXPECT_DOUBLE_EQ(fixed.MinValue(), 0.01);
  EXPECT_DOUBLE_EQ(fixed.MaxValue(), 100.0);
  EXPECT_DOUBLE_EQ(fixed.Value(), 17.5);
  EXPECT_EQ(fixed.toolTip(), QStringLiteral("Dry unit weight"));

  TNumEdit integer;
  BindNumEditToParameter(parameters, integer, QStringLiteral("SoilLayers"));
  EXPECT_EQ(integer.ValueType(), TValueTypeSet::AsInt);
  EXPECT_EQ(integer.MaxLength(), 4);
  EXPECT_EQ(integer.text(), QStringLiteral("3"));
  EXPECT_TRUE(integer.toolTip().isEmpty());

  // The position in the array is the format kind; 0 and 4 both give an integer.
  const TValueTypeSet kinds[] = {TValueTypeSet::AsInt, TValueTypeSet::AsFixed, TValueTypeSet::AsExpo,
                                 TValueTypeSet::AsGeneral, TValueTypeSet::AsInt};
  for (int kind = 0; kind < 5; ++kind)
    EXPECT_EQ(FormatKindToValueType(kind), kinds[kind]) << kind;
}
