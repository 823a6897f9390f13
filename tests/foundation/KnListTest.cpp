/*
 * Exercises TKList as an owning, ordered list: its current index, lookups, numbering and unique
 * names, its text block format, and the journal that tells which items changed. TTestList supplies
 * the item factory the list asks for, and its counted items keep GLiveObjects in step with what is
 * alive, so ownership mistakes show as a wrong count. Reading and writing go through TKTextReader
 * and string lists, and the global decimal separator is part of the state that Read has to put
 * back.
 */
#include "KnTestUtils.h"
#include "KnErrors.h"
#include "KnFormatSettings.h"
#include "KnGlobalConstants.h"
#include "KnList.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <QHash>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Shared by all tests here, so a test that checks it sets it to zero before it creates items.
int GLiveObjects = 0;

// Counts live items so that frees (and leaks) show.
class TCountedObject : public TKObject
{
public:
  TCountedObject() { ++GLiveObjects; }
  ~TCountedObject() override { --GLiveObjects; }
  // Notes the separator before the base class reads, so a test can tell which one was in force
  // while the list was reading its items.
  void Read(TKTextReader& F, int& Version) override
  {
    SeparatorDuringRead = DecimalSeparator();
    TKObject::Read(F, Version);
  }
  QChar SeparatorDuringRead;
};

// An item that reads a name and then one number line.
class TNumberObject : public TCountedObject
{
public:
  // The number line follows what the base class reads, so the order of calls must match Write.
  // SkipLine finishes the line after ReadDouble; without it the next item would start reading at
  // the rest of this line.
  void Read(TKTextReader& F, int& Version) override
  {
    TCountedObject::Read(F, Version);
    Value = F.ReadDouble();
    F.SkipLine();
  }
  void Write(TKTextWriter& F, int Version) override
  {
    TCountedObject::Write(F, Version);
    // QString::number writes a dot whatever the locale, which fits a list that reads its items
    // with the dot as separator.
    F.WriteLine(QString::number(Value));
  }
  double Value = 0.0;
};

// The smallest concrete list: Factory decides the item class, so one test can switch to number
// items without another subclass.
class TTestList : public TKList
{
public:
  std::function<std::unique_ptr<TKObject>()> Factory = [] { return std::make_unique<TCountedObject>(); };

  std::unique_ptr<TKObject> CreateItem() const override { return Factory(); }
  // A SourceIndex of -1 adds a fresh item; any other index copies that item first. GetItem raises
  // on a bad index before Add is reached, so the list then stays as it was.
  int AddNew(int SourceIndex) override
  {
    std::unique_ptr<TKObject> item = CreateItem();
    if (SourceIndex != -1)
      item->Assign(*GetItem(SourceIndex));
    return Add(std::move(item));
  }
  // The copy is taken from the item at Index before the insert, since afterwards that index
  // belongs to the new item and the source has moved one place up.
  void InsertNew(int Index) override
  {
    std::unique_ptr<TKObject> item = CreateItem();
    item->Assign(*GetItem(Index));
    Insert(Index, std::move(item));
  }
};

// Creates counted items directly and not through Factory, so a list that was given another factory
// still gets TCountedObject here.
void AddNamed(TKList& list, const QStringList& names)
{
  for (const QString& name : names)
  {
    auto item = std::make_unique<TCountedObject>();
    item->SetName(name);
    list.Add(std::move(item));
  }
}

QStringList Names(const TKList& list)
{
  QStringList names;
  for (int i = 0; i < list.Count(); ++i)
    names.append(list.GetItem(i)->Name());
  return names;
}

// One-letter names let the whole order be compared as a single joined string.
const QStringList ABCDE = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                           QStringLiteral("D"), QStringLiteral("E")};
} // namespace

