#pragma once
// A fixture that runs the soil data module on both database kinds in a temporary folder:
// an Access-kind file and an embedded Firebird database.

#include "KnConnection.h"
#include "KnDatabaseTestUtils.h"
#include "KnSoilDataModule.h"
#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnStartup.h"
#include "KnStressCurveList.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A program on a project: a data module and lists of its own.
struct TKProjectUser
{
  TKSoilDataModule Module;
  TKSoilList Soils;
  TKStressCurveList Curves;
  TSoilModuleSet Selection = AllSoilModules;
  // The last Read found a selection stored.
  bool SelectionStored = false;
  QStringList Statements;

  ~TKProjectUser();
  // Raises EKError when the user's lists hold none of that name.
  TKSoil& Soil(const QString& name) const;
  TKStressCurve& Curve(const QString& name) const;
  // Reads the open project into the lists as the program opens one (ReadProject), so that
  // the first save takes the path a user's first save takes.
  bool Read();
  // Saves as the product does, the statements sent kept in Statements; Full compares every
  // soil, as a first save does.
  void Save(bool full = false);
  // The statements of the last save that write (INSERT, UPDATE, DELETE).
  QStringList Writes() const;
};

// Every row of every table of Module's open project, in key order: the whole database as text.
QStringList DumpDatabase(TKSoilDataModule& module);

class TKSoilDataModuleFixture : public ::testing::TestWithParam<TKConnectionType>
{
protected:
  void SetUp() override;
  void TearDown() override;

  TKConnectionType Kind() const { return GetParam(); }
  TKSoilDataModule& Module() { return *FModule; }
  // Points a module at the fixture's program folder.
  void PrepareModule(TKSoilDataModule& module) const;
  // A database file of the fixture's kind in its database folder.
  QString DatabasePath(const QString& baseName) const;
  QString TempPath(const QString& relative) const;
  QString ProgramFolder() const;
  // Writes a script (CR LF lines) below the program folder; returns its full name.
  QString WriteScript(const QString& relative, const QStringList& lines) const;
  // An empty database of the fixture's kind, without tables; returns its file name.
  QString CreateEmptyDatabase(const QString& baseName) const;
  // The first column of every row of a query on the module's open database, trimmed.
  QStringList ReadColumn(const QString& sql);

private:
  QTemporaryDir FDir;
  std::unique_ptr<TKSoilDataModule> FModule;
};

// The fixture of tests that save and read soils: the soil catalogue started, and a definition
// of every soil model's parameters.
class TKSoilProjectFixture : public TKSoilDataModuleFixture
{
protected:
  void SetUp() override;
  void TearDown() override;

  // A new project of Count soils "Soil 00", "Soil 01", ... (every parameter stored, SoilGamDry
  // 10 + the soil's number), one stress table of two points and a model selection, saved by
  // the fixture's module, which is then closed.
  QString CreateProject(const QString& baseName, int count);
  static QString SoilName(int i) { return QString("Soil %1").arg(i, 2, 10, QChar('0')); }
  // Opens and reads Path as the program does, where that must be refused as damaged: the
  // refusal's message, after checking that it says so and that no soil was read.
  QString DamagedOpenRefusal(const QString& path);
  // Another program opening Path as the program does: its own module, its lists read.
  std::unique_ptr<TKProjectUser> OpenAsUser(const QString& path);

  TKStartupSequence FStartup;
  TKSoilDefinition FDefinition;
};
