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

namespace
{

const QString StressTableNameKey = QStringLiteral("SoilStressTableName");
const QString UndrainedKey = QStringLiteral("SoilFUndrained");
const QString CohesionUndrainedKey = QStringLiteral("SoilCu");
const QString MatTypeKey = QStringLiteral("SoilMatType");

// Firebird takes at most 1500 values in one IN list; deletes go in parts of this size.
constexpr size_t InListChunk = 500;
// More points than any stress table holds: a larger position is a damaged row.
constexpr int MaxStressPointNumber = 100000;

// "3, 7, 12": numbers only, never outside text.
QString JoinNumbers(const std::vector<int>& numbers, size_t from, size_t count)
{
  QStringList parts;
  for (size_t i = from; i < from + count && i < numbers.size(); ++i)
    parts.append(QString::number(numbers[i]));
  return parts.join(QStringLiteral(", "));
}

int NumberOfName(const TKNumberedNames& names, const QString& name)
{
  for (const TKNumberedName& entry : names)
    if (SameTextAscii(entry.Name, name))
      return entry.Number;
  return -1;
}

quint64 ValueKey(int materialNumber, int parameterNumber)
{
  return (quint64(quint32(materialNumber)) << 32) | quint32(parameterNumber);
}

// Integers and enumerations compare after rounding (half to even).
bool ValueChanged(int kind, double oldValue, double newValue)
{
  if ((kind == ParameterKindInteger || kind == ParameterKindSet) && std::isfinite(oldValue) && std::isfinite(newValue))
    return std::nearbyint(oldValue) != std::nearbyint(newValue);
  return oldValue != newValue;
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

int ColumnIndex(TKQuery& query, const QString& name)
{
  const auto& fields = query.Fields().Items();
  for (size_t i = 0; i < fields.size(); ++i)
    if (SameTextAscii(fields[i].FieldName(), name))
      return static_cast<int>(i);
  throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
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

void TKSoilDataModule::RunInTransaction(const QString& operation, const std::function<void()>& work)
{
  try
  {
    FConnection->StartTransaction();
  }
  catch (const std::exception& e)
  {
    LogAndRaise(operation + QStringLiteral(": ") + ExceptionMessage(e));
  }
  try
  {
    work();
  }
  catch (...)
  {
    try
    {
      FConnection->Rollback();
    }
    catch (...)
    {
    }
    throw;
  }
  try
  {
    FConnection->Commit();
  }
  catch (const std::exception& e)
  {
    try
    {
      FConnection->Rollback();
    }
    catch (...)
    {
    }
    LogAndRaise(operation + QStringLiteral(": ") + ExceptionMessage(e));
  }
}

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
      LogAndRaise(QStringLiteral("ReadSigmaTauValuesBySigmaTauNameKey: ") + ExceptionMessage(e));
    }
    ReadSoils(soilList);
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

void TKSoilDataModule::ReadSoilParameterValues(TKSoilList& soilList, TKReadSoilChecks* checks)
{
  InitSQLConnection();
  // The names and the values in one snapshot.
  std::unique_ptr<TKReadSnapshot> snapshot;
  TKNumberedNames stressNames;
  TKNumberedNames keys;
  try
  {
    snapshot = std::make_unique<TKReadSnapshot>(*this);
    const auto readNames = [&](const QString& text, TKNumberedNames& names) {
      std::unique_ptr<TKNativeStatement> rows = snapshot->Transaction().Prepare(text);
      RunStatementText(text);
      rows->Run();
      while (rows->Fetch())
        names.push_back({TrimText(rows->ColumnText(1)), rows->ColumnInt(0)});
    };
    readNames(QStringLiteral("SELECT ST_NR, ST_NAME FROM SIGMATAUNAMES ORDER BY ST_NR"), stressNames);
    readNames(QStringLiteral("SELECT PN_NR, PN_NAME FROM PARAMETERNAMES"), keys);
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("ReadSoilParameterValues: ") + ExceptionMessage(e));
  }
  // Values under a second row of one name would be shown, or saved, under the other.
  {
    QSet<QString> seen;
    for (const TKNumberedName& entry : keys)
    {
      const QString folded = UpperCaseAscii(entry.Name);
      if (seen.contains(folded))
        LogAndRaise(QStringLiteral("ReadSoilParameterValues: The project holds the parameter \"%1\" twice; a save "
                                   "could not keep the value shown.")
                      .arg(ParameterCaption(entry.Name)) +
                    CannotOpenText);
      seen.insert(folded);
    }
  }
  // The properties of the names just read, without reading them again.
  std::vector<std::pair<int, QString>> numberedKeys;
  numberedKeys.reserve(keys.size());
  for (const TKNumberedName& entry : keys)
    numberedKeys.emplace_back(entry.Number, entry.Name);
  SetParameterProperties(numberedKeys);
  if (checks)
    checks->Plan(soilList, numberedKeys);
  const int stressNumber = NumberOfName(keys, StressTableNameKey);
  const int undrainedNumber = NumberOfName(keys, UndrainedKey);
  const int cohesionNumber = NumberOfName(keys, CohesionUndrainedKey);

  QHash<int, TKSoil*> soilsById;
  for (int i = 0; i < soilList.Count(); ++i)
  {
    TKSoil* soil = soilList.GetSoil(i);
    if (!soilsById.contains(soil->Id()))
      soilsById.insert(soil->Id(), soil);
  }
  QHash<int, QString> stressNameByNumber;
  for (const TKNumberedName& entry : stressNames)
    if (!stressNameByNumber.contains(entry.Number))
      stressNameByNumber.insert(entry.Number, entry.Name);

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
    // For messages.
    QString Caption;
    int Kind = ParameterKindGeneral;
    // The soil's own index of the key, looked up once.
    int SoilIndex = -1;
    // A row of it can change whether a soil holds what was read (unknown: it can).
    bool Compared = true;
  };
  // By number; numbers beyond the direct range (none in practice) are passed over.
  constexpr int directLimit = 65536;
  std::vector<TKParameterUse> uses;
  for (const TParameterProperty& property : FParameterProperties)
  {
    if (property.PN_NR <= 0 || property.PN_NR >= directLimit)
      continue;
    if (property.PN_NR >= static_cast<int>(uses.size()))
      uses.resize(static_cast<size_t>(property.PN_NR) + 1);
    if (uses[static_cast<size_t>(property.PN_NR)].Use != TKParameterUse::Skip)
      continue;
    TKParameterUse use;
    use.Key = property.PN_NAME;
    use.Caption = ParameterCaption(property.PN_NAME);
    use.Kind = property.Kind;
    use.SoilIndex = use.Kind == ParameterKindSet ? IndexOfSoilKey(use.Key) : TKSoil::SettableKeyIndex(use.Key);
    use.Compared = !checks || checks->Compares(property.PN_NR, use.SoilIndex);
    use.Use = property.PN_NR == stressNumber ? TKParameterUse::Stress
              : property.PN_NR == undrainedNumber ? TKParameterUse::Undrained
                                                  : TKParameterUse::Value;
    uses[static_cast<size_t>(property.PN_NR)] = use;
  }
  const TKParameterUse unused;
  const auto useOf = [&](int number) {
    return number > 0 && number < static_cast<int>(uses.size()) ? &uses[static_cast<size_t>(number)] : &unused;
  };

