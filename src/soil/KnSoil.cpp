/*
 * Holds the data of one soil as a row of doubles whose positions follow a fixed key table, so that
 * reading, writing, copying, comparing and lookup by name all work on the same index. Names are
 * turned into indices through two hash tables, one of which also accepts old names. Single numeric
 * values then pass through type rules in SetField, or go straight to StoreField, which reports a
 * change just when the stored bits differ. Defaults and assignment replace the whole row at once.
 * The two table names and the table number lie outside the row and are handled separately in each
 * of these steps.
 */
#include "KnSoil.h"

#include "KnNumUtils.h"
#include "KnSoilDefinition.h"
#include "KnSoilParameters.h"
#include "KnTextFile.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <string_view>

namespace
{
using T = TSoilFieldType;
using C = TSoilCodeRule;

// Every key the soil holds. The block keys come first, in the order in which Write writes
// them; field types follow the catalogue's format letters, except SoilLam1..3, which are
// percentages kept as doubles although the block writes them as integers.
constexpr TSoilKeyInfo SoilKeyTable[] = {
  {"SoilColor", T::Integer, C::None, 0, true},
  {"SoilSoilType", T::Enumeration, C::SoilType, 7, true},
  {"SoilUseSoilType", T::Boolean, C::None, 0, true},
  {"SoilBelgianSoilType", T::Enumeration, C::Plain, 8, true},
  {"SoilGrainType", T::Enumeration, C::Plain, 2, true},
  {"SoilExcessPorePressure", T::Double, C::None, 0, true},
  {"SoilPorePressureFactor", T::Double, C::None, 0, true},
  {"SoilSelected", T::Boolean, C::None, 0, true},
  {"SoilGamDry", T::Double, C::None, 0, true},
  {"SoilGamDryLow", T::Double, C::None, 0, true},
  {"SoilGamDryHigh", T::Double, C::None, 0, true},
  {"SoilGamOvenDry", T::Double, C::None, 0, true},
  {"SoilGamWet", T::Double, C::None, 0, true},
  {"SoilGamWetLow", T::Double, C::None, 0, true},
  {"SoilGamWetHigh", T::Double, C::None, 0, true},
  {"SoilInitialVoidRatio", T::Double, C::None, 0, true},
  {"SoilPorosity", T::Double, C::None, 0, true},
  {"SoilMinPorosity", T::Double, C::None, 0, true},
  {"SoilMaxPorosity", T::Double, C::None, 0, true},
  {"SoilRestSlope", T::Enumeration, C::Plain, 2, true},
  {"SoilCapillaryHeight", T::Double, C::None, 0, true},
  {"SoilDiameterD15", T::Double, C::None, 0, true},
  {"SoilDiameterD50", T::Double, C::None, 0, true},
  {"SoilDiameterD60", T::Double, C::None, 0, true},
  {"SoilDiameterD70", T::Double, C::None, 0, true},
  {"SoilMinVoidRatio", T::Double, C::None, 0, true},
  {"SoilMaxVoidRatio", T::Double, C::None, 0, true},
  {"SoilRelativeDensity", T::Double, C::None, 0, true},
  {"SoilEModSoil", T::Double, C::None, 0, true},
  {"SoilEModSoilLow", T::Double, C::None, 0, true},
  {"SoilEModSoilHigh", T::Double, C::None, 0, true},
  {"SoilEModSoilBottom", T::Double, C::None, 0, true},
  {"SoilEModSoilBottomLow", T::Double, C::None, 0, true},
  {"SoilEModSoilBottomHigh", T::Double, C::None, 0, true},
  {"SoilEModMenard", T::Double, C::None, 0, true},
  {"SoilNu", T::Double, C::None, 0, true},
  {"SoilEModSoil100", T::Double, C::None, 0, true},
  {"SoilEModSoil100Low", T::Double, C::None, 0, true},
  {"SoilEModSoil100High", T::Double, C::None, 0, true},
  {"SoilCohesion", T::Double, C::None, 0, true},
  {"SoilCohesionLow", T::Double, C::None, 0, true},
  {"SoilCohesionHigh", T::Double, C::None, 0, true},
  {"SoilAdhesion", T::Double, C::None, 0, true},
  {"SoilPhi", T::Double, C::None, 0, true},
  {"SoilPhiLow", T::Double, C::None, 0, true},
  {"SoilPhiHigh", T::Double, C::None, 0, true},
  {"SoilDilatancy", T::Double, C::None, 0, true},
  {"SoilDelta", T::Double, C::None, 0, true},
  {"SoilCu", T::Double, C::None, 0, true},
  {"SoilCuTop", T::Double, C::None, 0, true},
  {"SoilCuTopLow", T::Double, C::None, 0, true},
  {"SoilCuTopHigh", T::Double, C::None, 0, true},
  {"SoilCuBottom", T::Double, C::None, 0, true},
  {"SoilCuBottomLow", T::Double, C::None, 0, true},
  {"SoilCuBottomHigh", T::Double, C::None, 0, true},
  {"SoilCuGradient", T::Double, C::None, 0, true},
  {"SoilCuBearingCapacityFactor", T::Double, C::None, 0, true},
  {"SoilStressTableName", T::Text, C::None, 0, true},
  {"SoilBondStressTableName", T::Text, C::None, 0, true},
  {"SoilMatStrengthType", T::Enumeration, C::Plain, 9, true},
  {"SoilProbInputValues", T::Enumeration, C::Plain, 3, true},
  {"SoilRatioCuPc", T::Double, C::None, 0, true},
  {"SoilStrengthIncreaseExponent", T::Double, C::None, 0, true},
  {"SoilMaxConeResistType", T::Enumeration, C::Plain, 2, true},
  {"SoilMaxConeResist", T::Double, C::None, 0, true},
  {"SoilUseTension", T::Boolean, C::None, 0, true},
  {"SoilPOPTop", T::Double, C::None, 0, true},
  {"SoilPOPBottom", T::Double, C::None, 0, true},
  {"SoilAdditionalFactorLEM", T::Double, C::None, 0, true},
  {"SoilUseLowAndHighValues", T::Boolean, C::None, 0, true},
  {"SoilUseEmod100", T::Boolean, C::None, 0, true},
  {"SoilTrafficLoadDegreeOfConsolidation", T::Double, C::None, 0, true},
  {"SoilPreconsolidationType", T::Enumeration, C::Plain, 3, true},
  {"SoilPreconIsotacheType", T::Enumeration, C::Isotache, 3, true},
  {"SoilPreconKoppejanType", T::Enumeration, C::Plain, 3, true},
  {"SoilUseEquivalentAge", T::Boolean, C::None, 0, true},
  {"SoilEquivalentAge", T::Double, C::None, 0, true},
  {"SoilPc", T::Double, C::None, 0, true},
  {"SoilOCR", T::Double, C::None, 0, true},
  {"SoilPOP", T::Double, C::None, 0, true},
  {"SoilK0", T::Double, C::None, 0, true},
  {"SoilLimitStress", T::Double, C::None, 0, true},
  {"SoilDrained", T::Boolean, C::None, 0, true},
  {"SoilApAsApproximationByCpCs", T::Boolean, C::None, 0, true},
  {"SoilRheologicalCoefficient", T::Double, C::None, 0, true},
  {"SoilSecondarySwellingReduced", T::Boolean, C::None, 0, true},
  {"SoilSecondarySwellingFactor", T::Double, C::None, 0, true},
  {"SoilUnloadingStressRatio", T::Double, C::None, 0, true},
  {"SoilXCoorSoilPc", T::Double, C::None, 0, true},
  {"SoilYCoorSoilPc", T::Double, C::None, 0, true},
  {"SoilIsPopCalculated", T::Boolean, C::None, 0, true},
  {"SoilIsOCRCalculated", T::Boolean, C::None, 0, true},
  {"SoilPermeabKx", T::Double, C::None, 0, true},
  {"SoilPermeabKy", T::Double, C::None, 0, true},
  {"SoilCv", T::Double, C::None, 0, true},
  {"SoilPermeabilityVer", T::Double, C::None, 0, true},
  {"SoilPermeabilityHorFactor", T::Double, C::None, 0, true},
  {"SoilStorageType", T::Enumeration, C::Plain, 3, true},
  {"SoilPermeabilityStrainModulus", T::Double, C::None, 0, true},
  {"SoilIsAquifer", T::Boolean, C::None, 0, true},
  {"SoilBeddingAngle", T::Double, C::None, 0, true},
  {"SoilWhitesConstant", T::Double, C::None, 0, true},
  {"SoilUseProbDefaults", T::Boolean, C::None, 0, true},
  {"SoilStdCohesion", T::Double, C::None, 0, true},
  {"SoilStdPhi", T::Double, C::None, 0, true},
  {"SoilStdRatioCuPc", T::Double, C::None, 0, true},
  {"SoilStdRatioCuPcPassive", T::Double, C::None, 0, true},
  {"SoilStdRatioCuPcActive", T::Double, C::None, 0, true},
  {"SoilStdCu", T::Double, C::None, 0, true},
  {"SoilStdCuTop", T::Double, C::None, 0, true},
  {"SoilStdCuGradient", T::Double, C::None, 0, true},
  {"SoilStdPn", T::Double, C::None, 0, true},
  {"SoilDistCohesion", T::Enumeration, C::Plain, 5, true},
  {"SoilDistPhi", T::Enumeration, C::Plain, 5, true},
  {"SoilDistStressTable", T::Enumeration, C::Plain, 5, true},
  {"SoilDistRatioCuPc", T::Enumeration, C::Plain, 5, true},
  {"SoilDistRatioCuPcPassive", T::Enumeration, C::Plain, 5, true},
  {"SoilDistRatioCuPcActive", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCu", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCuTop", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCuGradient", T::Enumeration, C::Plain, 5, true},
  {"SoilDistPn", T::Enumeration, C::Plain, 5, true},
  {"SoilCorrelationCPhi", T::Double, C::None, 0, true},
  {"SoilRatioCuPcPassive", T::Double, C::None, 0, true},
  {"SoilRatioCuPcActive", T::Double, C::None, 0, true},
  {"SoilCuPassiveTop", T::Double, C::None, 0, true},
  {"SoilCuPassiveBottom", T::Double, C::None, 0, true},
  {"SoilCuActiveTop", T::Double, C::None, 0, true},
  {"SoilCuActiveBottom", T::Double, C::None, 0, true},
  {"SoilUniformRatioCuPc", T::Boolean, C::None, 0, true},
  {"SoilUniformCu", T::Boolean, C::None, 0, true},
  {"SoilDesignPartialCohesion", T::Double, C::None, 0, true},
  {"SoilDesignStdCohesion", T::Double, C::None, 0, true},
  {"SoilDesignPartialPhi", T::Double, C::None, 0, true},
  {"SoilDesignStdPhi", T::Double, C::None, 0, true},
  {"SoilDesignPartialStressTable", T::Double, C::None, 0, true},
  {"SoilDesignStdStressTable", T::Double, C::None, 0, true},
  {"SoilDesignPartialRatioCuPc", T::Double, C::None, 0, true},
  {"SoilDesignStdRatioCuPc", T::Double, C::None, 0, true},
  {"SoilDesignPartialCu", T::Double, C::None, 0, true},
  {"SoilDesignStdCu", T::Double, C::None, 0, true},
  {"SoilDesignPartialPOP", T::Double, C::None, 0, true},
  {"SoilDesignStdPOP", T::Double, C::None, 0, true},
  {"SoilDesignPartialRRatio", T::Double, C::None, 0, true},
  {"SoilDesignStdRRatio", T::Double, C::None, 0, true},
  {"SoilDistribution", T::Enumeration, C::Plain, 5, true},
  {"SoilSoilGroup", T::Integer, C::None, 0, true},
  {"SoilStdGamDry", T::Double, C::None, 0, true},
  {"SoilStdGamWet", T::Double, C::None, 0, true},
  {"SoilStdCv", T::Double, C::None, 0, true},
  {"SoilStdPc", T::Double, C::None, 0, true},
  {"SoilStdPriCompIndex", T::Double, C::None, 0, true},
  {"SoilStdSecCompIndex", T::Double, C::None, 0, true},
  {"SoilStdSecCompRate", T::Double, C::None, 0, true},
  {"SoilStdOCR", T::Double, C::None, 0, true},
  {"SoilStdPermeabilityVer", T::Double, C::None, 0, true},
  {"SoilStdPOP", T::Double, C::None, 0, true},
  {"SoilStdPermeabilityHorFactor", T::Double, C::None, 0, true},
  {"SoilStdPorosity", T::Double, C::None, 0, true},
  {"SoilStdCapillaryHeight", T::Double, C::None, 0, true},
  {"SoilStdInitialVoidRatio", T::Double, C::None, 0, true},
  {"SoilStdPermeabilityStrainModulus", T::Double, C::None, 0, true},
  {"SoilStdLimitStress", T::Double, C::None, 0, true},
  {"SoilStdC", T::Double, C::None, 0, true},
  {"SoilStdCp", T::Double, C::None, 0, true},
  {"SoilStdCp1", T::Double, C::None, 0, true},
  {"SoilStdCs", T::Double, C::None, 0, true},
  {"SoilStdCs1", T::Double, C::None, 0, true},
  {"SoilStdAp", T::Double, C::None, 0, true},
  {"SoilStdAsec", T::Double, C::None, 0, true},
  {"SoilStdCar", T::Double, C::None, 0, true},
  {"SoilStdCa", T::Double, C::None, 0, true},
  {"SoilStdRRatio", T::Double, C::None, 0, true},
  {"SoilStdCRatio", T::Double, C::None, 0, true},
  {"SoilStdSRatio", T::Double, C::None, 0, true},
  {"SoilStdCrIndex", T::Double, C::None, 0, true},
  {"SoilStdCcIndex", T::Double, C::None, 0, true},
  {"SoilStdCswIndex", T::Double, C::None, 0, true},
  {"SoilDistGamDry", T::Enumeration, C::Plain, 5, true},
  {"SoilDistGamWet", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCv", T::Enumeration, C::Plain, 5, true},
  {"SoilDistdPc", T::Enumeration, C::Plain, 5, true},
  {"SoilDistPriCompIndex", T::Enumeration, C::Plain, 5, true},
  {"SoilDistSecCompIndex", T::Enumeration, C::Plain, 5, true},
  {"SoilDistSecCompRate", T::Enumeration, C::Plain, 5, true},
  {"SoilDistOCR", T::Enumeration, C::Plain, 5, true},
  {"SoilDistPermeabilityVer", T::Enumeration, C::Plain, 5, true},
  {"SoilDistPOP", T::Enumeration, C::Plain, 5, true},
  {"SoilDistPermeabilityHorFactor", T::Enumeration, C::Plain, 5, true},
  {"SoilDistPorosity", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCapillaryHeight", T::Enumeration, C::Plain, 5, true},
  {"SoilDistInitialVoidRatio", T::Enumeration, C::Plain, 5, true},
  {"SoilDistPermeabilityStrainModulus", T::Enumeration, C::Plain, 5, true},
  {"SoilDistLimitStress", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCp", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCp1", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCs", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCs1", T::Enumeration, C::Plain, 5, true},
  {"SoilDistAp", T::Enumeration, C::Plain, 5, true},
  {"SoilDistAsec", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCar", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCa", T::Enumeration, C::Plain, 5, true},
  {"SoilDistRRatio", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCRatio", T::Enumeration, C::Plain, 5, true},
  {"SoilDistSRatio", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCrIndex", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCcIndex", T::Enumeration, C::Plain, 5, true},
  {"SoilDistCswIndex", T::Enumeration, C::Plain, 5, true},
  {"SoilCorCpCp1", T::Double, C::None, 0, true},
  {"SoilCorCsCp1", T::Double, C::None, 0, true},
  {"SoilCorCs1Cp1", T::Double, C::None, 0, true},
  {"SoilCorApCp1", T::Double, C::None, 0, true},
  {"SoilCorASecCp1", T::Double, C::None, 0, true},
  {"SoilCorCrIndexCcIndex", T::Double, C::None, 0, true},
  {"SoilCorRRatioCRatio", T::Double, C::None, 0, true},
  {"SoilCorCaCcIndexOrCRatio", T::Double, C::None, 0, true},
  {"SoilCorPriCompIndexSecCompIndex", T::Double, C::None, 0, true},
  {"SoilCorSecCompRateSecCompIndex", T::Double, C::None, 0, true},
  {"SoilHorFluctScaleCoh", T::Double, C::None, 0, true},
  {"SoilVertFluctScaleCoh", T::Double, C::None, 0, true},
  {"SoilNumberOfTestsCoh", T::Integer, C::None, 0, true},
  {"SoilVarianceRatioCoh", T::Double, C::None, 0, true},
  {"SoilHorFluctScalePhi", T::Double, C::None, 0, true},
  {"SoilVertFluctScalePhi", T::Double, C::None, 0, true},
  {"SoilNumberOfTestsPhi", T::Integer, C::None, 0, true},
  {"SoilVarianceRatioPhi", T::Double, C::None, 0, true},
  {"SoilC", T::Double, C::None, 0, true},
  {"SoilCp", T::Double, C::None, 0, true},
  {"SoilCp1", T::Double, C::None, 0, true},
  {"SoilCs", T::Double, C::None, 0, true},
  {"SoilCs1", T::Double, C::None, 0, true},
  {"SoilAp", T::Double, C::None, 0, true},
  {"SoilAsec", T::Double, C::None, 0, true},
  {"SoilCar", T::Double, C::None, 0, true},
  {"SoilCa", T::Double, C::None, 0, true},
  {"SoilCompRatio", T::Boolean, C::None, 0, true},
  {"SoilRRatio", T::Double, C::None, 0, true},
  {"SoilCRatio", T::Double, C::None, 0, true},
  {"SoilSRatio", T::Double, C::None, 0, true},
  {"SoilCrIndex", T::Double, C::None, 0, true},
  {"SoilCcIndex", T::Double, C::None, 0, true},
  {"SoilCswIndex", T::Double, C::None, 0, true},
  {"SoilPriCompIndex", T::Double, C::None, 0, true},
  {"SoilSecCompIndex", T::Double, C::None, 0, true},
  {"SoilSecCompRate", T::Double, C::None, 0, true},
  {"SoilLa", T::Double, C::None, 0, true},
  {"SoilLn", T::Double, C::None, 0, true},
  {"SoilLp", T::Double, C::None, 0, true},
  {"SoilUseFormulas", T::Boolean, C::None, 0, true},
  {"SoilUseMenard", T::Boolean, C::None, 0, true},
  {"SoilUseBrinchHansen", T::Boolean, C::None, 0, true},
  {"SoilShellFactor", T::Double, C::None, 0, true},
  {"SoilLambdaType", T::Enumeration, C::Plain, 3, true},
  {"SoilLam1", T::Double, C::None, 0, true},
  {"SoilLam2", T::Double, C::None, 0, true},
  {"SoilLam3", T::Double, C::None, 0, true},
  {"SoilKb0", T::Double, C::None, 0, true},
  {"SoilKb1", T::Double, C::None, 0, true},
  {"SoilKb2", T::Double, C::None, 0, true},
  {"SoilKb3", T::Double, C::None, 0, true},
  {"SoilKb4", T::Double, C::None, 0, true},
  {"SoilKo0", T::Double, C::None, 0, true},
  {"SoilKo1", T::Double, C::None, 0, true},
  {"SoilKo2", T::Double, C::None, 0, true},
  {"SoilKo3", T::Double, C::None, 0, true},
  {"SoilKo4", T::Double, C::None, 0, true},
  {"SoilCurKb1", T::Double, C::None, 0, true},
  {"SoilCurKb2", T::Double, C::None, 0, true},
  {"SoilCurKb3", T::Double, C::None, 0, true},
  {"SoilCurKo1", T::Double, C::None, 0, true},
  {"SoilCurKo2", T::Double, C::None, 0, true},
  {"SoilCurKo3", T::Double, C::None, 0, true},
  {"SoilHorizontalBehaviourType", T::Enumeration, C::Plain, 4, true},
  {"SoilElasticity", T::Double, C::None, 0, true},
  {"SoilDefaultElasticity", T::Boolean, C::None, 0, true},
  {"SoilDistDiameterD70", T::Enumeration, C::Plain, 5, true},
  {"SoilStdDiameterD70", T::Double, C::None, 0, true},
  {"SoilDistPermeabKx", T::Enumeration, C::Plain, 5, true},
  {"SoilStdPermeabKx", T::Double, C::None, 0, true},
  {"SoilDistWhitesConstant", T::Enumeration, C::Plain, 5, true},
  {"SoilStdWhitesConstant", T::Double, C::None, 0, true},
  {"SoilDistBeddingAngle", T::Enumeration, C::Plain, 5, true},
  {"SoilStdBeddingAngle", T::Double, C::None, 0, true},
  // Held but left out of the "[SOIL]" block.
  {"SoilPermeabilityHor", T::Double, C::None, 0, false},
  {"SoilPermHorAsFactor", T::Boolean, C::None, 0, false},
  {"SoilPermType", T::Enumeration, C::Plain, 3, false},
  {"SoilPermeabilityStrainFactor", T::Double, C::None, 0, false},
  {"SoilStdPermeabilityHor", T::Double, C::None, 0, false},
  {"SoilStdPermeabilityStrainFactor", T::Double, C::None, 0, false},
  {"SoilDistPermeabilityHor", T::Enumeration, C::Plain, 5, false},
  {"SoilDistPermeabilityStrainFactor", T::Enumeration, C::Plain, 5, false},
  {"SoilMatType", T::Enumeration, C::Plain, 3, false},
};

// An int, so that loops and range checks compare directly with key indices, where -1 stands for no
// key.
constexpr int SoilKeyTableCount = int(std::size(SoilKeyTable));

// Compares names exactly, including case, and returns the first match. Names in the table must be
// unique: the hash tables keep the last of two equal names, so a duplicate would make the
// compile-time and run-time lookups disagree.
constexpr int FindKey(std::string_view name)
{
  for (int i = 0; i < SoilKeyTableCount; ++i)
    if (name == SoilKeyTable[i].Name)
      return i;
  // Key turns this into a compile error.
  return -1;
}

// The index of a key that the table must hold; an unknown name stops the compilation.
constexpr int Key(std::string_view name)
{
  const int index = FindKey(name);
  // A throw reached while a constexpr constant is being computed is not a constant expression,
  // which is what stops the build. Use Key for constexpr constants; in an ordinary run-time call
  // it would throw a plain character pointer instead.
  if (index < 0)
    throw "unknown soil key";
  return index;
}

// Indices of the fields that have their own accessors or special rules. They are found by name, so
// rows may be inserted in the table without touching these lines: SoilColor is the first row and
// gives 0, SoilSoilType the second and gives 1.
constexpr int KeyColor = Key("SoilColor");
constexpr int KeySoilType = Key("SoilSoilType");
constexpr int KeyStressTableName = Key("SoilStressTableName");
constexpr int KeyBondStressTableName = Key("SoilBondStressTableName");
constexpr int KeyMaxConeResistType = Key("SoilMaxConeResistType");
constexpr int KeyPreconIsotacheType = Key("SoilPreconIsotacheType");
constexpr int KeyMatType = Key("SoilMatType");
constexpr int KeyGamDry = Key("SoilGamDry");
constexpr int KeyGamWet = Key("SoilGamWet");
constexpr int KeyCohesion = Key("SoilCohesion");
constexpr int KeyPhi = Key("SoilPhi");
constexpr int KeyCu = Key("SoilCu");
// From here on each index is the first of a numbered family; the other members are reached by
// adding an offset to it.
constexpr int KeyLam1 = Key("SoilLam1");
constexpr int KeyKb0 = Key("SoilKb0");
constexpr int KeyKo0 = Key("SoilKo0");
constexpr int KeyCurKb1 = Key("SoilCurKb1");
constexpr int KeyCurKo1 = Key("SoilCurKo1");

// The indexed families lie side by side in the table.
constexpr bool IsFamily(int first, const char* const* names, int count)
{
  // Row first + i must carry names[i]. If the family ran past the end of the table, the constant
  // evaluation would fail, so that mistake also stops the build.
  for (int i = 0; i < count; ++i)
    if (std::string_view(SoilKeyTable[first + i].Name) != names[i])
      return false;
  return true;
}
// The expected order of each family, written out so that the assertion below can compare it with
// the table.
constexpr const char* LamNames[] = {"SoilLam1", "SoilLam2", "SoilLam3"};
constexpr const char* KbNames[] = {"SoilKb0", "SoilKb1", "SoilKb2", "SoilKb3", "SoilKb4"};
constexpr const char* KoNames[] = {"SoilKo0", "SoilKo1", "SoilKo2", "SoilKo3", "SoilKo4"};
constexpr const char* CurKbNames[] = {"SoilCurKb1", "SoilCurKb2", "SoilCurKb3"};
constexpr const char* CurKoNames[] = {"SoilCurKo1", "SoilCurKo2", "SoilCurKo3"};
// IndexedField and SetIndexedField add an offset to the first index without looking at names.
// Putting a new row between SoilKb1 and SoilKb2, for example, would make Kb(2) return the wrong
// field; this check refuses to compile such a table.
static_assert(IsFamily(KeyLam1, LamNames, 3) && IsFamily(KeyKb0, KbNames, 5) && IsFamily(KeyKo0, KoNames, 5) &&
              IsFamily(KeyCurKb1, CurKbNames, 3) && IsFamily(KeyCurKo1, CurKoNames, 3));

// Older files and databases used these names; they set the fields of today's keys.
struct TLegacyKey
{
  const char* Name;
  // Index in SoilKeyTable, so a value given under the old name gets the type and range rules of
  // the present key.
  int Target;
};
// These names work for setting a value only. IndexOfSoilKey, HoldsKey and GetValueAsFloat do not
// know them, and Write uses the present names.
constexpr TLegacyKey LegacyKeys[] = {
  {"xCoorSoilPc", Key("SoilXCoorSoilPc")},
  {"yCoorSoilPc", Key("SoilYCoorSoilPc")},
  {"IsPopCalculated", Key("SoilIsPopCalculated")},
  {"IsOCRCalculated", Key("SoilIsOCRCalculated")},
  {"ApAsApproximationByCpCs", Key("SoilApAsApproximationByCpCs")},
  {"SecondarySwellingReduced", Key("SoilSecondarySwellingReduced")},
  {"SecondarySwellingFactor", Key("SoilSecondarySwellingFactor")},
  {"UnloadingStressRatio", Key("SoilUnloadingStressRatio")},
  {"SoilHorizontalBehaviour", Key("SoilHorizontalBehaviourType")},
};

const QString SoilStartTag = QStringLiteral("[SOIL]");
// Read looks for this text, after trimming the line, to find the end of the block; the start tag
// is written but not compared when reading.
const QString SoilEndTag = QStringLiteral("[END OF SOIL]");

// Exact-name lookups: the held keys, and the held keys plus the legacy names.
struct TKeyLookups
{
  // Serves IndexOfSoilKey and, through it, the reads by name and the setting by code.
  QHash<QString, int> Held;
  // Serves SettableKeyIndex and so SetValueByName, which is how values from a file arrive.
  QHash<QString, int> Settable;
};

const TKeyLookups& KeyLookups()
{
  // Built at the first call and not changed afterwards. Initialisation of a local static runs
  // once, even when several threads make that first call together.
  static const TKeyLookups lookups = [] {
    TKeyLookups result;
    for (int i = 0; i < SoilKeyTableCount; ++i)
      result.Held.insert(QString::fromLatin1(SoilKeyTable[i].Name), i);
    // Starts from the present names, then adds the old ones. An old name equal to a present key
    // would replace its entry here, so the two sets must stay apart.
    result.Settable = result.Held;
    for (const TLegacyKey& legacy : LegacyKeys)
      result.Settable.insert(QString::fromLatin1(legacy.Name), legacy.Target);
    return result;
  }();
  return lookups;
}

// The defaults of every field, read from the catalogue once per catalogue instance.
struct TSoilDefaults
{
  // Address of the catalogue the values came from, null while nothing has been read. SoilDefaults
  // compares this address, not the contents, to decide whether to read again.
  const TKParameters* Source = nullptr;
  // One value per row of SoilKeyTable, in the same order, so that SetDefaults can copy it whole
  // into the soil.
  std::vector<double> Values;
  QString StressTableName;
  QString BondStressTableName;
  // Kept apart because the table number has no row in SoilKeyTable.
  int StressTableNr = -1;
};

const TSoilDefaults& SoilDefaults()
{
  // The returned reference points into this one cache, and a call with another catalogue
  // overwrites it. SetDefaults therefore copies the values out and keeps no reference.
  static TSoilDefaults cache;
  const TKSoilParameters& catalogue = GlobalSoilParameters();
  if (cache.Source == &catalogue)
    return cache;

  // Filled in a local object and moved into the cache at the end. If a catalogue lookup throws
  // halfway, the cache still holds its earlier, complete contents with the matching Source.
  TSoilDefaults defaults;
  // Slots of text keys keep this 0.0 in every soil that takes its defaults here, so they do not
  // disturb a comparison of the value rows.
  defaults.Values.resize(size_t(SoilKeyTableCount), 0.0);
  for (int i = 0; i < SoilKeyTableCount; ++i)
  {
    const QString name = QString::fromLatin1(SoilKeyTable[i].Name);
    double& value = defaults.Values[size_t(i)];
    // Each type is stored as a double: booleans become 1.0 or 0.0, and a 32-bit integer or ordinal
    // fits in a double without loss. These values bypass SetField, so its limits are not applied
    // to them.
    switch (SoilKeyTable[i].Type)
    {
      case T::Double: value = catalogue.GetDefaultFloat(name); break;
      case T::Integer:
      case T::Enumeration: value = catalogue.GetDefaultInt(name); break;
      case T::Boolean: value = catalogue.GetDefaultBool(name) ? 1.0 : 0.0; break;
      case T::Text: break;
    }
  }
  // The colour comes from the palette, not from the catalogue.
  defaults.Values[size_t(KeyColor)] = double(int32_t(GetDefaultColor(1)));
  // Cut to the length that SetStressTableName allows, so a default cannot be longer than a name
  // that was set.
  defaults.StressTableName = catalogue.GetDefaultText(QStringLiteral("SoilStressTableName")).left(SoilStressTableNameLength);
  defaults.BondStressTableName =
    catalogue.GetDefaultText(QStringLiteral("SoilBondStressTableName")).left(SoilStressTableNameLength);
  defaults.StressTableNr = catalogue.GetDefaultInt(QStringLiteral("SoilStressTableNr"));
  defaults.Source = &catalogue;
  cache = std::move(defaults);
  return cache;
}

// Round half to even; only finite values are rounded.
bool TryRoundFinite(double value, double& rounded)
{
  // NaN and the infinities are refused, and rounded then keeps its old value; callers must test
  // the result before using it.
  if (!std::isfinite(value))
    return false;
  // Follows the current floating-point rounding mode. Under the default mode 2.5 becomes 2 and 3.5
  // becomes 4.
  rounded = std::nearbyint(value);
  return true;
}

// Called by SetField when a number cannot be stored in an integer, boolean or enumeration field.
// Read catches the exception and adds the source name and line number.
[[noreturn]] void RaiseRange(const TSoilKeyInfo& key, double value)
{
  // Seventeen significant digits identify a double exactly, so a value that just misses a limit is
  // not shown as if it were on it.
  throw ESoilRangeError(QStringLiteral("Value %1 of %2 is out of range")
                          .arg(QString::number(value, 'g', 17), QString::fromLatin1(key.Name)));
}

// The ordinal of an accepted code, -1 for a code without a choice.
int CodeToOrdinal(const TSoilKeyInfo& key, int code)
{
  // Codes count from 1 and ordinals from 0. With a MaxCode of 3, codes 1 to 3 give 0 to 2, while 0
  // and 4 give -1.
  switch (key.CodeRule)
  {
    case C::Plain: return (code >= 1 && code <= key.MaxCode) ? code - 1 : -1;
    // Code 6 is left out: 5 gives ordinal 4, 6 gives -1 and 7 gives 6. The limits stand here in
    // the code; MaxCode is not consulted for this rule.
    case C::SoilType: return ((code >= 1 && code <= 5) || code == 7) ? code - 1 : -1;
    // Codes 2 and 3 are crossed with respect to the ordinals: code 2 is ordinal 2 and code 3 is
    // ordinal 1. OrdinalToCode must keep the reverse of this mapping.
    case C::Isotache:
      switch (code)
      {
        case 1: return 0;
        case 2: return 2;
        case 3: return 1;
        default: return -1;
      }
    // Keys without a code rule accept no code at all.
    case C::None: break;
  }
  return -1;
}

// The reverse of CodeToOrdinal for ordinals that have a code. It does not check the ordinal, so
// the result can be a code that CodeToOrdinal would refuse.
int OrdinalToCode(const TSoilKeyInfo& key, int ordinal)
{
  // Ordinal 1 gives code 3 and ordinal 2 gives code 2; ordinal 0 falls through to the general rule
  // and gives 1.
  if (key.CodeRule == C::Isotache)
  {
    if (ordinal == 1)
      return 3;
    if (ordinal == 2)
      return 2;
  }
  return ordinal + 1;
}
} // namespace

std::span<const TSoilKeyInfo> SoilKeys()
{
  // The span refers to the constant table, which lives as long as the program. The position of an
  // entry is the key index that the methods ending in Index or At expect.
  return SoilKeyTable;
}

int IndexOfSoilKey(const QString& Name)
{
  // Gives -1 for an unknown name and also for the old names; SettableKeyIndex is the lookup that
  // accepts those.
  return KeyLookups().Held.value(Name, -1);
}

// --- TKSoil -------------------------------------------------------------------------------

TKSoil::TKSoil() : FIdentity(NextChangeStamp())
{
  SetDefaults();
}

// The copy draws its own identity stamp. Assign does not touch FIdentity, so equal data never
// makes two soils share an identity.
TKSoil::TKSoil(const TKSoil* Source) : FIdentity(NextChangeStamp())
{
  // A null source is allowed and gives a soil with default values.
  if (Source)
    Assign(*Source);
  else
    SetDefaults();
}

TKSoil::~TKSoil() = default;

// The setters here report through this method after writing. Outside a fill each call takes a new
// stamp; during a fill it just remembers that something changed.
void TKSoil::Changed()
{
  if (FFilling)
  {
    FFillChanged = true;
    return;
  }
  // The revision is renewed before NoteChange, so whatever that call sets off already sees the new
  // number.
  FRevision = NextChangeStamp();
  NoteChange();
}

// Joins the changes made until EndFill into one stamp, which helps when many keys are set in a
// row. The state is a flag and not a counter, so pairs do not nest: the first EndFill ends the
// fill. EndFill must also be reached when setting a value throws, or later changes stay
// unreported.
void TKSoil::BeginFill()
{
  FFilling = true;
}

void TKSoil::EndFill()
{
  // Must be cleared before Changed is called, which would otherwise only set FFillChanged again.
  // If 40 fields changed, one stamp is taken; if none did, none is taken.
  FFilling = false;
  if (FFillChanged)
  {
    FFillChanged = false;
    Changed();
  }
}

void TKSoil::SetDefaults()
{
  // Fetched before anything is altered, so an exception from the catalogue leaves the soil as it
  // was.
  const TSoilDefaults& defaults = SoilDefaults();
  // The name is set first: that marks the whole change before anything else is written.
  TKObject::SetName(QString());
  // Write refuses the soil until a definition has been set again.
  FSoilDefinition = nullptr;
  // Gives the row its full length of SoilKeyTableCount, which the access by key index relies on.
  FValues = defaults.Values;
  FStressTableName = defaults.StressTableName;
  FBondStressTableName = defaults.BondStressTableName;
  FStressTableNr = defaults.StressTableNr;
}

void TKSoil::Assign(const TKObject& Source)
{
  // The cast gives null for an object of another class; that case raises an error before anything
  // in this soil is changed.
  const auto* source = dynamic_cast<const TKSoil*>(&Source);
  if (!source)
    throw ESoilError(QStringLiteral("Cannot assign '%1' to a soil: it is not a soil").arg(Source.Name()));
  // Assigning a soil to itself is no change and takes no stamp.
  if (source == this)
    return;
  // Marks the whole change before anything else is written.
  TKObject::Assign(Source);
  // The pointer is copied, so both soils then refer to the same definition.
  FSoilDefinition = source->FSoilDefinition;
  FValues = source->FValues;
  FStressTableName = source->FStressTableName;
  FBondStressTableName = source->FBondStressTableName;
  FStressTableNr = source->FStressTableNr;
}

// Takes the tag line, the part of the base class, and then name and value lines up to the end tag.
// Nothing here restores defaults first, so a key that the block leaves out keeps the value it had.
// After an exception the lines already handled remain stored.
void TKSoil::Read(TKTextReader& F, int& Version)
{
  // The start tag's text is not examined.
  F.ReadLine();
  // Version is passed by reference; its value after this call is the one used to interpret the
  // keys below.
  TKObject::Read(F, Version);
  for (;;)
  {
    // A block cut short would otherwise read on into whatever follows, or past the end.
    if (F.Eof())
      F.RaiseError(QStringLiteral("The soil block of '%1' ends without %2").arg(Name(), SoilEndTag));
    const QString line = F.ReadLine();
    if (TrimText(line) == SoilEndTag)
      break;
    if (line.isEmpty())
      continue;

    QString key;
    QString value;
    TKParameters::SplitNameValue(line, key, value);
    // The two text keys are taken out before the conversion to a number, which their values need
    // not survive. The text is passed on untrimmed.
    if (key == QLatin1String("SoilStressTableName"))
    {
      SetStressTableName(value);
      continue;
    }
    if (key == QLatin1String("SoilBondStressTableName"))
    {
      SetBondStressTableName(value);
      continue;
    }

    // The line has already been taken from the reader, so its own number is one less than the
    // current one.
    const QString where = QStringLiteral(" (%1, line %2)")
                            .arg(F.SourceName().isEmpty() ? QStringLiteral("text") : F.SourceName())
                            .arg(F.LineNumber() - 1);
    double number = 0.0;
    try
    {
      // Converted before the name is looked up, so a malformed number raises an error even under a
      // key that the soil does not know.
      number = StrToFloatAnySeparator(TrimText(value));
    }
    catch (const EConvertError& e)
    {
      // Thrown again as the same type, so callers that catch conversion errors still do, now with
      // the place in the text.
      throw EConvertError(e.Message() + where);
    }
    try
    {
      // Accepts old names as well. A name found in neither set is skipped without an error, so a
      // block with unfamiliar keys can still be read.
      SetValueByName(key, Version, number);
    }
    catch (const ESoilRangeError& e)
    {
      throw ESoilRangeError(e.Message() + where);
    }
  }
}

// Writes the keys in table order, each subject to the soil definition. The method is not const
// because it may correct one field of the soil on the way.
void TKSoil::Write(TKTextWriter& F, int Version)
{
  // The definition decides which keys are written; without one WriteKey would drop them all and
  // the block would hold no soil data.
  if (!FSoilDefinition)
    throw ESoilError(QStringLiteral("The soil '%1' cannot be written: it has no soil definition").arg(Name()));

  // The block is built apart and appended whole, so a failure leaves no partial block.
  TKTextWriter block;
  block.WriteLine(SoilStartTag);
  TKObject::Write(block, Version);
  for (int i = 0; i < SoilKeyTableCount; ++i)
  {
    const TSoilKeyInfo& key = SoilKeyTable[i];
    if (!key.InBlock)
      continue;
    // SetField limits this field to 0 or 1, but a default taken from the catalogue is stored as it
    // comes. A value of 2 or more is reset to 0 in the soil itself, not just in the text, and so
    // counts as a change.
    if (i == KeyMaxConeResistType && FValues[size_t(i)] >= 2)
      StoreField(i, 0);

    const QString name = QString::fromLatin1(key.Name);
    QVariant value;
    // The type put in the variant is what WriteNameValue receives, hence the conversion back from
    // double. Enumerations are written as ordinals, not as codes, matching what SetField expects
    // when the block is read.
    switch (key.Type)
    {
      case T::Double: value = Field(i); break;
      case T::Integer: value = int(Field(i)); break;
      case T::Boolean: value = Field(i) != 0; break;
      case T::Enumeration: value = int(Field(i)); break;
      // Treats every text key other than the first as the bond stress table name. A third text key
      // would need its own branch here and in Read.
      case T::Text: value = (i == KeyStressTableName) ? FStressTableName : FBondStressTableName; break;
    }
    WriteKey(block, name, value);
  }
  block.WriteLine(SoilEndTag);
  F.Write(block.Text());
}

void TKSoil::WriteKey(TKTextWriter& F, const QString& Name, const QVariant& Value) const
{
  // A key missing from the definition is left out silently.
  if (FSoilDefinition && FSoilDefinition->Contains(Name))
    GlobalSoilParameters().WriteNameValue(F, Name, Value);
}

void TKSoil::SetValueByName(const QString& Name, int Version, double Value)
{
  // An unknown name gives index -1, which SetValueByIndex ignores.
  SetValueByIndex(SettableKeyIndex(Name), Version, Value);
}

// Converts a number to what the key's type can hold and stores it, or raises ESoilRangeError and
// leaves the field alone. The index is not checked here; SetValueByIndex does that for indices
// from outside.
void TKSoil::SetField(int KeyIndex, int Version, double Value)
{
  const TSoilKeyInfo& key = SoilKeyTable[KeyIndex];
  double result = Value;
  double rounded = 0.0;
  switch (key.Type)
  {
    case T::Double:
      // Doubles are stored as given, without a range check, so NaN and the infinities are kept
      // too.
      break;
    case T::Integer:
    {
      int whole = 0;
      if (!TryRoundToInt(Value, whole))
        RaiseRange(key, Value);
      result = whole;
      break;
    }
    case T::Boolean:
      // Rounded first and then compared with zero: 0.4 and 0.5 give false, 0.6 and -1 give true.
      // NaN and the infinities raise an error.
      if (!TryRoundFinite(Value, rounded))
        RaiseRange(key, Value);
      result = rounded != 0 ? 1.0 : 0.0;
      break;
    case T::Enumeration:
      // Limited before the range check, so 5 becomes 1 and -3 becomes 0 instead of raising an
      // error. NaN fails both comparisons, passes through unchanged and is refused below.
      if (KeyIndex == KeyMaxConeResistType)
        Value = Value < 0 ? 0.0 : (Value > 1 ? 1.0 : Value);
      // The limit is the range of a byte, not the number of choices of this key: 255.4 is stored
      // as 255, while 256 raises an error.
      if (!TryRoundFinite(Value, rounded) || rounded < 0 || rounded > 255)
        RaiseRange(key, Value);
      // Files before version 1001 numbered the pre-overburden choice 1.
      if (KeyIndex == KeyPreconIsotacheType && Version <= 1000 && rounded == 1)
        rounded = 2;
      result = rounded;
      break;
    // A number given for a text key is ignored, and no change is reported.
    case T::Text:
      return;
  }
  StoreField(KeyIndex, result);
}

void TKSoil::StoreField(int KeyIndex, double Value)
{
  // The same bits are no change: readers setting many values take no stamp for those.
  double& field = FValues[size_t(KeyIndex)];
  // Comparing bits also means that storing a NaN over the identical NaN is no change, whereas
  // replacing 0 by -0 is one. HasSameData uses the same measure.
  if (std::bit_cast<uint64_t>(field) == std::bit_cast<uint64_t>(Value))
    return;
  field = Value;
  Changed();
}

int TKSoil::SettableKeyIndex(const QString& Name)
{
  // Callers that set the same key often can look it up once and pass the index to SetValueByIndex,
  // since the table order is fixed.
  return KeyLookups().Settable.value(Name, -1);
}

void TKSoil::SetValueByIndex(int KeyIndex, int Version, double Value)
{
  // Indices outside the table, including the -1 of a failed lookup, are ignored.
  if (KeyIndex >= 0 && KeyIndex < SoilKeyTableCount)
    SetField(KeyIndex, Version, Value);
}

// Takes a code counted from 1, where SetValueByName takes an ordinal. Code 3 for
// SoilPreconIsotacheType stores ordinal 1, for example. Old names are not accepted, and unsuitable
// input is ignored instead of raising an error.
void TKSoil::SetEnumValueByCode(const QString& Name, double Code)
{
  SetEnumValueByCodeAt(IndexOfSoilKey(Name), Code);
}

void TKSoil::SetEnumValueByCodeAt(int KeyIndex, double Code)
{
  // The range is tested first because the type is read from the table with the same index.
  if (KeyIndex < 0 || KeyIndex >= SoilKeyTableCount || SoilKeyTable[KeyIndex].Type != T::Enumeration)
    return;
  int code = 0;
  // A value that cannot be rounded to an int leaves the field as it was.
  if (!TryRoundToInt(Code, code))
    return;
  const int ordinal = CodeToOrdinal(SoilKeyTable[KeyIndex], code);
  // A code without a choice gives -1 and changes nothing.
  if (ordinal >= 0)
    StoreField(KeyIndex, ordinal);
}

double TKSoil::GetValueAsFloat(const QString& Name, bool AsCode) const
{
  return GetValueAsFloatAt(IndexOfSoilKey(Name), AsCode);
}

// With AsCode an enumeration is returned in the numbering of SetEnumValueByCodeAt, otherwise as
// the stored ordinal; other types ignore the flag. Unknown and text keys give 0.0, which looks
// like a stored zero, so use HoldsKey to tell an unknown name apart.
double TKSoil::GetValueAsFloatAt(int index, bool AsCode) const
{
  if (index < 0 || index >= SoilKeyTableCount)
    return 0.0;
  const TSoilKeyInfo& key = SoilKeyTable[index];
  switch (key.Type)
  {
    case T::Text: return 0.0;
    case T::Enumeration: return AsCode ? OrdinalToCode(key, int(Field(index))) : Field(index);
    default: return Field(index);
  }
}

bool TKSoil::HoldsKey(const QString& Name) const
{
  return IndexOfSoilKey(Name) >= 0;
}

// Compares the id, both names, the table number, the soil's name and the whole value row. The soil
// definition, the identity and the revision are left out, so a soil can have the same data as its
// copy although their stamps differ.
bool TKSoil::HasSameData(const TKSoil& Other) const
{
  // Bit for bit: -0 and 0 are written differently, and a NaN is the same as itself.
  const auto sameBits = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
  return Id() == Other.Id() && FStressTableNr == Other.FStressTableNr &&
         std::equal(FValues.begin(), FValues.end(), Other.FValues.begin(), Other.FValues.end(), sameBits) &&
         Name() == Other.Name() && FStressTableName == Other.FStressTableName &&
         FBondStressTableName == Other.FBondStressTableName;
}

// --- Typed fields -------------------------------------------------------------------------

TColor TKSoil::Color() const
{
  // A double holds every 32-bit integer exactly, so the colour comes back as SetColor stored it.
  return TColor(int32_t(Field(KeyColor)));
}

void TKSoil::SetColor(TColor Value)
{
  StoreField(KeyColor, int32_t(Value));
}

void TKSoil::SetStressTableName(const QString& Value)
{
  // A longer name is cut without an error. Unlike StoreField, this setter reports a change even
  // when the text stays the same.
  FStressTableName = Value.left(SoilStressTableNameLength);
  Changed();
}

void TKSoil::SetBondStressTableName(const QString& Value)
{
  FBondStressTableName = Value.left(SoilStressTableNameLength);
  Changed();
}

void TKSoil::SetStressTableNr(int Value)
{
  // This number is copied by Assign and compared by HasSameData, but it has no key, so the key
  // loop in Write does not write it.
  FStressTableNr = Value;
  Changed();
}

int TKSoil::SoilType() const { return int(Field(KeySoilType)); }
// The version 9999 lies above 1000, so the renumbering for old files cannot apply to values set in
// code. An ordinal that rounds outside 0 to 255 raises ESoilRangeError.
void TKSoil::SetSoilType(int Ordinal) { SetField(KeySoilType, 9999, Ordinal); }
int TKSoil::MatType() const { return int(Field(KeyMatType)); }
void TKSoil::SetMatType(int Ordinal) { SetField(KeyMatType, 9999, Ordinal); }
int TKSoil::MaxConeResistType() const { return int(Field(KeyMaxConeResistType)); }
// Out-of-range ordinals are limited by SetField: 7 is stored as 1 and -2 as 0.
void TKSoil::SetMaxConeResistType(int Ordinal) { SetField(KeyMaxConeResistType, 9999, Ordinal); }

// This and the following pairs use an index known at compile time and so avoid the name lookup.
// Their setters go straight to StoreField: no value is refused, and an unchanged one takes no
// stamp.
double TKSoil::GamDry() const { return Field(KeyGamDry); }
void TKSoil::SetGamDry(double Value)
{
  StoreField(KeyGamDry, Value);
}
double TKSoil::GamWet() const { return Field(KeyGamWet); }
void TKSoil::SetGamWet(double Value)
{
  StoreField(KeyGamWet, Value);
}
double TKSoil::Cohesion() const { return Field(KeyCohesion); }
void TKSoil::SetCohesion(double Value)
{
  StoreField(KeyCohesion, Value);
}
double TKSoil::Phi() const { return Field(KeyPhi); }
void TKSoil::SetPhi(double Value)
{
  StoreField(KeyPhi, Value);
}
double TKSoil::Cu() const { return Field(KeyCu); }
void TKSoil::SetCu(double Value)
{
  StoreField(KeyCu, Value);
}

double TKSoil::IndexedField(int FirstKey, int Low, int High, int Index) const
{
  // Low is the number of the family's first member. Lambda(2) reads KeyLam1 + 2 - 1, the row of
  // SoilLam2; Kb(3) reads KeyKb0 + 3 - 0, the row of SoilKb3. A number outside the family gives
  // 0.0.
  return (Index >= Low && Index <= High) ? Field(FirstKey + Index - Low) : 0.0;
}

void TKSoil::SetIndexedField(int FirstKey, int Low, int High, int Index, double Value)
{
  // A number outside the family is ignored; without this test the store would land in a
  // neighbouring key.
  if (Index >= Low && Index <= High)
  {
    StoreField(FirstKey + Index - Low, Value);
  }
}

// Low and High must match the names checked by the static assertion: Lambda, CurKb and CurKo count
// from 1 to 3, Kb and Ko from 0 to 4.
double TKSoil::Lambda(int Index) const { return IndexedField(KeyLam1, 1, 3, Index); }
void TKSoil::SetLambda(int Index, double Value) { SetIndexedField(KeyLam1, 1, 3, Index, Value); }
double TKSoil::Kb(int Index) const { return IndexedField(KeyKb0, 0, 4, Index); }
void TKSoil::SetKb(int Index, double Value) { SetIndexedField(KeyKb0, 0, 4, Index, Value); }
double TKSoil::Ko(int Index) const { return IndexedField(KeyKo0, 0, 4, Index); }
void TKSoil::SetKo(int Index, double Value) { SetIndexedField(KeyKo0, 0, 4, Index, Value); }
double TKSoil::CurKb(int Index) const { return IndexedField(KeyCurKb1, 1, 3, Index); }
void TKSoil::SetCurKb(int Index, double Value) { SetIndexedField(KeyCurKb1, 1, 3, Index, Value); }
double TKSoil::CurKo(int Index) const { return IndexedField(KeyCurKo1, 1, 3, Index); }
void TKSoil::SetCurKo(int Index, double Value) { SetIndexedField(KeyCurKo1, 1, 3, Index, Value); }
