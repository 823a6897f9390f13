/*
 * Checks which help file is picked for a program path and what reaches the desktop when help, a
 * file or a web page is opened. The fixture's recording launcher keeps what was opened in Opened
 * and replies with Answer. Init is what looks for the files, so the tests create them first and
 * call Init again after adding more.
 */
#include "KnGlobalConstants.h"
#include "KnHelpFile.h"
#include "KnLauncher.h"
#include "KnTestLauncher.h"
#include "KnTestUtils.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Installs a recording launcher for one test and puts the previous one back.
class KnHelpFileTest : public testing::Test
{
protected:
  QTemporaryDir FDir;
  TKTestLauncherScope FLauncherScope;
  // Must stay below FLauncherScope: members are initialised in declaration order, and this pointer
  // is taken from the scope.
  TKRecordingLauncher* FLauncher = &FLauncherScope.Launcher();

private:
  TKTestLanguageScope FLanguage;
};
} // namespace

TEST_F(KnHelpFileTest, ChoosesTheLanguagesHelpFileFirst)
{
  const QString program = FDir.filePath(QStringLiteral("lithova"));
  TKHelpFile help(program);
  EXPECT_EQ(help.GetHelpFileName(QStringLiteral(".chm")), program + QStringLiteral(".chm"));
  help.Init();
  EXPECT_FALSE(help.HelpFileExists());
  EXPECT_FALSE(help.ChmExists());
  EXPECT_FALSE(help.ShowTopic(5, QStringLiteral("Soil")));
  EXPECT_FALSE(help.ShowContextHelp(7));
  EXPECT_TRUE(FLauncher->Opened.isEmpty()) << "no help file, nothing launched";

  WriteTestFile(program + QStringLiteral(".hlp"), "x");
  help.Init();
  EXPECT_TRUE(help.HlpExists());
  EXPECT_EQ(help.HelpFile(), program + QStringLiteral(".hlp"));

  WriteTestFile(program + QStringLiteral(".chm"), "x");
  WriteTestFile(program + QStringLiteral("EN.chm"), "x");
  help.Init();
  EXPECT_TRUE(help.ChmExists());
  // The plain and the EN file both exist now and the EN one wins; a .chm also goes before the .hlp
  // found earlier.
  EXPECT_EQ(help.HelpFile(), program + QStringLiteral("EN.chm"));
  // The EN file is still there, but in German the plain name is returned.
  InterfaceLanguage = LanguageGerman;
  EXPECT_EQ(help.GetHelpFileName(QStringLiteral(".chm")), program + QStringLiteral(".chm"));
}

TEST_F(KnHelpFileTest, ShowsHelpThroughTheLauncher)
{
  // The program's extension is replaced, not added to: lithova.bin leads to lithova.chm.
  const QString program = FDir.filePath(QStringLiteral("lithova.bin"));
  WriteTestFile(FDir.filePath(QStringLiteral("lithova.chm")), "x");
  TKHelpFile help(program);
  help.Init();
  EXPECT_TRUE(help.ShowGettingStarted());
  EXPECT_TRUE(help.ShowContextHelp(12));
  // ASSERT ends the test on a wrong size, because the next line indexes into the list.
  ASSERT_EQ(FLauncher->Opened.size(), 2);
  EXPECT_EQ(FLauncher->Opened[0], QUrl::fromLocalFile(FDir.filePath(QStringLiteral("lithova.chm"))));
  FLauncher->Answer = false;
  EXPECT_FALSE(help.ShowTopic(1, QString())) << "the desktop could not show it";
  EXPECT_TRUE(help.ShowHelpButton());
  EXPECT_FALSE(help.IgnoreActiveForm());
}

TEST_F(KnHelpFileTest, LauncherOpensOnlyFilesAndWebPages)
{
  TKLauncher& launcher = GlobalLauncher();
  const QString file = FDir.filePath(QStringLiteral("report.pdf"));
  WriteTestFile(file, "%PDF");
  EXPECT_TRUE(launcher.OpenFile(file));
  EXPECT_FALSE(launcher.OpenFile(FDir.filePath(QStringLiteral("none.pdf"))));
  EXPECT_FALSE(launcher.OpenFile(QString()));
  const struct
  {
    const char* url;
    bool opened;
  } pages[] = {{"https://example.com/support", true}, {"HTTP://example.com", true}, {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},       {"mailto:a@b.c", false},      {"http://", false}};
  for (const auto& p : pages)
    EXPECT_EQ(launcher.OpenWebPage(QUrl(QLatin1String(p.url))), p.opened) << p.url;
  EXPECT_EQ(FLauncher->Opened.size(), 3);
}
