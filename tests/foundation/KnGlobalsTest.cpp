/*
 * Checks the object that holds a program run's file names, loaded lines and company data settings.
 * Report, dump, error and settings names are derived from the input file name, while folders and
 * the company data file come from registry values. Each test opens a TKTestRegistryScope first, so
 * that those values and the files under its path belong to the test alone. Where registry values
 * matter they are stored before the TKGlobals object is built, and changed settings are written
 * back when it is destroyed.
 */
#include "KnGlobals.h"
#include "KnRegistry.h"
#include "KnRegistryTestScope.h"
#include "KnTestUtils.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{
const QString PathKey = QStringLiteral("Software\\Varnholt\\Path");
const QString CompanyKey = QStringLiteral("Software\\Varnholt\\CompanyData");

// Only the name matters to the tests, so version and the last argument stay fixed.
TKVersionInfo Product(const char* name)
{
  return TKVersionInfo(QLatin1String(name), QStringLiteral("1.2.3.4"), QString());
}
} // namespace

TEST(KnGlobals, DerivesFileNamesFromTheInputFile)
{
  TKTestRegistryScope scope;
  TKGlobals globals;
  EXPECT_TRUE(globals.GetReportFileName().isEmpty());
  EXPECT_TRUE(globals.GetDumpFileName().isEmpty());
  // Report and dump names put the extension in small letters before changing its third character,
  // while the settings name keeps the capitals: Proj.ABC gives abo and abd but ABs. The error name
  // replaces the whole extension with err. Short or missing extensions are extended, so a.b gives
  // a.bo.
  const struct
  {
    const char* input;
    const char* report;
    const char* dump;
    const char* error;
    const char* settings;
  } cases[] = {
    {"C:\\p\\Proj.ABC", "C:\\p\\Proj.abo", "C:\\p\\Proj.abd", "C:\\p\\Proj.err", "C:\\p\\Proj.ABs"},
    {"/p/proj.lit", "/p/proj.lio", "/p/proj.lid", "/p/proj.err", "/p/proj.lis"},
    {"/p.x/proj", "/p.x/proj.o", "/p.x/proj.d", "/p.x/proj.err", "/p.x/proj.s"},
    {"/p/a.b", "/p/a.bo", "/p/a.bd", "/p/a.err", "/p/a.bs"},
  };
  for (const auto& c : cases)
  {
    globals.SetInputFileName(QLatin1String(c.input));
    EXPECT_EQ(globals.GetReportFileName(), QLatin1String(c.report)) << c.input;
    EXPECT_EQ(globals.GetDumpFileName(), QLatin1String(c.dump)) << c.input;
    EXPECT_EQ(globals.GetErrorFileName(), QLatin1String(c.error)) << c.input;
    globals.UpdateSettingsFileName();
    EXPECT_EQ(globals.SettingsFileName(), QLatin1String(c.settings)) << c.input;
  }
  // The call is dropped without an error, even with the extension in capitals, so the name from
  // the last case of the loop remains.
  globals.SetInputFileName(QStringLiteral("/p/x.GEO"));
  EXPECT_EQ(globals.GetInputFileName(), QStringLiteral("/p/a.b")) << "a .geo name is ignored";
  globals.ClearInputFileName();
  EXPECT_TRUE(globals.GetInputFileName().isEmpty());
  EXPECT_EQ(TKGlobals::GetSplashPictureFileName(QStringLiteral("/opt/lithova/lithova")),
            QStringLiteral("/opt/lithova/lithovaSplash.jpg"));
  EXPECT_EQ(TKGlobals::GetAboutPictureFileName(QStringLiteral("/opt/x.exe")), QStringLiteral("/opt/xSplash.jpg"));
}

