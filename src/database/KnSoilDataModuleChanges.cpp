// Working out a change set: what a save writes, from the soils the last save or read noted and
// what the list's journal says changed since, or by matching every soil with every material
// when the note no longer tells. Both ways give the same change set; nothing here reads the
// database or changes a list.

#include "KnSoilDataModule.h"
#include "KnSoilDataModuleChangeSet.h"

#include "KnParameters.h"
#include "KnSoil.h"
#include "KnSoilList.h"
#include "KnStressCurve.h"
#include "KnStressCurveList.h"
#include "KnUtils.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace
{

// The soil at Index, without the checked cast: every item of a soil list is a soil.
const TKSoil* SoilAt(const TKSoilList& soilList, int index)
{
  return static_cast<const TKSoil*>(soilList.GetItem(index));
}

bool SameTables(const std::vector<std::pair<int, QString>>& saved, const std::vector<TKBaselineTable>& tables)
{
  if (saved.size() != tables.size())
    return false;
  for (size_t t = 0; t < tables.size(); ++t)
    if (saved[t].first != tables[t].Number || saved[t].second != tables[t].Name)
      return false;
  return true;
}

bool SameCurveNames(const std::vector<QString>& saved, const TKStressCurveList& curves)
{
  if (saved.size() != static_cast<size_t>(curves.Count()))
    return false;
  for (int i = 0; i < curves.Count(); ++i)
    if (saved[static_cast<size_t>(i)] != curves.GetCurve(i)->Name())
      return false;
  return true;
}


// What changed in place since the last save: the soils that changed, in list order, with their
// entries in the note (NoEntry: new to it), and of them those renamed, whose materials take
// their new names.
struct TKInPlaceChanges
{
  std::vector<const TKSoil*> Changed;
  std::vector<size_t> Entries;
  std::vector<const TKSoil*> Renamed;
  // Soils new to the note, each a new material, in list order (also in Changed) with their
  // places in the list; the materials of the noted soils that left the list, and the entries of
  // every soil that left.
  std::vector<const TKSoil*> Added;
  std::vector<int> AddedAt;
  std::vector<int> Deleted;
  std::vector<size_t> Gone;
  // Soils came or went since they were noted.
  bool ItemsChanged = false;
};

// The places in the list of Soils: looked up one by one when they are few, else through one
// pass over the list.
std::vector<int> PlacesOf(const TKSoilList& soilList, const std::vector<const TKSoil*>& soils)
{
  std::vector<int> places;
  places.reserve(soils.size());
  if (soils.size() <= 16)
  {
    for (const TKSoil* soil : soils)
      places.push_back(soilList.IndexOf(soil));
    return places;
  }
  std::unordered_map<const TKObject*, int> placeOf;
  placeOf.reserve(static_cast<size_t>(soilList.Count()));
  for (int i = 0; i < soilList.Count(); ++i)
    placeOf.emplace(soilList.GetItem(i), i);
  for (const TKSoil* soil : soils)
    places.push_back(placeOf.at(soil));
  return places;
}

// The noted soils that may have changed, the soils new to the note and the entries of those
// that went: from the journal while it runs, else from every soil of the list. Nothing when a
// soil stands in the list twice.
bool NotedSoilsNow(const TKSavedSoils& saved, const TKSoilList& soilList,
  std::vector<std::pair<size_t, const TKSoil*>>& noted, std::vector<const TKSoil*>& fresh, std::vector<size_t>& gone)
{
  if (const std::optional<TKJournalledSoils> journalled = JournalledSoils(saved, soilList))
  {
    for (const auto& [entry, item] : journalled->Noted)
      noted.emplace_back(entry, static_cast<const TKSoil*>(item));
    for (const TKObject* item : journalled->New)
      fresh.push_back(static_cast<const TKSoil*>(item));
    gone = journalled->Gone;
    return true;
  }
  // The noted soils that stay are found through the note, in whatever order they now stand
  // (the order of the list is not stored); the others went.
  std::vector<char> seen(saved.Soils.size(), 0);
  for (int i = 0; i < soilList.Count(); ++i)
  {
    const TKSoil* soil = SoilAt(soilList, i);
    const auto found = saved.EntryOf.find(soil);
    // A new soil may sit where a freed one sat: its identity tells them apart.
    if (found == saved.EntryOf.end() || saved.Soils[found->second].Identity != soil->Identity())
    {
      fresh.push_back(soil);
      continue;
    }
    if (seen[found->second])
      return false;
    seen[found->second] = 1;
    noted.emplace_back(found->second, soil);
  }
  for (size_t k = 0; k < saved.Soils.size(); ++k)
    if (!seen[k] && saved.Soils[k].Identity != 0)
      gone.push_back(k);
  return true;
}

// The soils that changed since the last save, when the noted soils kept their materials:
// soils may have moved, gone and new ones come, each new one without a material number (or
// with the number of a soil that went, whose material it then keeps), the curves untouched.
// Nothing when anything else changed, and the save must match soils to materials in full.
// While the journal runs only the soils it names are looked at; else every soil, only at its
// identity, stamps and Id and, when it changed, its name.
std::optional<TKInPlaceChanges> ChangesInPlace(const TKSoilDataBaseline& baseline, const TKSoilList& soilList,
  const TKStressCurveList& curves)
{
  const TKSavedSoils& saved = baseline.Saved;
  if (!baseline.SoilsKnown || !baseline.TablesKnown || !SavedStateApplies(saved, soilList) || !saved.LinksKnown ||
      !saved.OneToOne || saved.Items.size() != saved.Soils.size() || baseline.Materials.size() != saved.LiveCount())
    return std::nullopt;
  const size_t curveCount = static_cast<size_t>(curves.Count());
  if (saved.CurveItems.size() != curveCount || saved.Curves.size() != curveCount ||
      !SameTables(saved.Tables, baseline.Tables) || !SameCurveNames(saved.CurveNames, curves))
    return std::nullopt;
  for (size_t i = 0; i < curveCount; ++i)
  {
    const TKStressCurve* curve = curves.GetCurve(static_cast<int>(i));
    if (curves.GetItem(static_cast<int>(i)) != saved.CurveItems[i] ||
        saved.Curves[i] != std::make_pair(curve->Identity(), curve->Revision()))
      return std::nullopt;
  }
  std::vector<std::pair<size_t, const TKSoil*>> noted;
  std::vector<const TKSoil*> fresh;
  TKInPlaceChanges changes;
  if (!NotedSoilsNow(saved, soilList, noted, fresh, changes.Gone))
    return std::nullopt; // one soil twice in the list
  // A noted soil that left the material it was noted with needs matching in full.
  for (const auto& [entry, soil] : noted)
  {
    const TKSavedSoil& was = saved.Soils[entry];
    if (soil->Id() != was.Material)
      return std::nullopt;
    if (soil->Revision() == was.Revision)
      continue;
    changes.Changed.push_back(soil);
    changes.Entries.push_back(entry);
    // A renamed soil renames its material.
    if (soil->Name() != was.Name)
      changes.Renamed.push_back(soil);
  }
  // The materials of the soils that went; a new soil carrying one of those numbers keeps it.
  QHash<int, size_t> goneAt;
  for (const size_t entry : changes.Gone)
    goneAt.insert(saved.Soils[entry].Material, entry);
  changes.ItemsChanged = !fresh.empty() || !changes.Gone.empty();
  for (const TKSoil* soil : fresh)
  {
    if (soil->Id() < 0)
    {
      changes.Added.push_back(soil);
      continue;
    }
    const auto kept = goneAt.constFind(soil->Id());
    if (kept == goneAt.constEnd())
      return std::nullopt;
    changes.Changed.push_back(soil);
    changes.Entries.push_back(TKSavedSoils::NoEntry);
    if (soil->Name() != saved.Soils[*kept].Name)
      changes.Renamed.push_back(soil);
    goneAt.erase(kept);
  }
  // A new soil named as a material that went keeps that material when matched in full.
  if (!changes.Added.empty() && !goneAt.isEmpty())
  {
    QSet<QString> goneNames;
    for (const size_t k : std::as_const(goneAt))
      goneNames.insert(UpperCaseAscii(saved.Soils[k].Name));
    for (const TKSoil* soil : changes.Added)
      if (goneNames.contains(UpperCaseAscii(soil->Name())))
        return std::nullopt;
  }
  for (auto it = goneAt.constBegin(); it != goneAt.constEnd(); ++it)
    changes.Deleted.push_back(it.key());
  for (const TKSoil* soil : changes.Added)
  {
    changes.Changed.push_back(soil);
    changes.Entries.push_back(TKSavedSoils::NoEntry);
  }
  // In list order, as matching in full finds them.
  const std::vector<int> places = PlacesOf(soilList, changes.Changed);
  std::vector<size_t> order(places.size());
  for (size_t k = 0; k < order.size(); ++k)
    order[k] = k;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return places[a] < places[b]; });
  std::vector<const TKSoil*> changed;
  std::vector<size_t> entries;
  std::vector<const TKSoil*> added;
  for (const size_t k : order)
  {
    changed.push_back(changes.Changed[k]);
    entries.push_back(changes.Entries[k]);
    if (changes.Entries[k] == TKSavedSoils::NoEntry && changes.Changed[k]->Id() < 0)
    {
      added.push_back(changes.Changed[k]);
      changes.AddedAt.push_back(places[k]);
    }
  }
  changes.Changed = std::move(changed);
  changes.Entries = std::move(entries);
  changes.Added = std::move(added);
  return changes;
}

