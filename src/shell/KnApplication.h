#pragma once
// The program's application object. It is the one place where exceptions that reach the
// event loop are caught (they never cross into Qt), it ends the program without asking to
// save (Terminate), pumps pending events (ProcessMessages) and keeps the hint slots that
// forms and the main window replace (OnHint for the status line, OnShowHint for tool tips).
//
// main() and the widget test main create it; everything else reaches it through Application().

#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

class QKeyEvent;
class QWidget;
class TKForm;

// What a show-hint handler may change about the tool tip about to be shown.
struct TKHintInfo
{
  QPointer<QWidget> HintControl; // the widget under the mouse
  QPoint CursorPos;              // in HintControl's coordinates
  int ReshowTimeout = 0;         // ms after which the hint is asked for again; 0: never
};

class TKApplication : public QApplication
{
  Q_OBJECT

public:
  // Exceptions in a batch run go to the batch's log instead of a message.
  using TExceptionHandler = std::function<void(const std::exception& e)>;
  using THintHandler = std::function<void()>;
  using TShowHintHandler = std::function<void(QString& hintStr, bool& canShow, TKHintInfo& info)>;

  TKApplication(int& argc, char** argv);
  ~TKApplication() override;

  // Delivers the event; an exception raised while handling it goes to HandleException.
  bool notify(QObject* receiver, QEvent* event) override;
  // OnException when set, else an error message with OK. Never raises.
  void HandleException(const std::exception& e);
  void SetOnException(TExceptionHandler handler) { FOnException = std::move(handler); }
  const TExceptionHandler& OnException() const { return FOnException; }

  // Ends the program with Code: sets Terminated and queues the exit of every running event
  // loop. It never quits through the windows, so nothing asks to save.
  void Terminate(int code = 0);
  bool Terminated() const { return FTerminated; }
  int ExitCode() const { return FExitCode; }
  // The main loop, skipped when the program terminated before it began. main() calls it.
  int Run();
  // Forgets an earlier Terminate (tests that end several loops in one process).
  void ResetTerminated() { FTerminated = false; FExitCode = 0; }

  // Handles the pending events, then returns.
  static void ProcessMessages();

  // --- Termination signals -------------------------------------------------------------------
  // SIGTERM, SIGINT and SIGHUP end the program as Terminate does (exit code 128 + the signal),
  // on the main thread, so that windows, project and database engine are closed in order. A
  // main thread that has not ended graceMs after the signal (busy in a long read), or a
  // second signal, ends the process at once by the signal's default action, without exit
  // handlers that could wait on the database engine: an open transaction is then simply never
  // committed. Called once by main(), after the engine's client library is loaded.
  void InstallTerminationSignals(int graceMs = DefaultTerminationGraceMs);
  static constexpr int DefaultTerminationGraceMs = 5000;
  // The signal that ended the program; 0 when none did.
  static int TerminationSignal();
  // Ends the process by Sig's default action, so that its parent learns which signal ended
  // it; buffered output is flushed, exit handlers do not run. Never returns.
  [[noreturn]] static void EndBySignal(int sig);

  // --- Hints ---------------------------------------------------------------------------------
  // The long part of the last status tip; OnHint is called each time it changes.
  QString Hint() const { return FHint; }
  void SetHint(const QString& hint);
  void SetOnHint(THintHandler handler) { FOnHint = std::move(handler); }
  const THintHandler& OnHint() const { return FOnHint; }
  // Called before a tool tip is shown; may change its text, refuse it (canShow) or ask to be
  // called again after ReshowTimeout while the mouse stays.
  void SetOnShowHint(TShowHintHandler handler) { FOnShowHint = std::move(handler); }
  const TShowHintHandler& OnShowHint() const { return FOnShowHint; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void TerminationSignalArrived();

  // Asks the show-hint handler and shows its answer; False (nothing done) when LeaveUnchanged
  // and the handler changed nothing.
  bool ShowHintFor(QWidget* widget, const QPoint& globalPos, const QString& text, bool leaveUnchanged);
  void KeyPreview(QObject* receiver, QKeyEvent* event);

  TExceptionHandler FOnException;
  THintHandler FOnHint;
  TShowHintHandler FOnShowHint;
  QString FHint;
  bool FTerminated = false;
  int FExitCode = 0;
};

// The running application object; nullptr when the program's application is not running
// (headless tools and tests).
TKApplication* Application();

// "short|long": the part before the first '|' is shown as tool tip, the part after it in
// the status line; without '|' both are the whole text.
QString GetShortHint(const QString& hint);
QString GetLongHint(const QString& hint);
// Gives Widget both parts of Hint (tool tip and status tip).
void SetWidgetHint(QWidget* widget, const QString& hint);

// Shows the wait cursor for its lifetime, on every path; nests.
class TKWaitCursor
{
public:
  TKWaitCursor();
  ~TKWaitCursor();
  TKWaitCursor(const TKWaitCursor&) = delete;
  TKWaitCursor& operator=(const TKWaitCursor&) = delete;

private:
  bool FShown = false;
};

// An exception from a control's handler goes to the application's exception handling (a
// message, or the error log in a batch run), never into Qt.
void ReportHandlerException(const std::exception& e);

// Runs a handler of a control so that no exception crosses into Qt; True when it completed.
template <class F>
bool RunGuarded(F&& handler)
{
  try
  {
    handler();
    return true;
  }
  catch (const std::exception& e)
  {
    ReportHandlerException(e);
    return false;
  }
}
