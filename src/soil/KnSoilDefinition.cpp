/*
 * Keeps, for each soil model, the list of parameter names it uses, and gathers those lists into a
 * definition: an ordered set of names that ignores letter case. AddModule looks up a model's names
 * and passes them one by one to Add, which drops any name already present, so models can be
 * combined in any number and overlap freely. The ordered list, the folded lookup set and the
 * revision stamp change together, so a holder can notice a change by the stamp alone. One shared
 * definition lives at file level and has to be created before it is fetched.
 */
#include "KnSoilDefinition.h"

#include "KnErrors.h"
#include "KnUtils.h"

#include <memory>
#include <span>

namespace
{
// Parameter names of each soil model, in the order in which AddModule adds them. Model 0
// (all models) and model 16 (the two Ostrand sub-modules) are built from the others.

// All: the base names, then models 1 to 18.
constexpr const char* ModuleNames0[] = {
  "SoilColor", "SoilName", "SoilSoilType", "SoilIsAquifer", "SoilGamDry", "SoilGamWet",
  "SoilGamOvenDry",
};
// Geometry
constexpr const char* ModuleNames1[] = {
  "SoilColor", "SoilName", "SoilSoilType",
};
// Ferrow
constexpr const char* ModuleNames2[] = {
  "SoilColor", "SoilSoilType", "SoilName", "SoilGrainType", "SoilGamDry", "SoilGamWet",
  "SoilCohesion", "SoilPhi", "SoilDelta", "SoilOCR", "SoilStdCohesion", "SoilStdPhi",
  "SoilDistCohesion", "SoilDistPhi", "SoilUseMenard", "SoilUseBrinchHansen", "SoilShellFactor",
  "SoilLa", "SoilLn", "SoilLp", "SoilLambdaType", "SoilLam1", "SoilLam2", "SoilLam3",
  "SoilEModMenard", "SoilKb0", "SoilKb1", "SoilKb2", "SoilKb3", "SoilKb4", "SoilKo0", "SoilKo1",
  "SoilKo2", "SoilKo3", "SoilKo4", "SoilCurKb1", "SoilCurKb2", "SoilCurKb3", "SoilCurKo1",
  "SoilCurKo2", "SoilCurKo3", "SoilHorizontalBehaviourType", "SoilElasticity",
  "SoilDefaultElasticity", "SoilRelativeDensity", "SoilPermeabKx", "SoilDrained", "SoilCuTop",
  "SoilCuBottom", "SoilCuBearingCapacityFactor",
};
// Galdric
constexpr const char* ModuleNames3[] = {
  "SoilColor", "SoilName", "SoilGamDry", "SoilGamWet", "SoilInitialVoidRatio",
  "SoilPreconIsotacheType", "SoilPreconKoppejanType", "SoilUseEquivalentAge", "SoilEquivalentAge",
  "SoilPc", "SoilOCR", "SoilPOP", "SoilDrained", "SoilApAsApproximationByCpCs",
  "SoilSecondarySwellingReduced", "SoilSecondarySwellingFactor", "SoilUnloadingStressRatio",
  "SoilCv", "SoilPermeabilityVer", "SoilPermeabilityHorFactor", "SoilStorageType",
  "SoilPermeabilityStrainModulus", "SoilPermeabilityHor", "SoilPermHorAsFactor", "SoilPermType",
  "SoilPermeabilityStrainFactor", "SoilCp", "SoilCp1", "SoilCs", "SoilCs1", "SoilAp", "SoilAsec",
  "SoilCar", "SoilCa", "SoilCompRatio", "SoilRRatio", "SoilCRatio", "SoilSRatio", "SoilCrIndex",
  "SoilCcIndex", "SoilCswIndex", "SoilPriCompIndex", "SoilSecCompIndex", "SoilSecCompRate",
  "SoilUseProbDefaults", "SoilStdGamDry", "SoilStdGamWet", "SoilStdCv", "SoilStdPc",
  "SoilStdPriCompIndex", "SoilStdSecCompIndex", "SoilStdSecCompRate", "SoilStdOCR",
  "SoilStdPermeabilityVer", "SoilStdPOP", "SoilStdPermeabilityHor", "SoilStdPermeabilityHorFactor",
  "SoilStdInitialVoidRatio", "SoilStdPermeabilityStrainFactor", "SoilStdPermeabilityStrainModulus",
  "SoilStdLimitStress", "SoilStdCp", "SoilStdCp1", "SoilStdCs", "SoilStdCs1", "SoilStdAp",
  "SoilStdAsec", "SoilStdCar", "SoilStdCa", "SoilStdRRatio", "SoilStdCRatio", "SoilStdSRatio",
  "SoilStdCrIndex", "SoilStdCcIndex", "SoilStdCswIndex", "SoilDistGamDry", "SoilDistGamWet",
  "SoilDistCv", "SoilDistdPc", "SoilDistPriCompIndex", "SoilDistSecCompIndex",
  "SoilDistSecCompRate", "SoilDistOCR", "SoilDistPermeabilityVer", "SoilDistPOP",
  "SoilDistPermeabilityHor", "SoilDistPermeabilityHorFactor", "SoilDistInitialVoidRatio",
  "SoilDistPermeabilityStrainFactor", "SoilDistPermeabilityStrainModulus", "SoilDistLimitStress",
  "SoilDistCp", "SoilDistCp1", "SoilDistCs", "SoilDistCs1", "SoilDistAp", "SoilDistAsec",
  "SoilDistCar", "SoilDistCa", "SoilDistRRatio", "SoilDistCRatio", "SoilDistSRatio",
  "SoilDistCrIndex", "SoilDistCcIndex", "SoilDistCswIndex", "SoilCorCpCp1", "SoilCorCsCp1",
  "SoilCorCs1Cp1", "SoilCorApCp1", "SoilCorASecCp1", "SoilCorCrIndexCcIndex",
  "SoilCorRRatioCRatio", "SoilCorCaCcIndexOrCRatio", "SoilCorPriCompIndexSecCompIndex",
  "SoilCorSecCompRateSecCompIndex", "SoilHorizontalBehaviourType", "SoilElasticity",
  "SoilDefaultElasticity",
};
// Rovenna
constexpr const char* ModuleNames4[] = {
  "SoilColor", "SoilName", "SoilGamDry", "SoilGamWet", "SoilRestSlope", "SoilCohesion", "SoilPhi",
  "SoilDilatancy", "SoilRatioCuPc", "SoilStrengthIncreaseExponent", "SoilCuTop", "SoilCuBottom",
  "SoilCuGradient", "SoilStressTableName", "SoilStressTableNr", "SoilBondStressTableName",
  "SoilBondStressTableNr", "SoilMatStrengthType", "SoilProbInputValues", "SoilUseProbDefaults",
  "SoilPOP", "SoilPc", "SoilXCoorSoilPc", "SoilYCoorSoilPc", "SoilIsPopCalculated",
  "SoilIsOCRCalculated", "SoilPOPTop", "SoilPOPBottom", "SoilAdditionalFactorLEM",
  "SoilRatioCuPcPassive", "SoilRatioCuPcActive", "SoilCuPassiveTop", "SoilCuPassiveBottom",
  "SoilCuActiveTop", "SoilCuActiveBottom", "SoilUniformRatioCuPc", "SoilUniformCu",
  "SoilDesignPartialCohesion", "SoilDesignStdCohesion", "SoilDesignPartialPhi", "SoilDesignStdPhi",
  "SoilDesignPartialStressTable", "SoilDesignStdStressTable", "SoilDesignPartialRatioCuPc",
  "SoilDesignStdRatioCuPc", "SoilDesignPartialCu", "SoilDesignStdCu", "SoilDesignPartialPOP",
  "SoilDesignStdPOP", "SoilDesignPartialRRatio", "SoilDesignStdRRatio", "SoilSoilGroup",
  "SoilHorFluctScaleCoh", "SoilVertFluctScaleCoh", "SoilNumberOfTestsCoh", "SoilVarianceRatioCoh",
  "SoilHorFluctScalePhi", "SoilVertFluctScalePhi", "SoilNumberOfTestsPhi", "SoilVarianceRatioPhi",
  "SoilUseSoilType", "SoilSoilType", "SoilRRatio", "SoilRheologicalCoefficient", "SoilIsAquifer",
  "SoilStdCohesion", "SoilStdPhi", "SoilStdRatioCuPc", "SoilStdRatioCuPcPassive",
  "SoilStdRatioCuPcActive", "SoilStdCu", "SoilStdCuTop", "SoilStdCuGradient", "SoilStdPn",
  "SoilStdPOP", "SoilDistCohesion", "SoilDistPhi", "SoilDistStressTable", "SoilDistRatioCuPc",
  "SoilDistRatioCuPcPassive", "SoilDistRatioCuPcActive", "SoilDistCu", "SoilDistCuTop",
  "SoilDistCuGradient", "SoilDistPn", "SoilDistPOP", "SoilCorrelationCPhi",
};
// Harwend
constexpr const char* ModuleNames5[] = {
  "SoilColor", "SoilName", "SoilPermeabKx", "SoilPermeabKy", "SoilGamWet", "SoilPorosity",
  "SoilDiameterD70", "SoilWhitesConstant", "SoilBeddingAngle",
};
// Tervane
constexpr const char* ModuleNames6[] = {
  "SoilColor", "SoilName", "SoilGamDry", "SoilGamDryLow", "SoilGamDryHigh", "SoilGamWet",
  "SoilGamWetLow", "SoilGamWetHigh", "SoilCohesion", "SoilCohesionLow", "SoilCohesionHigh",
  "SoilPhi", "SoilPhiLow", "SoilPhiHigh", "SoilCuTop", "SoilCuTopLow", "SoilCuTopHigh",
  "SoilCuBottom", "SoilCuBottomLow", "SoilCuBottomHigh", "SoilAdhesion", "SoilUseEmod100",
  "SoilSoilType", "SoilEModSoil100", "SoilEModSoil100Low", "SoilEModSoil100High", "SoilEModSoil",
  "SoilEModSoilLow", "SoilEModSoilHigh", "SoilEModSoilBottom", "SoilEModSoilBottomLow",
  "SoilEModSoilBottomHigh", "SoilDelta", "SoilNu", "SoilUseLowAndHighValues",
};
// Lynchet
constexpr const char* ModuleNames7[] = {
  "SoilColor", "SoilName", "SoilSoilType", "SoilBelgianSoilType", "SoilGamDry", "SoilGamWet",
  "SoilPhi", "SoilCohesion", "SoilCu", "SoilCcIndex", "SoilCa", "SoilInitialVoidRatio",
  "SoilDiameterD50", "SoilMaxConeResistType", "SoilMaxConeResist", "SoilUseTension",
  "SoilMinVoidRatio", "SoilMaxVoidRatio",
};
// LynchetBP
constexpr const char* ModuleNames8[] = {
  "SoilColor", "SoilName", "SoilSoilType", "SoilGamDry", "SoilGamWet", "SoilPhi",
  "SoilDiameterD50",
};
// LynchetTPCUR
constexpr const char* ModuleNames9[] = {
  "SoilColor", "SoilName", "SoilSoilType", "SoilGamDry", "SoilGamWet", "SoilPhi",
  "SoilDiameterD50", "SoilMaxConeResistType", "SoilMaxConeResist", "SoilUseTension",
  "SoilMinVoidRatio", "SoilMaxVoidRatio",
};
// LynchetSF
constexpr const char* ModuleNames10[] = {
  "SoilColor", "SoilName", "SoilSoilType", "SoilGamDry", "SoilGamWet", "SoilPhi", "SoilCohesion",
  "SoilCu", "SoilCcIndex", "SoilCa", "SoilInitialVoidRatio",
};
// LynchetBB
constexpr const char* ModuleNames11[] = {
  "SoilColor", "SoilName", "SoilBelgianSoilType", "SoilGamDry", "SoilGamWet",
};
// Quillmoor
constexpr const char* ModuleNames12[] = {
  "SoilColor", "SoilName", "SoilGamDry", "SoilGamWet", "SoilSecCompIndex", "SoilCcIndex",
  "SoilSoilType", "SoilPhi", "SoilDiameterD50",
};
// Sarnholm
constexpr const char* ModuleNames13[] = {
  "SoilSelected", "SoilSoilType", "SoilColor", "SoilName", "SoilGamDry", "SoilGamWet",
  "SoilCohesion", "SoilStdCohesion", "SoilHorFluctScaleCoh", "SoilVertFluctScaleCoh",
  "SoilNumberOfTestsCoh", "SoilPhi", "SoilStdPhi", "SoilHorFluctScalePhi", "SoilVertFluctScalePhi",
  "SoilNumberOfTestsPhi", "SoilRatioCuPc", "SoilStdRatioCuPc", "SoilStrengthIncreaseExponent",
  "SoilPOP", "SoilStdPOP", "SoilCuTop", "SoilCuBottom", "SoilStdCu", "SoilStdCuTop",
  "SoilCuGradient", "SoilStdCuGradient", "SoilC", "SoilStdC", "SoilCp", "SoilStdCp", "SoilCp1",
  "SoilStdCp1", "SoilCs", "SoilStdCs", "SoilCs1", "SoilStdCs1", "SoilCv", "SoilStdCv", "SoilPc",
  "SoilStdPc",
};
// Wickerden
constexpr const char* ModuleNames14[] = {
  "SoilColor", "SoilName", "SoilSoilType", "SoilGamDry", "SoilGamWet", "SoilOCR",
  "SoilPreconIsotacheType", "SoilPOP", "SoilDrained", "SoilMatType", "SoilCv",
  "SoilPermeabilityHorFactor", "SoilPermHorAsFactor", "SoilPriCompIndex", "SoilSecCompIndex",
  "SoilSecCompRate", "SoilHorizontalBehaviourType", "SoilEModSoil", "SoilCohesion", "SoilPhi",
  "SoilDiameterD50",
};
// Fennick
constexpr const char* ModuleNames15[] = {
  "SoilName", "SoilSoilType", "SoilGamDry", "SoilGamWet",
};
// OstrandStability
constexpr const char* ModuleNames17[] = {
  "SoilColor", "SoilName", "SoilExcessPorePressure", "SoilPorePressureFactor", "SoilGamDry",
  "SoilGamOvenDry", "SoilGamWet", "SoilCohesion", "SoilPhi", "SoilMatStrengthType",
  "SoilStressTableName", "SoilStressTableNr", "SoilBondStressTableName", "SoilBondStressTableNr",
  "SoilProbInputValues", "SoilUseProbDefaults", "SoilStdCohesion", "SoilStdPhi", "SoilStdPn",
  "SoilStdPOP", "SoilDistCohesion", "SoilDistPhi", "SoilDistStressTable", "SoilDistPn",
  "SoilDistPOP", "SoilCorrelationCPhi", "SoilPOP", "SoilDesignPartialCohesion",
  "SoilDesignStdCohesion", "SoilDesignPartialPhi", "SoilDesignStdPhi",
  "SoilDesignPartialStressTable", "SoilDesignStdStressTable", "SoilDesignPartialPOP",
  "SoilDesignStdPOP", "SoilDesignPartialRRatio", "SoilDesignStdRRatio", "SoilSoilGroup",
  "SoilUseSoilType", "SoilSoilType", "SoilRRatio", "SoilIsAquifer",
  "SoilTrafficLoadDegreeOfConsolidation",
};
// OstrandPipingSellmeijer
constexpr const char* ModuleNames18[] = {
  "SoilColor", "SoilName", "SoilPermeabKx", "SoilStdPermeabKx", "SoilDistPermeabKx",
  "SoilDiameterD70", "SoilStdDiameterD70", "SoilDistDiameterD70", "SoilWhitesConstant",
  "SoilStdWhitesConstant", "SoilDistWhitesConstant", "SoilBeddingAngle", "SoilStdBeddingAngle",
  "SoilDistBeddingAngle", "SoilIsAquifer", "SoilSoilType",
};

// Gives a view on one of the constant arrays above, without copying. The arrays have static
// storage, so the span stays usable for the whole run. Only a model's own names come back; putting
// composite models together is left to AddModule. A new model needs an array, a case here and an
// entry at the same index in SoilModuleTable.
std::span<const char* const> ModuleNames(TSoilModule module)
{
  switch (module)
  {
    case 0: return ModuleNames0;
    case 1: return ModuleNames1;
    case 2: return ModuleNames2;
    case 3: return ModuleNames3;
    case 4: return ModuleNames4;
    case 5: return ModuleNames5;
    case 6: return ModuleNames6;
    case 7: return ModuleNames7;
    case 8: return ModuleNames8;
    case 9: return ModuleNames9;
    case 10: return ModuleNames10;
    case 11: return ModuleNames11;
    case 12: return ModuleNames12;
    case 13: return ModuleNames13;
    case 14: return ModuleNames14;
    case 15: return ModuleNames15;
    case 17: return ModuleNames17;
    case 18: return ModuleNames18;
    // Model 16 ends up here as well, because it has no array of its own. The empty span makes the
    // loop in AddModule do nothing, after which its branch for 16 brings in the names.
    default: return {};
  }
}

// Sole owner of the shared definition. Others get references or plain pointers to it, and these do
// not keep it alive: TKSoil, for one, stores whatever SetSoilDefinition hands it as a raw pointer.
// It is null until CreateGlobalSoilDefinition runs and again after FreeGlobalSoilDefinition.
std::unique_ptr<TKSoilDefinition> GSoilDefinition;
} // namespace