  const auto apply = [](TKSoil& soil, const QString& key, int kind, double value) {
    if (kind == ParameterKindSet)
      soil.SetEnumValueByCode(key, value);
    else
      soil.SetValueByName(key, 0, value);
  };

  // Older databases hold the undrained cohesion under "SoilFUndrained"; a "SoilCu" row of
  // the same material wins, whatever order the rows come in.
  struct TUndrainedRow
  {
    TKSoil* Soil;
    double Value;
  };
  std::vector<TUndrainedRow> undrainedRows;
  QSet<TKSoil*> soilsWithCohesion;
  TKSoilDataBaseline read;

  // A value row as the engine gives it.
  struct TValueRow
  {
    int ValueNumber;
    int Material;
    int Parameter;
    bool Null;
    // NaN for a null as for a stored NaN.
    double Value;
  };
  // Rows come a material at a time: the soil last found is kept at hand, and filled, so that
  // it takes one new revision for its values rather than one each.
  int lastMaterial = 0;
  TKSoil* soil = nullptr;
  TKSoilFill fill;
  // Rows applied to the soil at hand include one of a compared key.
  bool compared = false;
  // Ends the fill of the soil at hand, and checks it while its values are at hand.
  const auto leaveSoil = [&] {
    fill.MoveTo(nullptr);
    if (soil && checks)
      checks->Note(*soil, read.MaterialValues(lastMaterial), compared);
    compared = false;
  };
  const auto applyRows = [&](const std::vector<TValueRow>& batch) {
    for (const TValueRow& row : batch)
    {
      const int material = row.Material;
      const int number = row.Parameter;
      if (!soil || material != lastMaterial)
      {
        leaveSoil();
        soil = soilsById.value(material, nullptr);
        lastMaterial = material;
        fill.MoveTo(soil);
      }
      const double value = row.Value;
      const bool first = read.AddValue(row.ValueNumber, material, number, value);
      // Rows of a material that does not exist are refused once every row is read.
      if (!soil)
        continue;
      const TKParameterUse* use = useOf(number);
      compared = compared || use->Compared;
      if (use->Use == TKParameterUse::Skip || (use->Use == TKParameterUse::Value && use->SoilIndex < 0))
        continue;
      // What the soil shows must be what is stored: a save writes what the soil holds.
      if (!first)
        throw EConvertError(QStringLiteral("Material \"%1\" holds two values of parameter \"%2\"; a save could not "
                                           "keep the one shown.")
                              .arg(soil->Name(), use->Caption) +
                            CannotOpenText);
      if (row.Null)
        throw EConvertError(QStringLiteral("The value of material \"%1\", parameter \"%2\" is empty; it would read "
                                           "as 0.")
                              .arg(soil->Name(), use->Caption) +
                            CannotOpenText);
      switch (use->Use)
      {
      case TKParameterUse::Skip:
        break;
      case TKParameterUse::Stress:
      {
        const double truncated = std::trunc(value);
        if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min() ||
            truncated > std::numeric_limits<int>::max())
          throw EConvertError(QStringLiteral("Stress table number %1 of material \"%2\" is out of range")
                                .arg(value)
                                .arg(soil->Name()));
        if (truncated != value)
          throw EConvertError(QStringLiteral("Stress table number %1 of material \"%2\" would read as %3.")
                                .arg(value)
                                .arg(soil->Name())
                                .arg(truncated) +
                              CannotOpenText);
        soil->SetStressTableNr(static_cast<int>(truncated));
        const auto name = stressNameByNumber.constFind(soil->StressTableNr());
        if (name != stressNameByNumber.constEnd())
          soil->SetStressTableName(*name);
        break;
      }
      case TKParameterUse::Undrained:
        undrainedRows.push_back({soil, value});
        break;
      case TKParameterUse::Value:
        // Asked only when the database has the older undrained key.
        if (number == cohesionNumber && undrainedNumber >= 0)
          soilsWithCohesion.insert(soil);
        const bool code = use->Kind == ParameterKindSet;
        try
        {
          if (code)
            soil->SetEnumValueByCodeAt(use->SoilIndex, value);
          else
            soil->SetValueByIndex(use->SoilIndex, 0, value);
        }
        catch (const ESoilRangeError&)
        {
          throw EConvertError(QStringLiteral("The value %1 of material \"%2\", parameter \"%3\" is out of range.")
                                .arg(QString::number(value, 'g', 17), soil->Name(), use->Caption) +
                              CannotOpenText);
        }
        // An enumeration code without a choice, or a fraction of a whole-number parameter.
        const double held = soil->GetValueAsFloatAt(use->SoilIndex, code);
        if (!HeldAsStored(value, held))
          throw EConvertError(QStringLiteral("The value %1 of material \"%2\", parameter \"%3\" would read as %4.")
                                .arg(QString::number(value, 'g', 17), soil->Name(), use->Caption,
                                  QString::number(held, 'g', 17)) +
                              CannotOpenText);
        break;
      }
    }
  };

  try
  {
    // Every value row straight from the engine, typed, without a join: rows of unknown
    // materials are passed over anyway. The rows are applied to the soils while the engine
    // gives the next ones.
    {
      std::unique_ptr<TKNativeStatement> rows =
        snapshot->Transaction().Prepare(QStringLiteral("SELECT PV_NR, MA_NR, PN_NR, PV_VALUE FROM PARAMETERVALUES"));
      RunStatementText(QStringLiteral("SELECT PV_NR, MA_NR, PN_NR, PV_VALUE FROM PARAMETERVALUES"));
      rows->Run();
      read.ReserveValues(static_cast<size_t>(soilList.Count()), uses.size());
      TKRowHandOff<TValueRow> handOff(applyRows);
      while (!handOff.Failed() && rows->Fetch())
      {
        const int material = rows->ColumnInt(1);
        const int number = rows->ColumnInt(2);
        double value = 0.0;
        if (!rows->TryDouble(3, value))
        {
          // A damaged row: say whose value it is, once every earlier row is applied (an
          // earlier row's fault is the one to report).
          if (!soilsById.contains(material))
            continue;
          handOff.Finish();
          const TKParameterUse* use = useOf(number);
          throw EConvertError(QStringLiteral("The value of material \"%1\", parameter \"%2\" is not a number: '%3'")
                                .arg(soilsById.value(material)->Name(),
                                  use->Use != TKParameterUse::Skip ? use->Key : QString::number(number),
                                  rows->ColumnText(3)));
        }
        handOff.Add(TValueRow{rows->ColumnInt(0), material, number, std::isnan(value) && rows->IsNull(3), value});
      }
      handOff.Finish();
      leaveSoil();
    }
    // A material added later would be given the number of such rows and take them over.
    std::optional<int> stray;
    for (const auto& [material, values] : read.Values)
      if (!soilsById.contains(material) && (!stray || material < *stray))
        stray = material;
    if (stray)
      throw EConvertError(QStringLiteral("The project holds values of material number %1, which does not exist; a "
                                         "material added later would take them over.")
                            .arg(*stray) +
                          CannotOpenText);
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
  GetParameterProperty(undrainedNumber, undrained);
  for (const TUndrainedRow& row : undrainedRows)
    if (!soilsWithCohesion.contains(row.Soil))
      apply(*row.Soil, CohesionUndrainedKey, undrained.Kind, row.Value);

  TKSoilDataBaseline& baseline = Baseline();
  baseline.Keys.clear();
  for (const TKNumberedName& entry : keys)
    baseline.Keys.emplace_back(entry.Number, entry.Name);
  baseline.SetValues(std::move(read.Values));
}

