/*
 * Keeps the program's own arguments in one process-wide list and answers questions about them.
 * CaptureCommandLine fills the list once Qt's options are taken out, so it has to run before the
 * lookups, which find nothing in an empty list. The lookups tell switches, which begin with '/',
 * from "name=value" pairs and the file name. ApplyBatchSwitch combines two of them to clear the
 * start-up window flag.
 */
#include "KnCommandLine.h"

#include "KnUtils.h"

#include <QFileInfo>
#include <array>

namespace
{
// Built on the first call and returned by reference, so SetCommandLineArguments can assign through
// it.
QStringList& StoredArguments()
{
  static QStringList arguments;
  return arguments;
}

bool& ShowMainWindowFlag()
{
  static bool show = true;
  return show;
}

// Options of QGuiApplication, QApplication and the platform plugins that take a value, as
// "-name value" or "-name=value".
constexpr std::array<const char*, 16> QtValueOptions = {
  "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
  "qwindowtitle", "title", "qwindowicon", "icon", "session", "display", "name", "visual",
  "style", "stylesheet"};
// Options without a value ("-qmljsdebugger" only ever comes as "-qmljsdebugger=...").
constexpr std::array<const char*, 7> QtFlagOptions = {
  "reverse", "testability", "nograb", "dograb", "widgetcount", "sync", "qmljsdebugger"};

template <size_t N>
bool IsOneOf(const QString& name, const std::array<const char*, N>& names)
{
  for (const char* candidate : names)
    if (name == QLatin1String(candidate))
      return true;
  return false;
}

// The name part of an argument: the text before its first '='.
QString NamePart(const QString& argument)
{
  const qsizetype equals = argument.indexOf(u'=');
  return equals < 0 ? argument : argument.left(equals);
}
} // namespace

void SetCommandLineArguments(const QStringList& arguments)
{
  StoredArguments() = arguments;
}

void CaptureCommandLine(int argc, const char* const* argv)
{
  QStringList arguments;
  for (int i = 1; i < argc; ++i)
    arguments.append(QString::fromLocal8Bit(argv[i]));
  SetCommandLineArguments(RemoveQtArguments(arguments));
}

QStringList CommandLineArguments()
{
  return StoredArguments();
}

QStringList RemoveQtArguments(const QStringList& arguments)
{
  QStringList result;
  for (qsizetype i = 0; i < arguments.size(); ++i)
  {
    const QString& argument = arguments[i];
    // The size test comes first because an empty argument has no character 0; a lone "-" is kept.
    if (argument.size() < 2 || argument[0] != u'-')
    {
      result.append(argument);
      continue;
    }
    // Qt accepts "--platform" for "-platform".
    const qsizetype start = argument.startsWith(QLatin1String("--")) ? 2 : 1;
    const QString name = NamePart(argument.mid(start));
    const bool hasInlineValue = argument.indexOf(u'=') >= 0;
    if (IsOneOf(name, QtValueOptions))
    {
      // "-style x" loses both arguments, "-style=x" just one; the value is skipped unseen, even if
      // it starts with '-'.
      if (!hasInlineValue && i + 1 < arguments.size())
        ++i; // its value
      continue;
    }
    if (IsOneOf(name, QtFlagOptions))
      continue;
    result.append(argument);
  }
  return result;
}

bool IsCommandLineSwitch(const QString& argument)
{
  if (!argument.startsWith(u'/'))
    return false;
  // A second slash marks a path: "/home/a" is a file, but "/X=/tmp/a" stays a switch because the
  // search stops at '='.
  if (NamePart(argument).indexOf(u'/', 1) >= 0)
    return false;
  // An existing file or folder at the root ("/data.geo", "/tmp") is the file argument.
  return !QFileInfo::exists(argument);
}

void GetFileNameParam(QString& value)
{
  // The first match wins; without one, value keeps what the caller put there.
  for (const QString& argument : StoredArguments())
  {
    // An empty argument names no file.
    if (!argument.isEmpty() && !IsCommandLineSwitch(argument))
    {
      value = argument;
      return;
    }
  }
}

bool HasCommandLineSwitch(const QString& switchText)
{
  // The whole argument must match, ignoring ASCII case: "/b" answers for "/B", "/B=1" does not.
  for (const QString& argument : StoredArguments())
    if (SameTextAscii(argument, switchText) && IsCommandLineSwitch(argument))
      return true;
  return false;
}

bool GetCommandLineValue(const QString& name, QString& value)
{
  // Case counts here, and "name=" alone gives true with an empty value.
  const QString prefix = name + u'=';
  for (const QString& argument : StoredArguments())
  {
    if (argument.startsWith(prefix))
    {
      value = argument.mid(prefix.size());
      return true;
    }
  }
  return false;
}

void ApplyBatchSwitch()
{
  if (StoredArguments().isEmpty())
    return;
  QString fileName;
  GetFileNameParam(fileName);
  // The switch has no effect without a file name.
  if (!fileName.isEmpty() && HasCommandLineSwitch(QStringLiteral("/B")))
    SetShowMainWindowOnStart(false);
}

bool ShowMainWindowOnStart()
{
  return ShowMainWindowFlag();
}

void SetShowMainWindowOnStart(bool show)
{
  ShowMainWindowFlag() = show;
}
