#include "KnMessageDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <climits>

namespace
{
// Messages break lines the Windows way too (CR LF, or a lone CR): a label breaks only at LF.
QString DisplayedMessageText(QString text)
{
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

QPointer<QWidget> GMainWindow;

// Margin between the text and the edges of its scroll area.
constexpr int TextMargin = 2;
// Room for the vertical scroll bar of a scrolling dialog.
constexpr int ScrollBarAllowance = 32;
// A scrolling dialog leaves this much of the screen height free.
constexpr int ScreenHeightReserve = 100;

QRect ScreenRectFor(const QWidget* widget)
{
  QScreen* screen = widget ? widget->screen() : nullptr;
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}
} // namespace

void SetApplicationMainWindow(QWidget* mainWindow)
{
  GMainWindow = mainWindow;
}

QWidget* ApplicationMainWindow()
{
  return GMainWindow.data();
}

bool IsWindowFrameKnown(const QWidget* wnd)
{
  const QWindow* handle = wnd ? wnd->windowHandle() : nullptr;
  return handle && wnd->isVisible() && !handle->frameMargins().isNull();
}

QMargins WindowFrameMargins(const QWidget* wnd)
{
  // The window manager tells a window's frame only once it has framed it, some time after
  // the window was first shown.
  if (IsWindowFrameKnown(wnd))
    return wnd->windowHandle()->frameMargins();
  const QWidget* main = ApplicationMainWindow();
  if (IsWindowFrameKnown(main))
    return main->windowHandle()->frameMargins();
  // Platforms that draw no frame (offscreen) report none; otherwise room for a typical title
  // bar and border.
  if (QGuiApplication::platformName() == QLatin1String("offscreen"))
    return QMargins();
  return QMargins(4, 28, 4, 4);
}

QList<QRect> AvailableScreenAreas()
{
  QList<QRect> areas;
  if (const QScreen* primary = QGuiApplication::primaryScreen())
    areas.append(primary->availableGeometry());
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen != QGuiApplication::primaryScreen())
      areas.append(screen->availableGeometry());
  if (areas.isEmpty())
    areas.append(QRect(0, 0, 800, 600));
  return areas;
}

void KeepWindowOnScreen(QWidget* wnd)
{
  if (!wnd || !wnd->isWindow())
    return;
  const QMargins frame = WindowFrameMargins(wnd);
  const QRect client = wnd->geometry();
  const QRect area = AreaHoldingWindow(client.marginsAdded(frame), AvailableScreenAreas());
  const QRect fitted = ClientRectInsideArea(client, frame, area);
  if (fitted != client)
    wnd->setGeometry(fitted);
}

void CenterWindowOnWindow(QWidget* parentWnd, QWidget* wnd)
{
  if (!wnd)
    return;
  const QList<QRect> areas = AvailableScreenAreas();
  const QRect parent = parentWnd ? parentWnd->frameGeometry() : areas.first();
  const QRect area = AreaHoldingWindow(parent, areas);
  const QMargins frame = WindowFrameMargins(wnd);
  QSize size = wnd->size();
  if (!wnd->isVisible())
  {
    // The size it will show with: a window nobody sized takes its size hint, and none is
    // smaller than its layout's minimum.
    wnd->ensurePolished();
    if (wnd->layout())
      wnd->layout()->activate();
    if (!wnd->testAttribute(Qt::WA_Resized))
      size = wnd->sizeHint().expandedTo(wnd->minimumSize());
    size = size.expandedTo(wnd->minimumSizeHint());
  }
  const QRect fitted = ClientRectInsideArea(QRect(QPoint(), size), frame, area);
  if (fitted.size() != wnd->size())
    wnd->resize(fitted.size());
  const QSize outer = fitted.size().grownBy(frame);
  const QPoint framePos = CenteredWindowPosition(parent, outer, area);
  wnd->move(framePos);
}

TKMessageDialog::TKMessageDialog(const TKMessageRequest& request, QWidget* parent)
  : QDialog(parent)
  , FRequest(request)
  , FButtons(EffectiveMessageButtons(request.Buttons))
{
  setWindowTitle(MessageDialogCaption(request.DlgType));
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
  FTextLabel->setText(DisplayedMessageText(request.Msg));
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
  for (const TKMsgButton value : AllMessageButtons())
  {
    if (!FButtons.testFlag(value))
      continue;
    auto* button = new QPushButton(MessageButtonCaption(value), this);
    button->setAutoDefault(false);
    if (value == defaultButton)
    {
      button->setDefault(true);
      button->setFocus();
    }
    connect(button, &QPushButton::clicked, this, [this, value] { ButtonClicked(value); });
    buttonLayout->addWidget(button);
    FButtonWidgets.emplace_back(value, button);
  }
  buttonLayout->addStretch(1);
  mainLayout->addLayout(buttonLayout);
}

void TKMessageDialog::FitToScreen(const QRect& screen)
{
  // The text wraps at half the screen width, like the platform's message boxes.
  const QFontMetrics metrics(FTextLabel->font());
  const int wrapWidth = std::max(screen.width() / 2, 100);
  const QRect textRect = metrics.boundingRect(QRect(0, 0, wrapWidth, INT_MAX / 4),
                                              Qt::TextWordWrap | Qt::TextExpandTabs, FTextLabel->text());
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
    if (const TKMessageHelpHandler& help = MessageHelpHandler())
      help(FRequest.HelpCtx, MakeHelpKeywordFromMessage(FRequest.Msg));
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

TKMsgButton TKMessageDialogPresenter::Present(const TKMessageRequest& request)
{
  // Without a widget application there is no one to answer.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
  {
    qWarning("%s", qPrintable(request.Msg));
    return EscapeMessageButton(request.Buttons);
  }
  QWidget* mainWindow = ApplicationMainWindow();
  TKMessageDialog dialog(request, mainWindow);
  dialog.FitToScreen(ScreenRectFor(mainWindow));
  CenterWindowOnWindow(mainWindow, &dialog);
  dialog.exec();
  return dialog.Result() == TKMsgButton::None ? EscapeMessageButton(request.Buttons) : dialog.Result();
}
