// Reading and writing the soils, the stress tables and the soil-model selection.

#include "KnSoilDataModule.h"

#include "KnGlobalConstants.h"
#include "KnNativeStatement.h"
#include "KnParameters.h"
#include "KnQuery.h"
#include "KnRowHandOff.h"
#include "KnSoil.h"
#include "KnSoilDataModulePooledQuery.h"
#include "KnSoilList.h"
#include "KnSoilParameters.h"
#include "KnStressCurve.h"
#include "KnStressCurveList.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <QBuffer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

namespace
{

const QString StressTableNameKey = QStringLiteral("SoilStressTableName");
const QString UndrainedKey = QStringLiteral("SoilFUndrained");
const QString CohesionUndrainedKey = QStringLiteral("SoilCu");

int NumberOfName(const TKNumberedNames& names, const QString& name)
{
  for (const TKNumberedName& entry : names)
    if (SameTextAscii(entry.Name, name))
      return entry.Number;
  return -1;
}

// A parameter as the user knows it: its caption, or its key when the catalogue has none.
QString ParameterCaption(const QString& key)
{
  try
  {
    const QString caption = TrimText(GlobalSoilParameters().GetCaptionNoAmpersand(key, InterfaceLanguage));
    if (!caption.isEmpty() && !caption.startsWith(QLatin1String("N??")))
      return caption;
  }
  catch (const EKError&)
  {
  }
  return key;
}

// What a project that cannot be read as it is stored is refused with.
const QString CannotOpenText = QStringLiteral(" The project cannot be opened as it is.");

// A stored value and the value a soil holds after reading it are the same value: equal, or a
// whole number held for what differs from it only by noise in the last digits.
bool HeldAsStored(double stored, double held)
{
  if (stored == held || (std::isnan(stored) && std::isnan(held)))
    return true;
  return std::isfinite(stored) && held == std::nearbyint(held) && std::fabs(stored - held) <= 1e-6;
}

} // namespace

// While it lives, the reads of the module share one read transaction, so that they see one
// state of the database: the outermost snapshot starts the transaction, the ones inside
// join it.
class TKReadSnapshot
{
public:
  explicit TKReadSnapshot(TKSoilDataModule& module) : FModule(module)
  {
    if (module.FReadTransaction)
      return;
    FOwn = module.StartNativeTransaction(false);
    module.FReadTransaction = FOwn.get();
  }
  ~TKReadSnapshot()
  {
    if (FOwn)
      FModule.FReadTransaction = nullptr;
  }
  TKReadSnapshot(const TKReadSnapshot&) = delete;
  TKReadSnapshot& operator=(const TKReadSnapshot&) = delete;

  TKNativeTransaction& Transaction() const { return *FModule.FReadTransaction; }
  // Ends the transaction when this snapshot started it.
  void Done()
  {
    if (!FOwn)
      return;
    FModule.FReadTransaction = nullptr;
    FOwn->Commit();
  }

private:
  TKSoilDataModule& FModule;
  std::unique_ptr<TKNativeTransaction> FOwn;
};

// --- Reading soils --------------------------------------------------------------------------

bool TKSoilDataModule::ReadProject(TKSoilList& soilList, TKStressCurveList& curves, TSoilModuleSet& selection)
{
  InitSQLConnection();
  TSoilModuleSet readSelection = selection;
  bool stored = false;
  TKSoilDataBaseline tables;
  {
    std::unique_ptr<TKReadSnapshot> snapshot;
    try
    {
      snapshot = std::make_unique<TKReadSnapshot>(*this);
    }
    catch (const std::exception& e)
    {
      LogAndRaise(QStringLiteral("ReadProject: ") + ExceptionMessage(e));
    }
    stored = ReadApplicationInfoModuleSelection(readSelection);
    try
    {
      LoadTablesBaseline(snapshot->Transaction(), tables);
    }
    catch (const EDataModuleError&)
    {
      throw;
    }
    catch (const std::exception& e)
    {
      LogAndRaise(QStringLiteral("ReadProject: ") + ExceptionMessage(e));
    }
    ReadSoils(soilList);
    // The first save after opening finds its statements ready, as later ones do.
    PrepareCommonSaveStatements(snapshot->Transaction());
    try
    {
      snapshot->Done();
    }
    catch (const std::exception&)
    {
      // Everything was read: a read transaction that does not end cleanly changed nothing.
    }
  }
  TakeReadTables(curves, std::move(tables));
  RememberReadStressTables(soilList, curves);
  selection = readSelection;
  // The lists hold what the database holds now, whatever became of a save of unknown outcome.
  FUnknownSave.reset();
  return stored;
}

