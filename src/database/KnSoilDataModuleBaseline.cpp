// What the soil data module knows of its open database: the baseline a save compares with,
// loaded when a save needs a part never read, and the note of which soils of a read hold what
// was read (checked as the rows are applied), so that the first save, like later ones, looks
// only at what changed since.

#include "KnSoilDataModule.h"
#include "KnSoilDataModuleChangeSet.h"

#include "KnFirebirdClient.h"
#include "KnNativeStatement.h"
#include "KnParameters.h"
#include "KnSoil.h"
#include "KnSoilList.h"
#include "KnSoilParameters.h"
#include "KnStressCurve.h"
#include "KnStressCurveList.h"
#include "KnUtils.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace
{

const QString StressTableNameKey = QStringLiteral("SoilStressTableName");
const QString MatTypeKey = QStringLiteral("SoilMatType");

// The soil at Index, without the checked cast: every item of a soil list is a soil.
const TKSoil* SoilAt(const TKSoilList& soilList, int index)
{
  return static_cast<const TKSoil*>(soilList.GetItem(index));
}

// Room in a note for the soils of SoilList and some added later: noting a new soil then moves
// no entry of the others, which the first save that adds one would do for every soil.
size_t NoteRoom(const TKSoilList& soilList)
{
  const size_t count = static_cast<size_t>(soilList.Count());
  return count + std::max<size_t>(64, count / 8);
}

} // namespace

TStressPoint PointOfRow(const TKNativeStatement& row, int firstColumn)
{
  TStressPoint point;
  point.Sigma = row.ColumnDouble(firstColumn);
  point.Tau = row.ColumnDouble(firstColumn + 1);
  point.TauCharacteristic = row.ColumnDouble(firstColumn + 2);
  point.TauMean = row.ColumnDouble(firstColumn + 3);
  return point;
}

bool ValueChanged(int kind, double oldValue, double newValue)
{
  if (std::isnan(oldValue) || std::isnan(newValue))
    return std::isnan(oldValue) != std::isnan(newValue);
  if ((kind == ParameterKindInteger || kind == ParameterKindSet) && std::isfinite(oldValue) && std::isfinite(newValue))
    return std::nearbyint(oldValue) != std::nearbyint(newValue);
  return oldValue != newValue;
}

void ApplyPoint(TStressPointArray& points, const QString& table, int position, const TStressPoint& point)
{
  // More points than any stress table holds: a larger position is a damaged row.
  if (position > 100000)
    throw EDataModuleError(
      QStringLiteral("Point number %1 of stress table \"%2\" is out of range").arg(position).arg(table));
  if (position <= 0)
    return;
  if (static_cast<int>(points.size()) < position)
    points.resize(static_cast<size_t>(position));
  points[static_cast<size_t>(position - 1)] = point;
}

std::vector<TKKeyPlan> PlanKeys(const TKSoilDefinition& definition, const std::vector<std::pair<int, QString>>& known,
                                bool& keysMissing)
{
  const TKSoilParameters& catalogue = GlobalSoilParameters();
  QHash<QString, int> keyNumber;
  for (const auto& [number, name] : known)
  {
    const QString folded = UpperCaseAscii(name);
    if (!keyNumber.contains(folded))
      keyNumber.insert(folded, number);
  }
  std::vector<TKKeyPlan> keys;
  keys.reserve(static_cast<size_t>(definition.Names().size()));
  keysMissing = false;
  for (const QString& key : definition.Names())
  {
    TKKeyPlan plan;
    plan.Key = key;
    int flag = 0;
    try
    {
      plan.Kind = catalogue.GetKind(key);
      flag = catalogue.GetFlag(key);
    }
    catch (const EParameterError&)
    {
    }
    if (flag == SoilParameterHiddenFlag)
      continue;
    plan.Number = keyNumber.value(UpperCaseAscii(key), -1);
    plan.Stress = SameTextAscii(key, StressTableNameKey);
    plan.MatType = SameTextAscii(key, MatTypeKey);
    plan.SoilIndex = IndexOfSoilKey(key);
    keysMissing = keysMissing || plan.Number < 0;
    keys.push_back(plan);
  }
  return keys;
}

