/*
 * Routes each message to whoever can answer it and supplies the rules a dialog needs: captions,
 * the default and escape buttons, and window placement. ShowCenteredMessageDlg asks the installed
 * responder first, then the presenter, and with neither logs the message and returns the escape
 * button. Responder and presenter are plain pointers held in shared state and not owned here, so
 * they must outlive their registration. The placement functions work purely on the rectangles
 * passed in.
 */
#include "KnMessageDlg.h"

#include "KnErrors.h"
#include "KnGlobals.h"
#include "KnStrings.h"
#include "KnUtils.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <algorithm>

namespace
{
struct TButtonEntry
{
  TKMsgButton Button;
  const char* Name;
  const TSL* Caption;
};

// The order of the rows matters: AllMessageButtons copies it, and DefaultMessageButton takes the
// first match in it when no preferred button is offered.
const std::vector<TButtonEntry>& ButtonTable()
{
  static const std::vector<TButtonEntry> table = {
    {TKMsgButton::Yes, "Yes", &SMsgDlgYes},
    {TKMsgButton::No, "No", &SMsgDlgNo},
    {TKMsgButton::OK, "OK", &SMsgDlgOK},
    {TKMsgButton::Cancel, "Cancel", &SMsgDlgCancel},
    {TKMsgButton::Abort, "Abort", &SMsgDlgAbort},
    {TKMsgButton::Retry, "Retry", &SMsgDlgRetry},
    {TKMsgButton::Ignore, "Ignore", &SMsgDlgIgnore},
    {TKMsgButton::All, "All", &SMsgDlgAll},
    {TKMsgButton::NoToAll, "NoToAll", &SMsgDlgNoToAll},
    {TKMsgButton::YesToAll, "YesToAll", &SMsgDlgYesToAll},
    {TKMsgButton::Help, "Help", &SMsgDlgHelp},
    {TKMsgButton::Close, "Close", &SMsgDlgClose},
  };
  return table;
}

TKMessageResponder* GResponder = nullptr;
TKMessagePresenter* GPresenter = nullptr;
TKMessageHelpHandler GHelpHandler;

void SetLastHelpKeywordOfMessages(const QString& keyword)
{
  // Before start-up and after shut-down there are no program globals to keep it in.
  if (HasAppGlobals())
    AppGlobals().SetLastHelpKeyword(keyword);
}

} // namespace

// --- Buttons -----------------------------------------------------------------------------------

const std::vector<TKMsgButton>& AllMessageButtons()
{
  static const std::vector<TKMsgButton> buttons = [] {
    std::vector<TKMsgButton> result;
    for (const TButtonEntry& entry : ButtonTable())
      result.push_back(entry.Button);
    return result;
  }();
  return buttons;
}

QString MessageButtonCaption(TKMsgButton button)
{
  for (const TButtonEntry& entry : ButtonTable())
    if (entry.Button == button)
      return LangText(*entry.Caption);
  return QString();
}

QString MessageButtonName(TKMsgButton button)
{
  for (const TButtonEntry& entry : ButtonTable())
    if (entry.Button == button)
      return QLatin1String(entry.Name);
  // Covers TKMsgButton::None, which has no row in the table, so error texts can still name it.
  return QStringLiteral("None");
}

TKMsgButtons EffectiveMessageButtons(TKMsgButtons buttons)
{
  // An empty set would leave nothing to press, so it counts as OK alone. The default, the escape
  // and the scripted answers all go through this rule.
  return buttons ? buttons : TKMsgButtons(TKMsgButton::OK);
}

TKMsgButton DefaultMessageButton(TKMsgButtons buttons)
{
  buttons = EffectiveMessageButtons(buttons);
  for (TKMsgButton candidate : {TKMsgButton::OK, TKMsgButton::Yes, TKMsgButton::Retry})
    if (buttons.testFlag(candidate))
      return candidate;
  // Reached when OK, Yes and Retry are all absent: No with Cancel gives No, which stands earlier
  // in the table. Help is skipped because it does not answer the message.
  for (TKMsgButton button : AllMessageButtons())
    if (button != TKMsgButton::Help && buttons.testFlag(button))
      return button;
  return TKMsgButton::OK; // only Help was asked for; OK is shown beside it
}