// Materials and stress tables from the tracked changes: every other soil keeps the material of
// its Id, every curve its table.
void WorkOutTracked(TKChangeSet& changes, TKInPlaceChanges&& inPlace, const TKSoilDataBaseline& baseline)
{
  changes.Tracked = true;
  changes.ItemsChanged = inPlace.ItemsChanged;
  // A renamed soil's material by its place in the baseline: a rename or two are looked for
  // without a hash of every material.
  QHash<int, size_t> placeOf;
  if (inPlace.Renamed.size() > 8)
    for (size_t m = 0; m < baseline.Materials.size(); ++m)
      placeOf.insert(baseline.Materials[m].first, m);
  for (const TKSoil* soil : inPlace.Renamed)
  {
    const int number = soil->Id();
    const auto place = inPlace.Renamed.size() > 8
      ? baseline.Materials.begin() + static_cast<std::ptrdiff_t>(placeOf.value(number, baseline.Materials.size()))
      : std::find_if(baseline.Materials.begin(), baseline.Materials.end(),
          [&](const std::pair<int, QString>& material) { return material.first == number; });
    if (place != baseline.Materials.end())
      changes.Renamed.push_back({static_cast<size_t>(place - baseline.Materials.begin()), soil});
  }
  std::sort(changes.Renamed.begin(), changes.Renamed.end(),
    [](const TKMaterialRename& a, const TKMaterialRename& b) { return a.Place < b.Place; });
  changes.Added = std::move(inPlace.Added);
  changes.AddedAt = std::move(inPlace.AddedAt);
  changes.Deleted = std::move(inPlace.Deleted);
  changes.Compared = std::move(inPlace.Changed);
  changes.NotedAt = std::move(inPlace.Entries);
  changes.NotedGone = std::move(inPlace.Gone);
  changes.LinksCompared = changes.Compared;
}

