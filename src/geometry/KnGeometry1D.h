#pragma once
// The one-dimensional soil profile the programs use: its material colours come from a soil
// list, and its layers can be imported from a table of up to 500 layers.

#include "KnGeometry1DBase.h"

#include <QString>

#include <array>

class TKSoilList;

// The entries a layer table holds.
inline constexpr int LayerTableSize = 500;

// A layer table: entry n (1..500) is at index n - 1 of each array. An entry with code -1 and
// an empty name ends the table.
struct TLayerTable
{
  std::array<double, LayerTableSize> TopLevels{};
  std::array<double, LayerTableSize> BottomLevels{};
  std::array<int, LayerTableSize> Codes{};
  std::array<QString, LayerTableSize> Names{};
};

class TKGeometry1D : public TKGeometry1DBase
{
public:
  TKGeometry1D();
  ~TKGeometry1D() override;

  // Not owned; null until the owner sets it.
  TKSoilList* SoilList() const { return FSoilList; }
  void SetSoilList(TKSoilList* Value) { FSoilList = Value; }

  // The colour of the soil of that name in the soil list (ASCII case ignored); white
  // without a list or without such a soil.
  TColor MaterialColour(const QString& Name) const override;
  // The used entries become the layers (levels rounded to 3 decimals); the bottom level is
  // the bottom of the last one. Nothing for a null table.
  void ImportLayers(const TLayerTable* Table);

private:
  TKSoilList* FSoilList = nullptr;
  // Set on creation; nothing in this library reads it.
  bool FCreatedFlag = false;
};