// The keys of Plan a save compares with the stored values (the stress-table link aside, and
// the material type of a soil that keeps none). A key without a number is stored for nobody.
std::vector<TKHeldKey> HeldKeys(const std::vector<TKKeyPlan>& plan)
{
  const std::span<const TSoilKeyInfo> soilKeys = SoilKeys();
  std::vector<TKHeldKey> held;
  held.reserve(plan.size());
  for (const TKKeyPlan& key : plan)
  {
    if (key.Stress || (key.MatType && key.SoilIndex < 0))
      continue;
    const bool plain = key.SoilIndex >= 0 && soilKeys[size_t(key.SoilIndex)].Type != TSoilFieldType::Enumeration &&
                       soilKeys[size_t(key.SoilIndex)].Type != TSoilFieldType::Text;
    held.push_back({key.Number, key.SoilIndex, key.Kind, plain});
  }
  return held;
}

// True when a save would find none of Soil's values (the stress-table link aside) to write:
// each one stored, and equal to what is stored.
bool HoldsStoredValues(const TKSoil& soil, const TKMaterialValues* stored, const std::vector<TKHeldKey>& keys)
{
  if (!stored)
    return false;
  const std::vector<double>& fields = soil.FieldValues();
  for (const TKHeldKey& key : keys)
  {
    const TKBaselineValue* value = stored->Find(key.Number);
    if (!value)
      return false;
    const double held = key.Plain ? fields[size_t(key.SoilIndex)] : soil.GetValueAsFloatAt(key.SoilIndex, true);
    // Equal is unchanged for every kind; only the rest need the rounding comparison.
    if (held != value->Value && ValueChanged(key.Kind, value->Value, held))
      return false;
  }
  return true;
}

// The saved state speaks of this list, under this definition.
bool SavedStateApplies(const TKSavedSoils& saved, const TKSoilList& soilList)
{
  const TKSoilDefinition* definition = soilList.SoilDefinition();
  return saved.Valid && saved.List == &soilList && definition && saved.Definition == definition &&
         saved.DefinitionRevision == definition->Revision();
}

// An empty note of the soils of SoilList under Definition as it stands now.
TKSavedSoils NewSavedNote(const TKSoilList& soilList, const TKSoilDefinition& definition)
{
  TKSavedSoils note;
  note.Valid = true;
  note.List = &soilList;
  note.Definition = &definition;
  note.DefinitionRevision = definition.Revision();
  note.Soils.reserve(NoteRoom(soilList));
  return note;
}

// Starts the soil list's change journal for a note of its soils as they stand now (its Items
// and Soils filled, none gone): later saves look only at the soils the journal names and those
// noted unsaved.
void StartNoteJournal(TKSavedSoils& note, TKSoilList& soilList)
{
  note.Journal = soilList.StartChangeJournal();
  note.GoneCount = 0;
  note.EntryOf.clear();
  note.EntryOf.reserve(note.Items.capacity());
  note.Unsaved.clear();
  for (size_t i = 0; i < note.Items.size(); ++i)
  {
    note.EntryOf.emplace(note.Items[i], i);
    if (note.Soils[i].Revision == 0)
      note.Unsaved.push_back(i);
  }
}

// Completes a note whose soils each keep their own material, their links compared with
// Tables through Links: the tables, the curves and the list's items as they stand now, and a
// new journal.
void CompleteOneToOneNote(TKSavedSoils& note, const std::vector<TKBaselineTable>& tables, TKSoilList& soilList,
  const TKStressCurveList& curves, TKLinkNumbers links)
{
  note.Links = std::move(links);
  note.LinksKnown = true;
  note.OneToOne = true;
  note.Tables.clear();
  note.CurveNames.clear();
  note.Curves.clear();
  note.CurveItems.clear();
  note.Items.clear();
  for (const TKBaselineTable& table : tables)
    note.Tables.emplace_back(table.Number, table.Name);
  for (int i = 0; i < curves.Count(); ++i)
  {
    const TKStressCurve* curve = curves.GetCurve(i);
    note.CurveNames.push_back(curve->Name());
    note.Curves.emplace_back(curve->Identity(), curve->Revision());
    note.CurveItems.push_back(curves.GetItem(i));
  }
  note.Items.reserve(NoteRoom(soilList));
  for (int i = 0; i < soilList.Count(); ++i)
    note.Items.push_back(soilList.GetItem(i));
  StartNoteJournal(note, soilList);
}