TEST(KnList, CurrentIndexFollowsEachOperation)
{
  enum Op
  {
    Insert,
    Delete,
    Remove,
    DeleteCurrent
  };
  // The current index keeps pointing at the same item. With current 2, an insert at 2 or before
  // pushes it to 3 and an insert at 3 leaves it; deleting index 1 pulls it to 1, and deleting
  // index 2 itself gives -1. A current index of -1 stays -1, and DeleteCurrent with 7 in a list of
  // five does nothing. Inserting at 5, the item count, appends.
  const struct
  {
    Op op;
    int current;
    int index;
    int expectedCurrent;
    const char* expectedNames;
  } cases[] = {
    {Insert, 2, 2, 3, "ABxCDE"},  {Insert, 2, 3, 2, "ABCxDE"},  {Insert, 2, 0, 3, "xABCDE"},
    {Insert, -1, 0, -1, "xABCDE"}, {Insert, 2, 5, 2, "ABCDEx"},
    {Delete, 2, 2, -1, "ABDE"},    {Delete, 2, 1, 1, "ACDE"},    {Delete, 2, 3, 2, "ABCE"},
    {Delete, -1, 0, -1, "BCDE"},
    // Remove moves the current index like Delete.
    {Remove, 2, 1, 1, "ACDE"},     {Remove, 2, 2, -1, "ABDE"},   {Remove, 2, 4, 2, "ABCD"},
    {DeleteCurrent, 2, 0, -1, "ABDE"}, {DeleteCurrent, 7, 0, 7, "ABCDE"},
    {DeleteCurrent, -1, 0, -1, "ABCDE"},
  };
  for (const auto& c : cases)
  {
    GLiveObjects = 0;
    {
      TTestList list;
      AddNamed(list, ABCDE);
      list.SetCurrentIndex(c.current);
      // Holds the item until the checks below are done. Without it the returned pointer would be
      // destroyed at once and the live count could not show that Delete and Remove give up
      // ownership without freeing.
      std::unique_ptr<TKObject> handedBack;
      switch (c.op)
      {
      case Insert:
      {
        auto item = std::make_unique<TCountedObject>();
        item->SetName(QStringLiteral("x"));
        list.Insert(c.index, std::move(item));
        break;
      }
      case Delete:
        handedBack = list.Delete(c.index);
        break;
      case Remove:
        handedBack = list.Remove(list.GetItem(c.index));
        break;
      case DeleteCurrent:
        list.DeleteCurrent();
        break;
      }
      const QString context = QStringLiteral("op %1 current %2 index %3").arg(int(c.op)).arg(c.current).arg(c.index);
      EXPECT_EQ(list.CurrentIndex(), c.expectedCurrent) << context.toStdString();
      EXPECT_EQ(Names(list).join(QString()), QString::fromLatin1(c.expectedNames)) << context.toStdString();
      // Delete and Remove hand the item back alive; DeleteCurrent frees it.
      EXPECT_EQ(GLiveObjects, list.Count() + (handedBack ? 1 : 0)) << context.toStdString();
      if (handedBack)
      {
        EXPECT_EQ(handedBack->Name(), ABCDE.at(c.index));
      }
    }
    // Checked outside the inner block because the list and the handed-back item must both be gone
    // by then.
    EXPECT_EQ(GLiveObjects, 0); // the list frees what it still holds
  }
}

TEST(KnList, IndexesOutsideTheListRaiseAndChangeNothing)
{
  TTestList list;
  // A new list starts at 0 although it is still empty, while a list cleared by FreeItems reports
  // -1.
  EXPECT_EQ(list.CurrentIndex(), 0);
  AddNamed(list, {QStringLiteral("A"), QStringLiteral("B")});
  list.SetCurrentIndex(1);
  EXPECT_THROW(list.GetItem(-1), EListError);
  EXPECT_THROW(list.GetItem(2), EListError);
  EXPECT_THROW(list.Delete(2), EListError);
  // With two items, 2 would still be a valid place to insert, at the end; 3 is the first index
  // that raises.
  EXPECT_THROW(list.Insert(3, std::make_unique<TKObject>()), EListError);
  EXPECT_THROW(list.Add(nullptr), EListError);
  EXPECT_THROW(list.MakeNameUnique(5), EListError);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.CurrentIndex(), 1);
  TKObject stranger;
  // An item the list does not hold is no error: Remove returns null and IndexOf returns -1, unlike
  // a bad index, which raises.
  EXPECT_EQ(list.Remove(&stranger), nullptr);
  EXPECT_EQ(list.IndexOf(&stranger), -1);
  EXPECT_EQ(list.CurrentIndex(), 1);
}