void TKSoilDataModule::ReadParameterNames(TKNumberedNames& names)
{
  InitSQLConnection();
  names.clear();
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("SELECT PN_NR, PN_NAME  FROM ParameterNames");
    OpenQuery(*query);
    for (; !query->Eof(); query->Next())
      names.push_back({TrimText(query->Fields()[1].AsString()), query->Fields()[0].AsInteger()});
    query->Close();
  }
  catch (const std::exception& e)
  {
    names.clear();
    LogAndRaise(QStringLiteral("ReadParameterNames: ") + ExceptionMessage(e));
  }
}

void TKSoilDataModule::ReadParameterProperties()
{
  SetParameterProperties({});
  InitSQLConnection();
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("Select PN_NR, PN_NAME from ParameterNames");
    OpenQuery(*query);
    std::vector<std::pair<int, QString>> keys;
    for (; !query->Eof(); query->Next())
      keys.emplace_back(query->Fields()[0].AsInteger(), TrimText(query->Fields()[1].AsString()));
    query->Close();
    SetParameterProperties(keys);
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("ReadParameterProperties: ") + ExceptionMessage(e));
  }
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

void TKSoilDataModule::GetParameterPropertyByName(const QString& key, TParameterProperty& property) const
{
  property = TParameterProperty();
  property.PN_NR = -1;
  const auto it = FPropertyIndexByName.constFind(UpperCaseAscii(key));
  if (it != FPropertyIndexByName.constEnd())
    property = FParameterProperties[static_cast<size_t>(*it)];
}

