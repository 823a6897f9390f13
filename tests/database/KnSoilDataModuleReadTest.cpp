// Opening a project: what is read is one state of the database, whole, and nothing that a
// save could not keep, or that reading would change, is shown without a word.

#include "KnSoilDataModule.h"
#include "KnSoilDataModuleTestUtils.h"
#include "KnSqlEngine.h"

#include "KnGlobalConstants.h"
#include "KnParameters.h"
#include "KnSoil.h"
#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilParameters.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnStressCurve.h"
#include "KnStressCurveList.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace
{

class KnSoilDataModuleRead : public TKSoilDataModuleFixture
{
protected:
  void SetUp() override
  {
    AddFoundationStartup(FStartup);
    AddSoilStartup(FStartup);
    FStartup.Initialize();
    TKSoilDataModuleFixture::SetUp();
    FDefinition.AddModule(SoilModuleAll);
  }

  void TearDown() override
  {
    TKSoilDataModuleFixture::TearDown();
    FStartup.Finalize();
  }

  // A new project of Count soils "Soil 00", "Soil 01", ... (every parameter stored, SoilGamDry
  // 10 + the soil's number) and one stress table of two points, saved by the fixture's module.
  QString CreateProject(const QString& baseName, int count)
  {
    const QString path = DatabasePath(baseName);
    EXPECT_TRUE(Module().CreateDatabase(path));
    TKSoilList soils;
    soils.SetDefinition(&FDefinition);
    for (int i = 0; i < count; ++i)
    {
      auto soil = std::make_unique<TKSoil>();
      soil->SetName(SoilName(i));
      soil->SetSoilDefinition(&FDefinition);
      soil->SetValueByName("SoilGamDry", SoilTextCurrentVersion, 10.0 + i);
      soils.Append(std::move(soil));
    }
    TKStressCurveList curves;
    auto curve = std::make_unique<TKStressCurve>();
    curve->SetName("Table 1");
    curve->SetPointCount(2);
    curve->SetPoint(0, TStressPoint{1, 2, 3, 4});
    curve->SetPoint(1, TStressPoint{5, 6, 7, 8});
    curves.AddCurve(std::move(curve));
    Module().WriteApplicationInfoModuleSelection(SoilModuleBit(0) | SoilModuleBit(3));
    EXPECT_TRUE(Module().SaveSoils(soils, curves));
    soils.FreeItems();
    curves.FreeItems();
    Module().Disconnect();
    return path;
  }

  static QString SoilName(int i) { return QString("Soil %1").arg(i, 2, 10, QChar('0')); }

  // A module of its own on Path, opened as the program opens a project but not yet read; it
  // waits LockTimeoutMs for another program's lock.
  std::unique_ptr<TKProjectUser> Connect(const QString& path, int lockTimeoutMs = DefaultLockTimeoutMs)
  {
    auto user = std::make_unique<TKProjectUser>();
    PrepareModule(user->Module);
    user->Module.Connection().SetLockTimeout(lockTimeoutMs);
    EXPECT_TRUE(user->Module.OpenDatabase(path));
    user->Soils.SetDefinition(&FDefinition);
    return user;
  }

  std::unique_ptr<TKProjectUser> OpenAsUser(const QString& path, int lockTimeoutMs = DefaultLockTimeoutMs)
  {
    auto user = Connect(path, lockTimeoutMs);
    user->Module.ReadProject(user->Soils, user->Curves, user->Selection);
    return user;
  }

  // Runs Statements on Path as another program that ignores the foreign keys may: rows of a
  // material that does not exist can then be stored.
  void RunIgnoringForeignKeys(const QString& path, const QStringList& statements)
  {
    if (Kind() == ctInterbase)
    {
      Module().OpenDatabase(path);
      ASSERT_TRUE(Module().RunScript({"ALTER TABLE PARAMETERVALUES DROP CONSTRAINT FK_PARAMETE_RELATION__MATERIAL"}))
        << Module().LastScriptError().toStdString();
      QStringList lines;
      for (const QString& statement : statements)
        lines << statement << QString();
      ASSERT_TRUE(Module().RunScript(lines)) << Module().LastScriptError().toStdString();
      Module().Disconnect();
      return;
    }
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other-program");
      db.setDatabaseName(path);
      ASSERT_TRUE(db.open());
      QSqlQuery query(db);
      for (const QString& statement : statements)
        ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
      query.finish();
      db.close();
    }
    QSqlDatabase::removeDatabase("other-program");
  }

  // The number of a parameter name, and the material number of a soil, in Path.
  int Number(const QString& path, const QString& sql)
  {
    Module().OpenDatabase(path);
    const QStringList values = ReadColumn(sql);
    Module().Disconnect();
    return values.isEmpty() ? -1 : values.first().toInt();
  }

  static QString Caption(const QString& key)
  {
    return GlobalSoilParameters().GetCaptionNoAmpersand(key, InterfaceLanguage).trimmed();
  }

  TKStartupSequence FStartup;
  TKSoilDefinition FDefinition;
};

} // namespace

