/*
 * Checks a list that owns soils: adding, finding, sorting and copying them, keeping a default
 * material at the end, and writing and reading the list as a text block. The fixture starts the
 * foundation and soil parts, fills a definition with a few parameter names and gives it to the
 * list, which passes it on to its soils. Text tests write one list and read the lines into
 * another. Write includes the start tag but Read expects it to be consumed already, whereas
 * LoadFromStrings looks for the tag itself.
 */
#include "KnTestUtils.h"
#include "KnSoilList.h"

#include "KnGlobalConstants.h"
#include "KnSoilDefinition.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnStressCurveList.h"
#include "KnTextFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

constexpr TColor White = 0xFFFFFF;

class KnSoilListTest : public testing::Test
{
protected:
  // The sequence has to be initialized before soils are made, with the foundation part added ahead
  // of the soil part. The definition is limited to the six names that the tests read or write.
  void SetUp() override
  {
    AddFoundationStartup(FStartup);
    AddSoilStartup(FStartup);
    FStartup.Initialize();
    for (const char* key : {"SoilColor", "SoilGamDry", "SoilGamWet", "SoilCohesion", "SoilPreconIsotacheType",
                            "SoilStressTableName"})
      FDefinition.Add(QString::fromLatin1(key));
    FList.SetDefinition(&FDefinition);
  }

  std::unique_ptr<TKSoil> MakeSoil(const QString& name, double gamDry = 10.0)
  {
    auto soil = std::make_unique<TKSoil>();
    soil->SetName(name);
    soil->SetGamDry(gamDry);
    return soil;
  }

  // Soils get dry weights 10, 11, 12 and so on, so that a test can tell them apart by value as
  // well as by name. A failing ASSERT_TRUE leaves only this function, not the calling test.
  void Fill(TKSoilList& list, const QStringList& names)
  {
    double gamDry = 10.0;
    for (const QString& name : names)
    {
      // AddSoil takes the pointer by reference and empties it on success, so a named variable is
      // needed. After a refusal the variable still owns the soil.
      auto soil = MakeSoil(name, gamDry++);
      ASSERT_TRUE(list.AddSoil(soil)) << name.toStdString();
    }
  }

  static QStringList Names(const TKSoilList& list)
  {
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
      names.append(list.GetSoil(i)->Name());
    return names;
  }

  // Members are destroyed in reverse order. The list therefore goes before the definition it
  // points to, and the startup sequence goes last.
  TKStartupSequence FStartup;
  TKSoilDefinition FDefinition;
  TKSoilList FList;
  TKTestLanguageScope FLanguage;
};

} // namespace

// --- Names ---------------------------------------------------------------------------------------

TEST_F(KnSoilListTest, IndexOfNameIgnoresCaseAndNeverFindsTheEmptyName)
{
  Fill(FList, {"Clay", "Sand"});
  FList.Append(std::make_unique<TKSoil>()); // empty name, appended unchecked
  struct TCase
  {
    QString Name;
    int Index;
  };
  // The nameless soil sits at index 2, yet looking for an empty name gives -1. Blanks count in the
  // comparison, so 'Clay ' does not match 'Clay'.
  for (const TCase& c : {TCase{"Clay", 0}, TCase{"SAND", 1}, TCase{"sand", 1}, TCase{"", -1}, TCase{"Peat", -1},
                         TCase{"Clay ", -1}})
  {
    EXPECT_EQ(FList.IndexOfName(c.Name), c.Index) << c.Name.toStdString();
    EXPECT_EQ(FList.FindSoil(c.Name), c.Index < 0 ? nullptr : FList.GetSoil(c.Index));
  }
}

