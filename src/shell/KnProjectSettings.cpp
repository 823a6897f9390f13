/*
 * Holds the titles, frame texts and page layouts of a project, with one layout each for plots and
 * reports. SetDefaults fills them in, ReadFromIniFile and WriteToIni exchange the frame texts and
 * layouts with a project's ini file, and LoadDefaults and SaveDefaults keep the layouts alone in
 * the registry. Two static tables pair each key name with a field, which lets the loops treat page
 * values alike. The titles take no part in any of this storage. One global instance is created and
 * freed explicitly.
 */
#include "KnProjectSettings.h"

#include "KnIniFile.h"
#include "KnRegistry.h"
#include "KnVersionInfo.h"

#include <QLocale>
#include <memory>

namespace
{
const char* const SectionFrame = "Frame";
const char* const SectionPage = "Page";
// Stands in for a frame text missing from the ini file, whereas SetDefaults leaves those texts
// empty.
const char* const TextDefault = "-";

// The braces fill TKPageDefaults in its declaration order, so reordering that struct would
// silently shift these numbers.
constexpr TKPageDefaults PortraitDefaults{30, 10, 10, 10, 210, 297};
constexpr TKPageDefaults LandscapeDefaults{10, 30, 10, 10, 297, 210};

// The default orientation of a page kind: drawings landscape, reports portrait.
int DefaultOrientation(int kind)
{
  return kind == PageKindPlots ? 1 : 0;
}

// Null until CreateGlobalProjectSettings runs and again after FreeGlobalProjectSettings.
std::unique_ptr<TKProjectSettings> GProjectSettings;
} // namespace

const TKPageDefaults& PageDefaultsFor(int orientation)
{
  // Any orientation other than 1, including an odd number read from a file, gets the portrait
  // values.
  return orientation == 1 ? LandscapeDefaults : PortraitDefaults;
}

QString PageKey(const char* name, int kind)
{
  // The precision pads the kind to two digits: "PageWidth" with kind 2 gives "PageWidth02". Stored
  // files and registry entries depend on this form.
  return QString::asprintf("%s%.2d", name, kind);
}

QString ShortDateText(const QDate& date)
{
  return QLocale::system().toString(date, QLocale::ShortFormat);
}

// The page values in the order of the files and the registry: two integers, then the reals
// with their defaults by orientation.
const std::array<std::pair<const char*, int TKProjectSettings::TPage::*>, 2> TKProjectSettings::IntegerValues = {{
  {"PagePrintAxes", &TPage::PrintAxes},
  {"PageOrientation", &TPage::Orientation},
}};
// Each row joins a key name, the page field and the default for that field. The names are stored
// keys, so renaming one makes existing values unreadable; a new row is picked up by every loop
// that loads, saves or resets.
const std::array<TKProjectSettings::TRealValue, 6> TKProjectSettings::RealValues = {{
  {"PageMarginLeft", &TPage::MarginLeft, &TKPageDefaults::Left},
  {"PageMarginRight", &TPage::MarginRight, &TKPageDefaults::Right},
  {"PageMarginTop", &TPage::MarginTop, &TKPageDefaults::Top},
  {"PageMarginBottom", &TPage::MarginBottom, &TKPageDefaults::Bottom},
  {"PageWidth", &TPage::Width, &TKPageDefaults::Width},
  {"PageHeight", &TPage::Height, &TKPageDefaults::Height},
}};

TKProjectSettings::TKProjectSettings()
{
  SetDefaults();
}

TKProjectSettings::~TKProjectSettings() = default;

size_t TKProjectSettings::Index(int kind)
{
  // The check must precede the subtraction: kind 0 would become -1 and, as size_t, a huge index.
  // Kinds 1 and 2 give 0 and 1.
  if (kind != PageKindPlots && kind != PageKindReports)
    throw ERangeError(QStringLiteral("Page kind %1 is out of range (1 or 2)").arg(kind));
  return size_t(kind - 1);
}

