/*
 * Exercises a stress curve, the list that owns such curves, and the import of curve tables from
 * text files. Tests on one curve change it through its setters, or write it to a block of text
 * lines and read that back, so both directions of the format are checked against each other.
 * Import tests read either a stored data file or a small file written per case behind a standard
 * header, then look at the curves that reach the list. Error tests tell conversion, range and
 * input faults apart by exception class. The fixture runs the start-up first, because the
 * formatting of values and the global list depend on it.
 */
#include "KnStressCurve.h"
#include "KnStressCurveList.h"

#include "KnSoilParameters.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnTestUtils.h"
#include "KnTextFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The import tests rely on the content of this file: the tables Three, Four, Equals and Empty, in
// that order, with the values repeated in the expectations.
const QString ImportFixture = QStringLiteral(LITHOVA_TEST_DATA_DIR "/StressTables.dat");

QByteArray Header()
{
  return TestInputFileHeader("Stress tables");
}

// The soil catalogue formats the values; every test runs with the soil start-up done.
class KnStressCurveTest : public testing::Test
{
protected:
  // Both start-up parts are registered before Initialize runs the sequence, the foundation ahead
  // of the soil part.
  void SetUp() override
  {
    AddFoundationStartup(FStartup);
    AddSoilStartup(FStartup);
    FStartup.Initialize();
  }

  // The data follows the header directly, so its first line is the first one an import can take as
  // a table name. The counter gives each call its own file, which lets a loop write one per case
  // without overwriting an earlier one.
  QString WriteImportFile(const QByteArray& data)
  {
    const QString name = FDir.filePath(QStringLiteral("import%1.dat").arg(++FCount));
    WriteTestFile(name, Header() + data);
    return name;
  }

  // Gives the block as separate lines, so tests can compare it line by line or hand it straight to
  // ReadCurve.
  static QStringList WriteCurve(TKStressCurve& curve)
  {
    TKTextWriter writer;
    curve.Write(writer, 0);
    return writer.Lines();
  }

  // Exceptions from the read pass through to the caller, and the curve then holds whatever was
  // read up to that point. The version is a throwaway local, as no test looks at it.
  static void ReadCurve(TKStressCurve& curve, const QStringList& lines)
  {
    TKTextReader reader = TKTextReader::FromLines(lines);
    int version = 0;
    curve.Read(reader, version);
  }

