// The main window's pieces that need no window: the list of recent files, the own file
// extensions, the caption, the new project's name and the small layout decisions.

#include "KnMainFormHelpers.h"
#include "KnMruList.h"
#include "KnOwnExtensions.h"
#include "KnRegistryTestScope.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Files "exist" while they are in the set.
struct TFakeFiles
{
  // A test puts a name in to create a file and takes it out to delete one; nothing on the real
  // disk is touched.
  QSet<QString> Files;
  // The returned function holds a pointer to this object, not a copy of the set, so names added
  // after the list was built still count. The object must therefore outlive the list, and every
  // test declares it first.
  TKMruList::TFileExists Test()
  {
    return [this](const QString& name) { return Files.contains(name); };
  }
};

QString Name(int n)
{
  return QStringLiteral("/data/p%1.mdb").arg(n);
}
} // namespace

TEST(MruList, ASixthFileDropsTheOldest)
{
  TFakeFiles files;
  TKMruList list(QStringLiteral("Lithova"), files.Test());
  // Each file is put in the set before its addition because Add refuses a missing one. After five
  // rounds the list is full with p5 to p1; adding p6 in front pushes p1 off the end.
  for (int n = 1; n <= 6; ++n)
  {
    files.Files.insert(Name(n));
    EXPECT_TRUE(list.Add(Name(n)));
  }
  EXPECT_EQ(list.Entries(), (QStringList{Name(6), Name(5), Name(4), Name(3), Name(2)}));
}

TEST(MruList, AListedFileMovesToTheFrontWithoutADuplicate)
{
  TFakeFiles files;
  TKMruList list(QStringLiteral("Lithova"), files.Test());
  for (int n = 1; n <= 3; ++n)
  {
    files.Files.insert(Name(n));
    list.Add(Name(n));
  }
  // This spelling cleans up to /data/p1.mdb. The raw form is in the set too, so the file counts as
  // present whichever spelling the existence test is given.
  files.Files.insert(QStringLiteral("/data/./x/../p1.mdb"));
  list.Add(QStringLiteral("/data/./x/../p1.mdb"));
  // Before the last addition the order was p3, p2, p1. Now p1 leads, the others keep their order,
  // and Entries fills the unused places with empty strings up to five.
  EXPECT_EQ(list.Entries(), (QStringList{Name(1), Name(3), Name(2), QString(), QString()}));
}

TEST(MruList, NamesThatDifferInLetterCaseAreTwoFiles)
{
  TFakeFiles files;
  files.Files = {QStringLiteral("/data/Site.mdb"), QStringLiteral("/data/site.mdb")};
  TKMruList list(QStringLiteral("Lithova"), files.Test());
  list.Add(QStringLiteral("/data/Site.mdb"));
  list.Add(QStringLiteral("/data/site.mdb"));
  // A comparison that ignored case would have replaced the first name and left place 1 empty.
  EXPECT_EQ(list.Entry(0), QStringLiteral("/data/site.mdb"));
  EXPECT_EQ(list.Entry(1), QStringLiteral("/data/Site.mdb"));
}

TEST(MruList, FilesThatWereDeletedVanishAtTheNextAddition)
{
  TFakeFiles files;
  TKMruList list(QStringLiteral("Lithova"), files.Test());
  files.Files = {Name(1), Name(2), Name(3)};
  // SetEntries keeps p9 although no such file is in the set. The next successful Add drops it and
  // closes the gap, giving p3, p2, p1.
  list.SetEntries({Name(2), Name(9), Name(1)});
  list.Add(Name(3));
  EXPECT_EQ(list.Entries(), (QStringList{Name(3), Name(2), Name(1), QString(), QString()}));
}

TEST(MruList, AMissingOrEmptyNameChangesNothing)
{
  TFakeFiles files;
  TKMruList list(QStringLiteral("Lithova"), files.Test());
  list.SetEntries({Name(1)});
  EXPECT_FALSE(list.Add(QString()));
  EXPECT_FALSE(list.Add(Name(7)));
  // p1 is not in the set either, yet it stays: a refused Add returns before it clears out missing
  // files.
  EXPECT_EQ(list.Entry(0), Name(1));
}