// Materials and stress tables matched in full: a soil keeps a material by its Id or its name,
// a curve a table by its name. The soils compared are those the note does not know unchanged.
void WorkOutMatched(TKChangeSet& changes, const TKSoilDataBaseline& baseline, const TKSoilList& soilList,
  const TKStressCurveList& curves, bool useNote)
{
  TKMaterialMatch match = MatchSoilsToMaterials(soilList, baseline.Materials);
  for (size_t m = 0; m < baseline.Materials.size(); ++m)
  {
    const TKSoil* soil = match.SoilOfMaterial.value(baseline.Materials[m].first, nullptr);
    if (soil && soil->Name() != baseline.Materials[m].second)
      changes.Renamed.push_back({m, soil});
  }
  for (auto it = match.SoilOfMaterial.constBegin(); it != match.SoilOfMaterial.constEnd(); ++it)
    changes.MaterialOfSoil.insert(it.value(), it.key());
  for (int i = 0; i < soilList.Count(); ++i)
  {
    const TKSoil* soil = SoilAt(soilList, i);
    const auto kept = changes.MaterialOfSoil.constFind(soil);
    if (kept == changes.MaterialOfSoil.constEnd())
    {
      changes.Added.push_back(soil);
      changes.AddedAt.push_back(i);
    }
    else if (soil->Id() != *kept)
      changes.Renumbered.emplace_back(i, *kept);
  }
  changes.Deleted = std::move(match.Deleted);
  changes.SoilOfMaterial = std::move(match.SoilOfMaterial);

  QHash<QString, std::vector<size_t>> tablesByName;
  for (size_t t = 0; t < baseline.Tables.size(); ++t)
    tablesByName[UpperCaseAscii(baseline.Tables[t].Name)].push_back(t);
  std::vector<bool> tableMatched(baseline.Tables.size(), false);
  for (int i = 0; i < curves.Count(); ++i)
  {
    const TKStressCurve* curve = curves.GetCurve(i);
    auto found = tablesByName.find(UpperCaseAscii(curve->Name()));
    if (found != tablesByName.end() && !found->empty())
    {
      changes.MatchedTables.push_back({found->front(), curve});
      tableMatched[found->front()] = true;
      found->erase(found->begin());
    }
    else
    {
      changes.NewTables.push_back(curve);
      changes.NewTablesAt.push_back(i);
    }
  }
  for (const TKTableChange& matched : changes.MatchedTables)
    if (matched.Curve->Points() != baseline.Tables[matched.Table].Points)
      changes.ChangedTables.push_back(matched);
  for (size_t t = 0; t < baseline.Tables.size(); ++t)
    if (!tableMatched[t])
      changes.DeletedTables.push_back(t);

  // Soils unchanged since the last save or read, on the material they were noted with, hold
  // what the baseline holds.
  const TKSavedSoils& saved = baseline.Saved;
  const bool noted = useNote && SavedStateApplies(saved, soilList);
  std::vector<char> unchanged(static_cast<size_t>(soilList.Count()), 0);
  if (noted)
  {
    bool sameOrder = saved.Soils.size() == unchanged.size();
    for (int i = 0; sameOrder && i < soilList.Count(); ++i)
      sameOrder = SoilAt(soilList, i)->Identity() == saved.Soils[static_cast<size_t>(i)].Identity;
    // Added, deleted or moved soils: the others are found by their identity.
    QHash<quint64, const TKSavedSoil*> byIdentity;
    if (!sameOrder)
      for (const TKSavedSoil& entry : saved.Soils)
        byIdentity.insert(entry.Identity, &entry);
    for (int i = 0; i < soilList.Count(); ++i)
    {
      const TKSoil* soil = SoilAt(soilList, i);
      const TKSavedSoil* entry =
        sameOrder ? &saved.Soils[static_cast<size_t>(i)] : byIdentity.value(soil->Identity(), nullptr);
      unchanged[static_cast<size_t>(i)] = entry && entry->Revision == soil->Revision() &&
                                          changes.MaterialOfSoil.value(soil, -1) == entry->Material;
    }
  }
  // The links of unchanged soils still name the same tables by the same numbers.
  const bool linksUnchanged = noted && saved.LinksKnown && changes.NewTables.empty() &&
                              changes.DeletedTables.empty() && SameTables(saved.Tables, baseline.Tables) &&
                              SameCurveNames(saved.CurveNames, curves);
  for (int i = 0; i < soilList.Count(); ++i)
  {
    const TKSoil* soil = SoilAt(soilList, i);
    if (!unchanged[static_cast<size_t>(i)])
      changes.Compared.push_back(soil);
    if (!unchanged[static_cast<size_t>(i)] || !linksUnchanged)
      changes.LinksCompared.push_back(soil);
  }
}

