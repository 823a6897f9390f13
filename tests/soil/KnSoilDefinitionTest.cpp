/*
 * Checks the ordered set of parameter names that a soil definition collects from numbered modules,
 * and the table that describes those modules. AddModule puts a module's names behind the ones
 * already present and skips those it finds, so the order of calls decides the order of names.
 * Module 0 is the union of the other modules. The last tests start the foundation and soil parts
 * through a startup sequence, because the global definition and the parameter catalogue are
 * reached only after initialization.
 */
#include "KnSoilDefinition.h"

#include "KnErrors.h"
#include "KnSoilParameters.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"

#include <gtest/gtest.h>

namespace
{
// Modules are added in the order given, which matters for tests that compare complete name lists.
// Returning by value gives each caller a definition that nothing else changes.
TKSoilDefinition DefinitionOf(std::initializer_list<TSoilModule> modules)
{
  TKSoilDefinition definition;
  for (TSoilModule module : modules)
    definition.AddModule(module);
  return definition;
}
} // namespace

TEST(KnSoilDefinition, EachModuleAddsItsNamesToAnEmptyDefinition)
{
  // The position in this array is the module number. Names shared by modules count once in a
  // union: module 16 has 55 names, not 43 + 16 = 59, because modules 17 and 18 have four in
  // common.
  const int expected[SoilModuleCount] = {281, 3, 50, 118, 87, 9, 35, 18, 7, 12, 11, 5, 9, 41, 21, 4, 55, 43, 16};
  for (TSoilModule module = 0; module < SoilModuleCount; ++module)
  {
    SCOPED_TRACE(module);
    TKSoilDefinition definition = DefinitionOf({module});
    EXPECT_EQ(definition.Count(), expected[module]);
    definition.AddModule(module);
    EXPECT_EQ(definition.Count(), expected[module]) << "a second AddModule adds nothing";
    // A copy is needed because removeDuplicates changes the list. It returns the number of names
    // removed, so 0 means that no name occurred twice.
    QStringList names = definition.Names();
    EXPECT_EQ(names.removeDuplicates(), 0);
  }
}

TEST(KnSoilDefinition, ModuleNumbersOutsideTheTableAddNothing)
{
  // Valid numbers run from 0 to 18, so -1 and 19 lie just outside. Such a number gives an empty
  // bit mask, and adding it is no error.
  for (TSoilModule module : {-1, 19, 1000})
  {
    EXPECT_EQ(DefinitionOf({module}).Count(), 0) << module;
    EXPECT_FALSE(IsValidSoilModule(module));
    EXPECT_EQ(SoilModuleBit(module), 0u);
  }
}

TEST(KnSoilDefinition, AllModelsBeginWithTheBaseNamesThenFerrow)
{
  // The exact front of the list is compared, since callers see the names in this order. A change
  // in the order in which the modules are joined shows up here even if the set of names stays
  // equal.
  const QStringList front = {"SoilColor", "SoilName", "SoilSoilType", "SoilIsAquifer", "SoilGamDry",
                             "SoilGamWet", "SoilGamOvenDry", "SoilGrainType", "SoilCohesion", "SoilPhi",
                             "SoilDelta", "SoilOCR"};
  EXPECT_EQ(DefinitionOf({0}).Names().mid(0, front.size()), front);
}

TEST(KnSoilDefinition, AllModelsHoldEveryModelsNamesAndNoneOfTheUnusedParameters)
{
  const TKSoilDefinition all = DefinitionOf({0});
  for (TSoilModule module = 1; module < SoilModuleCount; ++module)
  {
    const QStringList names = DefinitionOf({module}).Names();
    for (const QString& name : names)
      EXPECT_TRUE(all.Contains(name)) << module << " " << name.toStdString();
  }

  // These 29 names must stay out of the union. The catalogue test at the end counts the same
  // number, so a parameter that gains or loses a model affects both tests.
  for (const char* unused :
       {"SoilMinPorosity", "SoilMaxPorosity", "SoilCapillaryHeight", "SoilDiameterD15", "SoilDiameterD60",
        "SoilStressTableNumberOfTests", "SoilStressTableSigma", "SoilStressTableTau",
        "SoilStressTableTauCharacteristic", "SoilStressTableTauMean", "SoilBondStressTableSigmaUltimate",
        "SoilBondStressTableTauUltimate", "SoilYieldStressTableX", "SoilYieldStressTableY",
        "SoilYieldStressTableYieldStress", "SoilPreconsolidationType", "SoilK0", "SoilLimitStress",
        "SoilPermeabilityVer m/s", "SoilDistribution", "SoilStdPermeabilityVer m/s", "SoilStdPorosity",
        "SoilStdCapillaryHeight", "SoilDistPorosity", "SoilDistCapillaryHeight", "SoilLinearPriCompIndex",
        "SoilLinearSecCompIndex", "SoilLinearSecCompRate", "SoilUseFormulas"})
    EXPECT_FALSE(all.Contains(QString::fromLatin1(unused))) << unused;
}

