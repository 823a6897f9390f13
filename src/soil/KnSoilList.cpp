/*
 * Keeps the project's soils in order, owned by the list, and changes them through a few paths:
 * checked adding, unchecked appending, copying and block reading. Names are the lookup key, found
 * by a linear search, yet Append and the copying methods let names repeat, so a lookup settles on
 * the first match. Clipboard text enters through LoadFromStrings, which strips the start tag
 * before Read takes the rest. The definition pointer is borrowed: whoever sets it must keep it
 * alive while the list and its soils use it.
 */
#include "KnSoilList.h"

#include "KnGlobalConstants.h"
#include "KnStressCurveList.h"
#include "KnStrings.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <algorithm>

namespace
{

std::unique_ptr<TKSoilList> GSoilList;

constexpr TColor White = 0xFFFFFF;

std::unique_ptr<TKSoil> AsSoil(std::unique_ptr<TKObject> item)
{
  // The type test comes before release(), so on a throw the unique_ptr still owns the item and
  // frees it. A null item passes through as null.
  if (item && !dynamic_cast<TKSoil*>(item.get()))
    throw ESoilListError(QStringLiteral("Invalid class typecast: the item is not a soil"));
  return std::unique_ptr<TKSoil>(static_cast<TKSoil*>(item.release()));
}

} // namespace

TKSoilList::TKSoilList() = default;

TKSoilList::~TKSoilList() = default;

std::unique_ptr<TKObject> TKSoilList::CreateItem() const
{
  return std::make_unique<TKSoil>();
}

int TKSoilList::AddNew(int SourceIndex)
{
  if (SourceIndex == -1)
    Append(std::make_unique<TKSoil>());
  else if (const TKSoil* source = GetSoil(SourceIndex))
    Append(std::make_unique<TKSoil>(source));
  TKSoil* soil = GetSoil(Count() - 1);
  // Count() has already grown here: in a list of three soils the new one sits at index 3 and gets
  // the default colour for 4.
  soil->SetColor(GetDefaultColor(Count()));
  soil->SetSoilDefinition(FSoilDefinition);
  return Count() - 1;
}

void TKSoilList::InsertNew(int Index)
{
  if (const TKSoil* source = GetSoil(Index))
  {
    auto copy = std::make_unique<TKSoil>(source);
    // The plain pointer is taken before the move, because copy is null once Insert has been handed
    // the soil.
    TKSoil* soil = copy.get();
    Insert(Index, std::move(copy));
    soil->SetColor(GetDefaultColor(Count()));
  }
}

void TKSoilList::Read(TKTextReader& F, int& Version)
{
  // Read aside first: a bad block raises without costing the list its soils.
  TKSoilList fresh;
  fresh.FSoilDefinition = FSoilDefinition;
  // The qualified call runs the base reader; fresh.Read would enter this override again and
  // recurse without end.
  fresh.TKList::Read(F, Version);
  FreeItems();
  // Taken from the back, where taking costs nothing, then added in their order.
  std::vector<std::unique_ptr<TKObject>> read;
  read.reserve(static_cast<size_t>(fresh.Count()));
  while (fresh.Count() > 0)
    read.push_back(fresh.Delete(fresh.Count() - 1));
  // For a block of soils A, B, C the vector holds C, B, A, so walking it backwards restores A, B,
  // C.
  for (auto it = read.rbegin(); it != read.rend(); ++it)
    Add(std::move(*it));
}

void TKSoilList::Write(TKTextWriter& F, int Version)
{
  F.WriteLine(SoilCollectionStartTag);
  TKList::Write(F, Version);
  F.WriteLine(SoilCollectionEndTag);
}

void TKSoilList::LoadFromStrings(QStringList& Strings, int& Version)
{
  if (Strings.isEmpty())
    return;
  // Clipboard text may arrive as one string, or split at LF with the CR still attached.
  QStringList lines;
  for (const QString& text : std::as_const(Strings))
  {
    if (text.contains(u'\r') || text.contains(u'\n'))
    {
      // A text that splits into nothing still counts as one empty line, so no line is lost from
      // the block.
      const QStringList parts = SplitTextLines(text);
      lines.append(parts.isEmpty() ? QStringList{QString()} : parts);
    }
    else
      lines.append(text);
  }
  if (lines.isEmpty() || lines.first() != SoilCollectionStartTag)
  {
    Strings.clear();
    return;
  }
  // Read expects the text after the start tag. The caller's Strings ends up holding these split
  // lines without the tag.
  lines.removeFirst();
  Strings = lines;
  // The block carries no version of its own and only this program writes it: read it as
  // current data, so a copy and paste never changes a value.
  int readVersion = std::max(Version, SoilTextCurrentVersion);
  // Read gets the local readVersion by reference, so the caller's Version stays as it was. A
  // Version of 1000, for example, is raised to 9999 for this block.
  TKTextReader reader = TKTextReader::FromLines(Strings, QStringLiteral("[SOIL COLLECTION]"));
  Read(reader, readVersion);
}