  // The point count is set before the points, since SetPoint refuses an index outside the current
  // count. A count below the default minimum of 2 is kept as given, which is how tests get curves
  // with one point.
  static std::unique_ptr<TKStressCurve> MakeCurve(const QString& name, const std::vector<TStressPoint>& points,
                                                  int numberOfTests)
  {
    auto curve = std::make_unique<TKStressCurve>();
    curve->SetName(name);
    curve->SetPointCount(int(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
      curve->SetPoint(int(i), points[i]);
    curve->SetNumberOfTests(numberOfTests);
    return curve;
  }

  // GoogleTest builds a new fixture object for each test, so the sequence, the directory and the
  // counter start fresh every time. QTemporaryDir deletes its files when the fixture is destroyed.
  TKStartupSequence FStartup;
  QTemporaryDir FDir;
  int FCount = 0;
};

} // namespace

// --- One curve -----------------------------------------------------------------------------------

TEST_F(KnStressCurveTest, NewCurveHasItsDefaults)
{
  TKStressCurve curve;
  EXPECT_EQ(curve.Name(), QStringLiteral("Curve (1)"));
  EXPECT_EQ(curve.Id(), -1);
  EXPECT_EQ(curve.PointCount(), 2);
  EXPECT_EQ(curve.GetPoint(0), TStressPoint{});
  EXPECT_EQ(curve.GetPoint(1), TStressPoint{});
  EXPECT_EQ(curve.MinPointCount(), 2);
  EXPECT_EQ(curve.NumberOfTests(), 0);
  EXPECT_FALSE(curve.Used());
  EXPECT_TRUE(curve.PseudoValuesAvailable());
  EXPECT_TRUE(curve.UseNumberOfTests());
  EXPECT_EQ(curve.SigmaKey(), QStringLiteral("SoilStressTableSigma"));
  EXPECT_EQ(curve.TauKey(), QStringLiteral("SoilStressTableTau"));
  EXPECT_EQ(curve.TauCharacteristicKey(), QStringLiteral("SoilStressTableTauCharacteristic"));
  EXPECT_EQ(curve.TauMeanKey(), QStringLiteral("SoilStressTableTauMean"));
  EXPECT_EQ(curve.NumberOfTestsKey(), QStringLiteral("SoilStressTableNumberOfTests"));
  EXPECT_EQ(curve.SigmaMonotonicKind(), 2);
  EXPECT_EQ(curve.TauMonotonicKind(), (std::array<uint8_t, 3>{1, 1, 1}));
}

TEST_F(KnStressCurveTest, WritesTheBlock)
{
  // The value 7.125 is exact in binary and so a true tie at two decimals. It is written as 7.13,
  // away from zero, unlike the number of tests, which rounds half to even on input.
  auto curve = MakeCurve(QStringLiteral("Clay test"), {{0.0, 1.0, 2.0, 3.0}, {12.5, 7.125, 6.0, 8.0}}, 4);
  EXPECT_EQ(WriteCurve(*curve), (QStringList{
                                  "[STRESS CURVE]", "Clay test", "2",
                                  "[POINT]", "SoilStressTableSigma=0.00", "SoilStressTableTau=1.00",
                                  "SoilStressTableTauCharacteristic=2.00", "SoilStressTableTauMean=3.00", "[END OF POINT]",
                                  "[POINT]", "SoilStressTableSigma=12.50", "SoilStressTableTau=7.13",
                                  "SoilStressTableTauCharacteristic=6.00", "SoilStressTableTauMean=8.00", "[END OF POINT]",
                                  "SoilStressTableNumberOfTests=4", "[END OF STRESS CURVE]"}));

  // The switches change what is written: the two pseudo columns and the tests line drop out, and
  // without a name the point count follows the opening tag directly.
  curve->SetPseudoValuesAvailable(false);
  curve->SetUseNumberOfTests(false);
  curve->SetSkipName(true);
  EXPECT_EQ(WriteCurve(*curve), (QStringList{"[STRESS CURVE]", "2", "[POINT]", "SoilStressTableSigma=0.00",
                                             "SoilStressTableTau=1.00", "[END OF POINT]", "[POINT]",
                                             "SoilStressTableSigma=12.50", "SoilStressTableTau=7.13",
                                             "[END OF POINT]", "[END OF STRESS CURVE]"}));
}

TEST_F(KnStressCurveTest, RoundTripsThroughTheBlock)
{
  struct TCase
  {
    bool Pseudo, UseTests;
  };
  // The four combinations cover each switch alone and both together. The values have at most two
  // decimals, so the text form loses nothing and the comparison can be exact.
  for (const TCase c : {TCase{true, true}, TCase{false, true}, TCase{true, false}, TCase{false, false}})
  {
    auto source = MakeCurve(QStringLiteral("Peat (2)"), {{1, 2, 3, 4}, {5, 6, 7, 8}, {9.25, 10.5, 11.75, 12}}, 7);
    source->SetPseudoValuesAvailable(c.Pseudo);
    source->SetUseNumberOfTests(c.UseTests);
    TKStressCurve target;
    // The block holds no trace of the switches, so the reading curve has to be configured by its
    // owner before the read.
    target.SetPseudoValuesAvailable(c.Pseudo);
    target.SetUseNumberOfTests(c.UseTests);
    ReadCurve(target, WriteCurve(*source));
    EXPECT_EQ(target.Name(), source->Name());
    ASSERT_EQ(target.PointCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
      const TStressPoint expected = source->GetPoint(i);
      const TStressPoint got = target.GetPoint(i);
      EXPECT_DOUBLE_EQ(got.Sigma, expected.Sigma);
      EXPECT_DOUBLE_EQ(got.Tau, expected.Tau);
      // A column that was switched off is neither written nor read, so the target keeps the zero
      // its new points start with.
      EXPECT_DOUBLE_EQ(got.TauCharacteristic, c.Pseudo ? expected.TauCharacteristic : 0.0);
      EXPECT_DOUBLE_EQ(got.TauMean, c.Pseudo ? expected.TauMean : 0.0);
    }
    EXPECT_EQ(target.NumberOfTests(), c.UseTests ? 7 : 0);
  }
}

TEST_F(KnStressCurveTest, ReadTakesOnlyTheConfiguredColumns)
{
  // A block with all columns, read by a curve that keeps neither pseudo values nor tests.
  auto source = MakeCurve(QStringLiteral("A"), {{1, 2, 3, 4}, {5, 6, 7, 8}}, 9);
  TKStressCurve target;
  target.SetPseudoValuesAvailable(false);
  target.SetUseNumberOfTests(false);
  // The switches of the reading curve decide here: of the point 5, 6, 7, 8 only 5 and 6 are taken,
  // and the 9 tests in the block are passed over without an error.
  ReadCurve(target, WriteCurve(*source));
  EXPECT_EQ(target.GetPoint(1), (TStressPoint{5, 6, 0, 0}));
  EXPECT_EQ(target.NumberOfTests(), 0);

  // A block without pseudo values, read by a curve that keeps them: they stay zero.
  source->SetPseudoValuesAvailable(false);
  TKStressCurve full;
  ReadCurve(full, WriteCurve(*source));
  EXPECT_EQ(full.GetPoint(0), (TStressPoint{1, 2, 0, 0}));
  EXPECT_EQ(full.NumberOfTests(), 9);
}

TEST_F(KnStressCurveTest, ReadAcceptsBothSeparatorsAndLooseLines)
{
  TKStressCurve curve;
  // The name and the tags are trimmed, keys match in any letter case, and both comma and point
  // serve as decimal separator. The count of 3 fixes the number of points although only two groups
  // follow, and a key absent from a group, such as the tau of the second one, leaves a zero.
  ReadCurve(curve, {"[STRESS CURVE]", "  Sand  ", "3", "[POINT]", "soilstresstablesigma=1,5", "SOILSTRESSTABLETAU=2.5",
                    "[END OF POINT]", "  [POINT]  ", "SoilStressTableSigma=3", "[END OF POINT]",
                    "SoilStressTableNumberOfTests=2.5", "[END OF STRESS CURVE]"});
  EXPECT_EQ(curve.Name(), QStringLiteral("Sand"));
  EXPECT_EQ(curve.PointCount(), 3);
  EXPECT_EQ(curve.GetPoint(0), (TStressPoint{1.5, 2.5, 0, 0}));
  EXPECT_EQ(curve.GetPoint(1), (TStressPoint{3, 0, 0, 0}));
  EXPECT_EQ(curve.GetPoint(2), TStressPoint{}); // no group: stays zero
  EXPECT_EQ(curve.NumberOfTests(), 2);          // half to even
}

TEST_F(KnStressCurveTest, MalformedBlocksRaise)
{
  struct TCase
  {
    const char* What;
    QStringList Lines;
    // The number stands for the exception class expected, matched by the catch clauses below. An
    // exception of another class leaves the loop and fails the test.
    int Kind; // 0 conversion, 1 range, 2 input ended
  };
  // A value is converted even when its key is unknown, hence the conversion error for Other=x. A
  // point key needs an open group, and a second group for a count of 1 falls outside the points,
  // so both are range errors. The huge count is refused as a range error too, before the absence
  // of points could matter.
  const TCase cases[] = {
    {"count not an integer", {"[STRESS CURVE]", "A", "two", "[END OF STRESS CURVE]"}, 0},
    {"value not a number",
     {"[STRESS CURVE]", "A", "1", "[POINT]", "SoilStressTableSigma=abc", "[END OF POINT]", "[END OF STRESS CURVE]"}, 0},
    {"unknown key, value not a number",
     {"[STRESS CURVE]", "A", "1", "[POINT]", "Other=x", "[END OF POINT]", "[END OF STRESS CURVE]"}, 0},
    {"point key before the first point",
     {"[STRESS CURVE]", "A", "1", "SoilStressTableTau=1", "[END OF STRESS CURVE]"}, 1},
    {"more groups than points",
     {"[STRESS CURVE]", "A", "1", "[POINT]", "SoilStressTableTau=1", "[END OF POINT]", "[POINT]",
      "SoilStressTableTau=2", "[END OF POINT]", "[END OF STRESS CURVE]"}, 1},
    {"negative count", {"[STRESS CURVE]", "A", "-1", "[END OF STRESS CURVE]"}, 1},
    {"count beyond the input", {"[STRESS CURVE]", "A", "2000000000", "[END OF STRESS CURVE]"}, 1},
    {"end tag missing", {"[STRESS CURVE]", "A", "1", "[POINT]", "SoilStressTableTau=1", "[END OF POINT]"}, 2},
  };
  for (const TCase& c : cases)
  {
    TKStressCurve curve;
    try
    {
      ReadCurve(curve, c.Lines);
      // ADD_FAILURE records the failure without leaving the loop, so the remaining cases still
      // run.
      ADD_FAILURE() << c.What << ": no error";
    }
    catch (const EConvertError&)
    {
      EXPECT_EQ(c.Kind, 0) << c.What;
    }
    catch (const EStressCurveError&)
    {
      EXPECT_EQ(c.Kind, 1) << c.What;
    }
    catch (const EInOutError&)
    {
      EXPECT_EQ(c.Kind, 2) << c.What;
    }
  }
}

TEST_F(KnStressCurveTest, FailedReadKeepsWhatWasRead)
{
  TKStressCurve curve;
  // Reading fills the curve as it goes and does not roll back. The error comes in the second
  // group, after the name and the tau of the first point were stored, so a caller that needs all
  // or nothing must read into a separate curve.
  EXPECT_THROW(ReadCurve(curve, {"[STRESS CURVE]", "B", "2", "[POINT]", "SoilStressTableTau=4", "[END OF POINT]",
                                 "[POINT]", "SoilStressTableTau=x"}),
               EConvertError);
  EXPECT_EQ(curve.Name(), QStringLiteral("B"));
  EXPECT_DOUBLE_EQ(curve.GetPoint(0).Tau, 4.0);
}

TEST_F(KnStressCurveTest, SetValueByKey)
{
  TKStressCurve curve;
  // The key selects the column, in any letter case, and the index selects the point.
  curve.SetValueByKey(QStringLiteral("soilstresstabletau"), 1, 3.5);
  curve.SetValueByKey(QStringLiteral("SoilStressTableSigma"), 0, 1.0);
  curve.SetValueByKey(QStringLiteral("SoilStressTableTauCharacteristic"), 0, 2.0);
  curve.SetValueByKey(QStringLiteral("SoilStressTableTauMean"), 1, 4.0);
  curve.SetValueByKey(QStringLiteral("Unknown"), 5, 9.0); // no key, no index check
  // The number of tests belongs to the whole curve, so the index is ignored and even -1 passes.
  // Here 3.5 becomes 4, while 2.5 in a block becomes 2: a tie goes to the even neighbour.
  curve.SetValueByKey(QStringLiteral("SoilStressTableNumberOfTests"), -1, 3.5);
  EXPECT_EQ(curve.GetPoint(0), (TStressPoint{1, 0, 2, 0}));
  EXPECT_EQ(curve.GetPoint(1), (TStressPoint{0, 3.5, 0, 4}));
  EXPECT_EQ(curve.NumberOfTests(), 4); // half to even

  EXPECT_THROW(curve.SetValueByKey(QStringLiteral("SoilStressTableTau"), 2, 1.0), EStressCurveError);
  EXPECT_THROW(curve.SetValueByKey(QStringLiteral("SoilStressTableSigma"), -1, 1.0), EStressCurveError);
  // 3e9 is above the largest 32-bit int, 2147483647. It is refused instead of wrapped, and the
  // stored count stays 4.
  EXPECT_THROW(curve.SetValueByKey(QStringLiteral("SoilStressTableNumberOfTests"), 0, 3e9), EStressCurveError);
  EXPECT_EQ(curve.NumberOfTests(), 4);

  // With the switches off, the keys of those columns are ignored like unknown ones. The values
  // already stored are not cleared, so 4.0 and 4 survive the two calls.
  curve.SetPseudoValuesAvailable(false);
  curve.SetUseNumberOfTests(false);
  curve.SetValueByKey(QStringLiteral("SoilStressTableTauMean"), 1, 8.0);
  curve.SetValueByKey(QStringLiteral("SoilStressTableNumberOfTests"), 0, 8.0);
  EXPECT_DOUBLE_EQ(curve.GetPoint(1).TauMean, 4.0);
  EXPECT_EQ(curve.NumberOfTests(), 4);
}

TEST_F(KnStressCurveTest, PointsAndCounts)
{
  TKStressCurve curve;
  curve.SetPoint(1, {1, 2, 3, 4});
  // Growing keeps the existing points and fills the new ones with zeros.
  curve.SetPointCount(4);
  EXPECT_EQ(curve.GetPoint(1), (TStressPoint{1, 2, 3, 4}));
  EXPECT_EQ(curve.GetPoint(3), TStressPoint{});
  // SetPointCount does not enforce the minimum: 1 is accepted while the minimum is still 2.
  curve.SetPointCount(1);
  EXPECT_EQ(curve.PointCount(), 1);
  // Raising the minimum above the count does add points, here from 1 to 3. Lowering it again
  // removes none.
  curve.SetMinPointCount(3);
  EXPECT_EQ(curve.PointCount(), 3);
  curve.SetMinPointCount(1);
  EXPECT_EQ(curve.PointCount(), 3);
  TStressPoint point;
  // With 3 points the valid indexes are 0 to 2. A refused index or count raises before anything
  // changes, so the count is still 3 at the end.
  EXPECT_THROW(curve.GetPoint(3, point), EStressCurveError);
  EXPECT_THROW(curve.SetPoint(-1, point), EStressCurveError);
  EXPECT_THROW(curve.SetPointCount(-1), EStressCurveError);
  EXPECT_EQ(curve.PointCount(), 3);
}

TEST_F(KnStressCurveTest, AssignCopiesEverythingButId)
{
  // The flags, the minimum and the number of tests are moved off their defaults, so a field left
  // out of the copy would show up as its default value.
  auto source = MakeCurve(QStringLiteral("S"), {{1, 2, 3, 4}}, 5);
  source->SetId(12);
  source->SetUsed(true);
  source->SetPseudoValuesAvailable(false);
  source->SetTauKey(QStringLiteral("SoilStressTableTauMean"));
  source->SetSigmaMonotonicKind(MonotonicDecreasing);
  source->SetTauMonotonicKind({0, 3, 4});
  source->SetMinPointCount(1);
  source->SetUseNumberOfTests(false);
  source->SetNumberOfTestsKey(QStringLiteral("N"));

  const auto copy = TKStressCurve::CreateCopy(source.get());
  EXPECT_EQ(copy->Name(), QStringLiteral("S"));
  // The id is not taken over: the source has 12, and the copy keeps the -1 of a new curve.
  EXPECT_EQ(copy->Id(), -1);
  EXPECT_EQ(copy->Points(), source->Points());
  EXPECT_TRUE(copy->Used());
  EXPECT_FALSE(copy->PseudoValuesAvailable());
  EXPECT_EQ(copy->TauKey(), QStringLiteral("SoilStressTableTauMean"));
  EXPECT_EQ(copy->SigmaMonotonicKind(), MonotonicDecreasing);
  EXPECT_EQ(copy->TauMonotonicKind(), (std::array<uint8_t, 3>{0, 3, 4}));
  EXPECT_EQ(copy->MinPointCount(), 1);
  EXPECT_EQ(copy->NumberOfTests(), 5);
  EXPECT_FALSE(copy->UseNumberOfTests());
  EXPECT_EQ(copy->NumberOfTestsKey(), QStringLiteral("N"));

  // A null source gives a curve with the defaults instead of an error.
  EXPECT_EQ(TKStressCurve::CreateCopy(nullptr)->Name(), QStringLiteral("Curve (1)"));
  TKObject plain;
  // Assign takes a general object, so the type is checked at run time and an object that is not a
  // stress curve is refused.
  EXPECT_THROW(copy->Assign(plain), EStressCurveError);
}

// --- The list ------------------------------------------------------------------------------------

TEST_F(KnStressCurveTest, ListAddsInsertsAndCopies)
{
  TKStressCurveList list;
  // An index of -1 adds a default curve, while a valid index adds a copy of the curve at that
  // place. Both return the position of the new curve.
  EXPECT_EQ(list.AddNew(-1), 0);
  list.GetCurve(0)->SetName(QStringLiteral("First"));
  list.GetCurve(0)->SetPoint(0, {1, 1, 1, 1});
  EXPECT_EQ(list.AddNew(0), 1);
  EXPECT_EQ(list.GetCurve(1)->Name(), QStringLiteral("First"));
  EXPECT_EQ(list.GetCurve(1)->GetPoint(0), (TStressPoint{1, 1, 1, 1}));
  // A null pointer is no error here: the list makes a default curve in its place.
  EXPECT_EQ(list.AddCurve(nullptr), 2);
  EXPECT_EQ(list.GetCurve(2)->Name(), QStringLiteral("Curve (1)"));
  list.GetCurve(2)->SetName(QStringLiteral("Third"));
  // After the insertion index 2 reads Third and index 3 holds a different object, so the list
  // gained a curve of its own and did not store one pointer twice.
  list.InsertNew(2);
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetCurve(2)->Name(), QStringLiteral("Third"));
  EXPECT_NE(list.GetCurve(2), list.GetCurve(3));
  // An index past the end raises and adds nothing; the count of 8 below depends on the list still
  // holding 4 curves.
  EXPECT_THROW(list.AddNew(9), EListError);