TEST(KnSoilDefinition, OstrandIsStabilityFollowedByTheNewPipingNames)
{
  const TKSoilDefinition ostrand = DefinitionOf({16});
  // Compares order as well as content. The 43 stability names come first, then the 12 piping names
  // that were not yet present, which makes 55.
  EXPECT_EQ(ostrand.Names(), DefinitionOf({17, 18}).Names());
  EXPECT_EQ(ostrand.Names().mid(0, 43), DefinitionOf({17}).Names());
  EXPECT_EQ(ostrand.Names().mid(43).first(), QStringLiteral("SoilPermeabKx"));
  EXPECT_EQ(ostrand.Names().last(), QStringLiteral("SoilDistBeddingAngle"));
}

TEST(KnSoilDefinition, NamesCompareWithoutRegardToCaseAndKeepTheirFirstOrder)
{
  // Both modules contain SoilColor and SoilName. The second one must neither repeat them nor move
  // them from the place where the first put them.
  TKSoilDefinition definition = DefinitionOf({2, 3});
  EXPECT_EQ(definition.Names().mid(0, 3), QStringList({"SoilColor", "SoilSoilType", "SoilName"}));
  EXPECT_EQ(definition.Names().count(QStringLiteral("SoilName")), 1);
  EXPECT_EQ(definition.Names().count(QStringLiteral("SoilColor")), 1);

  const int count = definition.Count();
  // Only the letter case differs from a name already held, so the count must not change.
  definition.Add(QStringLiteral("soilname"));
  EXPECT_EQ(definition.Count(), count);
  EXPECT_TRUE(definition.Contains(QStringLiteral("SOILCOLOR")));
  EXPECT_FALSE(definition.Contains(QStringLiteral("SoilColour")));

  definition.Add(QStringLiteral("SoilNew"));
  EXPECT_EQ(definition.Names().last(), QStringLiteral("SoilNew"));

  definition.Clear();
  EXPECT_EQ(definition.Count(), 0);
  EXPECT_FALSE(definition.Contains(QStringLiteral("SoilColor")));
  // Adding a name that was present before Clear shows that the duplicate check was emptied too.
  // Otherwise the name would be refused and the count would stay 0.
  definition.Add(QStringLiteral("SoilColor"));
  EXPECT_EQ(definition.Count(), 1);
}