std::optional<TKJournalledSoils> JournalledSoils(const TKSavedSoils& saved, const TKSoilList& soilList)
{
  if (saved.Journal == 0 || soilList.ChangeJournal() != saved.Journal || saved.Items.size() != saved.Soils.size())
    return std::nullopt;
  TKJournalledSoils journalled;
  // Items that went first: an address taken out and given to a new item since is a new soil.
  std::unordered_set<size_t> goneEntries;
  for (const TKObject* item : soilList.RemovedItems())
  {
    const auto found = saved.EntryOf.find(item);
    if (found != saved.EntryOf.end() && goneEntries.insert(found->second).second)
      journalled.Gone.push_back(found->second);
  }
  const auto gone = [&](size_t entry) { return goneEntries.contains(entry); };
  for (const TKObject* item : soilList.ChangedItems())
  {
    const auto found = saved.EntryOf.find(item);
    if (found == saved.EntryOf.end() || gone(found->second))
      journalled.New.push_back(item);
    else
      journalled.Noted.emplace_back(found->second, item);
  }
  for (const size_t entry : saved.Unsaved)
    if (!gone(entry))
      journalled.Noted.emplace_back(entry, static_cast<const TKObject*>(saved.Items[entry]));
  std::sort(journalled.Noted.begin(), journalled.Noted.end());
  journalled.Noted.erase(std::unique(journalled.Noted.begin(), journalled.Noted.end()), journalled.Noted.end());
  return journalled;
}

TKLinkNumbers LinkNumbersOf(const TKStressCurveList& curves, const std::function<int(int)>& numberOf)
{
  TKLinkNumbers links;
  for (int i = 0; i < curves.Count(); ++i)
  {
    const QString& name = curves.GetCurve(i)->Name();
    const QString folded = UpperCaseAscii(name);
    if (links.ByFoldedName.contains(folded))
      continue;
    const int number = numberOf(i);
    links.ByFoldedName.insert(folded, number);
    links.ByExactName.insert(name, number);
  }
  return links;
}

bool TKLinkNumbers::Names(const QString& link) const
{
  // Links usually spell the name as the curve does: found without folding it.
  return ByExactName.contains(link) || ByFoldedName.contains(UpperCaseAscii(link));
}

double TKLinkNumbers::Number(const QString& link) const
{
  const auto exact = ByExactName.constFind(link);
  return exact != ByExactName.constEnd() ? *exact : ByFoldedName.value(UpperCaseAscii(link), 0);
}

TKSoilDataBaseline& TKSoilDataModule::Baseline()
{
  if (FBaseline.FileName != FDatabaseFileName)
    FBaseline.Reset(FDatabaseFileName);
  return FBaseline;
}

std::unique_ptr<TKNativeTransaction> TKSoilDataModule::StartNativeTransaction(bool write)
{
  InitSQLConnection();
  QSqlDatabase db = FConnection->EngineDatabase(FConnection->ConnectionType());
  // A server that stops answering while the transaction runs is given up, not waited for.
  auto watch = std::make_unique<TKFirebirdServerWatch>(db, FConnection->GetDatabaseName(), FConnection->ConnectTimeout());
  return WatchServerDuring(
    TKNativeTransaction::Start(db, FConnection->ConnectionType(), write, FConnection->LockTimeout()), std::move(watch));
}

void TKSoilDataModule::LoadSoilsBaseline(TKNativeTransaction& transaction, TKSoilDataBaseline& baseline)
{
  baseline.Materials.clear();
  baseline.Keys.clear();
  baseline.ClearValues();
  {
    auto materials = transaction.Prepare(QStringLiteral("SELECT MA_NR, MA_NAME FROM MATERIALS ORDER BY MA_INDEX"));
    materials->Run();
    while (materials->Fetch())
      baseline.Materials.emplace_back(materials->ColumnInt(0), TrimText(materials->ColumnText(1)));
  }
  {
    auto keys = transaction.Prepare(QStringLiteral("SELECT PN_NR, PN_NAME FROM PARAMETERNAMES"));
    keys->Run();
    while (keys->Fetch())
      baseline.Keys.emplace_back(keys->ColumnInt(0), TrimText(keys->ColumnText(1)));
  }
  auto values = transaction.Prepare(QStringLiteral("SELECT PV_NR, MA_NR, PN_NR, PV_VALUE FROM PARAMETERVALUES"));
  values->Run();
  while (values->Fetch())
  {
    // A damaged value guards like a null one: by its row's number only.
    double value = 0.0;
    if (!values->TryDouble(3, value))
      value = std::nan("");
    baseline.AddValue(values->ColumnInt(0), values->ColumnInt(1), values->ColumnInt(2), value);
  }
  baseline.SoilsKnown = true;
}

