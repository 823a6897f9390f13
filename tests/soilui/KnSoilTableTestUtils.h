#pragma once
// A soil project for the soil table suites: the foundation and soil start-up, a definition
// of every soil model and a soil list over it.

#include "KnSoilDefinition.h"
#include "KnSoilList.h"
#include "KnSoilStartup.h"
#include "KnStartup.h"

#include <memory>

class TKSoilProjectScope
{
public:
  TKSoilProjectScope()
  {
    AddFoundationStartup(Startup);
    AddSoilStartup(Startup);
    Startup.Initialize();
    for (TSoilModule model = 0; model < SoilModuleCount; ++model)
      Definition.AddModule(model);
    List.SetDefinition(&Definition);
  }
  ~TKSoilProjectScope()
  {
    List.FreeItems();
    Startup.Finalize();
  }
  TKSoilProjectScope(const TKSoilProjectScope&) = delete;
  TKSoilProjectScope& operator=(const TKSoilProjectScope&) = delete;

  // Appends a soil named Name; returns it (owned by the list).
  TKSoil* AddSoil(const QString& name, int id, double gamDry)
  {
    auto soil = std::make_unique<TKSoil>();
    soil->SetName(name);
    soil->SetId(id);
    soil->SetGamDry(gamDry);
    TKSoil* added = soil.get();
    return List.AddSoil(soil) ? added : nullptr;
  }

  TKStartupSequence Startup;
  TKSoilDefinition Definition;
  TKSoilList List;
};