// German, French and the fifth language repeat the English names; Dutch differs in a few words.
constexpr std::array<TSSoilModuleInfo, SoilModuleCount> SoilModuleTable = {{
  {QLatin1String("All"), {{"Alle", "All", "All", "All", "All"}}, false},
  {QLatin1String("Geometry"), {{"Geometrie", "Geometry", "Geometry", "Geometry", "Geometry"}}, false},
  {QLatin1String("Ferrow"), {{"Pennacott", "Pennacott", "Pennacott", "Pennacott", "Pennacott"}}, false},
  {QLatin1String("Galdric"), {{"Tamsford", "Tamsford", "Tamsford", "Tamsford", "Tamsford"}}, false},
  {QLatin1String("Rovenna"), {{"Brackwell", "Brackwell", "Brackwell", "Brackwell", "Brackwell"}}, false},
  {QLatin1String("Harwend"), {{"Harwend", "Harwend", "Harwend", "Harwend", "Harwend"}}, false},
  {QLatin1String("Tervane"), {{"Ulverin", "Ulverin", "Ulverin", "Ulverin", "Ulverin"}}, false},
  {QLatin1String("Lynchet"),
   {{"Ebbrook Alle", "Ebbrook All", "Ebbrook All", "Ebbrook All", "Ebbrook All"}}, false},
  {QLatin1String("LynchetBP"),
   {{"Ebbrook Funderingen op palen (EC7-NL)", "Ebbrook Bearing Piles (EC7-NL)",
     "Ebbrook Bearing Piles (EC7-NL)", "Ebbrook Bearing Piles (EC7-NL)",
     "Ebbrook Bearing Piles (EC7-NL)"}},
   true},
  {QLatin1String("LynchetTPCUR"),
   {{"Ebbrook Trekpalen (NEN-EN)", "Ebbrook Tension Piles (EC7-NL)", "Ebbrook Tension Piles (EC7-NL)",
     "Ebbrook Tension Piles (EC7-NL)", "Ebbrook Tension Piles (EC7-NL)"}},
   true},
  {QLatin1String("LynchetSF"),
   {{"Ebbrook Funderingen op staal(EC7-NL)", "Ebbrook Shallow Foundations (EC7-NL)",
     "Ebbrook Shallow Foundations (EC7-NL)", "Ebbrook Shallow Foundations (EC7-NL)",
     "Ebbrook Shallow Foundations (EC7-NL)"}},
   true},
  {QLatin1String("LynchetBB"),
   {{"Ebbrook Funderingen op palen (Belgische methode EC7-B)",
     "Ebbrook Bearing Piles (Belgian method EC7-B)", "Ebbrook Bearing Piles (Belgian method EC7-B)",
     "Ebbrook Bearing Piles (Belgian method EC7-B)", "Ebbrook Bearing Piles (Belgian method EC7-B)"}},
   true},
  {QLatin1String("Quillmoor"), {{"Quillmoor", "Quillmoor", "Quillmoor", "Quillmoor", "Quillmoor"}}, false},
  {QLatin1String("Sarnholm"),
   {{"Sarnholm Alle", "Sarnholm All", "Sarnholm All", "Sarnholm All", "Sarnholm All"}}, false},
  {QLatin1String("Wickerden"), {{"Wickerden", "Wickerden", "Wickerden", "Wickerden", "Wickerden"}}, false},
  {QLatin1String("Fennick"), {{"Fennick", "Fennick", "Fennick", "Fennick", "Fennick"}}, false},
  {QLatin1String("Ostrand"),
   {{"Ostrand Alle", "Ostrand All", "Ostrand All", "Ostrand All", "Ostrand All"}}, false},
  {QLatin1String("OstrandStability"),
   {{"Ostrand Stability", "Ostrand Stability", "Ostrand Stability", "Ostrand Stability",
     "Ostrand Stability"}},
   true},
  {QLatin1String("OstrandPipingSellmeijer"),
   {{"Ostrand Piping (Sellmeijer)", "Ostrand Piping (Sellmeijer)", "Ostrand Piping (Sellmeijer)",
     "Ostrand Piping (Sellmeijer)", "Ostrand Piping (Sellmeijer)"}},
   true},
}};

