#pragma once
// The soil record: one soil material, a name and a fixed record of every soil property the
// program keeps, each property addressed by its catalogue name (its key). Soils travel
// between tables and programs as "[SOIL]" text blocks:
//
//   [SOIL]
//   <name>
//   <key>=<value>      one line per key of the soil's definition, in a fixed key order
//   [END OF SOIL]
//
// The record is table-driven: SoilKeys() lists every key the soil holds with the type of
// its field and, for enumerations, the codes it accepts. A soil keeps an enumeration as the
// ordinal of a choice; the database and the soil table speak codes (the ordinal plus one,
// except for SoilPreconIsotacheType, whose ordinals 0, 1, 2 have the codes 1, 3, 2).

#include "KnErrors.h"
#include "KnObject.h"
#include "KnUtils.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <span>
#include <vector>

class TKSoilDefinition;

// Assign from another kind of object, or Write without a soil definition.
LITHOVA_DECLARE_ERROR(ESoilError, EKError);
// A value that does not fit its field (a 32-bit integer, a Boolean or an enumeration ordinal).
LITHOVA_DECLARE_ERROR(ESoilRangeError, ESoilError);

// How a field keeps its value.
enum class TSoilFieldType : uint8_t
{
  Double,      // as given
  Integer,     // 32-bit integer, rounded half to even
  Boolean,     // True when the rounded value is not 0
  Enumeration, // the ordinal of a choice, 0..255
  Text         // the two stress-table names, at most 25 characters; not reachable by number
};

// How an enumeration's codes map to ordinals.
enum class TSoilCodeRule : uint8_t
{
  None,     // not an enumeration
  Plain,    // codes 1..MaxCode become the ordinals 0..MaxCode-1
  SoilType, // codes 1..5 become 0..4 and 7 becomes 6; code 6 has no choice
  Isotache  // code 1 becomes 0, 2 becomes 2, 3 becomes 1
};

struct TSoilKeyInfo
{
  const char* Name;
  TSoilFieldType Type;
  TSoilCodeRule CodeRule;
  uint8_t MaxCode;
  // Written in the "[SOIL]" block; the block's key order is the order of SoilKeys().
  bool InBlock;
};

// Every key the soil holds: the 283 keys of the "[SOIL]" block in block order, then the held
// keys that the block leaves out.
std::span<const TSoilKeyInfo> SoilKeys();
// The index of Name in SoilKeys() (exact, with letter case); -1 when the soil does not hold it.
int IndexOfSoilKey(const QString& Name);

inline constexpr int SoilStressTableNameLength = 25;

class TKSoil : public TKObject
{
public:
  // A soil with every field at its default (needs GlobalSoilParameters).
  TKSoil();
  // A copy of Source (name included, Id and SkipName not), or a soil with defaults for null.
  explicit TKSoil(const TKSoil* Source);
  ~TKSoil() override;

  // Every field to its default; no definition, empty name.
  void SetDefaults();
  // Copies everything of another soil except Id and SkipName; the definition is shared.
  // Raises ESoilError when Source is not a soil.
  void Assign(const TKObject& Source) override;
  // Reads one "[SOIL]" block. Raises EInOutError when the input ends before "[END OF SOIL]",
  // EConvertError for a value that is not a number and ESoilRangeError for a number that
  // does not fit its field; the values read before the bad line stay set.
  void Read(TKTextReader& F, int& Version) override;
  // Writes the "[SOIL]" block with the keys that the definition holds, in block order.
  // Raises ESoilError, writing nothing, when the soil has no definition.
  void Write(TKTextWriter& F, int Version) override;

  // Sets one property by its key (exact, with letter case) or one of the legacy keys.
  // Unknown keys and the stress-table names change nothing. Versions up to 1000 store
  // SoilPreconIsotacheType 1 as 2. Raises ESoilRangeError for a value that does not fit an
  // integer, Boolean or enumeration field.
  void SetValueByName(const QString& Name, int Version, double Value);
  // Sets an enumeration from its stored code; a code without a choice and any other key
  // change nothing.
  void SetEnumValueByCode(const QString& Name, double Code);
  // For readers that set many soils: the index of a key that SetValueByName takes (a held
  // key or a legacy name), -1 for one it does not, and the two setters by that index.
  static int SettableKeyIndex(const QString& Name);
  void SetValueByIndex(int KeyIndex, int Version, double Value);
  void SetEnumValueByCodeAt(int KeyIndex, double Code);
  // Any held property as a number; enumerations as ordinal, or as code when AsCode. Keys the
  // soil does not hold, and the stress-table names, give 0.
  double GetValueAsFloat(const QString& Name, bool AsCode) const;
  // The same by the index IndexOfSoilKey gives, for callers that read many soils (-1 gives 0).
  double GetValueAsFloatAt(int KeyIndex, bool AsCode) const;
  // Every field as kept, by the index IndexOfSoilKey gives: enumerations as ordinals, the two
  // Text entries as 0. For callers that compare many soils.
  const std::vector<double>& FieldValues() const { return FValues; }
  // True when the soil holds a value for Name (exact, with letter case). Users that store
  // every value of a definition pass over the keys for which this is False (SoilName, ...).
  bool HoldsKey(const QString& Name) const;
  // True when Other has this soil's name, number, values and stress-table names (the
  // definition and SkipName aside).
  bool HasSameData(const TKSoil& Other) const;
  // Writes the line of one key when the definition holds Name.
  void WriteKey(TKTextWriter& F, const QString& Name, const QVariant& Value) const;

