// Soils and stress tables tell their holders that they changed: every change gives a new
// revision, and an identity is never shared.
//
// The change tables below are checked against the public members the headers declare: a new
// member that can change an object fails here until its table says what it does, and then
// fails if it forgets to mark the change.

#include "KnSoil.h"
#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilParameters.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnStressCurve.h"
#include "KnStressCurveList.h"
#include "KnTextFile.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace
{

// Registers the foundation and soil start-up steps, runs them before each test and undoes them
// after it. GoogleTest makes a new fixture object for every TEST_F, so each test has its own
// sequence and none sees what another one started.
class KnChangeTracking : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Both parts are put into the sequence before Initialize is called on it; the foundation goes
    // first, then the soil part.
    AddFoundationStartup(FSequence);
    AddSoilStartup(FSequence);
    FSequence.Initialize();
  }
  void TearDown() override { FSequence.Finalize(); }

  TKStartupSequence FSequence;
};

// --- The public members a header declares ----------------------------------------------------

// The class body of ClassName in a header of the soil or foundation sources, comments removed
// and every inline function body replaced by ';', so that each declaration ends with ';'.
QString ClassBody(const QString& header, const QString& className)
{
  // Comments are cut before any brace is counted, so a brace or semicolon inside a // comment can
  // neither upset the depth nor split a declaration. The line break is put back so that the last
  // word of one line does not run into the first word of the next.
  QString text;
  for (const QString& line : ReadTextFileLines(QStringLiteral(LITHOVA_SOURCE_DIR "/") + header))
    text += line.left(line.indexOf(QStringLiteral("//"))) + u'\n';
  // The part [^;{]* lets a list of base classes stand between the name and the brace but cannot
  // pass a semicolon, so a forward declaration such as "class TKSoil;" is not taken for the body.
  // The \b after the name keeps TKSoil from matching TKSoilList.
  const QRegularExpression head(QStringLiteral("\\bclass\\s+%1\\b[^;{]*\\{").arg(className));
  const QRegularExpressionMatch found = head.match(text);
  if (!found.hasMatch())
    return QString();
  QString body;
  // The match has already taken the class's opening brace, so the scan starts one level deep and
  // stops when the depth reaches 0 at the class's closing brace. Only text at depth 1 is kept:
  // "int Id() const { return FId; }" comes out as "int Id() const ;". Text of nested types and
  // function bodies is dropped in the same way.
  int depth = 1;
  for (qsizetype i = found.capturedEnd(); i < text.size() && depth > 0; ++i)
  {
    const QChar c = text.at(i);
    if (c == u'{')
      ++depth;
    else if (c == u'}')
    {
      if (--depth == 1)
        body += u';';
    }
    else if (depth == 1)
      body += c;
  }
  return body;
}

// The names of the public member functions of ClassName that can change an object: neither
// const nor static; constructors, the destructor and operators aside.
std::set<QString> PublicMutators(const QString& header, const QString& className)
{
  const QString body = ClassBody(header, className);
  // An expectation is used because the ASSERT macros can't stand in a function that returns a
  // value. If the class is not found, the set stays empty and the comparison with the table fails
  // as well.
  EXPECT_FALSE(body.isEmpty()) << qPrintable(className) << " not found in " << qPrintable(header);
  const QRegularExpression access(QStringLiteral("\\b(public|protected|private)\\s*:(?!:)"));
  const QRegularExpression name(QStringLiteral("(~?\\w+)\\s*\\($"));
  std::set<QString> names;
  // Members of a class are private until the first access label. A label has no semicolon of its
  // own, so it stands in front of the declaration that follows it; the state is kept from one
  // declaration to the next until another label changes it.
  bool isPublic = false;
  for (QString declaration : body.split(u';'))
  {
    for (QRegularExpressionMatchIterator it = access.globalMatch(declaration); it.hasNext();)
    {
      const QRegularExpressionMatch label = it.next();
      isPublic = label.captured(1) == QLatin1String("public");
      declaration = declaration.mid(label.capturedEnd());
    }
    // A piece without a parenthesis is a data member, a type or the empty rest after a body, and
    // is passed over. The name is the word right before the first parenthesis, as the pattern is
    // anchored to the end of the text cut there.
    const qsizetype open = declaration.indexOf(u'(');
    if (!isPublic || open < 0 || declaration.contains(QStringLiteral("operator")))
      continue;
    const QRegularExpressionMatch member = name.match(declaration.left(open + 1));
    if (!member.hasMatch())
      continue;
    // Finds the parenthesis that closes the parameter list, counting nested ones, so a parameter
    // of type std::function<bool(int)> does not end the list early.
    int depth = 0;
    qsizetype close = open;
    for (; close < declaration.size(); ++close)
      if (declaration.at(close) == u'(')
        ++depth;
      else if (declaration.at(close) == u')' && --depth == 0)
        break;
    const QString function = member.captured(1);
    // Only a const after the parameter list makes the member const. For "void SetName(const
    // QString& name)" the text from the closing parenthesis on is just ")", so it counts as a
    // mutator; for "int Id() const" it is ") const", so it does not.
    const bool isConst = declaration.mid(close).contains(QRegularExpression(QStringLiteral("\\bconst\\b")));
    const bool isStatic = declaration.left(open).contains(QRegularExpression(QStringLiteral("\\bstatic\\b")));
    // Overloads fall together under one name, and one that is neither const nor static is enough
    // to put the name in the set.
    if (!isConst && !isStatic && function != className && !function.startsWith(u'~'))
      names.insert(function);
  }
  return names;
}