// --- Saving soils ---------------------------------------------------------------------------

bool TKSoilDataModule::SaveSoils(TKSoilList& soilList)
{
  return SaveSoils(soilList, GlobalStressCurveList());
}

bool TKSoilDataModule::SaveSoils(TKSoilList& soilList, TKStressCurveList& curves)
{
  InitSQLConnection();
  // Only what changed since the baseline, guarded by it, in one transaction; the Ids of the
  // soils and stress tables change only when the save succeeds.
  SaveChanges(soilList, curves);
  return true;
}

bool TKSoilDataModule::WriteMaterials(TKSoilList& soilList)
{
  InitSQLConnection();
  const int maxIndex = FindMaterialsMaxIndex();
  TKNumberedNames names;
  ReadMaterials(names);

  std::vector<std::pair<int, QString>> materials;
  for (const TKNumberedName& entry : names)
    materials.emplace_back(entry.Number, entry.Name);
  TKMaterialMatch match = MatchSoilsToMaterials(soilList, materials);
  const QHash<int, TKSoil*>& soilOfMaterial = match.SoilOfMaterial;
  const QSet<const TKSoil*>& matched = match.Kept;
  const std::vector<int>& deleted = match.Deleted;
  for (const TKNumberedName& entry : names)
  {
    TKSoil* soil = soilOfMaterial.value(entry.Number, nullptr);
    if (!soil)
      continue;
    if (soil->Name() != entry.Name)
      WriteMaterialNameByKey(entry.Number, soil->Name());
    soil->SetId(entry.Number);
  }
  DeleteMaterials(deleted);

  // New materials count on from the highest MA_INDEX before this save's deletions.
  QHash<int, TKSoil*> insertedByIndex;
  {
    TKPooledQuery query(GetQuery());
    try
    {
      query->SQL() << QStringLiteral("INSERT INTO MATERIALS") << QStringLiteral("(MA_NAME , MA_DESCR, MA_INDEX)")
                   << QStringLiteral("VALUES (:MaterialName, :MaterialDescr, :MaterialIndex)");
      int next = maxIndex;
      for (int i = 0; i < soilList.Count(); ++i)
      {
        TKSoil* soil = soilList.GetSoil(i);
        if (matched.contains(soil))
          continue;
        ++next;
        query->SetParamValue(QStringLiteral("MaterialName"), soil->Name());
        query->SetParamValue(QStringLiteral("MaterialDescr"), QStringLiteral(""));
        query->SetParamValue(QStringLiteral("MaterialIndex"), next);
        ExecQuery(*query);
        insertedByIndex.insert(next, soil);
      }
      query->Close();
    }
    catch (const std::exception& e)
    {
      LogAndRaise(QStringLiteral("WriteMaterials: ") + ExceptionMessage(e));
    }
  }
  if (!insertedByIndex.isEmpty())
  {
    // The inserted rows are those above the old highest index: each soil learns its number.
    TKPooledQuery query(GetQuery());
    try
    {
      query->SQL() << QStringLiteral("SELECT MA_NR, MA_INDEX FROM MATERIALS") << QStringLiteral("WHERE MA_INDEX > :MaxIndex");
      query->SetParamValue(QStringLiteral("MaxIndex"), maxIndex);
      OpenQuery(*query);
      for (; !query->Eof(); query->Next())
        if (TKSoil* soil = insertedByIndex.value(query->Fields()[1].AsInteger(), nullptr))
          soil->SetId(query->Fields()[0].AsInteger());
      query->Close();
    }
    catch (const std::exception& e)
    {
      LogAndRaise(QStringLiteral("WriteMaterials: ") + ExceptionMessage(e));
    }
  }
  return true;
}

