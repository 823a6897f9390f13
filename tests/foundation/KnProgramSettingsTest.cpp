/*
 * Exercises loading, saving and resetting of the program settings, plus the conversion of batch
 * folder lists to text and back. Tests put values into a registry store redirected by the fixture,
 * either directly or through a settings object's Save, then call Load with the work area of the
 * screen and compare the getters. Seeding has to come before Load, since the getters report what
 * Load took in. Load also changes two global language variables, which the fixture saves and
 * restores so that one test cannot influence the next.
 */
#include "KnFileUtils.h"
#include "KnFormatSettings.h"
#include "KnGlobalConstants.h"
#include "KnProgramSettings.h"
#include "KnRegistry.h"
#include "KnRegistryTestScope.h"
#include "KnTestUtils.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace
{
// Store seeds values under this key, and Load has to read the same path; if the two differed, the
// seeded tests would just see defaults.
const QString Preferences = QStringLiteral("Software\\Varnholt\\Lithova\\Preferences");

// The test framework builds a new fixture for each test, so every test starts with its own
// registry scope and nothing stored by an earlier one.
class KnProgramSettingsTest : public testing::Test
{
protected:
  void SetUp() override
  {
    // The globals are saved before the assertion below. A failed assertion in SetUp skips the test
    // body but TearDown still runs, and it would otherwise write the initial zeros into the
    // globals.
    FSavedInterface = InterfaceLanguage;
    FSavedOutput = OutputLanguage;
    ASSERT_TRUE(FScope.IsValid());
  }
  void TearDown() override
  {
    InterfaceLanguage = FSavedInterface;
    OutputLanguage = FSavedOutput;
  }

  // Callers keep the result in a local declared before the settings object, because the
  // constructor takes its address and the version must outlive that use.
  static TKVersionInfo Running(const char* version)
  {
    return TKVersionInfo(QStringLiteral("Lithova"), QLatin1String(version), QStringLiteral("(c)"));
  }
  // Writes past TKProgramSettings, so a test can seed what the setters would not produce, such as
  // text in a numeric setting. The QVariant parameter accepts both numbers and text.
  static void Store(const char* name, const QVariant& value)
  {
    TKTestRegistryScope::SetValue(TKRegistryRoot::CurrentUser, Preferences, QLatin1String(name), value);
  }

  TKTestRegistryScope FScope;

private:
  int FSavedInterface = 0;
  int FSavedOutput = 0;
};
} // namespace

TEST_F(KnProgramSettingsTest, FirstStartGivesTheDefaults)
{
  const TKVersionInfo running = Running("3.2.1.5");
  TKProgramSettings settings(&running);
  // The arguments are width, height, left and top of the work area. With no window stored, the
  // window fills that area: 1600 by 900 at 0, 0.
  settings.Load(1600, 900, 0, 0);
  EXPECT_EQ(settings.WindowLeft(), 0);
  EXPECT_EQ(settings.WindowTop(), 0);
  EXPECT_EQ(settings.WindowWidth(), 1600);
  EXPECT_EQ(settings.WindowHeight(), 900);
  // No program version is stored yet, so nothing matches the running 3.2 and the start counts as a
  // new version, with the agreement still open.
  EXPECT_TRUE(settings.NewVersion());
  EXPECT_FALSE(settings.EulaAccepted());
  EXPECT_TRUE(settings.ShowToolbar());
  EXPECT_FALSE(settings.ShowTitlePanel());
  EXPECT_EQ(settings.ProjectOnStartup(), 1);
  EXPECT_TRUE(settings.HaltOnWarnings());
  EXPECT_EQ(settings.InterfaceLanguageIndex(), LanguageEnglish);
  EXPECT_EQ(InterfaceLanguage, LanguageEnglish);
  EXPECT_EQ(settings.ExternalsVersion().StartTag(), QStringLiteral("[VERSION EXTERNALS]"));
  EXPECT_EQ(settings.ExternalsVersion().EndTag(), QStringLiteral("[END OF VERSION EXTERNALS]"));
  for (int i = 0; i < settings.LanguageCount(); ++i)
    EXPECT_EQ(settings.IsInterfaceLanguageEnabled(i), i == LanguageEnglish) << i;
  EXPECT_FALSE(settings.IsOutputLanguageEnabled(7));
  EXPECT_FALSE(QFileInfo::exists(FScope.Path(QStringLiteral("user/Varnholt/Registry.ini")))) << "Load creates nothing";
}

