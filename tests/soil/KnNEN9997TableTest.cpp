/*
 * Checks a table of characteristic soil values that is read from a text file and looked up by main
 * type, sub type, consistency, value column and parameter. Reading happens in the constructor, so
 * the tests either open the fixture file or write a small file below a header in a temporary
 * folder and build a table from it. A combination without a value answers -1, while a bad line or
 * an index out of range raises ETable1Error. The static helpers that resolve a path, parse a
 * combination or map a main type are called without a table object.
 */
#include "KnNEN9997TableCharacValuesSoilProperties.h"
#include "KnFormatSettings.h"
#include "KnTestUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace
{

using TTable = TKNEN9997TableCharacValuesSoilProperties;

const QString FixtureFile = QStringLiteral(LITHOVA_TEST_DATA_DIR "/NEN6740Table1.dat");

QByteArray Header()
{
  return TestInputFileHeader("Characteristic values");
}

// Indices in the order GetValue takes them, limited to the ones used here, hence the gaps. They
// have to agree with the table's own numbering: ParseCombination, for one, gives 3 for Clay and 9
// for BPeat.
enum { Gravel = 0, Sand = 1, Clay = 3, Peat = 4, BPeat = 9 };
enum { SlightlySilty = 0, VerySilty = 1, Clean = 2, Organic = 5, NotPreloaded = 6 };
enum { Loose = 0, Moderate = 1, Weak = 3, ModStiff = 4 };
enum { GamDry = 0, Phi = 9, Cohesion = 10 };

// googletest makes a new instance for each test, so each starts with its own folder and a counter
// at 0. QTemporaryDir removes the folder with its files when the instance is destroyed.
class KnNEN9997Table : public testing::Test
{
protected:
  // The counter goes up before it is used, giving table1.dat, table2.dat and so on. Cases in one
  // loop therefore do not overwrite each other's file.
  QString WriteTable(const QByteArray& data)
  {
    const QString name = FDir.filePath(QStringLiteral("table%1.dat").arg(++FCount));
    WriteTestFile(name, Header() + data);
    return name;
  }

  QTemporaryDir FDir;
  int FCount = 0;
};

} // namespace

TEST_F(KnNEN9997Table, ReadsTheFixtureFile)
{
  const TTable table(FixtureFile);
  EXPECT_TRUE(table.Loaded());
  EXPECT_EQ(table.FileName(), FixtureFile);
  struct TCase
  {
    int Main, Sub, Consistency, Which, Param;
    double Expected;
  };
  // Which 0 picks the first number of a line and 1 the second. The answer -1 covers two
  // situations: a combination that is absent altogether, and one that is present but lacks the
  // parameter, as Clay, Organic, Weak has cohesions 2 and 5 but no GamDry.
  const TCase cases[] = {
    {Clay, Organic, Weak, 0, Cohesion, 2.0},
    {Clay, Organic, Weak, 1, Cohesion, 5.0},
    {Clay, Organic, Weak, 1, Phi, 17.5},
    {Sand, Clean, Loose, 0, Phi, 30.0},     // several blanks between fields
    {Sand, Clean, Loose, 1, Phi, 32.5},
    {Sand, VerySilty, Moderate, 0, Cohesion, 1.0}, // written in lower case
    {Sand, VerySilty, Moderate, 1, Phi, 28.0},
    {BPeat, NotPreloaded, ModStiff, 0, GamDry, 10.5}, // the later line wins
    {BPeat, NotPreloaded, ModStiff, 1, GamDry, 11.5},
    {Gravel, Clean, Loose, 0, Phi, -1.0},   // not in the file
    {Clay, Organic, Weak, 0, GamDry, -1.0},
  };
  for (const TCase& c : cases)
    EXPECT_DOUBLE_EQ(table.GetValue(c.Main, c.Sub, c.Consistency, c.Which, c.Param), c.Expected)
      << c.Main << " " << c.Sub << " " << c.Consistency << " " << c.Which << " " << c.Param;
}