void TKSoilDataModule::ReadSoils(TKSoilList& soilList)
{
  InitSQLConnection();
  // The materials and their values in one snapshot.
  std::unique_ptr<TKReadSnapshot> snapshot;
  try
  {
    snapshot = std::make_unique<TKReadSnapshot>(*this);
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("ReadSoils: ") + ExceptionMessage(e));
  }
  TKNumberedNames names;
  ReadMaterials(names);
  // Read into a list of our own first, so a failure leaves the caller's list as it was.
  TKSoilList loaded;
  loaded.SetDefinition(soilList.SoilDefinition());
  for (const TKNumberedName& entry : names)
  {
    auto soil = std::make_unique<TKSoil>();
    soil->SetName(entry.Name);
    soil->SetId(entry.Number);
    soil->SetSoilDefinition(soilList.SoilDefinition());
    loaded.Append(std::move(soil));
  }
  TKReadSoilChecks checks;
  ReadSoilParameterValues(loaded, &checks);
  try
  {
    snapshot->Done();
  }
  catch (const std::exception&)
  {
    // Everything was read: a read transaction that does not end cleanly changed nothing.
  }
  // What was read is what the next save compares with.
  TKSoilDataBaseline& baseline = Baseline();
  baseline.Materials.clear();
  for (const TKNumberedName& entry : names)
    baseline.Materials.emplace_back(entry.Number, entry.Name);
  baseline.SoilsKnown = true;
  soilList.FreeItems();
  // Taken from the back, so that no soil moves the others up.
  std::vector<std::unique_ptr<TKObject>> items(static_cast<size_t>(loaded.Count()));
  for (size_t i = items.size(); i-- > 0;)
    items[i] = loaded.Delete(static_cast<int>(i));
  for (std::unique_ptr<TKObject>& item : items)
    soilList.Append(std::unique_ptr<TKSoil>(static_cast<TKSoil*>(item.release())));
  RememberReadSoils(soilList, checks);
}

void TKSoilDataModule::ReadMaterials(TKNumberedNames& names)
{
  names.clear();
  // Straight from the engine, typed: a project holds thousands of materials.
  try
  {
    TKReadSnapshot snapshot(*this);
    const QString text = QStringLiteral("SELECT MA_NR, MA_NAME FROM MATERIALS ORDER BY MA_INDEX");
    {
      std::unique_ptr<TKNativeStatement> materials = snapshot.Transaction().Prepare(text);
      RunStatementText(text);
      materials->Run();
      while (materials->Fetch())
        names.push_back({TrimText(materials->ColumnText(1)), materials->ColumnInt(0)});
    }
    snapshot.Done();
  }
  catch (const EDataModuleError&)
  {
    names.clear();
    throw;
  }
  catch (const std::exception& e)
  {
    names.clear();
    LogAndRaise(QStringLiteral("ReadMaterials: ") + ExceptionMessage(e));
  }
  // Name order; equal names keep their MA_INDEX order.
  std::stable_sort(names.begin(), names.end(),
    [](const TKNumberedName& a, const TKNumberedName& b) { return CompareTextAscii(a.Name, b.Name) < 0; });
}

// --- Reading parameter values ---------------------------------------------------------------

namespace
{

const QString ValueRowsText = QStringLiteral("SELECT PV_NR, MA_NR, PN_NR, PV_VALUE FROM PARAMETERVALUES");

// What each parameter number means, worked out once and not per row.
struct TKParameterUse
{
  enum TKind
  {
    Skip,
    Stress,
    Undrained,
    Value
  };
  TKind Use = Skip;
  QString Key;
  int Kind = ParameterKindGeneral;
  // The soil's own index of the key, looked up once.
  int SoilIndex = -1;
  // A row of it can change whether a soil holds what was read (unknown: it can).
  bool Compared = true;
};

// A value row as the engine gives it.
struct TKValueRow
{
  int ValueNumber;
  int Material;
  int Parameter;
  bool Null;
  // NaN for a null as for a stored NaN.
  double Value;
};

// Reads the parameter values of one snapshot into the soils of a list (their Ids are their
// materials), a step per part: the names, the plan of the parameters, the rows (each applied
// to its soil and checked as a save needs it), the old undrained key. What a save could not
// keep as the soil shows it is refused with EConvertError naming it.
class TKParameterValuesReader
{
public:
  TKParameterValuesReader(TKSoilList& soilList, TKReadSoilChecks* checks, std::function<void(const QString&)> notify)
    : FSoilList(soilList), FChecks(checks), FNotify(std::move(notify))
  {
  }