// The values of the compared soils that differ from the baseline, and their links to their
// stress tables; the links last, as they name tables by numbers a save may give.
void CompareValues(TKChangeSet& changes, const TKSoilDataBaseline& baseline, const TKStressCurveList& curves)
{
  // A soil without its own material type must not overwrite a stored one with 0.
  for (size_t k = 0; k < changes.Keys.size(); ++k)
    if (!changes.Keys[k].Stress && !(changes.Keys[k].MatType && changes.Keys[k].SoilIndex < 0))
      changes.ValueKeys.push_back(k);
  for (const TKSoil* soil : changes.Compared)
  {
    const int material = changes.MaterialOf(soil);
    if (material < 0)
    {
      // Every value of a new material is written, as the soil holds it when it is.
      changes.NewMaterialSoils.push_back(soil);
      continue;
    }
    const TKMaterialValues* storedValues = baseline.MaterialValues(material);
    for (const size_t k : changes.ValueKeys)
    {
      const TKKeyPlan& key = changes.Keys[k];
      const double value = changes.SoilValue(*soil, k);
      const TKBaselineValue* stored = storedValues && key.Number >= 0 ? storedValues->Find(key.Number) : nullptr;
      if (stored && !ValueChanged(key.Kind, stored->Value, value))
        continue;
      if (key.Number < 0)
        changes.Inserts.push_back({soil, k, material, {}, value, nullptr});
      else if (!stored)
        changes.MissingValueInserts.push_back({soil, k, material, {}, value, nullptr});
      else
        changes.Updates.push_back({soil, k, material, *stored, value, nullptr});
    }
  }
  // What a link names: a table by its number, or a curve this save adds (its number unknown
  // until written); 0 when no curve has the name. Tracked, the note's numbers stand.
  QHash<const TKStressCurve*, int> matchedNumber;
  for (const TKTableChange& matched : changes.MatchedTables)
    matchedNumber.insert(matched.Curve, baseline.Tables[matched.Table].Number);
  const TKLinkNumbers places =
    changes.Tracked ? TKLinkNumbers() : LinkNumbersOf(curves, [](int i) { return i + 1; });
  for (size_t k = 0; k < changes.Keys.size(); ++k)
  {
    const TKKeyPlan& key = changes.Keys[k];
    if (!key.Stress)
      continue;
    for (const TKSoil* soil : changes.LinksCompared)
    {
      double value = 0.0;
      const TKStressCurve* newTable = nullptr;
      if (changes.Tracked)
        value = baseline.Saved.Links.Number(soil->StressTableName());
      else if (const int place = static_cast<int>(places.Number(soil->StressTableName())); place > 0)
      {
        const TKStressCurve* curve = curves.GetCurve(place - 1);
        const auto kept = matchedNumber.constFind(curve);
        if (kept != matchedNumber.constEnd())
          value = *kept;
        else
          newTable = curve;
      }
      const int material = changes.MaterialOf(soil);
      if (material < 0 || key.Number < 0)
      {
        changes.Inserts.push_back({soil, k, material, {}, value, newTable});
        continue;
      }
      const TKBaselineValue* stored = baseline.Find(material, key.Number);
      if (!stored)
        changes.MissingValueInserts.push_back({soil, k, material, {}, value, newTable});
      else if (newTable || ValueChanged(key.Kind, stored->Value, value))
        changes.Updates.push_back({soil, k, material, *stored, value, newTable});
    }
  }
}

} // namespace

