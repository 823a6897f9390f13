#pragma once

// The one entry of the benchmark programs: the application object, the benchmark library's
// arguments, the start-up steps the measured code needs, then every benchmark, and the
// steps' finalisers in reverse order.

#include "KnStartup.h"

#include <benchmark/benchmark.h>

#include <functional>

template <typename TApplication>
int RunBenchmarks(int argc, char** argv, const std::function<void(TKStartupSequence&)>& addSteps,
                  const std::function<void()>& afterRun = {})
{
  TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  TKStartupSequence startup;
  addSteps(startup);
  startup.Initialize();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (afterRun)
    afterRun();
  startup.Finalize();
  return 0;
}
