#pragma once
// Connects the geometry's project titles to the title block of the project settings, so a
// geometry file carries the titles the user gave the project.

#include "KnGeometryTitles.h"

class TKProjectSettingsTitles : public TKGeometryTitles
{
public:
  QString Title(int Index) const override;
  void SetTitle(int Index, const QString& Value) override;
};

// Start-up, after the project settings and the geometry exist; the finaliser puts a plain
// holder back, so nothing refers to the project settings once they are gone.
void ConnectGeometryTitlesToProjectSettings();
void DisconnectGeometryTitlesFromProjectSettings();