TKMaterialMatch MatchSoilsToMaterials(const TKSoilList& soils, const std::vector<std::pair<int, QString>>& materials)
{
  TKMaterialMatch match;
  QSet<int> numbers;
  for (const auto& entry : materials)
    numbers.insert(entry.first);
  QHash<int, int> idCount;
  for (int i = 0; i < soils.Count(); ++i)
    ++idCount[soils.GetSoil(i)->Id()];
  for (int i = 0; i < soils.Count(); ++i)
  {
    const TKSoil* soil = soils.GetSoil(i);
    if (numbers.contains(soil->Id()) && idCount.value(soil->Id()) == 1)
    {
      match.SoilOfMaterial.insert(soil->Id(), soil);
      match.Matched.insert(soil);
    }
  }
  QHash<QString, std::vector<const TKSoil*>> unmatchedByName;
  for (int i = 0; i < soils.Count(); ++i)
    if (!match.Matched.contains(soils.GetSoil(i)))
      unmatchedByName[UpperCaseAscii(soils.GetSoil(i)->Name())].push_back(soils.GetSoil(i));
  for (auto entry = materials.rbegin(); entry != materials.rend(); ++entry)
  {
    if (match.SoilOfMaterial.contains(entry->first))
      continue;
    auto candidates = unmatchedByName.find(UpperCaseAscii(entry->second));
    if (candidates != unmatchedByName.end() && !candidates->empty())
    {
      const TKSoil* soil = candidates->front();
      candidates->erase(candidates->begin());
      match.SoilOfMaterial.insert(entry->first, soil);
      match.Matched.insert(soil);
    }
    else
      match.Deleted.push_back(entry->first);
  }
  return match;
}