  // The list is its own source here. The number of curves to copy must be fixed before the first
  // is added, otherwise the loop would chase its own growing end. The copies follow the originals,
  // so index 4 repeats index 0.
  list.AddCopies(list);
  EXPECT_EQ(list.Count(), 8);
  EXPECT_EQ(list.GetCurve(4)->Name(), QStringLiteral("First"));

  list.SetUsed(true);
  for (int i = 0; i < list.Count(); ++i)
    EXPECT_TRUE(list.GetCurve(i)->Used());
  // The search ignores letter case and returns the first match, although copying the list onto
  // itself has put the same name further down as well.
  EXPECT_EQ(list.FindByName(QStringLiteral("third")), list.GetCurve(2));
}

TEST_F(KnStressCurveTest, AssignListCopiesCurvesAndColumns)
{
  TKStressCurveList source;
  source.AddCurve(MakeCurve(QStringLiteral("A"), {{1, 2, 3, 4}}, 1));
  source.AddCurve(MakeCurve(QStringLiteral("B"), {{5, 6, 7, 8}}, 2));
  source.SetPseudoValuesAvailable(false);
  source.SetUseNumberOfTests(false);
  source.SetMinPointCount(4);
  source.SetSigmaKey(QStringLiteral("X"));
  source.SetTauMonotonicKind({2, 2, 0});

  TKStressCurveList target;
  target.AddNew(-1);
  // A null source leaves the target as it was, with its one curve.
  target.AssignList(nullptr);
  EXPECT_EQ(target.Count(), 1);
  // The old content is replaced, not extended: the target goes from 1 curve to 2. The curves are
  // copied as new objects, so source and target can be changed or destroyed independently.
  target.AssignList(&source);
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.GetCurve(1)->Name(), QStringLiteral("B"));
  EXPECT_NE(target.GetCurve(1), source.GetCurve(1));
  EXPECT_EQ(target.GetCurve(1)->Points(), source.GetCurve(1)->Points());
  EXPECT_FALSE(target.PseudoValuesAvailable());
  EXPECT_FALSE(target.UseNumberOfTests());
  EXPECT_EQ(target.MinPointCount(), 4);
  EXPECT_EQ(target.SigmaKey(), QStringLiteral("X"));
  EXPECT_EQ(target.TauMonotonicKind(), (std::array<uint8_t, 3>{2, 2, 0}));
  // The configuration is the list's; the curves keep theirs.
  EXPECT_TRUE(target.GetCurve(0)->PseudoValuesAvailable());
  // Assigning a list to itself must keep its curves; clearing the target first would also empty
  // the source.
  target.AssignList(&target);
  EXPECT_EQ(target.Count(), 2);
}

