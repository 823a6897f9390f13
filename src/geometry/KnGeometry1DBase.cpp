/*
 * Keeps a layer column as an array of top levels plus one stored bottom level, so the bottom of a
 * layer is the top of the next one and is not stored twice. Layer access goes through Layer, which
 * checks the index, while the open-bottom flag only masks the stored bottom when it is asked for.
 * Soil type codes and default colours both come from one keyword search in the material name.
 * ReadData and WriteData must keep the same line order, as the text has no labels.
 */
#include "KnGeometry1DBase.h"

#include "KnGeometryConstants.h"
#include "KnGeometryTextNumbers.h"
#include "KnStrings.h"
#include "KnTextFile.h"

#include <algorithm>
#include <array>

namespace
{
// A keyword matches anywhere in the name, also inside a longer word: "Sandy" counts as SAND.
struct TKeyword
{
  const char* Text; // upper case
  int SoilClass;
};
// In the order they are tried: on equal positions an earlier keyword wins.
constexpr std::array<TKeyword, 10> Keywords = {{
  {"SAND", SoilClassSand},
  {"ZAND", SoilClassSand},
  {"CLAY", SoilClassClay},
  {"KLEI", SoilClassClay},
  {"GRAVEL", SoilClassGravel},
  {"GRIND", SoilClassGravel},
  {"PEAT", SoilClassPeat},
  {"VEEN", SoilClassPeat},
  {"LEEM", SoilClassLoam},
  {"LOAM", SoilClassLoam},
}};

struct TSoilClassData
{
  int SoilTypeCode;
  TColor Colour;
};
// By class 0..4 (sand, clay, peat, gravel, loam).
constexpr std::array<TSoilClassData, 5> SoilClasses = {{
  {5, 0x000CFFEF},
  {1, 0x00A9FFA1},
  {3, 0x006BFFF5},
  {6, 0x005007D9},
  {2, 0x00CC947C},
}};
constexpr TSoilClassData NoSoilClass = {4, 0x00FFFFFF};

// The class is used as the index, so the table rows must stay in the order of the SoilClass
// constants. SoilClassNone (-1) and other values outside 0..4 give code 4 and white.
const TSoilClassData& SoilClassData(int SoilClass)
{
  return SoilClass >= 0 && SoilClass < int(SoilClasses.size()) ? SoilClasses[size_t(SoilClass)] : NoSoilClass;
}

constexpr int FormatVersionWithFlag = 5;
constexpr int FormatVersion = 4;

// One value on a line of its own; the rest of the line is skipped.
double ReadRealLine(TKTextReader& F)
{
  const double value = F.ReadDouble();
  F.SkipLine();
  return value;
}

int ReadIntegerLine(TKTextReader& F)
{
  const int value = F.ReadInteger();
  F.SkipLine();
  return value;
}
} // namespace

TKGeometry1DBase::TKGeometry1DBase()
{
  // During construction this virtual call reaches the version in this class, not an override in a
  // derived class.
  SetDefaults();
}

TKGeometry1DBase::~TKGeometry1DBase() = default;

void TKGeometry1DBase::Assign(const TKObject& Source)
{
  const auto* source = dynamic_cast<const TKGeometry1DBase*>(&Source);
  if (!source)
    throw EGeometryInvalidCast(QStringLiteral("Invalid class typecast: the source is not a soil profile"));
  TKObject::Assign(Source);
  const int count = source->GetLayerCount();
  // Layers that survive the resize keep their own Name, since the loop below does not copy it.
  SetLayerCount(count);
  for (int i = 0; i < count; ++i)
  {
    const TLayerData& from = source->Layer(i);
    SetTopLevel(i, from.TopLevel);
    TLayerData& to = Layer(i);
    to.MaterialName = from.MaterialName;
    to.PLAtTop = from.PLAtTop;
    to.PLAtBottom = from.PLAtBottom;
    to.LayerValue1 = from.LayerValue1;
    to.LayerValue2 = from.LayerValue2;
    to.LayerValue3 = from.LayerValue3;
  }
  FRangeLow = source->FRangeLow;
  FRangeHigh = source->FRangeHigh;
  FOpenBottom = source->FOpenBottom;
  FProfileValue1 = source->FProfileValue1;
  FProfileFlag = source->FProfileFlag;
  // Must follow the layer loop: SetTopLevel there may have lowered the bottom of this profile, and
  // this puts the source's stored value in place.
  FBottomLevel = source->FBottomLevel;
  FProfileValue2 = source->FProfileValue2;
  FProfileValue3 = source->FProfileValue3;
  FScaleLow = source->FScaleLow;
  FScaleHigh = source->FScaleHigh;
  FProfileNumber1 = source->FProfileNumber1;
  FProfileNumber2 = source->FProfileNumber2;
  FProfileNumber3 = source->FProfileNumber3;
}