bool SelectionToWrite(const TKSoilDataBaseline& baseline, TSoilModuleSet selection)
{
  return !baseline.SelectionKnown || !baseline.HasSelection || baseline.Selection != selection;
}

int TKChangeSet::MaterialOf(const TKSoil* soil) const
{
  return Tracked ? soil->Id() : MaterialOfSoil.value(soil, -1);
}

double TKChangeSet::SoilValue(const TKSoil& soil, size_t key) const
{
  return soil.GetValueAsFloatAt(Keys[key].SoilIndex, true);
}

bool TKChangeSet::Empty() const
{
  return !Selection && Renamed.empty() && Added.empty() && Deleted.empty() && ChangedTables.empty() &&
         DeletedTables.empty() && NewTables.empty() && NewKeys.empty() && Updates.empty() && Inserts.empty() &&
         MissingValueInserts.empty() && NewMaterialSoils.empty();
}

QStringList TKChangeSet::Lines() const
{
  const TKSoilDataBaseline& baseline = *Baseline;
  const auto number = [](double value) { return QString::number(value, 'g', 17); };
  const auto quoted = [](const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); };
  QStringList lines;
  if (Selection)
    lines << QStringLiteral("selection %1").arg(*Selection, 0, 16);
  for (const TKMaterialRename& rename : Renamed)
    lines << QStringLiteral("rename material %1 %2 to %3")
               .arg(baseline.Materials[rename.Place].first)
               .arg(quoted(baseline.Materials[rename.Place].second), quoted(rename.Soil->Name()));
  for (const int material : Deleted)
    lines << QStringLiteral("delete material %1").arg(material);
  for (const TKSoil* soil : Added)
    lines << QStringLiteral("add material %1").arg(quoted(soil->Name()));
  for (const size_t table : DeletedTables)
    lines << QStringLiteral("delete stress table %1").arg(baseline.Tables[table].Number);
  for (const TKTableChange& change : ChangedTables)
    lines << QStringLiteral("points of stress table %1").arg(baseline.Tables[change.Table].Number);
  for (const TKStressCurve* curve : NewTables)
    lines << QStringLiteral("add stress table %1").arg(quoted(curve->Name()));
  for (const size_t key : NewKeys)
    lines << QStringLiteral("add parameter name %1").arg(quoted(Keys[key].Key));
  const auto valueLine = [&](const char* what, const TKValueChange& change) {
    const QString material =
      change.Material >= 0 ? QString::number(change.Material) : quoted(change.Soil->Name());
    const QString value =
      change.NewTable ? QStringLiteral("stress table %1").arg(quoted(change.NewTable->Name())) : number(change.Value);
    QString line = QStringLiteral("%1 %2 of material %3: ").arg(QLatin1String(what), Keys[change.Key].Key, material);
    if (change.Old.Exists())
      line += number(change.Old.Value) + QStringLiteral(" to ");
    return line + value;
  };
  for (const TKValueChange& change : Updates)
    lines << valueLine("update", change);
  for (const TKValueChange& change : MissingValueInserts)
    lines << valueLine("insert missing", change);
  for (const TKSoil* soil : NewMaterialSoils)
    for (const size_t key : ValueKeys)
      lines << valueLine("insert", {soil, key, -1, {}, SoilValue(*soil, key), nullptr});
  for (const TKValueChange& change : Inserts)
    lines << valueLine("insert", change);
  return lines;
}

