// Saving the soils and stress tables: only what this user changed since the baseline, in one
// transaction on the engine's own API, every update and delete guarded by the value the
// baseline holds. A row another user changed since is a clash: the save rolls back whole.

#include "KnSoilDataModule.h"

#include "KnFirebirdClient.h"
#include "KnGlobalConstants.h"
#include "KnNativeStatement.h"
#include "KnParameters.h"
#include "KnSoil.h"
#include "KnSoilList.h"
#include "KnSoilParameters.h"
#include "KnStressCurve.h"
#include "KnStressCurveList.h"
#include "KnUtils.h"

#include <QBuffer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace
{

// Column lengths of the schema, in characters.
constexpr int MaterialNameLength = 128;
constexpr int StressTableNameLength = 64;
constexpr int ParameterNameLength = 64;
// New values of Firebird go this many rows to an EXECUTE BLOCK: one round trip to a server
// a block, and measured faster embedded than blocks of 20 or 50.
constexpr int FirebirdBlockRows = 100;
// Keeps the longest INSERT of the Access kind within the engine's default statement length.
constexpr int AccessMaxInsertRows = 16384;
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

// A parameter as the heading of its column in the soil table names it, on one line; its key
// when the catalogue holds no caption for it.
QString ParameterCaption(const QString& key)
{
  try
  {
    const QString caption = TrimText(GlobalSoilParameters().GetCaptionNoAmpersand(key, InterfaceLanguage));
    if (!caption.isEmpty() && !caption.startsWith(QLatin1String("N??")))
      return caption;
  }
  catch (const std::exception&)
  {
  }
  return key;
}

QString ValueText(const QString& material, const QString& key)
{
  return QStringLiteral("material \"%1\", parameter \"%2\"").arg(Shown(material), ParameterCaption(key));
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

// Names that one look-up of the materials bearing them takes; more are looked for among every
// material's name.
const qsizetype NameLookupLimit = 16;

// Text that a LIKE pattern matches as it stands, a backslash its escape.
QString LikeLiteral(const QString& text)
{
  QString literal;
  literal.reserve(text.size());
  for (const QChar c : text)
  {
    if (c == u'%' || c == u'_' || c == u'\\')
      literal.append(u'\\');
    literal.append(c);
  }
  return literal;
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
  // Waiting for this save's turn: for the lock that another save holds while it writes, or for
  // the commit.
  bool WaitingForTurn = false;

private:
  TKNativeTransaction& FTransaction;
  std::function<void(const QString&)> FNotify;
  std::map<QString, std::unique_ptr<TKNativeStatement>> FStatements;
  QHash<const TKNativeStatement*, QString> FTexts;
};

// Runs a query of the materials (number, name) that may bear one of Names, trimmed and ASCII
// case ignored: each one that does, and perhaps others. A few names are looked for by the
// engine, so a save that gives a name or two does not fetch every material's name.
TKNativeStatement& MaterialsPerhapsNamed(TKSaveSession& session, bool access, const QStringList& names)
{
  if (names.size() > NameLookupLimit)
    return session.RunText(QStringLiteral("SELECT MA_NR, MA_NAME FROM MATERIALS"));
  // Each test holds every name that contains the one looked for whatever its ASCII case: the
  // Access kind's LIKE ignores that case only, Firebird's CONTAINING that case at least.
  const QStringList tests(names.size(), access ? QStringLiteral("MA_NAME LIKE ? ESCAPE '\\'")
                                               : QStringLiteral("MA_NAME CONTAINING ?"));
  TKNativeStatement& select = session.Prepare(
    QStringLiteral("SELECT MA_NR, MA_NAME FROM MATERIALS WHERE %1").arg(tests.join(QStringLiteral(" OR "))));
  for (qsizetype i = 0; i < names.size(); ++i)
  {
    const QString name = TrimText(names[i]);
    select.BindText(static_cast<int>(i), access ? QLatin1Char('%') + LikeLiteral(name) + QLatin1Char('%') : name);
  }
  return session.Run(select);
}

// True when Selection is not the soil-model selection the baseline last read or saved.
bool SelectionToWrite(const TKSoilDataBaseline& baseline, TSoilModuleSet selection)
{
  return !baseline.SelectionKnown || !baseline.HasSelection || baseline.Selection != selection;
}

// Writes the soil-model selection in the save's transaction. A selection another user stored
// since the baseline's is a clash, unless it is this one; the baseline learns the selection
// once the save commits.
void WriteSelection(TKSaveSession& session, bool access, const TKSoilDataBaseline& baseline, TSoilModuleSet selection)
{
  // The stored bytes as text and back: the Access kind keeps them as they are, Firebird's blob
  // is taken through a string of bytes.
  const QString value = access ? QStringLiteral("CAST(? AS BLOB)") : QStringLiteral("CAST(? AS VARCHAR(8000) CHARACTER SET OCTETS)");
  if (baseline.SelectionKnown)
  {
    // Firebird's row is taken first, so that what is checked cannot change before it is
    // written; the Access kind's save holds the whole file already.
    if (!access)
      session.RunText(QStringLiteral("UPDATE ApplicationInfo SET AI_NR = AI_NR"));
    TKNativeStatement& read = session.RunText(
      access ? QStringLiteral("SELECT AI_MODULESELECTION FROM ApplicationInfo")
             : QStringLiteral("SELECT CAST(AI_MODULESELECTION AS VARCHAR(8000) CHARACTER SET OCTETS) FROM ApplicationInfo"));
    bool stored = false;
    TSoilModuleSet now = 0;
    if (read.Fetch())
    {
      stored = true;
      QBuffer stream;
      stream.setData(read.ColumnText(0).toUtf8());
      TKSoilDataModule::ModuleSelectionFromStream(stream, now);
      while (read.Fetch())
      {
      }
    }
    if ((stored != baseline.HasSelection || now != baseline.Selection) && !(stored && now == selection))
      throw TKSaveRefusal{ClashMessage(QStringLiteral("the soil-model selection"))};
  }
  QBuffer stream;
  TKSoilDataModule::ModuleSelectionToStream(stream, selection);
  const QString text = QString::fromUtf8(stream.data());
  TKNativeStatement& update =
    session.Prepare(QStringLiteral("UPDATE ApplicationInfo SET AI_MODULESELECTION = %1").arg(value));
  update.BindText(0, text);
  session.Run(update);
  if (update.RowsChanged() > 0)
    return;
  TKNativeStatement& insert =
    session.Prepare(QStringLiteral("INSERT INTO ApplicationInfo (AI_MODULESELECTION) VALUES (%1)").arg(value));
  insert.BindText(0, text);
  session.Run(insert);
}

// One new PARAMETERVALUES row.
struct TKValueRow
{
  int Material;
  int Parameter;
  double Value;
};

// The statement that inserts Rows value rows: the Access kind one INSERT with a row list for
// each, Firebird an EXECUTE BLOCK of single INSERTs (one round trip to a server).
QString ValueInsertText(bool access, int rows)
{
  const QString insert = QStringLiteral("INSERT INTO ParameterValues (MA_NR, PN_NR, PV_VALUE) VALUES ");
  QString text;
  if (access)
  {
    text.reserve(insert.size() + 11 * rows);
    text += insert;
    text += QStringLiteral("(?, ?, ?)");
    for (int i = 1; i < rows; ++i)
      text += QStringLiteral(", (?, ?, ?)");
    return text;
  }
  QString body;
  text.reserve(60 * rows);
  body.reserve((insert.size() + 24) * rows);
  for (int i = 0; i < rows; ++i)
  {
    const QString n = QString::number(i);
    if (i > 0)
      text += QStringLiteral(", ");
    text += QStringLiteral("M%1 INTEGER = ?, P%1 INTEGER = ?, V%1 DOUBLE PRECISION = ?").arg(n);
    body += QStringLiteral(" %1(:M%2, :P%2, :V%2);").arg(insert, n);
  }
  return QStringLiteral("EXECUTE BLOCK (%1) AS BEGIN%2 END").arg(text, body);
}

// Writes Rows many to a statement, each statement text built once: one for the full
// statements, one for the rest.
void InsertValueRows(TKSaveSession& session, bool access, int maxBoundValues, const std::vector<TKValueRow>& rows)
{
  const int limit = std::max(1, maxBoundValues / 3);
  const size_t perStatement =
    static_cast<size_t>(std::min(limit, access ? AccessMaxInsertRows : FirebirdBlockRows));
  size_t from = 0;
  const auto run = [&](TKNativeStatement& statement, size_t count) {
    for (size_t i = 0; i < count; ++i)
    {
      const TKValueRow& row = rows[from + i];
      const int first = 3 * static_cast<int>(i);
      statement.BindInt(first, row.Material);
      statement.BindInt(first + 1, row.Parameter);
      statement.BindDouble(first + 2, row.Value);
    }
    session.Run(statement);
    from += count;
  };
  if (rows.size() >= perStatement)
  {
    TKNativeStatement& full = session.Prepare(ValueInsertText(access, static_cast<int>(perStatement)));
    while (rows.size() - from >= perStatement)
      run(full, perStatement);
  }
  if (from < rows.size())
    run(session.Prepare(ValueInsertText(access, static_cast<int>(rows.size() - from))), rows.size() - from);
}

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

// The keys of Definition that a save writes, numbered from the parameter names Known; keys
// without a number there set KeysMissing.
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
  note.Soils.reserve(static_cast<size_t>(soilList.Count()));
  return note;
}

// The soil at Index, without the checked cast: every item of a soil list is a soil.
const TKSoil* SoilAt(const TKSoilList& soilList, int index)
{
  return static_cast<const TKSoil*>(soilList.GetItem(index));
}

// Starts the soil list's change journal for a note of its soils as they stand now (its Items
// and Soils filled): later saves look only at the soils the journal names and those noted
// unsaved.
void StartNoteJournal(TKSavedSoils& note, TKSoilList& soilList)
{
  note.Journal = soilList.StartChangeJournal();
  note.PositionOf.clear();
  note.PositionOf.reserve(note.Items.size());
  note.Unsaved.clear();
  for (size_t i = 0; i < note.Items.size(); ++i)
  {
    note.PositionOf.emplace(note.Items[i], i);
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
  note.Items.reserve(static_cast<size_t>(soilList.Count()));
  for (int i = 0; i < soilList.Count(); ++i)
    note.Items.push_back(soilList.GetItem(i));
  StartNoteJournal(note, soilList);
}

// The positions, in list order, of the soils that may differ from the note: those its journal
// names and those noted unsaved. Nothing when the journal no longer runs (the list's items
// changed, or another holder restarted it): every soil must be looked at then.
std::optional<std::vector<size_t>> JournalledPositions(const TKSavedSoils& saved, const TKSoilList& soilList)
{
  if (saved.Journal == 0 || soilList.ChangeJournal() != saved.Journal || saved.Items.size() != saved.Soils.size())
    return std::nullopt;
  std::vector<size_t> positions = saved.Unsaved;
  for (const TKObject* item : soilList.ChangedItems())
  {
    const auto found = saved.PositionOf.find(item);
    if (found == saved.PositionOf.end())
      return std::nullopt;
    positions.push_back(found->second);
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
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

// The links of Curves, each curve standing for the table number NumberOf gives it.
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

// Called from a save's catch: ends the save's statements and rolls its transaction back, then
// gives what went wrong in the user's words (Explain words an engine's error); an error
// already in them passes on as it is.
QString FailedSaveText(TKSaveSession& session, std::unique_ptr<TKNativeTransaction>& transaction,
  const std::function<QString(const std::exception&)>& Explain)
{
  session.Finish();
  transaction.reset();
  try
  {
    throw;
  }
  catch (const TKSaveRefusal& refusal)
  {
    return refusal.Message;
  }
  catch (const EDataModuleError&)
  {
    throw;
  }
  catch (const std::exception& e)
  {
    return Explain(e);
  }
}

} // namespace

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

bool TKSoilDataModule::NothingToSave(const TKSoilList& soilList, const TKStressCurveList& curves)
{
  const TKSoilDataBaseline& baseline = Baseline();
  const TKSavedSoils& saved = baseline.Saved;
  if (!baseline.SoilsKnown || !baseline.TablesKnown || !SavedStateApplies(saved, soilList) || !saved.LinksKnown ||
      saved.Soils.size() != static_cast<size_t>(soilList.Count()))
    return false;
  const auto sameSoil = [&](size_t i) {
    const auto* soil = dynamic_cast<const TKSoil*>(soilList.GetItem(static_cast<int>(i)));
    const TKSavedSoil& entry = saved.Soils[i];
    return soil && soil->Identity() == entry.Identity && soil->Revision() == entry.Revision &&
           soil->Id() == entry.Material;
  };
  if (const std::optional<std::vector<size_t>> journalled = JournalledPositions(saved, soilList))
  {
    // The list holds the items noted: only the soils its journal names can differ.
    for (size_t i : *journalled)
      if (!sameSoil(i))
        return false;
  }
  else
  {
    for (size_t i = 0; i < saved.Soils.size(); ++i)
      if (!sameSoil(i))
        return false;
  }
  if (!SameTables(saved.Tables, baseline.Tables) || !SameCurveNames(saved.CurveNames, curves))
    return false;
  bool curvesAsSaved = saved.Curves.size() == static_cast<size_t>(curves.Count());
  for (int i = 0; curvesAsSaved && i < curves.Count(); ++i)
    curvesAsSaved = saved.Curves[static_cast<size_t>(i)] ==
                    std::make_pair(curves.GetCurve(i)->Identity(), curves.GetCurve(i)->Revision());
  if (curvesAsSaved)
    return true;
  // Curves touched since: unchanged when each still holds the points of its table.
  if (static_cast<size_t>(curves.Count()) != baseline.Tables.size())
    return false;
  QHash<QString, std::vector<size_t>> tablesByName;
  for (size_t t = 0; t < baseline.Tables.size(); ++t)
    tablesByName[UpperCaseAscii(baseline.Tables[t].Name)].push_back(t);
  for (int i = 0; i < curves.Count(); ++i)
  {
    const TKStressCurve* curve = curves.GetCurve(i);
    auto found = tablesByName.find(UpperCaseAscii(curve->Name()));
    if (found == tablesByName.end() || found->empty() || baseline.Tables[found->front()].Points != curve->Points())
      return false;
    found->erase(found->begin());
  }
  return true;
}

bool TKSoilDataModule::SaveSoils(TKSoilList& soilList, TSoilModuleSet selection)
{
  return SaveSoils(soilList, GlobalStressCurveList(), selection);
}

bool TKSoilDataModule::SaveSoils(TKSoilList& soilList, TKStressCurveList& curves, TSoilModuleSet selection)
{
  InitSQLConnection();
  SaveChanges(soilList, curves, selection);
  return true;
}

bool TKSoilDataModule::WriteApplicationInfoModuleSelection(TSoilModuleSet selection)
{
  InitSQLConnection();
  if (SelectionToWrite(Baseline(), selection))
    SaveSelection(selection, QStringLiteral("WriteApplicationInfoModuleSelection"));
  return true;
}

std::unique_ptr<TKNativeTransaction> TKSoilDataModule::StartSaveTransaction(const QString& operation)
{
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
    LogAndRaise(SaveFailureText(operation, e, true));
  }
  return transaction;
}

void TKSoilDataModule::SaveSelection(TSoilModuleSet selection, const QString& operation)
{
  std::unique_ptr<TKNativeTransaction> transaction = StartSaveTransaction(operation);
  TKSaveSession session(*transaction, [this](const QString& text) { RunStatementText(text); });
  session.Operation = operation;
  TKSoilDataBaseline& baseline = Baseline();
  try
  {
    WriteSelection(session, FDatabaseKind == ctAccess, baseline, selection);
    session.Finish();
    session.WaitingForTurn = true;
    transaction->Commit();
  }
  catch (...)
  {
    LogAndRaise(FailedSaveText(session, transaction, [&](const std::exception& e) {
      return SaveFailureText(session.Operation, e, session.WaitingForTurn);
    }));
  }
  transaction.reset();
  baseline.SelectionKnown = true;
  baseline.HasSelection = true;
  baseline.Selection = selection;
}

void TKSoilDataModule::SaveChanges(TKSoilList& soilList, TKStressCurveList& curves,
  std::optional<TSoilModuleSet> selection)
{
  const TKSoilDefinition* definition = soilList.SoilDefinition();
  if (!definition)
    throw EDatabaseError(QStringLiteral("WriteParameterNames: SoilDefinition not defined for soillist"));
  const bool access = FDatabaseKind == ctAccess;
  // A name is what the table shows: blanks at either end are no part of it, and two names
  // that differ only there are one. Trimmed here, every way a name comes in is stored trimmed.
  // While the list's journal runs, only the soils it names can have a new name.
  const auto trimName = [](TKObject& soil) {
    const QString& name = soil.Name();
    if (!name.isEmpty() && (name.front().unicode() <= 0x20 || name.back().unicode() <= 0x20))
      soil.SetName(TrimText(name));
  };
  const std::optional<std::vector<size_t>> journalled = SavedStateApplies(Baseline().Saved, soilList)
                                                          ? JournalledPositions(Baseline().Saved, soilList)
                                                          : std::nullopt;
  if (journalled)
    for (const size_t i : *journalled)
      trimName(*soilList.GetItem(static_cast<int>(i)));
  else
    for (int i = 0; i < soilList.Count(); ++i)
      trimName(*soilList.GetItem(i));
  const bool writeSelection = selection && SelectionToWrite(Baseline(), *selection);
  const TSoilModuleSet newSelection = selection.value_or(0);
  if (NothingToSave(soilList, curves))
  {
    if (writeSelection)
      SaveSelection(newSelection, QStringLiteral("SaveSoils"));
    return;
  }
  // The common save after editing values, names and rows: only the soils that changed, came or
  // went are visited, under the parameter names the last save left (a name to add makes every
  // soil's values new).
  std::optional<TKInPlaceChanges> inPlace = ChangesInPlace(Baseline(), soilList, curves);
  std::vector<TKKeyPlan> plannedKeys;
  if (inPlace)
  {
    // Planned when the soils were noted, unless a parameter name was missing then.
    plannedKeys = Baseline().Saved.KeyPlan;
    if (plannedKeys.empty())
    {
      bool keysMissing = false;
      plannedKeys = PlanKeys(*definition, Baseline().Keys, keysMissing);
      if (keysMissing)
        inPlace.reset();
    }
  }

  std::unique_ptr<TKNativeTransaction> transaction = StartSaveTransaction(QStringLiteral("SaveSoils"));
  // The baseline learns what was written only once it is committed, so a failed save leaves
  // it as it was. Parts never read are loaded into a copy of their own.
  std::optional<TKSoilDataBaseline> loadedBaseline;
  if (!Baseline().SoilsKnown || !Baseline().TablesKnown)
    loadedBaseline.emplace(Baseline());
  TKSoilDataBaseline& next = loadedBaseline ? *loadedBaseline : Baseline();
  TKSaveSession session(*transaction, [this](const QString& text) { RunStatementText(text); });
  try
  {
    session.WaitingForTurn = true;
    TakeSaveTurn(*transaction, soilList, curves,
      inPlace ? std::optional<bool>(!inPlace->Renamed.empty() || !inPlace->Added.empty()) : std::nullopt);
    session.WaitingForTurn = false;
    // Parts never read from this database are what it holds now.
    session.Operation = QStringLiteral("ReadMaterials");
    if (!next.SoilsKnown)
      LoadSoilsBaseline(*transaction, next);
    session.Operation = QStringLiteral("ReadSigmaTauNames");
    if (!next.TablesKnown)
      LoadTablesBaseline(*transaction, next);
    if (writeSelection)
    {
      session.Operation = QStringLiteral("WriteApplicationInfoModuleSelection");
      WriteSelection(session, access, next, newSelection);
    }

    // --- Materials: which soil keeps which material --------------------------------------
    // A save in place keeps every other material with its soil: nothing to match.
    TKMaterialMatch match;
    // Renamed materials in the baseline's order: (place there, soil).
    std::vector<std::pair<size_t, TKSoil*>> renamed;
    std::vector<TKSoil*> added;
    // The material each kept soil writes to (its Id is set only once the save succeeds).
    QHash<const TKSoil*, int> materialOfSoil;
    if (!inPlace)
    {
      match = MatchSoilsToMaterials(soilList, next.Materials);
      for (size_t m = 0; m < next.Materials.size(); ++m)
      {
        TKSoil* soil = match.SoilOfMaterial.value(next.Materials[m].first, nullptr);
        if (soil && soil->Name() != next.Materials[m].second)
          renamed.emplace_back(m, soil);
      }
      for (int i = 0; i < soilList.Count(); ++i)
        if (!match.Kept.contains(soilList.GetSoil(i)))
          added.push_back(soilList.GetSoil(i));
      for (auto it = match.SoilOfMaterial.constBegin(); it != match.SoilOfMaterial.constEnd(); ++it)
        materialOfSoil.insert(it.value(), it.key());
    }
    else
    {
      if (!inPlace->Renamed.empty())
      {
        QHash<int, TKSoil*> renamedSoil;
        for (int i : inPlace->Renamed)
          renamedSoil.insert(soilList.GetSoil(i)->Id(), soilList.GetSoil(i));
        for (size_t m = 0; m < next.Materials.size(); ++m)
          if (TKSoil* soil = renamedSoil.value(next.Materials[m].first, nullptr))
            renamed.emplace_back(m, soil);
      }
      for (int i : inPlace->Added)
        added.push_back(soilList.GetSoil(i));
    }
    // The name this user last read or saved for material Number; null when the material is
    // new since. Made only when a check asks for one: most saves in place never do.
    QHash<int, const QString*> baselineName;
    const auto baselineNameOf = [&](int number) -> const QString* {
      if (baselineName.isEmpty())
        for (const auto& [material, name] : next.Materials)
          baselineName.insert(material, &name);
      return baselineName.value(number, nullptr);
    };
    const auto nameOf = [&](int number) {
      const QString* name = baselineNameOf(number);
      return name ? *name : QString();
    };
    QHash<int, TKSoil*>& soilOfMaterial = match.SoilOfMaterial;
    std::vector<int> deleted = inPlace ? inPlace->Deleted : match.Deleted;
    std::sort(deleted.begin(), deleted.end());
    const auto keptMaterial = [&](const TKSoil* soil) {
      return inPlace ? soil->Id() : materialOfSoil.value(soil, -1);
    };

    // --- Stress tables: kept by name, changed, deleted, new ------------------------------
    // A save in place has its curves as noted: every one kept, none changed.
    std::vector<std::pair<TKStressCurve*, size_t>> keptCurves;
    std::vector<TKStressCurve*> newCurves;
    std::vector<size_t> changedTables;
    std::vector<size_t> deletedTables;
    QHash<const TKStressCurve*, int> numberOfCurve;
    if (!inPlace)
    {
      QHash<QString, std::vector<size_t>> tablesByName;
      for (size_t t = 0; t < next.Tables.size(); ++t)
        tablesByName[UpperCaseAscii(next.Tables[t].Name)].push_back(t);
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
      for (const auto& [curve, table] : keptCurves)
        if (curve->Points() != next.Tables[table].Points)
          changedTables.push_back(table);
      for (size_t t = 0; t < next.Tables.size(); ++t)
        if (!tableKept[t])
          deletedTables.push_back(t);
      for (const auto& [curve, table] : keptCurves)
        numberOfCurve.insert(curve, next.Tables[table].Number);
    }

    // --- Soils unchanged since the last save or read hold what the baseline holds -------------
    const TKSavedSoils& saved = next.Saved;
    const bool savedApplies = SavedStateApplies(saved, soilList);
    // The soils whose values are compared, and which of them are known unchanged.
    std::vector<TKSoil*> valueSoils;
    std::vector<char> unchanged;
    if (inPlace)
      for (int i : inPlace->Changed)
        valueSoils.push_back(soilList.GetSoil(i));
    else
      for (int i = 0; i < soilList.Count(); ++i)
        valueSoils.push_back(soilList.GetSoil(i));
    unchanged.assign(valueSoils.size(), 0);
    if (savedApplies && !inPlace)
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
        const TKSoil* soil = soilList.GetSoil(i);
        const TKSavedSoil* entry =
          sameOrder ? &saved.Soils[static_cast<size_t>(i)] : byIdentity.value(soil->Identity(), nullptr);
        unchanged[static_cast<size_t>(i)] = entry && entry->Revision == soil->Revision() &&
                                            materialOfSoil.value(soil, -1) == entry->Material;
      }
    }
    // The links of unchanged soils still name the same tables by the same numbers.
    const bool linksUnchanged = !inPlace && savedApplies && saved.LinksKnown && newCurves.empty() &&
                                deletedTables.empty() && SameTables(saved.Tables, next.Tables) &&
                                SameCurveNames(saved.CurveNames, curves);

    // --- Everything that would be written is checked before anything is ------------------
    session.Operation = QStringLiteral("WriteMaterials");
    for (const auto& [place, soil] : renamed)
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
    // Which curve a link names; the numbers of new curves are known once they are written.
    const TKLinkNumbers curveNames = inPlace ? TKLinkNumbers() : LinkNumbersOf(curves, [](int) { return 0; });
    const TKLinkNumbers& namedCurves = inPlace ? saved.Links : curveNames;
    for (size_t i = 0; i < valueSoils.size(); ++i)
    {
      if (unchanged[i] && linksUnchanged)
        continue;
      const TKSoil* soil = valueSoils[i];
      const QString link = soil->StressTableName();
      if (link.size() < SoilStressTableNameLength || namedCurves.Names(link))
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
    bool keysMissing = false;
    std::vector<TKKeyPlan> keys = inPlace ? std::move(plannedKeys) : PlanKeys(*definition, next.Keys, keysMissing);
    // The names as this save leaves them; the baseline takes them once it commits.
    std::vector<std::pair<int, QString>> keysAfter = next.Keys;
    std::vector<TKKeyPlan*> newKeys;
    if (keysMissing)
    {
      // Another user may have stored the name since.
      keysAfter.clear();
      TKNativeStatement& read = session.RunText(QStringLiteral("SELECT PN_NR, PN_NAME FROM PARAMETERNAMES"));
      while (read.Fetch())
        keysAfter.emplace_back(read.ColumnInt(0), TrimText(read.ColumnText(1)));
      QHash<QString, int> keyNumber;
      for (const auto& [number, name] : keysAfter)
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
    // A new name is a new value of every soil.
    if (keysMissing)
      std::fill(unchanged.begin(), unchanged.end(), 0);
    // What the baseline learns once the save commits: (material, parameter, value).
    struct TKWrittenValue
    {
      int Material;
      int Parameter;
      double Value;
    };
    std::vector<TKWrittenValue> writtenValues;
    std::vector<TKWrittenValue> insertedValues;
    // Soils that still differ from the baseline after this save.
    QSet<const TKSoil*> unwrittenSoils;
    std::vector<TKValueUpdate> updates;
    std::vector<TKValueInsert> inserts;        // new materials and new names: nobody else has them
    std::vector<TKValueInsert> keptInserts;    // kept materials without a stored value
    for (size_t i = 0; i < valueSoils.size(); ++i)
    {
      if (unchanged[i])
        continue;
      TKSoil* soil = valueSoils[i];
      const int material = keptMaterial(soil);
      const TKMaterialValues* storedValues = material >= 0 ? next.MaterialValues(material) : nullptr;
      for (const TKKeyPlan& key : keys)
      {
        if (key.Stress)
          continue;  // written once the stress tables have their numbers
        // A soil without its own material type must not overwrite a stored one with 0.
        if (key.MatType && key.SoilIndex < 0)
          continue;
        const double value = soil->GetValueAsFloatAt(key.SoilIndex, true);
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
    QHash<int, QString> givenName;
    const auto namedSince = [&](int number, const QString& name) {
      const auto given = givenName.constFind(number);
      if (given != givenName.constEnd())
        return !SameTextAscii(*given, name);
      const QString* own = baselineNameOf(number);
      return !own || !SameTextAscii(*own, name);
    };
    if (!renamed.empty())
    {
      QStringList names;
      for (const auto& [place, soil] : renamed)
        names.append(soil->Name());
      QMultiHash<QString, std::pair<int, QString>> takenNames;
      TKNativeStatement& current = MaterialsPerhapsNamed(session, access, names);
      while (current.Fetch())
      {
        const QString name = TrimText(current.ColumnText(1));
        if (namedSince(current.ColumnInt(0), name))
          takenNames.insert(UpperCaseAscii(name), {current.ColumnInt(0), name});
      }
      for (const auto& [place, soil] : renamed)
        for (const auto& [other, name] : takenNames.values(UpperCaseAscii(soil->Name())))
          if (other != next.Materials[place].first)
            throw TKSaveRefusal{ClashMessage(MaterialText(name))};
      for (const auto& [place, soil] : renamed)
      {
        const auto& [number, was] = next.Materials[place];
        TKNativeStatement& update = session.Prepare(
          QStringLiteral("UPDATE Materials SET MA_NAME = ? WHERE MA_NR = ? AND TRIM(MA_NAME) = ?"));
        update.BindText(0, soil->Name());
        update.BindInt(1, number);
        update.BindText(2, was);
        session.Run(update);
        givenName.insert(number, soil->Name());
        if (update.RowsChanged() == 1)
          continue;
        TKNativeStatement& now = session.Prepare(QStringLiteral("SELECT MA_NAME FROM MATERIALS WHERE MA_NR = ?"));
        now.BindInt(0, number);
        session.Run(now);
        if (!now.Fetch() || TrimText(now.ColumnText(0)) != soil->Name())
          throw TKSaveRefusal{ClashMessage(MaterialText(was))};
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
            throw TKSaveRefusal{ClashMessage(MaterialText(nameOf(material)))};
        }
      }
      // Renamed or with other values since is a clash; gone already is what this user wants.
      for (int number : deleted)
        if (nameNow.contains(number) && (nameNow.value(number) != nameOf(number) ||
                                          valuesNow.value(number) != ValueCount(next, number)))
          throw TKSaveRefusal{ClashMessage(MaterialText(nameOf(number)))};
      // The values first, so no value is left without its material.
      for (const QString& table : {QStringLiteral("parametervalues"), QStringLiteral("materials")})
        for (size_t from = 0; from < deleted.size(); from += InListChunk)
          session.RunText(QStringLiteral("delete from %1 where ma_nr in (%2)").arg(table, NumberList(deleted, from)));
    }
    if (!added.empty())
    {
      // A material of the same name that another user added or renamed since is a clash, not a twin.
      QSet<QString> addedNames;
      QStringList names;
      for (const TKSoil* soil : added)
        if (!addedNames.contains(UpperCaseAscii(soil->Name())))
        {
          addedNames.insert(UpperCaseAscii(soil->Name()));
          names.append(soil->Name());
        }
      TKNativeStatement& current = MaterialsPerhapsNamed(session, access, names);
      while (current.Fetch())
      {
        const QString name = TrimText(current.ColumnText(1));
        if (namedSince(current.ColumnInt(0), name) && addedNames.contains(UpperCaseAscii(name)))
          throw TKSaveRefusal{ClashMessage(MaterialText(name))};
      }
      TKNativeStatement& last = session.RunText(QStringLiteral("SELECT MAX(MA_INDEX) FROM MATERIALS"));
      int maxIndex = last.Fetch() && !last.IsNull(0) ? std::max(0, last.ColumnInt(0)) : 0;
      while (last.Fetch())
      {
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
      // Values another program left under a number without its material would be taken over
      // by the new material given that number.
      if (!newMaterialOf.isEmpty())
      {
        const auto [lowest, highest] = std::minmax_element(newMaterialOf.cbegin(), newMaterialOf.cend());
        TKNativeStatement& held = session.RunText(
          QStringLiteral("SELECT DISTINCT MA_NR FROM PARAMETERVALUES WHERE MA_NR BETWEEN %1 AND %2")
            .arg(*lowest)
            .arg(*highest));
        std::optional<int> taken;
        QSet<int> ours;
        while (held.Fetch())
        {
          if (taken)
            continue;
          if (ours.isEmpty())
            for (const int number : newMaterialOf)
              ours.insert(number);
          if (ours.contains(held.ColumnInt(0)))
            taken = held.ColumnInt(0);
        }
        if (taken)
          throw TKSaveRefusal{QStringLiteral("The project holds values of material number %1, which does not exist; "
                                             "a material added now would take them over. Nothing was saved.")
                                .arg(*taken)};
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
      // A link to a table this save deletes that another user made since is a clash: the
      // link would name no table once both saves stand.
      const TKKeyPlan* stressKey = nullptr;
      for (const TKKeyPlan& key : keys)
        if (key.Stress && key.Number >= 0)
          stressKey = &key;
      for (size_t t : deletedTables)
      {
        const TKBaselineTable& table = next.Tables[t];
        if (!guardTable(table, true))
          continue;
        if (stressKey)
        {
          TKNativeStatement& links =
            session.Prepare(QStringLiteral("SELECT MA_NR FROM PARAMETERVALUES WHERE PN_NR = ? AND PV_VALUE = ?"));
          links.BindInt(0, stressKey->Number);
          links.BindDouble(1, table.Number);
          session.Run(links);
          while (links.Fetch())
          {
            const TKBaselineValue* stored = next.Find(links.ColumnInt(0), stressKey->Number);
            if (!stored || stored->Value != table.Number)
              throw TKSaveRefusal{ClashMessage(TableText(table.Name))};
          }
        }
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
      keysAfter.emplace_back(key->Number, key->Key);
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
      const int kept = keptMaterial(soil);
      return kept >= 0 ? kept : newMaterialOf.value(soil, -1);
    };
    // The stress-table link: the number of the table the soil names, 0 when none.
    const TKLinkNumbers writtenLinks = inPlace ? TKLinkNumbers() : LinkNumbersOf(curves, [&](int i) {
      return numberOfCurve.value(curves.GetCurve(i), 0);
    });
    const TKLinkNumbers& links = inPlace ? saved.Links : writtenLinks;
    for (const TKKeyPlan& key : keys)
    {
      if (!key.Stress)
        continue;
      for (size_t i = 0; i < valueSoils.size(); ++i)
      {
        if (unchanged[i] && linksUnchanged)
          continue;
        TKSoil* soil = valueSoils[i];
        const double value = links.Number(soil->StressTableName());
        const int material = keptMaterial(soil);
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
    // The tables this save links to must still be there: another user may have deleted one
    // since. Firebird's row of each is taken, so that it cannot go before this save commits;
    // the Access kind's save holds the whole file already.
    {
      std::set<int> linked;
      const auto noteLink = [&](const TKKeyPlan* key, double value) {
        if (key->Stress && value != 0.0 && std::isfinite(value))
          linked.insert(static_cast<int>(value));
      };
      for (const TKValueUpdate& update : updates)
        noteLink(update.Key, update.Value);
      for (const TKValueInsert& insert : inserts)
        noteLink(insert.Key, insert.Value);
      for (const TKValueInsert& insert : keptInserts)
        noteLink(insert.Key, insert.Value);
      for (const int number : linked)
      {
        TKNativeStatement& take = session.Prepare(
          access ? QStringLiteral("SELECT ST_NR FROM SIGMATAUNAMES WHERE ST_NR = ?")
                 : QStringLiteral("UPDATE SIGMATAUNAMES SET ST_NR = ST_NR WHERE ST_NR = ?"));
        take.BindInt(0, number);
        session.Run(take);
        bool there = false;
        if (access)
          while (take.Fetch())
            there = true;
        else
          there = take.RowsChanged() == 1;
        if (there)
          continue;
        QString name = QString::number(number);
        for (const TKBaselineTable& table : next.Tables)
          if (table.Number == number)
            name = table.Name;
        throw TKSaveRefusal{ClashMessage(TableText(name))};
      }
    }
    // Values this module inserted earlier learn their numbers only when first changed.
    QHash<quint64, int> learnedNumbers;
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
        const quint64 key = ValueKey(numbers.ColumnInt(1), numbers.ColumnInt(2));
        if (stored && stored->PV_NR == 0 && !learnedNumbers.contains(key))
          learnedNumbers.insert(key, numbers.ColumnInt(0));
      }
    }
    for (TKValueUpdate& update : updates)
    {
      if (update.Old.PV_NR == 0)
      {
        update.Old.PV_NR = learnedNumbers.value(ValueKey(update.Material, update.Key->Number), 0);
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
      writtenValues.push_back({update.Material, update.Key->Number, update.Value});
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
        const int material = keptMaterial(insert.Soil);
        if (!materialsNow.contains(material))
          throw TKSaveRefusal{ClashMessage(MaterialText(insert.Soil->Name()))};
        const auto now = valuesNow.constFind(ValueKey(material, insert.Key->Number));
        if (now == valuesNow.constEnd())
          inserts.push_back(insert);
        else if (ValueChanged(insert.Key->Kind, *now, insert.Value))
          throw TKSaveRefusal{ClashMessage(ValueText(insert.Soil->Name(), insert.Key->Key))};
        else
          unwrittenSoils.insert(insert.Soil);  // still not in the baseline: compared again next time
      }
    }
    if (!inserts.empty())
    {
      // New rows are numbered by the engine; the baseline learns a number when a later save
      // changes the value (a value of a new material is nobody else's yet). It learns the
      // values themselves only once the save commits.
      std::vector<TKValueRow> rows;
      rows.reserve(inserts.size());
      for (const TKValueInsert& insert : inserts)
      {
        const int material = materialOf(insert.Soil);
        rows.push_back({material, insert.Key->Number, insert.Value});
        insertedValues.push_back({material, insert.Key->Number, insert.Value});
      }
      InsertValueRows(session, access, transaction->MaxBoundValues(), rows);
    }

    // --- What the baseline becomes, applied once the save commits --------------------------------
    session.Operation = QStringLiteral("SaveSoils");
    std::optional<std::vector<std::pair<int, QString>>> materialsAfter;
    if (!inPlace && (!renamed.empty() || !added.empty() || !deleted.empty()))
    {
      std::vector<std::pair<int, QString>> materials;
      const QSet<int> gone(deleted.begin(), deleted.end());
      for (const auto& [number, name] : next.Materials)
        if (!gone.contains(number))
          materials.emplace_back(number, soilOfMaterial.value(number)->Name());
      for (const TKSoil* soil : added)
        materials.emplace_back(newMaterialOf.value(soil), soil->Name());
      materialsAfter = std::move(materials);
    }
    std::optional<std::vector<TKBaselineTable>> tablesAfter;
    if (!changedTables.empty() || !deletedTables.empty() || !newCurves.empty())
    {
      std::vector<TKBaselineTable> tables;
      for (const auto& [curve, t] : keptCurves)
        tables.push_back({next.Tables[t].Number, next.Tables[t].Name, curve->Points()});
      for (const TKStressCurve* curve : newCurves)
        tables.push_back({numberOfCurve.value(curve), curve->Name(), curve->Points()});
      std::sort(tables.begin(), tables.end(),
        [](const TKBaselineTable& a, const TKBaselineTable& b) { return a.Number < b.Number; });
      tablesAfter = std::move(tables);
    }

    session.Finish();
    session.WaitingForTurn = true;
    transaction->Commit();
    transaction.reset();
    // Committed: nothing from here on makes the save a failure. Should taking in what was
    // written fail, the baseline is dropped, and the next save compares everything with what
    // the database then holds, as the first save of a project does.
    try
    {
      // Only now do the soils and curves take their numbers, and the baseline what was written.
      for (auto it = soilOfMaterial.constBegin(); it != soilOfMaterial.constEnd(); ++it)
        if (it.value()->Id() != it.key())
          it.value()->SetId(it.key());
      for (auto it = newMaterialOf.constBegin(); it != newMaterialOf.constEnd(); ++it)
        const_cast<TKSoil*>(it.key())->SetId(it.value());
      for (auto it = numberOfCurve.constBegin(); it != numberOfCurve.constEnd(); ++it)
        const_cast<TKStressCurve*>(it.key())->SetId(it.value());
      if (FCommittedHook)
        FCommittedHook();
      if (writeSelection)
      {
        next.SelectionKnown = true;
        next.HasSelection = true;
        next.Selection = newSelection;
      }
      for (const auto& [key, number] : learnedNumbers.asKeyValueRange())
        next.Slot(int(key >> 32), int(quint32(key))).PV_NR = number;
      for (const TKWrittenValue& value : writtenValues)
        next.Slot(value.Material, value.Parameter).Value = value.Value;
      for (const TKWrittenValue& value : insertedValues)
        next.AddValue(0, value.Material, value.Parameter, value.Value);
      for (int number : deleted)
        next.RemoveMaterial(number);
      if (materialsAfter)
        next.Materials = std::move(*materialsAfter);
      else
      {
        // In place: the renamed by their places, then the deleted out and the added after.
        for (const auto& [place, soil] : renamed)
          next.Materials[place].second = soil->Name();
        if (!deleted.empty())
          std::erase_if(next.Materials, [&](const std::pair<int, QString>& material) {
            return std::binary_search(deleted.begin(), deleted.end(), material.first);
          });
        for (const TKSoil* soil : added)
          next.Materials.emplace_back(newMaterialOf.value(soil), soil->Name());
      }
      if (tablesAfter)
        next.Tables = std::move(*tablesAfter);
      next.Keys = std::move(keysAfter);
      next.SoilsKnown = true;
      next.TablesKnown = true;
      // Every soil now holds what the baseline holds, but those whose values were found equal
      // to another user's and so left unwritten.
      if (inPlace && !inPlace->ItemsChanged)
      {
        // The rest of the note stands: only the visited soils take their new revisions and names.
        TKSavedSoils& noted = next.Saved;
        for (size_t k = 0; k < valueSoils.size(); ++k)
        {
          const TKSoil* soil = valueSoils[k];
          TKSavedSoil& entry = noted.Soils[static_cast<size_t>(inPlace->Changed[k])];
          entry.Revision = unwrittenSoils.contains(soil) ? 0 : soil->Revision();
          entry.Name = soil->Name();
        }
        if (noted.Journal != 0 && soilList.ChangeJournal() == noted.Journal)
        {
          // The soils the journal named are noted now: a new journal names what changes next.
          std::vector<size_t> unsaved;
          for (int i : inPlace->Changed)
            if (noted.Soils[static_cast<size_t>(i)].Revision == 0)
              unsaved.push_back(static_cast<size_t>(i));
          noted.Unsaved = std::move(unsaved);
          noted.Journal = soilList.StartChangeJournal();
        }
        else
          StartNoteJournal(noted, soilList);
        if (noted.KeyPlan.empty())
          noted.KeyPlan = keys;
        // The parameter names are those the last save left: their properties stand too.
        return;
      }
      TKSavedSoils nowSaved = NewSavedNote(soilList, *definition);
      // Every name now has its number.
      nowSaved.KeyPlan = std::move(keys);
      for (TKKeyPlan& plan : nowSaved.KeyPlan)
        plan.New = false;
      for (int i = 0; i < soilList.Count(); ++i)
      {
        const TKSoil* soil = SoilAt(soilList, i);
        nowSaved.Soils.push_back(
          {soil->Identity(), unwrittenSoils.contains(soil) ? 0 : soil->Revision(), soil->Id(), soil->Name()});
      }
      CompleteOneToOneNote(nowSaved, next.Tables, soilList, curves, links);
      next.Saved = std::move(nowSaved);
      if (loadedBaseline)
        FBaseline = std::move(*loadedBaseline);
      SetParameterProperties(FBaseline.Keys);
    }
    catch (...)
    {
      FBaseline.Reset(FDatabaseFileName);
    }
  }
  catch (...)
  {
    LogAndRaise(FailedSaveText(session, transaction, [&](const std::exception& e) {
      return SaveFailureText(session.Operation, e, session.WaitingForTurn);
    }));
  }
}

void TKSoilDataModule::TakeSaveTurn(TKNativeTransaction& transaction, const TKSoilList& soilList,
  const TKStressCurveList& curves, std::optional<bool> givesNames)
{
  // The Access kind's write transaction holds the whole file already.
  if (FDatabaseKind != ctInterbase || (givesNames && !*givesNames))
    return;
  // Only a name the project did not hold when it was read can become a twin; saves that
  // change values only still run side by side. A name given in place is taken for a new one.
  const TKSoilDataBaseline& base = Baseline();
  bool newName = givesNames.has_value() || !base.SoilsKnown || !base.TablesKnown;
  if (!newName)
  {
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
  }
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

QString TKSoilDataModule::SaveFailureText(const QString& operation, const std::exception& e, bool waitingForTurn)
{
  const QString text = ExceptionMessage(e);
  const QString server = FDatabaseKind == ctInterbase ? FirebirdServerOf(FConnection->GetDatabaseName()) : QString();
  if (!server.isEmpty() && TakeFirebirdServerStopped(server))
  {
    FConnection->Disconnect();
    return ServerNoAnswerText(server, true);
  }
  switch (ClassifySaveFailure(text, FDatabaseKind == ctInterbase, waitingForTurn))
  {
    case TKSaveFailure::ConnectionLost:
      FConnection->Disconnect();
      return QStringLiteral("The connection to %1 was lost; nothing was saved.")
        .arg(server.isEmpty() ? QStringLiteral("the database") : QStringLiteral("the server ") + server);
    case TKSaveFailure::Clash:
      return ClashMessage(QStringLiteral("the project"));
    case TKSaveFailure::Busy:
      return QStringLiteral("Another user is saving the project just now. Nothing was saved; try again in a moment.");
    case TKSaveFailure::Other:
      break;
  }
  return operation + QStringLiteral(": ") + text;
}

TKSaveFailure ClassifySaveFailure(const QString& engineText, bool firebird, bool waitingForTurn)
{
  if (firebird && IsConnectionLostText(engineText))
    return TKSaveFailure::ConnectionLost;
  // A wait for another program's lock that ran out: while taking the turn, that program is
  // saving; after it, that program wrote (or holds) a row this save writes, on either engine
  // and whoever runs it.
  if (engineText == ProjectInUseText)
    return waitingForTurn ? TKSaveFailure::Busy : TKSaveFailure::Clash;
  // The engine's own words for a row another user deleted or changed meanwhile.
  for (const char* race : {"cannot update erased record", "update conflicts with concurrent update", "deadlock",
         "lock conflict on no wait transaction", "database is locked", "database table is locked"})
    if (engineText.contains(QLatin1String(race)))
      return TKSaveFailure::Clash;
  return TKSaveFailure::Other;
}

bool TKSoilDataModule::HasChangesToSave(const TKSoilList& soilList, const TKStressCurveList& curves,
  TSoilModuleSet selection)
{
  const TKSoilDataBaseline& baseline = Baseline();
  if (!baseline.SelectionKnown || !baseline.HasSelection || baseline.Selection != selection)
    return true;
  if (NothingToSave(soilList, curves))
    return false;
  // Touched since, yet perhaps back to what is stored: compared in full, as a save compares.
  const TKSoilDefinition* definition = soilList.SoilDefinition();
  if (!definition || !baseline.SoilsKnown || !baseline.TablesKnown ||
      static_cast<size_t>(curves.Count()) != baseline.Tables.size() ||
      static_cast<size_t>(soilList.Count()) != baseline.Materials.size())
    return true;
  // The stress tables in their order, each with its table's name and points.
  for (int i = 0; i < curves.Count(); ++i)
  {
    const TKStressCurve* curve = curves.GetCurve(i);
    const TKBaselineTable& table = baseline.Tables[static_cast<size_t>(i)];
    if (curve->Name() != table.Name || curve->Points() != table.Points)
      return true;
  }
  // Each soil on a material of its own, under that material's name, holding its stored values
  // and linked to the table it is stored linked to.
  bool keysMissing = false;
  const std::vector<TKKeyPlan> keys = PlanKeys(*definition, baseline.Keys, keysMissing);
  if (keysMissing)
    return true;
  const std::vector<TKHeldKey> held = HeldKeys(keys);
  const TKLinkNumbers links =
    LinkNumbersOf(curves, [&](int i) { return baseline.Tables[static_cast<size_t>(i)].Number; });
  QHash<int, const QString*> nameOf;
  for (const auto& [number, name] : baseline.Materials)
    nameOf.insert(number, &name);
  QSet<int> kept;
  for (int i = 0; i < soilList.Count(); ++i)
  {
    const TKSoil* soil = SoilAt(soilList, i);
    const QString* name = nameOf.value(soil->Id(), nullptr);
    if (!name || *name != soil->Name() || kept.contains(soil->Id()))
      return true;
    kept.insert(soil->Id());
    if (!HoldsStoredValues(*soil, baseline.MaterialValues(soil->Id()), held))
      return true;
    for (const TKKeyPlan& key : keys)
    {
      if (!key.Stress)
        continue;
      const TKBaselineValue* stored = baseline.Find(soil->Id(), key.Number);
      if (!stored || ValueChanged(key.Kind, stored->Value, links.Number(soil->StressTableName())))
        return true;
    }
  }
  return false;
}