TEST(MruList, MenuShowsOnlyExistingFilesWithAmpersandsDoubled)
{
  TFakeFiles files;
  files.Files = {QStringLiteral("/data/R&D.mdb")};
  TKMruList list(QStringLiteral("Lithova"), files.Test());
  // The missing file holds place 0 and the present one place 1. Hidden entries keep their place,
  // so the visible one is numbered 2, not 1.
  list.SetEntries({Name(1), QStringLiteral("/data/R&D.mdb")});
  const auto items = list.MenuItems();
  EXPECT_FALSE(items[0].Visible);
  EXPECT_TRUE(items[1].Visible);
  // A single ampersand in a menu text marks the access key, here the digit; one that belongs to
  // the file name has to be doubled to be shown.
  EXPECT_EQ(items[1].Caption, QStringLiteral("&2 /data/R&&D.mdb"));
  EXPECT_FALSE(items[2].Visible);
  EXPECT_TRUE(list.SeparatorVisible());
  // Existence is asked again at each call, so emptying the set hides the separator without any
  // change to the list.
  files.Files.clear();
  EXPECT_FALSE(list.SeparatorVisible());
}

TEST(MruList, SavedEntriesLoadBackFromTheUsersRegistry)
{
  // Has to stand before both lists, so that Save and Load run while the test registry is in force.
  TKTestRegistryScope registry;
  TKMruList saved(QStringLiteral("Lithova"));
  // The blank between two names shows that the loaded list matches the saved one place by place.
  saved.SetEntries({Name(1), QString(), Name(3)});
  saved.Save();
  TKMruList loaded(QStringLiteral("Lithova"));
  loaded.Load();
  EXPECT_EQ(loaded.Entries(), saved.Entries());
  EXPECT_EQ(loaded.RegistryKey(), QStringLiteral("Software\\Varnholt\\Lithova\\MRU"));
}

TEST(OwnExtensions, TheProductsDefaultExtensionGivesErrReportAndDatabase)
{
  TKOwnExtensions extensions;
  // The argument has no dot and is in capitals; the list still holds ".mdb". Build puts the two
  // fixed extensions in front of it.
  extensions.Build(QStringLiteral("MDB"));
  EXPECT_EQ(extensions.List(), (QStringList{".err", ".mdo", ".mdb"}));
  EXPECT_TRUE(extensions.IsOwnFileExtension(QStringLiteral("/p/Site.MDB")));
  EXPECT_TRUE(extensions.IsOwnFileExtension(QStringLiteral("site.err")));
  EXPECT_FALSE(extensions.IsOwnFileExtension(QStringLiteral("site.fdb")));
  // A bare name has no extension to compare, so it is not an own file.
  EXPECT_FALSE(extensions.IsOwnFileExtension(QStringLiteral("site")));
}

TEST(OwnExtensions, OnlyADotAndThreeIdentifierCharactersAreTaken)
{
  // Blanks around an extension are ignored, and an underscore may come first or later. A digit may
  // not come first (".1bc"), and a hyphen or a second dot is refused, as is any length other than
  // a dot plus three characters.
  const struct
  {
    const char* Ext;
    bool Taken;
  } cases[] = {
    {" .Abc ", true}, {"._b1", true}, {"abc", false}, {".ab", false}, {".abcd", false},
    {".1bc", false},  {".a-c", false}, {"", false},   {"..ab", false},
  };
  for (const auto& c : cases)
  {
    // A fresh object for each row, so the size checked below is due to this row alone: 1 when
    // taken, 0 when refused.
    TKOwnExtensions extensions;
    EXPECT_EQ(extensions.AddFileExtension(QString::fromLatin1(c.Ext)), c.Taken) << c.Ext;
    EXPECT_EQ(extensions.List().size(), c.Taken ? 1 : 0) << c.Ext;
  }
}

TEST(OwnExtensions, AddingAnExtensionAgainMovesItToTheFront)
{
  TKOwnExtensions extensions;
  extensions.Build(QStringLiteral("mdb"));
  // Build left .err, .mdo, .mdb. The capitals match the stored .mdb, so the entry moves to the
  // front and the list stays at three.
  extensions.AddFileExtension(QStringLiteral(".MDB"));
  EXPECT_EQ(extensions.List(), (QStringList{".mdb", ".err", ".mdo"}));
}