// Several rows may test one member in different ways; the set counts them once. One row is
// therefore enough to satisfy the comparison with the header, and further cases of the same member
// are up to whoever writes the table.
template <class TCase>
std::set<QString> MembersOf(const std::vector<TCase>& cases)
{
  std::set<QString> names;
  for (const TCase& c : cases)
    names.insert(QString::fromLatin1(c.Member));
  return names;
}

// A set is already in ascending order, so both sides of a comparison list their names alike, and a
// failure shows the names in an order that is easy to compare by eye.
std::vector<QString> Sorted(const std::set<QString>& names)
{
  return {names.begin(), names.end()};
}

// --- Changes of one soil or stress table ------------------------------------------------------

enum class TEffect
{
  Revision, // a new revision, and the holding list's journal names the object
  Nothing   // neither: not the object's data
};

// One row of a change table. Member must be spelled exactly as the header declares it, since it is
// compared with the names PublicMutators finds; What only tells rows apart in a failure message.
// SameAgainIsNoChange left false means that the second call is not checked, not that it must mark
// a change.
template <class T>
struct TChange
{
  const char* Member;
  const char* What;
  TEffect Effect;
  std::function<void(T&)> Change;
  // Made twice, the second time stores what is held already and changes nothing.
  bool SameAgainIsNoChange = false;
};

// Gives the list checks one way to ask any item for its revision, whichever list holds it. For an
// object that is neither a soil nor a stress table the answer is 0 before and after, so a change
// to it would go unnoticed; a new kind of item needs its own branch here.
uint64_t RevisionOf(const TKObject* item)
{
  if (const auto* soil = dynamic_cast<const TKSoil*>(item))
    return soil->Revision();
  if (const auto* curve = dynamic_cast<const TKStressCurve*>(item))
    return curve->Revision();
  return 0;
}

// Makes every change on the object at Index of a list, the list's journal running.
template <class T, class TList>
void CheckChanges(const std::vector<TChange<T>>& changes, const std::function<void(TList&)>& fill, int index)
{
  // Each row gets a newly filled list, so no row depends on what an earlier one did and rows can
  // be added or moved freely.
  for (const TChange<T>& change : changes)
  {
    SCOPED_TRACE(std::string(change.Member) + ": " + change.What);
    TList list;
    fill(list);
    // A cast to a reference throws std::bad_cast if the item is not a T, so a fill that puts the
    // wrong kind of item at this index stops the test.
    T& object = dynamic_cast<T&>(*list.GetItem(index));
    // The journal starts after the fill; otherwise the changes made while filling would be named
    // too and the exact comparison below would fail.
    list.StartChangeJournal();
    const uint64_t before = object.Revision();
    const uint64_t identity = object.Identity();
    change.Change(object);
    // Holds for every row, Assign and Read included: taking over another object's data must not
    // take over its identity.
    EXPECT_EQ(object.Identity(), identity);
    if (change.Effect == TEffect::Revision)
    {
      EXPECT_NE(object.Revision(), before);
      // The whole vector is compared, so the object must be named exactly once, even if the change
      // marks it several times, and its neighbour in the list must not be named.
      EXPECT_EQ(list.ChangedItems(), std::vector<const TKObject*>{&object});
    }
    else
    {
      EXPECT_EQ(object.Revision(), before);
      EXPECT_TRUE(list.ChangedItems().empty());
    }
    if (change.SameAgainIsNoChange)
    {
      // A new journal forgets the first call, so that whatever it names now comes from the second
      // one. SetGamDry(17.25), for example, finds 17.25 already stored and must leave both the
      // revision and the journal alone.
      list.StartChangeJournal();
      const uint64_t after = object.Revision();
      change.Change(object);
      EXPECT_EQ(object.Revision(), after) << "made again";
      EXPECT_TRUE(list.ChangedItems().empty()) << "made again";
    }
  }
}

int Version()
{
  return SoilTextCurrentVersion;
}

void ReadSoilBlock(TKSoil& soil, const QStringList& lines)
{
  TKTextReader reader = TKTextReader::FromLines(lines);
  int version = Version();
  soil.Read(reader, version);
}