TEST(KnList, FreeingOperationsFreeTheirItems)
{
  GLiveObjects = 0;
  auto list = std::make_unique<TTestList>();
  AddNamed(*list, ABCDE);
  list->RemoveAndFree(list->GetItem(1));
  EXPECT_EQ(GLiveObjects, 4);
  list->SetCurrentIndex(0);
  list->FreeItems();
  EXPECT_EQ(GLiveObjects, 0);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->CurrentIndex(), -1);
  AddNamed(*list, ABCDE);
  // FreeWithItems takes the owning pointer by reference and leaves it null, so the caller keeps no
  // dangling pointer.
  std::unique_ptr<TKList> owner = std::move(list);
  TKList::FreeWithItems(owner);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(GLiveObjects, 0);
  TKList::FreeWithItems(owner); // a null list is fine
}

TEST(KnList, FreeingAllItemsMovesTheCurrentIndexAsRemovingEachWould)
{
  // current index before, after freeing five items
  const int cases[][2] = {{0, -1}, {4, -1}, {-1, -1}, {7, 2}, {-3, -3}};
  for (const auto& c : cases)
  {
    GLiveObjects = 0;
    TTestList list;
    AddNamed(list, ABCDE);
    list.SetCurrentIndex(c[0]);
    list.FreeItems();
    EXPECT_EQ(list.CurrentIndex(), c[1]) << "current " << c[0];
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(GLiveObjects, 0);
  }
}

TEST(KnList, LookupsMoveAndSort)
{
  TTestList list;
  AddNamed(list, {QStringLiteral("Peat"), QStringLiteral("clay"), QStringLiteral("Sand")});
  list.GetItem(2)->SetId(42);
  EXPECT_EQ(list.FindByName(QStringLiteral("CLAY")), list.GetItem(1));
  EXPECT_EQ(list.FindByName(QStringLiteral("Loam")), nullptr);
  EXPECT_EQ(list.FindById(42), list.GetItem(2));
  EXPECT_EQ(list.FindById(7), nullptr);
  // The current index is a position here, not a bond to an item: it points at clay now, and at
  // Sand after the move, yet stays 1 through both Move and Sort.
  list.SetCurrentIndex(1);
  // The target index counts in the finished list: Peat ends at index 2, behind the two others.
  list.Move(0, 2);
  EXPECT_EQ(Names(list), QStringList({"clay", "Sand", "Peat"}));
  // QString's less-than compares code units, so capitals come before small letters and clay ends
  // last.
  list.Sort([](const TKObject& a, const TKObject& b) { return a.Name() < b.Name(); });
  EXPECT_EQ(Names(list), QStringList({"Peat", "Sand", "clay"}));
  EXPECT_EQ(list.CurrentIndex(), 1);
}

TEST(KnList, NumberNames)
{
  // Lowest is the first positive number not in use, next is the highest number plus one; empty
  // names are skipped. For 1, 2, 4 that gives 3 and 5. The item's own name does not count as used:
  // with 1, 2, 3 and index 0 the lowest free number is 1 again.
  const struct
  {
    QStringList names;
    int index;
    const char* lowest;
    const char* next;
  } cases[] = {
    {{"1", "2", "4", ""}, 3, "3", "5"},
    {{"", "", ""}, 0, "1", "1"},
    // The item being numbered is Index itself, not the last item.
    {{"1", "2", "3"}, 0, "1", "4"},
    {{"3", "", "1"}, 1, "2", "4"},
  };
  for (const auto& c : cases)
  {
    TTestList lowest;
    AddNamed(lowest, c.names);
    lowest.AssignLowestFreeNumber(c.index);
    EXPECT_EQ(lowest.GetItem(c.index)->Name(), QString::fromLatin1(c.lowest)) << c.names.join(',').toStdString();
    // A second list is needed because the first call has already given the item a name.
    TTestList next;
    AddNamed(next, c.names);
    next.AssignNextNumber(c.index);
    EXPECT_EQ(next.GetItem(c.index)->Name(), QString::fromLatin1(c.next)) << c.names.join(',').toStdString();
  }
  TTestList bad;
  AddNamed(bad, {QStringLiteral("1"), QStringLiteral("Clay"), QString()});
  // Clay cannot be read as a number, so both calls raise, and the item to be numbered keeps its
  // empty name.
  EXPECT_THROW(bad.AssignLowestFreeNumber(2), EConvertError);
  EXPECT_THROW(bad.AssignNextNumber(2), EConvertError);
  EXPECT_EQ(bad.GetItem(2)->Name(), QString());
}

