#pragma once
// The program's command line: one file argument and switches such as "/B" (batch run) or
// "/MW=1024" (named value).
//
// The arguments are stored once, right after the application object has been created and
// before any window exists; tests set them directly. On Linux an absolute path also begins
// with '/', so an argument is a switch only when it begins with '/', has no further '/' in
// its name (the text before a '=') and names no existing file or folder. Every other non-empty
// argument is a file argument.

#include <QString>
#include <QStringList>

// Stores the arguments that follow the program name.
void SetCommandLineArguments(const QStringList& arguments);
// Stores argv[1..argc-1] (local 8-bit encoding), without the options Qt consumes itself.
void CaptureCommandLine(int argc, const char* const* argv);
QStringList CommandLineArguments();

// Removes the options Qt reads itself ("-platform offscreen", "-style=fusion", "--reverse",
// ...) with their values, so they are never taken for the file argument.
QStringList RemoveQtArguments(const QStringList& arguments);

// True when the argument is a switch by the rule above.
bool IsCommandLineSwitch(const QString& argument);

// Sets Value to the first file argument; leaves it unchanged when there is none.
void GetFileNameParam(QString& value);
// True when a switch argument equals Switch, ASCII letter case ignored ("/B" matches "/b").
bool HasCommandLineSwitch(const QString& switchText);
// True and the text after the first '=' for the first argument that begins with
// Name + "=" (letter case counts).
bool GetCommandLineValue(const QString& name, QString& value);

// The batch switch: with a file argument and "/B" the main window is not shown when the
// application starts. Run as a start-up step, before the main window is created.
void ApplyBatchSwitch();
// Read by the program entry before it shows the main window; True unless ApplyBatchSwitch
// found a batch run.
bool ShowMainWindowOnStart();
void SetShowMainWindowOnStart(bool show);