// Checks the soil's table for completeness against the headers, then runs every row on a soil in a
// list. The two definitions are handed over by address, so they are declared here, where they
// outlive every list CheckChanges makes.
TEST_F(KnChangeTracking, EveryWayOfChangingASoilGivesItANewRevision)
{
  TKSoilDefinition definition;
  definition.AddModule(0);
  TKSoilDefinition otherDefinition;
  // Gives the index SetEnumValueByCodeAt expects. SetValueByIndex takes its index from
  // TKSoil::SettableKeyIndex instead, so the two are not to be swapped in the rows below.
  const auto idOf = [](const char* key) { return IndexOfSoilKey(QString::fromLatin1(key)); };
  // Rows such as SetSoilType choose a value the soil does not hold: 2 becomes 3 and anything else
  // becomes 2, so the change is real whatever the default is. A second call would switch the value
  // back and be a change again, which is why these rows leave SameAgainIsNoChange unset.
  const std::vector<TChange<TKSoil>> changes = {
    {"SetName", "name", TEffect::Revision, [](TKSoil& s) { s.SetName("Loam"); }},
    {"SetId", "a new Id", TEffect::Revision, [](TKSoil& s) { s.SetId(12); }, true},
    {"SetSkipName", "how the block is read", TEffect::Nothing, [](TKSoil& s) { s.SetSkipName(true); }},
    {"SetValue", "the base's hook, no soil value", TEffect::Nothing, [](TKSoil& s) { s.SetValue(3.0); }},
    {"SetSoilDefinition", "the keys written", TEffect::Nothing,
     [&](TKSoil& s) { s.SetSoilDefinition(&otherDefinition); }},
    {"SetDefaults", "defaults", TEffect::Revision, [](TKSoil& s) { s.SetDefaults(); }},
    {"Assign", "assign", TEffect::Revision, [](TKSoil& s) {
       TKSoil other;
       other.SetName("Other");
       s.Assign(other);
     }},
    {"Read", "a block", TEffect::Revision,
     [](TKSoil& s) { ReadSoilBlock(s, {"[SOIL]", "Peat", "SoilGamDry=17", "[END OF SOIL]"}); }},
    // Without its name line a block's stress-table names are all that changes.
    {"Read", "a block changing only the stress-table name", TEffect::Revision, [](TKSoil& s) {
       // Setting this flag gives no revision, as its own row checks, so the new revision this row
       // asks for can come only from the block that is read.
       s.SetSkipName(true);
       ReadSoilBlock(s, {"[SOIL]", "SoilStressTableName=Curve 7", "[END OF SOIL]"});
     }},
    {"Read", "a block changing only the bond stress-table name", TEffect::Revision, [](TKSoil& s) {
       s.SetSkipName(true);
       ReadSoilBlock(s, {"[SOIL]", "SoilBondStressTableName=Curve 8", "[END OF SOIL]"});
     }},
    {"Write", "writing", TEffect::Nothing, [](TKSoil& s) {
       // Writing has a row because Write is not declared const, so PublicMutators lists it; the
       // row then makes sure that saving a soil does not make it look changed.
       TKTextWriter writer;
       s.Write(writer, Version());
     }},
    {"SetValueByName", "value by name", TEffect::Revision,
     [](TKSoil& s) { s.SetValueByName("SoilGamDry", Version(), 18.5); }, true},
    {"SetValueByIndex", "value by index", TEffect::Revision,
     [](TKSoil& s) { s.SetValueByIndex(TKSoil::SettableKeyIndex("SoilCohesion"), Version(), 4.5); }, true},
    {"SetEnumValueByCode", "enumeration code", TEffect::Revision,
     [](TKSoil& s) { s.SetEnumValueByCode("SoilMatType", 2); }, true},
    {"SetEnumValueByCodeAt", "enumeration code by index", TEffect::Revision,
     [&](TKSoil& s) { s.SetEnumValueByCodeAt(idOf("SoilPreconIsotacheType"), 3); }, true},
    {"SetColor", "colour", TEffect::Revision, [](TKSoil& s) { s.SetColor(TColor(0x00FF00)); }, true},
    {"SetStressTableName", "stress-table link", TEffect::Revision, [](TKSoil& s) { s.SetStressTableName("Curve 2"); }},
    {"SetBondStressTableName", "bond stress-table link", TEffect::Revision,
     [](TKSoil& s) { s.SetBondStressTableName("Curve 3"); }},
    {"SetStressTableNr", "stress-table number", TEffect::Revision, [](TKSoil& s) { s.SetStressTableNr(4); }},
    {"SetSoilType", "soil type", TEffect::Revision, [](TKSoil& s) { s.SetSoilType(s.SoilType() == 2 ? 3 : 2); }},
    {"SetMatType", "material type", TEffect::Revision, [](TKSoil& s) { s.SetMatType(s.MatType() == 2 ? 3 : 2); }},
    {"SetMaxConeResistType", "cone resistance type", TEffect::Revision,
     [](TKSoil& s) { s.SetMaxConeResistType(1 - s.MaxConeResistType()); }},
    {"SetGamDry", "dry weight", TEffect::Revision, [](TKSoil& s) { s.SetGamDry(17.25); }, true},
    {"SetGamWet", "wet weight", TEffect::Revision, [](TKSoil& s) { s.SetGamWet(19.25); }, true},
    {"SetCohesion", "cohesion", TEffect::Revision, [](TKSoil& s) { s.SetCohesion(-0.0); }, true},
    {"SetPhi", "friction angle", TEffect::Revision, [](TKSoil& s) { s.SetPhi(31.0); }, true},
    {"SetCu", "undrained strength", TEffect::Revision, [](TKSoil& s) { s.SetCu(12.5); }, true},
    {"SetLambda", "lambda", TEffect::Revision, [](TKSoil& s) { s.SetLambda(2, 0.125); }, true},
    {"SetKb", "kb", TEffect::Revision, [](TKSoil& s) { s.SetKb(2, 0.5); }, true},
    {"SetKo", "ko", TEffect::Revision, [](TKSoil& s) { s.SetKo(4, 0.75); }, true},
    {"SetCurKb", "current kb", TEffect::Revision, [](TKSoil& s) { s.SetCurKb(1, 0.25); }, true},
    {"SetCurKo", "current ko", TEffect::Revision, [](TKSoil& s) { s.SetCurKo(3, 0.375); }, true},
  };
  // The inherited members can be called on a soil too, so the base's names are merged in; names
  // both classes declare stay single. The comparison works both ways: a member without a row
  // fails, and so does a row whose member has been renamed or removed.
  std::set<QString> members = PublicMutators("soil/KnSoil.h", "TKSoil");
  members.merge(PublicMutators("foundation/KnObject.h", "TKObject"));
  EXPECT_EQ(Sorted(MembersOf(changes)), Sorted(members));

  // The template arguments are written out because a lambda can't be deduced as a std::function.
  // The changes are made on the second soil, index 1, so that a list which always named its first
  // item would fail.
  CheckChanges<TKSoil, TKSoilList>(changes, [&](TKSoilList& list) {
    list.SetDefinition(&definition);
    list.Append(std::make_unique<TKSoil>());
    list.Append(std::make_unique<TKSoil>());
    list.GetSoil(1)->SetName("Clay");
    list.GetSoil(1)->SetSoilDefinition(&definition);
  }, 1);
}