  // The names: of the stress tables and of the parameters.
  void ReadNames(TKNativeTransaction& transaction)
  {
    ReadNumberedNames(transaction, QStringLiteral("SELECT ST_NR, ST_NAME FROM SIGMATAUNAMES ORDER BY ST_NR"),
      FStressNames);
    ReadNumberedNames(transaction, QStringLiteral("SELECT PN_NR, PN_NAME FROM PARAMETERNAMES"), FKeys);
    RefuseTwiceNamedParameters();
    FNumberedKeys.reserve(FKeys.size());
    for (const TKNumberedName& entry : FKeys)
      FNumberedKeys.emplace_back(entry.Number, entry.Name);
  }
  // The parameter names read, numbered.
  const std::vector<std::pair<int, QString>>& NumberedKeys() const { return FNumberedKeys; }

  // The plan: what a row of each parameter number does, from the properties of the names read
  // (the first of a number counts).
  void PlanParameters(const TParameterPropertyArray& properties)
  {
    if (FChecks)
      FChecks->Plan(FSoilList, FNumberedKeys);
    const int stressNumber = NumberOfName(FKeys, StressTableNameKey);
    FUndrainedNumber = NumberOfName(FKeys, UndrainedKey);
    FCohesionNumber = NumberOfName(FKeys, CohesionUndrainedKey);
    for (int i = 0; i < FSoilList.Count(); ++i)
    {
      TKSoil* soil = FSoilList.GetSoil(i);
      if (!FSoilsById.contains(soil->Id()))
        FSoilsById.insert(soil->Id(), soil);
    }
    for (const TKNumberedName& entry : FStressNames)
      if (!FStressNameByNumber.contains(entry.Number))
        FStressNameByNumber.insert(entry.Number, entry.Name);
    for (const TParameterProperty& property : properties)
    {
      if (property.PN_NR <= 0 || property.PN_NR >= DirectNumberLimit)
        continue;
      if (property.PN_NR >= static_cast<int>(FUses.size()))
        FUses.resize(static_cast<size_t>(property.PN_NR) + 1);
      if (FUses[static_cast<size_t>(property.PN_NR)].Use != TKParameterUse::Skip)
        continue;
      TKParameterUse use;
      use.Key = property.PN_NAME;
      use.Kind = property.Kind;
      use.SoilIndex = use.Kind == ParameterKindSet ? IndexOfSoilKey(use.Key) : TKSoil::SettableKeyIndex(use.Key);
      use.Compared = !FChecks || FChecks->Compares(property.PN_NR, use.SoilIndex);
      use.Use = property.PN_NR == stressNumber ? TKParameterUse::Stress
                : property.PN_NR == FUndrainedNumber ? TKParameterUse::Undrained
                                                     : TKParameterUse::Value;
      FUses[static_cast<size_t>(property.PN_NR)] = use;
    }
  }

  // Every value row straight from the engine, typed, without a join: rows of unknown materials
  // are passed over anyway. The rows are applied to the soils on the hand-off's thread while
  // the engine gives the next ones; values of a material that does not exist are refused
  // once all are read.
  void ReadRows(TKNativeTransaction& transaction)
  {
    {
      std::unique_ptr<TKNativeStatement> rows = transaction.Prepare(ValueRowsText);
      FNotify(ValueRowsText);
      rows->Run();
      FApplied.Read.ReserveValues(static_cast<size_t>(FSoilList.Count()), FUses.size());
      TKRowHandOff<TKValueRow> handOff([this](std::span<const TKValueRow> batch) { ApplyRows(batch); });
      while (!handOff.Failed() && rows->Fetch())
      {
        const int material = rows->ColumnInt(1);
        const int number = rows->ColumnInt(2);
        double value = 0.0;
        if (!rows->TryDouble(3, value))
        {
          // A damaged row: say whose value it is, once every earlier row is applied (an
          // earlier row's fault is the one to report).
          if (!FSoilsById.contains(material))
            continue;
          handOff.Finish();
          const TKParameterUse* use = UseOf(number);
          throw EConvertError(QStringLiteral("The value of material \"%1\", parameter \"%2\" is not a number: '%3'")
                                .arg(FSoilsById.value(material)->Name(),
                                  use->Use != TKParameterUse::Skip ? ParameterCaption(use->Key) : QString::number(number),
                                  rows->ColumnText(3)));
        }
        handOff.Add(TKValueRow{rows->ColumnInt(0), material, number, std::isnan(value) && rows->IsNull(3), value});
      }
      handOff.Finish();
      LeaveSoil();
    }
    RefuseStrayValues();
  }

