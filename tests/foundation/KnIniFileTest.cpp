/*
 * Pins down how TKIniFile reads, edits and saves INI text. The tests fill it from lines or through
 * its own writes, then compare lookups in memory, the exact saved bytes, or a second object loaded
 * from the saved file. Section and key lookups ignore ASCII case only, the first of several
 * duplicates answers, and an edit leaves the order of the other lines alone.
 */
#include "KnIniFile.h"
#include "KnTestUtils.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Each odd line stands for one reading rule: spaces around the equals sign, a quoted value with a
// comma, a number with trailing text, a repeated key, a blank line, a padded section name and a
// value that itself contains an equals sign.
const QStringList Sample = {
  QStringLiteral("; written by hand"),
  QStringLiteral("[Company Data]"),
  QStringLiteral("Name1 = \"Acme, Ltd\""),
  QStringLiteral("name2=Second"),
  QStringLiteral("Flag=1"),
  QStringLiteral("Count=12x"),
  QStringLiteral("Real=2.5"),
  QStringLiteral("Name1=Ignored duplicate"),
  QString(),
  QStringLiteral("[ Other ]"),
  QStringLiteral("Key=a=b"),
};
} // namespace

TEST(KnIniFile, ReadsWithWindowsRules)
{
  TKIniFile ini;
  ini.LoadFromLines(Sample);
  EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Company Data"), QStringLiteral("Other")}));
  // Key names come back in file order with their own spelling, and the duplicate Name1 is listed
  // twice although lookups reach only the first.
  EXPECT_EQ(ini.ReadSection(QStringLiteral("company data")),
            (QStringList{"Name1", "name2", "Flag", "Count", "Real", "Name1"}));
  // Key=a=b is split at the first equals sign, giving a=b as the value. A missing key and a
  // missing section both yield the default.
  const struct
  {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {{"COMPANY DATA", "NAME1", "Acme, Ltd"}, {"Company Data", "Name2", "Second"},
               {"other", "key", "a=b"},                {"Other", "Missing", "<default>"},
               {"Missing", "Key", "<default>"}};
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadString(QLatin1String(c.section), QLatin1String(c.key), QStringLiteral("<default>")),
              QLatin1String(c.value))
      << c.section << "/" << c.key;
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("Company Data"), QStringLiteral("Flag"), false));
  // Count holds 12x. It is not cut down to 12; text that is not wholly a number gives the default,
  // here -1.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Company Data"), QStringLiteral("Count"), -1), -1);
  EXPECT_EQ(ini.ReadFloat(QStringLiteral("Company Data"), QStringLiteral("Real"), 0), 2.5);
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("other"), QStringLiteral("KEY")));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Nothing")));
}

TEST(KnIniFile, WritesInPlaceAndKeepsTheRest)
{
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("CompanyData.set"));
  TKIniFile ini;
  ini.LoadFromLines(Sample);
  // The key is found without regard to case and only its value changes, so the file keeps the
  // spelling name2.
  ini.WriteString(QStringLiteral("company data"), QStringLiteral("NAME2"), QStringLiteral("Changed"));
  ini.WriteBool(QStringLiteral("Company Data"), QStringLiteral("New"), false);
  // The section Added does not exist yet; the first write creates it at the end, and the next one
  // joins it.
  ini.WriteInteger(QStringLiteral("Added"), QStringLiteral("Count"), 3);
  ini.WriteFloat(QStringLiteral("Added"), QStringLiteral("Real"), 0.1);
  EXPECT_TRUE(ini.DeleteKey(QStringLiteral("Company Data"), QStringLiteral("Count")));
  EXPECT_FALSE(ini.DeleteKey(QStringLiteral("Company Data"), QStringLiteral("Count2")));
  ini.SaveToFile(fileName);
  // Saving drops the spaces around the first equals sign and inside [ Other ], keeps the comment
  // and the blank line, and ends lines with CR LF. The new key New goes after the section's last
  // key but before the blank line, so it stays visually inside its section.
  EXPECT_EQ(ReadTestFile(fileName),
            QByteArray("; written by hand\r\n[Company Data]\r\nName1=\"Acme, Ltd\"\r\nname2=Changed\r\nFlag=1\r\n"
                       "Real=2.5\r\nName1=Ignored duplicate\r\nNew=0\r\n\r\n[Other]\r\nKey=a=b\r\n"
                       "[Added]\r\nCount=3\r\nReal=0.1\r\n"));
  TKIniFile reread(fileName);
  EXPECT_EQ(reread.FileName(), fileName);
  EXPECT_FALSE(reread.ReadBool(QStringLiteral("Company Data"), QStringLiteral("New"), true));
  EXPECT_TRUE(reread.EraseSection(QStringLiteral("added")));
  EXPECT_FALSE(reread.SectionExists(QStringLiteral("Added")));

  // A file that does not exist loads as an empty one instead of raising.
  TKIniFile missing(dir.filePath(QStringLiteral("none.ini")));
  EXPECT_TRUE(missing.ReadSections().isEmpty());
}