TEST(KnList, UniqueNames)
{
  enum Op
  {
    MakeUnique,
    SetUnique
  };
  // A trailing number in brackets is split off to find the base name, and the new number is the
  // highest one found for that base plus one. The proposal Sand (9) next to Sand and Sand (3)
  // becomes Sand (4), while Sand (7) in a list without any Sand is cut to plain Sand. Bases match
  // without regard to case but the item keeps its own spelling. An empty name borrows its base
  // from a neighbour: Clay gives Clay (1).
  const struct
  {
    QStringList names;
    int index;
    Op op;
    const char* proposed;
    const char* expected;
  } cases[] = {
    {{"Clay", "Clay (2)", "Clay"}, 2, MakeUnique, "", "Clay (3)"},
    {{"Soil", "soil (4)", "SOIL"}, 2, MakeUnique, "", "SOIL (5)"},
    {{"Soil", "soil (4)", "SOIL (5)"}, 2, SetUnique, "SOIL", "SOIL"},
    {{"Clay", "Peat"}, 1, SetUnique, "Sand (7)", "Sand"},
    {{"Sand", "Sand (3)", "x"}, 2, SetUnique, "Sand (9)", "Sand (4)"},
    {{"Unique", "Other"}, 0, MakeUnique, "", "Unique"},
    {{"Clay", ""}, 1, MakeUnique, "", "Clay (1)"},
    {{"", "Peat"}, 0, MakeUnique, "", "Peat (1)"},
    {{"Clay (2)", "Clay (2)"}, 1, MakeUnique, "", "Clay (3)"},
  };
  for (const auto& c : cases)
  {
    TTestList list;
    AddNamed(list, c.names);
    if (c.op == MakeUnique)
      list.MakeNameUnique(c.index);
    else
      list.SetUniqueName(c.index, QString::fromLatin1(c.proposed));
    EXPECT_EQ(list.GetItem(c.index)->Name(), QString::fromLatin1(c.expected))
      << c.names.join(',').toStdString() << " " << c.proposed;
  }
}

TEST(KnList, UniqueNamesStayUniqueWhateverNumbersTheOthersCarry)
{
  // Every item after the first is made unique in turn; no two names may then be equal.
  const struct
  {
    QStringList names;
    bool setUnique; // SetUniqueName with the base "B", else MakeNameUnique
  } cases[] = {
    {{"B (2147483647)", "B", "B"}, false},
    {{"b (2147483647)", "B (1)", "B", "B"}, false},
    {{"B (2147483647)", "B (2147483648)", "x", "y"}, true},
  };
  for (const auto& c : cases)
  {
    TTestList list;
    AddNamed(list, c.names);
    // Items are handled in order, so a later one has to avoid the names just given to the earlier
    // ones.
    for (int i = 1; i < list.Count(); ++i)
    {
      if (c.setUnique)
        list.SetUniqueName(i, QStringLiteral("B"));
      else
        list.MakeNameUnique(i);
    }
    // Compares every pair without regard to ASCII case, so b (1) and B (1) would count as a clash.
    for (int i = 0; i < list.Count(); ++i)
      for (int j = i + 1; j < list.Count(); ++j)
        EXPECT_FALSE(SameTextAscii(list.GetItem(i)->Name(), list.GetItem(j)->Name()))
          << c.names.join(',').toStdString() << ": " << list.GetItem(i)->Name().toStdString();
  }
}

TEST(KnList, EmptyNameOfALoneItemBecomesTheDefaultName)
{
  // With no other item to borrow a base name from, the name comes from the interface language, set
  // here for one pass of the loop.
  const struct
  {
    int language;
    const char* expected;
  } cases[] = {{LanguageEnglish, "New"}, {LanguageDutch, "Nieuw"}};
  for (const auto& c : cases)
  {
    TKTestLanguageScope language(c.language);
    TTestList list;
    AddNamed(list, {QString()});
    list.MakeNameUnique(0);
    EXPECT_EQ(list.GetItem(0)->Name(), QString::fromUtf8(c.expected));
  }
}

