#pragma once
// A one-dimensional soil profile: a vertical column of layers, each with a top level and a
// material name, above a bottom level. It reads and writes itself as plain text and sorts
// material names into five soil classes by English and Dutch keywords, which give a default
// colour and a soil type code. The object's name is the profile name.

#include "KnObject.h"
#include "KnUtils.h"

#include <QString>

#include <vector>

class TKTextReader;
class TKTextWriter;

// One layer; index 0 of a profile is the top layer.
struct TLayerData
{
  QString Name; // neither written, read nor copied
  double TopLevel = 0.0;
  QString MaterialName;
  int PLAtTop = 0;
  int PLAtBottom = 0;
  // Further values carried for the programs that use profiles.
  double LayerValue1 = 0.0;
  double LayerValue2 = 0.0;
  double LayerValue3 = 0.0;
};
using TLayerDataArray = std::vector<TLayerData>;

// Soil classes of a material name.
inline constexpr int SoilClassNone = -1;
inline constexpr int SoilClassSand = 0;
inline constexpr int SoilClassClay = 1;
inline constexpr int SoilClassPeat = 2;
inline constexpr int SoilClassGravel = 3;
inline constexpr int SoilClassLoam = 4;

// The bottom level of a profile without bottom.
inline constexpr double OpenBottomLevel = -1.7e308;

class TKGeometry1DBase : public TKObject
{
public:
  // SetDefaults: one layer "L0" at 0.0 of the undetermined material above a bottom at -10.
  TKGeometry1DBase();
  ~TKGeometry1DBase() override;

  // Source must be a profile (else EGeometryInvalidCast, and nothing changes). Copies the
  // layers (top levels through SetTopLevel) and the profile's fields; not the layer names.
  void Assign(const TKObject& Source) override;

  // --- Profile fields ---
  double RangeLow() const { return FRangeLow; }
  void SetRangeLow(double Value) { FRangeLow = Value; }
  double RangeHigh() const { return FRangeHigh; }
  void SetRangeHigh(double Value) { FRangeHigh = Value; }
  bool OpenBottom() const { return FOpenBottom; }
  void SetOpenBottom(bool Value) { FOpenBottom = Value; }
  double ProfileValue1() const { return FProfileValue1; }
  void SetProfileValue1(double Value) { FProfileValue1 = Value; }
  bool ProfileFlag() const { return FProfileFlag; }
  void SetProfileFlag(bool Value) { FProfileFlag = Value; }
  double ProfileValue2() const { return FProfileValue2; }
  void SetProfileValue2(double Value) { FProfileValue2 = Value; }
  double ProfileValue3() const { return FProfileValue3; }
  void SetProfileValue3(double Value) { FProfileValue3 = Value; }
  double ScaleLow() const { return FScaleLow; }
  void SetScaleLow(double Value) { FScaleLow = Value; }
  double ScaleHigh() const { return FScaleHigh; }
  void SetScaleHigh(double Value) { FScaleHigh = Value; }
  int ProfileNumber1() const { return FProfileNumber1; }
  int ProfileNumber2() const { return FProfileNumber2; }
  int ProfileNumber3() const { return FProfileNumber3; }
  const TLayerDataArray& Layers() const { return FLayers; }

  // --- Layers (an index outside the array raises EGeometryRangeError) ---
  virtual double GetTopLevel(int Index) const;
  // Also lowers the stored bottom level to Level when it is not below it.
  virtual void SetTopLevel(int Index, double Level);
  // The bottom level for the last layer, else the top of the next one.
  virtual double GetBottomOfLayer(int Index) const;
  virtual void SetBottomOfLayer(int Index, double Level);
  virtual QString GetMaterialName(int Index) const;
  virtual void SetMaterialName(int Index, const QString& Name);
  virtual int GetPLAtTop(int Index) const;
  virtual void SetPLAtTop(int Index, int Value);
  virtual int GetPLAtBottom(int Index) const;
  virtual void SetPLAtBottom(int Index, int Value);
  double GetLayerValue1(int Index) const;
  void SetLayerValue1(int Index, double Value);
  double GetLayerValue2(int Index) const;
  void SetLayerValue2(int Index, double Value);
  double GetLayerValue3(int Index) const;
  void SetLayerValue3(int Index, double Value);
  void SetLayerName(int Index, const QString& Name);
  // Boundaries run from 0 (top of layer 0) to LayerCount (the bottom).
  virtual int GetBoundaryCount() const;
  virtual void SetBoundaryCount(int Count);
  virtual double GetBoundaryLevel(int Index) const;
  virtual void SetBoundaryLevel(int Index, double Level);
  virtual int GetLayerCount() const;
  // New entries are zero; a negative count raises EGeometryRangeError.
  virtual void SetLayerCount(int Count);
  // OpenBottomLevel when OpenBottom is set.
  double GetBottomLevel() const;
  void SetBottomLevel(double Level);
  // The stored bottom level, whatever OpenBottom says.
  double BottomLevel() const { return FBottomLevel; }
  virtual double GetHighestLevel() const;
  // An open bottom does not count.
  virtual double GetLowestLevel() const;
  // PL lines and further values of layer From to layer To.
  virtual void CopyLayerData(int From, int To);
  // PL lines 0, further values 0, 0 and 1.
  virtual void ResetLayerData(int Index);
  virtual void SetDefaults();

  // --- Classification ---
  // The class of the keyword that stands first in the name (ASCII case ignored).
  virtual int ClassifyMaterialName(const QString& Name) const;
  virtual int ClassifyLayer(int Index) const;
  virtual int SoilTypeCode(const QString& Name) const;
  virtual int SoilTypeCodeOfLayer(int Index) const;
  // The colour of the name's class; white without a class.
  virtual TColor MaterialColour(const QString& Name) const;

  // --- Text form (the inherited Read and Write handle only the name line) ---
  // Reads a whole block before changing anything: a failure (EInOutError naming the line)
  // leaves the profile as it was. Layers the block does not fill keep their values.
  virtual void ReadData(TKTextReader& F);
  virtual void WriteData(TKTextWriter& F) const;

protected:
  TLayerData& Layer(int Index);
  const TLayerData& Layer(int Index) const;

private:
  double FRangeLow = 0.0;
  double FRangeHigh = 0.0;
  bool FOpenBottom = false;
  double FProfileValue1 = 0.0;
  bool FProfileFlag = false;
  double FBottomLevel = 0.0;
  double FProfileValue2 = 0.0;
  double FProfileValue3 = 0.0;
  double FScaleLow = 0.0;
  double FScaleHigh = 0.0;
  TLayerDataArray FLayers;
  int FProfileNumber1 = 0;
  int FProfileNumber2 = 0;
  int FProfileNumber3 = 0;
};