std::optional<TKChangeSet> ChangeSetOf(const TKSoilDataBaseline& baseline, const TKSoilList& soilList,
  const TKStressCurveList& curves, std::optional<TSoilModuleSet> selection,
  const std::vector<std::pair<int, QString>>* keysNow, bool compareEverything)
{
  const TKSoilDefinition* definition = soilList.SoilDefinition();
  if (!definition || !baseline.SoilsKnown || !baseline.TablesKnown)
    return std::nullopt;
  TKChangeSet changes;
  changes.Baseline = &baseline;
  if (selection && SelectionToWrite(baseline, *selection))
    changes.Selection = *selection;
  // The common save after editing values, names and rows: only the soils that changed, came or
  // went are looked at, under the parameter names the last save left. A name new to the
  // baseline makes every soil's values new.
  std::optional<TKInPlaceChanges> inPlace =
    compareEverything || keysNow ? std::nullopt : ChangesInPlace(baseline, soilList, curves);
  bool keysMissing = false;
  if (inPlace && !baseline.Saved.KeyPlan.empty())
    changes.Keys = baseline.Saved.KeyPlan;
  else
    changes.Keys = PlanKeys(*definition, keysNow ? *keysNow : baseline.Keys, keysMissing);
  if (keysMissing && !keysNow)
    return std::nullopt;
  QSet<QString> newNames;
  for (size_t k = 0; k < changes.Keys.size(); ++k)
    if (changes.Keys[k].Number < 0 && !newNames.contains(UpperCaseAscii(changes.Keys[k].Key)))
    {
      newNames.insert(UpperCaseAscii(changes.Keys[k].Key));
      changes.NewKeys.push_back(k);
    }
  if (inPlace)
    WorkOutTracked(changes, std::move(*inPlace), baseline);
  else
    WorkOutMatched(changes, baseline, soilList, curves, !compareEverything && !keysNow);
  std::sort(changes.Deleted.begin(), changes.Deleted.end());
  CompareValues(changes, baseline, curves);
  return changes;
}

std::optional<TKChangeSet> TKSoilDataModule::ChangesToSave(const TKSoilList& soilList,
  const TKStressCurveList& curves, std::optional<TSoilModuleSet> selection, bool compareEverything)
{
  return ChangeSetOf(Baseline(), soilList, curves, selection, nullptr, compareEverything);
}

bool TKSoilDataModule::HasChangesToSave(const TKSoilList& soilList, const TKStressCurveList& curves,
  TSoilModuleSet selection)
{
  const std::optional<TKChangeSet> changes = ChangesToSave(soilList, curves, selection);
  return !changes || !changes->Empty();
}