// The size is limited first, to at least 200 and at most the work area, and then the position is
// moved so that the window fits. The left and top edges of the area are the lower bounds for the
// position.
TEST_F(KnProgramSettingsTest, KeepsTheWindowInsideTheWorkArea)
{
  // Row two: left 1500 plus width 800 passes 1600, so left becomes 1600 - 800 = 800. Row four: top
  // -20 rises to the area's top, 30. Row five: an area of 150 by 120 overrules the minimum of 200.
  // Row six: 2147483000 + 800 exceeds the largest 32-bit int, so the limit check must not
  // overflow; left still becomes 800.
  const struct
  {
    int left, top, width, height;
    int areaWidth, areaHeight, areaLeft, areaTop;
    int expLeft, expTop, expWidth, expHeight;
  } cases[] = {
    {10, 10, 150, 120, 1600, 900, 0, 0, 10, 10, 200, 200},
    {1500, 0, 800, 600, 1600, 900, 0, 0, 800, 0, 800, 600},
    {0, 0, 3000, 2000, 1600, 900, 0, 0, 0, 0, 1600, 900},
    {-50, -20, 400, 300, 1600, 900, 0, 30, 0, 30, 400, 300},
    {100, 100, 400, 300, 150, 120, 0, 0, 0, 0, 150, 120},
    {2147483000, 0, 800, 600, 1600, 900, 0, 0, 800, 0, 800, 600},
  };
  for (const auto& c : cases)
  {
    Store("Window left", c.left);
    Store("Window top", c.top);
    Store("Window width", c.width);
    Store("Window height", c.height);
    // A new object for each row keeps results of the previous row out; the four stored values are
    // simply overwritten. It also shows that Load works without version info.
    TKProgramSettings settings;
    settings.Load(c.areaWidth, c.areaHeight, c.areaLeft, c.areaTop);
    EXPECT_EQ(settings.WindowLeft(), c.expLeft) << c.left << "," << c.width;
    EXPECT_EQ(settings.WindowTop(), c.expTop) << c.top << "," << c.height;
    EXPECT_EQ(settings.WindowWidth(), c.expWidth) << c.width;
    EXPECT_EQ(settings.WindowHeight(), c.expHeight) << c.height;
  }
}

TEST_F(KnProgramSettingsTest, AgreementMustBeAcceptedAgainForANewMajorMinor)
{
  const struct
  {
    const char* stored;
    const char* running;
    bool newVersion;
    bool accepted;
  } cases[] = {
    {"3.2.0.17", "3.2.1.5", false, true}, {"3.2.0.17", "3.3.0.1", true, false}, {"3.2.0.17", "4.0.0.1", true, false},
    {"3.3.0.1", "3.2.1.5", false, true},  {"", "3.2.1.5", true, false},         {"garbage", "3.2.1.5", true, false},
  };
  for (const auto& c : cases)
  {
    Store("Program version", QLatin1String(c.stored));
    // Acceptance is stored as given in every row, so a false result can only come from the version
    // comparison.
    Store("IsEulaAccepted", 1);
    const TKVersionInfo running = Running(c.running);
    TKProgramSettings settings(&running);
    settings.Load(1600, 900, 0, 0);
    EXPECT_EQ(settings.NewVersion(), c.newVersion) << c.stored << " -> " << c.running;
    EXPECT_EQ(settings.EulaAccepted(), c.accepted) << c.stored << " -> " << c.running;
  }
}

