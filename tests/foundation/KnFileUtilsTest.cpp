/*
 * Checks the file helpers: the header block of input files, version texts, derived file names,
 * tests for writing, temporary files and searches through folders. The text cases are tables of
 * input and expected result, run in a loop that prints the failing input. The file cases work on
 * real files, mostly inside a QTemporaryDir that removes its contents when the test ends, so they
 * depend on Linux behaviour such as symbolic links, flock and permission bits. Sample headers that
 * are awkward to build in code come from the test data folder.
 */
#include "KnFileUtils.h"
#include "KnGlobalConstants.h"
#include "KnTestUtils.h"
#include "KnTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
// LITHOVA_TEST_DATA_DIR must be a string literal, because it is joined with the slash at compile
// time.
QString DataFile(const char* name)
{
  return QStringLiteral(LITHOVA_TEST_DATA_DIR "/") + QLatin1String(name);
}

// English messages whatever the test before chose.
class KnFileUtilsTest : public testing::Test
{
private:
  TKTestLanguageScope FLanguage;
};

// Creates a file of one byte. Callers pass names in folders that do not exist yet, such as
// b/x.txt, and rely on WriteTestFile to create those.
void Touch(const QString& fileName)
{
  WriteTestFile(fileName, QByteArray("x"));
}
} // namespace

// --- Header block ----------------------------------------------------------------------------

TEST_F(KnFileUtilsTest, WrittenHeaderReadsBackWithNineLines)
{
  TKTextWriter writer;
  WriteInputFileHeader(writer, QStringLiteral("/p/alpha.geo"), QStringLiteral("Alpha"), QStringLiteral("Acme"),
                       QStringLiteral("Lithova"), QStringLiteral("2.1"));
  writer.WriteLine(QStringLiteral("[DATA]"));
  const QStringList lines = writer.Lines();
  // Nine header lines and the one data line. The date and time lines change from run to run, so
  // only their labels are compared below.
  ASSERT_EQ(lines.size(), 10);
  EXPECT_EQ(lines[1], QString(78, u'='));
  EXPECT_EQ(lines[2], QStringLiteral("COMPANY    : Acme"));
  EXPECT_TRUE(lines[3].isEmpty());
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("DATE       : ")));
  EXPECT_TRUE(lines[5].startsWith(QStringLiteral("TIME       : ")));
  EXPECT_EQ(lines[6], QStringLiteral("FILENAME   : /p/alpha.geo"));
  EXPECT_EQ(lines[7], QStringLiteral("CREATED BY : Lithova version 2.1"));
  EXPECT_EQ(lines[8], QStringLiteral("==========================    BEGINNING OF DATA     =========================="));
  EXPECT_EQ(lines[8].size(), 78);

  // Reading back gives the program name in capitals and the version as a number: 2.1 becomes 2 *
  // 100 + 1 * 10 = 210. The reader is left just behind the marker line, so the next line read is
  // the first data line.
  TKTextReader reader = TKTextReader::FromText(writer.Text());
  QString program;
  int version = 0;
  int lineCount = 0;
  EXPECT_TRUE(ReadInputFileHeaderCounted(reader, program, version, lineCount));
  EXPECT_EQ(program, QStringLiteral("LITHOVA"));
  EXPECT_EQ(version, 210);
  EXPECT_EQ(lineCount, 9);
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("[DATA]"));

  // Stripping removes the lines before the marker but keeps the marker itself, so two of the ten
  // lines remain.
  QStringList stripped = lines;
  StripInputFileHeader(stripped);
  EXPECT_EQ(stripped, (QStringList{lines[8], QStringLiteral("[DATA]")}));
}

