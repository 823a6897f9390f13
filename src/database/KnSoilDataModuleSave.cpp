// Saving the soils and stress tables: only what this user changed since the baseline, in one
// transaction on the engine's own API, every update and delete guarded by the value the
// baseline holds. A row another user changed since is a clash: the save rolls back whole.

#include "KnSoilDataModule.h"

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
#include <chrono>
#include <cmath>
#include <map>

namespace
{

// Column lengths of the schema, in characters.
constexpr int MaterialNameLength = 128;
constexpr int StressTableNameLength = 64;
constexpr int ParameterNameLength = 64;
// New values of the Access kind go this many rows to a statement.
constexpr int AccessInsertRows = 20;
// Numbers per IN list.
constexpr size_t InListChunk = 500;

const QString StressTableNameKey = QStringLiteral("SoilStressTableName");
const QString MatTypeKey = QStringLiteral("SoilMatType");

int CharacterCount(const QString& text)
{
  int count = 0;
  for (const QChar c : text)
    if (!c.isLowSurrogate())
      ++count;
  return count;
}

// A name as a message shows it: long names cut short.
QString Shown(const QString& name)
{
  if (name.size() <= 60)
    return name;
  const int cut = name[59].isHighSurrogate() ? 59 : 60;
  return name.left(cut) + QStringLiteral("...");
}

QString ClashMessage(const QString& what)
{
  return QStringLiteral("Another user changed %1 since the project was read. Nothing was saved.").arg(what);
}

QString MaterialText(const QString& name)
{
  return QStringLiteral("material \"%1\"").arg(Shown(name));
}

QString ValueText(const QString& material, const QString& key)
{
  return QStringLiteral("material \"%1\", parameter \"%2\"").arg(Shown(material), key);
}

QString TableText(const QString& name)
{
  return QStringLiteral("stress table \"%1\"").arg(Shown(name));
}

// Integers and enumerations compare after rounding (half to even).
bool ValueChanged(int kind, double oldValue, double newValue)
{
  if (std::isnan(oldValue) || std::isnan(newValue))
    return std::isnan(oldValue) != std::isnan(newValue);
  if ((kind == ParameterKindInteger || kind == ParameterKindSet) && std::isfinite(oldValue) && std::isfinite(newValue))
    return std::nearbyint(oldValue) != std::nearbyint(newValue);
  return oldValue != newValue;
}

quint64 ValueKey(int materialNumber, int parameterNumber)
{
  return (quint64(quint32(materialNumber)) << 32) | quint32(parameterNumber);
}

int ValueCount(const TKSoilDataBaseline& baseline, int materialNumber)
{
  const TKMaterialValues* values = baseline.MaterialValues(materialNumber);
  return values ? values->Count : 0;
}

QString NumberList(const std::vector<int>& numbers, size_t from)
{
  QStringList parts;
  for (size_t i = from; i < from + InListChunk && i < numbers.size(); ++i)
    parts.append(QString::number(numbers[i]));
  return parts.join(QStringLiteral(", "));
}

// A clash or a refused value: logged and raised as it stands, without the prefix of the
// operation that found it.
struct TKSaveRefusal
{
  QString Message;
};

// The statements of one save: each prepared once in its transaction, the statement hook
// told before every run.
class TKSaveSession
{
public:
  TKSaveSession(TKNativeTransaction& transaction, std::function<void(const QString&)> notify)
    : FTransaction(transaction), FNotify(std::move(notify))
  {
  }

  TKNativeStatement& Prepare(const QString& text)
  {
    auto found = FStatements.find(text);
    if (found == FStatements.end())
    {
      found = FStatements.emplace(text, FTransaction.Prepare(text)).first;
      FTexts.insert(found->second.get(), text);
    }
    return *found->second;
  }
  TKNativeStatement& Run(TKNativeStatement& statement)
  {
    FNotify(FTexts.value(&statement));
    statement.Run();
    return statement;
  }
  // Drops every statement, before the transaction ends.
  void Finish()
  {
    FTexts.clear();
    FStatements.clear();
  }
  // Prepares, binds nothing, runs.
  TKNativeStatement& RunText(const QString& text) { return Run(Prepare(text)); }

  // The operation under way, named in the log when a statement fails.
  QString Operation = QStringLiteral("SaveSoils");

private:
  TKNativeTransaction& FTransaction;
  std::function<void(const QString&)> FNotify;
  std::map<QString, std::unique_ptr<TKNativeStatement>> FStatements;
  QHash<const TKNativeStatement*, QString> FTexts;
};

// Points as the read path builds them: a row's position counted from 1; gaps hold zeros.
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

TStressPoint PointOfRow(const TKNativeStatement& row, int firstColumn)
{
  TStressPoint point;
  point.Sigma = row.ColumnDouble(firstColumn);
  point.Tau = row.ColumnDouble(firstColumn + 1);
  point.TauCharacteristic = row.ColumnDouble(firstColumn + 2);
  point.TauMean = row.ColumnDouble(firstColumn + 3);
  return point;
}

// One definition key as the save writes it.
struct TKKeyPlan
{
  QString Key;
  int Number = -1;  // PN_NR; -1 until a new name is inserted
  int Kind = ParameterKindGeneral;
  bool Stress = false;
  bool MatType = false;
  bool New = false;  // inserted by this save: no row holds it yet
};

struct TKValueUpdate
{
  TKSoil* Soil;
  const TKKeyPlan* Key;
  int Material;
  TKBaselineValue Old;
  double Value;
};

struct TKValueInsert
{
  TKSoil* Soil;  // the material is the soil's Id once written
  const TKKeyPlan* Key;
  double Value;
};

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
        ApplyPoint(entry.Points, entry.Name, points->ColumnInt(1), PointOfRow(*points, 2));
      }
    }
  }
  baseline.TablesKnown = true;
}

