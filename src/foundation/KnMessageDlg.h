#pragma once
// The central message dialog: every message of the program is shown through
// ShowCenteredMessageDlg. The request goes to the installed responder (tests, batch runs),
// else to the presenter that shows the dialog (installed by the widgets library at start-up),
// else it is written as a warning and answered with the cautious button, so nothing ever
// waits for a user who is not there. This part links no widgets.

#include <QFlags>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

enum class TKMsgDlgType
{
  Warning,
  Error,
  Information,
  Confirmation,
  Custom
};

// A button of the dialog and, as the dialog's result, the button that was pressed.
// None is only a result: the dialog was not answered.
enum class TKMsgButton : unsigned
{
  None = 0,
  Yes = 0x1,
  No = 0x2,
  OK = 0x4,
  Cancel = 0x8,
  Abort = 0x10,
  Retry = 0x20,
  Ignore = 0x40,
  All = 0x80,
  NoToAll = 0x100,
  YesToAll = 0x200,
  Help = 0x400,
  Close = 0x800
};
Q_DECLARE_FLAGS(TKMsgButtons, TKMsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKMsgButtons)

// The buttons in the order the dialog shows them.
const std::vector<TKMsgButton>& AllMessageButtons();
// The name of a button ("Yes", "NoToAll", ...) for logs and test output.
QString MessageButtonName(TKMsgButton button);
// The caption of a button in the interface language ("&Yes", "&Ja", ...).
QString MessageButtonCaption(TKMsgButton button);
// The button Enter presses: OK, else Yes, else Retry, else the first shown.
TKMsgButton DefaultMessageButton(TKMsgButtons buttons);
// The answer when the dialog is closed without a button (Esc, the window's close box):
// Cancel, else No, else OK when offered; Cancel otherwise.
TKMsgButton EscapeMessageButton(TKMsgButtons buttons);
// The buttons actually shown: an empty set shows OK, so a message can always be answered.
TKMsgButtons EffectiveMessageButtons(TKMsgButtons buttons);

struct TKMessageRequest
{
  QString Msg;
  TKMsgDlgType DlgType = TKMsgDlgType::Information;
  TKMsgButtons Buttons;
  int HelpCtx = 0;
};

// The caption of a message window of the type, in the interface language; the program's
// display name for Custom.
QString MessageDialogCaption(TKMsgDlgType dlgType);

// Answers messages in the dialog's place.
class TKMessageResponder
{
public:
  virtual ~TKMessageResponder();
  virtual TKMsgButton Respond(const TKMessageRequest& request) = 0;
};

// Installs a responder (not owned); nullptr brings the real dialog back.
void SetMessageResponder(TKMessageResponder* responder);
TKMessageResponder* MessageResponder();

// Installs a responder for its own lifetime and puts the previous one back on every path.
class TKMessageResponderGuard
{
public:
  explicit TKMessageResponderGuard(TKMessageResponder* responder);
  ~TKMessageResponderGuard();
  TKMessageResponderGuard(const TKMessageResponderGuard&) = delete;
  TKMessageResponderGuard& operator=(const TKMessageResponderGuard&) = delete;

private:
  TKMessageResponder* FPrevious;
};

// Answers from a script, in order, and records every request. When the script is used up
// it gives the default button, as pressing Enter would. An answer that is not among the
// offered buttons raises EKError: a script that does not fit the message is a test fault.
class TKScriptedResponder : public TKMessageResponder
{
public:
  TKScriptedResponder() = default;
  explicit TKScriptedResponder(std::vector<TKMsgButton> answers);
  void AddAnswer(TKMsgButton answer);
  TKMsgButton Respond(const TKMessageRequest& request) override;
  const std::vector<TKMessageRequest>& Requests() const { return FRequests; }
  int RemainingAnswers() const { return int(FAnswers.size() - FNext); }

private:
  std::vector<TKMsgButton> FAnswers;
  size_t FNext = 0;
  std::vector<TKMessageRequest> FRequests;
};

// Shows a message to the user: the message dialog of the widgets library.
class TKMessagePresenter
{
public:
  virtual ~TKMessagePresenter();
  virtual TKMsgButton Present(const TKMessageRequest& request) = 0;
};

// Installs the presenter (not owned); nullptr leaves only responders and the warning.
void SetMessagePresenter(TKMessagePresenter* presenter);
TKMessagePresenter* MessagePresenter();

// Help while a message is shown goes to the main window's help (Help button); empty when
// the program has no help yet.
using TKMessageHelpHandler = std::function<void(int helpCtx, const QString& keyword)>;
void SetMessageHelpHandler(TKMessageHelpHandler handler);
const TKMessageHelpHandler& MessageHelpHandler();

// Shows Msg and returns the pressed button. A help context other than 0 makes the message's
// keyword the last help keyword of the program.
TKMsgButton ShowCenteredMessageDlg(const QString& msg, TKMsgDlgType dlgType, TKMsgButtons buttons,
                                   int helpCtx);
// An information message with the OK button.
TKMsgButton ShowInformationDlg(const QString& msg);

// The help keyword of a message: of its text before the first ':', else before the first
// '.', else of all of it.
QString MakeHelpKeywordFromMessage(const QString& msg);

// Where a window of Size goes when centred on Parent and kept inside Screen.
QPoint CenteredWindowPosition(const QRect& parent, const QSize& size, const QRect& screen);
// The client rectangle Client moved, and shrunk where it must, so that with the window
// manager's Frame round it the whole window lies inside Area (a screen's available area).
QRect ClientRectInsideArea(const QRect& client, const QMargins& frame, const QRect& area);
// Of Areas, the one that holds most of the window rectangle Window; the first when it lies on
// none of them (a position saved on a screen that is gone).
QRect AreaHoldingWindow(const QRect& window, const QList<QRect>& areas);