  // Older databases hold the undrained cohesion under "SoilFUndrained" (of Kind); a "SoilCu"
  // row of the same material wins, whatever order the rows came in.
  int UndrainedNumber() const { return FUndrainedNumber; }
  void ApplyUndrained(int kind)
  {
    for (const TKUndrainedRow& row : FApplied.UndrainedRows)
      if (!FApplied.SoilsWithCohesion.contains(row.Soil))
      {
        if (kind == ParameterKindSet)
          row.Soil->SetEnumValueByCode(CohesionUndrainedKey, row.Value);
        else
          row.Soil->SetValueByName(CohesionUndrainedKey, 0, row.Value);
      }
  }

  // What was read is what the next save compares with.
  void TakeInto(TKSoilDataBaseline& baseline)
  {
    baseline.Keys = FNumberedKeys;
    baseline.SetValues(std::move(FApplied.Read.Values));
  }

private:
  // By number; numbers beyond the direct range (none in practice) are passed over.
  static constexpr int DirectNumberLimit = 65536;

  struct TKUndrainedRow
  {
    TKSoil* Soil;
    double Value;
  };
  // All that applying the rows changes, besides the soils and the notes of the checks. Only
  // the hand-off's thread touches it until the hand-off has finished; that thread only reads
  // the rest of the reader, which the earlier steps fixed.
  struct TKApplied
  {
    // Every value row as read, by material.
    TKSoilDataBaseline Read;
    // Rows come a material at a time: the soil last found is kept at hand, and filled, so that
    // it takes one new revision for its values rather than one each.
    int Material = 0;
    TKSoil* Soil = nullptr;
    TKSoilFill Fill;
    // Rows applied to the soil at hand include one of a compared key.
    bool Compared = false;
    std::vector<TKUndrainedRow> UndrainedRows;
    QSet<TKSoil*> SoilsWithCohesion;
  };

  void ReadNumberedNames(TKNativeTransaction& transaction, const QString& text, TKNumberedNames& names)
  {
    std::unique_ptr<TKNativeStatement> rows = transaction.Prepare(text);
    FNotify(text);
    rows->Run();
    while (rows->Fetch())
      names.push_back({TrimText(rows->ColumnText(1)), rows->ColumnInt(0)});
  }

  // Values under a second row of one parameter name would be shown, or saved, under the other.
  void RefuseTwiceNamedParameters() const
  {
    QSet<QString> seen;
    for (const TKNumberedName& entry : FKeys)
    {
      const QString folded = UpperCaseAscii(entry.Name);
      if (seen.contains(folded))
        throw EConvertError(QStringLiteral("The project holds the parameter \"%1\" twice; a save could not keep the "
                                           "value shown.")
                              .arg(ParameterCaption(entry.Name)) +
                            CannotOpenText);
      seen.insert(folded);
    }
  }

  const TKParameterUse* UseOf(int number) const
  {
    return number > 0 && number < static_cast<int>(FUses.size()) ? &FUses[static_cast<size_t>(number)] : &FUnused;
  }

  // --- On the hand-off's thread ---

