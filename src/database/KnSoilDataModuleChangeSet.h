#pragma once
// A change set: everything one save writes, worked out before anything is written by
// comparing the user's soil list, stress tables and model selection with the baseline (what
// the module last read or wrote). It is made one of two ways, with one result: from the list's
// tracked changes when the soils the last save or read noted still stand (only the soils that
// changed, came or went are looked at), or by matching every soil with every material. The
// save's one writer takes it inside the save's transaction; once that commits, the baseline
// takes it in, and the soils and curves take their numbers through the lists the save holds.
//
// Also here: what working out, writing and reading share about the baseline's note of the
// soils.

#include "KnSoilDataModuleBaseline.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class TKSoil;
class TKSoilList;
class TKStressCurve;
class TKStressCurveList;
class TKNativeStatement;
class TKObject;

// One parameter value a save writes.
struct TKValueChange
{
  const TKSoil* Soil = nullptr;
  // The key, by its place in the change set's Keys.
  size_t Key = 0;
  // The material the soil keeps; -1 for a material the save adds.
  int Material = -1;
  // The stored row an update replaces, as the baseline holds it.
  TKBaselineValue Old;
  double Value = 0.0;
  // A link to a stress table the save adds: Value is that table's number once it is written.
  const TKStressCurve* NewTable = nullptr;
};

struct TKMaterialRename
{
  // The material's place in the baseline's materials.
  size_t Place = 0;
  const TKSoil* Soil = nullptr;
};

struct TKTableChange
{
  // The table's place in the baseline's tables.
  size_t Table = 0;
  const TKStressCurve* Curve = nullptr;
};

struct TKChangeSet
{
  // The baseline it was worked out against: places below are places there.
  const TKSoilDataBaseline* Baseline = nullptr;
  // Worked out from the tracked changes; the soils keep the materials of their Ids.
  bool Tracked = false;
  // The model selection, when it is not the one read or last saved.
  std::optional<TSoilModuleSet> Selection;

  // Materials renamed (in the baseline's order), added (in list order, with the soils' places
  // in the list), deleted (ascending).
  std::vector<TKMaterialRename> Renamed;
  std::vector<const TKSoil*> Added;
  std::vector<int> AddedAt;
  std::vector<int> Deleted;
  // Matched in full: which soil keeps which material (both ways), and the soils that keep one
  // under another number than their Id: (place in the list, the material's number).
  QHash<int, const TKSoil*> SoilOfMaterial;
  QHash<const TKSoil*, int> MaterialOfSoil;
  std::vector<std::pair<int, int>> Renumbered;

  // Stress tables: matched by a curve of their name (in curve order), of those the ones whose
  // points changed, the deleted ones (baseline places) and the new curves (with their places
  // in the curve list).
  std::vector<TKTableChange> MatchedTables;
  std::vector<TKTableChange> ChangedTables;
  std::vector<size_t> DeletedTables;
  std::vector<const TKStressCurve*> NewTables;
  std::vector<int> NewTablesAt;

  // The parameter names the values are written under, and the places of those the save
  // stores first (each name once).
  std::vector<TKKeyPlan> Keys;
  std::vector<size_t> NewKeys;

  // Values: updates of stored rows; inserts no other user can have made (new materials, new
  // names); inserts of a missing value of a material the save keeps, which another user may have made since.
  std::vector<TKValueChange> Updates;
  std::vector<TKValueChange> Inserts;
  std::vector<TKValueChange> MissingValueInserts;
  // The soils of the materials the save adds, in list order, each written with its value of
  // every key of ValueKeys; their links to stress tables are among the Inserts. Their values
  // are read from the soils as they are written rather than held here: the first save of a
  // large project writes millions.
  std::vector<const TKSoil*> NewMaterialSoils;
  // The keys a soil's values are written under (places in Keys): not the link to a stress
  // table, nor a material type the soil does not hold.
  std::vector<size_t> ValueKeys;

  // The soils whose values were compared (the others hold what the baseline holds), in list
  // order, and, worked out from the tracked changes, their entries in the note (NoEntry for a
  // soil new to it) and the entries of the soils that went.
  std::vector<const TKSoil*> Compared;
  std::vector<size_t> NotedAt;
  std::vector<size_t> NotedGone;
  // Of the compared soils, those whose links to their stress tables were compared too.
  std::vector<const TKSoil*> LinksCompared;
  // Tracked: the list's items are no longer those noted (soils came, went or moved).
  bool ItemsChanged = false;

  // The material Soil keeps; -1 when the save adds one for it.
  int MaterialOf(const TKSoil* soil) const;
  // The value Soil is written with under the key at Key in Keys (a link to a stress table
  // aside).
  double SoilValue(const TKSoil& soil, size_t key) const;
  bool Empty() const;
  // Renames or adds a material or a stress table: the only ways a save can give a name.
  bool GivesNames() const { return !Renamed.empty() || !Added.empty() || !NewTables.empty(); }
  // One line per change, in the order written, with the numbers and names of the baseline:
  // two change sets of one baseline are the same when their lines are.
  QStringList Lines() const;
};

