/*
 * Looks material colours up by name in the soil list, and imports a layer table by counting its
 * entries up to the first unused one and then filling that many layers.
 */
#include "KnGeometry1D.h"

#include "KnGeometryConstants.h"
#include "KnSoil.h"
#include "KnSoilList.h"

namespace
{
constexpr TColor White = 0x00FFFFFF;

bool IsUnusedEntry(const TLayerTable& Table, int Index)
{
  return Table.Codes[size_t(Index)] == -1 && Table.Names[size_t(Index)].isEmpty();
}
} // namespace

TKGeometry1D::TKGeometry1D()
{
  FCreatedFlag = true;
  SetOpenBottom(false);
}

TKGeometry1D::~TKGeometry1D() = default;

TColor TKGeometry1D::MaterialColour(const QString& Name) const
{
  const TKSoil* soil = FSoilList ? FSoilList->FindSoil(Name) : nullptr;
  return soil ? soil->Color() : White;
}

void TKGeometry1D::ImportLayers(const TLayerTable* Table)
{
  if (!Table)
    return;
  int count = 0;
  while (count < LayerTableSize && !IsUnusedEntry(*Table, count))
    ++count;
  SetLayerCount(count);
  for (int i = 0; i < count; ++i)
  {
    ResetLayerData(i);
    SetTopLevel(i, RoundGeometryValue(Table->TopLevels[size_t(i)]));
    SetMaterialName(i, Table->Names[size_t(i)]);
  }
  // Comes last because SetTopLevel may have lowered the stored bottom; an empty table leaves no
  // layers and the old bottom.
  if (count >= 1)
    SetBottomLevel(RoundGeometryValue(Table->BottomLevels[size_t(count - 1)]));
}