TEST(KnList, CountLineIsRightAlignedAndNeverTruncated)
{
  // The number is padded to five places; 100000 has six digits and makes the line longer instead
  // of losing one.
  EXPECT_EQ(FormatListCountLine(0), QStringLiteral("    0 = number of items"));
  EXPECT_EQ(FormatListCountLine(3), QStringLiteral("    3 = number of items"));
  EXPECT_EQ(FormatListCountLine(100000), QStringLiteral("100000 = number of items"));

  TTestList list;
  QStringList lines;
  int version = 1;
  list.SaveToStrings(lines, version);
  EXPECT_EQ(lines, QStringList({"    0 = number of items"}));
  list.LoadFromStrings(lines, version);
  EXPECT_EQ(list.Count(), 0);
}

TEST(KnList, BlockRoundTripAppendsAndNumbersTheNewItems)
{
  TTestList source;
  AddNamed(source, {QStringLiteral("Clay"), QStringLiteral("Peat"), QStringLiteral("Sand")});
  // Old content that must be gone after saving: SaveToStrings replaces the lines and does not
  // append to them.
  QStringList lines = {QStringLiteral("left over")};
  int version = 4;
  source.SaveToStrings(lines, version);
  EXPECT_EQ(lines, QStringList({"    3 = number of items", "Clay", "Peat", "Sand"}));

  TTestList target;
  AddNamed(target, {QStringLiteral("Old1"), QStringLiteral("Old2")});
  target.LoadFromStrings(lines, version);
  EXPECT_EQ(Names(target), QStringList({"Old1", "Old2", "Clay", "Peat", "Sand"}));
  // Ids count from 0 within the block that was read, not from the position in the list: Clay at
  // index 2 gets id 0. The items that were there before keep their id of -1.
  EXPECT_EQ(target.GetItem(0)->Id(), -1);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(target.GetItem(2 + i)->Id(), i);
  EXPECT_EQ(target.CurrentIndex(), 0);
}

TEST(KnList, ItemsWithEmptyOrControlCharacterNamesReadBack)
{
  // The empty name last: a bare empty last line would read as the end of the input.
  const QStringList names = {QStringLiteral("a\x03"), QStringLiteral(" Clay "), QString()};
  TTestList source;
  AddNamed(source, names);
  QStringList lines;
  int version = 1;
  source.SaveToStrings(lines, version);

  TTestList target;
  target.LoadFromStrings(lines, version);
  EXPECT_EQ(Names(target), names);
}

TEST(KnList, ReadUsesDotAndRestoresTheSeparatorOnEveryPath)
{
  // Plays a user whose separator is a comma. Read has to switch to the dot for the block, since
  // 1.5 is written with one, and then put the comma back whether it succeeds or raises.
  TKDecimalSeparatorGuard user(u',');
  TTestList list;
  list.Factory = [] { return std::make_unique<TNumberObject>(); };
  int version = 1;
  TKTextReader good = TKTextReader::FromText(QStringLiteral("  2 = number of items\r\nA\r\n1.5\r\nB\r\n-2.25\r\n"));
  list.Read(good, version);
  ASSERT_EQ(list.Count(), 2);
  // The cast is valid because this list's Factory creates TNumberObject items.
  EXPECT_EQ(static_cast<TNumberObject*>(list.GetItem(1))->Value, -2.25);
  EXPECT_EQ(static_cast<TNumberObject*>(list.GetItem(0))->SeparatorDuringRead, QChar(u'.'));
  EXPECT_EQ(DecimalSeparator(), QChar(u','));

  // A bad number inside an item fails the read; the half-read item is dropped.
  TKTextReader badNumber = TKTextReader::FromText(QStringLiteral("    2 = number of items\r\nC\r\n3\r\nD\r\nx\r\n"));
  EXPECT_THROW(list.Read(badNumber, version), EKError);
  // A and B come from the first read and C was complete before the failure, so all three stay; D
  // failed on its number line and never joined the list.
  EXPECT_EQ(Names(list), QStringList({"A", "B", "C"}));
  EXPECT_EQ(DecimalSeparator(), QChar(u','));

  // A count line that is no number is the reader's own error.
  TKTextReader badCount = TKTextReader::FromText(QStringLiteral("many = number of items\r\n"));
  EXPECT_THROW(list.Read(badCount, version), EInOutError);
  EXPECT_EQ(DecimalSeparator(), QChar(u','));
  EXPECT_EQ(list.Count(), 3);
}