TEST_F(KnStressCurveTest, GlobalListComesWithTheStartup)
{
  EXPECT_EQ(GlobalStressCurveList().Count(), 0);
  // Leaves a curve in the list, so that Finalize has to deal with one that is not empty.
  GlobalStressCurveList().AddNew(-1);
  FStartup.Finalize();
  // Once the sequence is finalized, access raises an error instead of handing out a list that no
  // longer exists.
  EXPECT_THROW(GlobalStressCurveList(), EKError);
}

// --- Import file ---------------------------------------------------------------------------------

TEST_F(KnStressCurveTest, ImportsTheCountLineVariants)
{
  TKStressCurveList list;
  // A curve takes its name as spelled in the request, hence FOUR for a table that the file calls
  // Four. A requested name that is not in the file is skipped without an error, so five names give
  // four curves.
  list.ImportCurves(ImportFixture, {"Three", "FOUR", "Equals", "Empty", "Missing"});
  ASSERT_EQ(list.Count(), 4);
  struct TCase
  {
    QString Name;
    std::vector<TStressPoint> Points;
    int Tests;
  };
  // A table with two values per point has a single tau, which is copied to the characteristic and
  // mean columns, as in 10, 5.25, 5.25, 5.25. With four values each column has its own. A number
  // of tests absent from the count line gives 0.
  const TCase cases[] = {
    {"Three", {{0, 1.5, 1.5, 1.5}, {10, 5.25, 5.25, 5.25}, {20, 9, 9, 9}}, 0},
    {"FOUR", {{0, 1, 0.9, 1.1}, {10, 6, 5.5, 6.5}, {20, 11, 10, 12}}, 10},
    {"Equals", {{1, 2, 2, 2}, {3, 4, 4, 4}, {5, 6, 6, 6}}, 0},
    {"Empty", {{7, 8, 8, 8}, {9, 10, 10, 10}}, 0},
  };
  for (int i = 0; i < 4; ++i)
  {
    const TKStressCurve* curve = list.GetCurve(i);
    EXPECT_EQ(curve->Name(), cases[i].Name);
    EXPECT_EQ(curve->Points(), cases[i].Points) << cases[i].Name.toStdString();
    EXPECT_EQ(curve->NumberOfTests(), cases[i].Tests) << cases[i].Name.toStdString();
  }
}

