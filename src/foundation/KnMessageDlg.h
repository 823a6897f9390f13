#pragma once
// The central message dialog: every message of the program is shown through
// ShowCenteredMessageDlg. The dialog is plain text, centred on the main window (or on the
// screen while there is none) and scrolls when it would be taller than the screen.
//
// A responder can take the dialog's place: tests script the answers and batch runs answer
// without a window, so nothing ever waits for a user who is not there.

#include <QDialog>
#include <QFlags>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QRect;
class QScrollArea;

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

// The main window the dialog is centred on and owned by; it clears itself when the window is
// destroyed.
void SetApplicationMainWindow(QWidget* mainWindow);
QWidget* ApplicationMainWindow();
// Help while a message is shown goes to the main window's help (Help button); empty when
// the program has no help yet.
using TKMessageHelpHandler = std::function<void(int helpCtx, const QString& keyword)>;
void SetMessageHelpHandler(TKMessageHelpHandler handler);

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
// Moves Wnd (size unchanged) centred on ParentWnd, inside the screen; centred on the screen
// when ParentWnd is nullptr.
void CenterWindowOnWindow(QWidget* parentWnd, QWidget* wnd);

// The dialog itself. Built by ShowCenteredMessageDlg; tests build it directly to look at its
// layout without running it.
class TKMessageDialog : public QDialog
{
  Q_OBJECT

public:
  TKMessageDialog(const TKMessageRequest& request, QWidget* parent = nullptr);

  // Gives the dialog its natural size, or, when that is taller than the screen height minus
  // 100, a scrolling text with the width + 32 (at most the screen width) and that height.
  void FitToScreen(const QRect& screen);
  bool IsScrolling() const { return FScrolling; }
  // The pressed button; the escape answer when closed otherwise; None before either.
  TKMsgButton Result() const { return FResult; }
  QString Text() const;
  // nullptr when the button is not shown.
  QPushButton* Button(TKMsgButton button) const;
  QScrollArea* ScrollArea() const { return FScrollArea; }

public slots:
  void reject() override;

private:
  void ButtonClicked(TKMsgButton button);
  static QString Caption(TKMsgDlgType dlgType);

  TKMessageRequest FRequest;
  TKMsgButtons FButtons;
  TKMsgButton FResult = TKMsgButton::None;
  QLabel* FTextLabel = nullptr;
  QScrollArea* FScrollArea = nullptr;
  std::vector<std::pair<TKMsgButton, QPushButton*>> FButtonWidgets;
  bool FScrolling = false;
};