TKMsgButton EscapeMessageButton(TKMsgButtons buttons)
{
  buttons = EffectiveMessageButtons(buttons);
  for (TKMsgButton candidate : {TKMsgButton::Cancel, TKMsgButton::No, TKMsgButton::OK})
    if (buttons.testFlag(candidate))
      return candidate;
  // Cancel comes back even when it was not offered: Abort, Retry and Ignore together contain none
  // of the three candidates. Callers must therefore not assume the result is one of their buttons.
  return TKMsgButton::Cancel;
}

// --- Responders --------------------------------------------------------------------------------

TKMessageResponder::~TKMessageResponder() = default;

void SetMessageResponder(TKMessageResponder* responder)
{
  GResponder = responder;
}

TKMessageResponder* MessageResponder()
{
  return GResponder;
}

// Remembers the responder in place before installing the new one, so guards can be nested as long
// as they end in reverse order.
TKMessageResponderGuard::TKMessageResponderGuard(TKMessageResponder* responder)
  : FPrevious(MessageResponder())
{
  SetMessageResponder(responder);
}

TKMessageResponderGuard::~TKMessageResponderGuard()
{
  SetMessageResponder(FPrevious);
}

TKScriptedResponder::TKScriptedResponder(std::vector<TKMsgButton> answers)
  : FAnswers(std::move(answers))
{
}

void TKScriptedResponder::AddAnswer(TKMsgButton answer)
{
  FAnswers.push_back(answer);
}

TKMsgButton TKScriptedResponder::Respond(const TKMessageRequest& request)
{
  // Recorded before the answer is checked, so the request stays in the log even when the call
  // throws.
  FRequests.push_back(request);
  if (FNext >= FAnswers.size())
    return DefaultMessageButton(request.Buttons);
  // The position advances before the check below, so a rejected answer is used up as well. Once
  // the script runs out, the default button answers.
  const TKMsgButton answer = FAnswers[FNext++];
  const TKMsgButtons offered = EffectiveMessageButtons(request.Buttons);
  if (answer == TKMsgButton::None || answer == TKMsgButton::Help || !offered.testFlag(answer))
    throw EKError(QStringLiteral("Scripted answer %1 is not a button of the message \"%2\"")
                    .arg(MessageButtonName(answer), request.Msg));
  return answer;
}

// --- Presenter and help ---------------------------------------------------------------------------

TKMessagePresenter::~TKMessagePresenter() = default;

void SetMessagePresenter(TKMessagePresenter* presenter)
{
  GPresenter = presenter;
}

TKMessagePresenter* MessagePresenter()
{
  return GPresenter;
}

void SetMessageHelpHandler(TKMessageHelpHandler handler)
{
  GHelpHandler = std::move(handler);
}

const TKMessageHelpHandler& MessageHelpHandler()
{
  return GHelpHandler;
}

QString MessageDialogCaption(TKMsgDlgType dlgType)
{
  switch (dlgType)
  {
    case TKMsgDlgType::Warning:
      return LangText(SMsgDlgWarning);
    case TKMsgDlgType::Error:
      return LangText(SMsgDlgError);
    case TKMsgDlgType::Information:
      return LangText(SMsgDlgInformation);
    case TKMsgDlgType::Confirmation:
      return LangText(SMsgDlgConfirm);
    case TKMsgDlgType::Custom:
      break;
  }
  // Custom messages carry the application's name instead of a caption for their kind.
  return QCoreApplication::applicationName();
}

// --- Keyword and placement -------------------------------------------------------------------------

QString MakeHelpKeywordFromMessage(const QString& msg)
{
  // A colon wins over a full stop even when it comes later: "Stop. Reason: disk" gives "Stop.
  // Reason". Without either, the whole message becomes the keyword.
  qsizetype end = msg.indexOf(u':');
  if (end < 0)
    end = msg.indexOf(u'.');
  return MakeHelpKeyword(end < 0 ? msg : msg.left(end));
}