TEST(KnList, TruncatedAndHostileBlocksFailClearlyAndKeepWhatWasRead)
{
  // The count line is a promise that the text may not keep. Reading fails at the first missing
  // item, so the count of 2000000000 ends after A, and whatever was read in full stays in the
  // list.
  const struct
  {
    const char* text;
    QStringList expectedNames;
  } cases[] = {
    {"    3 = number of items\r\nA\r\nB\r\n", {"A", "B"}},
    {"2000000000 = number of items\r\nA\r\n", {"A"}},
    {"    1 = number of items\r\n", {}},
    {"    1 = number of items", {}},
  };
  for (const auto& c : cases)
  {
    GLiveObjects = 0;
    TKDecimalSeparatorGuard user(u',');
    TTestList list;
    int version = 1;
    TKTextReader reader = TKTextReader::FromText(QString::fromLatin1(c.text));
    // Caught by hand instead of with EXPECT_THROW because the message is checked too; ADD_FAILURE
    // covers the case where nothing is thrown.
    try
    {
      list.Read(reader, version);
      ADD_FAILURE() << "a truncated block must fail: " << c.text;
    }
    catch (const EKError& e)
    {
      EXPECT_EQ(e.Message(), QStringLiteral("InputFile ReadError")) << c.text;
    }
    EXPECT_EQ(Names(list), c.expectedNames) << c.text;
    EXPECT_EQ(GLiveObjects, list.Count()) << c.text; // no default item left behind
    EXPECT_EQ(DecimalSeparator(), QChar(u',')) << c.text;
  }
  // A count of zero or below reads nothing.
  for (const char* text : {"    0 = number of items\r\n", "   -4 = number of items\r\nA\r\n"})
  {
    TTestList list;
    int version = 1;
    TKTextReader reader = TKTextReader::FromText(QString::fromLatin1(text));
    list.Read(reader, version);
    EXPECT_EQ(list.Count(), 0) << text;
  }
}