void TKSoilDataModule::SaveChanges(TKSoilList& soilList, TKStressCurveList& curves)
{
  const TKSoilDefinition* definition = soilList.SoilDefinition();
  if (!definition)
    throw EDatabaseError(QStringLiteral("WriteParameterNames: SoilDefinition not defined for soillist"));
  const bool access = FDatabaseKind == ctAccess;

  std::unique_ptr<TKNativeTransaction> transaction;
  try
  {
    transaction = StartNativeTransaction(true);
  }
  catch (const EDataModuleError&)
  {
    throw;
  }
  catch (const std::exception& e)
  {
    LogAndRaise(SaveFailureText(QStringLiteral("SaveSoils"), e));
  }
  TKSoilDataBaseline next = Baseline();
  TKSaveSession session(*transaction, [this](const QString& text) { RunStatementText(text); });
  try
  {
    TakeSaveTurn(*transaction, soilList, curves);
    // Parts never read from this database are what it holds now.
    session.Operation = QStringLiteral("ReadMaterials");
    if (!next.SoilsKnown)
      LoadSoilsBaseline(*transaction, next);
    session.Operation = QStringLiteral("ReadSigmaTauNames");
    if (!next.TablesKnown)
      LoadTablesBaseline(*transaction, next);

    // --- Materials: which soil keeps which material --------------------------------------
    QHash<int, QString> baselineName;
    for (const auto& [number, name] : next.Materials)
      baselineName.insert(number, name);
    TKMaterialMatch match = MatchSoilsToMaterials(soilList, next.Materials);
    QHash<int, TKSoil*>& soilOfMaterial = match.SoilOfMaterial;
    const QSet<const TKSoil*>& kept = match.Kept;
    std::vector<int> deleted = match.Deleted;
    std::sort(deleted.begin(), deleted.end());
    std::vector<std::pair<int, TKSoil*>> renamed;
    for (const auto& [number, name] : next.Materials)
    {
      TKSoil* soil = soilOfMaterial.value(number, nullptr);
      if (soil && soil->Name() != name)
        renamed.emplace_back(number, soil);
    }
    std::vector<TKSoil*> added;
    for (int i = 0; i < soilList.Count(); ++i)
      if (!kept.contains(soilList.GetSoil(i)))
        added.push_back(soilList.GetSoil(i));
    // The material each kept soil writes to (its Id is set only once the save succeeds).
    QHash<const TKSoil*, int> materialOfSoil;
    for (auto it = soilOfMaterial.constBegin(); it != soilOfMaterial.constEnd(); ++it)
      materialOfSoil.insert(it.value(), it.key());

    // --- Stress tables: kept by name, changed, deleted, new ------------------------------
    QHash<QString, std::vector<size_t>> tablesByName;
    for (size_t t = 0; t < next.Tables.size(); ++t)
      tablesByName[UpperCaseAscii(next.Tables[t].Name)].push_back(t);
    std::vector<std::pair<TKStressCurve*, size_t>> keptCurves;
    std::vector<TKStressCurve*> newCurves;
    std::vector<bool> tableKept(next.Tables.size(), false);
    for (int i = 0; i < curves.Count(); ++i)
    {
      TKStressCurve* curve = curves.GetCurve(i);
      auto found = tablesByName.find(UpperCaseAscii(curve->Name()));
      if (found != tablesByName.end() && !found->empty())
      {
        keptCurves.emplace_back(curve, found->front());
        tableKept[found->front()] = true;
        found->erase(found->begin());
      }
      else
        newCurves.push_back(curve);
    }
    std::vector<size_t> changedTables;
    for (const auto& [curve, table] : keptCurves)
      if (curve->Points() != next.Tables[table].Points)
        changedTables.push_back(table);
    std::vector<size_t> deletedTables;
    for (size_t t = 0; t < next.Tables.size(); ++t)
      if (!tableKept[t])
        deletedTables.push_back(t);
    QHash<const TKStressCurve*, int> numberOfCurve;
    for (const auto& [curve, table] : keptCurves)
      numberOfCurve.insert(curve, next.Tables[table].Number);

    // --- Everything that would be written is checked before anything is ------------------
    session.Operation = QStringLiteral("WriteMaterials");
    for (const auto& [number, soil] : renamed)
      if (CharacterCount(soil->Name()) > MaterialNameLength)
        throw TKSaveRefusal{QStringLiteral("The name of material \"%1\" is longer than %2 characters.")
                              .arg(Shown(soil->Name()))
                              .arg(MaterialNameLength)};
    for (const TKSoil* soil : added)
      if (CharacterCount(soil->Name()) > MaterialNameLength)
        throw TKSaveRefusal{QStringLiteral("The name of material \"%1\" is longer than %2 characters.")
                              .arg(Shown(soil->Name()))
                              .arg(MaterialNameLength)};
    for (const TKStressCurve* curve : newCurves)
      if (CharacterCount(curve->Name()) > StressTableNameLength)
        throw TKSaveRefusal{QStringLiteral("The name of stress table \"%1\" is longer than %2 characters.")
                              .arg(Shown(curve->Name()))
                              .arg(StressTableNameLength)};
    const auto checkPoints = [](const TKStressCurve& curve) {
      for (int p = 0; p < curve.PointCount(); ++p)
      {
        const TStressPoint point = curve.GetPoint(p);
        if (!std::isfinite(point.Sigma) || !std::isfinite(point.Tau) || !std::isfinite(point.TauCharacteristic) ||
            !std::isfinite(point.TauMean))
          throw TKSaveRefusal{QStringLiteral("Point %1 of stress table \"%2\" holds a value that is not a number.")
                                .arg(p + 1)
                                .arg(Shown(curve.Name()))};
      }
    };
    for (const auto& [curve, table] : keptCurves)
      if (curve->Points() != next.Tables[table].Points)
        checkPoints(*curve);
    for (const TKStressCurve* curve : newCurves)
      checkPoints(*curve);

    // The link of a soil to its stress table holds 25 characters: a longer table name
    // cannot be linked, and must not be stored as no table at all.
    QHash<QString, const TKStressCurve*> curveByName;
    for (int i = 0; i < curves.Count(); ++i)
    {
      const QString folded = UpperCaseAscii(curves.GetCurve(i)->Name());
      if (!curveByName.contains(folded))
        curveByName.insert(folded, curves.GetCurve(i));
    }
    for (int i = 0; i < soilList.Count(); ++i)
    {
      const TKSoil* soil = soilList.GetSoil(i);
      const QString link = soil->StressTableName();
      if (link.size() < SoilStressTableNameLength || curveByName.contains(UpperCaseAscii(link)))
        continue;
      for (int c = 0; c < curves.Count(); ++c)
      {
        const QString& name = curves.GetCurve(c)->Name();
        if (name.size() > SoilStressTableNameLength && name.startsWith(link, Qt::CaseInsensitive))
          throw TKSaveRefusal{QStringLiteral("Material \"%1\" uses stress table \"%2\", whose name is longer than the "
                                             "%3 characters a material can refer to. Give the stress table a shorter name.")
                                .arg(Shown(soil->Name()), Shown(name))
                                .arg(SoilStressTableNameLength)};
      }
    }

    // --- Parameter names --------------------------------------------------------------------
    session.Operation = QStringLiteral("WriteParameterNames");
    const TKSoilParameters& catalogue = GlobalSoilParameters();
    QHash<QString, int> keyNumber;
    for (const auto& [number, name] : next.Keys)
    {
      const QString folded = UpperCaseAscii(name);
      if (!keyNumber.contains(folded))
        keyNumber.insert(folded, number);
    }
    std::vector<TKKeyPlan> keys;
    keys.reserve(static_cast<size_t>(definition->Names().size()));
    bool keysMissing = false;
    for (const QString& key : definition->Names())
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
      keysMissing = keysMissing || plan.Number < 0;
      keys.push_back(plan);
    }
    std::vector<TKKeyPlan*> newKeys;
    if (keysMissing)
    {
      // Another user may have stored the name since.
      next.Keys.clear();
      TKNativeStatement& read = session.RunText(QStringLiteral("SELECT PN_NR, PN_NAME FROM PARAMETERNAMES"));
      while (read.Fetch())
        next.Keys.emplace_back(read.ColumnInt(0), TrimText(read.ColumnText(1)));
      keyNumber.clear();
      for (const auto& [number, name] : next.Keys)
        if (!keyNumber.contains(UpperCaseAscii(name)))
          keyNumber.insert(UpperCaseAscii(name), number);
      QSet<QString> planned;
      for (TKKeyPlan& plan : keys)
      {
        plan.Number = keyNumber.value(UpperCaseAscii(plan.Key), -1);
        if (plan.Number >= 0 || planned.contains(UpperCaseAscii(plan.Key)))
          continue;
        if (CharacterCount(plan.Key) > ParameterNameLength)
          throw TKSaveRefusal{QStringLiteral("The parameter name \"%1\" is longer than %2 characters.")
                                .arg(Shown(plan.Key))
                                .arg(ParameterNameLength)};
        planned.insert(UpperCaseAscii(plan.Key));
        newKeys.push_back(&plan);
      }
    }

    // --- Values: what changed, and every value to be written checked -----------------------
    session.Operation = QStringLiteral("WriteParameterValues");
    std::vector<TKValueUpdate> updates;
    std::vector<TKValueInsert> inserts;        // new materials and new names: nobody else has them
    std::vector<TKValueInsert> keptInserts;    // kept materials without a stored value
    std::vector<TKSoil*> valueSoils;
    for (int i = 0; i < soilList.Count(); ++i)
      valueSoils.push_back(soilList.GetSoil(i));
    for (TKSoil* soil : valueSoils)
    {
      const int material = materialOfSoil.value(soil, -1);
      const TKMaterialValues* storedValues = material >= 0 ? next.MaterialValues(material) : nullptr;
      for (const TKKeyPlan& key : keys)
      {
        if (key.Stress)
          continue;  // written once the stress tables have their numbers
        // A soil without its own material type must not overwrite a stored one with 0.
        if (key.MatType && !soil->HoldsKey(key.Key))
          continue;
        const double value = soil->GetValueAsFloat(key.Key, true);
        const TKBaselineValue* stored =
          storedValues && material >= 0 && key.Number >= 0 ? storedValues->Find(key.Number) : nullptr;
        if (stored && !ValueChanged(key.Kind, stored->Value, value))
          continue;
        // Only what is written must be a number: a value stored as it is stays as it is.
        if (!std::isfinite(value))
          throw TKSaveRefusal{QStringLiteral("The value of %1 is not a number.").arg(ValueText(soil->Name(), key.Key))};
        if (material < 0 || key.Number < 0)
          inserts.push_back({soil, &key, value});
        else if (!stored)
          keptInserts.push_back({soil, &key, value});
        else
          updates.push_back({soil, &key, material, *stored, value});
      }
    }

    // --- Writing: materials ----------------------------------------------------------------
    session.Operation = QStringLiteral("WriteMaterials");
    QHash<const TKSoil*, int> newMaterialOf;
    // A name that another user has given a material since the baseline is taken: renaming or
    // adding a material under it would leave two materials of one name. This save's own
    // renames are no other user's.
    QHash<int, QString> ownName = baselineName;
    const auto namedSince = [&](int number, const QString& name) {
      const auto own = ownName.constFind(number);
      return own == ownName.constEnd() || !SameTextAscii(*own, name);
    };
    if (!renamed.empty())
    {
      QMultiHash<QString, std::pair<int, QString>> takenNames;
      TKNativeStatement& current = session.RunText(QStringLiteral("SELECT MA_NR, MA_NAME FROM MATERIALS"));
      while (current.Fetch())
      {
        const QString name = TrimText(current.ColumnText(1));
        if (namedSince(current.ColumnInt(0), name))
          takenNames.insert(UpperCaseAscii(name), {current.ColumnInt(0), name});
      }
      for (const auto& [number, soil] : renamed)
        for (const auto& [other, name] : takenNames.values(UpperCaseAscii(soil->Name())))
          if (other != number)
            throw TKSaveRefusal{ClashMessage(MaterialText(name))};
      for (const auto& [number, soil] : renamed)
      {
        TKNativeStatement& update = session.Prepare(
          QStringLiteral("UPDATE Materials SET MA_NAME = ? WHERE MA_NR = ? AND TRIM(MA_NAME) = ?"));
        update.BindText(0, soil->Name());
        update.BindInt(1, number);
        update.BindText(2, baselineName.value(number));
        session.Run(update);
        ownName.insert(number, soil->Name());
        if (update.RowsChanged() == 1)
          continue;
        TKNativeStatement& now = session.Prepare(QStringLiteral("SELECT MA_NAME FROM MATERIALS WHERE MA_NR = ?"));
        now.BindInt(0, number);
        session.Run(now);
        if (!now.Fetch() || TrimText(now.ColumnText(0)) != soil->Name())
          throw TKSaveRefusal{ClashMessage(MaterialText(baselineName.value(number)))};
      }
    }
    if (!deleted.empty())
    {
      QHash<int, QString> nameNow;
      QHash<int, int> valuesNow;
      for (size_t from = 0; from < deleted.size(); from += InListChunk)
      {
        TKNativeStatement& names = session.RunText(
          QStringLiteral("SELECT MA_NR, MA_NAME FROM MATERIALS WHERE MA_NR IN (%1)").arg(NumberList(deleted, from)));
        while (names.Fetch())
          nameNow.insert(names.ColumnInt(0), TrimText(names.ColumnText(1)));
        TKNativeStatement& values = session.RunText(
          QStringLiteral("SELECT MA_NR, PN_NR, PV_VALUE FROM PARAMETERVALUES WHERE MA_NR IN (%1)").arg(NumberList(deleted, from)));
        while (values.Fetch())
        {
          const int material = values.ColumnInt(0);
          ++valuesNow[material];
          double value = 0.0;
          if (!values.TryDouble(2, value))
            value = std::nan("");
          const TKBaselineValue* stored = next.Find(material, values.ColumnInt(1));
          if (!stored || ValueChanged(ParameterKindGeneral, stored->Value, value))
            throw TKSaveRefusal{ClashMessage(MaterialText(baselineName.value(material)))};
        }
      }
      // Renamed or with other values since is a clash; gone already is what this user wants.
      for (int number : deleted)
        if (nameNow.contains(number) && (nameNow.value(number) != baselineName.value(number) ||
                                          valuesNow.value(number) != ValueCount(next, number)))
          throw TKSaveRefusal{ClashMessage(MaterialText(baselineName.value(number)))};
      // The values first, so no value is left without its material.
      for (const QString& table : {QStringLiteral("parametervalues"), QStringLiteral("materials")})
        for (size_t from = 0; from < deleted.size(); from += InListChunk)
          session.RunText(QStringLiteral("delete from %1 where ma_nr in (%2)").arg(table, NumberList(deleted, from)));
    }
    if (!added.empty())
    {
      // A material of the same name that another user added or renamed since is a clash, not a twin.
      QSet<QString> addedNames;
      for (const TKSoil* soil : added)
        addedNames.insert(UpperCaseAscii(soil->Name()));
      int maxIndex = 0;
      TKNativeStatement& current = session.RunText(QStringLiteral("SELECT MA_NR, MA_NAME, MA_INDEX FROM MATERIALS"));
      while (current.Fetch())
      {
        maxIndex = std::max(maxIndex, current.IsNull(2) ? 0 : current.ColumnInt(2));
        const QString name = TrimText(current.ColumnText(1));
        if (namedSince(current.ColumnInt(0), name) && addedNames.contains(UpperCaseAscii(name)))
          throw TKSaveRefusal{ClashMessage(MaterialText(name))};
      }
      TKNativeStatement& insert = session.Prepare(
        QStringLiteral("INSERT INTO MATERIALS (MA_NAME, MA_DESCR, MA_INDEX) VALUES (?, ?, ?) RETURNING MA_NR"));
      for (TKSoil* soil : added)
      {
        insert.BindText(0, soil->Name());
        insert.BindText(1, QString());
        insert.BindInt(2, ++maxIndex);
        session.Run(insert);
        if (!insert.Fetch())
          throw EDatabaseError(QStringLiteral("The new material has no number"));
        newMaterialOf.insert(soil, insert.ColumnInt(0));
        while (insert.Fetch())
        {
        }
      }
    }

    // --- Writing: stress tables ---------------------------------------------------------------
    session.Operation = QStringLiteral("WriteStressCurves");
    if (!changedTables.empty() || !deletedTables.empty() || !newCurves.empty())
    {
      QHash<int, QString> tableNameNow;
      TKNativeStatement& names = session.RunText(QStringLiteral("SELECT ST_NR, ST_NAME FROM SIGMATAUNAMES"));
      while (names.Fetch())
        tableNameNow.insert(names.ColumnInt(0), TrimText(names.ColumnText(1)));
      // A table this user changes or deletes must still hold what was read.
      const auto guardTable = [&](const TKBaselineTable& table, bool goneIsFine) {
        if (!tableNameNow.contains(table.Number))
        {
          if (goneIsFine)
            return false;
          throw TKSaveRefusal{ClashMessage(TableText(table.Name))};
        }
        TStressPointArray now;
        TKNativeStatement& points = session.Prepare(
          QStringLiteral("SELECT SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL FROM SIGMATAUVALUES WHERE ST_NR = ?"));
        points.BindInt(0, table.Number);
        session.Run(points);
        while (points.Fetch())
          ApplyPoint(now, table.Name, points.ColumnInt(0), PointOfRow(points, 1));
        if (tableNameNow.value(table.Number) != table.Name || now != table.Points)
          throw TKSaveRefusal{ClashMessage(TableText(table.Name))};
        return true;
      };
      const auto deletePoints = [&](int number) {
        TKNativeStatement& remove = session.Prepare(QStringLiteral("DELETE FROM SigmaTauValues WHERE ST_NR = ?"));
        remove.BindInt(0, number);
        session.Run(remove);
      };
      const auto writePoints = [&](int number, const TKStressCurve& curve) {
        session.Operation = QStringLiteral("WriteSigmaTauValues");
        TKNativeStatement& insert = session.Prepare(
          QStringLiteral("INSERT INTO SigmaTauValues (ST_NR, SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL) "
                         "VALUES (?, ?, ?, ?, ?, ?)"));
        for (int p = 0; p < curve.PointCount(); ++p)
        {
          const TStressPoint point = curve.GetPoint(p);
          insert.BindInt(0, number);
          insert.BindInt(1, p + 1);
          insert.BindDouble(2, point.Sigma);
          insert.BindDouble(3, point.Tau);
          insert.BindDouble(4, point.TauCharacteristic);
          insert.BindDouble(5, point.TauMean);
          session.Run(insert);
        }
        session.Operation = QStringLiteral("WriteStressCurves");
      };
      for (size_t t : deletedTables)
      {
        const TKBaselineTable& table = next.Tables[t];
        if (!guardTable(table, true))
          continue;
        deletePoints(table.Number);
        TKNativeStatement& remove = session.Prepare(QStringLiteral("delete from SigmaTauNames WHERE ST_NR = ?"));
        remove.BindInt(0, table.Number);
        session.Run(remove);
      }
      for (const auto& [curve, t] : keptCurves)
      {
        if (curve->Points() == next.Tables[t].Points)
          continue;
        guardTable(next.Tables[t], false);
        deletePoints(next.Tables[t].Number);
        writePoints(next.Tables[t].Number, *curve);
      }
      if (!newCurves.empty())
      {
        QSet<int> known;
        for (const TKBaselineTable& table : next.Tables)
          known.insert(table.Number);
        for (auto it = tableNameNow.constBegin(); it != tableNameNow.constEnd(); ++it)
          if (!known.contains(it.key()))
            for (const TKStressCurve* curve : newCurves)
              if (SameTextAscii(curve->Name(), it.value()))
                throw TKSaveRefusal{ClashMessage(TableText(it.value()))};
      }
      for (TKStressCurve* curve : newCurves)
      {
        TKNativeStatement& insert =
          session.Prepare(QStringLiteral("INSERT INTO SigmaTauNames (ST_NAME) VALUES (?) RETURNING ST_NR"));
        insert.BindText(0, curve->Name());
        session.Run(insert);
        if (!insert.Fetch())
          throw EDatabaseError(QStringLiteral("The new stress table has no number"));
        const int number = insert.ColumnInt(0);
        while (insert.Fetch())
        {
        }
        numberOfCurve.insert(curve, number);
        writePoints(number, *curve);
      }
    }

    // --- Writing: parameter names -------------------------------------------------------------
    session.Operation = QStringLiteral("WriteParameterNames");
    for (TKKeyPlan* key : newKeys)
    {
      TKNativeStatement& insert =
        session.Prepare(QStringLiteral("INSERT INTO ParameterNames (PN_NAME) VALUES (?) RETURNING PN_NR"));
      insert.BindText(0, key->Key);
      session.Run(insert);
      if (!insert.Fetch())
        throw EDatabaseError(QStringLiteral("The new parameter name has no number"));
      key->Number = insert.ColumnInt(0);
      key->New = true;
      while (insert.Fetch())
      {
      }
      next.Keys.emplace_back(key->Number, key->Key);
    }
    // Every key planned under the same name shares the number.
    for (TKKeyPlan& plan : keys)
      if (plan.Number < 0)
        for (const TKKeyPlan* key : newKeys)
          if (SameTextAscii(key->Key, plan.Key))
          {
            plan.Number = key->Number;
            plan.New = true;
          }

    // --- Writing: values ----------------------------------------------------------------------
    session.Operation = QStringLiteral("WriteParameterValues");
    const auto materialOf = [&](const TKSoil* soil) {
      const int kept = materialOfSoil.value(soil, -1);
      return kept >= 0 ? kept : newMaterialOf.value(soil, -1);
    };
    // The stress-table link: the number of the table the soil names, 0 when none.
    for (const TKKeyPlan& key : keys)
    {
      if (!key.Stress)
        continue;
      for (TKSoil* soil : valueSoils)
      {
        const TKStressCurve* curve = curveByName.value(UpperCaseAscii(soil->StressTableName()), nullptr);
        const double value = curve ? numberOfCurve.value(curve, 0) : 0.0;
        const int material = materialOfSoil.value(soil, -1);
        if (material < 0 || key.New)
        {
          inserts.push_back({soil, &key, value});
          continue;
        }
        const TKBaselineValue* stored = next.Find(material, key.Number);
        if (!stored)
          keptInserts.push_back({soil, &key, value});
        else if (ValueChanged(key.Kind, stored->Value, value))
          updates.push_back({soil, &key, material, *stored, value});
      }
    }
    // Values this module inserted earlier learn their numbers only when first changed.
    std::vector<int> unnumbered;
    for (const TKValueUpdate& update : updates)
      if (update.Old.PV_NR == 0 &&
          (unnumbered.empty() || unnumbered.back() != update.Material))
        unnumbered.push_back(update.Material);
    std::sort(unnumbered.begin(), unnumbered.end());
    unnumbered.erase(std::unique(unnumbered.begin(), unnumbered.end()), unnumbered.end());
    for (size_t from = 0; from < unnumbered.size(); from += InListChunk)
    {
      TKNativeStatement& numbers = session.RunText(
        QStringLiteral("SELECT PV_NR, MA_NR, PN_NR FROM PARAMETERVALUES WHERE MA_NR IN (%1)").arg(NumberList(unnumbered, from)));
      while (numbers.Fetch())
      {
        const TKBaselineValue* stored = next.Find(numbers.ColumnInt(1), numbers.ColumnInt(2));
        if (stored && stored->PV_NR == 0)
          next.Slot(numbers.ColumnInt(1), numbers.ColumnInt(2)).PV_NR = numbers.ColumnInt(0);
      }
    }
    for (TKValueUpdate& update : updates)
    {
      if (update.Old.PV_NR == 0)
      {
        update.Old.PV_NR = next.Find(update.Material, update.Key->Number)->PV_NR;
        if (update.Old.PV_NR == 0)
          throw TKSaveRefusal{ClashMessage(ValueText(update.Soil->Name(), update.Key->Key))};
      }
      // A null or not-a-number value equals nothing: its row is guarded by its number only.
      TKNativeStatement& statement = session.Prepare(
        update.Old.IsNull() ? QStringLiteral("UPDATE ParameterValues SET PV_VALUE = ? WHERE PV_NR = ?")
                            : QStringLiteral("UPDATE ParameterValues SET PV_VALUE = ? WHERE PV_NR = ? AND PV_VALUE = ?"));
      statement.BindDouble(0, update.Value);
      statement.BindInt(1, update.Old.PV_NR);
      if (!update.Old.IsNull())
        statement.BindDouble(2, update.Old.Value);
      session.Run(statement);
      if (statement.RowsChanged() != 1)
      {
        // Both users setting the same number is no clash.
        TKNativeStatement& now = session.Prepare(QStringLiteral("SELECT PV_VALUE FROM PARAMETERVALUES WHERE PV_NR = ?"));
        now.BindInt(0, update.Old.PV_NR);
        session.Run(now);
        if (!now.Fetch() || now.IsNull(0) || !now.IsNumber(0) ||
            ValueChanged(update.Key->Kind, now.ColumnDouble(0), update.Value))
          throw TKSaveRefusal{ClashMessage(ValueText(update.Soil->Name(), update.Key->Key))};
      }
      next.Slot(update.Material, update.Key->Number).Value = update.Value;
    }
    if (!keptInserts.empty())
    {
      // A value the baseline lacks must still be missing, and its material still there.
      QSet<int> materialsNow;
      TKNativeStatement& materials = session.RunText(QStringLiteral("SELECT MA_NR FROM MATERIALS"));
      while (materials.Fetch())
        materialsNow.insert(materials.ColumnInt(0));
      QHash<quint64, double> valuesNow;
      QSet<int> numbers;
      for (const TKValueInsert& insert : keptInserts)
        numbers.insert(insert.Key->Number);
      TKNativeStatement& values = session.Prepare(QStringLiteral("SELECT MA_NR, PV_VALUE FROM PARAMETERVALUES WHERE PN_NR = ?"));
      for (int number : numbers)
      {
        values.BindInt(0, number);
        session.Run(values);
        while (values.Fetch())
        {
          double value = 0.0;
          if (!values.TryDouble(1, value))
            value = std::nan("");
          valuesNow.insert(ValueKey(values.ColumnInt(0), number), value);
        }
      }
      for (const TKValueInsert& insert : keptInserts)
      {
        const int material = materialOfSoil.value(insert.Soil);
        if (!materialsNow.contains(material))
          throw TKSaveRefusal{ClashMessage(MaterialText(insert.Soil->Name()))};
        const auto now = valuesNow.constFind(ValueKey(material, insert.Key->Number));
        if (now == valuesNow.constEnd())
          inserts.push_back(insert);
        else if (ValueChanged(insert.Key->Kind, *now, insert.Value))
          throw TKSaveRefusal{ClashMessage(ValueText(insert.Soil->Name(), insert.Key->Key))};
      }
    }
    if (!inserts.empty())
    {
      // New rows are numbered by the engine; the baseline learns a number when a later save
      // changes the value (a value of a new material is nobody else's yet).
      const int rowsPerStatement = access ? AccessInsertRows : 1;
      const auto insertText = [](int count) {
        QString text = QStringLiteral("INSERT INTO ParameterValues (MA_NR, PN_NR, PV_VALUE) VALUES (?, ?, ?)");
        for (int i = 1; i < count; ++i)
          text += QStringLiteral(", (?, ?, ?)");
        return text;
      };
      for (size_t from = 0; from < inserts.size(); from += static_cast<size_t>(rowsPerStatement))
      {
        const int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(rowsPerStatement), inserts.size() - from));
        TKNativeStatement& statement = session.Prepare(insertText(count));
        for (int i = 0; i < count; ++i)
        {
          const TKValueInsert& insert = inserts[from + static_cast<size_t>(i)];
          const int material = materialOf(insert.Soil);
          statement.BindInt(3 * i, material);
          statement.BindInt(3 * i + 1, insert.Key->Number);
          statement.BindDouble(3 * i + 2, insert.Value);
          next.AddValue(0, material, insert.Key->Number, insert.Value);
        }
        session.Run(statement);
      }
    }

    // --- The baseline becomes what was written ---------------------------------------------------
    session.Operation = QStringLiteral("SaveSoils");
    std::vector<std::pair<int, QString>> materials;
    const QSet<int> gone(deleted.begin(), deleted.end());
    for (const auto& [number, name] : next.Materials)
      if (!gone.contains(number))
        materials.emplace_back(number, soilOfMaterial.value(number)->Name());
    for (const TKSoil* soil : added)
      materials.emplace_back(newMaterialOf.value(soil), soil->Name());
    next.Materials = std::move(materials);
    for (int number : deleted)
      next.RemoveMaterial(number);
    std::vector<TKBaselineTable> tables;
    for (const auto& [curve, t] : keptCurves)
      tables.push_back({next.Tables[t].Number, next.Tables[t].Name, curve->Points()});
    for (const TKStressCurve* curve : newCurves)
      tables.push_back({numberOfCurve.value(curve), curve->Name(), curve->Points()});
    std::sort(tables.begin(), tables.end(),
      [](const TKBaselineTable& a, const TKBaselineTable& b) { return a.Number < b.Number; });
    next.Tables = std::move(tables);
    next.SoilsKnown = true;
    next.TablesKnown = true;

    session.Finish();
    transaction->Commit();
    transaction.reset();

    // Only now do the soils and curves take their numbers.
    for (auto it = soilOfMaterial.constBegin(); it != soilOfMaterial.constEnd(); ++it)
      it.value()->SetId(it.key());
    for (auto it = newMaterialOf.constBegin(); it != newMaterialOf.constEnd(); ++it)
      const_cast<TKSoil*>(it.key())->SetId(it.value());
    for (auto it = numberOfCurve.constBegin(); it != numberOfCurve.constEnd(); ++it)
      const_cast<TKStressCurve*>(it.key())->SetId(it.value());
    FBaseline = std::move(next);
    SetParameterProperties(FBaseline.Keys);
  }
  catch (const TKSaveRefusal& refusal)
  {
    session.Finish();
    transaction.reset();
    LogAndRaise(refusal.Message);
  }
  catch (const EDataModuleError&)
  {
    session.Finish();
    transaction.reset();
    throw;
  }
  catch (const std::exception& e)
  {
    session.Finish();
    transaction.reset();
    LogAndRaise(SaveFailureText(session.Operation, e));
  }
}