  void ApplyRows(std::span<const TKValueRow> batch)
  {
    for (const TKValueRow& row : batch)
    {
      if (!FApplied.Soil || row.Material != FApplied.Material)
      {
        LeaveSoil();
        FApplied.Soil = FSoilsById.value(row.Material, nullptr);
        FApplied.Material = row.Material;
        FApplied.Fill.MoveTo(FApplied.Soil);
      }
      const bool first = FApplied.Read.AddValue(row.ValueNumber, row.Material, row.Parameter, row.Value);
      // Rows of a material that does not exist are refused once every row is read.
      if (!FApplied.Soil)
        continue;
      const TKParameterUse& use = *UseOf(row.Parameter);
      FApplied.Compared = FApplied.Compared || use.Compared;
      if (use.Use == TKParameterUse::Skip || (use.Use == TKParameterUse::Value && use.SoilIndex < 0))
        continue;
      CheckRowForSave(*FApplied.Soil, use, row, first);
      switch (use.Use)
      {
      case TKParameterUse::Skip:
        break;
      case TKParameterUse::Stress:
        ApplyStressLink(*FApplied.Soil, row.Value);
        break;
      case TKParameterUse::Undrained:
        FApplied.UndrainedRows.push_back({FApplied.Soil, row.Value});
        break;
      case TKParameterUse::Value:
        // Asked only when the database has the older undrained key.
        if (row.Parameter == FCohesionNumber && FUndrainedNumber >= 0)
          FApplied.SoilsWithCohesion.insert(FApplied.Soil);
        ApplyValue(*FApplied.Soil, use, row.Value);
        break;
      }
    }
  }

  // Ends the fill of the soil at hand, and checks it while its values are at hand.
  void LeaveSoil()
  {
    FApplied.Fill.MoveTo(nullptr);
    if (FApplied.Soil && FChecks)
      FChecks->Note(*FApplied.Soil, FApplied.Read.MaterialValues(FApplied.Material), FApplied.Compared);
    FApplied.Compared = false;
  }

  // What the soil shows must be what is stored: a save writes what the soil holds.
  static void CheckRowForSave(const TKSoil& soil, const TKParameterUse& use, const TKValueRow& row, bool first)
  {
    if (!first)
      throw EConvertError(QStringLiteral("Material \"%1\" holds two values of parameter \"%2\"; a save could not "
                                         "keep the one shown.")
                            .arg(soil.Name(), ParameterCaption(use.Key)) +
                          CannotOpenText);
    if (row.Null)
      throw EConvertError(QStringLiteral("The value of material \"%1\", parameter \"%2\" is empty; it would read "
                                         "as 0.")
                            .arg(soil.Name(), ParameterCaption(use.Key)) +
                          CannotOpenText);
  }

  void ApplyStressLink(TKSoil& soil, double value) const
  {
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min() ||
        truncated > std::numeric_limits<int>::max())
      throw EConvertError(QStringLiteral("Stress table number %1 of material \"%2\" is out of range")
                            .arg(value)
                            .arg(soil.Name()));
    if (truncated != value)
      throw EConvertError(QStringLiteral("Stress table number %1 of material \"%2\" would read as %3.")
                            .arg(value)
                            .arg(soil.Name())
                            .arg(truncated) +
                          CannotOpenText);
    soil.SetStressTableNr(static_cast<int>(truncated));
    const auto name = FStressNameByNumber.constFind(soil.StressTableNr());
    if (name != FStressNameByNumber.constEnd())
      soil.SetStressTableName(*name);
  }

  static void ApplyValue(TKSoil& soil, const TKParameterUse& use, double value)
  {
    const bool code = use.Kind == ParameterKindSet;
    try
    {
      if (code)
        soil.SetEnumValueByCodeAt(use.SoilIndex, value);
      else
        soil.SetValueByIndex(use.SoilIndex, 0, value);
    }
    catch (const ESoilRangeError&)
    {
      throw EConvertError(QStringLiteral("The value %1 of material \"%2\", parameter \"%3\" is out of range.")
                            .arg(QString::number(value, 'g', 17), soil.Name(), ParameterCaption(use.Key)) +
                          CannotOpenText);
    }
    // An enumeration code without a choice, or a fraction of a whole-number parameter.
    const double held = soil.GetValueAsFloatAt(use.SoilIndex, code);
    if (!HeldAsStored(value, held))
      throw EConvertError(QStringLiteral("The value %1 of material \"%2\", parameter \"%3\" would read as %4.")
                            .arg(QString::number(value, 'g', 17), soil.Name(), ParameterCaption(use.Key),
                              QString::number(held, 'g', 17)) +
                          CannotOpenText);
  }

  // --- Back on the reading thread ---

  // A material added later would be given the number of such rows and take them over.
  void RefuseStrayValues() const
  {
    std::optional<int> stray;
    for (const auto& [material, values] : FApplied.Read.Values)
      if (!FSoilsById.contains(material) && (!stray || material < *stray))
        stray = material;
    if (stray)
      throw EConvertError(QStringLiteral("The project holds values of material number %1, which does not exist; a "
                                         "material added later would take them over.")
                            .arg(*stray) +
                          CannotOpenText);
  }