int TKSoilDataModule::FindMaterialsMaxIndex()
{
  if (!FConnection->GetConnected())
    return 0;
  TKPooledQuery query(GetQuery());
  int result = 0;
  try
  {
    query->SQL() << QStringLiteral("Select MAX(MA_INDEX) AS MAXIDMAT from MATERIALS");
    OpenQuery(*query);
    if (!query->Eof())
      result = query->FieldByName(QStringLiteral("MAXIDMAT")).AsInteger();
    query->Close();
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("FindMaterialsMaxIndex: ") + ExceptionMessage(e));
  }
  return result;
}

void TKSoilDataModule::WriteMaterialNameByKey(int materialNumber, const QString& name)
{
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("UPDATE Materials") << QStringLiteral("SET") << QStringLiteral("MA_NAME = :Name ")
                 << QStringLiteral("WHERE MA_NR = :MaterialNr");
    query->SetParamValue(QStringLiteral("Name"), name);
    query->SetParamValue(QStringLiteral("MaterialNr"), materialNumber);
    ExecQuery(*query);
    query->Close();
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("WriteMaterialNameByKey: ") + ExceptionMessage(e));
  }
}

bool TKSoilDataModule::DeleteMaterials(const std::vector<int>& numbers)
{
  if (numbers.empty())
    return true;
  InitSQLConnection();
  TKPooledQuery query(GetQuery());
  try
  {
    // The values first, so no value is left without its material.
    for (const QString& table : {QStringLiteral("parametervalues"), QStringLiteral("materials")})
      for (size_t from = 0; from < numbers.size(); from += InListChunk)
      {
        query->SQL().clear();
        query->SQL() << QStringLiteral("delete from ") + table
                     << QStringLiteral("where ma_nr in (") + JoinNumbers(numbers, from, InListChunk) + u')';
        ExecQuery(*query);
        query->Close();
        query->SetBusy(true);
      }
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("DeleteMaterials: ") + ExceptionMessage(e));
  }
  return true;
}

void TKSoilDataModule::WriteParameterNames(TKSoilList& soilList)
{
  const TKSoilDefinition* definition = soilList.SoilDefinition();
  if (!definition)
    throw EDatabaseError(QStringLiteral("WriteParameterNames: SoilDefinition not defined for soillist"));
  TKNumberedNames stored;
  ReadParameterNames(stored);
  QSet<QString> storedKeys;
  for (const TKNumberedName& entry : stored)
    storedKeys.insert(UpperCaseAscii(entry.Name));
  InitSQLConnection();
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("INSERT INTO ParameterNames") << QStringLiteral("(PN_NAME)")
                 << QStringLiteral("VALUES (:ParameterName)");
    for (const QString& key : definition->Names())
    {
      const QString folded = UpperCaseAscii(key);
      if (storedKeys.contains(folded))
        continue;
      query->SetParamValue(QStringLiteral("ParameterName"), key);
      ExecQuery(*query);
      storedKeys.insert(folded);
    }
    query->Close();
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("WriteParameterNames: ") + ExceptionMessage(e));
  }
}