// --- Layers -----------------------------------------------------------------------------------

TLayerData& TKGeometry1DBase::Layer(int Index)
{
  // Shares the index check of the const version; casting const away is allowed because this object
  // is not const here.
  return const_cast<TLayerData&>(std::as_const(*this).Layer(Index));
}

const TLayerData& TKGeometry1DBase::Layer(int Index) const
{
  // In a profile without layers each index fails, 0 included.
  if (Index < 0 || Index >= GetLayerCount())
    throw EGeometryRangeError(
      QStringLiteral("Layer index %1 out of range 0..%2").arg(Index).arg(GetLayerCount() - 1));
  return FLayers[size_t(Index)];
}

double TKGeometry1DBase::GetTopLevel(int Index) const
{
  return Layer(Index).TopLevel;
}

void TKGeometry1DBase::SetTopLevel(int Index, double Level)
{
  Layer(Index).TopLevel = Level;
  // With a stored bottom of -10, a top of -12 pulls the bottom down to -12, while a top of 5
  // leaves it. Raising the top again does not bring the old bottom back. Neighbouring layers are
  // not compared.
  if (FBottomLevel >= Level)
    FBottomLevel = Level;
}

double TKGeometry1DBase::GetBottomOfLayer(int Index) const
{
  return Index >= GetLayerCount() - 1 ? GetBottomLevel() : GetTopLevel(Index + 1);
}

void TKGeometry1DBase::SetBottomOfLayer(int Index, double Level)
{
  // Moves the boundary shared with the layer below: in a profile of three layers, index 0 changes
  // the top of layer 1. The level is stored directly, so the bottom is not adjusted as in
  // SetTopLevel.
  if (Index >= GetLayerCount() - 1)
    FBottomLevel = Level;
  else
    Layer(Index + 1).TopLevel = Level;
}

QString TKGeometry1DBase::GetMaterialName(int Index) const
{
  return Layer(Index).MaterialName;
}

void TKGeometry1DBase::SetMaterialName(int Index, const QString& Name)
{
  Layer(Index).MaterialName = Name;
}

int TKGeometry1DBase::GetPLAtTop(int Index) const
{
  return Layer(Index).PLAtTop;
}

void TKGeometry1DBase::SetPLAtTop(int Index, int Value)
{
  Layer(Index).PLAtTop = Value;
}

int TKGeometry1DBase::GetPLAtBottom(int Index) const
{
  return Layer(Index).PLAtBottom;
}

void TKGeometry1DBase::SetPLAtBottom(int Index, int Value)
{
  Layer(Index).PLAtBottom = Value;
}

double TKGeometry1DBase::GetLayerValue1(int Index) const
{
  return Layer(Index).LayerValue1;
}

void TKGeometry1DBase::SetLayerValue1(int Index, double Value)
{
  Layer(Index).LayerValue1 = Value;
}

double TKGeometry1DBase::GetLayerValue2(int Index) const
{
  return Layer(Index).LayerValue2;
}

void TKGeometry1DBase::SetLayerValue2(int Index, double Value)
{
  Layer(Index).LayerValue2 = Value;
}

double TKGeometry1DBase::GetLayerValue3(int Index) const
{
  return Layer(Index).LayerValue3;
}

void TKGeometry1DBase::SetLayerValue3(int Index, double Value)
{
  Layer(Index).LayerValue3 = Value;
}

void TKGeometry1DBase::SetLayerName(int Index, const QString& Name)
{
  Layer(Index).Name = Name;
}

int TKGeometry1DBase::GetBoundaryCount() const
{
  return GetLayerCount() + 1;
}

void TKGeometry1DBase::SetBoundaryCount(int Count)
{
  // One boundary means no layers; a count of 0 becomes -1 layers and raises.
  SetLayerCount(Count - 1);
}

