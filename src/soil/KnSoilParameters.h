#pragma once
// The soil parameter catalogue: every property a soil material can carry, with its format,
// range, default, hidden mark and five-language texts. One global instance is filled at
// start-up and only read afterwards; look parameters up by their exact name through the
// TKParameters accessors (GetKind, GetDefaultInt, GetInfoPointer, GetFlag, GetCaption...).
//
// Enumerations (kind t): GetInfoPointer(Name).SetInfo() lists the choices in the order they
// are offered, each with its stored Code and caption row. A soil holds the ordinal of a
// choice (the default is such an ordinal); the code is the ordinal plus one for every
// enumeration except SoilPreconIsotacheType, whose codes run 1, 3, 2.

#include "KnParameters.h"

#include <cstdint>

// The Flag of a parameter that the soil table offers no column for and the database stores
// no value of.
inline constexpr uint8_t SoilParameterHiddenFlag = 1;

class TKSoilParameters : public TKParameters
{
public:
  TKSoilParameters();
  ~TKSoilParameters() override;

  // Raises EParameters "Parameter Name of type set must have an infopointer" when the
  // enumeration Name has no choice record.
  void CheckSetInfo(const QString& Name) const override;

  // Three choices: code 1 "None", code 3 "Normal", code 4 "Log normal".
  static void FillDistributionChoices(TParameterSetInfoType& SetInfo);
  // A distribution enumeration with its own record, defaulting to "Normal" (ordinal 2).
  void AddDistributionNormal(TParameterSetInfoType& SetInfo, const QString& Name);
  // The same defaulting to "Log normal" (ordinal 3).
  void AddDistributionLogNormal(TParameterSetInfoType& SetInfo, const QString& Name);
};

// The one soil parameter catalogue. Raises EKError when used outside start-up/shut-down.
TKSoilParameters& GlobalSoilParameters();
bool HasGlobalSoilParameters();
// Creates and fills the catalogue and its choice records; raises (and leaves nothing
// behind) when a parameter breaks the catalogue's rules.
void CreateGlobalSoilParameters();
// Frees the catalogue and then the records it points at.
void FreeGlobalSoilParameters();
