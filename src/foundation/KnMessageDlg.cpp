#include "KnMessageDlg.h"

#include "KnErrors.h"
#include "KnGlobals.h"
#include "KnStrings.h"
#include "KnUtils.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QtGlobal>
#include <algorithm>
#include <climits>

namespace
{
struct TButtonEntry
{
  TKMsgButton Button;
  const char* Name;
  const TSL* Caption;
};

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
QPointer<QWidget> GMainWindow;
TKMessageHelpHandler GHelpHandler;

// Margin between the text and the edges of its scroll area.
constexpr int TextMargin = 2;
// Room for the vertical scroll bar of a scrolling dialog.
constexpr int ScrollBarAllowance = 32;
// A scrolling dialog leaves this much of the screen height free.
constexpr int ScreenHeightReserve = 100;

void SetLastHelpKeywordOfMessages(const QString& keyword)
{
  // Before start-up and after shut-down there are no program globals to keep it in.
  if (HasAppGlobals())
    AppGlobals().SetLastHelpKeyword(keyword);
}

QRect ScreenRectFor(const QWidget* widget)
{
  QScreen* screen = widget ? widget->screen() : nullptr;
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 800, 600);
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

QString MessageButtonName(TKMsgButton button)
{
  for (const TButtonEntry& entry : ButtonTable())
    if (entry.Button == button)
      return QLatin1String(entry.Name);
  return QStringLiteral("None");
}

TKMsgButtons EffectiveMessageButtons(TKMsgButtons buttons)
{
  return buttons ? buttons : TKMsgButtons(TKMsgButton::OK);
}

TKMsgButton DefaultMessageButton(TKMsgButtons buttons)
{
  buttons = EffectiveMessageButtons(buttons);
  for (TKMsgButton candidate : {TKMsgButton::OK, TKMsgButton::Yes, TKMsgButton::Retry})
    if (buttons.testFlag(candidate))
      return candidate;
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
  FRequests.push_back(request);
  if (FNext >= FAnswers.size())
    return DefaultMessageButton(request.Buttons);
  const TKMsgButton answer = FAnswers[FNext++];
  const TKMsgButtons offered = EffectiveMessageButtons(request.Buttons);
  if (answer == TKMsgButton::None || answer == TKMsgButton::Help || !offered.testFlag(answer))
    throw EKError(QStringLiteral("Scripted answer %1 is not a button of the message \"%2\"")
                    .arg(MessageButtonName(answer), request.Msg));
  return answer;
}

// --- Main window and help ------------------------------------------------------------------------

void SetApplicationMainWindow(QWidget* mainWindow)
{
  GMainWindow = mainWindow;
}

QWidget* ApplicationMainWindow()
{
  return GMainWindow.data();
}

void SetMessageHelpHandler(TKMessageHelpHandler handler)
{
  GHelpHandler = std::move(handler);
}

// --- Keyword and placement -------------------------------------------------------------------------

QString MakeHelpKeywordFromMessage(const QString& msg)
{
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
  if (x + size.width() > screen.left() + screen.width())
    x = screen.left() + screen.width() - size.width();
  if (y + size.height() > screen.top() + screen.height())
    y = screen.top() + screen.height() - size.height();
  if (x < screen.left())
    x = screen.left();
  if (y < screen.top())
    y = screen.top();
  return QPoint(x, y);
}

void CenterWindowOnWindow(QWidget* parentWnd, QWidget* wnd)
{
  if (!wnd)
    return;
  const QRect screen = ScreenRectFor(parentWnd ? parentWnd : wnd);
  const QRect parent = parentWnd ? parentWnd->frameGeometry() : screen;
  const QSize size = wnd->isVisible() ? wnd->frameGeometry().size() : wnd->size();
  wnd->move(CenteredWindowPosition(parent, size, screen));
}

// --- The dialog ----------------------------------------------------------------------------------

TKMessageDialog::TKMessageDialog(const TKMessageRequest& request, QWidget* parent)
  : QDialog(parent)
  , FRequest(request)
  , FButtons(EffectiveMessageButtons(request.Buttons))
{
  setWindowTitle(Caption(request.DlgType));
  setModal(true);

  auto* mainLayout = new QVBoxLayout(this);
  auto* messageLayout = new QHBoxLayout();
  mainLayout->addLayout(messageLayout);

  QStyle::StandardPixmap iconKind = QStyle::SP_CustomBase;
  switch (request.DlgType)
  {
    case TKMsgDlgType::Warning:
      iconKind = QStyle::SP_MessageBoxWarning;
      break;
    case TKMsgDlgType::Error:
      iconKind = QStyle::SP_MessageBoxCritical;
      break;
    case TKMsgDlgType::Information:
      iconKind = QStyle::SP_MessageBoxInformation;
      break;
    case TKMsgDlgType::Confirmation:
      iconKind = QStyle::SP_MessageBoxQuestion;
      break;
    case TKMsgDlgType::Custom:
      break;
  }
  if (iconKind != QStyle::SP_CustomBase)
  {
    auto* iconLabel = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    iconLabel->setPixmap(style()->standardIcon(iconKind, nullptr, this).pixmap(iconSize, iconSize));
    iconLabel->setAlignment(Qt::AlignTop);
    messageLayout->addWidget(iconLabel, 0, Qt::AlignTop);
  }

  // Messages quote file names and user input: never interpret them as markup.
  FTextLabel = new QLabel(this);
  FTextLabel->setTextFormat(Qt::PlainText);
  FTextLabel->setText(request.Msg);
  FTextLabel->setWordWrap(true);
  FTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FTextLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FTextLabel->setContentsMargins(TextMargin, TextMargin, TextMargin, TextMargin);

  FScrollArea = new QScrollArea(this);
  FScrollArea->setFrameShape(QFrame::NoFrame);
  FScrollArea->setWidgetResizable(true);
  FScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FScrollArea->setWidget(FTextLabel);
  messageLayout->addWidget(FScrollArea, 1);

  auto* buttonLayout = new QHBoxLayout();
  buttonLayout->addStretch(1);
  const TKMsgButton defaultButton = DefaultMessageButton(FButtons);
  for (const TButtonEntry& entry : ButtonTable())
  {
    if (!FButtons.testFlag(entry.Button))
      continue;
    auto* button = new QPushButton(LangText(*entry.Caption), this);
    button->setAutoDefault(false);
    if (entry.Button == defaultButton)
    {
      button->setDefault(true);
      button->setFocus();
    }
    const TKMsgButton value = entry.Button;
    connect(button, &QPushButton::clicked, this, [this, value] { ButtonClicked(value); });
    buttonLayout->addWidget(button);
    FButtonWidgets.emplace_back(value, button);
  }
  buttonLayout->addStretch(1);
  mainLayout->addLayout(buttonLayout);
}

QString TKMessageDialog::Caption(TKMsgDlgType dlgType)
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
  return QGuiApplication::applicationDisplayName();
}

