// Soils and stress tables tell their holders that they changed: every change gives a new
// revision, and an identity is never shared.

#include "KnSoil.h"
#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnStressCurve.h"
#include "KnStressCurveList.h"
#include "KnTextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

class KnChangeTracking : public ::testing::Test
{
protected:
  void SetUp() override
  {
    AddFoundationStartup(FSequence);
    AddSoilStartup(FSequence);
    FSequence.Initialize();
  }
  void TearDown() override { FSequence.Finalize(); }

  TKStartupSequence FSequence;
};

TEST_F(KnChangeTracking, EveryChangeOfASoilGivesItANewRevision)
{
  const std::pair<const char*, std::function<void(TKSoil&)>> changes[] = {
    {"name", [](TKSoil& s) { s.SetName("Loam"); }},
    {"value by name", [](TKSoil& s) { s.SetValueByName("SoilGamDry", SoilTextCurrentVersion, 18.5); }},
    {"enumeration code", [](TKSoil& s) { s.SetEnumValueByCode("SoilMatType", 2); }},
    {"typed field", [](TKSoil& s) { s.SetPhi(31.0); }},
    {"indexed field", [](TKSoil& s) { s.SetKb(2, 0.5); }},
    {"colour", [](TKSoil& s) { s.SetColor(TColor(0x00FF00)); }},
    {"stress-table link", [](TKSoil& s) { s.SetStressTableName("Curve 2"); }},
    {"bond stress-table link", [](TKSoil& s) { s.SetBondStressTableName("Curve 3"); }},
    {"assign", [](TKSoil& s) {
       TKSoil other;
       other.SetName("Other");
       s.Assign(other);
     }},
    {"defaults", [](TKSoil& s) { s.SetDefaults(); }},
  };
  for (const auto& [name, change] : changes)
  {
    SCOPED_TRACE(name);
    // The list that holds the soil hears of the change too.
    TKSoilList list;
    list.Append(std::make_unique<TKSoil>());
    list.Append(std::make_unique<TKSoil>());
    TKSoil& soil = *list.GetSoil(1);
    list.StartChangeJournal();
    const uint64_t before = soil.Revision();
    const uint64_t identity = soil.Identity();
    change(soil);
    EXPECT_NE(soil.Revision(), before);
    EXPECT_EQ(soil.Identity(), identity);
    EXPECT_EQ(list.ChangedItems(), std::vector<const TKObject*>{&soil});
  }
}

TEST_F(KnChangeTracking, ReadingOrGivingAnIdIsNoChangeButReadingASoilBlockIs)
{
  TKSoil soil;
  uint64_t revision = soil.Revision();
  soil.SetId(12);
  (void)soil.GetValueAsFloat("SoilGamDry", true);
  // Setting a value to the very bits it holds changes nothing; -0 for 0 does.
  soil.SetGamDry(soil.GamDry());
  soil.SetValueByName("SoilPhi", SoilTextCurrentVersion, soil.Phi());
  EXPECT_EQ(soil.Revision(), revision);
  soil.SetCohesion(0.0);
  revision = soil.Revision();
  soil.SetCohesion(-0.0);
  EXPECT_NE(soil.Revision(), revision);
  EXPECT_TRUE(std::signbit(soil.Cohesion()));
  revision = soil.Revision();
  TKTextReader reader = TKTextReader::FromLines({"[SOIL]", "Peat", "SoilGamDry=17", "[END OF SOIL]"});
  int version = SoilTextCurrentVersion;
  soil.Read(reader, version);
  EXPECT_NE(soil.Revision(), revision);
}

TEST_F(KnChangeTracking, AFilledSoilTakesOneRevisionWhenItsFillEnds)
{
  TKSoilList list;
  list.Append(std::make_unique<TKSoil>());
  list.Append(std::make_unique<TKSoil>());
  TKSoil& soil = *list.GetSoil(0);
  TKSoil& other = *list.GetSoil(1);
  list.StartChangeJournal();
  uint64_t revision = soil.Revision();
  TKSoilFill fill;
  fill.MoveTo(&soil);
  soil.SetValueByName("SoilGamDry", SoilTextCurrentVersion, 18.5);
  soil.SetEnumValueByCode("SoilMatType", 2);
  EXPECT_EQ(soil.Revision(), revision);
  // Ending one soil's fill gives it its new revision, and the list hears of it once.
  fill.MoveTo(&other);
  EXPECT_NE(soil.Revision(), revision);
  EXPECT_EQ(list.ChangedItems(), std::vector<const TKObject*>{&soil});
  // A fill that changed nothing takes no revision.
  revision = other.Revision();
  other.SetPhi(other.Phi());
  fill.MoveTo(nullptr);
  EXPECT_EQ(other.Revision(), revision);
  // After its fill, every change is one again.
  revision = soil.Revision();
  soil.SetPhi(31.0);
  EXPECT_NE(soil.Revision(), revision);
}

TEST_F(KnChangeTracking, EveryChangeOfAStressTableGivesItANewRevision)
{
  const std::pair<const char*, std::function<void(TKStressCurve&)>> changes[] = {
    {"name", [](TKStressCurve& c) { c.SetName("Curve 9"); }},
    {"point", [](TKStressCurve& c) { c.SetPoint(1, TStressPoint{1.0, 2.0, 3.0, 4.0}); }},
    {"point count", [](TKStressCurve& c) { c.SetPointCount(5); }},
    {"value by key", [](TKStressCurve& c) { c.SetValueByKey(DefaultTauKey, 0, 7.5); }},
    {"assign", [](TKStressCurve& c) { c.Assign(TKStressCurve()); }},
  };
  for (const auto& [name, change] : changes)
  {
    SCOPED_TRACE(name);
    TKStressCurveList list;
    list.AddCurve(std::make_unique<TKStressCurve>());
    TKStressCurve& curve = *list.GetCurve(0);
    list.StartChangeJournal();
    const uint64_t before = curve.Revision();
    change(curve);
    EXPECT_NE(curve.Revision(), before);
    EXPECT_EQ(list.ChangedItems(), std::vector<const TKObject*>{&curve});
  }
}

TEST_F(KnChangeTracking, IdentitiesAreNeverSharedNotEvenByCopies)
{
  TKSoil soil;
  TKSoil copy(&soil);
  TKStressCurve curve;
  auto curveCopy = TKStressCurve::CreateCopy(&curve);
  EXPECT_NE(soil.Identity(), copy.Identity());
  EXPECT_NE(curve.Identity(), curveCopy->Identity());
}

TEST_F(KnChangeTracking, ADefinitionsRevisionFollowsItsNames)
{
  TKSoilDefinition definition;
  uint64_t revision = definition.Revision();
  definition.Add("SoilGamDry");
  EXPECT_NE(definition.Revision(), revision);
  revision = definition.Revision();
  definition.Add("SOILGAMDRY");  // already held
  EXPECT_EQ(definition.Revision(), revision);
  definition.Clear();
  EXPECT_NE(definition.Revision(), revision);
  // Taking the names it holds already changes nothing; other names do.
  TKSoilDefinition same;
  definition.AddModule(0);
  same.AddModule(0);
  revision = definition.Revision();
  definition.Assign(same);
  EXPECT_EQ(definition.Revision(), revision);
  TKSoilDefinition other;
  other.AddModule(3);
  definition.Assign(other);
  EXPECT_NE(definition.Revision(), revision);
  EXPECT_EQ(definition.Names(), other.Names());
  EXPECT_TRUE(definition.Contains(other.Names().front().toUpper()));
}

} // namespace