TEST(MainFormCaption, ShowsTheProductAndTheShortenedNameWithoutExtension)
{
  // Without a file name the separator " - " is left out as well.
  EXPECT_EQ(MakeMainFormCaption(QStringLiteral("Lithova"), QString()), QStringLiteral("Lithova"));
  EXPECT_EQ(MakeMainFormCaption(QStringLiteral("Lithova"), QStringLiteral("/data/Site A.mdb")),
            QStringLiteral("Lithova - /data/Site A"));
  // Without its extension this path has 56 characters. The leading folders home, engineer and
  // projects give way to "..", which leaves 36, while the file name and its nearest folders stay
  // readable.
  const QString caption = MakeMainFormCaption(
    QStringLiteral("Lithova"), QStringLiteral("/home/engineer/projects/harbour/quay wall/phase 2/Site A.mdb"));
  EXPECT_EQ(caption, QStringLiteral("Lithova - /../harbour/quay wall/phase 2/Site A"));
}

TEST(NewProjectName, TakesTheFirstNumberNotInTheFolder)
{
  QTemporaryDir dir;
  EXPECT_EQ(GetNewProjectName(dir.path(), QStringLiteral("Project"), QStringLiteral("mdb")),
            QStringLiteral("Project1.mdb"));
  // The temporary QFile creates an empty file and closes it at the end of the statement. The name
  // alone makes number 1 taken, so the search goes on to 2.
  QFile(dir.filePath(QStringLiteral("Project1.mdb"))).open(QIODevice::WriteOnly);
  EXPECT_EQ(GetNewProjectName(dir.path(), QStringLiteral("Project"), QStringLiteral("mdb")),
            QStringLiteral("Project2.mdb"));
}