// Finds the main model that a sub-model belongs to by walking back through SoilModuleTable to the
// nearest entry that is not a sub-model. A main model is its own owner, so 12 gives 12. An invalid
// number gives -1, which a caller has to test before using the result as a table index.
TSoilModule SoilModuleOwner(TSoilModule module)
{
  if (!IsValidSoilModule(module))
    return -1;
  // This relies on table order: sub-models must directly follow their owner. Model 10 steps over 9
  // and 8, all flagged as sub-models, and stops at 7; model 18 passes 17 and stops at 16. A main
  // model inserted between 7 and 11 would take over the sub-models after it. The test for 0 comes
  // first and keeps the index from going below the table.
  while (module > 0 && SoilModuleTable[size_t(module)].IsSubModule)
    --module;
  return module;
}

// Appends a name unless it is already there in any letter case as folded by UpperCaseAscii. The
// first spelling and the first position win: after "SoilPhi", adding "SOILPHI" changes nothing,
// and the list still shows "SoilPhi". Each entry in FNames has its folded form in FFoldedNames,
// and this method keeps the two in step.
void TKSoilDefinition::Add(const QString& name)
{
  const QString folded = UpperCaseAscii(name);
  if (FFoldedNames.contains(folded))
    return;
  FFoldedNames.insert(folded);
  FNames.append(name);
  // Reached only when a name was really added. Adding a model whose names are all present
  // therefore leaves the revision as it was, and holders that compare revisions have nothing to
  // redo.
  FRevision = NextChangeStamp();
}