TEST_F(KnStressCurveTest, ImportMakesNamesUnique)
{
  TKStressCurveList list;
  list.AddCurve(MakeCurve(QStringLiteral("Three"), {}, 0));
  list.AddCurve(MakeCurve(QStringLiteral("Three (1)"), {}, 0));
  // The number appended is one above the highest in use for that base name, compared without
  // letter case. Three finds Three (1) and becomes Three (2); three then counts that one too and
  // becomes three (3), keeping the letter case of the request.
  list.ImportCurves(ImportFixture, {"Three", "three"});
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetCurve(2)->Name(), QStringLiteral("Three (2)"));
  EXPECT_EQ(list.GetCurve(3)->Name(), QStringLiteral("three (3)"));
}

TEST_F(KnStressCurveTest, ListsTheNamesOfAnImportFile)
{
  // The listing gives the names as spelled in the file and in file order.
  EXPECT_EQ(ListStressCurveImportNames(ImportFixture), (QStringList{"Three", "Four", "Equals", "Empty"}));
}

TEST_F(KnStressCurveTest, ParsesTheCountLine)
{
  struct TCase
  {
    QString Line;
    int N, V, X;
  };
  // The numbers are the point count, the values per point and the number of tests, with 2, 2 and 0
  // for those left out. A third word that is no number, such as the equals sign, counts as 0, and
  // anything after it is ignored. Zero points is a valid count.
  const TCase cases[] = {
    {"", 2, 2, 0},          {"  ", 2, 2, 0},        {"3", 3, 2, 0},      {"3 4 10", 3, 4, 10},
    {"3 2 =", 3, 2, 0},     {" 5   4  ", 5, 4, 0},  {"1 2 3 x", 1, 2, 3}, {"0", 0, 2, 0},
  };
  for (const TCase& c : cases)
  {
    const TStressCurveCountLine counts = ParseStressCurveCountLine(c.Line);
    EXPECT_EQ(counts.PointCount, c.N) << c.Line.toStdString();
    EXPECT_EQ(counts.ValueCount, c.V) << c.Line.toStdString();
    EXPECT_EQ(counts.NumberOfTests, c.X) << c.Line.toStdString();
  }
  // The first two words are strict: a fraction or a letter is a conversion error. The value -2
  // does convert and is then refused for its range.
  EXPECT_THROW(ParseStressCurveCountLine(QStringLiteral("3.5")), EConvertError);
  EXPECT_THROW(ParseStressCurveCountLine(QStringLiteral("3 x")), EConvertError);
  EXPECT_THROW(ParseStressCurveCountLine(QStringLiteral("-2")), EStressCurveError);
}