void TKMessageDialog::FitToScreen(const QRect& screen)
{
  // The text wraps at half the screen width, like the platform's message boxes.
  const QFontMetrics metrics(FTextLabel->font());
  const int wrapWidth = std::max(screen.width() / 2, 100);
  const QRect textRect = metrics.boundingRect(QRect(0, 0, wrapWidth, INT_MAX / 4),
                                              Qt::TextWordWrap | Qt::TextExpandTabs, FRequest.Msg);
  const QSize textSize(textRect.width() + 2 * TextMargin + 2, textRect.height() + 2 * TextMargin + 2);
  FTextLabel->setMinimumSize(textSize);
  FScrollArea->setMinimumSize(textSize);
  layout()->activate();
  const QSize natural = sizeHint();
  const int maxHeight = screen.height() - ScreenHeightReserve;
  const bool tooTall = natural.height() > maxHeight;
  // A long word (a path, a web address) cannot wrap; it must not push the buttons off screen.
  const bool tooWide = natural.width() > screen.width();
  FScrolling = tooTall || tooWide;
  if (!FScrolling)
  {
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    resize(natural);
    return;
  }
  // The text scrolls inside a dialog that fits the screen.
  FScrollArea->setMinimumSize(0, 0);
  FScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
  const int width = std::min(natural.width() + ScrollBarAllowance, screen.width());
  const int height = tooTall ? maxHeight : std::min(natural.height() + ScrollBarAllowance, maxHeight);
  setMinimumSize(0, 0);
  setFixedSize(width, height);
}

QString TKMessageDialog::Text() const
{
  return FTextLabel->text();
}

QPushButton* TKMessageDialog::Button(TKMsgButton button) const
{
  for (const auto& [value, widget] : FButtonWidgets)
    if (value == button)
      return widget;
  return nullptr;
}

void TKMessageDialog::ButtonClicked(TKMsgButton button)
{
  if (button == TKMsgButton::Help)
  {
    // Help shows the message's help and leaves the question open.
    if (GHelpHandler)
      GHelpHandler(FRequest.HelpCtx, MakeHelpKeywordFromMessage(FRequest.Msg));
    return;
  }
  FResult = button;
  done(int(button));
}

void TKMessageDialog::reject()
{
  FResult = EscapeMessageButton(FButtons);
  QDialog::reject();
}

// --- Showing a message -----------------------------------------------------------------------------

TKMsgButton ShowCenteredMessageDlg(const QString& msg, TKMsgDlgType dlgType, TKMsgButtons buttons, int helpCtx)
{
  if (helpCtx != 0)
    SetLastHelpKeywordOfMessages(MakeHelpKeywordFromMessage(msg));

  TKMessageRequest request;
  request.Msg = msg;
  request.DlgType = dlgType;
  request.Buttons = buttons;
  request.HelpCtx = helpCtx;
  if (TKMessageResponder* responder = MessageResponder())
    return responder->Respond(request);

  // Without a widget application (a command-line tool, a library test) no one can answer:
  // report the message and give the cautious answer instead of blocking.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
  {
    qWarning("%s", qPrintable(msg));
    return EscapeMessageButton(buttons);
  }

  QWidget* mainWindow = ApplicationMainWindow();
  TKMessageDialog dialog(request, mainWindow);
  dialog.FitToScreen(ScreenRectFor(mainWindow));
  CenterWindowOnWindow(mainWindow, &dialog);
  dialog.exec();
  return dialog.Result() == TKMsgButton::None ? EscapeMessageButton(buttons) : dialog.Result();
}

TKMsgButton ShowInformationDlg(const QString& msg)
{
  return ShowCenteredMessageDlg(msg, TKMsgDlgType::Information, TKMsgButton::OK, 0);
}
