#pragma once
// The preferences of a geometry view: those of any graph view, plus points, point numbers,
// legend, layer labels and colours and the settlement factor. The program keeps one set,
// made with its defaults at start-up (nothing is loaded then).

#include "KnGraphSettings.h"

class TKGeometrySettings : public TKGraphSettings
{
public:
  TKGeometrySettings();

  void SetDefaults() override;
  // The graph fields from any settings; the geometry fields only from geometry settings.
  void Assign(const TKGraphSettings& Source) override;
  void LoadDefaultFromRegistry() override;
  void LoadFromRegistry(const QString& SubKey) override;
  void SaveDefaultToRegistry() override;
  void SaveToRegistry(const QString& SubKey) override;
  void ReadFromIni(const QString& Section, const TKIniFile& Ini) override;
  void WriteToIni(const QString& Section, TKIniFile& Ini) override;

  bool PointsOn = true;
  bool PointNumbersOn = false;
  bool AutoScale = true;
  bool LegendOn = true;
  bool LayerLabelsOn = true;
  bool LayerColorsOn = true;
  int SettlementFactor = 1000;
  int LayerLabelsAs = 0;
};

TKGeometrySettings& GlobalGeometrySettings();
bool HasGlobalGeometrySettings();
void CreateGlobalGeometrySettings();
void FreeGlobalGeometrySettings();
