#pragma once
// Helpers for widget suites (offscreen).

#include "KnTestUtils.h"

#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

// Shows Window and makes it the active window, so that focus changes happen as for a user.
void ActivateForTest(QWidget* window);
// Sends a key press and release to the widget that has the focus (else to Target) through
// the application, as the keyboard would. Text: the character typed, if any.
void SendKeyForTest(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = QString());
// Sets the command line arguments for a scope and puts the old ones back.
class TKTestCommandLineScope
{
public:
  explicit TKTestCommandLineScope(const QStringList& arguments);
  ~TKTestCommandLineScope();
  TKTestCommandLineScope(const TKTestCommandLineScope&) = delete;
  TKTestCommandLineScope& operator=(const TKTestCommandLineScope&) = delete;

private:
  QStringList FSaved;
};
