#pragma once
// What the soil data module last read from or wrote to its open database: the state a save
// compares the user's lists with, so that it writes only this user's changes, and the values
// that guard its writes (a row another user changed since is a clash, never overwritten).
//
// Three parts are known or not, each on its own: the soils (materials, parameter names and
// values), the stress tables, and the soil-model selection. A part that was never read or
// written since the database was set is taken from the database when a save needs it.

#include "KnParameters.h"
#include "KnSoilDefinition.h"
#include "KnStressCurve.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

// One PARAMETERVALUES row as read or written; a null value is NaN, as is a stored NaN. PV_NR is -1 for no row,
// 0 for a row this module inserted without learning its number.
struct TKBaselineValue
{
  int PV_NR = -1;
  double Value = 0.0;
  bool Exists() const { return PV_NR >= 0; }
  bool IsNull() const { return std::isnan(Value); }
};

// The values of one material, by parameter number: a save looks a material up once and
// then each of its values directly.
struct TKMaterialValues
{
  static constexpr int DirectLimit = 65536;
  std::vector<TKBaselineValue> ByParameter;
  // Numbers beyond the direct range (none in practice: names are never deleted).
  QHash<int, TKBaselineValue> Others;
  // Rows, duplicates included.
  int Count = 0;

  const TKBaselineValue* Find(int parameterNumber) const
  {
    if (parameterNumber >= 0 && parameterNumber < DirectLimit)
    {
      if (parameterNumber < static_cast<int>(ByParameter.size()) && ByParameter[size_t(parameterNumber)].Exists())
        return &ByParameter[size_t(parameterNumber)];
      return nullptr;
    }
    const auto found = Others.constFind(parameterNumber);
    return found == Others.constEnd() ? nullptr : &*found;
  }
  TKBaselineValue& Slot(int parameterNumber)
  {
    if (parameterNumber >= 0 && parameterNumber < DirectLimit)
    {
      if (parameterNumber >= static_cast<int>(ByParameter.size()))
        ByParameter.resize(size_t(parameterNumber) + 1);
      return ByParameter[size_t(parameterNumber)];
    }
    return Others[parameterNumber];
  }
};

struct TKBaselineTable
{
  int Number = 0;
  QString Name;
  TStressPointArray Points;
};

class TKSoil;
class TKSoilList;
class TKStressCurveList;
class TKSoilDefinition;

// How a save writes one parameter name of the soil definition.
struct TKKeyPlan
{
  QString Key;
  int Number = -1;  // PN_NR; -1 until a new name is inserted
  int Kind = ParameterKindGeneral;
  bool Stress = false;
  bool MatType = false;
  int SoilIndex = -1; // where the soil holds it, -1 when it does not
};

// A key a note of read soils compares, resolved once for all soils.
struct TKHeldKey
{
  int Number;
  int SoilIndex;
  int Kind;
  // Kept as stored: read straight from the soil's fields, not turned from ordinal to code.
  bool Plain;
};

// Which soils of a read hold the values read for them, so that a save finds nothing of theirs
// to write. A soil is checked as its rows are applied, while they are at hand; rows of its
// material that come later are checked again only when they hold a compared key. A soil that
// changed since, or took more rows, is checked again when asked. Checks are noted by one
// thread at a time; noting takes no memory (every soil's entry is made by Plan).
class TKReadSoilChecks
{
public:
  // The keys a save writes, from the parameter names (number, name) read, for the soils of
  // List: until they are planned, or while a key has no number, no soil is noted.
  void Plan(const TKSoilList& soilList, const std::vector<std::pair<int, QString>>& keys);
  bool Planned() const { return FPlanned; }
  const std::vector<TKKeyPlan>& KeyPlan() const { return FKeys; }
  // True when a row of parameter Number, which soils hold at SoilIndex (-1: nowhere), can
  // change whether a soil holds what was read.
  bool Compares(int number, int soilIndex) const;
  // Checks Soil against Stored, the values read for its material; Compared: the rows applied
  // since it was last checked include one that Compares.
  void Note(const TKSoil& soil, const TKMaterialValues* stored, bool compared);
  // True when Soil holds Stored: from its check while it still applies.
  bool Holds(const TKSoil& soil, const TKMaterialValues* stored) const;

private:
  struct TChecked
  {
    bool Checked = false;
    bool Holds = false;
    int Rows = 0;
    uint64_t Revision = 0;
  };
  bool FPlanned = false;
  std::vector<TKKeyPlan> FKeys;
  std::vector<TKHeldKey> FHeld;
  std::vector<char> FComparedNumbers;
  std::vector<char> FComparedIndexes;
  std::unordered_map<const TKSoil*, TChecked> FChecked;
};

// What a soil's stress-table link stands for: the number of the table of the first curve of
// that name (ASCII case ignored); 0 when no curve has it.
struct TKLinkNumbers
{
  QHash<QString, int> ByExactName;
  QHash<QString, int> ByFoldedName;
  // True when a curve has the name.
  bool Names(const QString& link) const;
  double Number(const QString& link) const;
};