TEST_F(KnFileUtilsTest, OddHeadersReadAsInvalid)
{
  // The program name is set even when the header is invalid: the first file still names its
  // creator, and the second, too short to have one, gives UNKNOWN. Creator lines in small letters
  // are accepted.
  const struct
  {
    const char* file;
    bool valid;
    const char* program;
  } cases[] = {
    {"heading/marker-last-line.txt", false, "LITHOVA"},
    {"heading/short.txt", false, "UNKNOWN"},
    {"heading/lower-case-creator.txt", true, "TOOL"},
  };
  for (const auto& c : cases)
  {
    TKTextReader reader = TKTextReader::FromFile(DataFile(c.file));
    QString program;
    int version = -1;
    EXPECT_EQ(ReadInputFileHeader(reader, program, version), c.valid) << c.file;
    EXPECT_EQ(program, QLatin1String(c.program)) << c.file;
  }
}

TEST_F(KnFileUtilsTest, ReadFileCreatorTakesTheEighthLine)
{
  // Unlike the header reader, this one keeps the spelling of the program name and returns the
  // version as text. A file that is too short gives false, but a file that cannot be opened
  // throws.
  QString program, version;
  EXPECT_TRUE(ReadFileCreator(DataFile("heading/lower-case-creator.txt"), program, version));
  EXPECT_EQ(program, QStringLiteral("Tool"));
  EXPECT_EQ(version, QStringLiteral("3.1"));
  EXPECT_FALSE(ReadFileCreator(DataFile("heading/short.txt"), program, version));
  EXPECT_THROW(ReadFileCreator(DataFile("heading/none.txt"), program, version), EInOutError);
}

TEST_F(KnFileUtilsTest, ParsesCreatedByLines)
{
  // The leading words are matched in either case and the colon may be left out, but the word
  // "version" must be in small letters. With VERSION the whole rest of the line becomes the
  // program name and the version stays empty. A malformed version such as "1.2." makes the result
  // false, yet both texts are still handed back.
  const struct
  {
    const char* line;
    bool valid;
    const char* program;
    const char* version;
  } cases[] = {
    {"CREATED BY : Lithova version 2.1", true, "Lithova", "2.1"},
    {"created by Tool version 3.1", true, "Tool", "3.1"},
    {"Created By  Big Tool  version  3.1.2.1002 ", true, "Big Tool", "3.1.2.1002"},
    {"CREATED BY : Tool VERSION 3.1", false, "Tool VERSION 3.1", ""},
    {"FILENAME   : a.geo", false, "", ""},
    {"CREATED BY : Tool version 1.2.", false, "Tool", "1.2."},
  };
  for (const auto& c : cases)
  {
    QString program, version;
    EXPECT_EQ(ParseCreatedByLine(QString::fromUtf8(c.line), program, version), c.valid) << c.line;
    EXPECT_EQ(program, QString::fromUtf8(c.program)) << c.line;
    EXPECT_EQ(version, QString::fromUtf8(c.version)) << c.line;
  }
}

TEST_F(KnFileUtilsTest, ValidatesVersionTextsAndTurnsThemIntoNumbers)
{
  // One to four parts are allowed and none may be empty. The first part must be a number, but a
  // later one may hold letters, so 1.2.x passes and a.1 does not.
  const struct
  {
    const char* text;
    bool valid;
  } texts[] = {{"3.1.2.1002", true}, {"12", true},   {"1.2.x", true}, {"3..1", false}, {".5", false},
               {"1.2.", false},      {"", false},    {"1.2.3.4.5", false}, {"a.1", false}};
  for (const auto& t : texts)
    EXPECT_EQ(IsValidVersionText(QString::fromUtf8(t.text)), t.valid) << t.text;

  // The number is major * 100 + minor * 10, and further parts do not count: 10.3.1 gives 1000 + 30
  // = 1030, and a lone 7 gives 700. Text that is not numeric gives 0, and so does 99999999.1,
  // whose product 9999999900 would not fit in an int.
  const struct
  {
    const char* text;
    int number;
  } numbers[] = {{"1.2", 120}, {"10.3.1", 1030}, {"7", 700}, {"", 0}, {"x.y", 0}, {"99999999.1", 0}};
  for (const auto& n : numbers)
    EXPECT_EQ(VersionTextToNumber(QString::fromUtf8(n.text)), n.number) << n.text;
}