TEST_F(KnNEN9997Table, MissingOrEmptyFileLeavesTheTableEmpty)
{
  const QString empty = FDir.filePath(QStringLiteral("empty.dat"));
  WriteTestFile(empty, QByteArray());
  // A missing file and a file of zero bytes are treated alike: no error, Loaded() false, and
  // lookups that still work but find nothing.
  for (const QString& name : {FDir.filePath(QStringLiteral("missing.dat")), empty})
  {
    const TTable table(name);
    EXPECT_FALSE(table.Loaded());
    EXPECT_DOUBLE_EQ(table.GetValue(Clay, Organic, Weak, 1, Cohesion), -1.0);
    EXPECT_TRUE(table.GetCohPhiList(1, 2.0, 20.0).isEmpty());
  }
}

TEST_F(KnNEN9997Table, MalformedLinesRaiseFramedErrors)
{
  struct TCase
  {
    QByteArray Data;
    int Line;
    QString Inner; // %1 stands for the file name
  };
  // The expected line is nine header lines plus the position in the data. In the first case a
  // comment, an empty line and then the bad line give 9 + 3 = 12. An unknown soil or consistency
  // word repeats the file message as inner text, whereas a bad parameter or number has a message
  // of its own.
  const TCase cases[] = {
    // comment and empty lines still count for the line number
    {"# comment\r\n\r\nClay Silty Weak Cohesion 2 5\r\n", 12, QStringLiteral("Error reading %1")},
    {"Mud Organic Weak Cohesion 2 5\r\n", 10, QStringLiteral("Error reading %1")},
    {"Clay Organic Soft Cohesion 2 5\r\n", 10, QStringLiteral("Error reading %1")},
    {"Clay Organic Weak Cohesion 2 5\r\nClay Organic Weak Friction 2 5\r\n", 11,
     QStringLiteral("Unknown parameter: Friction")},
    {"Clay Organic Weak Cohesion 2,5 5\r\n", 10, QStringLiteral("'2,5' is not a valid floating point value")},
    {"Clay Organic Weak Cohesion 2\r\n", 10, QStringLiteral("'' is not a valid floating point value")},
  };
  for (const TCase& c : cases)
  {
    const QString name = WriteTable(c.Data);
    // The file uses a point whatever the user's setting is. With a comma set here, '2,5' must
    // still be refused, which shows that reading does not depend on this setting.
    SetDecimalSeparator(u',');
    try
    {
      TTable table(name);
      // ADD_FAILURE does not leave the test, so the separator is still reset below and the
      // remaining cases run.
      ADD_FAILURE() << "no error for " << c.Data.constData();
    }
    catch (const ETable1Error& e)
    {
      // The inner text gets its file name before it is inserted. A %1 still in it after the last
      // arg would stay in the expected message as plain text.
      EXPECT_EQ(e.Message(), QStringLiteral("Error reading %1\r\nLine %2\r\n%3")
                               .arg(name)
                               .arg(c.Line)
                               .arg(c.Inner.contains(QStringLiteral("%1")) ? c.Inner.arg(name) : c.Inner));
    }
    // The temporary '.' is taken back on the failing path too.
    EXPECT_EQ(DecimalSeparator(), QChar(u','));
    // The separator is global and would otherwise stay a comma for the tests that run after this
    // one.
    SetDecimalSeparator(u'.');
  }
}

TEST_F(KnNEN9997Table, AFileThatCannotBeOpenedRaisesAtLineZero)
{
  // A folder exists under the given name but cannot be read as a file. That is an error, unlike a
  // missing file, and the number is 0 because no line was read yet.
  const QString folder = FDir.filePath(QStringLiteral("folder.dat"));
  ASSERT_TRUE(QDir().mkpath(folder));
  try
  {
    TTable table(folder);
    FAIL() << "no error";
  }
  catch (const ETable1Error& e)
  {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error reading %1\r\nLine 0\r\n").arg(folder)))
      << e.Message().toStdString();
  }
}

