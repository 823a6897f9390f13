// A save passes by the soils it knows unchanged: what it writes must be what comparing every
// soil and stress table with the baseline writes. Two users open twin projects, make the same
// change, and one saves as usual while the other compares everything.

#include "KnSoilDataModule.h"
#include "KnSoilDataModuleTestUtils.h"

#include "KnErrors.h"
#include "KnParameters.h"
#include "KnSoil.h"
#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilParameters.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnStressCurve.h"
#include "KnStressCurveList.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// The steps of a project's read taken one at a time, so that a test can change a list between
// them: the program reads a project in one call, where nothing comes between.
class TKProjectReadSteps
{
public:
  // Reads the project into User's lists, running Between after the soils are read and before
  // the stress tables are.
  static void Read(TKProjectUser& user, const std::function<void()>& between)
  {
    user.Module.ReadApplicationInfoModuleSelection(user.Selection);
    user.Module.ReadSoils(user.Soils);
    between();
    user.Module.ReadStressCurves(user.Curves);
    user.Module.RememberReadStressTables(user.Soils, user.Curves);
  }
};

namespace
{

class KnSoilDataModuleTracking : public TKSoilProjectFixture
{
protected:
  // A new project of three soils and two stress tables, saved by a module of its own.
  QString CreateProject(const QString& baseName)
  {
    TKProjectUser creator;
    PrepareModule(creator.Module);
    creator.Soils.SetDefinition(&FDefinition);
    int seed = 0;
    for (const char* name : {"Clay", "Peat", "Sand"})
    {
      auto soil = std::make_unique<TKSoil>();
      soil->SetName(name);
      soil->SetSoilDefinition(&FDefinition);
      soil->SetGamDry(14.0 + seed);
      soil->SetPhi(20.5 + seed++);
      soil->SetStressTableName("Curve 1");
      creator.Soils.Append(std::move(soil));
    }
    for (const char* name : {"Curve 1", "Curve 2"})
    {
      auto curve = std::make_unique<TKStressCurve>();
      curve->SetName(name);
      curve->SetPointCount(3);
      for (int p = 0; p < 3; ++p)
        curve->SetPoint(p, TStressPoint{10.0 * p, 5.0 * p + seed, 4.0 * p, 6.0 * p});
      creator.Curves.AddCurve(std::move(curve));
    }
    const QString path = DatabasePath(baseName);
    EXPECT_TRUE(creator.Module.CreateDatabase(path));
    creator.Module.WriteApplicationInfoModuleSelection(AllSoilModules);
    creator.Module.SaveSoils(creator.Soils, creator.Curves);
    return path;
  }

  // A twin of the project at Path.
  QString CopyProject(const QString& path, const QString& baseName)
  {
    const QString copy = DatabasePath(baseName);
    EXPECT_TRUE(QFile::copy(path, copy));
    return copy;
  }


