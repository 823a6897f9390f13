/*
 * Runs the behaviour shared by the dialogs built on this base. ShowModal hands the dialog to the
 * modal runner, whose outcome is the result that done() stores. FormCreate fits the buttons to the
 * Enter key setting, FormShow and AfterShow centre the window, and FormKeyDown notes F1 for
 * FormHelp. Hiding the button panel marks the dialog as docked, and done() relies on that mark to
 * ignore every request to close.
 */
#include "KnDialog.h"

#include "KnHelpFile.h"
#include "KnManual.h"
#include "KnMessageDialog.h"
#include "KnModalRunner.h"
#include "KnProgramSettings.h"
#include "KnShellStrings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Both sizes follow from the button geometry in AddButton: 8 above + 25 high + 8 below = 41, and
// the last button at 168 + 73 wide + 8 margin = 249. Change them together with the button
// positions.
constexpr int ButtonPanelHeight = 41;
constexpr int AlignPanelWidth = 249;

QPushButton* AddButton(QWidget* panel, const char* name, const QString& caption, int left)
{
  auto* button = new QPushButton(caption, panel);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(left, 8, 73, 25);
  // Which button Enter presses is decided in FormCreate.
  button->setAutoDefault(false);
  return button;
}

// The Has... test comes first, so the global object is asked for only when there is one; without
// it the answer is simply no.
bool HelpFileExists()
{
  return HasGlobalHelpFile() && GlobalHelpFile().HelpFileExists();
}

bool ManualExists()
{
  return HasGlobalManual() && GlobalManual().Exists();
}
} // namespace

