#include "KnList.h"

#include "KnFormatSettings.h"
#include "KnStrings.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <algorithm>
#include <limits>
#include <set>

TKList::TKList() = default;

TKList::~TKList() = default;

uint64_t TKList::StartChangeJournal()
{
  FChangedItems.clear();
  FChangedHoles = 0;
  FRemovedItems.clear();
  FJournal = NextChangeStamp();
  return FJournal;
}

void TKList::LayoutChanged()
{
  FLayoutStamp = NextChangeStamp();
}

void TKList::ItemsCleared()
{
  LayoutChanged();
  FJournal = 0;
  FChangedItems.clear();
  FChangedHoles = 0;
  FRemovedItems.clear();
}

void TKList::NoteItemAdded(TKObject& Item)
{
  LayoutChanged();
  NoteItemChange(Item);
}

void TKList::NoteItemRemoved(TKObject& Item)
{
  LayoutChanged();
  if (FJournal == 0)
    return;
  // The journal names only items in the list: a changed item that goes leaves its names.
  if (Item.FJournalMark == FJournal)
  {
    FChangedItems[Item.FJournalPlace] = nullptr;
    ++FChangedHoles;
  }
  FRemovedItems.push_back(&Item);
}

const std::vector<const TKObject*>& TKList::ChangedItems() const
{
  if (FChangedHoles > 0)
  {
    std::erase(FChangedItems, nullptr);
    FChangedHoles = 0;
    for (size_t i = 0; i < FChangedItems.size(); ++i)
      const_cast<TKObject*>(FChangedItems[i])->FJournalPlace = i;
  }
  return FChangedItems;
}

void TKList::NoteItemChange(TKObject& Item)
{
  if (FJournal == 0 || Item.FJournalMark == FJournal)
    return;
  Item.FJournalMark = FJournal;
  Item.FJournalPlace = FChangedItems.size();
  FChangedItems.push_back(&Item);
}

void TKList::CheckIndex(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

TKObject* TKList::GetItem(int Index) const
{
  CheckIndex(Index);
  return FItems[size_t(Index)].get();
}

int TKList::Add(std::unique_ptr<TKObject> Item)
{
  if (!Item)
    throw EListError(QStringLiteral("A list item cannot be null"));
  Item->FOwner = this;
  FItems.push_back(std::move(Item));
  NoteItemAdded(*FItems.back());
  return Count() - 1;
}

void TKList::Insert(int Index, std::unique_ptr<TKObject> Item)
{
  if (!Item)
    throw EListError(QStringLiteral("A list item cannot be null"));
  if (Index < 0 || Index > Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  if (FCurrentIndex != -1 && FCurrentIndex >= Index)
    ++FCurrentIndex;
  Item->FOwner = this;
  NoteItemAdded(*Item);
  FItems.insert(FItems.begin() + Index, std::move(Item));
}

std::unique_ptr<TKObject> TKList::Remove(const TKObject* Item)
{
  const int index = IndexOf(Item);
  if (index < 0)
    return nullptr;
  return Delete(index);
}

void TKList::RemoveAndFree(const TKObject* Item)
{
  Remove(Item); // the item handed back is freed here
}

void TKList::FreeItems()
{
  // Every item goes: the journal is over before the first.
  ItemsCleared();
  // By position from the last item: looking each item up again would make freeing a long
  // list quadratic. Delete keeps the current-index rules of a removal.
  for (int i = Count() - 1; i >= 0; --i)
    Delete(i); // the item handed back is freed here
  Clear();
}

void TKList::FreeWithItems(std::unique_ptr<TKList>& List)
{
  if (!List)
    return;
  List->FreeItems();
  List.reset();
}

int TKList::IndexOf(const TKObject* Item) const
{
  if (!Item)
    return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Item)
      return int(i);
  return -1;
}

TKObject* TKList::FindById(int Id) const
{
  for (const auto& item : FItems)
    if (item->Id() == Id)
      return item.get();
  return nullptr;
}

void TKList::Move(int CurIndex, int NewIndex)
{
  if (CurIndex == NewIndex)
    return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  LayoutChanged();
  std::unique_ptr<TKObject> item = std::move(FItems[size_t(CurIndex)]);
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, std::move(item));
}

void TKList::Sort(const std::function<bool(const TKObject&, const TKObject&)>& Less)
{
  const auto less = [&Less](const std::unique_ptr<TKObject>& a, const std::unique_ptr<TKObject>& b)
  { return Less(*a, *b); };
  // A list in order already keeps its items where they stand.
  if (std::is_sorted(FItems.begin(), FItems.end(), less))
    return;
  LayoutChanged();
  std::stable_sort(FItems.begin(), FItems.end(), less);
}

void TKList::Clear()
{
  ItemsCleared();
  FItems.clear();
}

std::unique_ptr<TKObject> TKList::CreateItem() const
{
  return nullptr;
}

void TKList::AssignNextNumber(int Index)
{
  TKObject* target = GetItem(Index);
  int highest = 0;
  for (const auto& item : FItems)
    if (!item->Name().isEmpty())
      highest = std::max(highest, StrToIntStrict(item->Name()));
  if (highest == std::numeric_limits<int>::max())
    throw EListError(QStringLiteral("No number above %1 is left for a name").arg(highest));
  target->SetName(QString::number(highest + 1));
}