TEST(VersionLabelColour, EachChannelIsTenDarkerAndNeverBelowZero)
{
  // The subtraction stops at zero for each channel by itself: (5, 200, 9) gives 0, 190, 0, and 10
  // lands exactly on 0.
  const struct
  {
    QColor Panel;
    QColor Label;
  } cases[] = {
    {QColor(240, 240, 240), QColor(230, 230, 230)},
    {QColor(5, 200, 9), QColor(0, 190, 0)},
    {QColor(0, 0, 0), QColor(0, 0, 0)},
    {QColor(10, 11, 255), QColor(0, 1, 245)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DarkerLabelColor(c.Panel), c.Label) << c.Panel.name().toStdString();
}

TEST(BottomPanel, HoldsTheVisibleOnesOfStatusLineAndTitlePanel)
{
  // Both parts visible add up, 25 + 45 = 70; a hidden part adds nothing, whatever height is passed
  // for it.
  EXPECT_EQ(BottomPanelHeight(true, 25, true, 45), 70);
  EXPECT_EQ(BottomPanelHeight(false, 25, true, 45), 45);
  EXPECT_EQ(BottomPanelHeight(true, 25, false, 45), 25);
  EXPECT_EQ(BottomPanelHeight(false, 25, false, 45), 0);
}

TEST(DroppedFiles, OnlyTheFirstLocalFileCountsWhateverItsLength)
{
  // The path has 1 + 300 + 9 = 310 characters. It need not exist, since building a file URL does
  // not look at the disk.
  const QString longPath = u'/' + QString(300, u'a') + QStringLiteral("/site.mdb");
  EXPECT_EQ(FirstDroppedFile({QUrl::fromLocalFile(longPath)}), longPath);
  // The first item is a web address, so the answer is empty; the local file behind it is not
  // looked for.
  EXPECT_EQ(FirstDroppedFile({QUrl(QStringLiteral("https://example.org/a.mdb")), QUrl::fromLocalFile("/a.mdb")}),
            QString());
  EXPECT_EQ(FirstDroppedFile({}), QString());
}

TEST(ArrangeIcons, MinimisedWindowsLineUpAlongTheBottomAndWrapUpwards)
{
  // Two icons of 160 fit into 350; a third would end at 480 and starts a new row. The lowest row
  // begins at 400 - 30 = 370, the next one at 340.
  const std::vector<QPoint> positions = ArrangeIconPositions(QSize(350, 400), QSize(160, 30), 3);
  EXPECT_EQ(positions, (std::vector<QPoint>{{0, 370}, {160, 370}, {0, 340}}));
}

// --- The start-up project ------------------------------------------------------------------------

struct TStartupCase
{
  const char* Name;
  bool ProjectOpen;
  // As the rows below show, 0 opens nothing, 1 the last project, and 2 and 3 both start a new one.
  int ProjectOnStartup;
  bool NewVersion;
  bool MruExists;
  bool WorkingDirectorySet;
  bool ExampleExists;
  TKStartupAction Action;
  // Expected results. An empty text here equals the null string a choice may hold, since Qt
  // compares the two as equal.
  const char* FileName;
  const char* CurrentFolder;
};

// The test library finds this function through the type's namespace, so it has to stay beside
// TStartupCase; a failure then shows the case's name.
void PrintTo(const TStartupCase& c, std::ostream* os)
{
  *os << c.Name;
}

class StartupProject : public testing::TestWithParam<TStartupCase>
{
};

TEST_P(StartupProject, IsChosenFromTheSettingTheRecentFilesAndTheVersionsFirstRun)
{
  const TStartupCase& c = GetParam();
  TKStartupProjectInput input;
  input.ProjectOpen = c.ProjectOpen;
  input.ProjectOnStartup = c.ProjectOnStartup;
  input.NewVersion = c.NewVersion;
  // The name is passed even when the file is missing, and NewestMruExists tells the two apart. A
  // deleted last project thus still appears in FileName, with the action Nothing.
  input.NewestMruEntry = QStringLiteral("/work/last.mdb");
  input.NewestMruExists = c.MruExists;
  input.WorkingDirectory = c.WorkingDirectorySet ? QStringLiteral("/work") : QString();
  input.ExamplesFolder = QStringLiteral("/examples");
  input.ExampleFileName = QStringLiteral("/examples/Example.mdb");
  input.ExampleExists = c.ExampleExists;
  const TKStartupProjectChoice choice = ChooseStartupProject(input);
  EXPECT_EQ(choice.Action, c.Action) << c.Name;
  EXPECT_EQ(choice.FileName, QString::fromLatin1(c.FileName)) << c.Name;
  EXPECT_EQ(choice.CurrentFolder, QString::fromLatin1(c.CurrentFolder)) << c.Name;
  // The dialog's folder is expected only when the example really opens. With the example missing,
  // FileName and CurrentFolder still point to it, but this folder stays empty.
  const bool exampleOpens = c.Action == TKStartupAction::OpenFile && choice.FileName == input.ExampleFileName;
  EXPECT_EQ(choice.OpenDialogFolder, exampleOpens ? QStringLiteral("/examples") : QString()) << c.Name;
}

// On a first run the example replaces both "nothing" and a deleted last project, but it does not
// replace a new project: setting 2 with NewVersion still gives NewProject. An open project beats
// everything else. The example's folder becomes current just when no working folder is set.
INSTANTIATE_TEST_SUITE_P(
  Cases, StartupProject,
  testing::Values(
    TStartupCase{"project already open", true, 1, true, false, false, true, TKStartupAction::Nothing, "", ""},
    TStartupCase{"0 opens nothing", false, 0, false, true, false, true, TKStartupAction::Nothing, "", ""},
    TStartupCase{"1 opens the last project", false, 1, false, true, false, true, TKStartupAction::OpenFile,
                 "/work/last.mdb", ""},
    TStartupCase{"1 with the last project deleted opens nothing", false, 1, false, false, false, true,
                 TKStartupAction::Nothing, "/work/last.mdb", ""},
    TStartupCase{"1 deleted on a first run opens the example", false, 1, true, false, false, true,
                 TKStartupAction::OpenFile, "/examples/Example.mdb", "/examples"},
    TStartupCase{"0 on a first run opens the example", false, 0, true, false, false, true, TKStartupAction::OpenFile,
                 "/examples/Example.mdb", "/examples"},
    TStartupCase{"a working folder stays current", false, 0, true, false, true, true, TKStartupAction::OpenFile,
                 "/examples/Example.mdb", ""},
    TStartupCase{"a missing example opens nothing", false, 1, true, false, false, false, TKStartupAction::Nothing,
                 "/examples/Example.mdb", "/examples"},
    TStartupCase{"2 starts a new project", false, 2, true, false, false, true, TKStartupAction::NewProject, "", ""},
    TStartupCase{"3 starts a new project", false, 3, false, true, false, true, TKStartupAction::NewProject, "", ""}));
