#pragma once
// Soil models and soil definitions.
//
// A soil model is one of the analysis programs (or one of their sub-modules) whose soil
// parameters a project database serves; the 19 models form the fixed SoilModuleTable. A soil
// definition is the ordered set of soil parameter names in use, built by adding the names of
// one or more soil models. It decides which "[SOIL]" keys a soil writes, which values the
// database stores and which columns the soil table shows.

#include "KnObject.h"
#include "KnStrings.h"

#include <QLatin1String>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// A soil model number, 0..18: the index into SoilModuleTable.
using TSoilModule = int;
// A set of soil models held in 4 bytes, bit i standing for model i. This is the form in which
// the selection travels between the database layer, the selection dialog and the soil table.
using TSoilModuleSet = uint32_t;

inline constexpr int SoilModuleCount = 19;
inline constexpr TSoilModule SoilModuleAll = 0;
inline constexpr TSoilModule SoilModuleGeometry = 1;
inline constexpr TSoilModuleSet AllSoilModules = 0x7FFFF;

constexpr bool IsValidSoilModule(TSoilModule module)
{
  return module >= 0 && module < SoilModuleCount;
}

// The bit of one model; 0 for a number outside 0..18.
constexpr TSoilModuleSet SoilModuleBit(TSoilModule module)
{
  return IsValidSoilModule(module) ? (TSoilModuleSet(1) << module) : 0;
}

constexpr bool SoilModuleInSet(TSoilModuleSet set, TSoilModule module)
{
  return (set & SoilModuleBit(module)) != 0;
}

struct TSSoilModuleInfo
{
  // The model's name as the database stores it.
  QLatin1String Key;
  // The name shown to the user.
  TSL Captions;
  // A sub-module belongs to the nearest model before it that is not a sub-module.
  bool IsSubModule;
};

extern const std::array<TSSoilModuleInfo, SoilModuleCount> SoilModuleTable;

// The model a sub-module belongs to (the model itself when it is none); -1 for a number
// outside 0..18.
TSoilModule SoilModuleOwner(TSoilModule module);

// The ordered set of soil parameter names in use: names keep the order in which they were
// added, never repeat, and are compared without regard to (ASCII) letter case.
class TKSoilDefinition
{
public:
  // The names in the order in which they were added.
  const QStringList& Names() const { return FNames; }
  int Count() const { return int(FNames.size()); }

  // Appends Name unless the definition already holds it.
  void Add(const QString& name);
  bool Contains(const QString& name) const;
  void Clear();
  // Takes the names of Other; the revision stays when they are the names held already.
  void Assign(const TKSoilDefinition& other);
  // Adds the parameter names of one soil model in the model's order; a number outside 0..18
  // adds nothing.
  void AddModule(TSoilModule module);
  // Changes whenever the names do.
  uint64_t Revision() const { return FRevision; }

private:
  QStringList FNames;
  uint64_t FRevision = NextChangeStamp();
  // The names folded to upper case, for the case-insensitive membership test.
  QSet<QString> FFoldedNames;
};

// The definition of the soil models selected for the open project; starts empty.
TKSoilDefinition& GlobalSoilDefinition();
void CreateGlobalSoilDefinition();
void FreeGlobalSoilDefinition();