QPoint CenteredWindowPosition(const QRect& parent, const QSize& size, const QRect& screen)
{
  // Integer division as written: (parent - own) div 2, truncating towards zero.
  int x = parent.left() + (parent.width() - size.width()) / 2;
  int y = parent.top() + (parent.height() - size.height()) / 2;
  // The edge is computed as left plus width because QRect::right() is one less. A parent at 100,
  // 400 wide, puts a window 200 wide at 200; on a screen from 0 to 350 it moves back to 150.
  if (x + size.width() > screen.left() + screen.width())
    x = screen.left() + screen.width() - size.width();
  if (y + size.height() > screen.top() + screen.height())
    y = screen.top() + screen.height() - size.height();
  // The left and top edges are corrected last, so a window larger than the screen keeps its top
  // left corner visible and overflows to the right and bottom.
  if (x < screen.left())
    x = screen.left();
  if (y < screen.top())
    y = screen.top();
  return QPoint(x, y);
}

// Fits the client area so that its surrounding frame also lies inside the area: the size is
// limited first, then the position is shifted using the limited size.
QRect ClientRectInsideArea(const QRect& client, const QMargins& frame, const QRect& area)
{
  // At least 1, even when the frame is wider than the area, because std::clamp requires its upper
  // bound not to be below its lower one.
  const int maxWidth = std::max(1, area.width() - frame.left() - frame.right());
  const int maxHeight = std::max(1, area.height() - frame.top() - frame.bottom());
  QRect r(client.topLeft(), QSize(std::clamp(client.width(), 1, maxWidth), std::clamp(client.height(), 1, maxHeight)));
  // 64-bit sums: a saved position may hold anything.
  const qint64 right = qint64(r.left()) + r.width() + frame.right();
  const qint64 bottom = qint64(r.top()) + r.height() + frame.bottom();
  const qint64 areaRight = qint64(area.left()) + area.width();
  const qint64 areaBottom = qint64(area.top()) + area.height();
  // In an area from 0 to 800 with a frame of 5 on each side, a client at 700 that is 300 wide ends
  // at 1005 and moves to 495.
  int x = right > areaRight ? int(areaRight - r.width() - frame.right()) : r.left();
  int y = bottom > areaBottom ? int(areaBottom - r.height() - frame.bottom()) : r.top();
  // Applied after the right and bottom shift, so the left and top frame edges win when the area is
  // too small for both.
  x = std::max(x, area.left() + frame.left());
  y = std::max(y, area.top() + frame.top());
  r.moveTopLeft(QPoint(x, y));
  return r;
}

QRect AreaHoldingWindow(const QRect& window, const QList<QRect>& areas)
{
  QRect best;
  qint64 bestCover = 0;
  for (const QRect& area : areas)
  {
    const QRect common = area.intersected(window);
    // Widened to 64 bits before multiplying, since the product of two int sides can overflow.
    const qint64 cover = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
    // Strictly greater, so of two areas covered equally the earlier one in the list is kept.
    if (cover > bestCover)
    {
      bestCover = cover;
      best = area;
    }
  }
  // A window that touches no area gets the first one; with no areas at all the result is a null
  // rectangle.
  if (bestCover == 0 && !areas.isEmpty())
    return areas.first();
  return best;
}

// --- Showing a message -----------------------------------------------------------------------------

TKMsgButton ShowCenteredMessageDlg(const QString& msg, TKMsgDlgType dlgType, TKMsgButtons buttons, int helpCtx)
{
  // The keyword is stored before anyone answers, so it is already set while the message is
  // showing. A context of 0 leaves the previous keyword in place.
  if (helpCtx != 0)
    SetLastHelpKeywordOfMessages(MakeHelpKeywordFromMessage(msg));

  TKMessageRequest request;
  request.Msg = msg;
  request.DlgType = dlgType;
  request.Buttons = buttons;
  request.HelpCtx = helpCtx;
  // Asked before the presenter, so an installed responder keeps the message from being presented
  // even when a presenter is set.
  if (TKMessageResponder* responder = MessageResponder())
    return responder->Respond(request);

  if (TKMessagePresenter* presenter = MessagePresenter())
    return presenter->Present(request);

  // Without a window to show it in (a command-line tool, a library test) no one can answer:
  // report the message and give the cautious answer instead of blocking.
  qWarning("%s", qPrintable(msg));
  return EscapeMessageButton(buttons);
}

TKMsgButton ShowInformationDlg(const QString& msg)
{
  return ShowCenteredMessageDlg(msg, TKMsgDlgType::Information, TKMsgButton::OK, 0);
}
