/*
 * Exercises the application object through real Qt events: zero timers and sent events trigger the
 * behaviour, and scripted message responders stand in for dialogs. The tests share the one
 * application that the test main creates, so handlers, the hint text and the terminated flag have
 * to be put back at the end of a test, or they would leak into the next.
 */
#include "KnApplication.h"
#include "KnErrors.h"
#include "KnMessageDlg.h"

#include <QEventLoop>
#include <QHelpEvent>
#include <QLabel>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

namespace
{
// Dereferences without a check; the first test asserts that the application exists.
TKApplication& App()
{
  return *Application();
}
} // namespace

TEST(KnApplication, TheTestMainRunsTheProgramsApplication)
{
  ASSERT_NE(Application(), nullptr);
  EXPECT_FALSE(App().quitOnLastWindowClosed());
}

TEST(KnApplication, AnExceptionInASlotBecomesAnErrorMessage)
{
  TKScriptedResponder responder;
  // Declared after the responder it points to, so it is destroyed first.
  TKMessageResponderGuard guard(&responder);
  QTimer::singleShot(0, &App(), [] { throw EKError(QStringLiteral("The file is damaged")); });
  // An int carries no message and is no std::exception, which leads to the fixed text checked
  // below.
  QTimer::singleShot(0, &App(), [] { throw 42; });
  TKApplication::ProcessMessages();
  ASSERT_EQ(responder.Requests().size(), 2u);
  EXPECT_EQ(responder.Requests()[0].Msg, QStringLiteral("The file is damaged"));
  EXPECT_EQ(responder.Requests()[0].DlgType, TKMsgDlgType::Error);
  EXPECT_EQ(responder.Requests()[0].Buttons, TKMsgButtons(TKMsgButton::OK));
  EXPECT_EQ(responder.Requests()[1].Msg, QStringLiteral("Unknown exception"));
}

TEST(KnApplication, AnExceptionHandlerTakesTheMessagesPlace)
{
  TKScriptedResponder responder;
  TKMessageResponderGuard guard(&responder);
  QStringList handled;
  App().SetOnException([&](const std::exception& e) { handled.append(ExceptionClassName(e)); });
  QTimer::singleShot(0, &App(), [] { throw EConvertError(QStringLiteral("'x' is not a number")); });
  TKApplication::ProcessMessages();
  // The handler refers to a local list, so it must be removed before the test returns.
  App().SetOnException({});
  EXPECT_EQ(handled, QStringList({QStringLiteral("EConvertError")}));
  EXPECT_TRUE(responder.Requests().empty());
}

TEST(KnApplication, TerminatingBeforeTheMainLoopSkipsIt)
{
  App().Terminate(4);
  EXPECT_TRUE(App().Terminated());
  EXPECT_EQ(App().Run(), 4);
  // The exit is queued all the same; running the loop now ends it at once with the code.
  EXPECT_EQ(TKApplication::exec(), 4);
  // The flag outlasts Run; left set, it would make the Run of the next test skip its loop.
  App().ResetTerminated();
}

TEST(KnApplication, TerminatingInANestedLoopEndsEveryLoop)
{
  bool nestedEnded = false;
  // Run starts the outer timer, which blocks in the nested loop until the inner timer terminates.
  // Both loops then have to unwind: the nested exec returns, nestedEnded is set, and Run gives
  // back 5.
  QTimer::singleShot(0, &App(), [&] {
    QEventLoop nested;
    QTimer::singleShot(0, &App(), [] { App().Terminate(5); });
    nested.exec();
    nestedEnded = true;
  });
  EXPECT_EQ(App().Run(), 5);
  EXPECT_TRUE(nestedEnded);
  EXPECT_TRUE(App().Terminated());
  App().ResetTerminated();
}

TEST(KnApplication, HintsSplitIntoShortAndLongParts)
{
  struct Case
  {
    const char* hint;
    const char* shortHint;
    const char* longHint;
  };
  // Only the first bar splits: "a|b|c" gives "a" and "b|c". Without a bar the whole text serves as
  // both parts, and a leading bar leaves the short part empty.
  const Case cases[] = {
    {"Open|Opens a project", "Open", "Opens a project"},
    {"Open", "Open", "Open"},
    {"|Only long", "", "Only long"},
    {"a|b|c", "a", "b|c"},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(GetShortHint(QString::fromUtf8(c.hint)), QString::fromUtf8(c.shortHint)) << c.hint;
    EXPECT_EQ(GetLongHint(QString::fromUtf8(c.hint)), QString::fromUtf8(c.longHint)) << c.hint;
  }
  QLabel label;
  SetWidgetHint(&label, QStringLiteral("Save|Saves the project"));
  EXPECT_EQ(label.toolTip(), QStringLiteral("Save"));
  EXPECT_EQ(label.statusTip(), QStringLiteral("Saves the project"));
}

TEST(KnApplication, StatusTipsFeedTheHintSlot)
{
  int calls = 0;
  App().SetOnHint([&] { ++calls; });
  QLabel label;
  QStatusTipEvent tip(QStringLiteral("Saves the project"));
  QCoreApplication::sendEvent(&label, &tip);
  EXPECT_EQ(App().Hint(), QStringLiteral("Saves the project"));
  QCoreApplication::sendEvent(&label, &tip);
  EXPECT_EQ(calls, 1); // the same text again is no change
  // The handler goes first, so that clearing the hint is not reported to it.
  App().SetOnHint({});
  App().SetHint(QString());
}

TEST(KnApplication, ShowHintHandlerChangesOrRefusesTheToolTip)
{
  QWidget window;
  window.resize(200, 100);
  auto* label = new QLabel(QStringLiteral("Depth"), &window);
  label->setGeometry(10, 10, 80, 20);
  // Set directly rather than through SetWidgetHint, so the bar stays in the tool tip; the handler
  // nevertheless receives only "Depth".
  label->setToolTip(QStringLiteral("Depth|Depth below the surface"));
  window.show();

  QStringList seen;
  bool refuse = false;
  bool change = true;
  App().SetOnShowHint([&](QString& hintStr, bool& canShow, TKHintInfo& info) {
    seen.append(hintStr);
    EXPECT_EQ(info.HintControl, label);
    EXPECT_EQ(info.CursorPos, QPoint(5, 6));
    if (!change)
      return;
    hintStr = refuse ? QStringLiteral("refused") : QStringLiteral("z = -3.5 m");
    canShow = !refuse;
  });
  // The position is relative to the label and has to reach the handler unchanged as CursorPos. The
  // same event is sent three times: for a changed, a refused and an untouched hint.
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 6), label->mapToGlobal(QPoint(5, 6)));
  QCoreApplication::sendEvent(label, &help);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("z = -3.5 m"));
  refuse = true;
  QCoreApplication::sendEvent(label, &help);
  // Only the absence of the refused text is required; what the tool tip holds otherwise is left
  // open.
  EXPECT_NE(QToolTip::text(), QStringLiteral("refused"));
  // A handler that changes nothing leaves the tool tip to the widget itself.
  change = false;
  QCoreApplication::sendEvent(label, &help);
  EXPECT_EQ(QToolTip::text(), label->toolTip());
  App().SetOnShowHint({});
  EXPECT_EQ(seen, QStringList({QStringLiteral("Depth"), QStringLiteral("Depth"), QStringLiteral("Depth")}));
}

TEST(KnApplication, WaitCursorShowsForItsLifetimeAndNests)
{
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    TKWaitCursor outer;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      TKWaitCursor inner;
    }
    // Override cursors form a stack, so the end of the inner one must uncover the outer one
    // instead of restoring the normal cursor.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