TEST_F(KnChangeTracking, EveryWayOfChangingAStressTableGivesItANewRevision)
{
  const auto readBlock = [](TKStressCurve& c, const QStringList& lines) {
    TKTextReader reader = TKTextReader::FromLines(lines);
    int version = Version();
    c.Read(reader, version);
  };
  // A stress table holds data and also the configuration of its columns. Rows for points, names
  // and number of tests expect a new revision; rows for keys, monotonic kinds and other column
  // settings expect none, although they are called on the same object.
  const std::vector<TChange<TKStressCurve>> changes = {
    {"SetName", "name", TEffect::Revision, [](TKStressCurve& c) { c.SetName("Curve 9"); }},
    {"SetId", "a new Id", TEffect::Revision, [](TKStressCurve& c) { c.SetId(12); }, true},
    {"SetSkipName", "how the block is read", TEffect::Nothing, [](TKStressCurve& c) { c.SetSkipName(true); }},
    {"SetValue", "the base's hook, no table value", TEffect::Nothing, [](TKStressCurve& c) { c.SetValue(3.0); }},
    {"SetDefaults", "defaults", TEffect::Revision, [](TKStressCurve& c) { c.SetDefaults(); }},
    {"Assign", "assign", TEffect::Revision, [](TKStressCurve& c) { c.Assign(TKStressCurve()); }},
    {"Read", "a block changing only the number of tests", TEffect::Revision, [&](TKStressCurve& c) {
       c.SetSkipName(true);
       readBlock(c, {"[STRESS CURVE]", "0", DefaultNumberOfTestsKey + "=6", "[END OF STRESS CURVE]"});
     }},
    {"Write", "writing", TEffect::Nothing, [](TKStressCurve& c) {
       TKTextWriter writer;
       c.Write(writer, Version());
     }},
    {"SetPoint", "point", TEffect::Revision, [](TKStressCurve& c) { c.SetPoint(1, TStressPoint{1.0, 2.0, 3.0, 4.0}); }},
    {"SetPointCount", "point count", TEffect::Revision, [](TKStressCurve& c) { c.SetPointCount(5); }},
    {"SetMinPointCount", "more points than it has", TEffect::Revision, [](TKStressCurve& c) { c.SetMinPointCount(4); }},
    {"SetValueByKey", "point value by key", TEffect::Revision,
     [](TKStressCurve& c) { c.SetValueByKey(DefaultTauKey, 0, 7.5); }},
    {"SetValueByKey", "number of tests by key", TEffect::Revision,
     [](TKStressCurve& c) { c.SetValueByKey(DefaultNumberOfTestsKey, 0, 6); }},
    {"SetNumberOfTests", "number of tests", TEffect::Revision, [](TKStressCurve& c) { c.SetNumberOfTests(6); }},
    {"SetUsed", "named by a soil", TEffect::Nothing, [](TKStressCurve& c) { c.SetUsed(!c.Used()); }},
    // The column configuration says how the table is written, not what it holds.
    {"SetPseudoValuesAvailable", "columns", TEffect::Nothing,
     [](TKStressCurve& c) { c.SetPseudoValuesAvailable(false); }},
    {"SetParameters", "columns", TEffect::Nothing, [](TKStressCurve& c) { c.SetParameters(&GlobalSoilParameters()); }},
    {"SetSigmaKey", "columns", TEffect::Nothing, [](TKStressCurve& c) { c.SetSigmaKey("S"); }},
    {"SetTauKey", "columns", TEffect::Nothing, [](TKStressCurve& c) { c.SetTauKey("T"); }},
    {"SetTauCharacteristicKey", "columns", TEffect::Nothing, [](TKStressCurve& c) { c.SetTauCharacteristicKey("C"); }},
    {"SetTauMeanKey", "columns", TEffect::Nothing, [](TKStressCurve& c) { c.SetTauMeanKey("M"); }},
    {"SetSigmaMonotonicKind", "columns", TEffect::Nothing,
     [](TKStressCurve& c) { c.SetSigmaMonotonicKind(MonotonicNone); }},
    {"SetTauMonotonicKind", "columns", TEffect::Nothing,
     [](TKStressCurve& c) { c.SetTauMonotonicKind({MonotonicNone, MonotonicNone, MonotonicNone}); }},
    {"SetUseNumberOfTests", "columns", TEffect::Nothing, [](TKStressCurve& c) { c.SetUseNumberOfTests(false); }},
    {"SetNumberOfTestsKey", "columns", TEffect::Nothing, [](TKStressCurve& c) { c.SetNumberOfTestsKey("N"); }},
    {"SetColumnDefaults", "columns", TEffect::Nothing, [](TKStressCurve& c) { c.SetColumnDefaults(); }},
    {"AssignColumns", "columns", TEffect::Nothing, [](TKStressCurve& c) { c.AssignColumns(TKStressCurveColumns()); }},
  };
  // The column setters are declared in a class of their own in the same header, so that class is
  // read separately and merged in; without it their rows would have no matching member and the
  // comparison would fail.
  std::set<QString> members = PublicMutators("soil/KnStressCurve.h", "TKStressCurve");
  members.merge(PublicMutators("soil/KnStressCurve.h", "TKStressCurveColumns"));
  members.merge(PublicMutators("foundation/KnObject.h", "TKObject"));
  EXPECT_EQ(Sorted(MembersOf(changes)), Sorted(members));

  // Only the first table is named; the changes are made on the second, which keeps the state
  // AddCurve(nullptr) gave it.
  CheckChanges<TKStressCurve, TKStressCurveList>(changes, [](TKStressCurveList& list) {
    list.AddCurve(nullptr);
    list.AddCurve(nullptr);
    list.GetCurve(0)->SetName("Curve 1");
  }, 1);
}