TEST_F(KnStressCurveTest, BadImportFilesRaiseAndKeepEarlierTables)
{
  struct TCase
  {
    const char* What;
    QByteArray Data;
    int Kind;       // 0 conversion, 1 range, 2 input/output
    bool Listable;  // the listing passes over the points and does not see this fault
  };
  // The point count is checked against the lines left before the points are read, so the cut file
  // with 3 announced and 2 present is a range error. A bad number on a point line is reported as
  // an input error, whereas one on the count line is a conversion error.
  const TCase cases[] = {
    {"count not an integer", "Bad\r\nthree\r\n1 2\r\n", 0, false},
    {"negative count", "Bad\r\n-3\r\n", 1, false},
    {"count beyond the file", "Bad\r\n2000000000\r\n1 2\r\n", 1, false},
    {"file cut within the points", "Bad\r\n3\r\n1 2\r\n3 4\r\n", 1, false},
    {"file ends after the name", "Bad", 2, false},
    {"point line short of values", "Bad\r\n2 4\r\n1 2 3 4\r\n5 6\r\n", 2, true},
    {"value not a number", "Bad\r\n2\r\n1 2\r\n3 x\r\n", 2, true},
    {"three values per point", "Bad\r\n1 3\r\n1 2 3\r\n", 1, true},
  };
  for (const TCase& c : cases)
  {
    const QString file = WriteImportFile("Good\r\n1\r\n1 2\r\n" + c.Data);
    TKStressCurveList list;
    try
    {
      // Names are handled in the order requested. Good is already in the list when Bad fails, and
      // the second Good is never reached, which leaves exactly one curve.
      list.ImportCurves(file, {"Good", "Bad", "Good"});
      ADD_FAILURE() << c.What << ": no error";
    }
    catch (const EConvertError&)
    {
      EXPECT_EQ(c.Kind, 0) << c.What;
    }
    catch (const EStressCurveError&)
    {
      EXPECT_EQ(c.Kind, 1) << c.What;
    }
    catch (const EInOutError&)
    {
      EXPECT_EQ(c.Kind, 2) << c.What;
    }
    ASSERT_EQ(list.Count(), 1) << c.What;
    EXPECT_EQ(list.GetCurve(0)->Name(), QStringLiteral("Good"));

    // The listing uses the counts to step over the points, so a fault in a count stops it, while a
    // fault within a point line goes unnoticed. EKError is checked here without telling the kinds
    // apart.
    if (c.Listable)
      EXPECT_EQ(ListStressCurveImportNames(file), (QStringList{"Good", "Bad"})) << c.What;
    else
      EXPECT_THROW(ListStressCurveImportNames(file), EKError) << c.What;
  }
}

