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

namespace
{

// The soil at Index, without the checked cast: every item of a soil list is a soil.
TKSoil* SoilAt(const TKSoilList& soilList, int index)
{
  return static_cast<TKSoil*>(soilList.GetItem(index));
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


// What changed in place since the last save: the soils (positions in the list) that changed,
// and of them those renamed, whose materials take their new names.
struct TKInPlaceChanges
{
  std::vector<int> Changed;
  std::vector<int> Renamed;
  // Soils new to the note, each a new material, in list order (also in Changed), and the
  // materials of the noted soils that left the list.
  std::vector<int> Added;
  std::vector<int> Deleted;
  // The list's items are no longer those noted.
  bool ItemsChanged = false;
};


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
  const size_t count = static_cast<size_t>(soilList.Count());
  const size_t noted = saved.Soils.size();
  if (!baseline.SoilsKnown || !baseline.TablesKnown || !SavedStateApplies(saved, soilList) || !saved.LinksKnown ||
      !saved.OneToOne || saved.Items.size() != noted || baseline.Materials.size() != noted)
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
  TKInPlaceChanges changes;
  // Notes how the soil at I changed since it was noted as Entry; false when it left the
  // material of Entry.
  const auto compare = [&](size_t i, const TKSoil& soil, const TKSavedSoil& entry) {
    if (soil.Id() != entry.Material)
      return false;
    if (soil.Revision() != entry.Revision)
    {
      changes.Changed.push_back(static_cast<int>(i));
      // A renamed soil renames its material.
      if (soil.Name() != entry.Name)
        changes.Renamed.push_back(static_cast<int>(i));
    }
    return true;
  };
  if (const std::optional<std::vector<size_t>> journalled = JournalledPositions(saved, soilList))
  {
    // The list holds the noted items in their places.
    for (size_t i : *journalled)
      if (!compare(i, *SoilAt(soilList, static_cast<int>(i)), saved.Soils[i]))
        return std::nullopt;
    return changes;
  }
  // The noted soils that stay are found through the note, in whatever order they now stand
  // (the order of the list is not stored); the others went.
  std::vector<char> gone(noted, 1);
  bool moved = false;
  size_t last = 0;
  for (size_t i = 0; i < count; ++i)
  {
    const TKObject* item = soilList.GetItem(static_cast<int>(i));
    const TKSoil* soil = static_cast<const TKSoil*>(item);
    const auto found = saved.PositionOf.find(item);
    // A new soil may sit where a freed one sat: its identity tells them apart.
    if (found == saved.PositionOf.end() || saved.Soils[found->second].Identity != soil->Identity())
    {
      changes.Added.push_back(static_cast<int>(i));
      continue;
    }
    const size_t position = found->second;
    if (!gone[position])
      return std::nullopt; // one soil twice in the list
    gone[position] = 0;
    moved = moved || position < last;
    last = position;
    if (!compare(i, *soil, saved.Soils[position]))
      return std::nullopt;
  }
  // The materials of the soils that went; a new soil carrying one of those numbers keeps it.
  QHash<int, size_t> goneAt;
  for (size_t k = 0; k < noted; ++k)
    if (gone[k])
      goneAt.insert(saved.Soils[k].Material, k);
  changes.ItemsChanged = !changes.Added.empty() || !goneAt.isEmpty() || moved;
  std::vector<int> added;
  for (int i : changes.Added)
  {
    const TKSoil* soil = SoilAt(soilList, i);
    if (soil->Id() < 0)
    {
      added.push_back(i);
      continue;
    }
    const auto kept = goneAt.constFind(soil->Id());
    if (kept == goneAt.constEnd())
      return std::nullopt;
    changes.Changed.push_back(i);
    if (soil->Name() != saved.Soils[*kept].Name)
      changes.Renamed.push_back(i);
    goneAt.erase(kept);
  }
  // A new soil named as a material that went keeps that material when matched in full.
  if (!added.empty() && !goneAt.isEmpty())
  {
    QSet<QString> goneNames;
    for (const size_t k : std::as_const(goneAt))
      goneNames.insert(UpperCaseAscii(saved.Soils[k].Name));
    for (int i : added)
      if (goneNames.contains(UpperCaseAscii(SoilAt(soilList, i)->Name())))
        return std::nullopt;
  }
  changes.Added = std::move(added);
  for (auto it = goneAt.constBegin(); it != goneAt.constEnd(); ++it)
    changes.Deleted.push_back(it.key());
  changes.Changed.insert(changes.Changed.end(), changes.Added.begin(), changes.Added.end());
  std::sort(changes.Changed.begin(), changes.Changed.end());
  return changes;
}

// Materials and stress tables from the tracked changes: every other soil keeps the material of
// its Id, every curve its table.
void WorkOutTracked(TKChangeSet& changes, const TKInPlaceChanges& inPlace, const TKSoilDataBaseline& baseline,
  const TKSoilList& soilList)
{
  changes.Tracked = true;
  changes.ItemsChanged = inPlace.ItemsChanged;
  if (!inPlace.Renamed.empty())
  {
    QHash<int, TKSoil*> renamedSoil;
    for (int i : inPlace.Renamed)
      renamedSoil.insert(SoilAt(soilList, i)->Id(), SoilAt(soilList, i));
    for (size_t m = 0; m < baseline.Materials.size(); ++m)
      if (TKSoil* soil = renamedSoil.value(baseline.Materials[m].first, nullptr))
        changes.Renamed.push_back({m, soil});
  }
  for (int i : inPlace.Added)
    changes.Added.push_back(SoilAt(soilList, i));
  changes.Deleted = inPlace.Deleted;
  for (int i : inPlace.Changed)
  {
    changes.Compared.push_back(SoilAt(soilList, i));
    changes.ComparedAt.push_back(i);
  }
  changes.LinksCompared.assign(changes.Compared.begin(), changes.Compared.end());
}

// Materials and stress tables matched in full: a soil keeps a material by its Id or its name,
// a curve a table by its name. The soils compared are those the note does not know unchanged.
void WorkOutMatched(TKChangeSet& changes, const TKSoilDataBaseline& baseline, TKSoilList& soilList,
  TKStressCurveList& curves, bool useNote)
{
  TKMaterialMatch match = MatchSoilsToMaterials(soilList, baseline.Materials);
  for (size_t m = 0; m < baseline.Materials.size(); ++m)
  {
    TKSoil* soil = match.SoilOfMaterial.value(baseline.Materials[m].first, nullptr);
    if (soil && soil->Name() != baseline.Materials[m].second)
      changes.Renamed.push_back({m, soil});
  }
  for (int i = 0; i < soilList.Count(); ++i)
    if (!match.Kept.contains(SoilAt(soilList, i)))
      changes.Added.push_back(SoilAt(soilList, i));
  changes.Deleted = std::move(match.Deleted);
  for (auto it = match.SoilOfMaterial.constBegin(); it != match.SoilOfMaterial.constEnd(); ++it)
    changes.MaterialOfSoil.insert(it.value(), it.key());
  changes.SoilOfMaterial = std::move(match.SoilOfMaterial);

  QHash<QString, std::vector<size_t>> tablesByName;
  for (size_t t = 0; t < baseline.Tables.size(); ++t)
    tablesByName[UpperCaseAscii(baseline.Tables[t].Name)].push_back(t);
  std::vector<bool> tableKept(baseline.Tables.size(), false);
  for (int i = 0; i < curves.Count(); ++i)
  {
    TKStressCurve* curve = curves.GetCurve(i);
    auto found = tablesByName.find(UpperCaseAscii(curve->Name()));
    if (found != tablesByName.end() && !found->empty())
    {
      changes.KeptTables.push_back({found->front(), curve});
      tableKept[found->front()] = true;
      found->erase(found->begin());
    }
    else
      changes.NewTables.push_back(curve);
  }
  for (const TKTableChange& kept : changes.KeptTables)
    if (kept.Curve->Points() != baseline.Tables[kept.Table].Points)
      changes.ChangedTables.push_back(kept);
  for (size_t t = 0; t < baseline.Tables.size(); ++t)
    if (!tableKept[t])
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
    TKSoil* soil = SoilAt(soilList, i);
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
  for (TKSoil* soil : changes.Compared)
  {
    const int material = changes.MaterialOf(soil);
    const TKMaterialValues* storedValues = material >= 0 ? baseline.MaterialValues(material) : nullptr;
    for (size_t k = 0; k < changes.Keys.size(); ++k)
    {
      const TKKeyPlan& key = changes.Keys[k];
      // A soil without its own material type must not overwrite a stored one with 0.
      if (key.Stress || (key.MatType && key.SoilIndex < 0))
        continue;
      const double value = soil->GetValueAsFloatAt(key.SoilIndex, true);
      const TKBaselineValue* stored = storedValues && key.Number >= 0 ? storedValues->Find(key.Number) : nullptr;
      if (stored && !ValueChanged(key.Kind, stored->Value, value))
        continue;
      if (material < 0 || key.Number < 0)
        changes.Inserts.push_back({soil, k, material, {}, value, nullptr});
      else if (!stored)
        changes.KeptInserts.push_back({soil, k, material, {}, value, nullptr});
      else
        changes.Updates.push_back({soil, k, material, *stored, value, nullptr});
    }
  }
  // What a link names: a table by its number, or a curve this save adds (its number unknown
  // until written); 0 when no curve has the name. Tracked, the note's numbers stand.
  QHash<const TKStressCurve*, int> keptNumber;
  for (const TKTableChange& kept : changes.KeptTables)
    keptNumber.insert(kept.Curve, baseline.Tables[kept.Table].Number);
  const TKLinkNumbers places =
    changes.Tracked ? TKLinkNumbers() : LinkNumbersOf(curves, [](int i) { return i + 1; });
  for (size_t k = 0; k < changes.Keys.size(); ++k)
  {
    const TKKeyPlan& key = changes.Keys[k];
    if (!key.Stress)
      continue;
    for (const TKSoil* linked : changes.LinksCompared)
    {
      TKSoil* soil = const_cast<TKSoil*>(linked);
      double value = 0.0;
      const TKStressCurve* newTable = nullptr;
      if (changes.Tracked)
        value = baseline.Saved.Links.Number(soil->StressTableName());
      else if (const int place = static_cast<int>(places.Number(soil->StressTableName())); place > 0)
      {
        const TKStressCurve* curve = curves.GetCurve(place - 1);
        const auto kept = keptNumber.constFind(curve);
        if (kept != keptNumber.constEnd())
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
        changes.KeptInserts.push_back({soil, k, material, {}, value, newTable});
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
    TKSoil* soil = soils.GetSoil(i);
    if (numbers.contains(soil->Id()) && idCount.value(soil->Id()) == 1)
    {
      match.SoilOfMaterial.insert(soil->Id(), soil);
      match.Kept.insert(soil);
    }
  }
  QHash<QString, std::vector<TKSoil*>> unmatchedByName;
  for (int i = 0; i < soils.Count(); ++i)
    if (!match.Kept.contains(soils.GetSoil(i)))
      unmatchedByName[UpperCaseAscii(soils.GetSoil(i)->Name())].push_back(soils.GetSoil(i));
  for (auto entry = materials.rbegin(); entry != materials.rend(); ++entry)
  {
    if (match.SoilOfMaterial.contains(entry->first))
      continue;
    auto candidates = unmatchedByName.find(UpperCaseAscii(entry->second));
    if (candidates != unmatchedByName.end() && !candidates->empty())
    {
      TKSoil* soil = candidates->front();
      candidates->erase(candidates->begin());
      match.SoilOfMaterial.insert(entry->first, soil);
      match.Kept.insert(soil);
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

bool TKChangeSet::Empty() const
{
  return !Selection && Renamed.empty() && Added.empty() && Deleted.empty() && ChangedTables.empty() &&
         DeletedTables.empty() && NewTables.empty() && NewKeys.empty() && Updates.empty() && Inserts.empty() &&
         KeptInserts.empty();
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
  for (const TKValueChange& change : KeptInserts)
    lines << valueLine("insert missing", change);
  for (const TKValueChange& change : Inserts)
    lines << valueLine("insert", change);
  return lines;
}

std::optional<TKChangeSet> ChangeSetOf(const TKSoilDataBaseline& baseline, TKSoilList& soilList,
  TKStressCurveList& curves, std::optional<TSoilModuleSet> selection,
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
    WorkOutTracked(changes, *inPlace, baseline, soilList);
  else
    WorkOutMatched(changes, baseline, soilList, curves, !compareEverything && !keysNow);
  std::sort(changes.Deleted.begin(), changes.Deleted.end());
  CompareValues(changes, baseline, curves);
  return changes;
}

std::optional<TKChangeSet> TKSoilDataModule::ChangesToSave(TKSoilList& soilList, TKStressCurveList& curves,
  std::optional<TSoilModuleSet> selection, bool compareEverything)
{
  return ChangeSetOf(Baseline(), soilList, curves, selection, nullptr, compareEverything);
}

bool TKSoilDataModule::HasChangesToSave(const TKSoilList& soilList, const TKStressCurveList& curves,
  TSoilModuleSet selection)
{
  // Working the changes out changes neither list.
  const std::optional<TKChangeSet> changes = ChangesToSave(
    const_cast<TKSoilList&>(soilList), const_cast<TKStressCurveList&>(curves), selection);
  return !changes || !changes->Empty();
}