// --- Changes of a list ------------------------------------------------------------------------

enum class TListEffect
{
  Layout,   // other items or another order: a new layout stamp; the journal runs on, naming the
            // items that came and those that went
  Clears,   // every item goes: a new layout stamp, and the journal ends
  Renames,  // the journal runs on and names each item that took a new revision, and only those
  Journal,  // a new journal, nothing named
  Nothing   // the same items, revisions and journal
};

// One row of a list's table. Prepare brings the list into the state the change needs, and is empty
// for rows that can start from the plain fill. What it does is not in the journal, as it runs
// before the journal starts.
template <class TList>
struct TListChange
{
  const char* Member;
  const char* What;
  TListEffect Effect;
  std::function<void(TList&)> Change;
  // Made before the journal starts.
  std::function<void(TList&)> Prepare = {};
};

template <class TList>
void CheckListChanges(const std::vector<TListChange<TList>>& changes, const std::function<void(TList&)>& fill)
{
  for (const TListChange<TList>& change : changes)
  {
    SCOPED_TRACE(std::string(change.Member) + ": " + change.What);
    TList list;
    fill(list);
    if (change.Prepare)
      change.Prepare(list);
    // The number of the new journal is kept, to tell later whether the same journal still runs,
    // another one has begun, or none is running, for which ChangeJournal gives 0.
    const uint64_t journal = list.StartChangeJournal();
    const uint64_t layout = list.LayoutStamp();
    // The items are remembered by address with their revisions. A change may delete some of them,
    // so these pointers are only compared afterwards; a revision is asked only of items that are
    // still in the list.
    std::vector<const TKObject*> items;
    std::vector<uint64_t> revisions;
    for (int i = 0; i < list.Count(); ++i)
    {
      items.push_back(list.GetItem(i));
      revisions.push_back(RevisionOf(list.GetItem(i)));
    }
    change.Change(list);
    // Nothing is said here about the items left: a list that was read again is cleared first and
    // then holds new ones. A holder that finds the journal ended has to take the whole list anew,
    // so nothing may be named as changed or removed.
    if (change.Effect == TListEffect::Clears)
    {
      EXPECT_NE(list.LayoutStamp(), layout);
      EXPECT_EQ(list.ChangeJournal(), 0u);
      EXPECT_TRUE(list.ChangedItems().empty());
      EXPECT_TRUE(list.RemovedItems().empty());
      continue;
    }
    if (change.Effect == TListEffect::Layout)
    {
      EXPECT_NE(list.LayoutStamp(), layout);
      EXPECT_EQ(list.ChangeJournal(), journal);
      // Named: every item that came, and those of the others that changed; every item that went.
      std::set<const TKObject*> now;
      for (int i = 0; i < list.Count(); ++i)
        now.insert(list.GetItem(i));
      const std::set<const TKObject*> before(items.begin(), items.end());
      std::set<const TKObject*> came;
      std::set<const TKObject*> gone;
      // std::set_difference needs both ranges in the same order, which two sets of pointers give.
      // With items A, B and C, inserting D gives came = {D} and gone = {}; deleting B gives came =
      // {} and gone = {B}; a move leaves both empty, and only the stamp tells of it.
      std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::inserter(came, came.end()));
      std::set_difference(before.begin(), before.end(), now.begin(), now.end(), std::inserter(gone, gone.end()));
      std::set<const TKObject*> named(list.ChangedItems().begin(), list.ChangedItems().end());
      EXPECT_EQ(named.size(), list.ChangedItems().size()) << "an item named twice";
      for (const TKObject* item : came)
        EXPECT_TRUE(named.contains(item)) << "a new item not named";
      for (size_t i = 0; i < items.size(); ++i)
      {
        if (now.contains(items[i]))
        {
          // For an item that stayed, being named and having a new revision must go together. An
          // item that only moved must not be named, and one that was renamed along the way must
          // be.
          EXPECT_EQ(named.contains(items[i]), RevisionOf(items[i]) != revisions[i]);
        }
      }
      for (const TKObject* item : named)
        EXPECT_TRUE(now.contains(item)) << "an item named that is not in the list";
      EXPECT_EQ(std::set<const TKObject*>(list.RemovedItems().begin(), list.RemovedItems().end()), gone);
      continue;
    }
    // From here on the row promises the same items in the same order, so the stamp must not have
    // moved.
    EXPECT_EQ(list.LayoutStamp(), layout);
    // An ASSERT leaves the function at once, because the loop below indexes the remembered items
    // by position and a longer list would run past their end. The rows after this one are then not
    // run.
    ASSERT_EQ(list.Count(), int(items.size()));
    std::vector<const TKObject*> revised;
    for (int i = 0; i < list.Count(); ++i)
    {
      EXPECT_EQ(list.GetItem(i), items[size_t(i)]);
      if (RevisionOf(list.GetItem(i)) != revisions[size_t(i)])
        revised.push_back(list.GetItem(i));
    }
    // Compared as vectors, so the journal must name exactly the revised items, once each and in
    // the order of the list. Where nothing was revised, the journal must be empty.
    EXPECT_EQ(list.ChangedItems(), revised);
    if (change.Effect == TListEffect::Renames)
    {
      EXPECT_EQ(list.ChangeJournal(), journal);
      // Without this a rename that did nothing would pass, as an empty journal would match an
      // empty list of revised items.
      EXPECT_FALSE(revised.empty());
    }
    else
    {
      EXPECT_TRUE(revised.empty());
      if (change.Effect == TListEffect::Journal)
        EXPECT_NE(list.ChangeJournal(), journal);
      else
        EXPECT_EQ(list.ChangeJournal(), journal);
      // Rows that change nothing must also leave a journal running; a journal that ended would
      // show as 0.
      EXPECT_NE(list.ChangeJournal(), 0u);
    }
  }
}

