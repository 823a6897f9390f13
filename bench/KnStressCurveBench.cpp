// Speed of reading many stress tables as text: listing the table names of an import file and
// reading a list of "[STRESS CURVE]" blocks, for 20,000 and 80,000 empty tables, and importing
// 4,000 and 16,000 tables of an import file. All must
// grow linearly with the number of tables: the time per table (the counter "per_table")
// should stay the same from 20,000 to 80,000.
//
// Run by hand: build/bin/stress_curve_bench [--benchmark_filter=...]

#include "KnFileUtils.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnStressCurve.h"
#include "KnStressCurveList.h"
#include "KnTextFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace
{

void SetPerTable(benchmark::State& state, int tables)
{
  state.counters["per_table"] =
    benchmark::Counter(double(tables), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Writes an import file into Dir of Tables tables named "Table n", each with the lines of
// Table after its name; returns the file name.
QString WriteImportFile(const QTemporaryDir& dir, int tables, const QStringList& table)
{
  if (!dir.isValid())
    throw std::runtime_error("no temporary folder");
  const QString fileName = dir.filePath(QStringLiteral("StressTables.dat"));
  TKTextWriter writer;
  WriteInputFileHeader(writer, fileName, QStringLiteral("Stress tables"), QStringLiteral("Bench"),
                       QStringLiteral("Lithova"), QStringLiteral("1.0"));
  for (int i = 0; i < tables; ++i)
  {
    writer.WriteLine(QStringLiteral("Table %1").arg(i + 1));
    writer.WriteLines(table);
  }
  writer.SaveToFile(fileName);
  return fileName;
}

// An import file of Tables empty tables (count line "0").
void BM_ListImportNames(benchmark::State& state)
{
  const int tables = int(state.range(0));
  QTemporaryDir dir;
  const QString fileName = WriteImportFile(dir, tables, {QStringLiteral("0")});
  for (auto _ : state)
  {
    const QStringList names = ListStressCurveImportNames(fileName);
    if (names.size() != tables)
      throw std::runtime_error("wrong number of table names");
    benchmark::DoNotOptimize(names);
  }
  SetPerTable(state, tables);
}

// Importing every table of an import file of Tables two-point tables into a list.
void BM_ImportCurves(benchmark::State& state)
{
  const int tables = int(state.range(0));
  QTemporaryDir dir;
  const QString fileName =
    WriteImportFile(dir, tables, {QStringLiteral("2"), QStringLiteral("0 1"), QStringLiteral("10 6")});
  QStringList names;
  for (int i = 0; i < tables; ++i)
    names.append(QStringLiteral("Table %1").arg(i + 1));
  for (auto _ : state)
  {
    TKStressCurveList list;
    list.ImportCurves(fileName, names);
    if (list.Count() != tables)
      throw std::runtime_error("wrong number of tables imported");
  }
  SetPerTable(state, tables);
}

// The text of a list of Tables empty stress tables, read into a new list.
void BM_ReadStressCurveText(benchmark::State& state)
{
  const int tables = int(state.range(0));
  QStringList lines;
  {
    TKStressCurveList source;
    for (int i = 0; i < tables; ++i)
    {
      auto curve = source.CreateCurve();
      curve->SetName(QStringLiteral("Table %1").arg(i + 1));
      curve->SetPointCount(0);
      source.AddCurve(std::move(curve));
    }
    int version = 0;
    source.SaveToStrings(lines, version);
  }
  for (auto _ : state)
  {
    TKStressCurveList target;
    TKTextReader reader = TKTextReader::FromLines(lines);
    int version = 0;
    target.Read(reader, version);
    if (target.Count() != tables)
      throw std::runtime_error("wrong number of tables read");
  }
  SetPerTable(state, tables);
}

} // namespace

BENCHMARK(BM_ListImportNames)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCurves)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStressCurveText)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  TKStartupSequence startup;
  AddFoundationStartup(startup);
  AddSoilStartup(startup);
  startup.Initialize();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