TEST(KnGlobals, ReadsTheInputAndItsSettingsFile)
{
  TKTestRegistryScope scope;
  TKGlobals globals;
  const QString input = scope.Path(QStringLiteral("p/proj.lit"));
  // The text has a complete header of nine lines and one data line. Loading strips the header down
  // to its marker line, which leaves the two lines expected below.
  WriteTestFile(input, "T\r\n=\r\nCOMPANY    : c\r\n\r\nDATE\r\nTIME\r\nFILENAME\r\nCREATED BY : Lithova version 1.0\r\n"
                       "==========================    BEGINNING OF DATA     ==========================\r\n[DATA]\r\n");
  WriteTestFile(scope.Path(QStringLiteral("p/proj.set")), "[SETTINGS]\r\n");
  globals.SetInputFileName(input);
  // With reading switched on and only proj.set on disk, the update chooses that file instead of
  // proj.lis, the name derived for the same input in the test above.
  globals.SetReading(true);
  globals.UpdateSettingsFileName();
  EXPECT_EQ(globals.SettingsFileName(), scope.Path(QStringLiteral("p/proj.set"))) << "the older .set name is found";
  globals.LoadInputAndSettingsFiles();
  EXPECT_EQ(globals.InputLines().size(), 2);
  EXPECT_EQ(globals.InputLines().last(), QStringLiteral("[DATA]"));
  EXPECT_EQ(globals.SettingsLines(), QStringList{QStringLiteral("[SETTINGS]")});

  globals.SetInputFileName(scope.Path(QStringLiteral("p/missing.lit")));
  EXPECT_THROW(globals.LoadInputAndSettingsFiles(), EInOutError);
  EXPECT_EQ(globals.InputLines().size(), 2) << "a failed read keeps the loaded lines";

  // Clearing the modified flag does not clear the memory that there was a change, so WasModified
  // stays true.
  globals.SetModified(true);
  globals.SetModified(false);
  EXPECT_FALSE(globals.Modified());
  EXPECT_TRUE(globals.WasModified());
}

TEST(KnGlobals, CompanyDataFileFollowsTheMachineSettings)
{
  {
    // Each block has its own scope, so values set in one do not reach the next. With no root
    // folder stored the names stay empty, instead of being built on an empty folder and pointing
    // to the root of the disk.
    TKTestRegistryScope scope;
    TKGlobals globals;
    EXPECT_TRUE(globals.CompanyDataIniFile().isEmpty()) << "no common files folder, no file at the root";
    EXPECT_TRUE(globals.GetCommonFilesFolder().isEmpty());
    EXPECT_TRUE(globals.InterbaseDataFolder().isEmpty());
  }
  {
    TKTestRegistryScope scope;
    TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, PathKey, QStringLiteral("Last Root folder"),
                                  QStringLiteral("/opt/varnholt"));
    TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, PathKey, QStringLiteral("Interbase Data"),
                                  QStringLiteral("/srv/ib"));
    TKGlobals globals;
    // The folder is the stored root with "Common Files" added, and the company data file is looked
    // for inside it.
    EXPECT_EQ(globals.GetCommonFilesFolder(), QStringLiteral("/opt/varnholt/Common Files"));
    EXPECT_EQ(globals.CompanyDataIniFile(), QStringLiteral("/opt/varnholt/Common Files/CompanyData.set"));
    EXPECT_EQ(globals.InterbaseDataFolder(), QStringLiteral("/srv/ib"));
  }
  {
    TKTestRegistryScope scope;
    // The machine value carries blanks at both ends, which are removed on reading. The user value
    // is stored as well but must be ignored until the machine settings allow it.
    TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, CompanyKey, QStringLiteral("inifilename"),
                                  QStringLiteral(" /machine/CompanyData.set "));
    TKTestRegistryScope::SetValue(TKRegistryRoot::CurrentUser, CompanyKey, QStringLiteral("inifilename"),
                                  QStringLiteral("/user/CompanyData.set"));
    {
      TKGlobals globals;
      EXPECT_FALSE(globals.ReadFromClientRegistry());
      EXPECT_EQ(globals.CompanyDataIniFile(), QStringLiteral("/machine/CompanyData.set"));
    }
    // The switch is kept in the machine part of the registry. Once it is set, a new TKGlobals
    // takes the user's file name in place of the machine's.
    TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, CompanyKey, QStringLiteral("ReadFromClientRegistry"), 1);
    TKGlobals globals;
    EXPECT_TRUE(globals.ReadFromClientRegistry());
    EXPECT_EQ(globals.CompanyDataIniFile(), QStringLiteral("/user/CompanyData.set"));
  }
}