// The changes every list makes the same way, through its base.
template <class TList>
std::vector<TListChange<TList>> BaseListChanges()
{
  using E = TListEffect;
  // These rows count on the three items of FillNumbered, named "5", "1" and "3". Indexes 0 to 2
  // exist, and both Sort, which gives "1", "3", "5", and Move(0, 2) really alter the order.
  // MakeNameUnique first gives item 2 the name "1" of item 1, since without a duplicate there
  // would be nothing to rename.
  return {
    {"Add", "add", E::Layout, [](TList& l) { l.Add(l.CreateItem()); }},
    {"Insert", "insert", E::Layout, [](TList& l) { l.Insert(1, l.CreateItem()); }},
    {"AddNew", "add a new item", E::Layout, [](TList& l) { l.AddNew(-1); }},
    {"AddNew", "add a copy", E::Layout, [](TList& l) { l.AddNew(0); }},
    {"InsertNew", "insert a copy", E::Layout, [](TList& l) { l.InsertNew(1); }},
    {"Remove", "remove", E::Layout, [](TList& l) { (void)l.Remove(l.GetItem(1)); }},
    {"RemoveAndFree", "remove", E::Layout, [](TList& l) { l.RemoveAndFree(l.GetItem(1)); }},
    {"Delete", "delete", E::Layout, [](TList& l) { (void)l.Delete(1); }},
    {"DeleteCurrent", "delete the current item", E::Layout, [](TList& l) { l.DeleteCurrent(); }},
    {"FreeItems", "free every item", E::Clears, [](TList& l) { l.FreeItems(); }},
    {"ClearItems", "free every item", E::Clears, [](TList& l) { l.ClearItems(); }},
    {"Clear", "clear", E::Clears, [](TList& l) { l.Clear(); }},
    {"Move", "move", E::Layout, [](TList& l) { l.Move(0, 2); }},
    {"Sort", "sort", E::Layout,
     [](TList& l) { l.Sort([](const TKObject& a, const TKObject& b) { return a.Name() < b.Name(); }); }},
    {"AssignNextNumber", "rename", E::Renames, [](TList& l) { l.AssignNextNumber(1); }},
    {"AssignLowestFreeNumber", "rename", E::Renames, [](TList& l) { l.AssignLowestFreeNumber(0); }},
    {"MakeNameUnique", "rename", E::Renames, [](TList& l) { l.MakeNameUnique(2); },
     [](TList& l) { l.GetItem(2)->SetName(l.GetItem(1)->Name()); }},
    {"SetUniqueName", "rename", E::Renames, [](TList& l) { l.SetUniqueName(1, "Clay"); }},
    {"SetCurrentIndex", "select", E::Nothing, [](TList& l) { l.SetCurrentIndex(2); }},
    {"StartChangeJournal", "a new journal", E::Journal, [](TList& l) { l.StartChangeJournal(); }},
    {"Write", "writing", E::Nothing, [](TList& l) {
       TKTextWriter writer;
       l.Write(writer, Version());
     }},
    {"SaveToStrings", "writing", E::Nothing, [](TList& l) {
       QStringList lines;
       int version = Version();
       l.SaveToStrings(lines, version);
     }},
  };
}

// Names "5", "1", "3": numbered, not in order, no name twice.
template <class TList>
void FillNumbered(TList& list)
{
  // AddNew returns the index of the new item, which is then looked up to name it. The argument -1
  // asks for a new item, where an index such as 0 asks for a copy of that item.
  for (const char* name : {"5", "1", "3"})
    list.GetItem(list.AddNew(-1))->SetName(name);
}

// Writes a list out as text, so that the rows that read a block get input in the very format the
// list itself saves.
template <class TList>
QStringList ListBlock(TList& list)
{
  QStringList lines;
  int version = Version();
  list.SaveToStrings(lines, version);
  return lines;
}