TEST_F(KnProgramSettingsTest, LanguagesReturnToEnglish)
{
  // Indices 0 and 3 are Dutch and French in the table below, so they are known languages, yet Load
  // replaces both with English, in the object and in the globals.
  Store("Language Interface", 0);
  Store("Language Output", 3);
  TKProgramSettings settings;
  settings.Load(1600, 900, 0, 0);
  EXPECT_EQ(settings.InterfaceLanguageIndex(), LanguageEnglish);
  EXPECT_EQ(settings.OutputLanguageIndex(), LanguageEnglish);
  EXPECT_EQ(InterfaceLanguage, LanguageEnglish);
  EXPECT_EQ(OutputLanguage, LanguageEnglish);
  EXPECT_EQ(settings.ThreadLocale(), LocaleIdEnglishUS);

  const struct
  {
    int index;
    int locale;
    const char* code;
  } cases[] = {{0, 1043, "NL"}, {1, 1033, "EN"}, {2, 1031, "DE"}, {3, 1036, "FR"}, {4, 2048, ""}, {-1, 2048, ""}};
  // The setter does not fall back to English as Load does: index 0 really gives locale 1043.
  // Indices 4 and -1 have no entry of their own and yield 2048 with an empty code, although 4 does
  // have a name.
  for (const auto& c : cases)
  {
    settings.SetLanguageInterface(c.index);
    EXPECT_EQ(settings.ThreadLocale(), c.locale) << c.index;
    EXPECT_EQ(settings.GetLanguageCode(c.index), QLatin1String(c.code)) << c.index;
  }
  // The loop ends with index -1 selected, so English must be set again before the locale is
  // checked.
  settings.SetLanguageInterface(LanguageEnglish);
  EXPECT_EQ(settings.GetLanguageName(4), QStringLiteral("Swedish"));
  EXPECT_EQ(settings.InterfaceLocale().language(), QLocale::English);
}

