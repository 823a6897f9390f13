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
const char* const TextDefault = "-";

constexpr TKPageDefaults PortraitDefaults{30, 10, 10, 10, 210, 297};
constexpr TKPageDefaults LandscapeDefaults{10, 30, 10, 10, 297, 210};

// The default orientation of a page kind: drawings landscape, reports portrait.
int DefaultOrientation(int kind)
{
  return kind == PageKindPlots ? 1 : 0;
}

std::unique_ptr<TKProjectSettings> GProjectSettings;
} // namespace

const TKPageDefaults& PageDefaultsFor(int orientation)
{
  return orientation == 1 ? LandscapeDefaults : PortraitDefaults;
}

QString PageKey(const char* name, int kind)
{
  return QString::asprintf("%s%.2d", name, kind);
}

QString ShortDateText(const QDate& date)
{
  return QLocale::system().toString(date, QLocale::ShortFormat);
}

TKProjectSettings::TKProjectSettings()
{
  SetDefaults();
}

TKProjectSettings::~TKProjectSettings() = default;

size_t TKProjectSettings::Index(int kind)
{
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
    const TKPageDefaults& d = PageDefaultsFor(page.Orientation);
    page.MarginLeft = d.Left;
    page.MarginRight = d.Right;
    page.MarginTop = d.Top;
    page.MarginBottom = d.Bottom;
    page.Width = d.Width;
    page.Height = d.Height;
  }
}

void TKProjectSettings::Reset()
{
  SetDefaults();
}

QString TKProjectSettings::RegistryKey()
{
  const QString product =
    HasGlobalVersionInfo() ? GlobalVersionInfo().GetProductName() : TKVersionInfo().GetProductName();
  return ProductRegistryKey(product, QStringLiteral("Project settings"));
}

void TKProjectSettings::LoadDefaults()
{
  TKRegistry registry;
  if (!registry.OpenKeyReadOnly(RegistryKey()))
    return;
  for (int kind = PageKindPlots; kind <= PageKindReports; ++kind)
  {
    TPage& page = Page(kind);
    page.PrintAxes = registry.ReadIntegerDef(PageKey("PagePrintAxes", kind), 0);
    page.Orientation = registry.ReadIntegerDef(PageKey("PageOrientation", kind), 0);
    page.MarginLeft = registry.ReadFloatDef(PageKey("PageMarginLeft", kind), 0);
    page.MarginRight = registry.ReadFloatDef(PageKey("PageMarginRight", kind), 0);
    page.MarginTop = registry.ReadFloatDef(PageKey("PageMarginTop", kind), 0);
    page.MarginBottom = registry.ReadFloatDef(PageKey("PageMarginBottom", kind), 0);
    page.Width = registry.ReadFloatDef(PageKey("PageWidth", kind), 0);
    page.Height = registry.ReadFloatDef(PageKey("PageHeight", kind), 0);
  }
}

void TKProjectSettings::SaveDefaults() const
{
  TKRegistry registry;
  if (!registry.OpenKey(RegistryKey(), true))
    throw ERegistryError(QStringLiteral("Cannot open the registry key %1").arg(RegistryKey()));
  for (int kind = PageKindPlots; kind <= PageKindReports; ++kind)
  {
    const TPage& page = Page(kind);
    registry.WriteInteger(PageKey("PagePrintAxes", kind), page.PrintAxes);
    registry.WriteInteger(PageKey("PageOrientation", kind), page.Orientation);
    registry.WriteFloat(PageKey("PageMarginLeft", kind), page.MarginLeft);
    registry.WriteFloat(PageKey("PageMarginRight", kind), page.MarginRight);
    registry.WriteFloat(PageKey("PageMarginTop", kind), page.MarginTop);
    registry.WriteFloat(PageKey("PageMarginBottom", kind), page.MarginBottom);
    registry.WriteFloat(PageKey("PageWidth", kind), page.Width);
    registry.WriteFloat(PageKey("PageHeight", kind), page.Height);
  }
  registry.Flush();
}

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
    page.PrintAxes = ini.ReadInteger(section, PageKey("PagePrintAxes", kind), 0);
    page.Orientation = ini.ReadInteger(section, PageKey("PageOrientation", kind), DefaultOrientation(kind));
    // Missing margins and sizes follow the orientation just read.
    const TKPageDefaults& d = PageDefaultsFor(page.Orientation);
    page.MarginLeft = ini.ReadFloat(section, PageKey("PageMarginLeft", kind), d.Left);
    page.MarginRight = ini.ReadFloat(section, PageKey("PageMarginRight", kind), d.Right);
    page.MarginTop = ini.ReadFloat(section, PageKey("PageMarginTop", kind), d.Top);
    page.MarginBottom = ini.ReadFloat(section, PageKey("PageMarginBottom", kind), d.Bottom);
    page.Width = ini.ReadFloat(section, PageKey("PageWidth", kind), d.Width);
    page.Height = ini.ReadFloat(section, PageKey("PageHeight", kind), d.Height);
  }
}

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
    ini.WriteInteger(section, PageKey("PagePrintAxes", kind), page.PrintAxes);
    ini.WriteInteger(section, PageKey("PageOrientation", kind), page.Orientation);
    ini.WriteFloat(section, PageKey("PageMarginLeft", kind), page.MarginLeft);
    ini.WriteFloat(section, PageKey("PageMarginRight", kind), page.MarginRight);
    ini.WriteFloat(section, PageKey("PageMarginTop", kind), page.MarginTop);
    ini.WriteFloat(section, PageKey("PageMarginBottom", kind), page.MarginBottom);
    ini.WriteFloat(section, PageKey("PageWidth", kind), page.Width);
    ini.WriteFloat(section, PageKey("PageHeight", kind), page.Height);
  }
}

QString TKProjectSettings::GetDateText() const
{
  return GetDateText(QDate::currentDate());
}

QString TKProjectSettings::GetDateText(const QDate& today) const
{
  if (UseCurrentDate || DateStamp.isEmpty())
    return ShortDateText(today);
  return DateStamp;
}

// --- Page values ------------------------------------------------------------------------------

int TKProjectSettings::PagePrintAxes(int kind) const { return Page(kind).PrintAxes; }
void TKProjectSettings::SetPagePrintAxes(int kind, int value) { Page(kind).PrintAxes = value; }
int TKProjectSettings::PageOrientation(int kind) const { return Page(kind).Orientation; }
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

bool HasGlobalProjectSettings()
{
  return GProjectSettings != nullptr;
}

void CreateGlobalProjectSettings()
{
  GProjectSettings = std::make_unique<TKProjectSettings>();
}

void FreeGlobalProjectSettings()
{
  GProjectSettings.reset();
}