double TKGeometry1DBase::GetBoundaryLevel(int Index) const
{
  // With two layers, boundaries 0 and 1 are their tops and 2 is the bottom; other indices raise in
  // GetTopLevel.
  return Index == GetLayerCount() ? GetBottomLevel() : GetTopLevel(Index);
}

void TKGeometry1DBase::SetBoundaryLevel(int Index, double Level)
{
  // While the bottom is open, this changes the stored level but GetBoundaryLevel keeps returning
  // OpenBottomLevel.
  if (Index == GetLayerCount())
    FBottomLevel = Level;
  else
    Layer(Index).TopLevel = Level;
}

int TKGeometry1DBase::GetLayerCount() const
{
  return int(FLayers.size());
}

void TKGeometry1DBase::SetLayerCount(int Count)
{
  if (Count < 0)
    throw EGeometryRangeError(QStringLiteral("Layer count %1 is negative").arg(Count));
  // Shrinking drops layers from the lower end. Added layers have LayerValue3 at 0, not the 1 that
  // ResetLayerData gives.
  FLayers.resize(size_t(Count));
}

double TKGeometry1DBase::GetBottomLevel() const
{
  // The stored level is kept while the bottom is open and shows again once the flag is cleared.
  return FOpenBottom ? OpenBottomLevel : FBottomLevel;
}

void TKGeometry1DBase::SetBottomLevel(double Level)
{
  FBottomLevel = Level;
}

double TKGeometry1DBase::GetHighestLevel() const
{
  double highest = GetBottomLevel();
  for (const TLayerData& layer : FLayers)
    highest = std::max(highest, layer.TopLevel);
  return highest;
}

double TKGeometry1DBase::GetLowestLevel() const
{
  // The negated constant is a huge positive number, so the first top level replaces it; an open
  // profile without layers returns 1.7e308.
  double lowest = FOpenBottom ? -OpenBottomLevel : FBottomLevel;
  for (const TLayerData& layer : FLayers)
    lowest = std::min(lowest, layer.TopLevel);
  return lowest;
}

void TKGeometry1DBase::CopyLayerData(int From, int To)
{
  // Both indices are checked before anything is written. Top level, material and layer name of the
  // target stay.
  const TLayerData& from = Layer(From);
  TLayerData& to = Layer(To);
  to.PLAtTop = from.PLAtTop;
  to.PLAtBottom = from.PLAtBottom;
  to.LayerValue1 = from.LayerValue1;
  to.LayerValue2 = from.LayerValue2;
  to.LayerValue3 = from.LayerValue3;
}

void TKGeometry1DBase::ResetLayerData(int Index)
{
  TLayerData& layer = Layer(Index);
  layer.PLAtTop = 0;
  layer.PLAtBottom = 0;
  layer.LayerValue1 = 0.0;
  layer.LayerValue2 = 0.0;
  layer.LayerValue3 = 1.0;
}

void TKGeometry1DBase::SetDefaults()
{
  FRangeLow = -GeometryUndefinedValue;
  FRangeHigh = GeometryUndefinedValue;
  // Emptying the array first makes layer 0 a fresh entry instead of a surviving one. The
  // open-bottom flag and the profile values are not reset here.
  FLayers.clear();
  SetLayerCount(1);
  SetBottomLevel(-10.0);
  SetLayerName(0, QStringLiteral("L0"));
  SetTopLevel(0, 0.0);
  SetMaterialName(0, LangText(SUndetermined));
  ResetLayerData(0);
  FScaleLow = -1.0;
  FScaleHigh = 1.0;
  SetName(QStringLiteral("New Profile"));
}

// --- Classification ---------------------------------------------------------------------------

int TKGeometry1DBase::ClassifyMaterialName(const QString& Name) const
{
  const QString upper = UpperCaseAscii(Name);
  // Starting at the name's length lets the first hit win. For "Clay, sandy", SAND sets 6, then
  // CLAY at 0 replaces it, so the class is clay. An empty name stays without a class.
  qsizetype best = upper.size();
  int result = SoilClassNone;
  for (const TKeyword& keyword : Keywords)
  {
    const qsizetype position = upper.indexOf(QLatin1String(keyword.Text));
    if (position >= 0 && position < best)
    {
      best = position;
      result = keyword.SoilClass;
    }
  }
  return result;
}