TEST_F(KnProgramSettingsTest, SaveAndLoadRoundTripInACommaLocale)
{
  // A default-constructed QLocale copies the current default, so this has to happen before
  // setDefault changes it.
  const QLocale savedLocale;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TKDecimalSeparatorGuard comma(u',');
  const TKVersionInfo running = Running("3.2.1.5");
  // One plain path and three that need quoting: a blank, the separator itself and embedded quotes.
  // Without quoting, these would come back split or altered.
  const QStringList batch{QStringLiteral("/data/plain"), QStringLiteral("/data/with blank"),
                          QStringLiteral("/data/a|b"), QStringLiteral("/data/\"q\"")};
  {
    TKProgramSettings settings(&running);
    // The flags and indices set here differ from their defaults, so a value lost by Save would
    // return as its default and fail the checks below.
    settings.SetShowToolbar(false);
    settings.SetShowTitlePanel(true);
    settings.SetProjectOnStartup(2);
    settings.SetWindowRect(10, 20, 640, 480);
    settings.SetWindowsStyleEnterKey(false);
    settings.SetSaveOnCalculation(1);
    // While this is off, Save keeps the working directory set on the next line; when on, it
    // replaces it with the current directory, as checked near the end.
    settings.SetSaveCurrentDirAsWorkingDir(false);
    settings.SetWorkingDirectory(QStringLiteral("/work/dir, with comma"));
    settings.SetPetrovaultDatabaseDirectory(QStringLiteral("/db"));
    settings.SetUsePetrovaultDatabase(true);
    settings.SetPetrovaultDatabase(QStringLiteral("/db/soils.mdb"));
    settings.SetRecursiveBatch(true);
    settings.SetBatchDirectory(QStringLiteral("/batch"));
    settings.SetBatchFolders(batch);
    settings.SetHaltOnWarnings(false);
    settings.SetEulaAccepted(true);
    ASSERT_TRUE(settings.Save());
    // No setter was called for the version: Save itself records the running one. The later Load
    // depends on this to report no new version and keep the acceptance.
    EXPECT_EQ(settings.ProgramVersion(), QStringLiteral("3.2.1.5"));
  }
  QLocale::setDefault(savedLocale);
  const QByteArray stored = ReadTestFile(FScope.Path(QStringLiteral("user/Varnholt/Registry.ini")));
  // The raw file is checked too, because a round trip alone would not notice a changed format.
  // Booleans are stored as 1, and QSettings writes the blank in a name as %20.
  EXPECT_TRUE(stored.contains("Preferences\\IsEulaAccepted=1")) << stored.constData();
  EXPECT_TRUE(stored.contains("Preferences\\Program%20version=3.2.1.5")) << stored.constData();
  EXPECT_FALSE(QFileInfo::exists(FScope.Path(QStringLiteral("machine")))) << "the machine scope is never written";

  TKProgramSettings settings(&running);
  settings.Load(1600, 900, 0, 0);
  EXPECT_FALSE(settings.ShowToolbar());
  EXPECT_TRUE(settings.ShowTitlePanel());
  EXPECT_EQ(settings.ProjectOnStartup(), 2);
  EXPECT_EQ(settings.WindowLeft(), 10);
  EXPECT_EQ(settings.WindowTop(), 20);
  EXPECT_EQ(settings.WindowWidth(), 640);
  EXPECT_EQ(settings.WindowHeight(), 480);
  EXPECT_FALSE(settings.WindowsStyleEnterKey());
  EXPECT_EQ(settings.SaveOnCalculation(), 1);
  EXPECT_FALSE(settings.SaveCurrentDirAsWorkingDir());
  EXPECT_EQ(settings.WorkingDirectory(), QStringLiteral("/work/dir, with comma"));
  EXPECT_TRUE(settings.UsePetrovaultDatabase());
  EXPECT_EQ(settings.PetrovaultDatabase(), QStringLiteral("/db/soils.mdb"));
  EXPECT_TRUE(settings.RecursiveBatch());
  EXPECT_EQ(settings.BatchDirectory(), QStringLiteral("/batch"));
  EXPECT_EQ(settings.BatchFolders(), batch);
  EXPECT_FALSE(settings.HaltOnWarnings());
  EXPECT_FALSE(settings.NewVersion());
  EXPECT_TRUE(settings.EulaAccepted());

  settings.SetSaveCurrentDirAsWorkingDir(true);
  ASSERT_TRUE(settings.Save());
  EXPECT_EQ(settings.WorkingDirectory(), QDir::currentPath());

  // Reset works on the object in memory, returning flags to their defaults and emptying the folder
  // list and the recorded version.
  settings.Reset();
  EXPECT_TRUE(settings.ShowToolbar());
  EXPECT_TRUE(settings.BatchFolders().isEmpty());
  EXPECT_TRUE(settings.ProgramVersion().isEmpty());
}

TEST_F(KnProgramSettingsTest, DamagedValuesFallBackToTheirDefaults)
{
  Store("Toolbar", QStringLiteral("maybe"));
  Store("Window width", QStringLiteral("wide"));
  // An out-of-range number is not treated like a missing one: 999 becomes 0, whereas a first start
  // with nothing stored gives 1.
  Store("Project on startup", 999);
  Store("Save on calculation", QStringLiteral("x"));
  Store("Language Interface", QStringLiteral("English"));
  Store("Halt on warnings", 0);
  TKProgramSettings settings;
  // Reading such text as an integer directly from the registry throws, so Load must use defaults
  // for bad values instead of letting an exception end the start of the program.
  ASSERT_NO_THROW(settings.Load(1600, 900, 0, 0));
  EXPECT_TRUE(settings.ShowToolbar());
  EXPECT_EQ(settings.WindowWidth(), 1600);
  EXPECT_EQ(settings.ProjectOnStartup(), 0);
  EXPECT_EQ(settings.SaveOnCalculation(), 0);
  EXPECT_EQ(settings.InterfaceLanguageIndex(), LanguageEnglish);
  EXPECT_FALSE(settings.HaltOnWarnings()) << "good values next to damaged ones still count";
}

