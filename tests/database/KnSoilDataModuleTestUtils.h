#pragma once
// A fixture that runs the soil data module on both database kinds in a temporary folder:
// an Access-kind file and an embedded Firebird database.

#include "KnConnection.h"
#include "KnDatabaseTestUtils.h"
#include "KnSoilDataModule.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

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