TEST_F(KnFileUtilsTest, StripsAfterTheEndOfInputData)
{
  // The marker line itself is kept and what follows it is dropped. In the second case a blank
  // stands before the marker, and the list stays as it was.
  const struct
  {
    QStringList lines;
    QStringList expected;
  } cases[] = {
    {{"a", "[end of input data]", "b", "c"}, {"a", "[end of input data]"}},
    {{"a", " [END OF INPUT DATA]", "b"}, {"a", " [END OF INPUT DATA]", "b"}},
    {{"a", "b"}, {"a", "b"}},
    {{}, {}},
  };
  for (const auto& c : cases)
  {
    QStringList lines = c.lines;
    StripAfterEndOfInputData(lines);
    EXPECT_EQ(lines, c.expected) << c.lines.join(u'|').toStdString();
  }
  // Without a marker line the whole list counts as header, so nothing is left.
  QStringList noHeader{QStringLiteral("a"), QStringLiteral("b")};
  StripInputFileHeader(noHeader);
  EXPECT_TRUE(noHeader.isEmpty());
}

// --- Names and paths -------------------------------------------------------------------------

TEST_F(KnFileUtilsTest, ShortensPathNames)
{
  // Folders are dropped from the front and replaced by one ".." until the text fits. In the first
  // case C:\..\Dir3\file.txt has 19 characters, within the limit of 20, while keeping Dir2 as well
  // would take 24. The root and the file name are never cut, so with a limit of 5 the result is
  // still 14 characters long. Blanks around the path are removed first.
  const struct
  {
    const char* path;
    int maxLength;
    const char* expected;
  } cases[] = {
    {"C:\\Dir1\\Dir2\\Dir3\\file.txt", 20, "C:\\..\\Dir3\\file.txt"},
    {"  C:\\Dir\\file.txt  ", 40, "C:\\Dir\\file.txt"},
    {"C:\\Dir1\\Dir2\\Dir3\\file.txt", 5, "C:\\..\\file.txt"},
    {"/home/user/projects/file.geo", 22, "/../projects/file.geo"},
    {"/home/user/projects/file.geo", 17, "/../file.geo"},
    {"file.geo", 3, "file.geo"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShortenPathName(QString::fromUtf8(c.path), c.maxLength), QString::fromUtf8(c.expected)) << c.path;
}

TEST_F(KnFileUtilsTest, DerivesSettingsNamesForEveryExtensionLength)
{
  // The third character of the extension becomes "s" and later ones stay, so ABCD turns into ABsD.
  // A shorter extension gets the "s" appended, and a name without one gets ".s". A dot in a folder
  // name, as in /p.q/a, does not start an extension, and an empty name stays empty.
  const struct
  {
    const char* name;
    const char* settings;
  } cases[] = {
    {"project.abc", "project.abs"}, {"a.geo", "a.ges"},     {"/p/x.ABCD", "/p/x.ABsD"}, {"a.ge", "a.ges"},
    {"a.g", "a.gs"},                {"a.", "a.s"},          {"a", "a.s"},               {"/p.q/a", "/p.q/a.s"},
    {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeSettingsFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.settings)) << c.name;
  // With the last argument true the extension is also put in small letters, ABC becoming abo,
  // while the rest of the name keeps its capitals.
  EXPECT_EQ(ReplaceExtensionChar(QStringLiteral("C:\\p\\Proj.ABC"), u'o', true), QStringLiteral("C:\\p\\Proj.abo"));
}

TEST_F(KnFileUtilsTest, ExtensionsAndDatabaseKinds)
{
  // The extension is compared exactly, so MDB does not count as mdb and a second extension is
  // added.
  EXPECT_EQ(EnsureFileExtension(QStringLiteral("x.MDB"), QStringLiteral("mdb")), QStringLiteral("x.MDB.mdb"));
  EXPECT_EQ(EnsureFileExtension(QStringLiteral("x.mdb"), QStringLiteral("mdb")), QStringLiteral("x.mdb"));
  EXPECT_EQ(EnsureFileExtension(QStringLiteral("x"), QStringLiteral("geo")), QStringLiteral("x.geo"));
  // Here, by contrast, case does not matter. The whole extension must match, so mdbx fails, and so
  // does a folder called x.mdb.
  const struct
  {
    const char* name;
    bool access;
    bool interbase;
  } cases[] = {{"a.mdb", true, false}, {"a.MDB", true, false}, {"a.gdb", false, true}, {"/x/A.FDB", false, true},
               {"a.mdbx", false, false}, {"mdb", false, false}, {"/x.mdb/a", false, false}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(IsAccessDatabaseFile(QString::fromUtf8(c.name)), c.access) << c.name;
    EXPECT_EQ(IsInterbaseDatabaseFile(QString::fromUtf8(c.name)), c.interbase) << c.name;
  }
}

TEST_F(KnFileUtilsTest, ServerNamesAreToldFromLocalPaths)
{
  // A server name is a host, an optional slash with a numeric port, a colon and then an absolute
  // path. A single letter before the colon is read as a drive, so C:/data/soils.fdb is local, but
  // X/3050:/a.fdb is a server because the port rules out a drive. A name that starts with a slash
  // is local even if a colon follows later.
  const struct
  {
    const char* name;
    bool server;
  } cases[] = {{"localhost:/srv/db/soils.fdb", true}, {"localhost/30517:/srv/db/soils.fdb", true},
               {"127.0.0.1/3050:/data/a.gdb", true}, {"db-1.example.org:/a.fdb", true}, {"  srv:/a.fdb ", true},
               {"X/3050:/a.fdb", true}, {"/srv/db/soils.fdb", false}, {"soils.fdb", false}, {"sub/soils.fdb", false},
               {"C:/data/soils.fdb", false}, {"C:\\data\\soils.fdb", false}, {"srv:relative.fdb", false},
               {"srv/port:/a.fdb", false}, {"/srv/x:/a.fdb", false}, {"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(IsDatabaseServerName(QString::fromUtf8(c.name)), c.server) << c.name;
  // A server name is never checked as a local file: the server decides.
  QString message;
  EXPECT_TRUE(CanWriteFile(QStringLiteral("localhost/30517:/srv/db/new.fdb"), message));
  EXPECT_TRUE(message.isEmpty());
}

// --- Writing, temporary files ----------------------------------------------------------------------

TEST_F(KnFileUtilsTest, CanWriteFileExplainsEveryRefusal)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Touch(dir.filePath(QStringLiteral(".hidden")));
  QDir(dir.path()).mkdir(QStringLiteral("sub"));
  // Neither link leads to a file: the target gone.mdb is never created, and loop.mdb points to
  // itself. They need different messages, although opening fails for both.
  QFile::link(dir.filePath(QStringLiteral("gone.mdb")), dir.filePath(QStringLiteral("dangling.mdb")));
  QFile::link(dir.filePath(QStringLiteral("loop.mdb")), dir.filePath(QStringLiteral("loop.mdb")));
  const QString unable = QStringLiteral("Unable to write file '%1'.\n");
  // Each message is a first line with the name as it was passed, followed by the reason. A name
  // ending in a slash has no file part and is reported as empty, just like an empty string.
  const struct
  {
    QString name;
    QString message;
  } refusals[] = {
    {QString(), unable.arg(QString()) + QStringLiteral("Filename is empty.")},
    {dir.path() + QStringLiteral("/"), unable.arg(dir.path() + QStringLiteral("/")) + QStringLiteral("Filename is empty.")},
    {dir.filePath(QStringLiteral("no/x.geo")),
     unable.arg(dir.filePath(QStringLiteral("no/x.geo"))) +
       QStringLiteral("Directory \"%1\" does not exist.").arg(dir.filePath(QStringLiteral("no")))},
    {dir.filePath(QStringLiteral(".hidden")), unable.arg(dir.filePath(QStringLiteral(".hidden"))) +
                                                QStringLiteral("File \"%1\" is:\nA Hidden file")
                                                  .arg(dir.filePath(QStringLiteral(".hidden")))},
    {dir.filePath(QStringLiteral("sub")), unable.arg(dir.filePath(QStringLiteral("sub"))) +
                                            QStringLiteral("File \"%1\" is:\nA Directory file")
                                              .arg(dir.filePath(QStringLiteral("sub")))},
    {dir.filePath(QStringLiteral("dangling.mdb")),
     unable.arg(dir.filePath(QStringLiteral("dangling.mdb"))) +
       QStringLiteral("File \"%1\" is:\nA link to \"%2\", which does not exist")
         .arg(dir.filePath(QStringLiteral("dangling.mdb")), dir.filePath(QStringLiteral("gone.mdb")))},
    {dir.filePath(QStringLiteral("loop.mdb")), unable.arg(dir.filePath(QStringLiteral("loop.mdb"))) +
                                                 QStringLiteral("File \"%1\" is:\nA link that leads round in a loop "
                                                                "back to itself")
                                                   .arg(dir.filePath(QStringLiteral("loop.mdb")))},
  };
  for (const auto& r : refusals)
  {
    QString message;
    EXPECT_FALSE(CanWriteFile(r.name, message)) << r.name.toStdString();
    EXPECT_EQ(message, r.message);
  }
  // The old text shows that a successful check clears the message.
  QString message = QStringLiteral("old");
  EXPECT_TRUE(CanWriteFile(dir.filePath(QStringLiteral("new.geo")), message));
  EXPECT_TRUE(message.isEmpty());
  // The one file listed is .hidden. The folder is left out by the Files filter, and Qt lists
  // broken links only with QDir::System, so a second entry could only be a leftover of the check
  // on new.geo.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "the probe file is removed";
}

TEST_F(KnFileUtilsTest, FailureMessagesNameWriteProtectedAndNotReadyMedia)
{
  const QString name = QStringLiteral("/media/x/a.geo");
  const QString drive = QStringLiteral("/media/x");
  const QString unable = QStringLiteral("Unable to write file '/media/x/a.geo'.\n");
  // The error code is passed in directly, so read-only or missing media can be checked without
  // having such a drive. A missing medium is reported as not ready even when the network flag is
  // set. For EACCES the flag adds a line about the network drive; without it that line stays
  // empty, which explains the two line breaks in a row.
  EXPECT_EQ(CanWriteFailureMessage(name, drive, EROFS, false), unable + QStringLiteral("Drive \"/media/x\" is write-protected."));
  EXPECT_EQ(CanWriteFailureMessage(name, drive, ENOMEDIUM, true), unable + QStringLiteral("Drive \"/media/x\" is not ready."));
  EXPECT_EQ(CanWriteFailureMessage(name, drive, EACCES, true),
            unable + QStringLiteral("Drive \"/media/x\" is a network drive.\nPossibly you don't have write permission."));
  EXPECT_EQ(CanWriteFailureMessage(name, drive, EACCES, false),
            unable + QStringLiteral("\nPossibly you don't have write permission."));
  EXPECT_TRUE(IsCdRomFileSystem("iso9660"));
  EXPECT_FALSE(IsCdRomFileSystem("ext4"));
  EXPECT_TRUE(IsNetworkFileSystem("nfs4"));
  EXPECT_TRUE(IsNetworkFileSystem("cifs"));
  EXPECT_FALSE(IsNetworkFileSystem("tmpfs"));
}

TEST_F(KnFileUtilsTest, ReadOnlyFileCannotBeOverwritten)
{
  // Permission bits do not stop the super-user from writing, so the refusal tested here would not
  // occur.
  if (::geteuid() == 0)
    GTEST_SKIP() << "the super-user may write every file";
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("ro.geo"));
  Touch(name);
  QFile::setPermissions(name, QFileDevice::ReadOwner);
  QString message;
  EXPECT_FALSE(CanWriteFile(name, message));
  EXPECT_TRUE(message.endsWith(QStringLiteral("is:\nA Read-only file"))) << message.toStdString();
}

TEST_F(KnFileUtilsTest, TemporaryFilesAndFoldersAreNewAndUnique)
{
  EXPECT_TRUE(GetTempFolder().endsWith(u'/'));
  // The name comes back with an empty file already created under it, which keeps a second call
  // from returning the same name. The caller therefore has to remove the file, even if it is never
  // used.
  const QString a = MakeTempFileName(QStringLiteral("knt"));
  const QString b = MakeTempFileName(QStringLiteral("knt"));
  EXPECT_NE(a, b);
  EXPECT_TRUE(QFileInfo(a).isFile());
  EXPECT_EQ(QFileInfo(a).size(), 0);
  EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("knt")));
  const QString folder = CreateUniqueTempFolder(QStringLiteral("knd"));
  EXPECT_TRUE(folder.endsWith(u'/'));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  QFile::remove(a);
  QFile::remove(b);
  QDir().rmdir(folder);
  // The prefix must not lead out of the temporary folder, so one with a path separator is refused.
  EXPECT_THROW(MakeTempFileName(QStringLiteral("../x")), EInOutError);
}