TEST_F(KnSoilListTest, AddSoilRefusesBlankAndDuplicateNamesAndHandsTheSoilBack)
{
  Fill(FList, {"Clay"});
  // A name of only blanks, tabs or carriage returns counts as no name and raises. A duplicate is
  // an ordinary outcome and is reported by the return value instead.
  for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\t \r")})
  {
    auto soil = MakeSoil(blank);
    try
    {
      FList.AddSoil(soil);
      ADD_FAILURE() << "no error";
    }
    catch (const ESoilListError& e)
    {
      EXPECT_EQ(e.Message(), QStringLiteral("Soil has no name"));
    }
    ASSERT_TRUE(soil); // still the caller's
    EXPECT_EQ(soil->Name(), blank);
  }

  auto duplicate = MakeSoil(QStringLiteral("CLAY"));
  TKSoil* kept = duplicate.get();
  EXPECT_FALSE(FList.AddSoil(duplicate));
  EXPECT_EQ(duplicate.get(), kept);
  // A refused duplicate has already received the list's definition, although the list does not
  // keep it.
  EXPECT_EQ(duplicate->SoilDefinition(), &FDefinition);
  EXPECT_EQ(FList.Count(), 1);

  auto fresh = MakeSoil(QStringLiteral(" Sand "));
  // The plain pointer is taken beforehand because fresh is empty once the list owns the soil. It
  // proves that the list stores this object and not a copy.
  TKSoil* added = fresh.get();
  EXPECT_TRUE(FList.AddSoil(fresh));
  EXPECT_FALSE(fresh);
  EXPECT_EQ(FList.GetSoil(1), added);
  EXPECT_EQ(added->Name(), QStringLiteral(" Sand ")); // the name itself is not changed
  EXPECT_EQ(added->SoilDefinition(), &FDefinition);
}

// --- New soils and colours ---------------------------------------------------------------------

TEST_F(KnSoilListTest, NewSoilsGetTheDefaultColourOfTheirCount)
{
  for (int i = 1; i <= 5; ++i)
  {
    // With -1 there is no source soil. The colour follows from the count after adding, so the
    // first soil gets colour 1 at index 0.
    EXPECT_EQ(FList.AddNew(-1), i - 1);
    EXPECT_EQ(FList.GetSoil(i - 1)->Color(), GetDefaultColor(i));
    EXPECT_EQ(FList.GetSoil(i - 1)->SoilDefinition(), &FDefinition);
  }
  FList.GetSoil(1)->SetName(QStringLiteral("Source"));
  FList.GetSoil(1)->SetGamDry(17.0);
  // A valid index makes a copy of that soil and appends it. Name and weight come from the source,
  // but the colour is that of the sixth soil, so copies remain distinguishable.
  EXPECT_EQ(FList.AddNew(1), 5);
  EXPECT_EQ(FList.GetSoil(5)->Name(), QStringLiteral("Source"));
  EXPECT_DOUBLE_EQ(FList.GetSoil(5)->GamDry(), 17.0);
  EXPECT_EQ(FList.GetSoil(5)->Color(), GetDefaultColor(6));

  // InsertNew copies the soil at index 1 and puts the copy in front of it, moving the source to
  // index 2. The current soil was at 3, behind that point, so its index must become 4 for the same
  // soil to stay current.
  FList.SetCurrentIndex(3);
  FList.InsertNew(1);
  EXPECT_EQ(FList.Count(), 7);
  EXPECT_EQ(FList.GetSoil(1)->Name(), QStringLiteral("Source"));
  EXPECT_EQ(FList.GetSoil(1)->Color(), GetDefaultColor(7));
  EXPECT_NE(FList.GetSoil(1), FList.GetSoil(2));
  EXPECT_EQ(FList.CurrentIndex(), 4);
}

TEST_F(KnSoilListTest, SetDefinitionReachesEverySoil)
{
  // The soils are in the list before the definition changes, so this shows that existing soils are
  // updated and not just those added later.
  Fill(FList, {"A", "B"});
  TKSoilDefinition other;
  FList.SetDefinition(&other);
  EXPECT_EQ(FList.SoilDefinition(), &other);
  for (int i = 0; i < FList.Count(); ++i)
    EXPECT_EQ(FList.GetSoil(i)->SoilDefinition(), &other);
}