TEST(KnGlobals, WritesCompanyDataSettingsToTheUserOnlyWhenChanged)
{
  TKTestRegistryScope scope;
  TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, CompanyKey, QStringLiteral("inifilename"),
                                QStringLiteral("/machine/CompanyData.set"));
  const QString machineFile = scope.Path(QStringLiteral("machine/Varnholt/Registry.ini"));
  // The bytes are kept so that the check after the change can show that the machine file was not
  // touched at all.
  const QByteArray machineBefore = ReadTestFile(machineFile);
  {
    // Building and destroying the object is the whole step: its destructor must not write when
    // nothing was changed.
    TKGlobals globals;
  }
  EXPECT_FALSE(QFileInfo::exists(scope.Path(QStringLiteral("user/Varnholt/Registry.ini")))) << "nothing changed";
  {
    TKGlobals globals;
    // The new name reaches the registry only when the block ends and the destructor runs, and it
    // goes to the user part.
    globals.SetCompanyDataIniFile(QStringLiteral("/elsewhere/CompanyData.set"));
  }
  EXPECT_EQ(ReadTestFile(machineFile), machineBefore);
  TKRegistry user;
  ASSERT_TRUE(user.OpenKeyReadOnly(CompanyKey));
  EXPECT_EQ(user.ReadString(QStringLiteral("inifilename")), QStringLiteral("/elsewhere/CompanyData.set"));
  EXPECT_FALSE(user.ReadBool(QStringLiteral("ReadFromClientRegistry")));
}

TEST(KnGlobals, FindsTheTutorialFile)
{
  TKTestRegistryScope scope;
  const QString folder = scope.Path(QStringLiteral("examples"));
  const QString tutorials = folder + QStringLiteral("/Tutorials/");
  // The folder does not exist yet, which gives an empty name and no error.
  EXPECT_TRUE(TKGlobals::FindTutorialFile(folder, QStringLiteral("lit")).isEmpty());
  // The files add up from step to step, so each line shows which name wins among those so far. A
  // name starting with "demo-" or "tutorial-" beats an ordinary one, and demo-9 beats tutorial-7.
  // Number 1 goes before other numbers, so tutorial-1 beats demo-9, and demo-1 beats them all. The
  // extension is compared exactly, so b.LIT never replaces zeta.lit.
  const struct
  {
    const char* add;
    const char* expected;
  } steps[] = {
    {"zeta.lit", "zeta.lit"},         {"b.LIT", "zeta.lit"},         {"tutorial-7.lit", "tutorial-7.lit"},
    {"demo-9.lit", "demo-9.lit"},     {"tutorial-1.lit", "tutorial-1.lit"}, {"demo-1.lit", "demo-1.lit"},
  };
  for (const auto& s : steps)
  {
    WriteTestFile(tutorials + QLatin1String(s.add), "x");
    // The folder is passed with a slash at its end here and without one above; the result must not
    // contain a double slash.
    EXPECT_EQ(TKGlobals::FindTutorialFile(folder + u'/', QStringLiteral("lit")), tutorials + QLatin1String(s.expected))
      << s.add;
  }
}

TEST(KnGlobals, SiblingProgramsByNamePrefix)
{
  TKTestRegistryScope scope;
  const struct
  {
    const char* product;
    // The product name has to be the beginning of a known name, in either case: Tams and tamsford
    // match, but Tamsfordx is longer than the known name and does not. An empty name would begin
    // any text, so it is ruled out.
    bool sibling;
  } cases[] = {{"Tams", true}, {"tamsford", true}, {"Corvanne", true}, {"Lithova", false}, {"", false},
               {"Tamsfordx", false}};
  for (const auto& c : cases)
  {
    // The object is given only the address of info, so info is declared first and is destroyed
    // after it.
    const TKVersionInfo info = Product(c.product);
    TKGlobals globals(&info);
    EXPECT_EQ(globals.IsSiblingProgram(), c.sibling) << c.product;
    EXPECT_EQ(globals.GetProductName(), QLatin1String(c.product));
  }
}
