/*
 * Keeps geometry titles 1 to 3 directly in the global project settings: reads and writes both look
 * the field up afresh on each call, so no pointer into the settings is held between calls.
 */
#include "KnGeometryTitlesAdapter.h"

#include "KnProjectSettings.h"

#include <memory>

namespace
{
QString* TitleField(int Index)
{
  if (!HasGlobalProjectSettings())
    return nullptr;
  TKProjectSettings& settings = GlobalProjectSettings();
  switch (Index)
  {
    case 1:
      return &settings.Title1;
    case 2:
      return &settings.Title2;
    case 3:
      return &settings.Title3;
    default:
      return nullptr;
  }
}
} // namespace

QString TKProjectSettingsTitles::Title(int Index) const
{
  const QString* field = TitleField(Index);
  // Absent settings or an index outside 1 to 3 give an empty string; SetTitle drops the value
  // then.
  return field ? *field : QString();
}

void TKProjectSettingsTitles::SetTitle(int Index, const QString& Value)
{
  if (QString* field = TitleField(Index))
    *field = Value;
}

void ConnectGeometryTitlesToProjectSettings()
{
  SetGlobalGeometryTitles(std::make_unique<TKProjectSettingsTitles>());
}

void DisconnectGeometryTitlesFromProjectSettings()
{
  // Replaces an existing titles object only; none is created when there is none.
  if (HasGlobalGeometryTitles())
    SetGlobalGeometryTitles(std::make_unique<TKGeometryTitleHolder>());
}