void TKProjectSettings::SetDefaults()
{
  Title1.clear();
  Title2.clear();
  Title3.clear();
  ProjectId.clear();
  AnnexNum.clear();
  DrawnBy.clear();
  DateStamp.clear();
  UseCurrentDate = true;
  for (int kind = PageKindPlots; kind <= PageKindReports; ++kind)
  {
    TPage& page = Page(kind);
    page.PrintAxes = 0;
    page.Orientation = DefaultOrientation(kind);
    // The orientation has to be set first, because it selects the defaults: plots get 1 and the
    // landscape set, reports 0 and the portrait set.
    const TKPageDefaults& d = PageDefaultsFor(page.Orientation);
    for (const auto& value : RealValues)
      page.*value.Field = d.*value.Default;
  }
}

void TKProjectSettings::Reset()
{
  SetDefaults();
}

QString TKProjectSettings::RegistryKey()
{
  // Loading and saving both take their key from here, so they meet in the same place. Without a
  // global version info, a temporary one supplies the product name.
  const QString product =
    HasGlobalVersionInfo() ? GlobalVersionInfo().GetProductName() : TKVersionInfo().GetProductName();
  return ProductRegistryKey(product, QStringLiteral("Project settings"));
}

void TKProjectSettings::LoadDefaults()
{
  TKRegistry registry;
  // Without the key, the current values stay as they are. Once the key opens, every page value is
  // overwritten, and one missing there reads as 0 rather than as the default for its orientation.
  if (!registry.OpenKeyReadOnly(RegistryKey()))
    return;
  for (int kind = PageKindPlots; kind <= PageKindReports; ++kind)
  {
    TPage& page = Page(kind);
    for (const auto& [name, field] : IntegerValues)
      page.*field = registry.ReadIntegerDef(PageKey(name, kind), 0);
    for (const auto& value : RealValues)
      page.*value.Field = registry.ReadFloatDef(PageKey(value.Name, kind), 0);
  }
}

void TKProjectSettings::SaveDefaults() const
{
  TKRegistry registry;
  // Unlike loading, saving treats a key that cannot be opened as an error and throws before
  // anything is written.
  if (!registry.OpenKey(RegistryKey(), true))
    throw ERegistryError(QStringLiteral("Cannot open the registry key %1").arg(RegistryKey()));
  for (int kind = PageKindPlots; kind <= PageKindReports; ++kind)
  {
    const TPage& page = Page(kind);
    for (const auto& [name, field] : IntegerValues)
      registry.WriteInteger(PageKey(name, kind), page.*field);
    for (const auto& value : RealValues)
      registry.WriteFloat(PageKey(value.Name, kind), page.*value.Field);
  }
  registry.Flush();
}

// Replaces all frame texts and page values, so nothing but the titles survives from an earlier
// project; a missing key gets its default.
void TKProjectSettings::ReadFromIniFile(const QString& fileName)
{
  // The ini layer reads and writes numbers with '.' whatever the user's separator is.
  const TKIniFile ini(fileName);
  const QString frame = QLatin1String(SectionFrame);
  const QString dash = QLatin1String(TextDefault);
  ProjectId = ini.ReadString(frame, QStringLiteral("ProjectId"), dash);
  AnnexNum = ini.ReadString(frame, QStringLiteral("AnnexNum"), dash);
  DrawnBy = ini.ReadString(frame, QStringLiteral("DrawnBy"), dash);
  DateStamp = ini.ReadString(frame, QStringLiteral("DateStamp"), dash);
  UseCurrentDate = ini.ReadBool(frame, QStringLiteral("UseCurrentDate"), true);

  const QString section = QLatin1String(SectionPage);
  for (int kind = PageKindPlots; kind <= PageKindReports; ++kind)
  {
    TPage& page = Page(kind);
    // The two integers are read by name instead of through IntegerValues because the orientation's
    // default depends on the kind. The names must match that table, which WriteToIni uses. For
    // example, plots with PageOrientation01 = 0 and no PageWidth01 get the portrait width.
    page.PrintAxes = ini.ReadInteger(section, PageKey("PagePrintAxes", kind), 0);
    page.Orientation = ini.ReadInteger(section, PageKey("PageOrientation", kind), DefaultOrientation(kind));
    // Missing margins and sizes follow the orientation just read.
    const TKPageDefaults& d = PageDefaultsFor(page.Orientation);
    for (const auto& value : RealValues)
      page.*value.Field = ini.ReadFloat(section, PageKey(value.Name, kind), d.*value.Default);
  }
}