// One soil as the last save or read left it: unchanged since (same identity and revision),
// matched to the same material, it holds what the baseline holds and a save passes it by.
struct TKSavedSoil
{
  uint64_t Identity = 0;
  uint64_t Revision = 0;
  int Material = -1;
  // The name of that material in the baseline (shared with the soil's own, so nearly free).
  QString Name;
};

// The soil list as the last save or read left it: one entry per soil, in list order when the
// note was made; later saves append the soils that came and mark those that went.
struct TKSavedSoils
{
  // An entry no soil of the list holds (a new soil's, until it is noted).
  static constexpr size_t NoEntry = static_cast<size_t>(-1);
  bool Valid = false;
  const TKSoilList* List = nullptr;
  const TKSoilDefinition* Definition = nullptr;
  uint64_t DefinitionRevision = 0;
  // Every soil's links to its stress table were compared with the tables below.
  bool LinksKnown = false;
  // The stress tables (number, name) and the curves' names, in list order, the links were
  // compared with.
  std::vector<std::pair<int, QString>> Tables;
  std::vector<QString> CurveNames;
  // The curves (identity, revision) as the last save left them, in list order.
  std::vector<std::pair<uint64_t, uint64_t>> Curves;
  // The entries; one whose soil left the list is gone (identity 0) until the note is made anew.
  std::vector<TKSavedSoil> Soils;
  size_t GoneCount = 0;
  // Left by a save: every soil kept the material of its Id, one material each and none over,
  // and every stress table is one curve's with the curve's points. While the same items stand,
  // a save whose soils changed values only needs no matching and visits only those soils.
  bool OneToOne = false;
  // The list's item of each entry (null when gone), and the curves' items, when noted.
  std::vector<const void*> Items;
  std::vector<const void*> CurveItems;
  // The soil list's change journal, started when the soils were noted (0: none). While it
  // runs, a soil it does not name is as noted: a save then looks at the soils it names (that
  // changed, came or went) and those noted unsaved, not at every soil.
  uint64_t Journal = 0;
  // The entry of each noted item, and the entries noted with revision 0 (they differ from the
  // baseline even unchanged).
  std::unordered_map<const void*, size_t> EntryOf;
  std::vector<size_t> Unsaved;
  // What the links stand for while the curves are those noted.
  TKLinkNumbers Links;
  // The definition's names planned against the baseline's parameter names, every one stored
  // (empty until planned). The baseline's names change only with a new note, so the plan
  // stands as long as this note does.
  std::vector<TKKeyPlan> KeyPlan;

  size_t LiveCount() const { return Soils.size() - GoneCount; }
};

// Which soil of a list keeps which material: a soil keeps its material through its Id when
// that is one of the material numbers and no other soil carries it; the other materials are
// kept by name (ASCII case ignored), each by at most one soil that no Id matched, the last
// materials first; the rest are deleted.
struct TKMaterialMatch
{
  QHash<int, const TKSoil*> SoilOfMaterial;
  QSet<const TKSoil*> Matched;
  // In the order of Materials from the last.
  std::vector<int> Deleted;
};
// What an engine's error met in a save means: another user's save met in a race (a row
// deleted, changed or held meanwhile), another user's save under way while this one waited for
// its turn or its commit (WaitingOnOtherSaves: a lock met there is another save's), a
// connection that broke, or anything else.
enum class TKSaveFailure
{
  Other,
  Clash,
  Busy,
  ConnectionLost
};
TKSaveFailure ClassifySaveFailure(const QString& engineText, bool firebird, bool waitingOnOtherSaves);

TKMaterialMatch MatchSoilsToMaterials(const TKSoilList& soils, const std::vector<std::pair<int, QString>>& materials);

struct TKSoilDataBaseline
{
  // The database file the baseline belongs to.
  QString FileName;

  bool SoilsKnown = false;
  // Material numbers with their names (trimmed), in the order read.
  std::vector<std::pair<int, QString>> Materials;
  // Parameter names (trimmed) with their numbers.
  std::vector<std::pair<int, QString>> Keys;
  // By material, then parameter: the first row of each pair.
  std::unordered_map<int, TKMaterialValues> Values;

  bool TablesKnown = false;
  std::vector<TKBaselineTable> Tables;

  // Which soils of which list are known to hold what the baseline holds.
  TKSavedSoils Saved;

  bool SelectionKnown = false;
  // False when APPLICATIONINFO has no row.
  bool HasSelection = false;
  TSoilModuleSet Selection = 0;

  // Every part unknown, for the database File.
  void Reset(const QString& fileName)
  {
    *this = TKSoilDataBaseline();
    FileName = fileName;
  }