TEST_F(KnSoilListTest, GetSoilOfAnotherClassRaises)
{
  // An object of another class can be stored, but GetSoil checks the class before returning it. An
  // index past the end raises a different error, EListError.
  FList.Add(std::make_unique<TKObject>());
  EXPECT_THROW(FList.GetSoil(0), ESoilListError);
  EXPECT_THROW(FList.GetSoil(1), EListError);
}

// --- Default material --------------------------------------------------------------------------

TEST_F(KnSoilListTest, EnsureDefaultSoilOnAnEmptyList)
{
  struct TCase
  {
    int Language;
    QString Name;
  };
  for (const TCase& c : {TCase{LanguageEnglish, "Undetermined"}, TCase{LanguageDutch, "Onbepaald"},
                         TCase{LanguageFrench, QStringLiteral("Indéterminé")}})
  {
    InterfaceLanguage = c.Language;
    // A new list for each language, as the default of the previous language would otherwise still
    // be in it.
    TKSoilList list;
    list.SetDefinition(&FDefinition);
    list.EnsureDefaultSoil();
    ASSERT_EQ(list.Count(), 1);
    const TKSoil* soil = list.GetSoil(0);
    EXPECT_EQ(soil->Name(), c.Name);
    EXPECT_DOUBLE_EQ(soil->GamDry(), 0.01);
    EXPECT_DOUBLE_EQ(soil->GamWet(), 0.02);
    EXPECT_EQ(soil->Color(), White);
    EXPECT_EQ(soil->SoilDefinition(), &FDefinition);
  }
}

TEST_F(KnSoilListTest, EnsureDefaultSoilMovesTheDefaultToTheEnd)
{
  Fill(FList, {"undetermined", "Clay", "Sand"});
  TKSoil* fallback = FList.GetSoil(0);
  fallback->SetGamWet(18.5);
  // Called twice to show that a default already at the end stays there and that no second one is
  // added. The existing soil is moved rather than replaced: it keeps its spelling and weights, so
  // GamDry remains 10 and not 0.01, and only its colour is set.
  FList.EnsureDefaultSoil();
  FList.EnsureDefaultSoil();
  EXPECT_EQ(Names(FList), (QStringList{"Clay", "Sand", "undetermined"}));
  EXPECT_EQ(FList.GetSoil(2), fallback);
  EXPECT_EQ(fallback->Color(), White);
  EXPECT_DOUBLE_EQ(fallback->GamDry(), 10.0);
  EXPECT_DOUBLE_EQ(fallback->GamWet(), 18.5);
}

TEST_F(KnSoilListTest, EnsureDefaultSoilLosesNoSoilOfTheSameName)
{
  // Append is used because AddSoil would refuse the second spelling. The first match, at index 0,
  // moves to the end and the other keeps its place before it, so both survive.
  FList.Append(MakeSoil(QStringLiteral("Undetermined")));
  FList.Append(MakeSoil(QStringLiteral("Clay")));
  FList.Append(MakeSoil(QStringLiteral("UNDETERMINED")));
  FList.EnsureDefaultSoil();
  EXPECT_EQ(Names(FList), (QStringList{"Clay", "UNDETERMINED", "Undetermined"}));
}

// --- Stress tables, sorting ----------------------------------------------------------------------