void TKSoilDataModule::LoadTablesBaseline(TKNativeTransaction& transaction, TKSoilDataBaseline& baseline)
{
  baseline.Tables.clear();
  QHash<int, size_t> tableOfNumber;
  {
    auto names = transaction.Prepare(QStringLiteral("SELECT ST_NR, ST_NAME FROM SIGMATAUNAMES ORDER BY ST_NR"));
    names->Run();
    while (names->Fetch())
    {
      const int number = names->ColumnInt(0);
      if (!tableOfNumber.contains(number))
        tableOfNumber.insert(number, baseline.Tables.size());
      baseline.Tables.push_back({number, TrimText(names->ColumnText(1)), {}});
    }
  }
  if (!baseline.Tables.empty())
  {
    auto points = transaction.Prepare(
      QStringLiteral("SELECT ST_NR, SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL FROM SIGMATAUVALUES"));
    points->Run();
    while (points->Fetch())
    {
      const auto table = tableOfNumber.constFind(points->ColumnInt(0));
      if (table != tableOfNumber.constEnd())
      {
        TKBaselineTable& entry = baseline.Tables[*table];
        TStressPoint point;
        try
        {
          point = PointOfRow(*points, 2);
        }
        catch (const EConvertError& e)
        {
          throw EConvertError(QStringLiteral("Point %1 of stress table \"%2\": %3")
                                .arg(points->ColumnInt(1))
                                .arg(entry.Name, e.Message()));
        }
        ApplyPoint(entry.Points, entry.Name, points->ColumnInt(1), point);
      }
    }
  }
  baseline.TablesKnown = true;
}

void TKReadSoilChecks::Plan(const TKSoilList& soilList, const std::vector<std::pair<int, QString>>& keys)
{
  FPlanned = false;
  FChecked.clear();
  FComparedNumbers.clear();
  FComparedIndexes.clear();
  const TKSoilDefinition* definition = soilList.SoilDefinition();
  if (!definition)
    return;
  bool keysMissing = false;
  FKeys = PlanKeys(*definition, keys, keysMissing);
  FHeld = HeldKeys(FKeys);
  FComparedNumbers.assign(TKMaterialValues::DirectLimit, 0);
  FComparedIndexes.assign(SoilKeys().size(), 0);
  for (const TKHeldKey& key : FHeld)
  {
    if (key.Number >= 0 && key.Number < TKMaterialValues::DirectLimit)
      FComparedNumbers[size_t(key.Number)] = 1;
    if (key.SoilIndex >= 0)
      FComparedIndexes[size_t(key.SoilIndex)] = 1;
  }
  // Every soil's entry now, so that the thread that notes them takes no memory.
  FChecked.reserve(static_cast<size_t>(soilList.Count()));
  for (int i = 0; i < soilList.Count(); ++i)
    FChecked.emplace(SoilAt(soilList, i), TChecked());
  FPlanned = !keysMissing;
}

bool TKReadSoilChecks::Compares(int number, int soilIndex) const
{
  // Unplanned, or beyond the direct range: counted as compared, so checked again.
  if (number < 0 || size_t(number) >= FComparedNumbers.size() || FComparedNumbers[size_t(number)])
    return true;
  return soilIndex >= 0 && size_t(soilIndex) < FComparedIndexes.size() && FComparedIndexes[size_t(soilIndex)];
}

void TKReadSoilChecks::Note(const TKSoil& soil, const TKMaterialValues* stored, bool compared)
{
  if (!FPlanned)
    return;
  const auto entry = FChecked.find(&soil);
  if (entry == FChecked.end())
    return;
  TChecked& checked = entry->second;
  // Rows of no compared key leave what the check found as it was.
  if (compared || !checked.Checked)
    checked.Holds = HoldsStoredValues(soil, stored, FHeld);
  checked.Checked = true;
  checked.Rows = stored ? stored->Count : -1;
  checked.Revision = soil.Revision();
}

bool TKReadSoilChecks::Holds(const TKSoil& soil, const TKMaterialValues* stored) const
{
  const auto entry = FChecked.find(&soil);
  if (entry != FChecked.end() && entry->second.Checked && entry->second.Revision == soil.Revision() &&
      entry->second.Rows == (stored ? stored->Count : -1))
    return entry->second.Holds;
  return HoldsStoredValues(soil, stored, FHeld);
}