  // Saves the same change of Tracked, as users save, and of Full, comparing everything: the two
  // ways of working out what changed give one change set (Tracked's from the list's tracked
  // changes when WorksFromTracking), and the saves send the same statements. With
  // CompareDatabases, both projects then hold the same.
  static void ExpectOneSave(TKProjectUser& tracked, TKProjectUser& full, bool worksFromTracking,
    bool compareDatabases = true)
  {
    const std::optional<TKChangeSet> trackedChanges =
      tracked.Module.ChangesToSave(tracked.Soils, tracked.Curves, tracked.Selection);
    const std::optional<TKChangeSet> fullChanges = full.Module.ChangesToSave(full.Soils, full.Curves, full.Selection, true);
    ASSERT_TRUE(trackedChanges && fullChanges);
    EXPECT_EQ(trackedChanges->Tracked, worksFromTracking);
    EXPECT_FALSE(fullChanges->Tracked);
    EXPECT_EQ(trackedChanges->Lines(), fullChanges->Lines());
    tracked.Save(false);
    full.Save(true);
    ASSERT_EQ(tracked.Statements, full.Statements);
    if (compareDatabases)
    {
      ASSERT_EQ(DumpDatabase(tracked.Module), DumpDatabase(full.Module));
    }
  }
};

void AddNamedSoilTo(TKProjectUser& user, const QString& name)
{
  auto soil = std::make_unique<TKSoil>();
  soil->SetName(name);
  soil->SetSoilDefinition(user.Soils.SoilDefinition());
  user.Soils.Append(std::move(soil));
}

// One kind of change, made the Step-th time (each time to something new); Tracked: its change
// set is worked out from the list's tracked changes, as after editing in the table.
struct TKChangeCase
{
  const char* Name;
  std::function<void(TKProjectUser&, int step)> Change;
  bool Tracked = true;
};

const TKChangeCase ChangeCases[] = {
  {"value", [](TKProjectUser& u, int step) { u.Soil("Peat").SetGamDry(30.25 + step); }},
  {"values of several soils",
    [](TKProjectUser& u, int step) {
      u.Soil("Clay").SetCohesion(1.5 * step);
      u.Soil("Peat").SetGamDry(30.25 + step);
      u.Soil("Sand").SetPhi(25.5 + step);
    }},
  {"a value set back to the stored one",
    [](TKProjectUser& u, int step) {
      u.Soil("Sand").SetGamDry(40.5 + step);
      const double stored = u.Soil("Clay").Phi();
      u.Soil("Clay").SetPhi(stored + 1.0);
      u.Soil("Clay").SetPhi(stored);
    }},
  {"rename", [](TKProjectUser& u, int step) { u.Soils.GetSoil(0)->SetName(QString("Loam %1").arg(step)); }},
  {"add",
    [](TKProjectUser& u, int step) {
      auto soil = std::make_unique<TKSoil>(&u.Soil("Sand"));
      soil->SetName(QString("Gravel %1").arg(step));
      soil->SetCohesion(2.5 * step);
      u.Soils.AddSoil(soil);
    }},
  {"delete", [](TKProjectUser& u, int) { u.Soils.RemoveAndFree(u.Soils.GetSoil(0)); }},
  {"move", [](TKProjectUser& u, int) { u.Soils.Move(0, u.Soils.Count() - 1); }},
  {"stress-table point",
    [](TKProjectUser& u, int step) { u.Curves.GetCurve(1)->SetPoint(1, TStressPoint{11.0, 7.5 + step, 6.0, 9.0}); },
    false},
  {"stress-table link",
    [](TKProjectUser& u, int step) { u.Soil("Sand").SetStressTableName(step % 2 ? "Curve 2" : "Curve 1"); }},
  {"new stress table",
    [](TKProjectUser& u, int step) {
      auto curve = std::make_unique<TKStressCurve>();
      curve->SetName(QString("Curve %1").arg(10 + step));
      u.Curves.AddCurve(std::move(curve));
      u.Soil("Peat").SetStressTableName(QString("Curve %1").arg(10 + step));
    },
    false},
  {"model selection", [](TKProjectUser& u, int step) { u.Selection = step % 2 ? SoilModuleBit(0) : AllSoilModules; }},
  // As the table stores a changed row once rows moved: a new soil under the old one's number.
  {"a soil replaced by a renamed copy keeping its number",
    [](TKProjectUser& u, int step) {
      TKSoil& old = u.Soil("Peat");
      auto copy = std::make_unique<TKSoil>(&old);
      copy->SetId(old.Id());
      copy->SetGamDry(12.5 + step);
      const int at = u.Soils.IndexOf(&old);
      u.Soils.RemoveAndFree(&old);
      u.Soils.Insert(at, std::move(copy));
      u.Soil("Peat").SetName(step % 2 ? "PEAT" : "Peat");
    }},
  {"an add, a delete and values at once",
    [](TKProjectUser& u, int step) {
      const TKSoil* gone = u.Soils.FindSoil("Clay");
      u.Soils.RemoveAndFree(gone ? gone : &u.Soil(QString("Gravel %1").arg(step - 1)));
      auto soil = std::make_unique<TKSoil>(&u.Soil("Sand"));
      soil->SetName(QString("Gravel %1").arg(step));
      u.Soils.AddSoil(soil);
      u.Soil("Sand").SetPhi(26.5 + step);
    }},
  // A new soil named as the material of one that went keeps that material.
  {"a soil deleted and another added under its name",
    [](TKProjectUser& u, int step) {
      u.Soils.RemoveAndFree(&u.Soil("Clay"));
      auto soil = std::make_unique<TKSoil>();
      soil->SetName(step % 2 ? "CLAY" : "clay");
      soil->SetSoilDefinition(u.Soils.SoilDefinition());
      soil->SetCohesion(3.5 * step);
      u.Soils.AddSoil(soil);
    },
    false},
  {"nothing", [](TKProjectUser&, int) {}},
};

TEST_P(KnSoilDataModuleTracking, ASaveWritesWhatComparingEverythingWrites)
{
  const QString project = CreateProject("project");
  int n = 0;
  for (const TKChangeCase& c : ChangeCases)
  {
    SCOPED_TRACE(c.Name);
    auto tracked = OpenAsUser(CopyProject(project, QString("tracked%1").arg(n)));
    auto full = OpenAsUser(CopyProject(project, QString("full%1").arg(n++)));
    // Once after reading, once after a save of its own.
    for (int step = 1; step <= 2; ++step)
    {
      SCOPED_TRACE(step);
      c.Change(*tracked, step);
      c.Change(*full, step);
      ExpectOneSave(*tracked, *full, c.Tracked);
    }
    // Nothing changed since: nothing is sent at all.
    tracked->Save(false);
    EXPECT_EQ(tracked->Statements, QStringList());
  }
}

// A change set holds each change once, as the values it writes, and nothing that did not change.
TEST_P(KnSoilDataModuleTracking, AChangeSetHoldsWhatChangedAndNothingElse)
{
  const QString project = CreateProject("project");
  const auto material = [](const TKProjectUser& u, const char* name) { return QString::number(u.Soil(name).Id()); };
  struct TKExpectedCase
  {
    const char* Name;
    std::function<void(TKProjectUser&)> Change;
    std::function<QStringList(const TKProjectUser&)> Lines;
  };
  const TKExpectedCase cases[] = {
    {"value", [](TKProjectUser& u) { u.Soil("Peat").SetGamDry(30.25); },
      [&](const TKProjectUser& u) {
        return QStringList{QString("update SoilGamDry of material %1: 15 to 30.25").arg(material(u, "Peat"))};
      }},
    {"rename", [](TKProjectUser& u) { u.Soil("Clay").SetName("Loam"); },
      [&](const TKProjectUser& u) {
        return QStringList{QString("rename material %1 \"Clay\" to \"Loam\"").arg(material(u, "Loam"))};
      }},
    {"delete", [](TKProjectUser& u) { u.Soils.RemoveAndFree(&u.Soil("Sand")); },
      [](const TKProjectUser&) { return QStringList{"delete material 3"}; }},
    {"a value set back, a move", [](TKProjectUser& u) {
        u.Soil("Clay").SetPhi(40.0);
        u.Soil("Clay").SetPhi(20.5);
        u.Soils.Move(0, 2);
      },
      [](const TKProjectUser&) { return QStringList(); }},
    {"selection", [](TKProjectUser& u) { u.Selection = SoilModuleBit(0); },
      [](const TKProjectUser&) { return QStringList{"selection 1"}; }},
  };
  int n = 0;
  for (const TKExpectedCase& c : cases)
  {
    SCOPED_TRACE(c.Name);
    auto user = OpenAsUser(CopyProject(project, QString("case%1").arg(n++)));
    ASSERT_EQ(user->Soil("Sand").Id(), 3);
    c.Change(*user);
    const std::optional<TKChangeSet> changes = user->Module.ChangesToSave(user->Soils, user->Curves, user->Selection);
    ASSERT_TRUE(changes);
    EXPECT_TRUE(changes->Tracked);
    EXPECT_EQ(changes->Lines(), c.Lines(*user));
    EXPECT_EQ(changes->Empty(), c.Lines(*user).isEmpty());
    EXPECT_EQ(user->Module.HasChangesToSave(user->Soils, user->Curves, user->Selection), !changes->Empty());
  }
  // A new material: its name, then every value it holds, each once.
  auto user = OpenAsUser(CopyProject(project, "add"));
  auto soil = std::make_unique<TKSoil>(&user->Soil("Sand"));
  soil->SetName("Gravel");
  user->Soils.AddSoil(soil);
  const QStringList lines = user->Module.ChangesToSave(user->Soils, user->Curves, user->Selection)->Lines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.front(), "add material \"Gravel\"");
  QSet<QString> keys;
  for (const QString& line : lines.mid(1))
  {
    EXPECT_TRUE(line.startsWith("insert ") && line.contains("of material \"Gravel\": ")) << line.toStdString();
    keys.insert(line.section(u' ', 1, 1));
  }
  EXPECT_EQ(keys.size(), lines.size() - 1);
  EXPECT_TRUE(keys.contains("SoilGamDry") && keys.contains("SoilStressTableName"));
}