TEST_F(KnNEN9997Table, ResolvesTheFileLocation)
{
  const QString common = FDir.filePath(QStringLiteral("common"));
  // This folder is never created. The program folder is the last resort and its path is returned
  // even when no file is there.
  const QString program = FDir.filePath(QStringLiteral("program"));
  const QString empty = FDir.filePath(QStringLiteral("nocommon"));
  const QString given = FDir.filePath(QStringLiteral("given.dat"));
  WriteTestFile(common + QStringLiteral("/NEN6740Table1.dat"), Header());
  WriteTestFile(given, Header());
  QDir().mkpath(empty);
  struct TCase
  {
    QString FileName, Common, Expected;
  };
  // A given name that does not exist goes straight to the program folder, although the common
  // folder holds the file. The common folder is considered only for an empty name, and only if the
  // file is in it.
  const TCase cases[] = {
    {given, common, given},
    {FDir.filePath(QStringLiteral("absent.dat")), common, program + QStringLiteral("/NEN6740Table1.dat")},
    {QString(), common, common + QStringLiteral("/NEN6740Table1.dat")},
    {QString(), empty, program + QStringLiteral("/NEN6740Table1.dat")},
    {QString(), QString(), program + QStringLiteral("/NEN6740Table1.dat")},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TTable::ResolveFileName(c.FileName, c.Common, program), c.Expected) << c.FileName.toStdString();
}

TEST_F(KnNEN9997Table, EmptyFileNameWithoutGlobalsLooksInTheProgramFolder)
{
  // No globals: the common files folder is unknown, and a missing file leaves the table empty.
  const TTable table;
  EXPECT_EQ(table.FileName(), QCoreApplication::applicationDirPath() + QStringLiteral("/NEN6740Table1.dat"));
  EXPECT_FALSE(table.Loaded());
}

TEST_F(KnNEN9997Table, CohPhiListKeepsTheNearestTypes)
{
  // Value 1 differs from value 2 so that Which is seen to choose the column.
  const TTable table(WriteTable("Clay SlightlySilty Loose Cohesion 40 4\r\n"
                                "Clay SlightlySilty Loose Phi 1 20\r\n"
                                "Clay VerySilty Loose Cohesion 40 6\r\n"
                                "Clay VerySilty Loose Phi 1 24\r\n"
                                "Clay Clean Loose Cohesion 40 6\r\n"
                                "Clay Clean Loose Phi 1 20\r\n"
                                "Sand Clean Loose Cohesion 40 0\r\n"
                                "Sand Clean Loose Phi 1 30\r\n"
                                "Peat Organic Weak Cohesion 2 5\r\n")); // no friction angle
  const QString a = QStringLiteral("Clay, slightly silty, loose");
  const QString b = QStringLiteral("Clay, very silty, loose");
  const QString c = QStringLiteral("Clay, clean, loose");
  const QString d = QStringLiteral("Sand, clean, loose");
  struct TCase
  {
    int Which;
    double Cohesion, Phi;
    QStringList Expected;
  };
  // The nearest cohesion selects first, and the friction angle decides only among those left. For
  // 6.00005 and 20, a has the right angle but its cohesion 4 is too far off, so c remains. The
  // peat line has cohesion 5, an exact match in several cases, yet it never appears because it has
  // no angle.
  const TCase cases[] = {
    {1, 5.0, 22.0, {a, c, b}}, // cohesions 4 and 6 both 1 away; then friction angles 20, 20, 24 all 2 away
    {1, 5.0, 20.0, {a, c}},
    {1, 5.0, 23.0, {b}},
    {1, 6.0, 25.0, {b}},
    {1, 6.00005, 20.0, {c}},   // within the tolerance of 6
    {1, -10.0, 100.0, {d}},    // zero is a value, the nearest one
    {1, 5.0, 0.0, {a, c}},
    {0, 40.0, 1.0, {d, a, b, c}}, // all equal: the table's order
  };
  for (const TCase& tc : cases)
    EXPECT_EQ(table.GetCohPhiList(tc.Which, tc.Cohesion, tc.Phi), tc.Expected)
      << tc.Which << " " << tc.Cohesion << " " << tc.Phi;
}

TEST_F(KnNEN9997Table, CohPhiListIsEmptyWithoutCompleteEntries)
{
  // The clay has no friction angle and the sand no cohesion, so neither can be compared on both
  // values. The file still counts as loaded.
  const TTable table(WriteTable("Clay Organic Weak Cohesion 2 5\r\nSand Clean Loose Phi 30 -1\r\n"));
  EXPECT_TRUE(table.Loaded());
  EXPECT_TRUE(table.GetCohPhiList(1, 5.0, 30.0).isEmpty());
  EXPECT_TRUE(table.GetCohPhiList(0, 5.0, 30.0).isEmpty());
}

