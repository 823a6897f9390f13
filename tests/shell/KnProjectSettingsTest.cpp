/*
 * Exercises TKProjectSettings through its sources of values: an ini file, the registry, the
 * built-in defaults and direct setters. The ini tests write a small text into a temporary folder,
 * read it into a settings object and compare the getters, in which page kind 1 means plots and
 * kind 2 means reports. The registry tests open a TKTestRegistryScope before they touch the
 * settings, because saving and loading go through the registry. The final test runs the shell
 * start-up and follows the global objects from creation to release.
 */
#include "KnIniFile.h"
#include "KnPrintReport.h"
#include "KnProjectSettings.h"
#include "KnShellStartup.h"
#include "KnStartup.h"
#include "KnRegistryTestScope.h"
#include "KnTestUtils.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// One row of the table: the ini text to read, the page kind to query and the complete layout
// expected for that kind afterwards.
struct TKIniCase
{
  const char* Name;
  const char* Content;
  int Kind;
  int Orientation;
  double Left, Right, Top, Bottom, Width, Height;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// TKIniCase. Failure messages then show the case name.
void PrintTo(const TKIniCase& c, std::ostream* os)
{
  *os << c.Name;
}

class IniReading : public testing::TestWithParam<TKIniCase>
{
};

// The folder belongs to the caller and is removed when its QTemporaryDir is destroyed, so the
// returned name is of use only while that object lives.
QString WriteIni(const QTemporaryDir& dir, const char* content)
{
  const QString name = dir.filePath(QStringLiteral("project.set"));
  WriteTestFile(name, QByteArray(content));
  return name;
}
} // namespace

// Margins and sizes that the file leaves out come from the orientation in the same file, not from
// the one the object had before. PageOrientation01=0 alone turns plots to portrait, so the left
// margin becomes 30 instead of 10 and the page 210 by 297 instead of 297 by 210.
TEST_P(IniReading, MissingPageValuesFollowTheOrientationJustRead)
{
  const TKIniCase& c = GetParam();
  QTemporaryDir dir;
  TKProjectSettings settings;
  settings.ReadFromIniFile(WriteIni(dir, c.Content));
  EXPECT_EQ(settings.PageOrientation(c.Kind), c.Orientation);
  EXPECT_DOUBLE_EQ(settings.PageMarginLeft(c.Kind), c.Left);
  EXPECT_DOUBLE_EQ(settings.PageMarginRight(c.Kind), c.Right);
  EXPECT_DOUBLE_EQ(settings.PageMarginTop(c.Kind), c.Top);
  EXPECT_DOUBLE_EQ(settings.PageMarginBottom(c.Kind), c.Bottom);
  EXPECT_DOUBLE_EQ(settings.PageWidth(c.Kind), c.Width);
  EXPECT_DOUBLE_EQ(settings.PageHeight(c.Kind), c.Height);
}

// The last row mixes both sources: left margin 12.5 and height 200 are taken from the file, while
// right margin 30 and width 297 are filled in for landscape. Its lower-case section and
// orientation key also show that names are matched without regard to case. The lambda turns Name
// into part of the test name, so names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
  ProjectSettings, IniReading,
  testing::Values(TKIniCase{"PlotsTurnedPortrait", "[Page]\r\nPageOrientation01=0\r\n", 1, 0, 30, 10, 10, 10, 210, 297},
                  TKIniCase{"ReportsTurnedLandscape", "[Page]\r\nPageOrientation02=1\r\n", 2, 1, 10, 30, 10, 10, 297, 210},
                  TKIniCase{"EmptyFileGivesLandscapePlots", "", 1, 1, 10, 30, 10, 10, 297, 210},
                  TKIniCase{"EmptyFileGivesPortraitReports", "", 2, 0, 30, 10, 10, 10, 210, 297},
                  TKIniCase{"StoredValuesWin",
                            "[page]\r\npageorientation02=1\r\nPageMarginLeft02=12.5\r\nPageHeight02=200\r\n", 2, 1,
                            12.5, 30, 10, 10, 297, 200}),
  [](const testing::TestParamInfo<TKIniCase>& info) { return std::string(info.param.Name); });

TEST(ProjectSettings, AMissingFrameSectionGivesDashesNotEmptyTexts)
{
  QTemporaryDir dir;
  TKProjectSettings settings;
  settings.Title1 = QStringLiteral("kept");
  // Starts as the opposite of the expected result, so the check below proves that reading really
  // set it.
  settings.UseCurrentDate = false;
  settings.ReadFromIniFile(WriteIni(dir, "[Page]\r\n"));
  EXPECT_EQ(settings.ProjectId, QStringLiteral("-"));
  EXPECT_EQ(settings.AnnexNum, QStringLiteral("-"));
  EXPECT_EQ(settings.DrawnBy, QStringLiteral("-"));
  EXPECT_EQ(settings.DateStamp, QStringLiteral("-"));
  EXPECT_TRUE(settings.UseCurrentDate);
  EXPECT_EQ(settings.Title1, QStringLiteral("kept")); // titles are not part of the ini file
}