// Looks in the folded set instead of scanning the list, so the cost does not grow with the place
// of the name in the list. The argument is folded the same way as in Add; without that, a name
// given in mixed case would not be found. This is looser than the soil's own key lookup, which is
// exact with letter case.
bool TKSoilDefinition::Contains(const QString& name) const
{
  return FFoldedNames.contains(UpperCaseAscii(name));
}

// Empties the list and the folded set together; a folded name left behind would make Add refuse
// that name later. The revision changes even when the definition was already empty, unlike in Add
// and Assign, which leave it alone when nothing changes.
void TKSoilDefinition::Clear()
{
  FRevision = NextChangeStamp();
  FNames.clear();
  FFoldedNames.clear();
}

// Takes over the names and their order from another definition, replacing those held here rather
// than merging them. The other's revision is not copied: this object takes a fresh stamp, since
// the stamp records when this object changed.
void TKSoilDefinition::Assign(const TKSoilDefinition& other)
{
  // The comparison covers order and exact spelling, so the same names in another order, or
  // differing only in letter case, count as a change. The folded set follows from the names and
  // needs no check of its own. Assigning a definition to itself also ends here.
  if (FNames == other.FNames)
    return;
  FRevision = NextChangeStamp();
  FNames = other.FNames;
  FFoldedNames = other.FFoldedNames;
}

