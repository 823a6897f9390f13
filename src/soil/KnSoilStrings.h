/*
 * Supplies the fixed texts from which the parameter catalogue is filled. The choice rows carry
 * captions only; the code that belongs to a caption is set in the lists of KnSoilParameters.cpp,
 * so rewording a row changes no stored value. One row may serve several lists, and a rewording
 * then shows in all of them. The parameter texts are reached through SoilParameterTexts and
 * attached to the catalogue by parameter name.
 */
#pragma once
// The soil data model's own five-language rows: the caption, unit and description of every
// soil parameter that carries texts, and the captions of the enumeration choices. Slots as
// in KnStrings.h: 0 Dutch, 1 English, 2 German, 3 French, 4 fifth language. The German and
// fifth slots repeat the English text, as do all slots of symbols and of most units.

#include "KnStrings.h"

#include <span>

// The three text rows of one soil parameter. Any of them may be empty.
struct TKSoilParameterTexts
{
  // The catalogue's exact parameter name, by which FillSoilParameters attaches the three rows.
  const char* Name;
  TSL Caption;
  TSL Unit;
  TSL Description;
};

// Every soil parameter that gets caption, unit and description rows, in catalogue order.
// Parameters not listed here carry no texts (or, for SoilDefaultElasticity, text keys).
std::span<const TKSoilParameterTexts> SoilParameterTexts();

// --- Enumeration choices (KnSoilParameters) ---