// A file that does not exist counts as an empty one and raises nothing, unlike a path that exists
// but cannot be read.
TEST(ProjectSettings, AMissingFileGivesTheFileDefaults)
{
  QTemporaryDir dir;
  TKProjectSettings settings;
  settings.ReadFromIniFile(dir.filePath(QStringLiteral("none.set")));
  EXPECT_EQ(settings.ProjectId, QStringLiteral("-"));
  EXPECT_EQ(settings.PageOrientation(1), 1);
}

// Writes to an ini object in memory, saves that to disk and reads it into a second object, so
// nothing can pass from one to the other except through the file. The fractions 12.25, 7.5 and
// 148.5 are exact in binary, which lets the doubles be compared without a tolerance.
TEST(ProjectSettings, WrittenSectionsReadBackTheSameWithACommaUserSeparator)
{
  TKProjectSettings written;
  written.ProjectId = QStringLiteral("P-17");
  written.AnnexNum = QStringLiteral("A3");
  written.DrawnBy = QStringLiteral("JvH");
  written.DateStamp = QStringLiteral("1-2-2026");
  written.UseCurrentDate = false;
  written.SetPagePrintAxes(1, 2);
  written.SetPageOrientation(2, 1);
  written.SetPageMarginLeft(2, 12.25);
  written.SetPageMarginBottom(1, 7.5);
  written.SetPageWidth(1, 420);
  written.SetPageHeight(2, 148.5);
  TKIniFile ini;
  written.WriteToIni(ini);
  EXPECT_TRUE(ini.Lines().contains(QStringLiteral("PageMarginLeft02=12.25")));

  QTemporaryDir dir;
  ini.SaveToFile(dir.filePath(QStringLiteral("p.set")));
  TKProjectSettings read;
  read.ReadFromIniFile(dir.filePath(QStringLiteral("p.set")));
  EXPECT_EQ(read.ProjectId, written.ProjectId);
  EXPECT_EQ(read.AnnexNum, written.AnnexNum);
  EXPECT_EQ(read.DrawnBy, written.DrawnBy);
  EXPECT_EQ(read.DateStamp, written.DateStamp);
  EXPECT_FALSE(read.UseCurrentDate);
  // Compares with the writing object instead of constants, so values that were not set above are
  // covered as well.
  for (int kind : {1, 2})
  {
    EXPECT_EQ(read.PagePrintAxes(kind), written.PagePrintAxes(kind));
    EXPECT_EQ(read.PageOrientation(kind), written.PageOrientation(kind));
    EXPECT_EQ(read.PageMarginLeft(kind), written.PageMarginLeft(kind));
    EXPECT_EQ(read.PageMarginRight(kind), written.PageMarginRight(kind));
    EXPECT_EQ(read.PageMarginTop(kind), written.PageMarginTop(kind));
    EXPECT_EQ(read.PageMarginBottom(kind), written.PageMarginBottom(kind));
    EXPECT_EQ(read.PageWidth(kind), written.PageWidth(kind));
    EXPECT_EQ(read.PageHeight(kind), written.PageHeight(kind));
  }
}

// The failure has to surface before a field is assigned. If the frame texts were replaced first,
// ProjectId would already be a dash here.
TEST(ProjectSettings, AnUnreadableFileRaisesAndChangesNothing)
{
  QTemporaryDir dir;
  TKProjectSettings settings;
  settings.ProjectId = QStringLiteral("kept");
  // A folder in the file's place cannot be read as a file.
  EXPECT_THROW(settings.ReadFromIniFile(dir.path()), EInOutError);
  EXPECT_EQ(settings.ProjectId, QStringLiteral("kept"));
}

TEST(ProjectSettings, PageKindsOtherThanOneAndTwoAreARangeError)
{
  TKProjectSettings settings;
  for (int kind : {0, 3, -1})
  {
    EXPECT_THROW(settings.PageOrientation(kind), ERangeError) << kind;
    EXPECT_THROW(settings.SetPageMarginTop(kind, 1), ERangeError) << kind;
  }
}

// Reset leaves ProjectId empty, whereas reading a file without a frame section gives a dash. The
// altered left margin for reports goes from 1 back to the portrait value 30.
TEST(ProjectSettings, DefaultsAreLandscapePlotsAndPortraitReports)
{
  TKProjectSettings settings;
  settings.ProjectId = QStringLiteral("x");
  settings.SetPageMarginLeft(2, 1);
  settings.Reset();
  EXPECT_TRUE(settings.ProjectId.isEmpty());
  EXPECT_TRUE(settings.UseCurrentDate);
  EXPECT_EQ(settings.PageOrientation(1), 1);
  EXPECT_EQ(settings.PageOrientation(2), 0);
  EXPECT_EQ(settings.PageMarginLeft(1), 10);
  EXPECT_EQ(settings.PageMarginLeft(2), 30);
  EXPECT_EQ(settings.PageWidth(1), 297);
  EXPECT_EQ(settings.PagePrintAxes(2), 0);
}