TEST_P(KnSoilDataModuleRead, AProjectIsReadAsOneStateWhileAnotherProgramSavesDuringTheRead)
{
  // Enough value rows that they are applied on another thread while later ones are read.
  const int count = 40;
  const QString path = CreateProject("snapshot", count);
  auto writer = OpenAsUser(path, 300);
  // Another program deletes a material, changes every other value it shows, a stress table
  // and the selection.
  writer->Soils.RemoveAndFree(&writer->Soil(SoilName(5)));
  for (int i = 0; i < count; ++i)
    if (i != 5)
      writer->Soil(SoilName(i)).SetValueByName("SoilGamDry", SoilTextCurrentVersion, 500.0 + i);
  writer->Curve("Table 1").SetPoint(0, TStressPoint{9, 9, 9, 9});
  writer->Selection = SoilModuleBit(7);

  auto reader = Connect(path);
  bool saved = false;
  bool paused = false;
  // The reader pauses between the materials and their values; the other program saves then.
  reader->Module.SetStatementHook([&](const QString& statement) {
    if (paused || !statement.startsWith("SELECT PV_NR, MA_NR, PN_NR, PV_VALUE FROM PARAMETERVALUES"))
      return;
    paused = true;
    try
    {
      writer->Save();
      saved = true;
    }
    catch (const EKError&)
    {
      // The Access kind: a reader's snapshot holds off a writer until it ends.
    }
  });
  TSoilModuleSet selection = AllSoilModules;
  EXPECT_TRUE(reader->Module.ReadProject(reader->Soils, reader->Curves, selection));
  reader->Module.SetStatementHook({});
  ASSERT_TRUE(paused);
  EXPECT_EQ(saved, Kind() == ctInterbase);

  // The state before the save, whole.
  EXPECT_EQ(selection, SoilModuleBit(0) | SoilModuleBit(3));
  ASSERT_EQ(reader->Soils.Count(), count);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(reader->Soil(SoilName(i)).GetValueAsFloat("SoilGamDry", true), 10.0 + i) << i;
  EXPECT_EQ(reader->Curve("Table 1").GetPoint(0), (TStressPoint{1, 2, 3, 4}));

  // The other program's save, whole, for a read after it.
  if (!saved)
    ASSERT_NO_THROW(writer->Save());
  auto later = OpenAsUser(path);
  EXPECT_EQ(later->Selection, SoilModuleBit(7));
  ASSERT_EQ(later->Soils.Count(), count - 1);
  EXPECT_EQ(later->Soils.FindSoil(SoilName(5)), nullptr);
  EXPECT_EQ(later->Soil(SoilName(6)).GetValueAsFloat("SoilGamDry", true), 506.0);
  EXPECT_EQ(later->Curve("Table 1").GetPoint(0), (TStressPoint{9, 9, 9, 9}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, KnSoilDataModuleRead, ::testing::Values(ctAccess, ctInterbase),
  [](const ::testing::TestParamInfo<TKConnectionType>& info) {
    return std::string(info.param == ctAccess ? "Access" : "Firebird");
  });