void TKSoilDataModule::RememberReadSoils(const TKSoilList& soilList, const TKReadSoilChecks& checks)
{
  TKSoilDataBaseline& baseline = Baseline();
  baseline.Saved = TKSavedSoils();
  const TKSoilDefinition* definition = soilList.SoilDefinition();
  if (!definition || !baseline.SoilsKnown || !checks.Planned())
    return;
  TKSavedSoils saved = NewSavedNote(soilList, *definition);
  saved.KeyPlan = checks.KeyPlan();
  // A value the soil cannot hold as stored (an unknown code, a missing row) is one the next
  // save writes: such a soil is not taken as unchanged.
  const int count = soilList.Count();
  for (int i = 0; i < count; ++i)
  {
    const TKSoil* soil = soilList.GetSoil(i);
    const bool same = checks.Holds(*soil, baseline.MaterialValues(soil->Id()));
    saved.Soils.push_back({soil->Identity(), same ? soil->Revision() : 0, soil->Id(), soil->Name()});
  }
  baseline.Saved = std::move(saved);
}

void TKSoilDataModule::RememberReadStressTables(TKSoilList& soilList, const TKStressCurveList& curves)
{
  TKSoilDataBaseline& baseline = Baseline();
  TKSavedSoils& saved = baseline.Saved;
  const size_t count = static_cast<size_t>(soilList.Count());
  if (!baseline.SoilsKnown || !baseline.TablesKnown || !SavedStateApplies(saved, soilList) || saved.LinksKnown ||
      saved.Soils.size() != count)
    return;
  // The curves are the tables as read, one each in the same order.
  if (static_cast<size_t>(curves.Count()) != baseline.Tables.size())
    return;
  for (int i = 0; i < curves.Count(); ++i)
  {
    const TKStressCurve* curve = curves.GetCurve(i);
    const TKBaselineTable& table = baseline.Tables[static_cast<size_t>(i)];
    if (curve->Name() != table.Name || curve->Points() != table.Points)
      return;
  }
  // Every soil keeps the material of its Id, under that material's name, one each.
  QHash<int, const QString*> materialName;
  materialName.reserve(static_cast<qsizetype>(baseline.Materials.size()));
  for (const auto& [number, name] : baseline.Materials)
    materialName.insert(number, &name);
  if (static_cast<size_t>(materialName.size()) != count || baseline.Materials.size() != count)
    return;
  QSet<int> ids;
  ids.reserve(static_cast<qsizetype>(count));
  for (size_t i = 0; i < count; ++i)
  {
    const TKSoil* soil = SoilAt(soilList, static_cast<int>(i));
    const QString* name = materialName.value(soil->Id(), nullptr);
    const TKSavedSoil& entry = saved.Soils[i];
    if (!name || *name != soil->Name() || ids.contains(soil->Id()) || soil->Identity() != entry.Identity ||
        entry.Material != soil->Id() || entry.Name != soil->Name())
      return;
    ids.insert(soil->Id());
  }
  // A soil changed since it was read is not named by the journal started below: it is
  // looked at by every save until one writes it.
  for (size_t i = 0; i < count; ++i)
    if (SoilAt(soilList, static_cast<int>(i))->Revision() != saved.Soils[i].Revision)
      saved.Soils[i].Revision = 0;
  // A soil whose stored link is not the table its link names now is one the next save writes.
  if (saved.KeyPlan.empty())
    return;
  const std::vector<TKKeyPlan>& keys = saved.KeyPlan;
  TKLinkNumbers links =
    LinkNumbersOf(curves, [&](int i) { return baseline.Tables[static_cast<size_t>(i)].Number; });
  for (const TKKeyPlan& key : keys)
  {
    if (!key.Stress)
      continue;
    for (size_t i = 0; i < count; ++i)
    {
      const TKSoil* soil = SoilAt(soilList, static_cast<int>(i));
      const double link = links.Number(soil->StressTableName());
      const TKBaselineValue* stored = baseline.Find(soil->Id(), key.Number);
      if (!stored || ValueChanged(key.Kind, stored->Value, link))
        saved.Soils[i].Revision = 0;
    }
  }
  CompleteOneToOneNote(saved, baseline.Tables, soilList, curves, std::move(links));
}