  TKSoilDataBaseline() = default;
  // Copies and moves never share the material kept at hand.
  TKSoilDataBaseline(const TKSoilDataBaseline& other) { *this = other; }
  TKSoilDataBaseline(TKSoilDataBaseline&& other) noexcept { *this = std::move(other); }
  TKSoilDataBaseline& operator=(const TKSoilDataBaseline& other)
  {
    TKSoilDataBaseline copy = other.Parts();
    return *this = std::move(copy);
  }
  TKSoilDataBaseline& operator=(TKSoilDataBaseline&& other) noexcept
  {
    FileName = std::move(other.FileName);
    SoilsKnown = other.SoilsKnown;
    Materials = std::move(other.Materials);
    Keys = std::move(other.Keys);
    Values = std::move(other.Values);
    TablesKnown = other.TablesKnown;
    Tables = std::move(other.Tables);
    Saved = std::move(other.Saved);
    SelectionKnown = other.SelectionKnown;
    HasSelection = other.HasSelection;
    Selection = other.Selection;
    FLast = nullptr;
    other.FLast = nullptr;
    return *this;
  }

  const TKMaterialValues* MaterialValues(int materialNumber) const
  {
    const auto found = Values.find(materialNumber);
    return found == Values.end() ? nullptr : &found->second;
  }
  const TKBaselineValue* Find(int materialNumber, int parameterNumber) const
  {
    const TKMaterialValues* values = MaterialValues(materialNumber);
    return values ? values->Find(parameterNumber) : nullptr;
  }

  // Rows usually come a material at a time: the material last added is kept at hand. False
  // when the material already has a row of that parameter (the first is kept).
  bool AddValue(int valueNumber, int materialNumber, int parameterNumber, double value)
  {
    if (!FLast || FLastNumber != materialNumber)
    {
      FLast = &Values[materialNumber];
      FLastNumber = materialNumber;
      // Every slot at once: grown a row at a time, the vector would be filled anew per row.
      if (FLast->ByParameter.size() < FParameterSlots)
      {
        if (FLast->ByParameter.empty() && !FSpareSlots.empty())
        {
          FLast->ByParameter.swap(FSpareSlots.back());
          FSpareSlots.pop_back();
        }
        FLast->ByParameter.resize(FParameterSlots);
      }
    }
    TKBaselineValue& slot = FLast->Slot(parameterNumber);
    ++FLast->Count;
    if (slot.Exists())
      return false;
    slot = {valueNumber, value};
    return true;
  }
  // Sizes the values once for about Materials more materials with parameter numbers below
  // ParameterSlots each, so that reading a project, or taking in the first save of one, does
  // not grow them row by row. The slots are taken here, on the calling thread, and handed to
  // the materials as their rows come: a thread that adds the rows then takes no memory of its
  // own (each thread's allocations would come from a pool of that thread's, and the process
  // would keep both).
  void ReserveValues(size_t materials, size_t parameterSlots)
  {
    // Grown only when it must be: a reserve of the map otherwise may rehash it all the same.
    if (static_cast<double>(Values.size() + materials) > Values.max_load_factor() * Values.bucket_count())
      Values.reserve(Values.size() + materials);
    FParameterSlots = std::min<size_t>(parameterSlots, TKMaterialValues::DirectLimit);
    FLast = nullptr;
    FSpareSlots.assign(materials, {});
    for (std::vector<TKBaselineValue>& spare : FSpareSlots)
      spare.reserve(FParameterSlots);
  }
  // Values replaced whole: no soil is known to hold them any more.
  void ClearValues()
  {
    Values.clear();
    FLast = nullptr;
    Saved = TKSavedSoils();
  }
  void SetValues(std::unordered_map<int, TKMaterialValues>&& values)
  {
    Values = std::move(values);
    FLast = nullptr;
    Saved = TKSavedSoils();
  }
  void RemoveMaterial(int materialNumber)
  {
    Values.erase(materialNumber);
    FLast = nullptr;
  }
  // The slot of a value this module writes.
  TKBaselineValue& Slot(int materialNumber, int parameterNumber)
  {
    return Values[materialNumber].Slot(parameterNumber);
  }

private:
  // A member-wise copy of every part.
  TKSoilDataBaseline Parts() const
  {
    TKSoilDataBaseline copy;
    copy.FileName = FileName;
    copy.SoilsKnown = SoilsKnown;
    copy.Materials = Materials;
    copy.Keys = Keys;
    copy.Values = Values;
    copy.TablesKnown = TablesKnown;
    copy.Tables = Tables;
    copy.Saved = Saved;
    copy.SelectionKnown = SelectionKnown;
    copy.HasSelection = HasSelection;
    copy.Selection = Selection;
    return copy;
  }

  TKMaterialValues* FLast = nullptr;
  int FLastNumber = 0;
  size_t FParameterSlots = 0;
  std::vector<std::vector<TKBaselineValue>> FSpareSlots;
};