// --- Searching -------------------------------------------------------------------------------------

TEST_F(KnFileUtilsTest, FindsFilesDepthFirstWithoutFollowingLinks)
{
  QTemporaryDir dir;
  const QString root = dir.path() + u'/';
  // The names cover visible and hidden files, a hidden folder and two levels of subfolders, so
  // that each search below leaves out a different part.
  for (const char* name : {"a.geo", "b.geo", "c.txt", ".h.geo", "s1/d.geo", "s2/e.geo", "s2/t/f.geo", ".hid/g.geo"})
    Touch(root + QLatin1String(name));
  // A link back to the top folder would loop for ever if followed.
  ASSERT_EQ(::symlink(QFile::encodeName(dir.path()).constData(), QFile::encodeName(root + "s1/loop").constData()), 0);

  const std::optional<QStringList> flat = FindFiles(dir.path(), QStringLiteral("*.geo"), 0);
  ASSERT_TRUE(flat.has_value());
  // With no attributes, subfolders are not entered and .h.geo is left out. Files come in
  // descending order of name, b before a.
  EXPECT_EQ(*flat, (QStringList{root + "b.geo", root + "a.geo"}));

  const std::optional<QStringList> deep = FindFiles(dir.path(), QStringLiteral("*.geo"), faDirectory);
  ASSERT_TRUE(deep.has_value());
  // The files of a folder come before those of its subfolders, and the subfolders are also taken
  // in descending order: s2 with its subfolder t, then s1.
  EXPECT_EQ(*deep, (QStringList{root + "b.geo", root + "a.geo", root + "s2/e.geo", root + "s2/t/f.geo",
                                root + "s1/d.geo"}));

  const std::optional<QStringList> all = FindFiles(dir.path(), QStringLiteral("*.*"), faDirectory | faHidden);
  ASSERT_TRUE(all.has_value());
  // These are the eight files created above, now with .h.geo and the one in .hid. The link s1/loop
  // adds nothing.
  EXPECT_EQ(all->size(), 8);
  // No file matches in either call, but the results differ: with faDirectory the subfolders count
  // as something found and give an empty list, while without it there is no list at all. Callers
  // must tell the two apart.
  EXPECT_EQ(FindFiles(dir.path(), QStringLiteral("*.GEO"), faDirectory), QStringList()) << "names compare exactly";
  EXPECT_FALSE(FindFiles(dir.path(), QStringLiteral("*.GEO"), 0).has_value());

  QStringList folders;
  ListFoldersRecursive(dir.path(), folders);
  // Folders are listed in ascending order, each before its subfolders and beginning with the top
  // folder itself. The hidden folder and the link are left out.
  EXPECT_EQ(folders, (QStringList{dir.path(), root + "s1", root + "s2", root + "s2/t"}));

  // The deletion covers the same five files as the deep search above. Without faHidden the hidden
  // ones stay.
  EXPECT_EQ(DeleteFiles(dir.path(), QStringLiteral("*.geo"), faDirectory), 5);
  EXPECT_FALSE(QFileInfo::exists(root + "s2/t/f.geo"));
  EXPECT_TRUE(QFileInfo::exists(root + "c.txt"));
  EXPECT_TRUE(QFileInfo::exists(root + ".hid/g.geo"));
}