  TKSoilList& FSoilList;
  TKReadSoilChecks* FChecks;
  std::function<void(const QString&)> FNotify;
  TKNumberedNames FStressNames;
  TKNumberedNames FKeys;
  std::vector<std::pair<int, QString>> FNumberedKeys;
  int FUndrainedNumber = -1;
  int FCohesionNumber = -1;
  QHash<int, TKSoil*> FSoilsById;
  QHash<int, QString> FStressNameByNumber;
  std::vector<TKParameterUse> FUses;
  const TKParameterUse FUnused;
  TKApplied FApplied;
};

} // namespace

void TKSoilDataModule::ReadSoilParameterValues(TKSoilList& soilList, TKReadSoilChecks* checks)
{
  InitSQLConnection();
  // The names and the values in one snapshot.
  std::unique_ptr<TKReadSnapshot> snapshot;
  TKParameterValuesReader reader(soilList, checks, [this](const QString& text) { RunStatementText(text); });
  try
  {
    snapshot = std::make_unique<TKReadSnapshot>(*this);
    reader.ReadNames(snapshot->Transaction());
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("ReadSoilParameterValues: ") + ExceptionMessage(e));
  }
  // The properties of the names just read, without reading them again.
  SetParameterProperties(reader.NumberedKeys());
  reader.PlanParameters(FParameterProperties);
  try
  {
    reader.ReadRows(snapshot->Transaction());
    snapshot->Done();
  }
  catch (const EDataModuleError&)
  {
    throw;
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("ReadSoilParameterValues: ") + ExceptionMessage(e));
  }
  TParameterProperty undrained;
  GetParameterProperty(reader.UndrainedNumber(), undrained);
  reader.ApplyUndrained(undrained.Kind);
  reader.TakeInto(Baseline());
}

void TKSoilDataModule::SetParameterProperties(const std::vector<std::pair<int, QString>>& keys)
{
  FParameterProperties.clear();
  FPropertyIndexByNumber.clear();
  FPropertyIndexByName.clear();
  const TKSoilParameters& catalogue = GlobalSoilParameters();
  for (const auto& [number, name] : keys)
  {
    TParameterProperty property;
    property.PN_NR = number;
    property.PN_NAME = name;
    try
    {
      property.Kind = catalogue.GetKind(property.PN_NAME);
      property.Flag = catalogue.GetFlag(property.PN_NAME);
    }
    catch (const EParameterError&)
    {
      // A key the catalogue does not know.
      property.Kind = ParameterKindGeneral;
      property.Flag = 0;
    }
    const int index = static_cast<int>(FParameterProperties.size());
    FParameterProperties.push_back(property);
    if (!FPropertyIndexByNumber.contains(property.PN_NR))
      FPropertyIndexByNumber.insert(property.PN_NR, index);
    const QString folded = UpperCaseAscii(property.PN_NAME);
    if (!FPropertyIndexByName.contains(folded))
      FPropertyIndexByName.insert(folded, index);
  }
}

void TKSoilDataModule::GetParameterProperty(int number, TParameterProperty& property) const
{
  property = TParameterProperty();
  property.PN_NR = -1;
  const auto it = FPropertyIndexByNumber.constFind(number);
  if (it != FPropertyIndexByNumber.constEnd())
    property = FParameterProperties[static_cast<size_t>(*it)];
}

// --- Saving soils ---------------------------------------------------------------------------

void TKSoilDataModule::SaveSoils(TKSoilList& soilList)
{
  SaveSoils(soilList, GlobalStressCurveList());
}

void TKSoilDataModule::SaveSoils(TKSoilList& soilList, TKStressCurveList& curves)
{
  InitSQLConnection();
  // Only what changed since the baseline, guarded by it, in one transaction; the Ids of the
  // soils and stress tables change only when the save succeeds.
  SaveChanges(soilList, curves);
  // A project that holds a save is the user's: it is never dropped as unfinished.
  FUnsavedServerProject.clear();
}

// --- Stress tables --------------------------------------------------------------------------