bool TKSoilDataModule::WriteParameterValues(TKSoilList& soilList)
{
  TParameterValues rows;
  ReadParameterValues(rows);
  TKNumberedNames materials;
  ReadMaterials(materials);
  ReadParameterProperties();
  TKNumberedNames keys;
  ReadParameterNames(keys);
  const int stressNumber = NumberOfName(keys, StressTableNameKey);
  TKNumberedNames stressNames;
  ReadSigmaTauNames(stressNames);

  const TKSoilDefinition* definition = soilList.SoilDefinition();
  if (!definition)
    return true;

  // Hashed lookups: one pass over the stored values, never a scan per value.
  QHash<quint64, size_t> rowOfValue;
  rowOfValue.reserve(static_cast<qsizetype>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i)
  {
    const quint64 key = ValueKey(rows[i].MA_NR, rows[i].PN_NR);
    if (!rowOfValue.contains(key))
      rowOfValue.insert(key, i);
  }
  QHash<QString, int> stressNumberOfName;
  for (const TKNumberedName& entry : stressNames)
  {
    const QString folded = UpperCaseAscii(entry.Name);
    if (!stressNumberOfName.contains(folded))
      stressNumberOfName.insert(folded, entry.Number);
  }
  QSet<int> materialNumbers;
  for (const TKNumberedName& entry : materials)
    materialNumbers.insert(entry.Number);
  // After WriteMaterials every soil's Id is its material number.
  std::vector<TKSoil*> soils;
  for (int i = 0; i < soilList.Count(); ++i)
    if (materialNumbers.contains(soilList.GetSoil(i)->Id()))
      soils.push_back(soilList.GetSoil(i));

  for (const QString& key : definition->Names())
  {
    TParameterProperty property;
    GetParameterPropertyByName(key, property);
    if (property.Flag == SoilParameterHiddenFlag || property.PN_NR < 0)
      continue;
    const bool matType = SameTextAscii(key, MatTypeKey);
    for (TKSoil* soil : soils)
    {
      // A soil without its own material type must not overwrite a stored one with 0.
      if (matType && !soil->HoldsKey(key))
        continue;
      double value = 0.0;
      if (property.PN_NR == stressNumber)
        value = stressNumberOfName.value(UpperCaseAscii(soil->StressTableName()), 0);
      else
        value = soil->GetValueAsFloat(key, true);
      const auto found = rowOfValue.constFind(ValueKey(soil->Id(), property.PN_NR));
      if (found != rowOfValue.constEnd())
      {
        const TParameterValue& row = rows[*found];
        if (ValueChanged(property.Kind, row.Value, value))
          WriteParameterValueByKey(row.PV_NR, value);
      }
      else
        WriteParameterValue(soil->Id(), property.PN_NR, value);
    }
  }
  return true;
}

void TKSoilDataModule::ReadParameterValues(TParameterValues& rows)
{
  rows.clear();
  InitSQLConnection();
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("select * from ParameterValues");
    OpenQuery(*query);
    const int valueNumber = ColumnIndex(*query, QStringLiteral("PV_NR"));
    const int materialNumber = ColumnIndex(*query, QStringLiteral("MA_NR"));
    const int parameterNumber = ColumnIndex(*query, QStringLiteral("PN_NR"));
    const int value = ColumnIndex(*query, QStringLiteral("PV_VALUE"));
    rows.reserve(static_cast<size_t>(query->RecordCount()));
    for (; !query->Eof(); query->Next())
    {
      const TKFields& fields = query->Fields();
      rows.push_back({fields[valueNumber].AsInteger(), fields[materialNumber].AsInteger(),
        fields[parameterNumber].AsInteger(), fields[value].AsFloat()});
    }
    query->Close();
  }
  catch (const std::exception& e)
  {
    rows.clear();
    LogAndRaise(QStringLiteral("ReadParameterValues: ") + ExceptionMessage(e));
  }
}

bool TKSoilDataModule::FindParameterValue(int materialNumber, int parameterNumber, double& value, int& valueNumber,
  const TParameterValues& rows)
{
  for (const TParameterValue& row : rows)
    if (row.MA_NR == materialNumber && row.PN_NR == parameterNumber)
    {
      value = row.Value;
      valueNumber = row.PV_NR;
      return true;
    }
  return false;
}

bool TKSoilDataModule::WriteParameterValueByKey(int valueNumber, double value)
{
  InitSQLConnection();
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("UPDATE ParameterValues") << QStringLiteral("SET PV_VALUE = :AValue")
                 << QStringLiteral("WHERE PV_NR = :AParamValueID");
    query->SetParamValue(QStringLiteral("AValue"), value);
    query->SetParamValue(QStringLiteral("AParamValueID"), valueNumber);
    ExecQuery(*query);
    query->Close();
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("WriteParameterValueByKey: ") + ExceptionMessage(e));
  }
  return true;
}

void TKSoilDataModule::WriteParameterValue(int materialNumber, int parameterNumber, double value)
{
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("INSERT INTO ParameterValues") << QStringLiteral("(MA_NR, PN_NR, PV_VALUE)")
                 << QStringLiteral("VALUES (:MaterialKey, :ParameterKey, :Value)");
    query->SetParamValue(QStringLiteral("MaterialKey"), materialNumber);
    query->SetParamValue(QStringLiteral("ParameterKey"), parameterNumber);
    query->SetParamValue(QStringLiteral("Value"), value);
    ExecQuery(*query);
    query->Close();
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("WriteParameterValue: ") + ExceptionMessage(e));
  }
}

// --- Stress tables --------------------------------------------------------------------------

