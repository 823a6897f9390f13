/*
 * Checks the set of name and number entries that records which versions a file was written with.
 * Entries arrive from a section in a file, from a reader or one at a time, and names that have an
 * alias are changed to their present form while reading. Lookups and comparisons then work on the
 * stored texts. The tests also fix what counts as an incomplete section and how one set is judged
 * against another.
 */
#include "KnErrors.h"
#include "KnFileVersion.h"
#include "KnTextFile.h"

#include <gtest/gtest.h>

namespace
{
QString DataFile(const char* name)
{
  return QStringLiteral(LITHOVA_TEST_DATA_DIR "/fileversion/") + QLatin1String(name);
}

TKFileVersion SetOf(std::initializer_list<std::pair<const char*, int>> entries)
{
  // Entries are added in the order given, which keeps the expected results below easy to follow.
  TKFileVersion set;
  for (const auto& e : entries)
    set.AddEntry(QLatin1String(e.first), e.second);
  return set;
}
} // namespace

TEST(KnFileVersion, ReadsSectionsAndRenamesFormerNames)
{
  TKFileVersion set;
  set.LoadFromFile(DataFile("aliases.txt"));
  EXPECT_EQ(set.Entries(), (QStringList{QStringLiteral("Brackwell=5"), QStringLiteral("Tamsford=3")}));
  EXPECT_EQ(set.GetVersionNumber(QStringLiteral("brackwell")), 5);
  // -1 means that the set has no entry under this name.
  EXPECT_EQ(set.GetVersionNumber(QStringLiteral("Rovenna")), -1);
  EXPECT_EQ(set.GetVersionNumber(QStringLiteral("Tamsford")), 3);

  // Start tag with blanks around it; end tag on the last line closes a complete section.
  set.LoadFromFile(DataFile("end-tag-last-line.txt"));
  EXPECT_EQ(set.Entries(), (QStringList{QStringLiteral("Ebbrook=7"), QStringLiteral("Corvanne=2")}));

  // The set still holds two entries from the file before. Loading replaces them, and a file
  // without a section is no error but leaves the set empty.
  set.LoadFromFile(DataFile("no-section.txt"));
  EXPECT_EQ(set.Count(), 0);
}

TEST(KnFileVersion, IncompleteSectionsRaiseTheReadingError)
{
  for (const char* name : {"lower-case-end-tag.txt", "empty-section.txt"})
  {
    TKFileVersion set;
    try
    {
      set.LoadFromFile(DataFile(name));
      ADD_FAILURE() << name << " was accepted";
    }
    catch (const EFileVersionError& e)
    {
      EXPECT_EQ(e.Message(), QStringLiteral("Error in reading Fileversion section")) << name;
    }
  }
  TKFileVersion set;
  EXPECT_THROW(set.LoadFromFile(DataFile("missing.txt")), EInOutError);
}

TEST(KnFileVersion, ComparesEntryByEntry)
{
  // The result is seen from the set on the left: 1 when one of its numbers is lower than in the
  // other set, -1 when one is higher or its name is missing there, and 0 when they agree. Only the
  // left set's entries are looked up, so an empty one gives 0.
  const TKFileVersion a3 = SetOf({{"A", 3}});
  EXPECT_EQ(a3.CompareWith(SetOf({{"A", 4}})), 1);
  EXPECT_EQ(a3.CompareWith(SetOf({{"a", 2}})), -1);
  EXPECT_EQ(a3.CompareWith(SetOf({{"B", 1}})), -1);
  EXPECT_EQ(a3.CompareWith(SetOf({{"A", 3}})), 0);
  EXPECT_EQ(TKFileVersion().CompareWith(SetOf({{"A", 3}})), 0);
  // A is older (3 against 4) and B is newer (9 against 1). The older entry decides, so the result
  // is 1.
  EXPECT_EQ(SetOf({{"A", 3}, {"B", 9}}).CompareWith(SetOf({{"A", 4}, {"B", 1}})), 1) << "older wins over newer";

  TKFileVersion bad;
  bad.AddEntry(QStringLiteral("A"), 1);
  // AddEntry takes an int, so a value that is not a number can only come in through a reader.
  // ReadEntries accepts it, and the conversion fails later, at the lookup, even though A=1 was
  // added before.
  TKTextReader reader = TKTextReader::FromLines({QStringLiteral("A=x"), QStringLiteral("[END OF VERSION]")});
  bad.ReadEntries(reader);
  EXPECT_THROW(bad.GetVersionNumber(QStringLiteral("A")), EConvertError);
}

TEST(KnFileVersion, AliasTableAndCustomTags)
{
  TKFileVersion set;
  EXPECT_EQ(set.Aliases().size(), 6u);
  EXPECT_EQ(set.FindAlias(QStringLiteral("FERROW")), QStringLiteral("Pennacott"));
  EXPECT_TRUE(set.FindAlias(QStringLiteral("Lithova")).isEmpty());
  set.AddAlias(QStringLiteral("Ferrow"), QStringLiteral("Newer"));
  EXPECT_EQ(set.FindAlias(QStringLiteral("ferrow")), QStringLiteral("Newer")) << "the last alias counts";

  set.SetTags(QStringLiteral("[VERSION EXTERNALS]"), QStringLiteral("[END OF VERSION EXTERNALS]"));
  // Renaming changes each occurrence within a line, not just the part before the first equals
  // sign, and ignores case. Reading stops at the end tag set above, so "x" does not become an
  // entry.
  TKTextReader reader = TKTextReader::FromLines(
    {QStringLiteral("galdric=4 galdric=4"), QStringLiteral("[END OF VERSION EXTERNALS]"), QStringLiteral("x")});
  set.ReadEntries(reader);
  EXPECT_EQ(set.Entries(), QStringList{QStringLiteral("Tamsford=4 Tamsford=4")});
}