// Covers the soil list's own members and those of its base. Both the block and the definitions are
// captured by reference in the rows, so they must live until CheckListChanges has returned.
TEST_F(KnChangeTracking, EveryChangeOfTheSoilListIsInItsLayoutOrItsJournal)
{
  using E = TListEffect;
  TKSoilDefinition definition;
  definition.AddModule(0);
  TKSoilDefinition otherDefinition;
  const auto fill = [&](TKSoilList& list) {
    list.SetDefinition(&definition);
    FillNumbered(list);
  };
  TKSoilList source;
  fill(source);
  const QStringList block = ListBlock(source);

  std::vector<TListChange<TKSoilList>> changes = BaseListChanges<TKSoilList>();
  const std::vector<TListChange<TKSoilList>> own = {
    {"Read", "read a block", E::Clears, [&](TKSoilList& l) {
       // This Read starts after the block's first line, so that line is left out; LoadFromStrings
       // below gets the whole block. The stress-table list differs: its Read is given the block
       // with its first line.
       TKTextReader reader = TKTextReader::FromLines(block.mid(1));
       int version = Version();
       l.Read(reader, version);
     }},
    {"LoadFromStrings", "read a block", E::Clears, [&](TKSoilList& l) {
       // Works on a copy, so the block stays whole for the other row that reads it.
       QStringList lines = block;
       int version = Version();
       l.LoadFromStrings(lines, version);
     }},
    {"AddSoil", "add", E::Layout, [](TKSoilList& l) {
       // The name is none of those FillNumbered gives. The expectation inside the row makes a
       // refused soil fail by itself, before the missing layout change does.
       auto soil = std::make_unique<TKSoil>();
       soil->SetName("Peat");
       EXPECT_TRUE(l.AddSoil(soil));
     }},
    {"Append", "add", E::Layout, [](TKSoilList& l) { l.Append(std::make_unique<TKSoil>()); }},
    {"EnsureDefaultSoil", "add the default material", E::Layout, [](TKSoilList& l) { l.EnsureDefaultSoil(); }},
    {"SortByName", "sort", E::Layout, [](TKSoilList& l) { l.SortByName(); }},
    {"SetDefinition", "the keys written", E::Nothing, [&](TKSoilList& l) { l.SetDefinition(&otherDefinition); }},
  };
  // The shared rows and the list's own rows form one table, which must cover the members of both
  // classes together.
  changes.insert(changes.end(), own.begin(), own.end());
  std::set<QString> members = PublicMutators("soil/KnSoilList.h", "TKSoilList");
  members.merge(PublicMutators("foundation/KnList.h", "TKList"));
  EXPECT_EQ(Sorted(MembersOf(changes)), Sorted(members));

  CheckListChanges<TKSoilList>(changes, fill);
}

TEST_F(KnChangeTracking, EveryChangeOfTheStressTableListIsInItsLayoutOrItsJournal)
{
  using E = TListEffect;
  TKStressCurveList source;
  FillNumbered(source);
  const QStringList block = ListBlock(source);

  std::vector<TListChange<TKStressCurveList>> changes = BaseListChanges<TKStressCurveList>();
  // Reading a block here keeps the journal running, where the soil list's read ends it; AssignList
  // is the row that ends it. SetMinPointCount on the list must leave the tables as they are, while
  // the function of the same name on a single table adds points and gives a new revision.
  const std::vector<TListChange<TKStressCurveList>> own = {
    {"Read", "read a block", E::Layout, [&](TKStressCurveList& l) {
       TKTextReader reader = TKTextReader::FromLines(block);
       int version = Version();
       l.Read(reader, version);
     }},
    {"LoadFromStrings", "read a block", E::Layout, [&](TKStressCurveList& l) {
       QStringList lines = block;
       int version = Version();
       l.LoadFromStrings(lines, version);
     }},
    {"AddCurve", "add", E::Layout, [](TKStressCurveList& l) { l.AddCurve(nullptr); }},
    {"AddCopies", "add copies", E::Layout, [&](TKStressCurveList& l) { l.AddCopies(source); }},
    {"AssignList", "copy a list", E::Clears, [&](TKStressCurveList& l) { l.AssignList(&source); }},
    {"ImportCurves", "import", E::Layout, [](TKStressCurveList& l) {
       // Depends on the test data file holding a table named "Three"; if no table were imported,
       // the layout stamp would stay the same and the row would fail.
       l.ImportCurves(QStringLiteral(LITHOVA_TEST_DATA_DIR "/StressTables.dat"), {"Three"});
     }},
    {"AppendWithUniqueNames", "add", E::Layout, [](TKStressCurveList& l) {
       std::vector<std::unique_ptr<TKStressCurve>> curves;
       curves.push_back(std::make_unique<TKStressCurve>());
       l.AppendWithUniqueNames(std::move(curves));
     }},
    {"SetUsed", "named by soils", E::Nothing, [](TKStressCurveList& l) { l.SetUsed(true); }},
    {"SetMinPointCount", "the editor's least count", E::Nothing, [](TKStressCurveList& l) { l.SetMinPointCount(6); }},
    {"SetDefaults", "columns", E::Nothing, [](TKStressCurveList& l) { l.SetDefaults(); }},
    {"SetPseudoValuesAvailable", "columns", E::Nothing,
     [](TKStressCurveList& l) { l.SetPseudoValuesAvailable(false); }},
    {"SetParameters", "columns", E::Nothing,
     [](TKStressCurveList& l) { l.SetParameters(&GlobalSoilParameters()); }},
    {"SetSigmaKey", "columns", E::Nothing, [](TKStressCurveList& l) { l.SetSigmaKey("S"); }},
    {"SetTauKey", "columns", E::Nothing, [](TKStressCurveList& l) { l.SetTauKey("T"); }},
    {"SetTauCharacteristicKey", "columns", E::Nothing, [](TKStressCurveList& l) { l.SetTauCharacteristicKey("C"); }},
    {"SetTauMeanKey", "columns", E::Nothing, [](TKStressCurveList& l) { l.SetTauMeanKey("M"); }},
    {"SetSigmaMonotonicKind", "columns", E::Nothing,
     [](TKStressCurveList& l) { l.SetSigmaMonotonicKind(MonotonicNone); }},
    {"SetTauMonotonicKind", "columns", E::Nothing,
     [](TKStressCurveList& l) { l.SetTauMonotonicKind({MonotonicNone, MonotonicNone, MonotonicNone}); }},
    {"SetUseNumberOfTests", "columns", E::Nothing, [](TKStressCurveList& l) { l.SetUseNumberOfTests(false); }},
    {"SetNumberOfTestsKey", "columns", E::Nothing, [](TKStressCurveList& l) { l.SetNumberOfTestsKey("N"); }},
    {"SetColumnDefaults", "columns", E::Nothing, [](TKStressCurveList& l) { l.SetColumnDefaults(); }},
    {"AssignColumns", "columns", E::Nothing,
     [](TKStressCurveList& l) { l.AssignColumns(TKStressCurveColumns()); }},
  };
  changes.insert(changes.end(), own.begin(), own.end());
  // Three classes are merged, because the column setters can be called on the list as well as on a
  // single table.
  std::set<QString> members = PublicMutators("soil/KnStressCurveList.h", "TKStressCurveList");
  members.merge(PublicMutators("soil/KnStressCurve.h", "TKStressCurveColumns"));
  members.merge(PublicMutators("foundation/KnList.h", "TKList"));
  EXPECT_EQ(Sorted(MembersOf(changes)), Sorted(members));

  CheckListChanges<TKStressCurveList>(changes, [](TKStressCurveList& list) { FillNumbered(list); });
}