// Writes into the caller's ini object, while reading opens its own from a file name.
void TKProjectSettings::WriteToIni(TKIniFile& ini) const
{
  const QString frame = QLatin1String(SectionFrame);
  ini.WriteString(frame, QStringLiteral("ProjectId"), ProjectId);
  ini.WriteString(frame, QStringLiteral("AnnexNum"), AnnexNum);
  ini.WriteString(frame, QStringLiteral("DrawnBy"), DrawnBy);
  ini.WriteString(frame, QStringLiteral("DateStamp"), DateStamp);
  ini.WriteBool(frame, QStringLiteral("UseCurrentDate"), UseCurrentDate);

  const QString section = QLatin1String(SectionPage);
  for (int kind = PageKindPlots; kind <= PageKindReports; ++kind)
  {
    const TPage& page = Page(kind);
    for (const auto& [name, field] : IntegerValues)
      ini.WriteInteger(section, PageKey(name, kind), page.*field);
    for (const auto& value : RealValues)
      ini.WriteFloat(section, PageKey(value.Name, kind), page.*value.Field);
  }
}

QString TKProjectSettings::GetDateText() const
{
  return GetDateText(QDate::currentDate());
}

QString TKProjectSettings::GetDateText(const QDate& today) const
{
  // An empty stamp falls back to the given day even when UseCurrentDate is off. The "-" of a file
  // without DateStamp is not empty, so with UseCurrentDate off it is returned as the date text.
  if (UseCurrentDate || DateStamp.isEmpty())
    return ShortDateText(today);
  return DateStamp;
}

// --- Page values ------------------------------------------------------------------------------

int TKProjectSettings::PagePrintAxes(int kind) const { return Page(kind).PrintAxes; }
// The setters store the value as given, without a range check.
void TKProjectSettings::SetPagePrintAxes(int kind, int value) { Page(kind).PrintAxes = value; }
int TKProjectSettings::PageOrientation(int kind) const { return Page(kind).Orientation; }
// Changes the orientation alone; margins and sizes keep their values, so a caller that wants the
// matching ones must set them too.
void TKProjectSettings::SetPageOrientation(int kind, int value) { Page(kind).Orientation = value; }
double TKProjectSettings::PageMarginLeft(int kind) const { return Page(kind).MarginLeft; }
void TKProjectSettings::SetPageMarginLeft(int kind, double value) { Page(kind).MarginLeft = value; }
double TKProjectSettings::PageMarginRight(int kind) const { return Page(kind).MarginRight; }
void TKProjectSettings::SetPageMarginRight(int kind, double value) { Page(kind).MarginRight = value; }
double TKProjectSettings::PageMarginTop(int kind) const { return Page(kind).MarginTop; }
void TKProjectSettings::SetPageMarginTop(int kind, double value) { Page(kind).MarginTop = value; }
double TKProjectSettings::PageMarginBottom(int kind) const { return Page(kind).MarginBottom; }
void TKProjectSettings::SetPageMarginBottom(int kind, double value) { Page(kind).MarginBottom = value; }
double TKProjectSettings::PageWidth(int kind) const { return Page(kind).Width; }
void TKProjectSettings::SetPageWidth(int kind, double value) { Page(kind).Width = value; }
double TKProjectSettings::PageHeight(int kind) const { return Page(kind).Height; }
void TKProjectSettings::SetPageHeight(int kind, double value) { Page(kind).Height = value; }

// --- The global instance ---------------------------------------------------------------------------

TKProjectSettings& GlobalProjectSettings()
{
  return RequireGlobal(GProjectSettings, "GlobalProjectSettings");
}

// Lets a caller ask whether the instance exists before calling GlobalProjectSettings.
bool HasGlobalProjectSettings()
{
  return GProjectSettings != nullptr;
}

void CreateGlobalProjectSettings()
{
  // A second call replaces the instance with fresh defaults and destroys the old one, which leaves
  // references to it dangling.
  GProjectSettings = std::make_unique<TKProjectSettings>();
}

void FreeGlobalProjectSettings()
{
  // Does nothing when no instance exists; otherwise references handed out earlier become invalid.
  GProjectSettings.reset();
}