TEST_F(KnSoilListTest, MarkUsedStressCurves)
{
  TKStressCurveList curves;
  for (const char* name : {"T1", "T2", "T3", "Bond"})
  {
    curves.AddNew(-1);
    curves.GetCurve(curves.Count() - 1)->SetName(QString::fromLatin1(name));
  }
  // All curves start as used, so the result also shows that old marks are cleared. T2 becomes
  // false because no soil names it.
  curves.SetUsed(true);
  Fill(FList, {"A", "B", "C", "D"});
  FList.GetSoil(0)->SetStressTableName(QStringLiteral("T1"));
  FList.GetSoil(1)->SetStressTableName(QStringLiteral("t1"));
  FList.GetSoil(2)->SetStressTableName(QStringLiteral("Missing"));
  FList.GetSoil(2)->SetBondStressTableName(QStringLiteral("Bond"));
  FList.GetSoil(3)->SetStressTableName(QStringLiteral("T3"));
  FList.MarkUsedStressCurves(curves);
  // T1 is found under two spellings and T3 under its own. Bond stays unused although a soil names
  // it, because that name is in the bond table field, and an unknown name such as Missing is
  // ignored.
  const bool expected[] = {true, false, true, false};
  for (int i = 0; i < curves.Count(); ++i)
    EXPECT_EQ(curves.GetCurve(i)->Used(), expected[i]) << i;
}

TEST_F(KnSoilListTest, SortByName)
{
  Fill(FList, {"peat", "Clay", "sand", "Gravel", "clay (2)"});
  // Upper and lower case sort together. By character code 'Gravel' would come before 'clay (2)',
  // since capitals have lower codes.
  FList.SortByName();
  EXPECT_EQ(Names(FList), (QStringList{"Clay", "clay (2)", "Gravel", "peat", "sand"}));
  EXPECT_LT(TKSoilList::CompareSoilNames(*FList.GetSoil(0), *FList.GetSoil(2)), 0);
  EXPECT_GT(TKSoilList::CompareSoilNames(*FList.GetSoil(4), *FList.GetSoil(3)), 0);
  TKSoil upper;
  upper.SetName(QStringLiteral("CLAY"));
  EXPECT_EQ(TKSoilList::CompareSoilNames(*FList.GetSoil(0), upper), 0);
}

// --- "[SOIL COLLECTION]" block -------------------------------------------------------------------

TEST_F(KnSoilListTest, WritesTheCollectionBlock)
{
  Fill(FList, {"Clay"});
  QStringList lines;
  int version = 0;
  FList.SaveToStrings(lines, version);
  // Six is the least a block with one soil can have: two start tags, the count, the name and two
  // end tags. The asserted size also keeps the fixed positions below within the list.
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(lines.at(0), QStringLiteral("[SOIL COLLECTION]"));
  EXPECT_EQ(lines.at(1), QStringLiteral("    1 = number of items"));
  EXPECT_EQ(lines.at(2), QStringLiteral("[SOIL]"));
  EXPECT_EQ(lines.at(3), QStringLiteral("Clay"));
  EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("[END OF SOIL]"));
  EXPECT_EQ(lines.last(), QStringLiteral("[END OF SOIL COLLECTION]"));
}