void TKSoilDataModule::ApplyPointRow(TKStressCurve& curve, int valueNumber, double sigma, double tau,
  double tauCharacteristic, double tauMean)
{
  if (valueNumber <= 0)
    return;
  if (valueNumber > MaxStressPointNumber)
    throw EDataModuleError(QStringLiteral("Point number %1 of stress table \"%2\" is out of range")
                             .arg(valueNumber)
                             .arg(curve.Name()));
  if (curve.PointCount() < valueNumber)
    curve.SetPointCount(valueNumber);
  TStressPoint point;
  point.Sigma = sigma;
  point.Tau = tau;
  point.TauCharacteristic = tauCharacteristic;
  point.TauMean = tauMean;
  curve.SetPoint(valueNumber - 1, point);
}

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
    LogAndRaise(QStringLiteral("ReadSigmaTauValuesBySigmaTauNameKey: ") + ExceptionMessage(e));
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

void TKSoilDataModule::ReadSigmaTauValuesBySigmaTauNameKey(int tableNumber, TKStressCurve& curve)
{
  curve.SetPointCount(0);
  InitSQLConnection();
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("SELECT * FROM SigmaTauValues") << QStringLiteral("WHERE ST_NR = :StressTableNr")
                 << QStringLiteral("ORDER BY SV_VALNR");
    query->SetParamValue(QStringLiteral("StressTableNr"), tableNumber);
    OpenQuery(*query);
    for (; !query->Eof(); query->Next())
      ApplyPointRow(curve, query->FieldByName(QStringLiteral("SV_VALNR")).AsInteger(),
        query->FieldByName(QStringLiteral("SV_SIGMA")).AsFloat(), query->FieldByName(QStringLiteral("SV_TDES")).AsFloat(),
        query->FieldByName(QStringLiteral("SV_TCHAR")).AsFloat(), query->FieldByName(QStringLiteral("SV_TMVAL")).AsFloat());
    query->Close();
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("ReadSigmaTauValuesBySigmaTauNameKey: ") + ExceptionMessage(e));
  }
}

void TKSoilDataModule::ReadSigmaTauNames(TKNumberedNames& names)
{
  InitSQLConnection();
  names.clear();
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("SELECT ST_NAME, ST_NR FROM SIGMATAUNAMES ORDER BY ST_NR");
    OpenQuery(*query);
    for (; !query->Eof(); query->Next())
      names.push_back({TrimText(query->Fields()[0].AsString()), query->Fields()[1].AsInteger()});
    query->Close();
  }
  catch (const std::exception& e)
  {
    names.clear();
    LogAndRaise(QStringLiteral("ReadSigmaTauNames: ") + ExceptionMessage(e));
  }
}

bool TKSoilDataModule::WriteStressCurves(TKStressCurveList& curves)
{
  // SyncSigmaTauNames leaves every curve with the number of its table: kept tables by
  // name, new ones by the numbers they were given (also when two curves share a name).
  SyncSigmaTauNames(curves);
  RewriteSigmaTauValues(curves);
  return true;
}

bool TKSoilDataModule::SyncSigmaTauNames(TKStressCurveList& curves)
{
  TKNumberedNames names;
  ReadSigmaTauNames(names);
  QSet<int> oldNumbers;
  QHash<QString, std::vector<int>> remaining;
  for (const TKNumberedName& entry : names)
  {
    oldNumbers.insert(entry.Number);
    remaining[UpperCaseAscii(entry.Name)].push_back(entry.Number);
  }
  std::vector<TKStressCurve*> added;
  for (int i = 0; i < curves.Count(); ++i)
  {
    TKStressCurve* curve = curves.GetCurve(i);
    auto found = remaining.find(UpperCaseAscii(curve->Name()));
    if (found != remaining.end() && !found->empty())
    {
      // The table stays.
      curve->SetId(found->front());
      found->erase(found->begin());
    }
    else
      added.push_back(curve);
  }
  // Tables without a curve go with their points; a renamed curve is deleted under its old
  // name and inserted under its new one.
  std::vector<int> deleted;
  for (const TKNumberedName& entry : names)
  {
    const std::vector<int>& left = remaining.value(UpperCaseAscii(entry.Name));
    if (std::find(left.begin(), left.end(), entry.Number) != left.end())
      deleted.push_back(entry.Number);
  }
  DeleteSigmaTauNamesByKeys(deleted);
  WriteSigmaTauNames(added);
  if (!added.empty())
  {
    // The new tables are the numbers not there before, in the order they were inserted.
    ReadSigmaTauNames(names);
    size_t next = 0;
    for (const TKNumberedName& entry : names)
      if (!oldNumbers.contains(entry.Number) && next < added.size())
        added[next++]->SetId(entry.Number);
    for (TKStressCurve* curve : added)
      WriteSigmaTauValues(*curve);
  }
  return true;
}