TEST_F(KnStressCurveTest, MissingImportFileRaises)
{
  TKStressCurveList list;
  const QString missing = FDir.filePath(QStringLiteral("missing.dat"));
  EXPECT_THROW(list.ImportCurves(missing, {"A"}), EInOutError);
  EXPECT_THROW(ListStressCurveImportNames(missing), EInOutError);
  // No names: the file is not even opened.
  EXPECT_NO_THROW(list.ImportCurves(missing, {}));
}

TEST_F(KnStressCurveTest, ImportSearchesEveryLineAfterTheHeader)
{
  // A name may stand on the last line; every line after the header is a candidate, the
  // header's own lines are not.
  const QString file = WriteImportFile("A\r\n1\r\n5 6\r\nTIME\r\n\r\n1 2\r\n3 4");
  TKStressCurveList list;
  // The first name matches in another letter case. The blank line after TIME is its count line and
  // stands for two points with two values, and the last of them is read although the file ends
  // without a line break.
  list.ImportCurves(file, {"a", "company    : test", "TIME"});
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetCurve(0)->Name(), QStringLiteral("a"));
  EXPECT_EQ(list.GetCurve(0)->Points(), (std::vector<TStressPoint>{{5, 6, 6, 6}}));
  EXPECT_EQ(list.GetCurve(1)->Name(), QStringLiteral("TIME"));
  EXPECT_EQ(list.GetCurve(1)->Points(), (std::vector<TStressPoint>{{1, 2, 2, 2}, {3, 4, 4, 4}}));
}