TEST(KnSoilModuleTable, KeysCaptionsAndSubModules)
{
  struct TRow
  {
    const char* Key;
    const char* English;
    const char* Dutch;
    bool IsSubModule;
    TSoilModule Owner;
  };
  // Rows are in module number order, because the loop uses one index for this array and for
  // SoilModuleTable. A main module is its own owner, while a sub module names its main module:
  // rows 8 to 11 belong to 7, and rows 17 and 18 to 16.
  const TRow rows[SoilModuleCount] = {
    {"All", "All", "Alle", false, 0},
    {"Geometry", "Geometry", "Geometrie", false, 1},
    {"Ferrow", "Pennacott", "Pennacott", false, 2},
    {"Galdric", "Tamsford", "Tamsford", false, 3},
    {"Rovenna", "Brackwell", "Brackwell", false, 4},
    {"Harwend", "Harwend", "Harwend", false, 5},
    {"Tervane", "Ulverin", "Ulverin", false, 6},
    {"Lynchet", "Ebbrook All", "Ebbrook Alle", false, 7},
    {"LynchetBP", "Ebbrook Bearing Piles (EC7-NL)", "Ebbrook Funderingen op palen (EC7-NL)", true, 7},
    {"LynchetTPCUR", "Ebbrook Tension Piles (EC7-NL)", "Ebbrook Trekpalen (NEN-EN)", true, 7},
    {"LynchetSF", "Ebbrook Shallow Foundations (EC7-NL)", "Ebbrook Funderingen op staal(EC7-NL)", true, 7},
    {"LynchetBB", "Ebbrook Bearing Piles (Belgian method EC7-B)",
     "Ebbrook Funderingen op palen (Belgische methode EC7-B)", true, 7},
    {"Quillmoor", "Quillmoor", "Quillmoor", false, 12},
    {"Sarnholm", "Sarnholm All", "Sarnholm Alle", false, 13},
    {"Wickerden", "Wickerden", "Wickerden", false, 14},
    {"Fennick", "Fennick", "Fennick", false, 15},
    {"Ostrand", "Ostrand All", "Ostrand Alle", false, 16},
    {"OstrandStability", "Ostrand Stability", "Ostrand Stability", true, 16},
    {"OstrandPipingSellmeijer", "Ostrand Piping (Sellmeijer)", "Ostrand Piping (Sellmeijer)", true, 16},
  };
  for (TSoilModule module = 0; module < SoilModuleCount; ++module)
  {
    SCOPED_TRACE(module);
    const TSSoilModuleInfo& info = SoilModuleTable[size_t(module)];
    const TRow& row = rows[module];
    EXPECT_EQ(QString(info.Key), QString::fromLatin1(row.Key));
    EXPECT_EQ(info.Captions.Text(1), QString::fromUtf8(row.English));
    EXPECT_EQ(info.Captions.Text(0), QString::fromUtf8(row.Dutch));
    // Only languages 0 and 1 have their own captions; these three fall back to the English text.
    for (int language : {2, 3, 4})
      EXPECT_EQ(info.Captions.Text(language), QString::fromUtf8(row.English));
    EXPECT_EQ(info.IsSubModule, row.IsSubModule);
    EXPECT_EQ(SoilModuleOwner(module), row.Owner);
    EXPECT_TRUE(SoilModuleInSet(AllSoilModules, module));
  }
  EXPECT_EQ(SoilModuleOwner(19), -1);
  // One bit for each module: with 19 modules the set is 2^19 - 1 = 524287. A new module has to
  // extend this set as well.
  EXPECT_EQ(AllSoilModules, (TSoilModuleSet(1) << SoilModuleCount) - 1);
  // Bits 3 and 5 give 8 + 32 = 40. Module 4 has bit 16, which is not part of it.
  EXPECT_FALSE(SoilModuleInSet(SoilModuleBit(3) | SoilModuleBit(5), 4));
}

TEST(KnSoilDefinition, GlobalDefinitionLivesFromStartUpToShutDown)
{
  {
    // The inner block ends the life of the sequence, and with it that of the global definition.
    // The access after the block must therefore raise instead of returning an object that is gone.
    TKStartupSequence sequence;
    AddFoundationStartup(sequence);
    AddSoilStartup(sequence);
    sequence.Initialize();
    EXPECT_EQ(GlobalSoilDefinition().Count(), 0);
    GlobalSoilDefinition().AddModule(1);
    EXPECT_EQ(GlobalSoilDefinition().Count(), 3);
  }
  EXPECT_THROW(GlobalSoilDefinition(), EKError);
}

TEST(KnSoilDefinition, EveryModelNameIsACatalogueParameter)
{
  TKStartupSequence sequence;
  AddFoundationStartup(sequence);
  AddSoilStartup(sequence);
  sequence.Initialize();
  const TKSoilParameters& catalogue = GlobalSoilParameters();
  const TKSoilDefinition all = DefinitionOf({0});
  for (const QString& name : all.Names())
    EXPECT_GE(catalogue.IndexOf(name), 0) << name.toStdString();
  // The catalogue parameters that no model uses.
  int unused = 0;
  // Looks in the opposite direction, from the catalogue to the models. A parameter added to the
  // catalogue but to no model raises this count.
  for (int i = 0; i < catalogue.Count(); ++i)
    unused += all.Contains(catalogue.Data(i).Name) ? 0 : 1;
  EXPECT_EQ(unused, 29);
}