TEST_F(KnSoilListTest, LoadFromStringsReadsWhatSaveToStringsWrote)
{
  Fill(FList, {"Clay", "Sand", "Peat"});
  FList.GetSoil(1)->SetCohesion(3.25);
  FList.GetSoil(1)->SetStressTableName(QStringLiteral("Table 1"));
  // This property is sensitive to the version of the data, so it shows whether reading applies a
  // conversion that does not belong here.
  FList.GetSoil(2)->SetValueByName(QStringLiteral("SoilPreconIsotacheType"), SoilTextCurrentVersion, 1);
  QStringList lines;
  int version = 0;
  FList.SaveToStrings(lines, version);
  const QString crlf = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  const QString lf = lines.join(QStringLiteral("\n"));

  struct TCase
  {
    const char* What;
    QStringList Strings;
  };
  // Splitting at LF also leaves an empty string at the end, because the text ends with a line
  // break. Reading has to cope with that and with the CR on the other strings.
  QStringList splitAtLf = crlf.split(u'\n'); // CR left on every string
  const TCase cases[] = {
    {"lines", lines},
    {"CR LF text split at LF", splitAtLf},
    {"CR LF text in one string", {crlf}},
    {"LF text in one string", {lf}},
  };
  for (const TCase& c : cases)
  {
    TKSoilList target;
    target.SetDefinition(&FDefinition);
    // Two soils are present beforehand, so the comparison of names shows that loading replaces the
    // contents and does not append.
    Fill(target, {"Old 1", "Old 2"});
    // A copy is passed because LoadFromStrings may change the list it gets; for text without a
    // collection it empties it.
    QStringList strings = c.Strings;
    // Zero must not be taken for old data: the isotache type has to come back as the source holds
    // it, and the variable itself stays 0.
    int readVersion = 0; // what the clipboard callers pass
    target.LoadFromStrings(strings, readVersion);
    EXPECT_EQ(readVersion, 0) << c.What;
    ASSERT_EQ(Names(target), (QStringList{"Clay", "Sand", "Peat"})) << c.What;
    for (int i = 0; i < 3; ++i)
    {
      const TKSoil* source = FList.GetSoil(i);
      const TKSoil* read = target.GetSoil(i);
      // Soils are numbered by their position in the list while reading, starting at 0.
      EXPECT_EQ(read->Id(), i) << c.What;
      EXPECT_EQ(read->SoilDefinition(), &FDefinition) << c.What;
      EXPECT_EQ(read->StressTableName(), source->StressTableName()) << c.What;
      for (const char* key : {"SoilColor", "SoilGamDry", "SoilGamWet", "SoilCohesion", "SoilPreconIsotacheType"})
        EXPECT_DOUBLE_EQ(read->GetValueAsFloat(QString::fromLatin1(key), false),
                         source->GetValueAsFloat(QString::fromLatin1(key), false))
          << c.What << " " << key;
    }
  }
}

TEST_F(KnSoilListTest, SoilsWithEmptyOrControlCharacterNamesReadBackFromAFile)
{
  // An empty name gives an empty line in the file, and the second name ends in a control
  // character. Both have to survive a real file, not just a list of lines in memory.
  const QStringList names = {QString(), QStringLiteral("a\x03"), QStringLiteral("Clay")};
  for (const QString& name : names)
    FList.Append(MakeSoil(name)); // AddSoil refuses a blank name; a database may still hold one
  // Setting the definition again reaches the soils that were appended without AddSoil. It decides
  // which parameters are written.
  FList.SetDefinition(&FDefinition);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString fileName = folder.filePath(QStringLiteral("soils.txt"));
  TKTextWriter writer;
  FList.Write(writer, SoilTextCurrentVersion);
  writer.SaveToFile(fileName);

  TKTextReader reader = TKTextReader::FromFile(fileName);
  reader.ReadLine(); // Read starts after the start tag
  TKSoilList target;
  target.SetDefinition(&FDefinition);
  int version = SoilTextCurrentVersion;
  target.Read(reader, version);
  EXPECT_EQ(Names(target), names);
  // The weight shows that the empty name line was taken as the name and did not shift the lines
  // that follow.
  EXPECT_DOUBLE_EQ(target.GetSoil(0)->GamDry(), 10.0);
}

TEST_F(KnSoilListTest, OldVersionedDataKeepsTheOldDataRule)
{
  Fill(FList, {"Clay"});
  FList.GetSoil(0)->SetValueByName(QStringLiteral("SoilPreconIsotacheType"), SoilTextCurrentVersion, 1);
  TKTextWriter writer;
  FList.Write(writer, 0);
  QStringList lines = writer.Lines();
  lines.removeFirst(); // Read starts after the start tag
  TKTextReader reader = TKTextReader::FromLines(lines);
  TKSoilList target;
  target.SetDefinition(&FDefinition);
  // Data with an old version number gets its isotache type converted: the 1 that was set above is
  // read as 2. The number passed to Read decides this, while the block was written with version 0.
  int version = 1000;
  target.Read(reader, version);
  ASSERT_EQ(target.Count(), 1);
  EXPECT_EQ(target.GetSoil(0)->GetValueAsFloat(QStringLiteral("SoilPreconIsotacheType"), false), 2.0);
}

