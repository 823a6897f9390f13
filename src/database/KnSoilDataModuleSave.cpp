// Saving the soils, stress tables and model selection: only what this user changed since the
// baseline, in one transaction on the engine's own API.
//
// A save works in three steps:
// - ChangeSetOf (KnSoilDataModuleChanges.cpp) works out the change set: every material
//   renamed, added or deleted, stress table changed, added or deleted, parameter name and value
//   to write, and the selection, from the list's tracked changes or by matching in full.
// - TKChangeWriter, below, writes the change set inside the save's transaction, every update
//   and delete guarded by what the baseline holds: a row another user changed since is a
//   clash, and the save rolls back whole. Checks of what is written come first.
// - Once the transaction commits, TakeInSavedChanges gives the soils and curves their numbers
//   and the baseline what was written; nothing there makes the save a failure.

#include "KnSoilDataModule.h"
#include "KnSoilDataModuleChangeSet.h"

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
#include <thread>
#include <utility>

namespace
{

// Column lengths of the schema, in characters.
constexpr int MaterialNameLength = 128;
constexpr int StressTableNameLength = 64;
constexpr int ParameterNameLength = 64;
// New values go this many rows to a statement (an INSERT with a row list of the Access kind,
// an EXECUTE BLOCK of Firebird, one round trip to a server): prepared once and run again, it
// was measured faster than blocks of 20 or 50, and than one statement of every row, whose text
// costs more to parse than the rows to write.
constexpr int ValueRowsPerStatement = 100;
// Numbers per IN list.
constexpr size_t InListChunk = 500;
// A cancelled wait for the save's turn whose end comes later than this after the cancel ended
// because the server was silent meanwhile, not because another save held the turn.
constexpr std::chrono::seconds LateCancelAnswer(1);

// The statements of the common one-item saves, kept prepared on the connection: a value's
// guarded update, and what deleting one material reads and deletes.
const QString GuardedValueUpdateText =
  QStringLiteral("UPDATE ParameterValues SET PV_VALUE = ? WHERE PV_NR = ? AND PV_VALUE = ?");
const QString DeletedNameText = QStringLiteral("SELECT MA_NR, MA_NAME FROM MATERIALS WHERE MA_NR = ?");
const QString DeletedValuesText = QStringLiteral("SELECT MA_NR, PN_NR, PV_VALUE FROM PARAMETERVALUES WHERE MA_NR = ?");
const QString DeleteValuesText = QStringLiteral("delete from parametervalues where ma_nr = ?");
const QString DeleteMaterialText = QStringLiteral("delete from materials where ma_nr = ?");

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

// What the user is told of a save whose commit went out and whose answer never came, from
// the moment that happened until the database told whether it was stored.
enum class TKUnknownSaveNews
{
  // The server fell silent, or the connection broke, while the commit was on its way.
  Unanswered,
  ConnectionLost,
  // Not found out yet: the server still holds the connection the commit went through.
  StillHeld,
  // Found out later.
  StoredAfterAll,
  NotStored,
  // Found out by a save that then stored the changes with its own.
  NotStoredSavedNow,
};

QString UnknownSaveText(TKUnknownSaveNews news, const QString& server)
{
  const QString notKnown =
    QStringLiteral("whether it was saved is not known yet. The next save finds out and says so.");
  switch (news)
  {
    case TKUnknownSaveNews::Unanswered:
      return QStringLiteral("The server %1 did not answer while the save was being committed; ").arg(server) + notKnown;
    case TKUnknownSaveNews::ConnectionLost:
      return QStringLiteral("The connection to %1 was lost while the save was being committed; ")
               .arg(server.isEmpty() ? QStringLiteral("the database") : QStringLiteral("the server ") + server) +
             notKnown;
    case TKUnknownSaveNews::StillHeld:
      return QStringLiteral("The server %1 still holds the connection of the earlier save whose outcome is not known, "
                            "so that is not known yet. Nothing was saved; try again in a moment.")
        .arg(server);
    case TKUnknownSaveNews::StoredAfterAll:
      return QStringLiteral("The earlier save whose outcome was not known was stored after all.");
    case TKUnknownSaveNews::NotStored:
      return QStringLiteral("The earlier save whose outcome was not known was not stored; its changes are still to be "
                            "saved.");
    case TKUnknownSaveNews::NotStoredSavedNow:
      return QStringLiteral("The earlier save whose outcome was not known was not stored; its changes were saved now, "
                            "with this save.");
  }
  return QString();
}

// NaN equals only NaN.
bool SameStoredValue(double a, double b)
{
  return (std::isnan(a) && std::isnan(b)) || a == b;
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

// A name as the table shows it: blanks at either end and ASCII case do not tell two apart.
QString NameKey(const QString& name)
{
  return UpperCaseAscii(TrimText(name));
}

// Two materials (What "materials") or stress tables that one save would leave with one name.
QString TwinsMessage(const char* what, const QString& first, const QString& second)
{
  return QStringLiteral("The %1 \"%2\" and \"%3\" would have the same name (names are not told apart by case or "
                        "by blanks at either end). Give one of them another name. Nothing was saved.")
    .arg(QLatin1String(what), Shown(first), Shown(second));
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

// The statements of one save, the statement hook told before every run. Statements of a fixed
// text are kept prepared on the connection (Prepared) across saves; those whose text carries data
// (lists of numbers) are prepared in the save's transaction and dropped with it.
class TKSaveSession
{
public:
  TKSaveSession(TKNativeTransaction& transaction, TKPreparedStatements& prepared, std::function<void(const QString&)> notify)
    : FTransaction(transaction), FPrepared(prepared), FNotify(std::move(notify))
  {
  }

  TKNativeStatement& Prepare(const QString& text)
  {
    TKNativeStatement& statement = FPrepared.Use(FTransaction, text);
    FTexts.insert(&statement, text);
    return statement;
  }
  TKNativeStatement& Run(TKNativeStatement& statement)
  {
    FNotify(FTexts.value(&statement));
    statement.Run();
    return statement;
  }
  // Drops the statements of this save's own, before the transaction ends.
  void Finish()
  {
    FTexts.clear();
    FOwn.clear();
  }
  // Prepares a text that carries data in this transaction, binds nothing, runs.
  TKNativeStatement& RunText(const QString& text)
  {
    auto found = FOwn.find(text);
    if (found == FOwn.end())
    {
      found = FOwn.emplace(text, FTransaction.Prepare(text)).first;
      if (OwnPrepared)
        ++*OwnPrepared;
      FTexts.insert(found->second.get(), text);
    }
    return Run(*found->second);
  }

  // The operation under way, named in the log when a statement fails.
  QString Operation = QStringLiteral("SaveSoils");
  // A lock met now is another save's: the save turn that save holds while it writes, or, at the
  // commit, what it holds there. Such a lock means "another user is saving", not a clash.
  bool WaitingOnOtherSaves = false;
  // Counts the statements prepared for this transaction alone.
  int* OwnPrepared = nullptr;

private:
  TKNativeTransaction& FTransaction;
  TKPreparedStatements& FPrepared;
  std::function<void(const QString&)> FNotify;
  std::map<QString, std::unique_ptr<TKNativeStatement>> FOwn;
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

// Writes value rows as they come, as many to a statement as ValueRowsPerStatement and the
// engine allow, each statement text built once: one for the full statements, one for the
// rest. Only one statement's rows are held at a time.
class TKValueRowWriter
{
public:
  TKValueRowWriter(TKSaveSession& session, bool access, int maxBoundValues)
    : FSession(session), FAccess(access),
      FPerStatement(static_cast<size_t>(std::min(std::max(1, maxBoundValues / 3), ValueRowsPerStatement)))
  {
    FRows.reserve(FPerStatement);
  }

  void Add(const TKWrittenValue& row)
  {
    FRows.push_back(row);
    if (FRows.size() == FPerStatement)
    {
      if (!FFull)
        FFull = &FSession.Prepare(ValueInsertText(FAccess, static_cast<int>(FPerStatement)));
      Run(*FFull);
    }
  }

  // Writes the rows still held.
  void Finish()
  {
    if (!FRows.empty())
      Run(FSession.Prepare(ValueInsertText(FAccess, static_cast<int>(FRows.size()))));
  }

private:
  void Run(TKNativeStatement& statement)
  {
    for (size_t i = 0; i < FRows.size(); ++i)
    {
      const int first = 3 * static_cast<int>(i);
      statement.BindInt(first, FRows[i].Material);
      statement.BindInt(first + 1, FRows[i].Parameter);
      statement.BindDouble(first + 2, FRows[i].Value);
    }
    FSession.Run(statement);
    FRows.clear();
  }

  TKSaveSession& FSession;
  const bool FAccess;
  const size_t FPerStatement;
  TKNativeStatement* FFull = nullptr;
  std::vector<TKWrittenValue> FRows;
};

// Called from a save's catch: ends the save's statements and rolls its transaction back, then
// gives what went wrong in the user's words (Explain words an engine's error); an error
// already in them passes on as it is. A file the engine could not put back as it was says
// when it will be.
QString FailedSaveText(TKSaveSession& session, std::unique_ptr<TKNativeTransaction>& transaction,
  const std::function<QString(const std::exception&)>& Explain)
{
  session.Finish();
  const bool putBack = !transaction || transaction->PutBack();
  transaction.reset();
  QString text;
  try
  {
    throw;
  }
  catch (const TKSaveRefusal& refusal)
  {
    text = refusal.Message;
  }
  catch (const EDataModuleError&)
  {
    throw;
  }
  catch (const std::exception& e)
  {
    text = Explain(e);
  }
  if (!putBack)
    text += QStringLiteral("\nThe project file could not be put back as it was just now; it will be repaired when "
                           "the project is next opened.");
  return text;
}


// Refuses a change set that the database cannot hold as it is: names longer than their
// columns, points and values that are not numbers, links to stress tables whose names a link
// cannot hold.
void CheckChangeSet(const TKChangeSet& changes, const TKStressCurveList& curves)
{
  const auto checkName = [](const QString& name, int length, const char* what) {
    if (CharacterCount(name) > length)
      throw TKSaveRefusal{QStringLiteral("The name of %1 \"%2\" is longer than %3 characters.")
                            .arg(QLatin1String(what), Shown(name))
                            .arg(length)};
  };
  for (const TKMaterialRename& rename : changes.Renamed)
    checkName(rename.Soil->Name(), MaterialNameLength, "material");
  for (const TKSoil* soil : changes.Added)
    checkName(soil->Name(), MaterialNameLength, "material");
  for (const TKStressCurve* curve : changes.NewTables)
    checkName(curve->Name(), StressTableNameLength, "stress table");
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
  for (const TKTableChange& change : changes.ChangedTables)
    checkPoints(*change.Curve);
  for (const TKStressCurve* curve : changes.NewTables)
    checkPoints(*curve);
  // The link of a soil to its stress table holds 25 characters: a longer table name cannot be
  // linked, and must not be stored as no table at all.
  for (const TKSoil* soil : changes.LinksCompared)
  {
    const QString link = soil->StressTableName();
    if (link.size() < SoilStressTableNameLength)
      continue;
    bool named = false;
    for (int c = 0; !named && c < curves.Count(); ++c)
      named = SameTextAscii(curves.GetCurve(c)->Name(), link);
    for (int c = 0; !named && c < curves.Count(); ++c)
    {
      const QString& name = curves.GetCurve(c)->Name();
      if (name.size() > SoilStressTableNameLength && name.startsWith(link, Qt::CaseInsensitive))
        throw TKSaveRefusal{QStringLiteral("Material \"%1\" uses stress table \"%2\", whose name is longer than the "
                                           "%3 characters a material can refer to. Give the stress table a shorter name.")
                              .arg(Shown(soil->Name()), Shown(name))
                              .arg(SoilStressTableNameLength)};
    }
  }
  // A new stress table must not share its name with another of the list; tables read with
  // one name are another program's doing and stay as they are.
  if (!changes.NewTables.empty())
  {
    const QSet<const TKStressCurve*> added(changes.NewTables.begin(), changes.NewTables.end());
    QHash<QString, const TKStressCurve*> byName;
    for (int c = 0; c < curves.Count(); ++c)
    {
      const TKStressCurve* curve = curves.GetCurve(c);
      const QString key = NameKey(curve->Name());
      const TKStressCurve* first = byName.value(key, nullptr);
      if (!first)
        byName.insert(key, curve);
      else if (added.contains(curve) || added.contains(first))
        throw TKSaveRefusal{TwinsMessage("stress tables", first->Name(), curve->Name())};
    }
  }
  for (const size_t key : changes.NewKeys)
    if (CharacterCount(changes.Keys[key].Key) > ParameterNameLength)
      throw TKSaveRefusal{QStringLiteral("The parameter name \"%1\" is longer than %2 characters.")
                            .arg(Shown(changes.Keys[key].Key))
                            .arg(ParameterNameLength)};
  // Only what is written must be a number: a value stored as it is stays as it is.
  const auto notANumber = [&changes](const TKSoil& soil, size_t key) {
    return TKSaveRefusal{
      QStringLiteral("The value of %1 is not a number.").arg(ValueText(soil.Name(), changes.Keys[key].Key))};
  };
  for (const std::vector<TKValueChange>* values : {&changes.Updates, &changes.MissingValueInserts, &changes.Inserts})
    for (const TKValueChange& change : *values)
      if (!change.NewTable && !std::isfinite(change.Value))
        throw notANumber(*change.Soil, change.Key);
  for (const TKSoil* soil : changes.NewMaterialSoils)
    for (const size_t key : changes.ValueKeys)
      if (!std::isfinite(changes.SoilValue(*soil, key)))
        throw notANumber(*soil, key);
}

// Writes a change set in the save's transaction: materials, stress tables, parameter names,
// then values. Each step first checks that what it replaces or deletes is still what the
// baseline holds, and that no other user took a name it gives.
class TKChangeWriter
{
public:
  TKChangeWriter(TKSaveSession& session, bool access, int maxBoundValues, const TKSoilDataBaseline& baseline,
    const TKChangeSet& changes)
    : FSession(session), FAccess(access), FMaxBoundValues(maxBoundValues), FBaseline(baseline), FChanges(changes)
  {
  }

  TKWrittenChanges Write()
  {
    if (FChanges.Selection)
    {
      FSession.Operation = QStringLiteral("WriteApplicationInfoModuleSelection");
      WriteSelection(FSession, FAccess, FBaseline, *FChanges.Selection);
    }
    FSession.Operation = QStringLiteral("SaveChanges");
    RenameMaterials();
    DeleteMaterials();
    AddMaterials();
    FSession.Operation = QStringLiteral("WriteTables");
    WriteTables();
    FSession.Operation = QStringLiteral("WriteKeys");
    WriteKeys();
    FSession.Operation = QStringLiteral("UpdateValues");
    CheckLinkedTables();
    UpdateValues();
    FSession.Operation = QStringLiteral("InsertValues");
    InsertValues();
    FSession.Operation = QStringLiteral("SaveSoils");
    return std::move(FWritten);
  }

private:
  // The name this user last read or saved for material Number; null when the material is new
  // since. Made only when a check asks for one: most saves never do.
  const QString* BaselineName(int number)
  {
    // A few look-ups pass along the materials; more make a hash of them once.
    if (FBaselineName.isEmpty() && ++FNameLookups <= 8)
    {
      const auto found = std::find_if(FBaseline.Materials.begin(), FBaseline.Materials.end(),
        [&](const std::pair<int, QString>& material) { return material.first == number; });
      return found == FBaseline.Materials.end() ? nullptr : &found->second;
    }
    if (FBaselineName.isEmpty())
      for (const auto& [material, name] : FBaseline.Materials)
        FBaselineName.insert(material, &name);
    return FBaselineName.value(number, nullptr);
  }
  QString NameOf(int number)
  {
    const QString* name = BaselineName(number);
    return name ? *name : QString();
  }
  // A name that another user has given material Number since the baseline is taken: renaming
  // or adding a material under it would leave two materials of one name. This save's own
  // renames are no other user's.
  bool NamedSince(int number, const QString& name)
  {
    const auto given = FGivenName.constFind(number);
    if (given != FGivenName.constEnd())
      return !SameTextAscii(*given, name);
    const QString* own = BaselineName(number);
    return !own || !SameTextAscii(*own, name);
  }

  // Whether this save deletes material Number.
  bool Deletes(int number) const
  {
    return std::binary_search(FChanges.Deleted.begin(), FChanges.Deleted.end(), number);
  }

  void RenameMaterials()
  {
    if (FChanges.Renamed.empty())
      return;
    QStringList names;
    // Two soils renamed to one name would leave twins.
    QHash<QString, const TKSoil*> renamedTo;
    QSet<int> renamed;
    for (const TKMaterialRename& rename : FChanges.Renamed)
    {
      names.append(rename.Soil->Name());
      const QString key = NameKey(rename.Soil->Name());
      if (const TKSoil* first = renamedTo.value(key, nullptr))
        throw TKSaveRefusal{TwinsMessage("materials", first->Name(), rename.Soil->Name())};
      renamedTo.insert(key, rename.Soil);
      renamed.insert(FBaseline.Materials[rename.Place].first);
    }
    QMultiHash<QString, std::pair<int, QString>> takenNames;
    // A material this user keeps under a name a soil is renamed to: twins, unless another
    // user's change since is the cause.
    std::optional<std::pair<QString, QString>> twins;
    TKNativeStatement& current = MaterialsPerhapsNamed(FSession, FAccess, names);
    while (current.Fetch())
    {
      const int number = current.ColumnInt(0);
      const QString name = TrimText(current.ColumnText(1));
      if (NamedSince(number, name))
        takenNames.insert(UpperCaseAscii(name), {number, name});
      else if (const TKSoil* soil = renamedTo.value(NameKey(name), nullptr);
               soil && !twins && !renamed.contains(number) && !Deletes(number))
        twins.emplace(name, soil->Name());
    }
    for (const TKMaterialRename& rename : FChanges.Renamed)
      for (const auto& [other, name] : takenNames.values(UpperCaseAscii(rename.Soil->Name())))
        if (other != FBaseline.Materials[rename.Place].first)
          throw TKSaveRefusal{ClashMessage(MaterialText(name))};
    if (twins)
      throw TKSaveRefusal{TwinsMessage("materials", twins->first, twins->second)};
    for (const TKMaterialRename& rename : FChanges.Renamed)
    {
      const auto& [number, was] = FBaseline.Materials[rename.Place];
      TKNativeStatement& update =
        FSession.Prepare(QStringLiteral("UPDATE Materials SET MA_NAME = ? WHERE MA_NR = ? AND TRIM(MA_NAME) = ?"));
      update.BindText(0, rename.Soil->Name());
      update.BindInt(1, number);
      update.BindText(2, was);
      FSession.Run(update);
      FGivenName.insert(number, rename.Soil->Name());
      if (update.RowsChanged() == 1)
        continue;
      TKNativeStatement& now = FSession.Prepare(QStringLiteral("SELECT MA_NAME FROM MATERIALS WHERE MA_NR = ?"));
      now.BindInt(0, number);
      FSession.Run(now);
      if (!now.Fetch() || TrimText(now.ColumnText(0)) != rename.Soil->Name())
        throw TKSaveRefusal{ClashMessage(MaterialText(was))};
    }
  }

  void DeleteMaterials()
  {
    const std::vector<int>& deleted = FChanges.Deleted;
    if (deleted.empty())
      return;
    QHash<int, QString> nameNow;
    QHash<int, int> valuesNow;
    // One material, the common case, through statements kept prepared; more in IN lists.
    const bool one = deleted.size() == 1;
    const auto select = [&](const QString& oneText, const QString& listText, size_t from) -> TKNativeStatement& {
      if (!one)
        return FSession.RunText(listText.arg(NumberList(deleted, from)));
      TKNativeStatement& statement = FSession.Prepare(oneText);
      statement.BindInt(0, deleted.front());
      return FSession.Run(statement);
    };
    for (size_t from = 0; from < deleted.size(); from += InListChunk)
    {
      TKNativeStatement& names =
        select(DeletedNameText, QStringLiteral("SELECT MA_NR, MA_NAME FROM MATERIALS WHERE MA_NR IN (%1)"), from);
      while (names.Fetch())
        nameNow.insert(names.ColumnInt(0), TrimText(names.ColumnText(1)));
      TKNativeStatement& values = select(DeletedValuesText,
        QStringLiteral("SELECT MA_NR, PN_NR, PV_VALUE FROM PARAMETERVALUES WHERE MA_NR IN (%1)"), from);
      while (values.Fetch())
      {
        const int material = values.ColumnInt(0);
        ++valuesNow[material];
        double value = 0.0;
        if (!values.TryDouble(2, value))
          value = std::nan("");
        const TKBaselineValue* stored = FBaseline.Find(material, values.ColumnInt(1));
        if (!stored || ValueChanged(ParameterKindGeneral, stored->Value, value))
          throw TKSaveRefusal{ClashMessage(MaterialText(NameOf(material)))};
      }
    }
    // Renamed or with other values since is a clash; gone already is what this user wants.
    for (int number : deleted)
      if (nameNow.contains(number) &&
          (nameNow.value(number) != NameOf(number) || valuesNow.value(number) != ValueCount(FBaseline, number)))
        throw TKSaveRefusal{ClashMessage(MaterialText(NameOf(number)))};
    // The values first, so no value is left without its material.
    if (one)
    {
      select(DeleteValuesText, QString(), 0);
      select(DeleteMaterialText, QString(), 0);
      return;
    }
    for (const QString& table : {QStringLiteral("parametervalues"), QStringLiteral("materials")})
      for (size_t from = 0; from < deleted.size(); from += InListChunk)
        FSession.RunText(QStringLiteral("delete from %1 where ma_nr in (%2)").arg(table, NumberList(deleted, from)));
  }

  void AddMaterials()
  {
    if (FChanges.Added.empty())
      return;
    // A material of the same name that another user added or renamed since is a clash; one
    // this user keeps, renamed or not, or two added under one name, are twins.
    QHash<QString, const TKSoil*> addedNames;
    QStringList names;
    for (const TKSoil* soil : FChanges.Added)
    {
      const QString key = NameKey(soil->Name());
      if (const TKSoil* first = addedNames.value(key, nullptr))
        throw TKSaveRefusal{TwinsMessage("materials", first->Name(), soil->Name())};
      addedNames.insert(key, soil);
      names.append(soil->Name());
    }
    std::optional<std::pair<QString, QString>> twins;
    TKNativeStatement& current = MaterialsPerhapsNamed(FSession, FAccess, names);
    while (current.Fetch())
    {
      const QString name = TrimText(current.ColumnText(1));
      const TKSoil* soil = addedNames.value(NameKey(name), nullptr);
      if (!soil)
        continue;
      if (NamedSince(current.ColumnInt(0), name))
        throw TKSaveRefusal{ClashMessage(MaterialText(name))};
      if (!twins)
        twins.emplace(name, soil->Name());
    }
    if (twins)
      throw TKSaveRefusal{TwinsMessage("materials", twins->first, twins->second)};
    TKNativeStatement& last = FSession.RunText(QStringLiteral("SELECT MAX(MA_INDEX) FROM MATERIALS"));
    int maxIndex = last.Fetch() && !last.IsNull(0) ? std::max(0, last.ColumnInt(0)) : 0;
    while (last.Fetch())
    {
    }
    TKNativeStatement& insert = FSession.Prepare(
      QStringLiteral("INSERT INTO MATERIALS (MA_NAME, MA_DESCR, MA_INDEX) VALUES (?, ?, ?) RETURNING MA_NR"));
    FWritten.NewMaterials.reserve(static_cast<qsizetype>(FChanges.Added.size()));
    for (const TKSoil* soil : FChanges.Added)
      FWritten.NewMaterials.insert(soil, InsertReturningNumber(insert, [&] {
        insert.BindText(0, soil->Name());
        insert.BindText(1, QString());
        insert.BindInt(2, ++maxIndex);
      }, "material"));
    // Values another program left under a number without its material would be taken over by
    // the new material given that number.
    const auto [lowest, highest] = std::minmax_element(FWritten.NewMaterials.cbegin(), FWritten.NewMaterials.cend());
    TKNativeStatement& held = FSession.RunText(
      QStringLiteral("SELECT DISTINCT MA_NR FROM PARAMETERVALUES WHERE MA_NR BETWEEN %1 AND %2").arg(*lowest).arg(*highest));
    std::optional<int> taken;
    QSet<int> ours;
    while (held.Fetch())
    {
      if (taken)
        continue;
      if (ours.isEmpty())
        for (const int number : std::as_const(FWritten.NewMaterials))
          ours.insert(number);
      if (ours.contains(held.ColumnInt(0)))
        taken = held.ColumnInt(0);
    }
    if (taken)
      throw TKSaveRefusal{QStringLiteral("The project holds values of material number %1, which does not exist; "
                                         "a material added now would take them over. Nothing was saved.")
                            .arg(*taken)};
  }

  // Runs an INSERT ... RETURNING with the values Bind binds: the number the engine gave.
  int InsertReturningNumber(TKNativeStatement& insert, const std::function<void()>& bind, const char* what)
  {
    bind();
    FSession.Run(insert);
    if (!insert.Fetch())
      throw EDatabaseError(QStringLiteral("The new %1 has no number").arg(QLatin1String(what)));
    const int number = insert.ColumnInt(0);
    while (insert.Fetch())
    {
    }
    return number;
  }

  // A table this user changes or deletes must still hold what was read; False when it is gone
  // and GoneIsFine.
  bool GuardTable(const TKBaselineTable& table, const QHash<int, QString>& tableNameNow, bool goneIsFine)
  {
    if (!tableNameNow.contains(table.Number))
    {
      if (goneIsFine)
        return false;
      throw TKSaveRefusal{ClashMessage(TableText(table.Name))};
    }
    TStressPointArray now;
    TKNativeStatement& points = FSession.Prepare(
      QStringLiteral("SELECT SV_VALNR, SV_SIGMA, SV_TDES, SV_TCHAR, SV_TMVAL FROM SIGMATAUVALUES WHERE ST_NR = ?"));
    points.BindInt(0, table.Number);
    FSession.Run(points);
    while (points.Fetch())
      ApplyPoint(now, table.Name, points.ColumnInt(0), PointOfRow(points, 1));
    if (tableNameNow.value(table.Number) != table.Name || now != table.Points)
      throw TKSaveRefusal{ClashMessage(TableText(table.Name))};
    return true;
  }

  void DeletePoints(int number)
  {
    TKNativeStatement& remove = FSession.Prepare(QStringLiteral("DELETE FROM SigmaTauValues WHERE ST_NR = ?"));
    remove.BindInt(0, number);
    FSession.Run(remove);
  }

  void WritePoints(int number, const TKStressCurve& curve)
  {
    FSession.Operation = QStringLiteral("WritePoints");
    TKNativeStatement& insert = FSession.Prepare(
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
      FSession.Run(insert);
    }
    FSession.Operation = QStringLiteral("WriteTables");
  }

  void WriteTables()
  {
    if (FChanges.ChangedTables.empty() && FChanges.DeletedTables.empty() && FChanges.NewTables.empty())
      return;
    QHash<int, QString> tableNameNow;
    TKNativeStatement& names = FSession.RunText(QStringLiteral("SELECT ST_NR, ST_NAME FROM SIGMATAUNAMES"));
    while (names.Fetch())
      tableNameNow.insert(names.ColumnInt(0), TrimText(names.ColumnText(1)));
    // A link to a table this save deletes that another user made since is a clash: the link
    // would name no table once both saves stand.
    const TKKeyPlan* stressKey = nullptr;
    for (const TKKeyPlan& key : FChanges.Keys)
      if (key.Stress && key.Number >= 0)
        stressKey = &key;
    for (const size_t t : FChanges.DeletedTables)
    {
      const TKBaselineTable& table = FBaseline.Tables[t];
      if (!GuardTable(table, tableNameNow, true))
        continue;
      if (stressKey)
      {
        TKNativeStatement& links =
          FSession.Prepare(QStringLiteral("SELECT MA_NR FROM PARAMETERVALUES WHERE PN_NR = ? AND PV_VALUE = ?"));
        links.BindInt(0, stressKey->Number);
        links.BindDouble(1, table.Number);
        FSession.Run(links);
        while (links.Fetch())
        {
          const TKBaselineValue* stored = FBaseline.Find(links.ColumnInt(0), stressKey->Number);
          if (!stored || stored->Value != table.Number)
            throw TKSaveRefusal{ClashMessage(TableText(table.Name))};
        }
      }
      DeletePoints(table.Number);
      TKNativeStatement& remove = FSession.Prepare(QStringLiteral("delete from SigmaTauNames WHERE ST_NR = ?"));
      remove.BindInt(0, table.Number);
      FSession.Run(remove);
    }
    for (const TKTableChange& change : FChanges.ChangedTables)
    {
      const TKBaselineTable& table = FBaseline.Tables[change.Table];
      GuardTable(table, tableNameNow, false);
      DeletePoints(table.Number);
      WritePoints(table.Number, *change.Curve);
    }
    if (FChanges.NewTables.empty())
      return;
    // A table of the same name that another user made since is a clash, not a twin.
    QSet<int> known;
    for (const TKBaselineTable& table : FBaseline.Tables)
      known.insert(table.Number);
    for (auto it = tableNameNow.constBegin(); it != tableNameNow.constEnd(); ++it)
      if (!known.contains(it.key()))
        for (const TKStressCurve* curve : FChanges.NewTables)
          if (SameTextAscii(curve->Name(), it.value()))
            throw TKSaveRefusal{ClashMessage(TableText(it.value()))};
    TKNativeStatement& insert =
      FSession.Prepare(QStringLiteral("INSERT INTO SigmaTauNames (ST_NAME) VALUES (?) RETURNING ST_NR"));
    for (const TKStressCurve* curve : FChanges.NewTables)
    {
      const int number = InsertReturningNumber(insert, [&] { insert.BindText(0, curve->Name()); }, "stress table");
      FWritten.NewTables.insert(curve, number);
      WritePoints(number, *curve);
    }
  }

  // Stores the new parameter names; every key of the same name shares the number.
  void WriteKeys()
  {
    FWritten.KeyNumbers.reserve(FChanges.Keys.size());
    for (const TKKeyPlan& key : FChanges.Keys)
      FWritten.KeyNumbers.push_back(key.Number);
    if (FChanges.NewKeys.empty())
      return;
    QHash<QString, int> numberOfName;
    TKNativeStatement& insert =
      FSession.Prepare(QStringLiteral("INSERT INTO ParameterNames (PN_NAME) VALUES (?) RETURNING PN_NR"));
    for (const size_t k : FChanges.NewKeys)
    {
      const QString& name = FChanges.Keys[k].Key;
      numberOfName.insert(UpperCaseAscii(name),
        InsertReturningNumber(insert, [&] { insert.BindText(0, name); }, "parameter name"));
    }
    for (size_t k = 0; k < FChanges.Keys.size(); ++k)
      if (FWritten.KeyNumbers[k] < 0)
        FWritten.KeyNumbers[k] = numberOfName.value(UpperCaseAscii(FChanges.Keys[k].Key), -1);
  }

  // The tables this save links to must still be there: another user may have deleted one
  // since. Firebird's row of each is taken, so that it cannot go before this save commits; the
  // Access kind's save holds the whole file already.
  void CheckLinkedTables()
  {
    std::set<int> linked;
    for (const std::vector<TKValueChange>* values : {&FChanges.Updates, &FChanges.Inserts, &FChanges.MissingValueInserts})
      for (const TKValueChange& change : *values)
      {
        const double value = FWritten.ValueOf(change);
        if (FChanges.Keys[change.Key].Stress && value != 0.0 && std::isfinite(value))
          linked.insert(static_cast<int>(value));
      }
    for (const int number : linked)
    {
      TKNativeStatement& take = FSession.Prepare(FAccess
          ? QStringLiteral("SELECT ST_NR FROM SIGMATAUNAMES WHERE ST_NR = ?")
          : QStringLiteral("UPDATE SIGMATAUNAMES SET ST_NR = ST_NR WHERE ST_NR = ?"));
      take.BindInt(0, number);
      FSession.Run(take);
      bool there = false;
      if (FAccess)
        while (take.Fetch())
          there = true;
      else
        there = take.RowsChanged() == 1;
      if (there)
        continue;
      QString name = QString::number(number);
      for (const TKBaselineTable& table : FBaseline.Tables)
        if (table.Number == number)
          name = table.Name;
      throw TKSaveRefusal{ClashMessage(TableText(name))};
    }
  }

  // Values this module inserted earlier learn their row numbers only when first changed.
  void LearnRowNumbers()
  {
    std::vector<int> unnumbered;
    for (const TKValueChange& update : FChanges.Updates)
      if (update.Old.PV_NR == 0 && (unnumbered.empty() || unnumbered.back() != update.Material))
        unnumbered.push_back(update.Material);
    std::sort(unnumbered.begin(), unnumbered.end());
    unnumbered.erase(std::unique(unnumbered.begin(), unnumbered.end()), unnumbered.end());
    for (size_t from = 0; from < unnumbered.size(); from += InListChunk)
    {
      TKNativeStatement& numbers = FSession.RunText(
        QStringLiteral("SELECT PV_NR, MA_NR, PN_NR FROM PARAMETERVALUES WHERE MA_NR IN (%1)")
          .arg(NumberList(unnumbered, from)));
      while (numbers.Fetch())
      {
        const TKBaselineValue* stored = FBaseline.Find(numbers.ColumnInt(1), numbers.ColumnInt(2));
        const quint64 key = ValueKey(numbers.ColumnInt(1), numbers.ColumnInt(2));
        if (stored && stored->PV_NR == 0 && !FWritten.LearnedNumbers.contains(key))
          FWritten.LearnedNumbers.insert(key, numbers.ColumnInt(0));
      }
    }
  }

  void UpdateValues()
  {
    LearnRowNumbers();
    for (const TKValueChange& update : FChanges.Updates)
    {
      const TKKeyPlan& key = FChanges.Keys[update.Key];
      const double value = FWritten.ValueOf(update);
      int row = update.Old.PV_NR;
      if (row == 0)
      {
        row = FWritten.LearnedNumbers.value(ValueKey(update.Material, key.Number), 0);
        if (row == 0)
          throw TKSaveRefusal{ClashMessage(ValueText(update.Soil->Name(), key.Key))};
      }
      // A null or not-a-number value equals nothing: its row is guarded by its number only.
      TKNativeStatement& statement = FSession.Prepare(update.Old.IsNull()
          ? QStringLiteral("UPDATE ParameterValues SET PV_VALUE = ? WHERE PV_NR = ?")
          : GuardedValueUpdateText);
      statement.BindDouble(0, value);
      statement.BindInt(1, row);
      if (!update.Old.IsNull())
        statement.BindDouble(2, update.Old.Value);
      FSession.Run(statement);
      if (statement.RowsChanged() == 1)
        continue;
      // Both users setting the same number is no clash.
      TKNativeStatement& now = FSession.Prepare(QStringLiteral("SELECT PV_VALUE FROM PARAMETERVALUES WHERE PV_NR = ?"));
      now.BindInt(0, row);
      FSession.Run(now);
      if (!now.Fetch() || now.IsNull(0) || !now.IsNumber(0) || ValueChanged(key.Kind, now.ColumnDouble(0), value))
        throw TKSaveRefusal{ClashMessage(ValueText(update.Soil->Name(), key.Key))};
    }
  }

  // A missing value of a material the save keeps must still be missing, and its material still there; one
  // another user stored since as this user has it is left as it is.
  void InsertValues()
  {
    std::vector<const TKValueChange*> inserts;
    inserts.reserve(FChanges.Inserts.size() + FChanges.MissingValueInserts.size());
    for (const TKValueChange& insert : FChanges.Inserts)
      inserts.push_back(&insert);
    if (!FChanges.MissingValueInserts.empty())
    {
      QSet<int> materialsNow;
      TKNativeStatement& materials = FSession.RunText(QStringLiteral("SELECT MA_NR FROM MATERIALS"));
      while (materials.Fetch())
        materialsNow.insert(materials.ColumnInt(0));
      QHash<quint64, double> valuesNow;
      std::set<int> numbers;
      for (const TKValueChange& insert : FChanges.MissingValueInserts)
        numbers.insert(FWritten.KeyNumbers[insert.Key]);
      TKNativeStatement& values =
        FSession.Prepare(QStringLiteral("SELECT MA_NR, PV_VALUE FROM PARAMETERVALUES WHERE PN_NR = ?"));
      for (const int number : numbers)
      {
        values.BindInt(0, number);
        FSession.Run(values);
        while (values.Fetch())
        {
          double value = 0.0;
          if (!values.TryDouble(1, value))
            value = std::nan("");
          valuesNow.insert(ValueKey(values.ColumnInt(0), number), value);
        }
      }
      for (const TKValueChange& insert : FChanges.MissingValueInserts)
      {
        const TKKeyPlan& key = FChanges.Keys[insert.Key];
        if (!materialsNow.contains(insert.Material))
          throw TKSaveRefusal{ClashMessage(MaterialText(insert.Soil->Name()))};
        const auto now = valuesNow.constFind(ValueKey(insert.Material, FWritten.KeyNumbers[insert.Key]));
        if (now == valuesNow.constEnd())
          inserts.push_back(&insert);
        else if (ValueChanged(key.Kind, *now, FWritten.ValueOf(insert)))
          throw TKSaveRefusal{ClashMessage(ValueText(insert.Soil->Name(), key.Key))};
        else
          FWritten.Unwritten.insert(insert.Soil);
      }
    }
    // New rows are numbered by the engine; the baseline learns a number when a later save
    // changes the value (a value of a new material is nobody else's yet). The rows of a new
    // material go together, its links with its values: the engine's index of values by material
    // is then added to at its end only, not all over again once the values are in.
    TKValueRowWriter rows(FSession, FAccess, FMaxBoundValues);
    FWritten.Inserted.reserve(inserts.size());
    const auto insert = [&](const TKValueChange& change) {
      FWritten.Inserted.push_back(
        {FWritten.MaterialOf(FChanges, change.Soil), FWritten.KeyNumbers[change.Key], FWritten.ValueOf(change)});
      rows.Add(FWritten.Inserted.back());
    };
    QHash<const TKSoil*, std::vector<const TKValueChange*>> ofNewMaterial;
    for (const TKValueChange* change : inserts)
      if (change->Material < 0)
        ofNewMaterial[change->Soil].push_back(change);
    for (const TKSoil* soil : FChanges.NewMaterialSoils)
    {
      const int material = FWritten.NewMaterials.value(soil, -1);
      for (const size_t key : FChanges.ValueKeys)
        rows.Add({material, FWritten.KeyNumbers[key], FChanges.SoilValue(*soil, key)});
      for (const TKValueChange* change : ofNewMaterial.take(soil))
        insert(*change);
    }
    for (const TKValueChange* change : inserts)
      if (change->Material >= 0 || ofNewMaterial.contains(change->Soil))
        insert(*change);
    rows.Finish();
  }

  TKSaveSession& FSession;
  const bool FAccess;
  const int FMaxBoundValues;
  const TKSoilDataBaseline& FBaseline;
  const TKChangeSet& FChanges;
  TKWrittenChanges FWritten;
  QHash<int, const QString*> FBaselineName;
  int FNameLookups = 0;
  QHash<int, QString> FGivenName;
};

} // namespace

void TKSoilDataModule::SaveSoils(TKSoilList& soilList, TSoilModuleSet selection)
{
  SaveSoils(soilList, GlobalStressCurveList(), selection);
}

void TKSoilDataModule::SaveSoils(TKSoilList& soilList, TKStressCurveList& curves, TSoilModuleSet selection)
{
  InitSQLConnection();
  SaveChanges(soilList, curves, selection);
  // A project that holds a save is the user's: it is never dropped as unfinished.
  FUnsavedServerProject.clear();
}

void TKSoilDataModule::WriteApplicationInfoModuleSelection(TSoilModuleSet selection)
{
  InitSQLConnection();
  if (SelectionToWrite(Baseline(), selection))
    SaveSelection(selection, QStringLiteral("WriteApplicationInfoModuleSelection"));
  FUnsavedServerProject.clear();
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

int TKSoilDataModule::StatementsPrepared() const
{
  return FPreparedStatements->PrepareCount() + FOwnStatementsPrepared;
}

void TKSoilDataModule::PrepareCommonSaveStatements(TKNativeTransaction& transaction)
{
  // A Firebird statement kept prepared holds its tables: another program could not change
  // their definition (as an update does) while this one merely has the project open. Its
  // first save costs about what the engine's own first write does anyway.
  if (FDatabaseKind != ctAccess)
    return;
  try
  {
    for (const QString& text :
      {GuardedValueUpdateText, DeletedNameText, DeletedValuesText, DeleteValuesText, DeleteMaterialText})
      FPreparedStatements->Use(transaction, text);
  }
  catch (const std::exception&)
  {
  }
}

void TKSoilDataModule::SaveSelection(TSoilModuleSet selection, const QString& operation)
{
  std::unique_ptr<TKNativeTransaction> transaction = StartSaveTransaction(operation);
  TKSaveSession session(*transaction, *FPreparedStatements, [this](const QString& text) { RunStatementText(text); });
  session.Operation = operation;
  TKSoilDataBaseline& baseline = Baseline();
  bool committing = false;
  qint64 attachment = 0;
  try
  {
    attachment = SaveAttachment();
    WriteSelection(session, FDatabaseKind == ctAccess, baseline, selection);
    session.Finish();
    session.WaitingOnOtherSaves = true;
    committing = true;
    if (FCommitHook)
      FCommitHook();
    transaction->Commit();
  }
  catch (...)
  {
    LogAndRaise(FailedSaveText(session, transaction, [&](const std::exception& e) {
      bool unknown = false;
      const QString text =
        SaveFailureText(session.Operation, e, session.WaitingOnOtherSaves, committing ? &unknown : nullptr);
      if (unknown)
      {
        TKChangeSet changes;
        changes.Selection = selection;
        KeepUnknownSave(changes, TKWrittenChanges(), nullptr, baseline, attachment);
      }
      return text;
    }));
  }
  transaction.reset();
  baseline.SelectionKnown = true;
  baseline.HasSelection = true;
  baseline.Selection = selection;
}

void TKSoilDataModule::TrimSoilNames(TKSoilList& soilList)
{
  // A name is what the table shows: blanks at either end are no part of it, and two names
  // that differ only there are one. Trimmed here, every way a name comes in is stored trimmed.
  // While the list's journal runs, only the soils it names can have a new name.
  const auto trimName = [](const TKObject* item) {
    // The journal names items, not places: finding each in the list would be a pass per soil.
    TKObject& soil = *const_cast<TKObject*>(item);
    const QString& name = soil.Name();
    if (!name.isEmpty() && (name.front().unicode() <= 0x20 || name.back().unicode() <= 0x20))
      soil.SetName(TrimText(name));
  };
  const std::optional<TKJournalledSoils> journalled =
    SavedStateApplies(Baseline().Saved, soilList) ? JournalledSoils(Baseline().Saved, soilList) : std::nullopt;
  if (!journalled)
  {
    for (int i = 0; i < soilList.Count(); ++i)
      trimName(soilList.GetItem(i));
    return;
  }
  for (const auto& [entry, item] : journalled->Noted)
    trimName(item);
  for (const TKObject* item : journalled->New)
    trimName(item);
}

void TKSoilDataModule::SaveChanges(TKSoilList& soilList, TKStressCurveList& curves,
  std::optional<TSoilModuleSet> selection)
{
  if (!soilList.SoilDefinition())
    throw EDatabaseError(QStringLiteral("SaveSoils: SoilDefinition not defined for soillist"));
  // A save whose outcome is not known is found out first: what this one writes depends on it.
  const std::optional<bool> earlierStored = FindOutUnknownSave(soilList, curves);
  TrimSoilNames(soilList);
  // Worked out before the transaction when the baseline tells everything; a change set that
  // writes nothing needs none.
  std::optional<TKChangeSet> changes = ChangeSetOf(Baseline(), soilList, curves, selection);
  if (changes && changes->Empty())
  {
    // Soils compared and found as stored are noted so; a failure there only drops the baseline.
    if (!changes->Tracked || !changes->Compared.empty())
    {
      try
      {
        TakeInSavedChanges(*changes, TKWrittenChanges(), nullptr, Baseline(), soilList, curves);
      }
      catch (...)
      {
        FBaseline.Reset(FDatabaseFileName);
      }
    }
    return;
  }
  std::unique_ptr<TKNativeTransaction> transaction = StartSaveTransaction(QStringLiteral("SaveSoils"));
  // The baseline learns what was written only once it is committed, so a failed save leaves
  // it as it was. Parts never read are loaded into a copy of their own.
  std::optional<TKSoilDataBaseline> loadedBaseline;
  if (!Baseline().SoilsKnown || !Baseline().TablesKnown)
    loadedBaseline.emplace(Baseline());
  TKSoilDataBaseline& next = loadedBaseline ? *loadedBaseline : Baseline();
  TKSaveSession session(*transaction, *FPreparedStatements, [this](const QString& text) { RunStatementText(text); });
  session.OwnPrepared = &FOwnStatementsPrepared;
  // The parameter names stored now, when the baseline lacks one of the definition's.
  std::optional<std::vector<std::pair<int, QString>>> keysNow;
  TKWrittenChanges written;
  // Once the commit is on its way, a failure leaves unknown whether it was stored.
  bool committing = false;
  qint64 attachment = 0;
  try
  {
    attachment = SaveAttachment();
    session.WaitingOnOtherSaves = true;
    TakeSaveTurn(*transaction, !changes || changes->GivesNames());
    session.WaitingOnOtherSaves = false;
    // Parts never read from this database are what it holds now.
    session.Operation = QStringLiteral("ReadMaterials");
    if (!next.SoilsKnown)
      LoadSoilsBaseline(*transaction, next);
    session.Operation = QStringLiteral("ReadStressCurves");
    if (!next.TablesKnown)
      LoadTablesBaseline(*transaction, next);
    if (!changes)
      changes = ChangeSetOf(next, soilList, curves, selection);
    if (!changes)
    {
      // Another user may have stored a missing name since.
      session.Operation = QStringLiteral("WriteKeys");
      keysNow.emplace();
      TKNativeStatement& read = session.RunText(QStringLiteral("SELECT PN_NR, PN_NAME FROM PARAMETERNAMES"));
      while (read.Fetch())
        keysNow->emplace_back(read.ColumnInt(0), TrimText(read.ColumnText(1)));
      changes = ChangeSetOf(next, soilList, curves, selection, &*keysNow);
    }
    session.Operation = QStringLiteral("SaveChanges");
    CheckChangeSet(*changes, curves);
    written = TKChangeWriter(session, FDatabaseKind == ctAccess, transaction->MaxBoundValues(), next, *changes).Write();
    session.Finish();
    session.WaitingOnOtherSaves = true;
    committing = true;
    if (FCommitHook)
      FCommitHook();
    transaction->Commit();
    transaction.reset();
  }
  catch (...)
  {
    LogAndRaise(FailedSaveText(session, transaction, [&](const std::exception& e) {
      bool unknown = false;
      const QString text =
        SaveFailureText(session.Operation, e, session.WaitingOnOtherSaves, committing ? &unknown : nullptr);
      if (unknown)
        KeepUnknownSave(*changes, written, keysNow ? &*keysNow : nullptr, next, attachment);
      return text;
    }));
  }
  if (earlierStored == false)
    FSaveNotice = UnknownSaveText(TKUnknownSaveNews::NotStoredSavedNow, QString());
  // Committed: nothing from here on makes the save a failure. Should taking in what was
  // written fail, the baseline is dropped, and the next save compares everything with what
  // the database then holds, as the first save of a project does.
  try
  {
    if (FCommittedHook)
      FCommittedHook();
    TakeInSavedChanges(*changes, written, keysNow ? &*keysNow : nullptr, next, soilList, curves);
    if (loadedBaseline)
      FBaseline = std::move(*loadedBaseline);
  }
  catch (...)
  {
    FBaseline.Reset(FDatabaseFileName);
  }
}

void TKSoilDataModule::TakeInSavedChanges(const TKChangeSet& changes, const TKWrittenChanges& written,
  const std::vector<std::pair<int, QString>>* keysNow, TKSoilDataBaseline& next, TKSoilList& soilList,
  TKStressCurveList& curves)
{
  // Only now do the soils and curves take their numbers, found by their places in the lists
  // (which stand as they stood while the save ran).
  for (const auto& [place, number] : changes.Renumbered)
    soilList.GetSoil(place)->SetId(number);
  for (size_t k = 0; k < changes.Added.size(); ++k)
    soilList.GetSoil(changes.AddedAt[k])->SetId(written.NewMaterials.value(changes.Added[k]));
  for (size_t k = 0; k < changes.NewTables.size(); ++k)
    curves.GetCurve(changes.NewTablesAt[k])->SetId(written.NewTables.value(changes.NewTables[k]));
  // The table each curve stands for, for the links of a note made anew.
  QHash<const TKStressCurve*, int> numberOfCurve = written.NewTables;
  for (const TKTableChange& matched : changes.MatchedTables)
    numberOfCurve.insert(matched.Curve, next.Tables[matched.Table].Number);
  TakeInWrittenRows(changes, written, keysNow, next);
  NoteSavedSoils(changes, written, numberOfCurve, next, soilList, curves);
}

void TKSoilDataModule::TakeInWrittenRows(const TKChangeSet& changes, const TKWrittenChanges& written,
  const std::vector<std::pair<int, QString>>* keysNow, TKSoilDataBaseline& next)
{
  if (changes.Selection)
  {
    next.SelectionKnown = true;
    next.HasSelection = true;
    next.Selection = *changes.Selection;
  }
  for (const auto& [key, number] : written.LearnedNumbers.asKeyValueRange())
    next.Slot(int(key >> 32), int(quint32(key))).PV_NR = number;
  for (const TKValueChange& update : changes.Updates)
    next.Slot(update.Material, written.KeyNumbers[update.Key]).Value = written.ValueOf(update);
  if (!changes.NewMaterialSoils.empty())
  {
    int parameterSlots = 0;
    for (const size_t key : changes.ValueKeys)
      parameterSlots = std::max(parameterSlots, written.KeyNumbers[key] + 1);
    next.ReserveValues(changes.NewMaterialSoils.size(), static_cast<size_t>(parameterSlots));
  }
  for (const TKSoil* soil : changes.NewMaterialSoils)
  {
    const int material = written.NewMaterials.value(soil);
    for (const size_t key : changes.ValueKeys)
      next.AddValue(0, material, written.KeyNumbers[key], changes.SoilValue(*soil, key));
  }
  for (const TKWrittenValue& value : written.Inserted)
    next.AddValue(0, value.Material, value.Parameter, value.Value);
  // The materials: the renamed by their places, the deleted out and the added after.
  for (const TKMaterialRename& rename : changes.Renamed)
    next.Materials[rename.Place].second = rename.Soil->Name();
  for (const int number : changes.Deleted)
    next.RemoveMaterial(number);
  if (!changes.Deleted.empty())
    std::erase_if(next.Materials, [&](const std::pair<int, QString>& material) {
      return std::binary_search(changes.Deleted.begin(), changes.Deleted.end(), material.first);
    });
  for (const TKSoil* soil : changes.Added)
    next.Materials.emplace_back(written.NewMaterials.value(soil), soil->Name());
  if (!changes.ChangedTables.empty() || !changes.DeletedTables.empty() || !changes.NewTables.empty())
  {
    std::vector<TKBaselineTable> tables;
    for (const TKTableChange& matched : changes.MatchedTables)
      tables.push_back({next.Tables[matched.Table].Number, next.Tables[matched.Table].Name, matched.Curve->Points()});
    for (const TKStressCurve* curve : changes.NewTables)
      tables.push_back({written.NewTables.value(curve), curve->Name(), curve->Points()});
    std::sort(tables.begin(), tables.end(),
      [](const TKBaselineTable& a, const TKBaselineTable& b) { return a.Number < b.Number; });
    next.Tables = std::move(tables);
  }
  if (keysNow)
    next.Keys = *keysNow;
  for (const size_t k : changes.NewKeys)
    next.Keys.emplace_back(written.KeyNumbers[k], changes.Keys[k].Key);
  next.SoilsKnown = true;
  next.TablesKnown = true;
}

void TKSoilDataModule::NoteSavedSoils(const TKChangeSet& changes, const TKWrittenChanges& written,
  const QHash<const TKStressCurve*, int>& numberOfCurve, TKSoilDataBaseline& next, TKSoilList& soilList,
  const TKStressCurveList& curves)
{
  // Every soil now holds what the baseline holds, but those whose values were found equal to
  // another user's and so left unwritten.
  const auto revisionOf = [&](const TKSoil* soil) { return written.Unwritten.contains(soil) ? 0 : soil->Revision(); };
  TKSavedSoils& noted = next.Saved;
  // Tracked while the journal runs: the rest of the note stands, and only the soils compared,
  // come or gone are noted anew; a note mostly of gone soils is made anew.
  if (changes.Tracked && noted.Journal != 0 && soilList.ChangeJournal() == noted.Journal &&
      noted.GoneCount + changes.NotedGone.size() <= std::max<size_t>(64, noted.Soils.size() / 2))
  {
    for (const size_t entry : changes.NotedGone)
    {
      const auto found = noted.EntryOf.find(noted.Items[entry]);
      if (found != noted.EntryOf.end() && found->second == entry)
        noted.EntryOf.erase(found);
      noted.Soils[entry] = TKSavedSoil();
      noted.Items[entry] = nullptr;
      ++noted.GoneCount;
    }
    std::vector<size_t> unsaved;
    for (size_t k = 0; k < changes.Compared.size(); ++k)
    {
      const TKSoil* soil = changes.Compared[k];
      size_t entry = changes.NotedAt[k];
      if (entry == TKSavedSoils::NoEntry)
      {
        entry = noted.Soils.size();
        noted.Soils.push_back({soil->Identity(), 0, soil->Id(), soil->Name()});
        noted.Items.push_back(soil);
        noted.EntryOf[soil] = entry;
      }
      noted.Soils[entry].Revision = revisionOf(soil);
      noted.Soils[entry].Name = soil->Name();
      if (noted.Soils[entry].Revision == 0)
        unsaved.push_back(entry);
    }
    // The soils the journal named are noted now: a new journal names what changes next.
    noted.Unsaved = std::move(unsaved);
    noted.Journal = soilList.StartChangeJournal();
    if (noted.KeyPlan.empty())
      noted.KeyPlan = changes.Keys;
    // The parameter names are those the last save left: their properties stand too.
    return;
  }
  TKSavedSoils nowSaved = NewSavedNote(soilList, *soilList.SoilDefinition());
  // Every name now has its number.
  nowSaved.KeyPlan = changes.Keys;
  for (size_t k = 0; k < nowSaved.KeyPlan.size() && k < written.KeyNumbers.size(); ++k)
    nowSaved.KeyPlan[k].Number = written.KeyNumbers[k];
  for (int i = 0; i < soilList.Count(); ++i)
  {
    const TKSoil* soil = soilList.GetSoil(i);
    nowSaved.Soils.push_back({soil->Identity(), revisionOf(soil), soil->Id(), soil->Name()});
  }
  TKLinkNumbers links = changes.Tracked ? noted.Links : LinkNumbersOf(curves, [&](int i) {
    return numberOfCurve.value(curves.GetCurve(i), 0);
  });
  CompleteOneToOneNote(nowSaved, next.Tables, soilList, curves, std::move(links));
  next.Saved = std::move(nowSaved);
  if (!changes.Tracked)
    SetParameterProperties(next.Keys);
}

void TKSoilDataModule::TakeSaveTurn(TKNativeTransaction& transaction, bool givesNames)
{
  // The Access kind's write transaction holds the whole file already. Only a name can become
  // a twin; saves that change values only still run side by side.
  if (FDatabaseKind != ctInterbase || !givesNames)
    return;
  // Not shown to the statement hook: it writes nothing. Kept prepared, as the save's own
  // statements are once used.
  TKNativeStatement& lock = FPreparedStatements->Use(
    transaction,
    QStringLiteral("UPDATE DBINFO SET DI_DBVERSION = DI_DBVERSION WHERE DI_NR = (SELECT MIN(DI_NR) FROM DBINFO)"));
  // A save that ends while this one waits makes the wait fail as a conflict; the row is then
  // free, and taking it again succeeds. Only a wait that ran out is given up. The engine counts
  // its lock wait in whole seconds and may end it a little early, and a wait taken up again
  // would last a whole lock time-out more: the deadline ends the wait itself.
  const std::chrono::milliseconds lockWait(FConnection->LockTimeout());
  auto deadline = std::chrono::steady_clock::now() + lockWait;
  bool waitedAgain = false;
  const QSqlDatabase db = FConnection->EngineDatabase(ctInterbase);
  for (;;)
  {
    TKFirebirdDeadline limit(db, deadline);
    try
    {
      lock.Run();
      limit.Finish();
      return;
    }
    catch (const EDatabaseError& e)
    {
      if (limit.Finish())
      {
        // A server that answers ends the cancelled wait at once. One whose answer came late
        // was silent meanwhile, and the turn may well be free: it is waited for once more.
        const auto now = std::chrono::steady_clock::now();
        if (now - deadline < LateCancelAnswer || waitedAgain)
          throw EDatabaseError(ProjectInUseText);
        waitedAgain = true;
        deadline = now + lockWait;
        continue;
      }
      if (e.Message() != ProjectInUseText || std::chrono::steady_clock::now() >= deadline)
        throw;
    }
  }
}

qint64 TKSoilDataModule::SaveAttachment()
{
  if (FDatabaseKind != ctInterbase || FirebirdServerOf(FConnection->GetDatabaseName()).isEmpty())
    return 0;
  return FirebirdAttachmentId(FConnection->EngineDatabase(ctInterbase));
}

void TKSoilDataModule::KeepUnknownSave(const TKChangeSet& changes, const TKWrittenChanges& written,
  const std::vector<std::pair<int, QString>>* keysNow, const TKSoilDataBaseline& next, qint64 attachment)
{
  // Two saves of unknown outcome (a save of the selection alone does not find out first)
  // cannot be told apart: the next save compares everything with what the database then holds.
  if (FUnknownSave)
  {
    FUnknownSave.reset();
    FBaseline.Reset(FDatabaseFileName);
    return;
  }
  auto unknown = std::make_unique<TKUnknownSave>();
  unknown->DatabaseName = FDatabaseFileName;
  unknown->Attachment = attachment;
  unknown->IfStored = next;
  if (changes.Baseline)
    TakeInWrittenRows(changes, written, keysNow, unknown->IfStored);
  else if (changes.Selection)
  {
    // A save of the selection alone, whatever the baseline knows of the rest.
    unknown->IfStored.SelectionKnown = true;
    unknown->IfStored.HasSelection = true;
    unknown->IfStored.Selection = *changes.Selection;
  }
  unknown->IfStored.Saved = TKSavedSoils();
  for (auto it = changes.SoilOfMaterial.constBegin(); it != changes.SoilOfMaterial.constEnd(); ++it)
    unknown->SoilNumbers.insert(it.value()->Identity(), it.key());
  for (auto it = written.NewMaterials.constBegin(); it != written.NewMaterials.constEnd(); ++it)
  {
    unknown->SoilNumbers.insert(it.key()->Identity(), it.value());
    unknown->NewMaterials.push_back(it.value());
  }
  for (auto it = written.NewTables.constBegin(); it != written.NewTables.constEnd(); ++it)
  {
    unknown->CurveNumbers.insert(it.key()->Identity(), it.value());
    unknown->NewTables.push_back(it.value());
  }
  for (const TKMaterialRename& rename : changes.Renamed)
    unknown->Renamed.emplace_back(next.Materials[rename.Place].first, rename.Soil->Name());
  unknown->Deleted = changes.Deleted;
  for (const TKValueChange& update : changes.Updates)
    unknown->Values.push_back({update.Material, written.KeyNumbers[update.Key], written.ValueOf(update)});
  // The values read from the soils of new materials are not among them: those materials
  // tell.
  unknown->Values.insert(unknown->Values.end(), written.Inserted.begin(), written.Inserted.end());
  for (const TKTableChange& changed : changes.ChangedTables)
    unknown->ChangedTables.push_back(
      {next.Tables[changed.Table].Number, next.Tables[changed.Table].Name, changed.Curve->Points()});
  for (const size_t place : changes.DeletedTables)
    unknown->DeletedTables.push_back(next.Tables[place].Number);
  unknown->Selection = changes.Selection;
  FUnknownSave = std::move(unknown);
}

std::optional<bool> TKSoilDataModule::FindOutUnknownSave(TKSoilList& soilList, TKStressCurveList& curves)
{
  if (!FUnknownSave)
    return std::nullopt;
  if (FUnknownSave->DatabaseName != FDatabaseFileName)
  {
    FUnknownSave.reset();
    return std::nullopt;
  }
  const TKUnknownSave& unknown = *FUnknownSave;
  TKSoilDataBaseline now;
  std::optional<TSoilModuleSet> selectionNow;
  try
  {
    // While the server holds the connection the commit went through, the commit may still come
    // in: the server ends that connection as soon as it reads on, which is waited for a moment.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FConnection->LockTimeout());
    for (bool held = unknown.Attachment != 0; held;)
    {
      const std::unique_ptr<TKNativeTransaction> look = StartNativeTransaction(false);
      auto attachments = look->Prepare(
        QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = %1").arg(unknown.Attachment));
      attachments->Run();
      held = attachments->Fetch() && attachments->ColumnInt(0) > 0;
      if (held && std::chrono::steady_clock::now() >= deadline)
        LogAndRaise(UnknownSaveText(TKUnknownSaveNews::StillHeld, FirebirdServerOf(FConnection->GetDatabaseName())));
      if (held)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Read after that connection ended: what its commit did is in what is read.
    const std::unique_ptr<TKNativeTransaction> read = StartNativeTransaction(false);
    LoadSoilsBaseline(*read, now);
    LoadTablesBaseline(*read, now);
    TSoilModuleSet selection = 0;
    if (unknown.Selection && ReadSelection(*read, selection))
      selectionNow = selection;
  }
  catch (const EDataModuleError&)
  {
    throw;
  }
  catch (const std::exception& e)
  {
    // Not read: this save stops here, and the earlier one stays unknown.
    LogAndRaise(SaveFailureText(QStringLiteral("SaveSoils"), e));
  }
  const auto material = [&now](int number) {
    return std::find_if(now.Materials.begin(), now.Materials.end(),
      [number](const std::pair<int, QString>& m) { return m.first == number; });
  };
  const auto table = [&now](int number) {
    return std::find_if(now.Tables.begin(), now.Tables.end(),
      [number](const TKBaselineTable& t) { return t.Number == number; });
  };
  bool stored = false;
  for (const int number : unknown.NewMaterials)
    stored = stored || material(number) != now.Materials.end();
  for (const int number : unknown.NewTables)
    stored = stored || table(number) != now.Tables.end();
  if (unknown.NewMaterials.empty() && unknown.NewTables.empty())
  {
    for (const auto& [number, name] : unknown.Renamed)
      stored = stored || (material(number) != now.Materials.end() && material(number)->second == name);
    for (const int number : unknown.Deleted)
      stored = stored || material(number) == now.Materials.end();
    for (const TKWrittenValue& value : unknown.Values)
    {
      const TKMaterialValues* values = now.MaterialValues(value.Material);
      const TKBaselineValue* found = values ? values->Find(value.Parameter) : nullptr;
      stored = stored || (found && SameStoredValue(found->Value, value.Value));
    }
    for (const TKBaselineTable& changed : unknown.ChangedTables)
      stored = stored || (table(changed.Number) != now.Tables.end() && table(changed.Number)->Points == changed.Points);
    for (const int number : unknown.DeletedTables)
      stored = stored || table(number) == now.Tables.end();
    stored = stored || (unknown.Selection && selectionNow == unknown.Selection);
  }
  if (stored)
  {
    // As a committed save is taken in: the soils and curves still in the lists take their
    // numbers, the baseline what was written. Soils changed since are compared anew.
    for (int i = 0; i < soilList.Count(); ++i)
    {
      TKSoil* soil = soilList.GetSoil(i);
      const auto number = unknown.SoilNumbers.constFind(soil->Identity());
      if (number != unknown.SoilNumbers.constEnd() && soil->Id() != *number)
        soil->SetId(*number);
    }
    for (int i = 0; i < curves.Count(); ++i)
    {
      TKStressCurve* curve = curves.GetCurve(i);
      const auto number = unknown.CurveNumbers.constFind(curve->Identity());
      if (number != unknown.CurveNumbers.constEnd() && curve->Id() != *number)
        curve->SetId(*number);
    }
    FBaseline = std::move(FUnknownSave->IfStored);
    SetParameterProperties(FBaseline.Keys);
  }
  FUnknownSave.reset();
  FSaveNotice = UnknownSaveText(stored ? TKUnknownSaveNews::StoredAfterAll : TKUnknownSaveNews::NotStored, QString());
  return stored;
}

void TKSoilDataModule::SettleUnknownSave(TKSoilList& soilList, TKStressCurveList& curves)
{
  InitSQLConnection();
  FindOutUnknownSave(soilList, curves);
}

QString TKSoilDataModule::TakeSaveNotice()
{
  return std::exchange(FSaveNotice, QString());
}

QString TKSoilDataModule::SaveFailureText(const QString& operation, const std::exception& e, bool waitingOnOtherSaves,
  bool* outcomeUnknown)
{
  const QString text = ExceptionMessage(e);
  const QString server = FDatabaseKind == ctInterbase ? FirebirdServerOf(FConnection->GetDatabaseName()) : QString();
  if (!server.isEmpty() && TakeFirebirdServerStopped(server))
  {
    Disconnect();
    if (outcomeUnknown)
    {
      *outcomeUnknown = true;
      return UnknownSaveText(TKUnknownSaveNews::Unanswered, server);
    }
    return ServerNoAnswerText(server, true);
  }
  switch (ClassifySaveFailure(text, FDatabaseKind == ctInterbase, waitingOnOtherSaves))
  {
    case TKSaveFailure::ConnectionLost:
      Disconnect();
      if (outcomeUnknown)
      {
        *outcomeUnknown = true;
        return UnknownSaveText(TKUnknownSaveNews::ConnectionLost, server);
      }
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

TKSaveFailure ClassifySaveFailure(const QString& engineText, bool firebird, bool waitingOnOtherSaves)
{
  if (firebird && IsConnectionLostText(engineText))
    return TKSaveFailure::ConnectionLost;
  // A wait for another program's lock that ran out: while taking the turn, that program is
  // saving; after it, that program wrote (or holds) a row this save writes, on either engine
  // and whoever runs it.
  if (engineText == ProjectInUseText)
    return waitingOnOtherSaves ? TKSaveFailure::Busy : TKSaveFailure::Clash;
  // The engine's own words for a row another user deleted or changed meanwhile.
  for (const char* race : {"cannot update erased record", "update conflicts with concurrent update", "deadlock",
         "lock conflict on no wait transaction", "database is locked", "database table is locked"})
    if (engineText.contains(QLatin1String(race)))
      return TKSaveFailure::Clash;
  return TKSaveFailure::Other;
}