TEST(KnNEN9997TableParse, ParseCombination)
{
  struct TCase
  {
    QString Text;
    int Main, Sub, Consistency;
    QString Error;
  };
  // Blanks around the commas and letter case do not matter, but the blank inside a name does:
  // 'SlightlySandy', the form without a blank, is refused here. A text with too few parts fails on
  // the first part that is empty.
  const TCase cases[] = {
    {QStringLiteral("Clay, slightly sandy, moderate"), 3, 3, 1, QString()},
    {QStringLiteral(" clay ,SLIGHTLY SANDY,  Moderate "), 3, 3, 1, QString()},
    {QStringLiteral("BPeat, moderate preloaded, modstiff"), 9, 7, 4, QString()},
    {QStringLiteral("Clay, SlightlySandy, moderate"), -1, -1, -1, QStringLiteral("Unknown sub soil type: SlightlySandy")},
    {QStringLiteral("Mud, clean, loose"), -1, -1, -1, QStringLiteral("Unknown main soil type: Mud")},
    {QStringLiteral("Clay, clean, soft"), -1, -1, -1, QStringLiteral("Unknown consistency type: soft")},
    {QStringLiteral("Clay"), -1, -1, -1, QStringLiteral("Unknown sub soil type: ")},
  };
  for (const TCase& c : cases)
  {
    int main = -1, sub = -1, consistency = -1;
    if (c.Error.isEmpty())
    {
      TTable::ParseCombination(c.Text, main, sub, consistency);
      EXPECT_EQ(main, c.Main) << c.Text.toStdString();
      EXPECT_EQ(sub, c.Sub) << c.Text.toStdString();
      EXPECT_EQ(consistency, c.Consistency) << c.Text.toStdString();
      continue;
    }
    try
    {
      TTable::ParseCombination(c.Text, main, sub, consistency);
      ADD_FAILURE() << "no error for " << c.Text.toStdString();
    }
    catch (const ETable1Error& e)
    {
      EXPECT_EQ(e.Message(), c.Error);
      // In the 'Clay, clean, soft' case the main type is known, yet the output is untouched.
      // Results are handed over only after the parts have been accepted.
      EXPECT_EQ(main, -1);
    }
  }
}

TEST(KnNEN9997TableParse, MainTypeToSoilType)
{
  // The second five main types map onto the same soil types as the first five, so 3 and 8 both
  // give 3.
  const int expected[TTable::MainTypeCount] = {0, 1, 2, 3, 4, 0, 1, 2, 3, 4};
  for (int main = 0; main < TTable::MainTypeCount; ++main)
    EXPECT_EQ(TTable::MainTypeToSoilType(main), expected[main]) << main;
  EXPECT_THROW(TTable::MainTypeToSoilType(10), ETable1Error);
  EXPECT_THROW(TTable::MainTypeToSoilType(-1), ETable1Error);
}

TEST(KnNEN9997TableParse, IndicesOutsideTheTableRaise)
{
  // No file is needed, since indices are checked even on an empty table. Each call below puts one
  // index just past its end and keeps the others at 0.
  const TTable table(QStringLiteral("/nonexistent/NEN6740Table1.dat"));
  EXPECT_THROW(table.GetValue(10, 0, 0, 0, 0), ETable1Error);
  EXPECT_THROW(table.GetValue(0, 8, 0, 0, 0), ETable1Error);
  EXPECT_THROW(table.GetValue(0, 0, 5, 0, 0), ETable1Error);
  EXPECT_THROW(table.GetValue(0, 0, 0, 2, 0), ETable1Error);
  EXPECT_THROW(table.GetValue(0, 0, 0, 0, 25), ETable1Error);
  // The highest valid index in each position is accepted and gives the answer for no value, not an
  // error.
  EXPECT_DOUBLE_EQ(table.GetValue(9, 7, 4, 1, 24), -1.0);
}
