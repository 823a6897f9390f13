// Freeing and reading a large soil list, writing many keys into one ini section, and writing
// and looking up many ini sections; each must grow linearly with the count.

#include "KnBenchMain.h"
#include "KnIniFile.h"
#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"
#include "KnTextFile.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace
{

// The list outlives the iterations, so each one refills it off the clock and times FreeItems
// alone. The refill counts on FreeItems leaving the list empty; otherwise an iteration would free
// more than count soils.
void BM_FreeSoilList(benchmark::State& State)
{
  const int count = int(State.range(0));
  TKSoilList list;
  for (auto _ : State)
  {
    State.PauseTiming();
    for (int i = 0; i < count; ++i)
      list.Append(std::make_unique<TKSoil>());
    State.ResumeTiming();
    list.FreeItems();
  }
  // Gives the Complexity() of the registration its N; the fit is made over the counts registered
  // with Arg.
  State.SetComplexityN(count);
}

void BM_WriteIniSection(benchmark::State& State)
{
  const int count = int(State.range(0));
  // The key names are formatted before the loop, so that the timing holds the ini writes and not
  // the building of strings.
  QStringList keys;
  for (int i = 0; i < count; ++i)
    keys.append(QStringLiteral("Key%1").arg(i));
  for (auto _ : State)
  {
    // A new file for each iteration makes every write add a key; a file kept from the last
    // iteration would have its keys overwritten instead.
    TKIniFile ini;
    for (int i = 0; i < count; ++i)
      ini.WriteInteger(QStringLiteral("Section"), keys[i], i);
    benchmark::DoNotOptimize(ini.ReadInteger(QStringLiteral("Section"), keys.back(), 0));
  }
  State.SetComplexityN(count);
}

// The paste path: a soil collection read as text into a list that holds soils already.
void BM_ReadSoilList(benchmark::State& State)
{
  const int count = int(State.range(0));
  TKSoilList source;
  source.SetDefinition(&GlobalSoilDefinition());
  for (int i = 0; i < count; ++i)
  {
    auto soil = std::make_unique<TKSoil>();
    soil->SetName(QStringLiteral("Soil %1").arg(i));
    soil->SetSoilDefinition(&GlobalSoilDefinition());
    source.Append(std::move(soil));
  }
  TKTextWriter writer;
  source.Write(writer, SoilTextCurrentVersion);
  QStringList lines = writer.Lines();
  lines.removeFirst(); // Read starts after the start tag
  // Kept across the iterations: the first read meets an empty list, later ones whatever the read
  // before left in it.
  TKSoilList target;
  target.SetDefinition(&GlobalSoilDefinition());
  for (auto _ : State)
  {
    State.PauseTiming();
    // Each read needs a reader at the start of the text, and making it stays off the clock.
    TKTextReader reader = TKTextReader::FromLines(lines);
    State.ResumeTiming();
    int version = SoilTextCurrentVersion;
    target.Read(reader, version);
    benchmark::DoNotOptimize(target.Count());
  }
  State.SetComplexityN(count);
}

// One key in each of many sections, then every section looked up again.
void BM_WriteIniSections(benchmark::State& State)
{
  const int count = int(State.range(0));
  QStringList sections;
  for (int i = 0; i < count; ++i)
    sections.append(QStringLiteral("Section %1").arg(i));
  for (auto _ : State)
  {
    TKIniFile ini;
    for (int i = 0; i < count; ++i)
      ini.WriteInteger(sections[i], QStringLiteral("Key"), i);
    benchmark::DoNotOptimize(ini.ReadInteger(sections.back(), QStringLiteral("Key"), 0));
  }
  State.SetComplexityN(count);
}

// Sections are written as "Section 7" but looked up as "SECTION 7", so a look-up finds its value
// only if names match whatever their case; a miss adds the default 0. With every look-up found,
// 8000 sections sum to 31,996,000, which fits an int.
void BM_LookUpIniSections(benchmark::State& State)
{
  const int count = int(State.range(0));
  QStringList sections;
  TKIniFile ini;
  for (int i = 0; i < count; ++i)
  {
    sections.append(QStringLiteral("SECTION %1").arg(i));
    ini.WriteInteger(QStringLiteral("Section %1").arg(i), QStringLiteral("Key"), i);
  }
  for (auto _ : State)
  {
    int sum = 0;
    for (const QString& section : sections)
      sum += ini.ReadInteger(section, QStringLiteral("Key"), 0);
    benchmark::DoNotOptimize(sum);
  }
  State.SetComplexityN(count);
}

} // namespace

// The counts grow fourfold, so linear work takes about 4 times as long per step and quadratic work
// about 16 times. Complexity() reports the best-fitting curve and fails nothing.
BENCHMARK(BM_ReadSoilList)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_WriteIniSections)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_LookUpIniSections)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_FreeSoilList)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_WriteIniSection)->Arg(5000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

int main(int argc, char** argv)
{
  // No afterRun is passed: the lists and ini files are local to each benchmark and gone before the
  // finalisers run.
  return RunBenchmarks<QCoreApplication>(argc, argv, [](TKStartupSequence& startup) {
    AddFoundationStartup(startup);
    AddSoilStartup(startup);
  });
}