void TKSoilDataModule::ReadStressCurves(TKStressCurveList& curves)
{
  // The names and every point in one read of the engine, not a statement per table.
  TKSoilDataBaseline read;
  try
  {
    TKReadSnapshot snapshot(*this);
    LoadTablesBaseline(snapshot.Transaction(), read);
    snapshot.Done();
  }
  catch (const EDataModuleError&)
  {
    throw;
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("ReadStressCurves: ") + ExceptionMessage(e));
  }
  TakeReadTables(curves, std::move(read));
}

void TKSoilDataModule::TakeReadTables(TKStressCurveList& curves, TKSoilDataBaseline&& read)
{
  std::vector<std::unique_ptr<TKStressCurve>> loaded;
  for (const TKBaselineTable& table : read.Tables)
  {
    std::unique_ptr<TKStressCurve> curve = curves.CreateCurve();
    curve->SetName(table.Name);
    curve->SetId(table.Number);
    curve->SetPointCount(static_cast<int>(table.Points.size()));
    for (size_t i = 0; i < table.Points.size(); ++i)
      curve->SetPoint(static_cast<int>(i), table.Points[i]);
    loaded.push_back(std::move(curve));
  }
  TKSoilDataBaseline& baseline = Baseline();
  baseline.Tables = std::move(read.Tables);
  baseline.TablesKnown = true;
  curves.FreeItems();
  for (std::unique_ptr<TKStressCurve>& curve : loaded)
    curves.AddCurve(std::move(curve));
}

// --- Soil-model selection -------------------------------------------------------------------

void TKSoilDataModule::ModuleSelectionToStream(QBuffer& stream, TSoilModuleSet selection)
{
  if (stream.isOpen())
    stream.close();
  stream.setData(QByteArray());
  stream.open(QIODevice::ReadWrite);
  QByteArray bytes;
  for (int i = 0; i < SoilModuleCount; ++i)
    if (SoilModuleInSet(selection, i))
      bytes += QString(SoilModuleTable[static_cast<size_t>(i)].Key).toUtf8() + "\r\n";
  stream.write(bytes);
  stream.seek(0);
}

bool TKSoilDataModule::ModuleSelectionFromStream(QBuffer& stream, TSoilModuleSet& selection)
{
  selection = 0;
  if (!stream.isOpen())
    stream.open(QIODevice::ReadOnly);
  stream.seek(0);
  const QStringList lines = TKTextReader::FromBytes(stream.readAll()).RemainingLines();
  for (int i = 0; i < SoilModuleCount; ++i)
    for (const QString& line : lines)
      if (SameTextAscii(line, QString(SoilModuleTable[static_cast<size_t>(i)].Key)))
      {
        selection |= SoilModuleBit(i);
        break;
      }
  return selection != 0;
}

bool TKSoilDataModule::ReadApplicationInfoModuleSelection(TSoilModuleSet& selection)
{
  InitSQLConnection();
  bool result = false;
  try
  {
    TKReadSnapshot snapshot(*this);
    result = ReadSelection(snapshot.Transaction(), selection);
    snapshot.Done();
  }
  catch (const EDataModuleError&)
  {
    throw;
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("ReadApplicationInfoModuleSelection: ") + ExceptionMessage(e));
  }
  return result;
}

bool TKSoilDataModule::ReadSelection(TKNativeTransaction& transaction, TSoilModuleSet& selection)
{
  // The text of the selection is short; Firebird hands a blob over as text only when cast.
  const QString text = FDatabaseKind == ctAccess
                         ? QStringLiteral("SELECT AI_MODULESELECTION FROM APPLICATIONINFO")
                         : QStringLiteral("SELECT CAST(AI_MODULESELECTION AS VARCHAR(32000) CHARACTER SET OCTETS) "
                                          "FROM APPLICATIONINFO");
  std::unique_ptr<TKNativeStatement> rows = transaction.Prepare(text);
  RunStatementText(text);
  rows->Run();
  bool result = false;
  TKSoilDataBaseline& baseline = Baseline();
  baseline.HasSelection = rows->Fetch();
  baseline.Selection = 0;
  if (baseline.HasSelection)
  {
    QBuffer stream;
    stream.setData(rows->ColumnText(0).toUtf8());
    stream.open(QIODevice::ReadOnly);
    TSoilModuleSet stored = 0;
    result = ModuleSelectionFromStream(stream, stored);
    baseline.Selection = stored;
    selection = stored;
  }
  baseline.SelectionKnown = true;
  return result;
}