TEST(KnIniFile, RefusesWritesThatWouldBreakTheFile)
{
  TKIniFile ini;
  // Each row would read back as something other than what was written. A key a=b would split at
  // its own equals sign, ;k would become a comment, and the key [k with value v] would form the
  // line [k=v], which looks like a section header. Line breaks would split one entry into two
  // lines.
  const struct
  {
    const char* section;
    const char* key;
    const char* value;
  } bad[] = {{"", "k", "v"},         {"s", " ", "v"},           {"s", "a=b", "v"}, {"s", "k", "line\nbreak"},
             {"a]b", "k", "v"},       {"s", "k\rx", "v"},        {"s", ";k", "v"},  {"s", " [k", "v]"},
             {"s", "[k", "v"},        {"s\nt", "k", "v"}};
  for (const auto& b : bad)
    EXPECT_THROW(ini.WriteString(QLatin1String(b.section), QLatin1String(b.key), QLatin1String(b.value)), EIniFileError)
      << b.section << "/" << b.key;
  // The checks come before any change: not even the section header of a refused write is left
  // behind. UpdateFile then raises too, as this object was given no file name.
  EXPECT_TRUE(ini.Lines().isEmpty());
  EXPECT_THROW(ini.UpdateFile(), EIniFileError);
}

TEST(KnIniFile, ValuesReadBackAfterAReloadAsTheyWereWritten)
{
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("values.ini"));
  // Values that a plain key=value line would lose on reading: outer blanks would be trimmed and
  // enclosing quotes stripped. The half-open quote, the closing bracket and the empty string are
  // edge cases of the same round trip.
  const QStringList values = {QStringLiteral(" padded "), QStringLiteral("\"quoted\""), QStringLiteral("'single'"),
                              QStringLiteral("  "),       QStringLiteral("\ttab"),      QStringLiteral("\"open"),
                              QStringLiteral("v]"),       QStringLiteral("plain"),      QString()};
  TKIniFile ini;
  for (qsizetype i = 0; i < values.size(); ++i)
    ini.WriteString(QStringLiteral("s"), QStringLiteral("k%1").arg(i), values[i]);
  ini.SaveToFile(fileName);
  const TKIniFile reread(fileName);
  for (qsizetype i = 0; i < values.size(); ++i)
  {
    const QString key = QStringLiteral("k%1").arg(i);
    // Both objects must agree, so a caller sees the same value before and after a save and reload.
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), key, QStringLiteral("<none>")), values[i]) << i;
    EXPECT_EQ(reread.ReadString(QStringLiteral("s"), key, QStringLiteral("<none>")), values[i]) << i;
  }
  EXPECT_EQ(reread.ReadSection(QStringLiteral("s")).size(), values.size());
}