TKSoil* TKSoilList::GetSoil(int Index) const
{
  TKObject* item = GetItem(Index);
  auto* soil = dynamic_cast<TKSoil*>(item);
  if (item && !soil)
    throw ESoilListError(QStringLiteral("Invalid class typecast: item %1 is not a soil").arg(Index));
  return soil;
}

int TKSoilList::IndexOfName(const QString& Name) const
{
  // Without this guard an empty name would match the first soil that has no name.
  if (Name.isEmpty())
    return -1;
  for (int i = 0; i < Count(); ++i)
    if (CompareTextAscii(GetItem(i)->Name(), Name) == 0)
      return i;
  return -1;
}

TKSoil* TKSoilList::FindSoil(const QString& Name) const
{
  const int index = IndexOfName(Name);
  return index < 0 ? nullptr : GetSoil(index);
}

bool TKSoilList::AddSoil(std::unique_ptr<TKSoil>& Soil)
{
  if (!Soil)
    throw ESoilListError(QStringLiteral("No soil to add"));
  if (TrimText(Soil->Name()).isEmpty())
    throw ESoilListError(QStringLiteral("Soil has no name"));
  // Set before the duplicate test, so a refused soil carries the list's definition too.
  // EnsureDefaultSoil relies on this when it appends the refused default material.
  Soil->SetSoilDefinition(FSoilDefinition);
  if (IndexOfName(Soil->Name()) >= 0)
    return false;
  Append(std::move(Soil));
  return true;
}

int TKSoilList::Append(std::unique_ptr<TKSoil> Soil)
{
  return Add(std::move(Soil));
}

void TKSoilList::SetDefinition(const TKSoilDefinition* Definition)
{
  FSoilDefinition = Definition;
  for (int i = 0; i < Count(); ++i)
    GetSoil(i)->SetSoilDefinition(Definition);
}

QString TKSoilList::DefaultSoilName()
{
  return LangText(SUndetermined);
}

void TKSoilList::EnsureDefaultSoil()
{
  const QString name = DefaultSoilName();
  // Taking the found soil out and adding it again is what moves it to the end: Sand, Undetermined,
  // Clay becomes Sand, Clay, Undetermined. A soil that was already there keeps its GamDry and
  // GamWet; only its colour is reset.
  const int position = IndexOfName(name);
  std::unique_ptr<TKSoil> soil;
  if (position < 0)
  {
    soil = std::make_unique<TKSoil>();
    soil->SetSoilDefinition(FSoilDefinition);
    soil->SetName(name);
    soil->SetGamDry(0.01);
    soil->SetGamWet(0.02);
  }
  else
    soil = AsSoil(Delete(position));
  soil->SetColor(White);
  // A second soil of the default name (appended unchecked) makes AddSoil refuse; the default
  // material still goes to the end rather than being lost.
  if (!AddSoil(soil))
    Append(std::move(soil));
}

void TKSoilList::MarkUsedStressCurves(TKStressCurveList& Curves) const
{
  // Clearing first drops the marks of curves that no soil names any longer.
  Curves.SetUsed(false);
  for (int i = 0; i < Count(); ++i)
  {
    const QString& tableName = GetSoil(i)->StressTableName();
    if (tableName.isEmpty())
      continue;
    // A table name without a matching curve gives null here and is passed over.
    if (auto* curve = dynamic_cast<TKStressCurve*>(Curves.FindByName(tableName)))
      curve->SetUsed(true);
  }
}

int TKSoilList::CompareSoilNames(const TKSoil& A, const TKSoil& B)
{
  return CompareTextAscii(A.Name(), B.Name());
}

void TKSoilList::SortByName()
{
  // The test must be strictly "less than", so equal names give false both ways, as a sort needs.
  // Sorting can move the default material away from the end; EnsureDefaultSoil puts it back.
  Sort([](const TKObject& a, const TKObject& b) { return CompareTextAscii(a.Name(), b.Name()) < 0; });
}

// --- The program-wide list ----------------------------------------------------------------------

TKSoilList& GlobalSoilList()
{
  return RequireGlobal(GSoilList, "GlobalSoilList");
}

void CreateGlobalSoilList()
{
  GSoilList = std::make_unique<TKSoilList>();
}

void FreeGlobalSoilList()
{
  // The items are freed while GSoilList is still set, so GlobalSoilList still answers during that
  // time; reset() clears the pointer before it deletes the list.
  if (GSoilList)
    GSoilList->FreeItems();
  GSoilList.reset();
}