// --- Rules of the marking ---------------------------------------------------------------------

TEST_F(KnChangeTracking, ReadingAValueOrStoringTheBitsItHoldsIsNoChange)
{
  TKSoil soil;
  // Stores 12 before the revision is taken, so that the second SetId(12) finds its value already
  // there.
  soil.SetId(12);
  uint64_t revision = soil.Revision();
  soil.SetId(12);
  (void)soil.GetValueAsFloat("SoilGamDry", true);
  // Setting a value to the very bits it holds changes nothing; -0 for 0 does.
  soil.SetGamDry(soil.GamDry());
  // The same rule for a value set by its key: going through the name must not mark a change when
  // the number is the one held.
  soil.SetValueByName("SoilPhi", SoilTextCurrentVersion, soil.Phi());
  EXPECT_EQ(soil.Revision(), revision);
  // Fixes the starting value at +0, whatever the default is. As 0.0 == -0.0 is true in C++, a
  // comparison with == would miss the next change; the sign check at the end shows that the new
  // bits were really stored.
  soil.SetCohesion(0.0);
  revision = soil.Revision();
  soil.SetCohesion(-0.0);
  EXPECT_NE(soil.Revision(), revision);
  EXPECT_TRUE(std::signbit(soil.Cohesion()));
}

TEST_F(KnChangeTracking, AFilledSoilTakesOneRevisionWhenItsFillEnds)
{
  TKSoilList list;
  list.Append(std::make_unique<TKSoil>());
  list.Append(std::make_unique<TKSoil>());
  TKSoil& soil = *list.GetSoil(0);
  TKSoil& other = *list.GetSoil(1);
  list.StartChangeJournal();
  uint64_t revision = soil.Revision();
  TKSoilFill fill;
  // Starts the fill of this soil. Each of the three calls below would give a revision of its own
  // outside a fill, as the soil's table above checks; here the revision must stay put until the
  // fill moves on.
  fill.MoveTo(&soil);
  soil.SetValueByName("SoilGamDry", SoilTextCurrentVersion, 18.5);
  soil.SetEnumValueByCode("SoilMatType", 2);
  soil.SetId(7);
  EXPECT_EQ(soil.Revision(), revision);
  // Ending one soil's fill gives it its new revision, and the list hears of it once.
  fill.MoveTo(&other);
  EXPECT_NE(soil.Revision(), revision);
  EXPECT_EQ(list.ChangedItems(), std::vector<const TKObject*>{&soil});
  // A fill that changed nothing takes no revision.
  revision = other.Revision();
  // Stores the value already held while this soil's fill is open, so ending the fill has nothing
  // to mark. MoveTo(nullptr) ends it without starting another.
  other.SetPhi(other.Phi());
  fill.MoveTo(nullptr);
  EXPECT_EQ(other.Revision(), revision);
  // After its fill, every change is one again.
  revision = soil.Revision();
  soil.SetPhi(31.0);
  EXPECT_NE(soil.Revision(), revision);
}

// Covers both ways of copying used here, the soil's constructor from a pointer and the stress
// table's CreateCopy. A holder that knows an object by its identity would otherwise take the copy
// for the original.
TEST_F(KnChangeTracking, IdentitiesAreNeverSharedNotEvenByCopies)
{
  TKSoil soil;
  TKSoil copy(&soil);
  TKStressCurve curve;
  auto curveCopy = TKStressCurve::CreateCopy(&curve);
  EXPECT_NE(soil.Identity(), copy.Identity());
  EXPECT_NE(curve.Identity(), curveCopy->Identity());
}

TEST_F(KnChangeTracking, ADefinitionsRevisionFollowsItsNames)
{
  TKSoilDefinition definition;
  uint64_t revision = definition.Revision();
  definition.Add("SoilGamDry");
  EXPECT_NE(definition.Revision(), revision);
  revision = definition.Revision();
  // Names are compared without regard to case, so this is the name added above and the revision
  // must stay.
  definition.Add("SOILGAMDRY");  // already held
  EXPECT_EQ(definition.Revision(), revision);
  definition.Clear();
  EXPECT_NE(definition.Revision(), revision);
  // Taking the names it holds already changes nothing; other names do.
  TKSoilDefinition same;
  // The definition was just cleared, so after this both hold the names of module 0 and nothing
  // else, which makes the Assign below one of equal names.
  definition.AddModule(0);
  same.AddModule(0);
  revision = definition.Revision();
  definition.Assign(same);
  EXPECT_EQ(definition.Revision(), revision);
  TKSoilDefinition other;
  other.AddModule(3);
  definition.Assign(other);
  EXPECT_NE(definition.Revision(), revision);
  EXPECT_EQ(definition.Names(), other.Names());
  // Looks up a name in capitals after the Assign, which shows that the lookup follows the new
  // names and still ignores case. Calling front() needs module 3 to give at least one name.
  EXPECT_TRUE(definition.Contains(other.Names().front().toUpper()));
}

} // namespace