bool TKSoilDataModule::DeleteSigmaTauNamesByKeys(const std::vector<int>& numbers)
{
  if (numbers.empty())
    return true;
  DeleteSigmaTauValuesBySigmaTauNameKeys(numbers);
  InitSQLConnection();
  TKPooledQuery query(GetQuery());
  try
  {
    for (size_t from = 0; from < numbers.size(); from += InListChunk)
    {
      query->SQL().clear();
      query->SQL() << QStringLiteral("delete from SigmaTauNames")
                   << QStringLiteral("WHERE ST_NR in (") + JoinNumbers(numbers, from, InListChunk) + u')';
      ExecQuery(*query);
      query->Close();
      query->SetBusy(true);
    }
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("DeleteSigmaTauNamesByKeys: ") + ExceptionMessage(e));
  }
  return true;
}

void TKSoilDataModule::DeleteSigmaTauValuesBySigmaTauNameKeys(const std::vector<int>& numbers)
{
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("DELETE FROM SigmaTauValues WHERE ST_NR = :StressTableNr");
    for (int number : numbers)
    {
      query->SetParamValue(QStringLiteral("StressTableNr"), number);
      ExecQuery(*query);
    }
    query->Close();
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("DeleteSigmaTauValuesBySigmaTauNameKeys: ") + ExceptionMessage(e));
  }
}

bool TKSoilDataModule::WriteSigmaTauNames(const std::vector<TKStressCurve*>& curves)
{
  InitSQLConnection();
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("INSERT INTO SigmaTauNames") << QStringLiteral("(ST_NAME)")
                 << QStringLiteral("VALUES (:ST_NAME)");
    for (const TKStressCurve* curve : curves)
    {
      query->SetParamValue(QStringLiteral("ST_NAME"), curve->Name());
      ExecQuery(*query);
    }
    query->Close();
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("WriteSigmaTauNames: ") + ExceptionMessage(e));
  }
  return true;
}

void TKSoilDataModule::WriteSigmaTauValues(const TKStressCurve& curve)
{
  if (curve.PointCount() == 0)
    return;
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("INSERT INTO SigmaTauValues")
                 << QStringLiteral("(ST_NR, SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL)")
                 << QStringLiteral("VALUES (:StressTableNr, :ValNr, :SigmaVal, :TauVal, :CharVal, :MeanVal)");
    query->SetParamValue(QStringLiteral("StressTableNr"), curve.Id());
    for (int i = 0; i < curve.PointCount(); ++i)
    {
      const TStressPoint point = curve.GetPoint(i);
      query->SetParamValue(QStringLiteral("ValNr"), i + 1);
      query->SetParamValue(QStringLiteral("SigmaVal"), point.Sigma);
      query->SetParamValue(QStringLiteral("TauVal"), point.Tau);
      query->SetParamValue(QStringLiteral("CharVal"), point.TauCharacteristic);
      query->SetParamValue(QStringLiteral("MeanVal"), point.TauMean);
      ExecQuery(*query);
    }
    query->Close();
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("WriteSigmaTauValues: ") + ExceptionMessage(e));
  }
}

void TKSoilDataModule::DeleteSigmaTauValues()
{
  InitSQLConnection();
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("DELETE FROM SigmaTauValues");
    ExecQuery(*query);
    query->Close();
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("DeleteSigmaTauValues: ") + ExceptionMessage(e));
  }
}

bool TKSoilDataModule::RewriteSigmaTauValues(TKStressCurveList& curves)
{
  // Inside the save's transaction: a failure is logged and passed on, so the old points stay.
  DeleteSigmaTauValues();
  InitSQLConnection();
  for (int i = 0; i < curves.Count(); ++i)
    WriteSigmaTauValues(*curves.GetCurve(i));
  return true;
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

bool TKSoilDataModule::EnsureApplicationInfo()
{
  TKPooledQuery query(GetQuery());
  try
  {
    query->SQL() << QStringLiteral("SELECT * FROM ApplicationInfo");
    OpenQuery(*query);
    const bool empty = query->Eof();
    query->Close();
    query->SetBusy(true);
    if (empty)
    {
      // The empty value as each engine writes it: Jet reads "" as empty text, Firebird's
      // dialect 3 takes "" for a name.
      query->SQL().clear();
      query->SQL() << QStringLiteral("INSERT INTO ApplicationInfo") << QStringLiteral("(AI_MODULESELECTION)")
                   << QStringLiteral("VALUES")
                   << (FDatabaseKind == ctInterbase ? QStringLiteral("('')") : QStringLiteral("(\"\")"));
      ExecQuery(*query);
      query->Close();
    }
  }
  catch (const std::exception& e)
  {
    LogAndRaise(QStringLiteral("EnsureApplicationInfo: ") + ExceptionMessage(e));
  }
  return true;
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