TEST(KnList, AChangeJournalNamesEachChangedNewAndRemovedItemOnceUntilTheListIsCleared)
{
  // Every change of which items the list holds, or of their order, takes a new layout stamp;
  // the journal runs on, naming the items that came (as changed) and those taken out.
  // Clearing the list ends it. A sort that finds the order as it is changes nothing.
  struct TLayoutChange
  {
    const char* Name;
    std::function<void(TTestList&)> Change;
    // Named as changed after C was renamed, by name; taken out, by name before the change.
    QStringList Changed;
    QStringList Removed;
    // True for the change that ends the journal; afterwards ChangeJournal must return 0 and both
    // item lists must be empty.
    bool Clears = false;
  };
  // C has been renamed to C2 before each change runs, which is why C2 is expected in most rows. An
  // item that was changed and then taken out moves from Changed to Removed. An item taken out and
  // put back appears in both. Moving or sorting gives a new layout stamp but names no item, as no
  // item itself changed.
  const TLayoutChange layoutChanges[] = {
    {"add", [](TTestList& l) { AddNamed(l, {QStringLiteral("F")}); }, {"C2", "F"}, {}},
    {"insert", [](TTestList& l) {
       auto item = std::make_unique<TCountedObject>();
       item->SetName(QStringLiteral("x"));
       l.Insert(1, std::move(item));
     },
     {"C2", "x"}, {}},
    {"delete", [](TTestList& l) { l.Delete(4); }, {"C2"}, {"E"}},
    {"remove", [](TTestList& l) { l.RemoveAndFree(l.GetItem(0)); }, {"C2"}, {"A"}},
    {"remove the changed item", [](TTestList& l) { l.RemoveAndFree(l.GetItem(2)); }, {}, {"C2"}},
    {"remove a changed item between two others", [](TTestList& l) {
       // Takes items out of the start, middle and end of the list of changes. C2 and E2 are noted,
       // then C2 goes; after A2 is added, E2 at index 3 goes as well, and B2 comes last. What
       // remains is A2, B2. The journal is also queried halfway, which must not disturb what
       // follows.
       l.GetItem(4)->SetName(QStringLiteral("E2"));
       l.RemoveAndFree(l.GetItem(2));
       (void)l.ChangedItems();
       l.GetItem(0)->SetName(QStringLiteral("A2"));
       l.RemoveAndFree(l.GetItem(3));
       l.GetItem(1)->SetName(QStringLiteral("B2"));
     },
     {"A2", "B2"}, {"C2", "E"}},
    {"take out and put back", [](TTestList& l) { l.Insert(0, l.Delete(3)); }, {"C2", "D"}, {"D"}},
    {"move", [](TTestList& l) { l.Move(0, 3); }, {"C2"}, {}},
    {"sort out of order", [](TTestList& l) { l.Sort([](const TKObject& a, const TKObject& b) { return a.Name() > b.Name(); }); },
     {"C2"}, {}},
    {"read", [](TTestList& l) {
       TKTextReader reader = TKTextReader::FromLines({"    1 = number of items", "G"});
       int version = 0;
       l.Read(reader, version);
     },
     {"C2", "G"}, {}},
    {"clear", [](TTestList& l) { l.FreeItems(); }, {}, {}, true},
  };
  for (const TLayoutChange& c : layoutChanges)
  {
    SCOPED_TRACE(c.Name);
    TTestList list;
    AddNamed(list, ABCDE);
    // Names are kept by address because a removed item may already have been freed when the
    // journal is read; its pointer then serves only as a key and must not be followed.
    QHash<const TKObject*, QString> nameBefore;
    for (int i = 0; i < list.Count(); ++i)
      nameBefore.insert(list.GetItem(i), list.GetItem(i)->Name());
    const uint64_t layout = list.LayoutStamp();
    const uint64_t journal = list.StartChangeJournal();
    // Zero is kept for having no journal, as the check after FreeItems relies on.
    EXPECT_NE(journal, 0u);
    list.GetItem(2)->SetName(QStringLiteral("C2"));
    // The map must follow the rename, so that a removed C is reported under the name C2.
    nameBefore[list.GetItem(2)] = QStringLiteral("C2");
    c.Change(list);
    EXPECT_NE(list.LayoutStamp(), layout);
    EXPECT_EQ(list.ChangeJournal(), c.Clears ? 0u : journal);
    QStringList changed;
    for (const TKObject* item : list.ChangedItems())
      changed << item->Name();
    EXPECT_EQ(changed, c.Changed);
    QStringList removed;
    // Removed items are listed in the order they were taken out, and only their addresses are
    // looked up here.
    for (const TKObject* item : list.RemovedItems())
      removed << nameBefore.value(item);
    EXPECT_EQ(removed, c.Removed);
    // An item changed after the journal ended is named by no journal.
    if (c.Clears)
    {
      AddNamed(list, {QStringLiteral("Z")});
      list.GetItem(0)->SetName(QStringLiteral("Z2"));
      EXPECT_TRUE(list.ChangedItems().empty());
    }
  }

  TTestList list;
  AddNamed(list, ABCDE);
  const uint64_t layout = list.LayoutStamp();
  const uint64_t journal = list.StartChangeJournal();
  // ABCDE is already in this order, so the sort must keep the layout stamp.
  list.Sort([](const TKObject& a, const TKObject& b) { return a.Name() < b.Name(); });
  list.GetItem(3)->SetName(QStringLiteral("D2"));
  // A new id counts as a change just like a new name. The Assign after it touches item 3 a second
  // time, which must not list it again.
  list.GetItem(1)->SetId(7);
  list.GetItem(3)->Assign(*list.GetItem(0));
  EXPECT_EQ(list.LayoutStamp(), layout);
  EXPECT_EQ(list.ChangeJournal(), journal);
  // The order is that of the first change: item 3 was renamed before item 1 got its id.
  EXPECT_EQ(list.ChangedItems(), (std::vector<const TKObject*>{list.GetItem(3), list.GetItem(1)}));
  // An item taken out tells the list nothing more; a new journal starts empty.
  std::unique_ptr<TKObject> taken = list.Delete(4);
  const uint64_t next = list.StartChangeJournal();
  EXPECT_GT(next, journal);
  // The item lives on in taken, but it must no longer report to the list that gave it up.
  taken->SetName(QStringLiteral("gone"));
  EXPECT_TRUE(list.ChangedItems().empty());
  // Shows that the new journal does record, so the empty result just before was not simply a
  // journal that had stopped.
  list.GetItem(0)->SetName(QStringLiteral("A2"));
  EXPECT_EQ(list.ChangedItems(), std::vector<const TKObject*>{list.GetItem(0)});
}