TEST(KnIniFile, KeyLookupsFollowDeletesAndWritesAndIgnoreOnlyAsciiCase)
{
  TKIniFile ini;
  ini.LoadFromLines(Sample);
  const QString section = QStringLiteral("Company Data");
  // The duplicate comes forward once the first key is gone.
  EXPECT_TRUE(ini.DeleteKey(section, QStringLiteral("name1")));
  // This read also shows that the key lookup follows the delete; a remembered position of the
  // first Name1 would now be wrong.
  EXPECT_EQ(ini.ReadString(section, QStringLiteral("NAME1"), QString()), QStringLiteral("Ignored duplicate"));
  EXPECT_TRUE(ini.DeleteKey(section, QStringLiteral("Flag")));
  ini.WriteString(section, QStringLiteral("Real"), QStringLiteral("3.5"));
  // Only A to Z are folded, so Straße and STRAßE are one key, because ß is the same in both, while
  // Ä and ä make Ärger and ärger two keys. The padded name further down is trimmed and hits the
  // first key again, which is why its value ends as lower again.
  ini.WriteString(section, QStringLiteral("Straße"), QStringLiteral("lower"));
  ini.WriteString(section, QStringLiteral("STRAßE"), QStringLiteral("upper"));
  ini.WriteString(section, QStringLiteral("Ärger"), QStringLiteral("umlaut"));
  ini.WriteString(section, QStringLiteral("ärger"), QStringLiteral("small umlaut"));
  ini.WriteString(section, QStringLiteral(" straße "), QStringLiteral("lower again"));
  const struct
  {
    const char* key;
    const char* value;
  } cases[] = {{"real", "3.5"},           {"NAME2", "Second"},         {"Flag", "<none>"},
               {"strasse", "<none>"},     {"STRAßE", "lower again"},   {"Straße", "lower again"},
               {"ÄRGER", "umlaut"},        {"ärger", "small umlaut"}};
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadString(section, QString::fromUtf8(c.key), QStringLiteral("<none>")), QString::fromUtf8(c.value))
      << c.key;
  // Rewritten keys keep their place and first spelling: STRAßE and the padded form left Straße as
  // it was, and Real did not move.
  EXPECT_EQ(ini.ReadSection(section),
            (QStringList{"name2", "Count", "Real", "Name1", "Straße", "Ärger", "ärger"}));
}

TEST(KnIniFile, SectionLookupsFollowErasesAndWritesAndIgnoreOnlyAsciiCase)
{
  TKIniFile ini;
  ini.LoadFromLines({"[Jobs]", "a=first", "[JOBS]", "a=duplicate", "[Ärger]", "a=umlaut", "[Other]", "a=other"});
  // Ä and ä differ in a non-ASCII letter, so this adds a section instead of writing into the
  // existing one.
  ini.WriteString(QStringLiteral("ärger"), QStringLiteral("a"), QStringLiteral("small umlaut"));
  ini.WriteString(QStringLiteral(" New Section "), QStringLiteral("a"), QStringLiteral("new"));
  // Captures the object by reference, so the same helper shows the state after the erases below as
  // well.
  const auto read = [&ini](const char* section) {
    return ini.ReadString(QString::fromUtf8(section), QStringLiteral("a"), QStringLiteral("<none>"));
  };
  const struct
  {
    const char* Section;
    const char* Value;
  } before[] = {{"jobs", "first"},       {" JOBS ", "first"}, {"ÄRGER", "umlaut"}, {"ärger", "small umlaut"},
                {"new section", "new"}, {"OTHER", "other"},  {"Missing", "<none>"}};
  for (const auto& c : before)
    EXPECT_EQ(read(c.Section), QString::fromUtf8(c.Value)) << c.Section;
  // The duplicate comes forward once the first section is gone; the sections after it are
  // still found.
  EXPECT_TRUE(ini.EraseSection(QStringLiteral("jobs")));
  EXPECT_EQ(read("Jobs"), QStringLiteral("duplicate"));
  EXPECT_EQ(read("other"), QStringLiteral("other"));
  EXPECT_EQ(read("NEW SECTION"), QStringLiteral("new"));
  EXPECT_TRUE(ini.EraseSection(QStringLiteral("Jobs")));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("JOBS")));
  // Sections added by a write stand at the end in the order they were written, with outer blanks
  // removed from the name.
  EXPECT_EQ(ini.ReadSections(), (QStringList{"Ärger", "Other", "ärger", "New Section"}));
}