// A save that committed is saved, whatever fails afterwards; the save after it still writes
// what comparing everything writes.
TEST_P(KnSoilDataModuleTracking, AFailureAfterTheCommitLeavesTheSaveSavedAndTheNextSaveRight)
{
  const QString project = CreateProject("project");
  int n = 0;
  for (const TKChangeCase& c : ChangeCases)
  {
    SCOPED_TRACE(c.Name);
    auto tracked = OpenAsUser(CopyProject(project, QString("tracked%1").arg(n)));
    auto full = OpenAsUser(CopyProject(project, QString("full%1").arg(n++)));
    for (int step = 1; step <= 2; ++step)
    {
      SCOPED_TRACE(step);
      c.Change(*tracked, step);
      c.Change(*full, step);
      if (step == 1)
        tracked->Module.SetCommittedHook([] { throw EDatabaseError("injected failure"); });
      EXPECT_NO_THROW(tracked->Save(false));
      tracked->Module.SetCommittedHook({});
      full->Save(true);
      EXPECT_EQ(DumpDatabase(tracked->Module), DumpDatabase(full->Module));
    }
  }
}

// A name typed with blanks at either end is saved trimmed, also by a save that looks only at
// the soils changed since the last one.
TEST_P(KnSoilDataModuleTracking, ANameTypedWithBlanksAroundItIsSavedTrimmed)
{
  int n = 0;
  for (const bool savedBefore : {false, true})
  {
    SCOPED_TRACE(savedBefore ? "after a save" : "after reading");
    auto user = OpenAsUser(CreateProject(QString("blanks%1").arg(n++)));
    if (savedBefore)
    {
      user->Soil("Sand").SetPhi(33.0);
      user->Save(false);
    }
    // A rename alone, then an add.
    TKSoil& clay = user->Soil("Clay");
    clay.SetName(" Loam\t");
    user->Save(false);
    EXPECT_EQ(clay.Name(), "Loam");
    AddNamedSoilTo(*user, "Silt  ");
    user->Save(false);
    EXPECT_EQ(user->Soils.GetSoil(user->Soils.Count() - 1)->Name(), "Silt");
    user->Save(false);
    EXPECT_EQ(user->Writes(), QStringList());
  }
}