void TKSoilDataModule::TakeSaveTurn(TKNativeTransaction& transaction, const TKSoilList& soilList,
  const TKStressCurveList& curves)
{
  // The Access kind's write transaction holds the whole file already.
  if (FDatabaseKind != ctInterbase)
    return;
  // Only a name the project did not hold when it was read can become a twin; saves that
  // change values only still run side by side.
  const TKSoilDataBaseline& base = Baseline();
  bool newName = !base.SoilsKnown || !base.TablesKnown;
  QSet<QString> known;
  for (const auto& [number, name] : base.Materials)
    known.insert(UpperCaseAscii(name));
  for (int i = 0; !newName && i < soilList.Count(); ++i)
    newName = !known.contains(UpperCaseAscii(soilList.GetSoil(i)->Name()));
  known.clear();
  for (const TKBaselineTable& table : base.Tables)
    known.insert(UpperCaseAscii(table.Name));
  for (int i = 0; !newName && i < curves.Count(); ++i)
    newName = !known.contains(UpperCaseAscii(curves.GetCurve(i)->Name()));
  if (!newName)
    return;
  // Not shown to the statement hook: it writes nothing.
  auto lock = transaction.Prepare(
    QStringLiteral("UPDATE DBINFO SET DI_DBVERSION = DI_DBVERSION WHERE DI_NR = (SELECT MIN(DI_NR) FROM DBINFO)"));
  // A save that ends while this one waits makes the wait fail as a conflict; the row is then
  // free, and taking it again succeeds. Only a wait that ran out is given up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FConnection->LockTimeout());
  for (;;)
  {
    try
    {
      lock->Run();
      return;
    }
    catch (const EDatabaseError& e)
    {
      if (e.Message() != ProjectInUseText || std::chrono::steady_clock::now() >= deadline)
        throw;
    }
  }
}

QString TKSoilDataModule::SaveFailureText(const QString& operation, const std::exception& e)
{
  const QString text = ExceptionMessage(e);
  const QString server = FDatabaseKind == ctInterbase ? FirebirdServerOf(FConnection->GetDatabaseName()) : QString();
  if (!server.isEmpty() && TakeFirebirdServerStopped(server))
  {
    FConnection->Disconnect();
    return ServerNoAnswerText(server, true);
  }
  if (FDatabaseKind == ctInterbase && IsConnectionLostText(text))
  {
    FConnection->Disconnect();
    return QStringLiteral("The connection to %1 was lost; nothing was saved.")
      .arg(server.isEmpty() ? QStringLiteral("the database") : QStringLiteral("the server ") + server);
  }
  // On a server several programs share the project: a lock another user held, a row another
  // user deleted or changed meanwhile, all mean that user saved first.
  if ((!server.isEmpty() && text == ProjectInUseText) || text.contains(QLatin1String("cannot update erased record")) ||
      text.contains(QLatin1String("update conflicts with concurrent update")))
    return ClashMessage(QStringLiteral("the project"));
  return operation + QStringLiteral(": ") + text;
}
