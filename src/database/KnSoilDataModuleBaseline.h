#pragma once
// What the soil data module last read from or wrote to its open database: the state a save
// compares the user's lists with, so that it writes only this user's changes, and the values
// that guard its writes (a row another user changed since is a clash, never overwritten).
//
// Three parts are known or not, each on its own: the soils (materials, parameter names and
// values), the stress tables, and the soil-model selection. A part that was never read or
// written since the database was set is taken from the database when a save needs it.

#include "KnSoilDefinition.h"
#include "KnStressCurve.h"

#include <QHash>
#include <QString>
#include <cmath>
#include <vector>

// One PARAMETERVALUES row as read or written; a null value is NaN.
struct TKBaselineValue
{
  int PV_NR = 0;
  double Value = 0.0;
  bool IsNull() const { return std::isnan(Value); }
};

struct TKBaselineTable
{
  int Number = 0;
  QString Name;
  TStressPointArray Points;
};

struct TKSoilDataBaseline
{
  static quint64 ValueKey(int materialNumber, int parameterNumber)
  {
    return (quint64(quint32(materialNumber)) << 32) | quint32(parameterNumber);
  }

  // The database file the baseline belongs to.
  QString FileName;

  bool SoilsKnown = false;
  // Material numbers with their names (trimmed), in the order read.
  std::vector<std::pair<int, QString>> Materials;
  // Parameter names (trimmed) with their numbers.
  std::vector<std::pair<int, QString>> Keys;
  // By (material, parameter): the first row of that pair.
  QHash<quint64, TKBaselineValue> Values;
  // Rows per material, duplicates included.
  QHash<int, int> ValueCounts;

  bool TablesKnown = false;
  std::vector<TKBaselineTable> Tables;

  bool SelectionKnown = false;
  // False when APPLICATIONINFO has no row.
  bool HasSelection = false;
  TSoilModuleSet Selection = 0;

  // Every part unknown, for the database File.
  void Reset(const QString& fileName)
  {
    *this = TKSoilDataBaseline();
    FileName = fileName;
  }

  void AddValue(int valueNumber, int materialNumber, int parameterNumber, double value)
  {
    const quint64 key = ValueKey(materialNumber, parameterNumber);
    if (!Values.contains(key))
      Values.insert(key, {valueNumber, value});
    ++ValueCounts[materialNumber];
  }
};