inline constexpr TSL SSoilChoiceGravel = {{"Grind", "Gravel", "Gravel", "Gravier", "Gravel"}};
// Sand has code 2 in both the general and the Belgian soil type list.
inline constexpr TSL SSoilChoiceSand = {{"Zand", "Sand", "Sand", "Sable", "Sand"}};
inline constexpr TSL SSoilChoiceLoam = {{"Leem", "Loam", "Loam", "Limon", "Loam"}};
inline constexpr TSL SSoilChoiceClay = {{"Klei", "Clay", "Clay", "Argile", "Clay"}};
inline constexpr TSL SSoilChoicePeat = {{"Veen", "Peat", "Peat", "Tourbe", "Peat"}};
// Code 7 in both soil type lists, although the general list has no code 6.
inline constexpr TSL SSoilChoiceSandyLoam = {{"Zandige leem", "Sandy loam", "Sandy loam", "Limon sableux", "Sandy loam"}};
// Offered by the Belgian soil type list as code 6.
inline constexpr TSL SSoilChoiceTertiaryClay = {{"Tertiaire klei", "Tertiary clay", "Tertiary clay", "Argile tertiaire", "Tertiary clay"}};
// Offered by the Belgian soil type list as code 8, after sandy loam.
inline constexpr TSL SSoilChoiceClayeySand = {{"Kleiig zand", "Clayey sand", "Clayey sand", "Sable argileux", "Clayey sand"}};
// Fine and coarse are codes 1 and 2 of SoilGrainType.
inline constexpr TSL SSoilChoiceFine = {{"Fijn", "Fine", "Fine", "Fin", "Fine"}};
inline constexpr TSL SSoilChoiceCoarse = {{"Grof", "Coarse", "Coarse", "Grossier", "Coarse"}};
// The two slopes read the same in each language and are codes 1 and 2 of SoilRestSlope.
inline constexpr TSL SSoilChoiceSlope1To2 = {{"1:2", "1:2", "1:2", "1:2", "1:2"}};
inline constexpr TSL SSoilChoiceSlope1To4 = {{"1:4", "1:4", "1:4", "1:4", "1:4"}};
// Code 1 of both SoilMatStrengthType and SoilProbInputValues. Its Dutch text equals that of
// SSoilChoiceStandard, so the two rows cannot be told apart by their Dutch caption.
inline constexpr TSL SSoilChoiceDefault = {{"Standaard", "Default", "Default", "Par défaut", "Default"}};
inline constexpr TSL SSoilChoiceCPhi = {{"C phi", "C phi", "C phi", "C phi", "C phi"}};
// Code 3 of SoilMatStrengthType; the strength captions from here to SSoilChoiceSuCalculatedDOV
// follow in code order up to 9.
inline constexpr TSL SSoilChoiceStressTable = {{"Spanningstabel", "Stress table", "Stress table", "Table de contraintes", "Stress table"}};
inline constexpr TSL SSoilChoicePseudoValues = {{"Pseudo-waarden", "Pseudo values", "Pseudo values", "Pseudo-valeurs", "Pseudo values"}};
inline constexpr TSL SSoilChoiceSuMeasured = {{"Su gemeten", "Su measured", "Su measured", "Su mesuré", "Su measured"}};
inline constexpr TSL SSoilChoiceSuCalculatedWithPOP = {{"Su berekend met POP", "Su calculated with POP", "Su calculated with POP", "Su calculé avec POP", "Su calculated with POP"}};
inline constexpr TSL SSoilChoiceSuGradient = {{"Su gradiënt", "Su gradient", "Su gradient", "Gradient Su", "Su gradient"}};
// The Dutch slot uses the word "grensspanning", which SSoilChoicePreconsolidationPressure has as
// well, while the English slots of the two rows differ. A change of term in one row should be
// weighed against the other.
inline constexpr TSL SSoilChoiceSuCalculatedWithYieldStress = {{"Su berekend met grensspanning", "Su calculated with yield stress", "Su calculated with yield stress", "Su calculé avec la contrainte de préconsolidation", "Su calculated with yield stress"}};
inline constexpr TSL SSoilChoiceSuCalculatedDOV = {{"Su berekend DOV", "Su calculated DOV", "Su calculated DOV", "Su calculé DOV", "Su calculated DOV"}};
// Mean and design are codes 2 and 3 of SoilProbInputValues, after the default.
inline constexpr TSL SSoilChoiceMean = {{"Gemiddeld", "Mean", "Mean", "Moyenne", "Mean"}};
inline constexpr TSL SSoilChoiceDesign = {{"Rekenwaarde", "Design", "Design", "Valeur de calcul", "Design"}};
inline constexpr TSL SSoilChoiceStandard = {{"Standaard", "Standard", "Standard", "Standard", "Standard"}};
// Shared by two lists with different codes: 2 in SoilMaxConeResistType and 1 in SoilLambdaType.
inline constexpr TSL SSoilChoiceManual = {{"Handmatig", "Manual", "Manual", "Manuel", "Manual"}};
// Code 1 in both preconsolidation lists. The abbreviation stands in the Dutch slot only.
inline constexpr TSL SSoilChoiceOverconsolidationRatio = {{"Overconsolidatie ratio (OCR)", "Overconsolidation ratio", "Overconsolidation ratio", "Rapport de surconsolidation", "Overconsolidation ratio"}};
// Code 2 for SoilPreconsolidationType and SoilPreconKoppejanType, but code 3 for
// SoilPreconIsotacheType.
inline constexpr TSL SSoilChoicePreconsolidationPressure = {{"Grensspanning", "Preconsolidation pressure", "Preconsolidation pressure", "Pression de préconsolidation", "Preconsolidation pressure"}};
// The counterpart of the row above: code 3 in the first two parameters and 2 in the isotache one.
// The Dutch slot holds the English term.
inline constexpr TSL SSoilChoicePreOverburdenPressure = {{"Pre-overburden pressure", "Pre-overburden pressure", "Pre-overburden pressure", "Pression de préchargement", "Pre-overburden pressure"}};
// Impervious, permeable and creeping are codes 1, 2 and 3 of SoilMatType.
inline constexpr TSL SSoilChoiceImpervious = {{"Ondoorlatend", "Impervious", "Impervious", "Imperméable", "Impervious"}};
inline constexpr TSL SSoilChoicePermeable = {{"Doorlatend", "Permeable", "Permeable", "Perméable", "Permeable"}};
inline constexpr TSL SSoilChoiceCreeping = {{"Kruipend", "Creeping", "Creeping", "Fluage", "Creeping"}};
// Constant, separate and combined are codes 1, 2 and 3 of SoilPermType.
inline constexpr TSL SSoilChoiceConstant = {{"Constant", "Constant", "Constant", "Constant", "Constant"}};
inline constexpr TSL SSoilChoiceSeparate = {{"Gescheiden", "Separate", "Separate", "Séparé", "Separate"}};
inline constexpr TSL SSoilChoiceCombined = {{"Gecombineerd", "Combined", "Combined", "Combiné", "Combined"}};
// This row and the next two are the choices of SoilStorageType, codes 1 to 3.
inline constexpr TSL SSoilChoiceVerticalConsolidationCoefficient = {{"Verticale consolidatiecoëfficiënt", "Vertical consolidation coefficient", "Vertical consolidation coefficient", "Coefficient de consolidation verticale", "Vertical consolidation coefficient"}};
inline constexpr TSL SSoilChoiceConstantPermeability = {{"Constante doorlatendheid", "Constant permeability", "Constant permeability", "Perméabilité constante", "Constant permeability"}};
inline constexpr TSL SSoilChoiceStrainDependentPermeability = {{"Rekafhankelijke doorlatendheid", "Strain dependent permeability", "Strain dependent permeability", "Perméabilité dépendant de la déformation", "Strain dependent permeability"}};
// Straight and curved are codes 2 and 3 of SoilLambdaType; code 1 is the shared "Manual" row.
inline constexpr TSL SSoilChoiceStraight = {{"Recht", "Straight", "Straight", "Droit", "Straight"}};
inline constexpr TSL SSoilChoiceCurved = {{"Gebogen", "Curved", "Curved", "Courbe", "Curved"}};
// The four rows from here to SSoilChoiceFoundation are codes 1 to 4 of
// SoilHorizontalBehaviourType.
inline constexpr TSL SSoilChoiceSurface = {{"Oppervlak", "Surface", "Surface", "Surface", "Surface"}};
inline constexpr TSL SSoilChoiceStiff = {{"Stijf", "Stiff", "Stiff", "Rigide", "Stiff"}};
inline constexpr TSL SSoilChoiceElastic = {{"Elastisch", "Elastic", "Elastic", "Élastique", "Elastic"}};
inline constexpr TSL SSoilChoiceFoundation = {{"Fundering", "Foundation", "Foundation", "Fondation", "Foundation"}};
// Code 1, hence ordinal 0, in each distribution list.
inline constexpr TSL SSoilChoiceDistributionNone = {{"Geen", "None", "None", "Aucune", "None"}};
// Code 3, hence ordinal 2, the default that AddDistributionNormal sets.
inline constexpr TSL SSoilChoiceDistributionNormal = {{"Normaal", "Normal", "Normal", "Normale", "Normal"}};
// Code 4, hence ordinal 3, the default that AddDistributionLogNormal sets.
inline constexpr TSL SSoilChoiceDistributionLogNormal = {{"Log normaal", "Log normal", "Log normal", "Log-normale", "Log normal"}};