TEST_F(KnFileUtilsTest, EmptyFolderGivesNoListAndDeletesNothing)
{
  QTemporaryDir dir;
  EXPECT_FALSE(FindFiles(dir.path(), QStringLiteral("*.*"), faDirectory).has_value());
  EXPECT_EQ(DeleteFiles(dir.path(), QStringLiteral("*.*"), faDirectory), 0);
  QDir(dir.path()).mkdir(QStringLiteral("empty"));
  // The subfolder is enough to give a list, although it is empty because folders are not returned
  // as files.
  const std::optional<QStringList> onlyFolder = FindFiles(dir.path(), QStringLiteral("*.*"), faDirectory);
  ASSERT_TRUE(onlyFolder.has_value());
  EXPECT_TRUE(onlyFolder->isEmpty());
}

TEST_F(KnFileUtilsTest, FindsAFileInTheFirstFolderThatHoldsIt)
{
  QTemporaryDir dir;
  Touch(dir.filePath(QStringLiteral("b/x.txt")));
  Touch(dir.filePath(QStringLiteral("c/x.txt")));
  // The first folder does not exist and is passed over. The second ends in a slash, which must not
  // be doubled in the path found; c/x.txt is not reached because b already holds the file.
  const QStringList folders{dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")) + u'/',
                            dir.filePath(QStringLiteral("c"))};
  QString path;
  EXPECT_TRUE(FindFileInFolders(QStringLiteral("x.txt"), folders, path));
  EXPECT_EQ(path, dir.filePath(QStringLiteral("b/x.txt")));
  EXPECT_FALSE(FindFileInFolders(QStringLiteral("y.txt"), folders, path));
  // A failed search clears the path left by the successful one.
  EXPECT_TRUE(path.isEmpty());
  EXPECT_FALSE(FindFileInFolders(QStringLiteral("  "), folders, path));
  EXPECT_FALSE(FindFileInFolders(QStringLiteral("x.txt"), {}, path));
}

