// Reading and writing geometry data blocks at full capacity: 15000 points and curves, 500
// boundaries and, in the heavy case, up to 500 PL lines that run along long shared chains.

#include "KnBenchMain.h"
#include "KnGeometry.h"
#include "KnGeometryStartup.h"
#include "KnStartup.h"
#include "KnTextFile.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace
{
// A geometry of Chains distinct chains of CurvesPerChain curves each, one above the other,
// with 500 boundaries and PLLines PL lines taking the chains in turn.
QString BuildDataBlock(int Chains, int CurvesPerChain, int PLLines)
{
  TKGeometry geometry;
  for (int c = 0; c < Chains; ++c)
    for (int k = 0; k <= CurvesPerChain; ++k)
      geometry.AddPointXYZ(k, c, 0);
  for (int c = 0; c < Chains; ++c)
    for (int k = 1; k <= CurvesPerChain; ++k)
    {
      TKGeometryCurve curve;
      const int first = c * (CurvesPerChain + 1) + k;
      curve.AddPoint(geometry.Points(first));
      curve.AddPoint(geometry.Points(first + 1));
      geometry.AddCurve(&curve);
    }
  const auto chain = [&](int Index)
  {
    auto boundary = std::make_unique<TKGeometryBoundary>();
    const int c = Index % Chains;
    for (int k = 1; k <= CurvesPerChain; ++k)
      boundary->AddCurve(geometry.Curves(c * CurvesPerChain + k));
    return boundary;
  };
  for (int b = 0; b < MaxGeometryBoundaries; ++b)
  {
    geometry.AddBoundary(chain(b).get());
  }
  TKTextWriter writer;
  geometry.WriteGeometryData(writer);
  QString text = writer.Text();
  // PL lines are written by hand: stored through the model they would take their own
  // copies, which a full geometry has no room for.
  QString lines = QStringLiteral("[PIEZO LINES]\r\n%1\r\n").arg(PLLines);
  for (int p = 1; p <= PLLines; ++p)
  {
    lines += QStringLiteral("%1\r\n%2\r\n").arg(p).arg(CurvesPerChain);
    const int c = p % Chains;
    for (int k = 1; k <= CurvesPerChain; ++k)
      lines += QString::number(c * CurvesPerChain + k) + QLatin1Char(' ');
    lines += QStringLiteral("\r\n");
  }
  lines += QStringLiteral("[END OF PIEZO LINES]\r\n");
  text.replace(QStringLiteral("[PIEZO LINES]\r\n   0 - Number of piezometric level lines -\r\n[END OF PIEZO LINES]\r\n"), lines);
  return text;
}

void ReadBlock(benchmark::State& State, const QString& Text)
{
  for (auto _ : State)
  {
    TKGeometry geometry;
    TKTextReader reader = TKTextReader::FromText(Text);
    geometry.ReadGeometryData(reader);
    benchmark::DoNotOptimize(geometry.NumberOfCurves());
  }
}

// 500 boundaries of 29 curves over 15000 points.
void BM_ReadManyShortBoundaries(benchmark::State& State)
{
  static const QString text = BuildDataBlock(500, 29, 0);
  ReadBlock(State, text);
}

// 14 chains of 1000 curves shared by 500 boundaries and as many PL lines as the argument.
void BM_ReadLongSharedChains(benchmark::State& State)
{
  const QString text = BuildDataBlock(14, 1000, int(State.range(0)));
  ReadBlock(State, text);
  State.SetComplexityN(State.range(0));
}

void BM_WriteFullGeometry(benchmark::State& State)
{
  TKGeometry geometry;
  TKTextReader reader = TKTextReader::FromText(BuildDataBlock(500, 29, 0));
  geometry.ReadGeometryData(reader);
  for (auto _ : State)
  {
    TKTextWriter writer;
    geometry.WriteGeometryData(writer);
    benchmark::DoNotOptimize(writer.Text().size());
  }
}
} // namespace

BENCHMARK(BM_ReadManyShortBoundaries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadLongSharedChains)
  ->ArgName("pllines")
  ->Arg(62)
  ->Arg(125)
  ->Arg(250)
  ->Arg(MaxGeometryPLLines)
  ->Unit(benchmark::kMillisecond)
  ->Iterations(2)
  ->Complexity();
BENCHMARK(BM_WriteFullGeometry)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
  return RunBenchmarks<QCoreApplication>(argc, argv, [](TKStartupSequence& startup) {
    AddFoundationStartup(startup);
    AddGeometryStartup(startup);
  });
}
