#pragma once
// The soil materials of the open project. The list hands its soil definition to every soil
// it holds, keeps the default material "Undetermined" at its end, marks the stress tables in
// use and wraps its soils in the "[SOIL COLLECTION]" block used for the clipboard and for
// drag and drop.

#include "KnErrors.h"
#include "KnList.h"
#include "KnSoil.h"

#include <QString>
#include <QStringList>
#include <memory>

class TKSoilDefinition;
class TKStressCurveList;

LITHOVA_DECLARE_ERROR(ESoilListError, EKError);

inline const QString SoilCollectionStartTag = QStringLiteral("[SOIL COLLECTION]");
inline const QString SoilCollectionEndTag = QStringLiteral("[END OF SOIL COLLECTION]");

// The format version of text this program writes. Soil text read with a lower version gets
// the old-data rules of the soil record (SoilPreconIsotacheType 1 read as 2 up to 1000).
inline constexpr int SoilTextCurrentVersion = 9999;

class TKSoilList : public TKList
{
public:
  TKSoilList();
  ~TKSoilList() override;

  // A new soil with its defaults.
  std::unique_ptr<TKObject> CreateItem() const override;
  // Appends a new soil (SourceIndex -1) or a copy of soil SourceIndex (same name); the new
  // soil gets the default colour of the new count and the list's definition. Returns its index.
  int AddNew(int SourceIndex) override;
  // Inserts a copy of soil Index at Index with the default colour of the new count; the copy
  // keeps the definition of its source.
  void InsertNew(int Index) override;
  // Replaces the soils by those of a list block (after the "[SOIL COLLECTION]" line; the end
  // tag is not read). When the block is bad the error passes on and the list keeps its soils.
  void Read(TKTextReader& F, int& Version) override;
  // The "[SOIL COLLECTION]" block.
  void Write(TKTextWriter& F, int Version) override;
  // Reads a "[SOIL COLLECTION]" block from strings (LF or CR LF lines; one string may hold
  // several lines). The text is this program's own, so it is read as current data. Strings
  // whose first line is not exactly "[SOIL COLLECTION]" are cleared and the list stays.
  void LoadFromStrings(QStringList& Strings, int& Version) override;

  // The soil at Index (EListError outside the list; ESoilListError when it is no soil).
  TKSoil* GetSoil(int Index) const;
  // Position of the first soil named Name (ASCII case ignored); -1 when none or Name is empty.
  int IndexOfName(const QString& Name) const;
  TKSoil* FindSoil(const QString& Name) const;
  // Gives Soil the list's definition and appends it unless a soil of that name (ASCII case
  // ignored) is present. True when appended (Soil is then null); False when refused, and
  // Soil stays with the caller. A blank name raises ESoilListError "Soil has no name" (Soil
  // stays with the caller).
  bool AddSoil(std::unique_ptr<TKSoil>& Soil);
  // Appends without any check; returns its index.
  int Append(std::unique_ptr<TKSoil> Soil);
  const TKSoilDefinition* SoilDefinition() const { return FSoilDefinition; }
  // The definition (not owned) for the list and every soil in it.
  void SetDefinition(const TKSoilDefinition* Definition);
  // Puts the default material, white, at the end of the list (made when absent).
  void EnsureDefaultSoil();
  // Clears Used of every curve, then marks the curves that some soil's stress table names.
  void MarkUsedStressCurves(TKStressCurveList& Curves) const;
  void SortByName();
  // CompareText of the two names: negative, zero or positive.
  static int CompareSoilNames(const TKSoil& A, const TKSoil& B);

  // The name of the default material in the interface language.
  static QString DefaultSoilName();

private:
  const TKSoilDefinition* FSoilDefinition = nullptr;
};

// The program-wide soil list, created and freed by the soil start-up.
TKSoilList& GlobalSoilList();
void CreateGlobalSoilList();
void FreeGlobalSoilList();
