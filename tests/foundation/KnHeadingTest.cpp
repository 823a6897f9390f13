/*
 * Drives TKHeading over headers held in memory. HeaderOf writes a header with WriteInputFileHeader
 * and turns the text into a reader; the tests set the accepted names and, where they matter, the
 * version limits before Read, because Read does the checking. A refused header arrives as a
 * THeadingException, whose message ReadError hands back for comparison.
 */
#include "KnFileUtils.h"
#include "KnHeading.h"
#include "KnTextFile.h"

#include <gtest/gtest.h>

namespace
{
// With withData false the text ends right after the header, and Read then reports an error instead
// of stopping at the data.
TKTextReader HeaderOf(const QString& program, const QString& version, bool withData = true)
{
  TKTextWriter writer;
  WriteInputFileHeader(writer, QStringLiteral("a.geo"), QStringLiteral("Title"), QStringLiteral("Acme"), program,
                       version);
  if (withData)
    writer.WriteLine(QStringLiteral("[DATA]"));
  return TKTextReader::FromText(writer.Text());
}

// Returns an empty string when Read accepts the header, so an empty expected error in a table
// means success.
QString ReadError(TKHeading& heading, TKTextReader reader)
{
  try
  {
    heading.Read(reader);
  }
  catch (const THeadingException& e)
  {
    return e.Message();
  }
  return QString();
}
} // namespace

TEST(KnHeading, ReadsProgramAndMajorMinorAndLeavesTheReaderOnTheData)
{
  TKHeading heading;
  heading.AcceptedNames() << QStringLiteral("lithova");
  TKTextReader reader = HeaderOf(QStringLiteral("Lithova"), QStringLiteral("1.2.3.4"));
  heading.Read(reader);
  EXPECT_EQ(heading.ProgramNameRead(), QStringLiteral("LITHOVA"));
  EXPECT_EQ(heading.VersionRead(), QStringLiteral("1.2"));
  EXPECT_EQ(heading.GetMajorVersion(), 1);
  EXPECT_EQ(heading.GetMinorVersion(), 2);
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("[DATA]"));
}

TEST(KnHeading, ChecksTheVersionWindowAndTheProgramName)
{
  const struct
  {
    const char* program;
    const char* version;
    const char* minVersion;
    const char* maxVersion;
    bool withData;
    const char* error;
  } cases[] = {
    {"Lithova", "1.2.3.4", "1.3", "99.99.99.99", true, "File version is too old.\nPlease select other file!"},
    {"Lithova", "3.0", "0.0.0.0", "2.9", true, "File has been written with a newer version.\nPlease select other file!"},
    {"Lithova", "2.9", "2.9", "2.9", true, ""},
    {"Other Tool", "2.0", "0.0.0.0", "99.99.99.99", true, "Unkown input file format!"},
    {"Lithova", "2.0", "0.0.0.0", "99.99.99.99", false, "Error when reading header."},
    {"Lithova", "x.y", "1.0", "2.0", true, ""},
  };
  for (const auto& c : cases)
  {
    TKHeading heading;
    heading.AcceptedNames() << QStringLiteral("LITHOVA");
    heading.SetMinVersion(QLatin1String(c.minVersion));
    heading.SetMaxVersion(QLatin1String(c.maxVersion));
    EXPECT_EQ(ReadError(heading, HeaderOf(QLatin1String(c.program), QLatin1String(c.version), c.withData)),
              QLatin1String(c.error))
      << c.program << " " << c.version;
  }
  // Two lines are too few for a header, and the program name then reads Unknown instead of a piece
  // of the text.
  TKHeading heading;
  EXPECT_EQ(ReadError(heading, TKTextReader::FromText(QStringLiteral("a\nb\n"))), QStringLiteral("Error when reading header."));
  EXPECT_EQ(heading.ProgramNameRead(), QStringLiteral("Unknown"));
}

TEST(KnHeading, ComparesMajorThenMinorOnly)
{
  TKHeading heading;
  heading.AcceptedNames() << QStringLiteral("LITHOVA");
  TKTextReader reader = HeaderOf(QStringLiteral("Lithova"), QStringLiteral("2.5.7.1"));
  heading.Read(reader);
  const struct
  {
    const char* version;
    bool newer;
    bool older;
  } cases[] = {{"2.4", true, false}, {"2.5.9.9", false, false}, {"2.6", false, true}, {"1.9", true, false},
               {"3.0", false, true}, {"3", false, true},        {"2", false, false},  {"", false, false}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(heading.IsNewerThan(QLatin1String(c.version)), c.newer) << c.version;
    EXPECT_EQ(heading.IsOlderThan(QLatin1String(c.version)), c.older) << c.version;
  }
}