TEST_F(KnStressCurveTest, ReadingImportTablesAsideGivesAllOfThemOrAnError)
{
  const QString file = WriteImportFile("Good\r\n1\r\n1 2\r\nBad\r\n1\r\n3 x\r\n");
  TKStressCurveList list;
  // Good is read before Bad fails, yet the caller gets no curves and the list stays empty.
  // ImportCurves differs: it keeps the tables read before the fault.
  EXPECT_THROW(list.ReadImportCurves(file, {"Good", "Bad"}), EInOutError);
  // One table asked for in two spellings gives two separate curves, each named as requested. Names
  // are not made unique at this stage; AppendWithUniqueNames does that when the curves join a
  // list.
  const auto curves = list.ReadImportCurves(file, {"good", "Missing", "Good"});
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0]->Name(), QStringLiteral("good"));
  EXPECT_EQ(curves[1]->Points(), (std::vector<TStressPoint>{{1, 2, 2, 2}}));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(KnStressCurveTest, AppendingWithUniqueNamesNamesAsTheListDoes)
{
  // The same names as MakeNameUnique gives one table at a time, letter case ignored.
  TKStressCurveList list;
  list.AddCurve(MakeCurve(QStringLiteral("A"), {}, 0));
  list.AddCurve(MakeCurve(QStringLiteral("a (4)"), {}, 0));
  std::vector<std::unique_ptr<TKStressCurve>> curves;
  for (const char* name : {"A", "b", "B", "A (9)", "C (2)"})
    curves.push_back(MakeCurve(QLatin1String(name), {}, 0));
  // Ownership of the curves moves to the list, so the local vector is not used after this call.
  list.AppendWithUniqueNames(std::move(curves));
  QStringList names;
  for (int i = 0; i < list.Count(); ++i)
    names << list.GetCurve(i)->Name();
  // An existing suffix is dropped before numbering. With a (4) present, A becomes A (5), and A (9)
  // then becomes A (6) because A is taken. B meets b and becomes B (1), while C (2) keeps its name
  // since nothing in the list shares its base. Each curve is compared with those appended just
  // before it as well.
  EXPECT_EQ(names, (QStringList{"A", "a (4)", "A (5)", "b", "B (1)", "A (6)", "C (2)"}));
}