TEST_F(KnFileUtilsTest, FileInUseWhenAnotherHolderLocksIt)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("locked.mdb"));
  Touch(name);
  EXPECT_FALSE(IsFileInUse(name));
  EXPECT_FALSE(IsFileInUse(dir.filePath(QStringLiteral("missing.mdb"))));
  // A flock lock belongs to the open file description and not to the process, so a lock held
  // through this descriptor can conflict with another open of the same file within the same test.
  const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_TRUE(IsFileInUse(name));
  ::close(fd);
  // Closing the only descriptor has released the lock, so no explicit unlock is needed.
  EXPECT_FALSE(IsFileInUse(name));
}

TEST_F(KnFileUtilsTest, CurrentFolderHelpersKeepAnExistingFolder)
{
  // The current folder belongs to the whole process. It is restored before dir goes out of scope,
  // or later tests would run in a folder that has been removed.
  const QString saved = QDir::currentPath();
  QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  EXPECT_TRUE(EnsureCurrentDirExists(QStringLiteral("/tmp/x.geo")));
  EnsureDriveCurrentDir(QStringLiteral("/tmp/x.geo"));
  // The canonical path is compared because the temporary folder may itself be reached through a
  // link, which the system resolves when it reports the current folder.
  EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
  QDir::setCurrent(saved);
  EXPECT_TRUE(GetSpecialFolder(CSIDL_PERSONAL).endsWith(u'/'));
  EXPECT_TRUE(GetSpecialFolder(12345).isEmpty());
}