// The stamp is used only if UseCurrentDate is off and the stamp is not empty. A dash counts as a
// stamp and is returned as it is; an empty stamp falls back to the given day.
TEST(ProjectSettings, DateTextTakesTheStampOnlyWhenItIsWantedAndPresent)
{
  const QDate today(2026, 12, 17);
  const QString todayText = ShortDateText(today);
  struct
  {
    bool UseCurrentDate;
    const char* Stamp;
    QString Expected;
  } cases[] = {
    {true, "1-1-2020", todayText},
    {true, "", todayText},
    {false, "1-1-2020", QStringLiteral("1-1-2020")},
    {false, "", todayText},
    {false, "-", QStringLiteral("-")},
  };
  for (const auto& c : cases)
  {
    TKProjectSettings settings;
    settings.UseCurrentDate = c.UseCurrentDate;
    settings.DateStamp = QString::fromUtf8(c.Stamp);
    EXPECT_EQ(settings.GetDateText(today), c.Expected) << c.UseCurrentDate << " " << c.Stamp;
  }
}

TEST(ProjectSettings, SavedDefaultsComeBackAndTitlesAreNeverStored)
{
  TKTestRegistryScope registry;
  TKProjectSettings saved;
  saved.Title1 = QStringLiteral("secret title");
  saved.SetPageOrientation(1, 0);
  saved.SetPageMarginTop(1, 15.5);
  saved.SetPagePrintAxes(2, 3);
  saved.SetPageHeight(2, 280);
  saved.SaveDefaults();

  // Looks at the stored data directly instead of through LoadDefaults. The value count has to
  // change when another setting is stored, and the search through the registry file would find the
  // title under whatever name it was saved.
  TKRegistry reader;
  ASSERT_TRUE(reader.OpenKeyReadOnly(TKProjectSettings::RegistryKey()));
  EXPECT_EQ(reader.GetValueNames().size(), 16);
  EXPECT_FALSE(ReadTestFile(RegistryFileName(TKRegistryRoot::CurrentUser)).contains("secret"));

  TKProjectSettings loaded;
  loaded.LoadDefaults();
  EXPECT_EQ(loaded.PageOrientation(1), 0);
  EXPECT_EQ(loaded.PageMarginTop(1), 15.5);
  EXPECT_EQ(loaded.PagePrintAxes(2), 3);
  EXPECT_EQ(loaded.PageHeight(2), 280);
  EXPECT_TRUE(loaded.Title1.isEmpty());
}

// Without the key the object keeps what it holds, here 22, and does not return to the defaults.
TEST(ProjectSettings, WithoutTheRegistryKeyLoadingDefaultsChangesNothing)
{
  TKTestRegistryScope registry;
  TKProjectSettings settings;
  settings.SetPageMarginTop(1, 22);
  settings.LoadDefaults();
  EXPECT_EQ(settings.PageMarginTop(1), 22);
}

// Once the key exists, a value absent from it is read as 0 and not as the default. The top margin
// therefore ends at 0, while the left margin, still stored, gives 10.
TEST(ProjectSettings, AMissingRegistryValueReadsAsZero)
{
  TKTestRegistryScope registry;
  TKProjectSettings().SaveDefaults();
  {
    // The deletion is flushed and the writer goes out of scope before LoadDefaults opens the same
    // key.
    TKRegistry writer;
    ASSERT_TRUE(writer.OpenKey(TKProjectSettings::RegistryKey(), false));
    ASSERT_TRUE(writer.DeleteValue(QStringLiteral("PageMarginTop01")));
    writer.Flush();
  }
  TKProjectSettings settings;
  settings.LoadDefaults();
  EXPECT_EQ(settings.PageMarginTop(1), 0);
  EXPECT_EQ(settings.PageMarginLeft(1), 10);
}

// The globals live as long as the start-up sequence, so the inner block ends it and the checks
// after the block see them gone. Both scopes are declared outside the block and thus outlast the
// sequence.
TEST(ProjectSettings, TheShellStartUpCreatesAndFreesTheSettingsAndThePrintReport)
{
  TKTestRegistryScope registry;
  TKTestComponentTableScope components;
  {
    TKStartupSequence startup;
    AddShellStartup(startup);
    startup.Initialize();
    EXPECT_TRUE(HasGlobalProjectSettings());
    EXPECT_TRUE(HasGlobalPrintReport());
    EXPECT_EQ(GlobalProjectSettings().PageOrientation(PageKindPlots), 1);
  }
  EXPECT_FALSE(HasGlobalProjectSettings());
  EXPECT_FALSE(HasGlobalPrintReport());
}