  // Change tracking. Identity is this soil object's own for the whole run (never reused);
  // Revision changes with every change of the name, the Id, a value, a stress-table name or
  // number, whichever way it comes (a setter, Assign, Read, SetDefaults). A holder that noted
  // both can tell which soils changed since without comparing their values. A value set to
  // the very bits it holds, or an Id to the one it has, is no change.
  uint64_t Identity() const { return FIdentity; }
  uint64_t Revision() const { return FRevision; }

  // --- Fields other units use by name ---
  // The parameter names in use; not owned. Set by the soil list. Not the soil's data (it says
  // which of the values are written), so no change: the definition keeps its own revision.
  const TKSoilDefinition* SoilDefinition() const { return FSoilDefinition; }
  void SetSoilDefinition(const TKSoilDefinition* Value) { FSoilDefinition = Value; }

  TColor Color() const;
  void SetColor(TColor Value);
  const QString& StressTableName() const { return FStressTableName; }
  // Keeps the first 25 characters.
  void SetStressTableName(const QString& Value);
  const QString& BondStressTableName() const { return FBondStressTableName; }
  void SetBondStressTableName(const QString& Value);
  // The stress table's database number; kept for the database layer, not reachable by name.
  int StressTableNr() const { return FStressTableNr; }
  void SetStressTableNr(int Value);

  // Enumeration ordinals, set as SetValueByName sets them (ESoilRangeError outside 0..255;
  // the cone resistance type is held to 0..1).
  int SoilType() const;
  void SetSoilType(int Ordinal);
  int MatType() const;
  void SetMatType(int Ordinal);
  int MaxConeResistType() const;
  void SetMaxConeResistType(int Ordinal);

  double GamDry() const;
  void SetGamDry(double Value);
  double GamWet() const;
  void SetGamWet(double Value);
  double Cohesion() const;
  void SetCohesion(double Value);
  double Phi() const;
  void SetPhi(double Value);
  double Cu() const;
  void SetCu(double Value);

  // Indexed views: Lambda [1..3] = SoilLam1..3, Kb [0..4], Ko [0..4], CurKb [1..3],
  // CurKo [1..3]. Reading outside the range gives 0; writing there does nothing.
  double Lambda(int Index) const;
  void SetLambda(int Index, double Value);
  double Kb(int Index) const;
  void SetKb(int Index, double Value);
  double Ko(int Index) const;
  void SetKo(int Index, double Value);
  double CurKb(int Index) const;
  void SetCurKb(int Index, double Value);
  double CurKo(int Index) const;
  void SetCurKo(int Index, double Value);

protected:
  // A new revision, and the holding list hears of it; while a fill lasts, once at its end.
  void Changed() override;

private:
  friend class TKSoilFill;
  // While a fill lasts a change takes no stamp of its own: its end takes one for all of them
  // and tells the holding list once.
  void BeginFill();
  void EndFill();
  void SetField(int KeyIndex, int Version, double Value);
  // Keeps Value in the field; a new revision when its bits differ from the field's. Every
  // write of a single value goes through here.
  void StoreField(int KeyIndex, double Value);
  double Field(int KeyIndex) const { return FValues[size_t(KeyIndex)]; }
  double IndexedField(int FirstKey, int Low, int High, int Index) const;
  void SetIndexedField(int FirstKey, int Low, int High, int Index, double Value);

  const TKSoilDefinition* FSoilDefinition = nullptr;
  // One value per entry of SoilKeys(); Text entries keep theirs in the two strings below.
  std::vector<double> FValues;
  QString FStressTableName;
  QString FBondStressTableName;
  int FStressTableNr = -1;
  uint64_t FIdentity = 0;
  uint64_t FRevision = 0;
  bool FFilling = false;
  // A change was made during the fill.
  bool FFillChanged = false;
};

// Fills soils from a store that sets many of their values at once (a database read), one soil
// at a time: a soil takes one new revision when its fill ends, if anything changed, not one
// per value.
class TKSoilFill
{
public:
  TKSoilFill() = default;
  ~TKSoilFill() { MoveTo(nullptr); }
  TKSoilFill(const TKSoilFill&) = delete;
  TKSoilFill& operator=(const TKSoilFill&) = delete;

  // Ends the fill of the soil at hand, if any, and starts one of Soil (none for null).
  void MoveTo(TKSoil* Soil)
  {
    if (FSoil)
      FSoil->EndFill();
    FSoil = Soil;
    if (FSoil)
      FSoil->BeginFill();
  }

private:
  TKSoil* FSoil = nullptr;
};