TKDialog::TKDialog(QWidget* parent)
  : QDialog(parent)
  , TKForm(this)
{
  // CustomizeWindowHint switches off the default title bar, so only the hints listed here appear:
  // title, system menu and close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  SetHelpContext(194);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FClientArea = new QWidget(this);
  FClientArea->setObjectName(QStringLiteral("ClientArea"));
  layout->addWidget(FClientArea, 1);

  FButtonPanel = new QWidget(this);
  FButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
  FButtonPanel->setFixedHeight(ButtonPanelHeight);
  auto* panelLayout = new QHBoxLayout(FButtonPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addStretch(1);
  FAlignPanel = new QWidget(FButtonPanel);
  FAlignPanel->setObjectName(QStringLiteral("AlignPanel"));
  FAlignPanel->setFixedSize(AlignPanelWidth, ButtonPanelHeight);
  panelLayout->addWidget(FAlignPanel);
  layout->addWidget(FButtonPanel);

  // These captions are placeholders until UpdateCaptions puts in the texts of the interface
  // language.
  FOkButton = AddButton(FAlignPanel, "OkButton", QStringLiteral("OK"), 8);
  FCancelButton = AddButton(FAlignPanel, "CancelButton", QStringLiteral("Cancel"), 88);
  FHelpButton = AddButton(FAlignPanel, "HelpButton", QStringLiteral("Help"), 168);
  // A mouse press must not take the focus before OkButtonClick asks the field being left
  // whether it lets go; OK still takes the focus by Tab.
  FOkButton->setFocusPolicy(Qt::TabFocus);
  // The lambdas call the virtual handlers, so an override in a derived dialog runs without a
  // connection of its own.
  connect(FOkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(FCancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  connect(FHelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
}

TKDialog::~TKDialog() = default;

bool TKDialog::WindowsStyleEnterKey()
{
  return !HasGlobalProgramSettings() || GlobalProgramSettings().WindowsStyleEnterKey();
}

int TKDialog::ShowModal()
{
  return ModalRunner().RunDialog(*this);
}

void TKDialog::FormCreate()
{
  TKForm::FormCreate();
  FEnterMovesFocus = true;
  FF1Pressed = false;
  // With the Windows style, Enter presses the focused button, else OK; otherwise Enter moves
  // the focus and presses no button.
  const bool windowsStyle = WindowsStyleEnterKey();
  for (QPushButton* button : {FOkButton, FCancelButton, FHelpButton})
    button->setAutoDefault(windowsStyle);
  FOkButton->setDefault(windowsStyle);
}

void TKDialog::FormShow()
{
  TKForm::FormShow();
  // A docked dialog is not a window and keeps the place its host gives it.
  if (isWindow())
  {
    CenterWindowOnWindow(ApplicationMainWindow(), this);
    FCenteredSize = size();
  }
  FHelpButton->setEnabled(HelpFileExists() || ManualExists());
}

void TKDialog::AfterShow()
{
  // FCenteredSize holds the size at the last centring, so a dialog whose size has not changed
  // since then is not moved again.
  if (isWindow() && isVisible() && size() != FCenteredSize)
  {
    CenterWindowOnWindow(ApplicationMainWindow(), this);
    FCenteredSize = size();
  }
  TKForm::AfterShow();
}

void TKDialog::FormKeyDown(QKeyEvent* event)
{
  TKForm::FormKeyDown(event);
  const int key = event->key();
  // The keypad's Enter carries KeypadModifier, which is masked out so that both Enter keys act
  // alike. With Ctrl or Alt held, neither branch applies and the focus stays.
  if (FEnterMovesFocus && !WindowsStyleEnterKey() && (key == Qt::Key_Return || key == Qt::Key_Enter))
  {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier)
      focusNextPrevChild(true);
    else if (modifiers == Qt::ShiftModifier)
      focusNextPrevChild(false);
  }
  if (key == Qt::Key_F1)
    FF1Pressed = true;
}

// With a CHM file the request is accepted and callHelp stays untouched. Otherwise callHelp becomes
// false if F1 was pressed before, true if not, and the F1 mark is used up so that it affects one
// request only.
bool TKDialog::FormHelp(bool& callHelp)
{
  if (HasGlobalHelpFile() && GlobalHelpFile().ChmExists())
    return true;
  callHelp = !FF1Pressed;
  FF1Pressed = false;
  return false;
}

void TKDialog::OkButtonClick()
{
  // Taking the focus runs the exit check of the field being left at once; a field that
  // refuses keeps the focus, and then the dialog stays open.
  FOkButton->setFocus(Qt::OtherFocusReason);
  if (focusWidget() == FOkButton)
    done(QDialog::Accepted);
  else
    setResult(0);
}

void TKDialog::CancelButtonClick()
{
  done(QDialog::Rejected);
}

void TKDialog::HelpButtonClick()
{
  // The help file takes precedence over the manual; FormShow enables the button by the same two
  // tests.
  if (HelpFileExists())
    GlobalHelpFile().ShowTopic(HelpContext(), HelpKeyword());
  else if (ManualExists())
    GlobalManual().Open(this);
}

void TKDialog::SetButtonPanelVisible(bool value)
{
  FButtonPanel->setHidden(!value);
  if (!isWindow())
    return;
  const bool frameless = !value;
  // Changing a window flag hides the window in Qt, so nothing is touched when the frame already
  // matches, and a dialog that was visible is shown again afterwards.
  if (windowFlags().testFlag(Qt::FramelessWindowHint) == frameless)
    return;
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::FramelessWindowHint, frameless);
  if (wasVisible)
    show();
}

bool TKDialog::GetButtonPanelVisible() const
{
  // isHidden() gives the panel's own state. isVisible() would also be false while the dialog
  // itself is not yet shown, and done() would then take it for docked.
  return !FButtonPanel->isHidden();
}

void TKDialog::UpdateCaptions()
{
  TKForm::UpdateCaptions();
  FOkButton->setText(LangText(SDialogOkButton));
  FCancelButton->setText(LangText(SDialogCancelButton));
  FHelpButton->setText(LangText(SDialogHelpButton));
}

void TKDialog::done(int result)
{
  // QDialog's accept() and reject() end here too, so this one test covers them; the result is left
  // unchanged as well.
  if (!GetButtonPanelVisible())
    return;
  QDialog::done(result);
}
