/*
 * Keeps the display settings of a geometry and moves them between memory, the registry and an ini
 * file. Two tables pair each stored name with a member, and the methods for copying, loading and
 * saving loop over them, so a new setting needs a table entry as well as a default. Each of these
 * methods lets TKGraphSettings do its part first. One shared instance lives in GSettings and has
 * to be created before GlobalGeometrySettings is called.
 */
#include "KnGeometrySettings.h"

#include "KnErrors.h"
#include "KnIniFile.h"
#include "KnRegistry.h"

#include <array>
#include <memory>
#include <utility>

namespace
{
// The stored switches and integers, in the order they are read and written.
const std::array<std::pair<const char*, bool TKGeometrySettings::*>, 6> StoredSwitches = {{
  {"Points on", &TKGeometrySettings::PointsOn},
  {"Point numbers on", &TKGeometrySettings::PointNumbersOn},
  {"Auto scale setting", &TKGeometrySettings::AutoScale},
  {"Legend on", &TKGeometrySettings::LegendOn},
  {"Layerlabels on", &TKGeometrySettings::LayerLabelsOn},
  {"Layercolors on", &TKGeometrySettings::LayerColorsOn},
}};

// The names are the keys in both the registry and the ini file; after renaming one, values stored
// under the old name are no longer found.
const std::array<std::pair<const char*, int TKGeometrySettings::*>, 2> StoredIntegers = {{
  {"Layerlabels as", &TKGeometrySettings::LayerLabelsAs},
  {"Settlement factor", &TKGeometrySettings::SettlementFactor},
}};

std::unique_ptr<TKGeometrySettings> GSettings;
} // namespace

TKGeometrySettings::TKGeometrySettings()
{
  TKGeometrySettings::SetDefaults();
}

void TKGeometrySettings::SetDefaults()
{
  TKGraphSettings::SetDefaults();
  PointsOn = true;
  PointNumbersOn = false;
  AutoScale = true;
  LegendOn = true;
  LayerLabelsOn = true;
  LayerColorsOn = true;
  SettlementFactor = 1000;
  LayerLabelsAs = 0;
}

void TKGeometrySettings::Assign(const TKGraphSettings& Source)
{
  TKGraphSettings::Assign(Source);
  // Source may be plain graph settings. Then the cast gives null and only the inherited part is
  // copied.
  const auto* geometry = dynamic_cast<const TKGeometrySettings*>(&Source);
  if (!geometry || geometry == this)
    return;
  for (const auto& [name, field] : StoredSwitches)
    this->*field = geometry->*field;
  for (const auto& [name, field] : StoredIntegers)
    this->*field = geometry->*field;
}

void TKGeometrySettings::LoadDefaultFromRegistry()
{
  LoadFromRegistry(QString());
}

void TKGeometrySettings::LoadFromRegistry(const QString& SubKey)
{
  TKGraphSettings::LoadFromRegistry(SubKey);
  TKRegistry registry(TKRegistryRoot::CurrentUser);
  // Without a key to read, the current values stay as they are.
  if (!registry.OpenKeyReadOnly(RegistryKey(SubKey)))
    return;
  // The current value is passed as the default, so a name that is not stored leaves its member
  // alone.
  for (const auto& [name, field] : StoredSwitches)
    this->*field = registry.ReadBoolDef(QLatin1String(name), this->*field);
  for (const auto& [name, field] : StoredIntegers)
    this->*field = registry.ReadIntegerDef(QLatin1String(name), this->*field);
}

void TKGeometrySettings::SaveDefaultToRegistry()
{
  SaveToRegistry(QString());
}

void TKGeometrySettings::SaveToRegistry(const QString& SubKey)
{
  TKGraphSettings::SaveToRegistry(SubKey);
  TKRegistry registry(TKRegistryRoot::CurrentUser);
  if (!registry.OpenKey(RegistryKey(SubKey), true))
    return;
  // One failing write ends the rest, so values written before it may already be stored.
  try
  {
    for (const auto& [name, field] : StoredSwitches)
      registry.WriteBool(QLatin1String(name), this->*field);
    for (const auto& [name, field] : StoredIntegers)
      registry.WriteInteger(QLatin1String(name), this->*field);
    registry.Flush();
  }
  catch (const ERegistryError&)
  {
    // As for the graph part: an unwritable settings file says nothing.
  }
}

void TKGeometrySettings::ReadFromIni(const QString& Section, const TKIniFile& Ini)
{
  TKGraphSettings::ReadFromIni(Section, Ini);
  // As with the registry, a missing entry keeps the current value.
  for (const auto& [name, field] : StoredSwitches)
    this->*field = Ini.ReadBool(Section, QLatin1String(name), this->*field);
  for (const auto& [name, field] : StoredIntegers)
    this->*field = Ini.ReadInteger(Section, QLatin1String(name), this->*field);
}

void TKGeometrySettings::WriteToIni(const QString& Section, TKIniFile& Ini)
{
  TKGraphSettings::WriteToIni(Section, Ini);
  for (const auto& [name, field] : StoredSwitches)
    Ini.WriteBool(Section, QLatin1String(name), this->*field);
  for (const auto& [name, field] : StoredIntegers)
    Ini.WriteInteger(Section, QLatin1String(name), this->*field);
}

TKGeometrySettings& GlobalGeometrySettings()
{
  return RequireGlobal(GSettings, "GlobalGeometrySettings");
}

bool HasGlobalGeometrySettings()
{
  return GSettings != nullptr;
}

void CreateGlobalGeometrySettings()
{
  // Replaces an existing instance, so references obtained earlier become invalid.
  GSettings = std::make_unique<TKGeometrySettings>();
}

void FreeGlobalGeometrySettings()
{
  GSettings.reset();
}
