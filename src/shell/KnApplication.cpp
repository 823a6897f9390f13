#include "KnApplication.h"

#include "KnErrors.h"
#include "KnForm.h"
#include "KnMessageDlg.h"

#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
// A signal handler may do next to nothing safely: it records the signal and wakes two readers
// through pipes, the main thread's loop and a guard thread that bounds the time to the end.
constexpr int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t GTerminationSignal = 0;
int GMainWake[2] = {-1, -1};
int GGuardWake[2] = {-1, -1};

extern "C" void OnTerminationSignal(int sig)
{
  const int savedErrno = errno;
  if (GTerminationSignal == 0)
    GTerminationSignal = sig;
  const unsigned char byte = static_cast<unsigned char>(sig);
  // A full pipe already holds a wake-up; nothing is lost when a write fails.
  [[maybe_unused]] ssize_t written = ::write(GMainWake[1], &byte, 1);
  written = ::write(GGuardWake[1], &byte, 1);
  errno = savedErrno;
}

// Reads one byte from a non-blocking pipe, waiting at most until Deadline (forever when
// Deadline is empty); False when the time ran out.
bool WaitForByte(int fd, const std::chrono::steady_clock::time_point* deadline)
{
  for (;;)
  {
    unsigned char byte = 0;
    if (::read(fd, &byte, 1) == 1)
      return true;
    int timeoutMs = -1;
    if (deadline)
    {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        return false;
      timeoutMs = static_cast<int>(left.count());
    }
    pollfd entry{fd, POLLIN, 0};
    ::poll(&entry, 1, timeoutMs);
  }
}

// Ends the process by Sig's default action. Flushes nothing: another thread may hold the lock
// of a stream.
[[noreturn]] void DieBySignal(int sig)
{
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

// The guard thread: from the first signal the main thread has GraceMs to end the program; a
// second signal or the end of that time ends it at once.
void GuardTermination(int graceMs)
{
  WaitForByte(GGuardWake[0], nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  WaitForByte(GGuardWake[0], &deadline);
  const int sig = GTerminationSignal;
  DieBySignal(sig != 0 ? sig : SIGTERM);
}

bool OpenWakePipe(int (&fds)[2])
{
  return ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0;
}
} // namespace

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

void TKApplication::InstallTerminationSignals(int graceMs)
{
  if (GMainWake[0] >= 0)
    return;
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  for (int sig : TerminationSignals)
    sigaddset(&action.sa_mask, sig);
  if (!OpenWakePipe(GMainWake) || !OpenWakePipe(GGuardWake))
  {
    // Without a way to reach the main thread the signals keep their default action, which ends
    // the process at once, rather than a library's handler that might wait on itself.
    qWarning("The program cannot handle termination signals: %s", std::strerror(errno));
    action.sa_handler = SIG_DFL;
    for (int sig : TerminationSignals)
      ::sigaction(sig, &action, nullptr);
    return;
  }
  auto* notifier = new QSocketNotifier(GMainWake[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] { TerminationSignalArrived(); });
  std::thread(GuardTermination, graceMs).detach();
  // Restarted system calls: an engine in the middle of a read must not see it fail.
  action.sa_handler = &OnTerminationSignal;
  action.sa_flags = SA_RESTART;
  for (int sig : TerminationSignals)
  {
    struct sigaction previous = {};
    ::sigaction(sig, nullptr, &previous);
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    if (previous.sa_handler != SIG_IGN || (previous.sa_flags & SA_SIGINFO) != 0)
      ::sigaction(sig, &action, nullptr);
  }
}

int TKApplication::TerminationSignal()
{
  return GTerminationSignal;
}

void TKApplication::EndBySignal(int sig)
{
  std::fflush(nullptr);
  DieBySignal(sig);
}

void TKApplication::TerminationSignalArrived()
{
  unsigned char byte = 0;
  while (::read(GMainWake[0], &byte, 1) == 1)
  {
  }
  const int sig = GTerminationSignal;
  if (sig != 0 && !FTerminated)
    Terminate(128 + sig);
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