void TKList::AssignLowestFreeNumber(int Index)
{
  TKObject* target = GetItem(Index);
  // The item being numbered is Index itself, wherever it stands in the list.
  std::set<int> used;
  for (int i = 0; i < Count(); ++i)
    if (i != Index && !FItems[size_t(i)]->Name().isEmpty())
      used.insert(StrToIntStrict(FItems[size_t(i)]->Name()));
  int candidate = 1;
  while (used.count(candidate) != 0)
    ++candidate;
  target->SetName(QString::number(candidate));
}

void TKList::MakeNameUnique(int Index)
{
  TKObject* target = GetItem(Index);
  if (target->Name().isEmpty())
  {
    if (Index > 0)
      target->SetName(FItems[size_t(Index - 1)]->Name());
    else if (Index + 1 < Count())
      target->SetName(FItems[size_t(Index + 1)]->Name());
    else
      target->SetName(LangText(SNew));
  }
  const QString unique = SuffixedName(Index, RemoveNameSuffix(target->Name()), true);
  if (!unique.isEmpty())
    target->SetName(unique);
}

void TKList::SetUniqueName(int Index, const QString& Name)
{
  TKObject* target = GetItem(Index);
  const QString base = RemoveNameSuffix(Name);
  const QString unique = SuffixedName(Index, base, false);
  target->SetName(unique.isEmpty() ? base : unique);
}

QString TKList::SuffixedName(int Index, const QString& Base, bool IgnoreCase) const
{
  const auto same = [IgnoreCase](const QString& a, const QString& b)
  { return IgnoreCase ? SameTextAscii(a, b) : a == b; };
  int highest = -1;
  for (int i = 0; i < Count(); ++i)
  {
    const QString& other = FItems[size_t(i)]->Name();
    if (i != Index && same(RemoveNameSuffix(other), Base))
      highest = std::max(highest, GetNameSuffixNumber(other));
  }
  if (highest == -1)
    return QString();
  const auto suffixed = [&Base](qint64 number)
  { return Base + QStringLiteral(" (") + QString::number(number) + u')'; };
  if (highest < std::numeric_limits<int>::max())
    return suffixed(qint64(highest) + 1);
  // One more than the largest suffix is no suffix any more, so it could equal a name the
  // others already carry: take the lowest number no other item uses. Among Count items one
  // of 1..Count is always free.
  for (qint64 number = 1;; ++number)
  {
    const QString candidate = suffixed(number);
    bool used = false;
    for (int i = 0; i < Count() && !used; ++i)
      used = i != Index && same(FItems[size_t(i)]->Name(), candidate);
    if (!used)
      return candidate;
  }
}

TKObject* TKList::FindByName(const QString& Name) const
{
  for (const auto& item : FItems)
    if (SameTextAscii(item->Name(), Name))
      return item.get();
  return nullptr;
}

void TKList::DeleteCurrent()
{
  if (FCurrentIndex >= 0 && FCurrentIndex < Count())
  {
    Delete(FCurrentIndex); // the item handed back is freed here
    FCurrentIndex = -1;
  }
}

std::unique_ptr<TKObject> TKList::Delete(int Index)
{
  CheckIndex(Index);
  if (Index == FCurrentIndex)
    FCurrentIndex = -1;
  else if (FCurrentIndex != -1 && Index < FCurrentIndex)
    --FCurrentIndex;
  NoteItemRemoved(*FItems[size_t(Index)]);
  std::unique_ptr<TKObject> item = std::move(FItems[size_t(Index)]);
  FItems.erase(FItems.begin() + Index);
  item->FOwner = nullptr;
  item->FJournalMark = 0;
  return item;
}

void TKList::Read(TKTextReader& F, int& Version)
{
  // Items read their numbers with '.'; the user's separator comes back on every path.
  TKDecimalSeparatorGuard separatorGuard(u'.');
  const int count = F.ReadInteger();
  F.SkipLine();
  // Items are made one at a time as their text arrives, so a hostile count allocates nothing.
  for (int position = 0; position < count; ++position)
  {
    if (F.Eof())
      throw EKError(EnglishText(SInputFileReadError));
    const int countBefore = Count();
    AddNew(-1);
    if (Count() != countBefore + 1)
      throw EListError(QStringLiteral("The list made no new item to read into"));
    TKObject* item = FItems.back().get();
    try
    {
      ReadObjectChecked(*item, F, Version);
    }
    catch (...)
    {
      // The item that could not be read is not left behind with its defaults.
      NoteItemRemoved(*item);
      FItems.pop_back();
      throw;
    }
    item->SetId(position);
  }
}

void TKList::Write(TKTextWriter& F, int Version)
{
  F.WriteLine(FormatListCountLine(Count()));
  for (const auto& item : FItems)
    WriteObjectChecked(*item, F, Version);
}

void TKList::SaveToStrings(QStringList& Strings, int& Version)
{
  Strings.clear();
  TKTextWriter writer;
  Write(writer, Version);
  Strings = writer.Lines();
}

void TKList::LoadFromStrings(QStringList& Strings, int& Version)
{
  TKTextReader reader = TKTextReader::FromLines(Strings);
  Read(reader, Version);
}

QString FormatListCountLine(int Count)
{
  return QString::number(Count).rightJustified(5, u' ') + QStringLiteral(" = number of items");
}
