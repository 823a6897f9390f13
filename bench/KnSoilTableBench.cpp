// The soil material table on a large project: filling the grid from 1,000 and 5,000 soils, and a switch
// of the model filter (store, hide columns, refill), with and without the window on screen,
// with and without an edit before it, the first switch after the grid was filled, and the
// window with 5,000 soils opened and drawn; the store of the grid after one edit, as a save
// makes it, at 1,000, 5,000 and 20,000 soils.

#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilStartup.h"
#include "KnSoilTableDlg.h"
#include "KnStartup.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <functional>

namespace
{

constexpr int SoilCount = 1000;

struct TKBenchProject
{
  TKSoilDefinition Definition;
  TKSoilList List;
  explicit TKBenchProject(int Count = SoilCount)
  {
    for (TSoilModule model = 0; model < SoilModuleCount; ++model)
      Definition.AddModule(model);
    List.SetDefinition(&Definition);
    for (int i = 0; i < Count; ++i)
    {
      auto soil = std::make_unique<TKSoil>();
      soil->SetName(QStringLiteral("Soil %1").arg(i, 4, 10, QLatin1Char('0')));
      soil->SetId(i + 1);
      soil->SetGamDry(10.0 + 0.01 * i);
      soil->SetPhi(20.0 + 0.01 * i);
      List.AddSoil(soil);
    }
  }
};

void BM_FillGrid(benchmark::State& state)
{
  TKBenchProject project(int(state.range(0)));
  TKSoilTableController table;
  table.SoilList = &project.List;
  table.Initialize();
  for (auto _ : state)
  {
    // Into an empty grid: a refill of unchanged rows writes nothing.
    state.PauseTiming();
    table.Grid().SetRows(0);
    state.ResumeTiming();
    table.FillGrid();
  }
  state.counters["rows"] = double(table.Grid().Rows());
}

// Alternates between all models and one model, so every iteration stores the grid, hides or
// shows most columns and refills the rows.
// With EditFirst, one cell changes before each switch, so the grid is stored and refilled.
void SwitchFilters(benchmark::State& state, TKSoilTableController& table)
{
  const bool editFirst = state.range(0) != 0;
  const int all = table.FindSoilModelItem(SoilModuleAll);
  const int one = table.FindSoilModelItem(3);
  const int gamDry = table.ParameterColumn(QStringLiteral("SoilGamDry"));
  bool odd = false;
  for (auto _ : state)
  {
    if (editFirst)
      table.Grid().SetCellText(gamDry, 1, odd ? QStringLiteral("12.00") : QStringLiteral("13.00"));
    table.SelectFilter(odd ? all : one);
    odd = !odd;
  }
}

void BM_FilterSwitch(benchmark::State& state)
{
  TKBenchProject project;
  TKSoilTableController table;
  table.SoilList = &project.List;
  table.Initialize();
  table.FillGrid();
  SwitchFilters(state, table);
}

// One edit and a switch right after the grid was filled: no row was converted yet.
void BM_FirstFilterSwitchAfterFill(benchmark::State& state)
{
  TKBenchProject project;
  TKSoilTableController table;
  table.SoilList = &project.List;
  table.Initialize();
  const int all = table.FindSoilModelItem(SoilModuleAll);
  const int one = table.FindSoilModelItem(3);
  const int gamDry = table.ParameterColumn(QStringLiteral("SoilGamDry"));
  for (auto _ : state)
  {
    state.PauseTiming();
    table.Grid().SetRows(0);
    table.FillGrid();
    table.SelectFilter(all); // the grid shows the list: only the columns change
    state.ResumeTiming();
    table.Grid().SetCellText(gamDry, 1, QStringLiteral("13.00"));
    table.SelectFilter(one);
  }
}

void BM_FilterSwitchOnScreen(benchmark::State& state)
{
  TKBenchProject project;
  TKSoilTableDlg* dialog = TKForm::CreateForm<TKSoilTableDlg>();
  dialog->SoilTable().SoilList = &project.List;
  dialog->resize(1000, 600);
  dialog->show();
  QApplication::processEvents();
  SwitchFilters(state, dialog->SoilTable());
  delete dialog;
}

// The store a save makes of the grid after Edit, the grid stored once since it was filled.
void RunStoreAfter(benchmark::State& state, const std::function<void(TKSoilTableController&)>& edit)
{
  TKBenchProject project(int(state.range(0)));
  TKSoilTableController table;
  table.SoilList = &project.List;
  table.Initialize();
  table.FillGrid();
  table.StoreGrid();
  for (auto _ : state)
  {
    state.PauseTiming();
    edit(table);
    state.ResumeTiming();
    table.StoreGrid();
  }
  state.counters["rows"] = double(table.Grid().Rows());
}

// After one typed value the store writes that row into its soil and leaves the others as they
// are, so its cost stays the same from 1,000 to 20,000 soils.
void BM_StoreAfterOneEdit(benchmark::State& state)
{
  bool odd = false;
  RunStoreAfter(state, [&odd](TKSoilTableController& table) {
    const int gamDry = table.ParameterColumn(QStringLiteral("SoilGamDry"));
    table.Grid().SetCellText(gamDry, 500, odd ? QStringLiteral("12.00") : QStringLiteral("13.00"));
    odd = !odd;
  });
}

// After one deleted row the soils of the other rows stay the objects they were, so the save
// that follows compares none of their values.
void BM_StoreAfterOneDeletedRow(benchmark::State& state)
{
  RunStoreAfter(state, [](TKSoilTableController& table) {
    table.SetCurrentCell(table.NameColumn, 500);
    table.DeleteRows();
  });
}

// The window from creation until it is on screen and drawn, as the user waits for it.
void BM_OpenWindow(benchmark::State& state)
{
  TKBenchProject project(int(state.range(0)));
  for (auto _ : state)
  {
    TKSoilTableDlg* dialog = TKForm::CreateForm<TKSoilTableDlg>();
    dialog->SoilTable().SoilList = &project.List;
    dialog->resize(1000, 600);
    dialog->show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(dialog->grab());
    state.PauseTiming();
    state.counters["rows"] = double(dialog->SoilTable().Grid().Rows());
    delete dialog;
    state.ResumeTiming();
  }
}

} // namespace

BENCHMARK(BM_OpenWindow)->ArgName("soils")->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillGrid)->ArgName("soils")->Arg(SoilCount)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterSwitch)->ArgName("edited")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFilterSwitchAfterFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreAfterOneEdit)->ArgName("soils")->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreAfterOneDeletedRow)->ArgName("soils")->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterSwitchOnScreen)->ArgName("edited")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  // The window is measured without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  TKStartupSequence startup;
  AddFoundationStartup(startup);
  AddSoilStartup(startup);
  startup.Initialize();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  startup.Finalize();
  return 0;
}