TEST_P(KnSoilDataModuleTracking, AChangeAfterSavesOfValuesWritesWhatComparingEverythingWrites)
{
  const QString project = CreateProject("project");
  // Peat and Sand stand through every change of the table.
  const TKChangeCase values = {"values", [](TKProjectUser& u, int step) {
                                 u.Soil("Peat").SetGamDry(30.25 + step);
                                 u.Soil("Sand").SetPhi(25.5 + step);
                               }};
  int n = 0;
  for (const TKChangeCase& c : ChangeCases)
  {
    SCOPED_TRACE(c.Name);
    auto tracked = OpenAsUser(CopyProject(project, QString("tracked%1").arg(n)));
    auto full = OpenAsUser(CopyProject(project, QString("full%1").arg(n++)));
    // Saves of values only, then this change, then values again.
    for (int step = 1; step <= 5; ++step)
    {
      SCOPED_TRACE(step);
      const TKChangeCase& change = step == 4 ? c : values;
      change.Change(*tracked, step);
      change.Change(*full, step);
      tracked->Save(false);
      full->Save(true);
      EXPECT_EQ(tracked->Statements, full->Statements);
      EXPECT_EQ(DumpDatabase(tracked->Module), DumpDatabase(full->Module));
    }
  }
}

// Rows come and go over many saves: soils added, deleted, moved, taken out and put back, a new
// soil where a freed one stood. Every save still looks only at what its list's journal names,
// and writes what comparing everything writes, also once most soils it noted went and its note
// is made anew.
TEST_P(KnSoilDataModuleTracking, ManySavesOfRowsThatCameAndWentWriteWhatComparingEverythingWrites)
{
  const QString project = CreateProject("project");
  auto tracked = OpenAsUser(CopyProject(project, "tracked"));
  auto full = OpenAsUser(CopyProject(project, "full"));
  const auto change = [](TKProjectUser& u, int step) {
    auto soil = std::make_unique<TKSoil>(u.Soils.GetSoil(0));
    soil->SetName(QString("Row %1").arg(step));
    soil->SetGamDry(10.0 + step);
    u.Soils.AddSoil(soil);
    if (step % 2 == 0)
      u.Soils.RemoveAndFree(u.Soils.GetSoil(0));
    if (step % 4 == 0)
      u.Soils.Move(0, u.Soils.Count() - 1);
    if (step % 5 == 0)
      u.Soils.Insert(0, u.Soils.Delete(u.Soils.Count() - 1));
    if (step % 7 == 0)
    {
      // Freed, then a new soil made at once, perhaps where it stood.
      u.Soils.RemoveAndFree(u.Soils.GetSoil(1));
      auto next = std::make_unique<TKSoil>(u.Soils.GetSoil(0));
      next->SetName(QString("Row %1 again").arg(step));
      u.Soils.AddSoil(next);
    }
    u.Soils.GetSoil(u.Soils.Count() / 2)->SetPhi(20.0 + step);
  };
  for (int step = 1; step <= 110; ++step)
  {
    SCOPED_TRACE(step);
    change(*tracked, step);
    change(*full, step);
    ASSERT_NO_FATAL_FAILURE(ExpectOneSave(*tracked, *full, true, step % 15 == 0));
  }
  tracked->Save(false);
  EXPECT_EQ(tracked->Statements, QStringList());
}