// One value row: (material, parameter number, value).
struct TKWrittenValue
{
  int Material = -1;
  int Parameter = -1;
  double Value = 0.0;
};

// What the writer learned writing a change set, for the baseline to take in once the save
// commits.
struct TKWrittenChanges
{
  // The numbers the engine gave the new materials and stress tables.
  QHash<const TKSoil*, int> NewMaterials;
  QHash<const TKStressCurve*, int> NewTables;
  // The number of each key of the change set, new names included.
  std::vector<int> KeyNumbers;
  // The row numbers of values this module inserted earlier, learned as they were updated, by
  // (material << 32 | parameter).
  QHash<quint64, int> LearnedNumbers;
  // The value rows inserted, other than the values new materials take from their soils.
  std::vector<TKWrittenValue> Inserted;
  // Soils with a missing value another user has since stored as this user has it: left
  // unwritten, so compared again by the next save.
  QSet<const TKSoil*> Unwritten;

  int MaterialOf(const TKChangeSet& changes, const TKSoil* soil) const
  {
    const int kept = changes.MaterialOf(soil);
    return kept >= 0 ? kept : NewMaterials.value(soil, -1);
  }
  double ValueOf(const TKValueChange& change) const
  {
    return change.NewTable ? NewTables.value(change.NewTable, 0) : change.Value;
  }
};

// What Soils and Curves hold beyond Baseline (its soils and stress tables known), and the
// model Selection when it is not the baseline's. KeysNow: the parameter names stored now, read
// when the baseline lacks one of the definition's (every soil's values are then compared);
// without them, nothing when the baseline lacks one. CompareEverything: works it out by
// matching every soil, as if the last save had noted none.
std::optional<TKChangeSet> ChangeSetOf(const TKSoilDataBaseline& baseline, const TKSoilList& soilList,
  const TKStressCurveList& curves, std::optional<TSoilModuleSet> selection,
  const std::vector<std::pair<int, QString>>* keysNow = nullptr, bool compareEverything = false);

// --- Shared by reading, working out and writing -----------------------------------------------

// Integers and enumerations compare after rounding (half to even); NaN equals only NaN.
bool ValueChanged(int kind, double oldValue, double newValue);
// True when Selection is not the soil-model selection the baseline last read or saved.
bool SelectionToWrite(const TKSoilDataBaseline& baseline, TSoilModuleSet selection);
// The keys of Definition that a save writes, numbered from the parameter names Known; keys
// without a number there set KeysMissing.
std::vector<TKKeyPlan> PlanKeys(const TKSoilDefinition& definition, const std::vector<std::pair<int, QString>>& known,
  bool& keysMissing);
// The keys of Plan a save compares with the stored values (the stress-table link aside, and
// the material type of a soil that keeps none).
std::vector<TKHeldKey> HeldKeys(const std::vector<TKKeyPlan>& plan);
// True when a save would find none of Soil's values (the stress-table link aside) to write.
bool HoldsStoredValues(const TKSoil& soil, const TKMaterialValues* stored, const std::vector<TKHeldKey>& keys);
// The links of Curves, each curve standing for the number NumberOf gives its place.
TKLinkNumbers LinkNumbersOf(const TKStressCurveList& curves, const std::function<int(int)>& numberOf);
// The saved note speaks of this list, under this definition.
bool SavedStateApplies(const TKSavedSoils& saved, const TKSoilList& soilList);
// An empty note of the soils of SoilList under Definition as it stands now.
TKSavedSoils NewSavedNote(const TKSoilList& soilList, const TKSoilDefinition& definition);
// Completes a note whose soils each keep their own material, their links compared with
// Tables through Links: the tables, the curves and the list's items as they stand now, and a
// new journal of the list.
void CompleteOneToOneNote(TKSavedSoils& note, const std::vector<TKBaselineTable>& tables, TKSoilList& soilList,
  const TKStressCurveList& curves, TKLinkNumbers links);
// Starts the list's change journal for a note of its soils as they stand now.
void StartNoteJournal(TKSavedSoils& note, TKSoilList& soilList);
// What the list's journal tells of its soils since they were noted: the entries (with their
// items) of noted soils that may differ from the note, named by the journal or noted unsaved;
// the items new to the note; the entries of soils that went. A gone soil's address given to a
// new one names the new one.
struct TKJournalledSoils
{
  std::vector<std::pair<size_t, const TKObject*>> Noted;
  std::vector<const TKObject*> New;
  std::vector<size_t> Gone;
};
// Nothing when the journal no longer runs: every soil must be looked at then.
std::optional<TKJournalledSoils> JournalledSoils(const TKSavedSoils& saved, const TKSoilList& soilList);
// The point in four columns of Row from FirstColumn on: sigma, tau, characteristic and mean tau.
TStressPoint PointOfRow(const TKNativeStatement& row, int firstColumn);
// A stress table's point at Position (counted from 1) as the read path builds it: gaps hold
// zeros; a position beyond any table's size is a damaged row.
void ApplyPoint(TStressPointArray& points, const QString& table, int position, const TStressPoint& point);
