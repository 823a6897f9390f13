#pragma once
// The owning list of named objects: current-index rules, numbering and unique names, and
// the list text block ("%5d = number of items" followed by the items' own blocks).
//
// A list can keep a change journal: once started, it names each item that changed or came into
// the list since (an item tells its list through TKObject::Changed), once each, and each item
// taken out, so that a holder that noted the items when it started the journal finds what
// changed without looking at every item. A new order changes nothing the journal names;
// clearing the list ends it.
//
// The list owns its items (std::unique_ptr): Delete and Remove hand the item back to the
// caller, who frees it by dropping it; FreeItems, RemoveAndFree and DeleteCurrent free
// items; the destructor frees whatever is still in the list.

#include "KnErrors.h"
#include "KnObject.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// An index outside the list, or a list operation that cannot be carried out.
LITHOVA_DECLARE_ERROR(EListError, EKError);

class TKList
{
public:
  TKList();
  virtual ~TKList();

  TKList(const TKList&) = delete;
  TKList& operator=(const TKList&) = delete;

  // --- The plain list -----------------------------------------------------------------------
  int Count() const { return int(FItems.size()); }
  // The item at Index (0-based); raises EListError outside 0..Count-1.
  TKObject* GetItem(int Index) const;
  // Appends Item (not null); returns its index.
  int Add(std::unique_ptr<TKObject> Item);
  // When CurrentIndex is not -1 and CurrentIndex >= Index, CurrentIndex grows by one; then
  // inserts Item at Index (0..Count, else EListError).
  void Insert(int Index, std::unique_ptr<TKObject> Item);
  // Takes Item out of the list and hands it back; the current index moves as with Delete.
  // Null when Item is not in the list (nothing changes then).
  std::unique_ptr<TKObject> Remove(const TKObject* Item);
  // Remove, then frees the item.
  void RemoveAndFree(const TKObject* Item);
  // RemoveAndFree of every item from the last to the first, then Clear.
  void FreeItems();
  void ClearItems() { FreeItems(); }
  // Nothing for a null list; else FreeItems, then frees the list.
  static void FreeWithItems(std::unique_ptr<TKList>& List);
  // Position of Item, -1 when absent.
  int IndexOf(const TKObject* Item) const;
  // The first item whose Id equals Id, else null.
  TKObject* FindById(int Id) const;
  // Moves the item at CurIndex to NewIndex (the items between shift); CurrentIndex stays.
  void Move(int CurIndex, int NewIndex);
  // Sorts the items with Less (stable); CurrentIndex stays.
  void Sort(const std::function<bool(const TKObject&, const TKObject&)>& Less);
  // Frees every item; CurrentIndex stays.
  virtual void Clear();

  // The selected item; -1 = none. 0 after construction.
  int CurrentIndex() const { return FCurrentIndex; }
  void SetCurrentIndex(int Value) { FCurrentIndex = Value; }

  // --- Items made by the list ---------------------------------------------------------------
  // A new item with its defaults (the list's item class); null in the base list.
  virtual std::unique_ptr<TKObject> CreateItem() const;

  // --- Numbering and names ------------------------------------------------------------------
  // Names item Index with one more than the highest number used as a name.
  virtual void AssignNextNumber(int Index);
  // Names item Index with the lowest positive number no other item uses as its name.
  virtual void AssignLowestFreeNumber(int Index);
  // Makes the name of item Index unique with a " (n)" suffix (ASCII case ignored).
  virtual void MakeNameUnique(int Index);
  // Gives item Index the proposed name, made unique with a " (n)" suffix (case-sensitive).
  virtual void SetUniqueName(int Index, const QString& Name);
  // The first item whose name equals Name ignoring ASCII case; null when none.
  virtual TKObject* FindByName(const QString& Name) const;

  // Appends a new item: with its defaults when SourceIndex is -1, else a copy of item
  // SourceIndex. Returns the index of the appended item.
  virtual int AddNew(int SourceIndex) = 0;
  // Inserts a copy of item Index at Index.
  virtual void InsertNew(int Index) = 0;
  // When 0 <= CurrentIndex < Count: frees the current item and CurrentIndex := -1.
  virtual void DeleteCurrent();
  // When Index = CurrentIndex, CurrentIndex := -1; when CurrentIndex is not -1 and Index <
  // CurrentIndex, CurrentIndex shrinks by one. Takes the entry at Index out of the list and
  // hands the item back. EListError outside 0..Count-1 (nothing changes then).
  virtual std::unique_ptr<TKObject> Delete(int Index);

  // --- Change journal -----------------------------------------------------------------------
  // A stamp taken whenever the items the list holds, or their order, change (never 0): while
  // it stays the same, every item stands where it stood.
  uint64_t LayoutStamp() const { return FLayoutStamp; }
  // Ends any journal and starts a new one, naming no item yet; returns its stamp (never 0).
  uint64_t StartChangeJournal();
  // The stamp of the running journal; 0 when none runs (never started, or ended by clearing
  // the list).
  uint64_t ChangeJournal() const { return FJournal; }
  // The items in the list that changed or came into it since the running journal started, each
  // once, in the order of their first change; empty when no journal runs.
  const std::vector<const TKObject*>& ChangedItems() const;
  // The items taken out of the list since the running journal started, in that order (one
  // taken out twice is named twice). They may be freed since: their addresses are for looking
  // up what a holder noted of them, never to be read through.
  const std::vector<const TKObject*>& RemovedItems() const { return FRemovedItems; }

  // --- Text block ---------------------------------------------------------------------------
  // Reads a list block and appends its items (the list is never cleared); the new items get
  // Id 0, 1, 2 ... Numbers are read with '.' as decimal separator. Input that ends before
  // the count is reached raises "InputFile ReadError"; the items read before stay.
  virtual void Read(TKTextReader& F, int& Version);
  // Writes the count line, then each item's block.
  virtual void Write(TKTextWriter& F, int Version);
  // The list block, one line per string (Strings is cleared first).
  virtual void SaveToStrings(QStringList& Strings, int& Version);
  // Reads a list block from Strings and appends its items.
  virtual void LoadFromStrings(QStringList& Strings, int& Version);

protected:
  // The owned items, for descendants that need the whole vector.
  const std::vector<std::unique_ptr<TKObject>>& Items() const { return FItems; }

private:
  friend class TKObject;
  void CheckIndex(int Index) const;
  // The items or their order change: a new layout stamp.
  void LayoutChanged();
  // Every item goes: the journal is over.
  void ItemsCleared();
  // Item came into the list, or is about to be taken out of it: the journal names it.
  void NoteItemAdded(TKObject& Item);
  void NoteItemRemoved(TKObject& Item);
  void NoteItemChange(TKObject& Item);
  // Base + " (n)" for item Index, n one more than the highest suffix number of the other
  // names sharing Base (letter case ignored when IgnoreCase); empty when no other name
  // shares Base. The name given never equals another item's name.
  QString SuffixedName(int Index, const QString& Base, bool IgnoreCase) const;

  std::vector<std::unique_ptr<TKObject>> FItems;
  int FCurrentIndex = 0;
  uint64_t FLayoutStamp = NextChangeStamp();
  uint64_t FJournal = 0;
  // A changed item taken out leaves a hole here (null), closed when the items are next asked
  // for: taking out many items stays linear.
  mutable std::vector<const TKObject*> FChangedItems;
  mutable size_t FChangedHoles = 0;
  std::vector<const TKObject*> FRemovedItems;
};

// The count line of a list block: the count right-aligned in five characters (wider when
// needed) followed by " = number of items".
QString FormatListCountLine(int Count);