TEST_P(KnSoilDataModuleTracking, ASaveAfterAFailedSaveStillWritesTheFailedSavesChanges)
{
  // Values only, and values with a rename; each right after opening and after a save.
  int n = 0;
  for (const bool rename : {false, true})
    for (const bool savedBefore : {false, true})
    {
      SCOPED_TRACE(testing::Message() << "rename " << rename << ", saved before " << savedBefore);
      const QString path = CreateProject(QString("failing%1").arg(n++));
      auto user = OpenAsUser(path);
      if (savedBefore)
      {
        user->Soil("Sand").SetPhi(33.0);
        user->Save(false);
      }
      user->Soil("Peat").SetGamDry(31.5);
      if (rename)
        user->Soil("Clay").SetName("Loam");
      user->Module.SetStatementHook([](const QString& statement) {
        if (statement.startsWith("UPDATE ParameterValues"))
          throw EDatabaseError("injected failure");
      });
      EXPECT_THROW(user->Module.SaveSoils(user->Soils, user->Curves), EKError);
      user->Module.SetStatementHook({});
      user->Save(false);
      auto reader = OpenAsUser(path);
      EXPECT_EQ(reader->Soil("Peat").GamDry(), 31.5);
      EXPECT_NO_THROW(reader->Soil(rename ? "Loam" : "Clay"));
      user->Save(false);
      EXPECT_EQ(user->Statements, QStringList());
    }
}

TEST_P(KnSoilDataModuleTracking, AChangeMadeWhileTheProjectWasReadIsSaved)
{
  const QString path = CreateProject("between");
  TKProjectUser user;
  PrepareModule(user.Module);
  ASSERT_TRUE(user.Module.OpenDatabase(path));
  user.Soils.SetDefinition(&FDefinition);
  TKProjectReadSteps::Read(user, [&] {
    // Changed after the soils were read and before the stress tables were.
    user.Soil("Peat").SetGamDry(33.5);
  });
  user.Save(false);
  EXPECT_EQ(user.Writes().size(), 1);
  auto reader = OpenAsUser(path);
  EXPECT_EQ(reader->Soil("Peat").GamDry(), 33.5);
  user.Save(false);
  EXPECT_EQ(user.Statements, QStringList());
}

// A soil is checked against its rows as they are applied: a row of its material that comes
// later, after other materials' rows, counts as much as the first.
TEST_P(KnSoilDataModuleTracking, ARowOfAMaterialThatComesApartIsNotedAsItEndsUp)
{
  const QString project = CreateProject("apart");
  {
    auto planter = OpenAsUser(project);
    // Peat's friction angle, with another value, after every other row (a second row of it
    // would be refused when the project is opened).
    const QString phi = QString("(SELECT PN_NR FROM PARAMETERNAMES WHERE PN_NAME = 'SoilPhi')");
    ASSERT_TRUE(planter->Module.RunScript(
      {QString("DELETE FROM PARAMETERVALUES WHERE MA_NR = %1 AND PN_NR = %2").arg(planter->Soil("Peat").Id()).arg(phi),
        "",
        QString("INSERT INTO PARAMETERVALUES (MA_NR, PN_NR, PV_VALUE) SELECT %1, PN_NR, 27.25 FROM PARAMETERNAMES "
                "WHERE PN_NAME = 'SoilPhi'")
          .arg(planter->Soil("Peat").Id())}));
  }
  auto tracked = OpenAsUser(CopyProject(project, "tracked"));
  auto full = OpenAsUser(CopyProject(project, "full"));
  ASSERT_EQ(tracked->Soil("Peat").Phi(), 27.25);
  tracked->Save(false);
  full->Save(true);
  EXPECT_EQ(tracked->Statements, full->Statements);
  EXPECT_EQ(DumpDatabase(tracked->Module), DumpDatabase(full->Module));
  // The late row is what Peat holds: nothing to write.
  EXPECT_EQ(full->Writes().size(), 0) << full->Writes().join(u'\n').toStdString();
}

