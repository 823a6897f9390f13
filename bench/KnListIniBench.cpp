// Freeing a large soil list and writing many keys into one ini section; both must grow
// linearly with the count.

#include "KnBenchMain.h"
#include "KnIniFile.h"
#include "KnSoilList.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace
{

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
  State.SetComplexityN(count);
}

void BM_WriteIniSection(benchmark::State& State)
{
  const int count = int(State.range(0));
  QStringList keys;
  for (int i = 0; i < count; ++i)
    keys.append(QStringLiteral("Key%1").arg(i));
  for (auto _ : State)
  {
    TKIniFile ini;
    for (int i = 0; i < count; ++i)
      ini.WriteInteger(QStringLiteral("Section"), keys[i], i);
    benchmark::DoNotOptimize(ini.ReadInteger(QStringLiteral("Section"), keys.back(), 0));
  }
  State.SetComplexityN(count);
}

} // namespace

BENCHMARK(BM_FreeSoilList)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_WriteIniSection)->Arg(5000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

int main(int argc, char** argv)
{
  return RunBenchmarks<QCoreApplication>(argc, argv, [](TKStartupSequence& startup) {
    AddFoundationStartup(startup);
    AddSoilStartup(startup);
  });
}