TEST_F(KnSoilListTest, LoadFromStringsIgnoresOtherText)
{
  Fill(FList, {"Clay"});
  // The tag must match exactly, so lower case or a leading blank makes it other text. The first
  // two cases announce 0 items and would empty the list if they were accepted, which makes a wrong
  // match visible.
  for (const QStringList& text : {QStringList{"[soil collection]", "    0 = number of items"},
                                  QStringList{" [SOIL COLLECTION]", "    0 = number of items"},
                                  QStringList{"Clay", "Sand"}})
  {
    QStringList strings = text;
    int version = 0;
    FList.LoadFromStrings(strings, version);
    EXPECT_TRUE(strings.isEmpty());
    EXPECT_EQ(Names(FList), QStringList{"Clay"});
  }
  QStringList empty;
  int version = 0;
  FList.LoadFromStrings(empty, version);
  EXPECT_EQ(FList.Count(), 1);
}

TEST_F(KnSoilListTest, BadCollectionTextKeepsTheList)
{
  Fill(FList, {"Clay", "Sand"});
  // The first text fails on its second soil, after A was read without error. The second promises
  // three soils but stops after one, and the third has no number as its count.
  const QStringList cases[] = {
    {"[SOIL COLLECTION]", "    2 = number of items", "[SOIL]", "A", "SoilGamDry=12", "[END OF SOIL]", "[SOIL]", "B",
     "SoilGamDry=x", "[END OF SOIL]", "[END OF SOIL COLLECTION]"},
    {"[SOIL COLLECTION]", "    3 = number of items", "[SOIL]", "A", "[END OF SOIL]"},
    {"[SOIL COLLECTION]", "two = number of items"},
  };
  for (const QStringList& text : cases)
  {
    QStringList strings = text;
    int version = 0;
    EXPECT_THROW(FList.LoadFromStrings(strings, version), EKError) << text.join(u'|').toStdString();
    // The old soils must remain after each failure, so the new ones may replace them only once the
    // complete block has been read. The weight 11 is the one Fill gave to Sand.
    EXPECT_EQ(Names(FList), (QStringList{"Clay", "Sand"}));
    EXPECT_DOUBLE_EQ(FList.GetSoil(1)->GamDry(), 11.0);
  }
}

TEST_F(KnSoilListTest, GlobalListComesWithTheStartup)
{
  GlobalSoilList().SetDefinition(&FDefinition);
  GlobalSoilList().EnsureDefaultSoil();
  EXPECT_EQ(GlobalSoilList().Count(), 1);
  // Finalizing ends the life of the global list, so a later access raises an error.
  FStartup.Finalize();
  EXPECT_THROW(GlobalSoilList(), EKError);
}

TEST_F(KnSoilListTest, ReadReplacesTheListWithTheReadSoilsInTheirOrder)
{
  Fill(FList, {"Clay", "Sand", "Peat", "Loam"});
  TKTextWriter writer;
  FList.Write(writer, SoilTextCurrentVersion);
  QStringList lines = writer.Lines();
  lines.removeFirst(); // Read starts after the start tag
  TKSoilList target;
  target.SetDefinition(&FDefinition);
  // The soil already in the target must be gone after reading, otherwise the list would hold five
  // names.
  Fill(target, {"Old"});
  TKTextReader reader = TKTextReader::FromLines(lines);
  int version = SoilTextCurrentVersion;
  target.Read(reader, version);
  EXPECT_EQ(Names(target), QStringList({"Clay", "Sand", "Peat", "Loam"}));
  // Ids must agree with positions 0 to 3 and not continue from the soil that was there before.
  for (int i = 0; i < target.Count(); ++i)
    EXPECT_EQ(target.GetItem(i)->Id(), i);
}