TEST_P(KnSoilDataModuleTracking, AnUnchangedSoilStillMeetsAnotherUsersClash)
{
  const QString path = CreateProject("clash");
  auto a = OpenAsUser(path);
  auto b = OpenAsUser(path);
  a->Soil("Peat").SetGamDry(40.0);
  a->Save(false);
  // B changes the same value after saving another one: the clash is still caught.
  b->Soil("Sand").SetGamDry(41.0);
  b->Save(false);
  b->Soil("Peat").SetGamDry(42.0);
  EXPECT_THROW(b->Save(false), EDataModuleError);
}

TEST_P(KnSoilDataModuleTracking, ASaveOfAValueARenameOrADeletedMaterialFindsItsStatementsPrepared)
{
  const QString path = CreateProject("ready");
  struct TCase
  {
    const char* What;
    std::function<void(TKProjectUser&, const QString&)> Change;
    // Another user's save before this user's first, which makes that one a clash.
    std::function<void(TKProjectUser&)> Other;
    qsizetype Writes = 0;
    // Its statements are prepared when a project of the Access kind is opened.
    bool ReadyAtOpen = true;
  };
  const auto value = [](TKProjectUser& user, const QString& name) { user.Soil(name).SetGamDry(30.5); };
  const auto remove = [](TKProjectUser& user, const QString& name) { user.Soils.RemoveAndFree(&user.Soil(name)); };
  const auto rename = [](TKProjectUser& user, const QString& name) { user.Soil(name).SetName(name + " renamed"); };
  const auto otherValue = [](TKProjectUser& user) { user.Soil("Peat").SetGamDry(33.0); };
  const TCase cases[] = {
    {"a value", value, {}, 1},
    {"a deleted material", remove, {}, 2},
    // A name given also takes the other kind's turn for names.
    {"a renamed material", rename, {}, 1, false},
    {"a value changed by another user", value, otherValue, 0},
    {"a deleted material changed by another user", remove, otherValue, 0},
  };
  int n = 0;
  for (const TCase& c : cases)
  {
    SCOPED_TRACE(c.What);
    const QString copy = CopyProject(path, QStringLiteral("ready%1").arg(++n));
    auto user = OpenAsUser(copy);
    if (c.Other)
    {
      auto other = OpenAsUser(copy);
      c.Other(*other);
      other->Save(false);
    }
    // Opening a project of the Access kind prepares them; the other kind's first save does.
    int prepared = user->Module.StatementsPrepared();
    c.Change(*user, "Peat");
    if (c.Other)
    {
      EXPECT_THROW(user->Save(false), EDataModuleError);
      continue;
    }
    user->Save(false);
    EXPECT_EQ(user->Writes().size(), c.Writes);
    if (Kind() == ctAccess && c.ReadyAtOpen)
    {
      EXPECT_EQ(user->Module.StatementsPrepared(), prepared);
    }
    prepared = user->Module.StatementsPrepared();
    c.Change(*user, "Sand");
    user->Save(false);
    EXPECT_EQ(user->Writes().size(), c.Writes);
    EXPECT_EQ(user->Module.StatementsPrepared(), prepared);
    // What was saved is what the project now holds.
    auto reader = OpenAsUser(copy);
    ASSERT_EQ(reader->Soils.Count(), user->Soils.Count());
    for (int i = 0; i < user->Soils.Count(); ++i)
      EXPECT_EQ(reader->Soil(user->Soils.GetSoil(i)->Name()).GamDry(), user->Soils.GetSoil(i)->GamDry());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KnSoilDataModuleTracking, ::testing::Values(ctAccess, ctInterbase),
  [](const ::testing::TestParamInfo<TKConnectionType>& info) {
    return std::string(info.param == ctAccess ? "Access" : "Firebird");
  });

} // namespace