int TKGeometry1DBase::ClassifyLayer(int Index) const
{
  return ClassifyMaterialName(GetMaterialName(Index));
}

int TKGeometry1DBase::SoilTypeCode(const QString& Name) const
{
  // "Klei" gives class 1 and so code 1. An override of ClassifyMaterialName also changes this code
  // and the default colour.
  return SoilClassData(ClassifyMaterialName(Name)).SoilTypeCode;
}

int TKGeometry1DBase::SoilTypeCodeOfLayer(int Index) const
{
  return SoilTypeCode(GetMaterialName(Index));
}

TColor TKGeometry1DBase::MaterialColour(const QString& Name) const
{
  return SoilClassData(ClassifyMaterialName(Name)).Colour;
}

// --- Text form --------------------------------------------------------------------------------

void TKGeometry1DBase::ReadData(TKTextReader& F)
{
  const int count = F.ReadInteger();
  if (count < 0)
    F.RaiseError(QStringLiteral("Negative number of layers %1").arg(count));
  F.SkipLine();
  // Read aside, one layer at a time: input that ends raises before anything large is made,
  // and the profile changes only when the whole block was read.
  TLayerDataArray layers = FLayers;
  for (int i = 0; i < count; ++i)
  {
    // The working copy grows by one layer only when the existing ones are used up, so a huge count
    // in the text does not reserve memory beforehand.
    if (size_t(i) == layers.size())
      layers.emplace_back();
    // Stored directly, not through SetTopLevel, because the bottom level follows later in the
    // block.
    layers[size_t(i)].TopLevel = ReadRealLine(F);
    layers[size_t(i)].MaterialName = F.ReadLine();
  }
  // Drops surplus old layers: five layers and a count of 3 leave the first three.
  layers.resize(size_t(count));

  // The version decides what follows the profile values: up to 1 nothing, 2 and 3 the two PL
  // numbers of each layer, from 4 on also its three further values.
  const int version = ReadIntegerLine(F);
  const double profileValue1 = ReadRealLine(F);
  const double bottomLevel = ReadRealLine(F);
  const double profileValue2 = ReadRealLine(F);
  const double profileValue3 = ReadRealLine(F);
  if (version > 1)
    for (TLayerData& layer : layers)
    {
      layer.PLAtTop = ReadIntegerLine(F);
      layer.PLAtBottom = ReadIntegerLine(F);
      if (version > 3)
      {
        layer.LayerValue1 = ReadRealLine(F);
        layer.LayerValue2 = ReadRealLine(F);
        layer.LayerValue3 = ReadRealLine(F);
      }
    }

  // No read follows this point, so the members change together.
  FLayers = std::move(layers);
  // The flag has no line of its own: the versions 1, 3 and 5 stand for set. WriteData uses 5 or 4,
  // so it survives a round trip.
  FProfileFlag = version == 1 || version == 3 || version == 5;
  FProfileValue1 = profileValue1;
  FBottomLevel = bottomLevel;
  FProfileValue2 = profileValue2;
  FProfileValue3 = profileValue3;
}

void TKGeometry1DBase::WriteData(TKTextWriter& F) const
{
  F.WriteLine(QString::number(GetLayerCount()));
  for (const TLayerData& layer : FLayers)
  {
    F.WriteLine(FixedField(layer.TopLevel, 13, 3));
    F.WriteLine(layer.MaterialName);
  }
  F.WriteLine(QString::number(FProfileFlag ? FormatVersionWithFlag : FormatVersion));
  // Same order as in ReadData. The stored bottom is written even when the bottom is open, and the
  // open-bottom flag itself is not part of the text.
  for (double value : {FProfileValue1, FBottomLevel, FProfileValue2, FProfileValue3})
    F.WriteLine(FixedField(value, 13, 3));
  for (const TLayerData& layer : FLayers)
  {
    F.WriteLine(QString::number(layer.PLAtTop));
    F.WriteLine(QString::number(layer.PLAtBottom));
    // Written for both versions, since ReadData expects these three lines for 4 as well as 5.
    for (double value : {layer.LayerValue1, layer.LayerValue2, layer.LayerValue3})
      F.WriteLine(ScientificField(value));
  }
}
