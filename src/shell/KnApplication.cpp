#include "KnApplication.h"

#include "KnErrors.h"
#include "KnForm.h"
#include "KnMessageDlg.h"

#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

TKApplication::TKApplication(int& argc, char** argv)
  : QApplication(argc, argv)
{
  // The program ends through Terminate or its main window's close, never by the last window.
  setQuitOnLastWindowClosed(false);
  installEventFilter(this);
}

TKApplication::~TKApplication() = default;

bool TKApplication::notify(QObject* receiver, QEvent* event)
{
  try
  {
    if (event->type() == QEvent::KeyPress)
      KeyPreview(receiver, static_cast<QKeyEvent*>(event));
    return QApplication::notify(receiver, event);
  }
  catch (const std::exception& e)
  {
    HandleException(e);
  }
  catch (...)
  {
    HandleException(EKError(QStringLiteral("Unknown exception")));
  }
  return false;
}

void TKApplication::HandleException(const std::exception& e)
{
  try
  {
    if (FOnException)
      FOnException(e);
    else
      ShowCenteredMessageDlg(ExceptionMessage(e), TKMsgDlgType::Error, TKMsgButton::OK, 0);
  }
  catch (...)
  {
    // Reporting failed as well; there is no one left to tell.
    qWarning("%s", qPrintable(ExceptionMessage(e)));
  }
}

void TKApplication::Terminate(int code)
{
  FTerminated = true;
  FExitCode = code;
  QMetaObject::invokeMethod(this, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

int TKApplication::Run()
{
  if (FTerminated)
    return FExitCode;
  return exec();
}

void TKApplication::ProcessMessages()
{
  // Posted events first: a nested dispatcher run alone would skip those already waiting.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TKApplication::SetHint(const QString& hint)
{
  if (hint == FHint)
    return;
  FHint = hint;
  if (FOnHint)
    FOnHint();
}

bool TKApplication::eventFilter(QObject* watched, QEvent* event)
{
  if (!watched->isWidgetType())
    return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::StatusTip)
  {
    SetHint(GetLongHint(static_cast<QStatusTipEvent*>(event)->tip()));
    return false;
  }
  if (event->type() == QEvent::ToolTip && FOnShowHint)
  {
    // The first widget to see the help event is the one under the mouse; its text is its own
    // tool tip or that of the nearest parent with one.
    QString text;
    for (QWidget* w = widget; w && text.isEmpty(); w = w->isWindow() ? nullptr : w->parentWidget())
      text = w->toolTip();
    // A handler that leaves the hint as it is leaves the tool tip to the widget (item views
    // show their items' own).
    if (!ShowHintFor(widget, static_cast<QHelpEvent*>(event)->globalPos(), GetShortHint(text), true))
      return false;
    event->accept();
    return true;
  }
  return false;
}

bool TKApplication::ShowHintFor(QWidget* widget, const QPoint& globalPos, const QString& text, bool leaveUnchanged)
{
  QString hintStr = text;
  bool canShow = true;
  TKHintInfo info;
  info.HintControl = widget;
  info.CursorPos = widget->mapFromGlobal(globalPos);
  if (FOnShowHint)
    FOnShowHint(hintStr, canShow, info);
  if (leaveUnchanged && canShow && hintStr == text && info.ReshowTimeout <= 0)
    return false;
  if (!canShow || hintStr.isEmpty())
  {
    QToolTip::hideText();
    return true;
  }
  QToolTip::showText(globalPos, hintStr, widget);
  if (info.ReshowTimeout > 0)
  {
    const QPointer<QWidget> target = widget;
    QTimer::singleShot(info.ReshowTimeout, this, [this, target, text] {
      if (target && target->underMouse() && QToolTip::isVisible())
        ShowHintFor(target, QCursor::pos(), text, false);
    });
  }
  return true;
}

void TKApplication::KeyPreview(QObject* receiver, QKeyEvent* event)
{
  // Called once per key press from notify(), before the press travels up the parents, so the
  // nearest form sees it exactly once.
  if (!receiver->isWidgetType())
    return;
  TKForm* form = TKForm::FormOf(receiver);
  if (form && form->KeyPreview())
    form->PreviewKeyPress(event);
}

TKApplication* Application()
{
  return qobject_cast<TKApplication*>(QCoreApplication::instance());
}

QString GetShortHint(const QString& hint)
{
  const qsizetype bar = hint.indexOf(u'|');
  return bar < 0 ? hint : hint.left(bar);
}

QString GetLongHint(const QString& hint)
{
  const qsizetype bar = hint.indexOf(u'|');
  return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetWidgetHint(QWidget* widget, const QString& hint)
{
  widget->setToolTip(GetShortHint(hint));
  widget->setStatusTip(GetLongHint(hint));
}

TKWaitCursor::TKWaitCursor()
{
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
  {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    FShown = true;
  }
}

TKWaitCursor::~TKWaitCursor()
{
  if (FShown && QCoreApplication::instance())
    QGuiApplication::restoreOverrideCursor();
}

void ReportHandlerException(const std::exception& e)
{
  if (TKApplication* app = Application())
    app->HandleException(e);
  else
    qWarning("%s", qPrintable(ExceptionMessage(e)));
}