// Adds a model's names to those already held; nothing is cleared first, so call Clear to start
// afresh. After model 8 with its 7 names, adding model 11 appends only SoilBelgianSoilType, since
// its other four are present, and the list holds 8. Invalid numbers are ignored.
void TKSoilDefinition::AddModule(TSoilModule module)
{
  if (!IsValidSoilModule(module))
    return;
  // The model's own names go in before those of any model it includes. For model 0 this puts the
  // seven base names at the head of the list, whatever order the later models use.
  for (const char* name : ModuleNames(module))
    Add(QString::fromLatin1(name));
  if (module == 0)
  {
    // Starts at 1, because starting at 0 would call this branch again without end. Model 16
    // already brings in 17 and 18, and the loop then visits both again; Add drops the repeats, so
    // this costs only lookups. Models 1 and 15 add nothing here, as the base names cover theirs.
    for (TSoilModule other = 1; other < SoilModuleCount; ++other)
      AddModule(other);
  }
  else if (module == 16)
  {
    // Model 17 goes first and so sets the order. Of the 16 names of model 18, four are already in
    // 17 (SoilColor, SoilName, SoilIsAquifer and SoilSoilType), so 12 are appended. Model 7 needs
    // no such branch: its own array already holds every name of its sub-models 8 to 11, and a name
    // added to one of those has to be added to 7 too.
    AddModule(17);
    AddModule(18);
  }
}

// Gives the shared definition itself, not a copy, so names added through the reference are seen by
// everyone who uses it. The reference is valid only until the definition is freed or created anew.
// CreateGlobalSoilDefinition has to come first.
TKSoilDefinition& GlobalSoilDefinition()
{
  return RequireGlobal(GSoilDefinition, "GlobalSoilDefinition");
}

// Adds no model names; the caller does that afterwards with AddModule. A second call replaces the
// definition and destroys the earlier one, so references and pointers taken before it must not be
// used any more.
void CreateGlobalSoilDefinition()
{
  GSoilDefinition = std::make_unique<TKSoilDefinition>();
}

// Destroys the shared definition; calling it when there is none does nothing. Soils that point to
// it must be gone or be given another definition first, because their raw pointer is not reset
// here.
void FreeGlobalSoilDefinition()
{
  GSoilDefinition.reset();
}
