#include "KnCommandLine.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Every test starts without arguments and with the main window shown, and leaves it so.
class KnCommandLine : public testing::Test
{
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset()
  {
    SetCommandLineArguments({});
    SetShowMainWindowOnStart(true);
  }
};

QStringList Args(std::initializer_list<const char*> items)
{
  QStringList result;
  for (const char* item : items)
    result.append(QString::fromUtf8(item));
  return result;
}
} // namespace

TEST_F(KnCommandLine, FileArgumentSwitchesAndBatchRun)
{
  struct Case
  {
    QStringList arguments;
    const char* fileName; // "keep" when the value stays unchanged
    bool hasBatchSwitch;
    bool showMainWindow;
  };
  const Case cases[] = {
    {Args({"a.geo", "/B", "b.geo"}), "a.geo", true, false},
    {Args({"/b", "a.geo"}), "a.geo", true, false},
    {Args({"/B"}), "keep", true, true},
    {Args({"a.geo"}), "a.geo", false, true},
    // Absolute paths begin with '/' as switches do; the further '/' makes them files.
    {Args({"/home/user/projects/dam.geo", "/B"}), "/home/user/projects/dam.geo", true, false},
    {Args({"/B", "/data/dam.geo"}), "/data/dam.geo", true, false},
    // An existing folder directly under the root is the folder argument of a batch run.
    {Args({"/B", "/tmp"}), "/tmp", true, false},
    // A named value is a switch even when its value is a path.
    {Args({"/MW=/tmp/out", "/B", "dam.geo"}), "dam.geo", true, false},
    {Args({"/MW=1024"}), "keep", false, true},
    // An empty argument names no file.
    {Args({"", "/B", "dam.geo"}), "dam.geo", true, false},
    // "/BATCH" is not "/B".
    {Args({"/BATCH", "dam.geo"}), "dam.geo", false, true},
    {Args({"Mijn project é.geo", "/B"}), "Mijn project é.geo", true, false},
    {QStringList(), "keep", false, true},
  };
  for (const Case& c : cases)
  {
    SetCommandLineArguments(c.arguments);
    SetShowMainWindowOnStart(true);
    const QString label = c.arguments.join(u' ');
    QString fileName = QStringLiteral("keep");
    GetFileNameParam(fileName);
    EXPECT_EQ(fileName, QString::fromUtf8(c.fileName)) << label.toStdString();
    EXPECT_EQ(HasCommandLineSwitch(QStringLiteral("/B")), c.hasBatchSwitch) << label.toStdString();
    EXPECT_EQ(HasCommandLineSwitch(QStringLiteral("/b")), c.hasBatchSwitch) << label.toStdString();
    ApplyBatchSwitch();
    EXPECT_EQ(ShowMainWindowOnStart(), c.showMainWindow) << label.toStdString();
  }
}

TEST_F(KnCommandLine, SwitchRule)
{
  struct Case
  {
    const char* argument;
    bool isSwitch;
  };
  const Case cases[] = {{"/B", true},         {"/ns", true},        {"/MW=1024", true},
                        {"/MW=/tmp/x", true}, {"/home/a.geo", false}, {"a.geo", false},
                        {"", false},          {"-B", false},        {"/tmp/", false},
                        {"/tmp", false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsCommandLineSwitch(QString::fromUtf8(c.argument)), c.isSwitch) << c.argument;
}

TEST_F(KnCommandLine, NamedValues)
{
  struct Case
  {
    QStringList arguments;
    const char* name;
    bool found;
    const char* value;
  };
  const Case cases[] = {
    {Args({"/MW=1024"}), "/MW", true, "1024"},
    // Letter case counts for named values.
    {Args({"/mw=1024"}), "/MW", false, ""},
    {Args({"a.geo", "/MW=1", "/MW=2"}), "/MW", true, "1"},
    {Args({"/MW=a=b"}), "/MW", true, "a=b"},
    {Args({"/MW="}), "/MW", true, ""},
    {Args({"/MW", "1024"}), "/MW", false, ""},
    {Args({"/MWX=5"}), "/MW", false, ""},
  };
  for (const Case& c : cases)
  {
    SetCommandLineArguments(c.arguments);
    QString value = QStringLiteral("unchanged");
    EXPECT_EQ(GetCommandLineValue(QString::fromUtf8(c.name), value), c.found) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(value, c.found ? QString::fromUtf8(c.value) : QStringLiteral("unchanged"));
  }
}

TEST_F(KnCommandLine, QtOptionsAreNeverTheFileArgument)
{
  struct Case
  {
    QStringList arguments;
    QStringList expected;
  };
  const Case cases[] = {
    {Args({"-platform", "offscreen", "a.geo"}), Args({"a.geo"})},
    {Args({"--platform", "xcb", "/B", "a.geo"}), Args({"/B", "a.geo"})},
    {Args({"-style=fusion", "-reverse", "a.geo"}), Args({"a.geo"})},
    {Args({"-stylesheet", "my.qss", "-widgetcount", "/B", "a.geo"}), Args({"/B", "a.geo"})},
    {Args({"a.geo", "-qwindowgeometry", "640x480+0+0", "-session", "s1"}), Args({"a.geo"})},
    {Args({"-qmljsdebugger=port:1234", "a.geo"}), Args({"a.geo"})},
    // A value option at the end has no value to take.
    {Args({"a.geo", "-platform"}), Args({"a.geo"})},
    // Options Qt does not know stay; so do lone dashes.
    {Args({"-verbose", "-", "a.geo"}), Args({"-verbose", "-", "a.geo"})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RemoveQtArguments(c.arguments), c.expected) << c.arguments.join(u' ').toStdString();

  const QByteArray name = QStringLiteral("/home/user/Grond é.geo").toLocal8Bit();
  const char* argv[] = {"lithova", "-platform", "offscreen", name.constData(), "/b"};
  CaptureCommandLine(5, argv);
  EXPECT_EQ(CommandLineArguments(), QStringList({QStringLiteral("/home/user/Grond é.geo"), QStringLiteral("/b")}));
  QString fileName;
  GetFileNameParam(fileName);
  EXPECT_EQ(fileName, QStringLiteral("/home/user/Grond é.geo"));
  ApplyBatchSwitch();
  EXPECT_FALSE(ShowMainWindowOnStart());
}