TEST_F(KnProgramSettingsTest, WritesTheSupportReportLines)
{
  TKProgramSettings settings;
  settings.SetWindowRect(1, 2, 300, 400);
  // The existing line shows that WriteToList appends to the list and leaves earlier content alone.
  QStringList lines{QStringLiteral("before")};
  settings.WriteToList(lines, QStringLiteral("  "));
  // The whole list is compared, so order and wording are fixed: left comes before width, then top
  // and height, and booleans appear as 1 or 0. The prefix precedes each added line.
  EXPECT_EQ(lines, (QStringList{"before", "  Toolbar = 1", "  Statusbar = 1", "  Titlepanel = 0",
                                "  Project on startup = 1", "  Window left = 1", "  Window width = 300",
                                "  Window top = 2", "  Window height = 400", "  Windows style Enter key = 1",
                                "  Save on calculation = 0", "  Save current dir as working dir = 1",
                                "  Language Interface = 1", "  Language Output = 1"}));
}

// Folders are joined with a bar. A folder containing whitespace, a bar or a quote is wrapped in
// quotes and its inner quotes are doubled, so /say "hi" becomes "/say ""hi""". An empty list maps
// to empty text and back.
TEST_F(KnProgramSettingsTest, QuotesBatchFolders)
{
  const struct
  {
    QStringList folders;
    const char* text;
  } cases[] = {
    {{"/a", "/b"}, "/a|/b"},
    {{"/with blank"}, "\"/with blank\""},
    {{"/a|b", "/c"}, "\"/a|b\"|/c"},
    {{"/say \"hi\""}, "\"/say \"\"hi\"\"\""},
    // Reading splits unquoted items at every character up to the blank.
    {{"/tab\there", "/line\nbreak", "/x"}, "\"/tab\there\"|\"/line\nbreak\"|/x"},
    {{}, ""},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(BatchFoldersToText(c.folders), QLatin1String(c.text));
    EXPECT_EQ(BatchFoldersFromText(QLatin1String(c.text)), c.folders) << c.text;
  }
  // Blanks outside quotes separate items too; empty items and an open quote are harmless.
  EXPECT_EQ(BatchFoldersFromText(QStringLiteral(" /a /b||/c \"/d")), (QStringList{"/a", "/b", "/c", "/d"}));
}

// The user's folder wins if it exists, then the common one, and otherwise the common documents
// folder is returned with a trailing slash.
TEST_F(KnProgramSettingsTest, ExamplesFoldersPreferTheUsersExistingFolder)
{
  const QString pathKey = QStringLiteral("Software\\Varnholt\\Lithova\\Path");
  const QString common = FScope.Path(QStringLiteral("common-examples"));
  const QString user = FScope.Path(QStringLiteral("user-examples"));
  TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, pathKey, QStringLiteral("Examples"), common);
  TKTestRegistryScope::SetValue(TKRegistryRoot::CurrentUser, pathKey, QStringLiteral("Examples"), user);
  TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, QStringLiteral("Software\\Varnholt\\Path"),
                                QStringLiteral("Common Documents"), FScope.Path(QStringLiteral("docs")));
  TKProgramSettings settings;
  settings.Load(1600, 900, 0, 0);
  // These two getters return the stored paths even though neither directory has been created yet;
  // the existence check belongs to GetExamplesFolder.
  EXPECT_EQ(settings.GetCommonExamplesFolder(), common);
  EXPECT_EQ(settings.GetUserExamplesFolder(), user);
  EXPECT_EQ(settings.GetExamplesFolder(), FScope.Path(QStringLiteral("docs/")));
  // Directories are created from lowest to highest preference without another Load, so each call
  // must look at the disk again: the answer moves from docs to common and then to user.
  QDir().mkpath(common);
  EXPECT_EQ(settings.GetExamplesFolder(), common);
  QDir().mkpath(user);
  EXPECT_EQ(settings.GetExamplesFolder(), user);
}
