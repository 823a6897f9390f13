/*
 * Keeps the user's report choices and moves them to and from one section of an ini file. Reading
 * uses the present value as the fallback for most keys, and both directions leave out the
 * deselected section keys while the total content is selected. BindReportSettings gives a report
 * pointers to a settings object and to a list inside it, so the object must live until it is
 * unbound. One global object serves the program between its create and free calls.
 */
#include "KnReportSettings.h"

#include "KnErrors.h"
#include "KnIniFile.h"
#include "KnRegistry.h"
#include "KnReport.h"
#include "KnReportStrings.h"
#include "KnVersionInfo.h"

#include <memory>

namespace
{
std::unique_ptr<TKReportSettings> GReportSettings;

// Reader and writer share these names. After renaming one, files already written would no longer
// yield their value for it, and the fallback would be used instead.
const QString KeyPDFPictureQuality = QStringLiteral("PDFPictureQuality");
const QString KeyPDFImageResolution = QStringLiteral("PDFImageResolution");
const QString KeyPDFImageQuality = QStringLiteral("PDFImageQuality");
const QString KeyHasTOCPageNumbers = QStringLiteral("HasTOCPageNumbers");
const QString KeyIsTotalContentSelected = QStringLiteral("IsTotalContentSelected");
const QString KeyStartPageNumber = QStringLiteral("StartPageNumber");
const QString KeyPageText = QStringLiteral("PageText");
const QString KeyIsUserDefinedPageText = QStringLiteral("IsUserDefinedPageText");
const QString KeyIsShowDate = QStringLiteral("IsShowDate");

// The quality is a byte: a stored value outside 0..255 would wrap to another quality, so it
// keeps the current one like a malformed value does.
std::uint8_t ReadByte(const TKIniFile& ini, const QString& section, const QString& key, std::uint8_t current)
{
  // The range is tested on the int, before the cast: a stored 300 would become 44 as a byte, but
  // here it leaves the current value in place.
  const int value = ini.ReadInteger(section, key, current);
  return value >= 0 && value <= 255 ? std::uint8_t(value) : current;
}
} // namespace

QString DefaultReportPageText()
{
  return OutputLangText(SReportPage);
}

TKReportSettings::TKReportSettings()
  : PageText(DefaultReportPageText())
{
  // The page text is set in the initialiser because SetDefaults leaves it alone. Called from a
  // constructor, the virtual SetDefaults is this class's own version, even when a derived object
  // is being built.
  SetDefaults();
}

TKReportSettings::~TKReportSettings() = default;

void TKReportSettings::SetDefaults()
{
  PDFPictureQuality = 0;
  PDFImageResolution = 300;
  PDFImageQuality = 100;
  HasTOCPageNumbers = true;
  IsTotalContentSelected = true;
  IsShowDate = true;
}

void TKReportSettings::Assign(const TKReportSettings& /*source*/)
{
}

void TKReportSettings::Reset()
{
  SetDefaults();
}

QString TKReportSettings::RegistryKey(const QString& subKey)
{
  // A temporary version info stands in when there is no global one, so the key can be built at any
  // time.
  const QString product =
    HasGlobalVersionInfo() ? GlobalVersionInfo().GetProductName() : TKVersionInfo().GetProductName();
  QString key = ProductRegistryKey(product, QStringLiteral("Preferences"));
  if (!subKey.isEmpty())
    key += QLatin1Char('\\') + subKey;
  return key;
}

QString TKReportSettings::DeselectionKey(int index)
{
  // The precision pads with zeros to at least four digits and cuts nothing off: 7 gives
  // Deselection0007 and 12345 gives Deselection12345.
  return QString::asprintf("Deselection%.4d", index);
}

void TKReportSettings::LoadDefaultFromRegistry()
{
  LoadFromRegistry(QString());
}

void TKReportSettings::LoadFromRegistry(const QString& subKey)
{
  TKRegistry registry;
  registry.OpenKeyReadOnly(RegistryKey(subKey));
}

void TKReportSettings::SaveDefaultToRegistry()
{
  SaveToRegistry(QString());
}

void TKReportSettings::SaveToRegistry(const QString& subKey)
{
  TKRegistry registry;
  if (registry.OpenKey(RegistryKey(subKey), true))
    registry.Flush();
}

void TKReportSettings::ReadFromIniFile(const QString& section, const QString& fileName)
{
  const TKIniFile ini(fileName);
  PDFPictureQuality = ReadByte(ini, section, KeyPDFPictureQuality, PDFPictureQuality);
  PDFImageResolution = ini.ReadInteger(section, KeyPDFImageResolution, PDFImageResolution);
  PDFImageQuality = ini.ReadInteger(section, KeyPDFImageQuality, PDFImageQuality);
  HasTOCPageNumbers = ini.ReadBool(section, KeyHasTOCPageNumbers, HasTOCPageNumbers);
  IsTotalContentSelected = ini.ReadBool(section, KeyIsTotalContentSelected, IsTotalContentSelected);
  // The start number and the page text fall back to fixed defaults and not to their present
  // values, so a section without these keys resets them.
  StartPageNumber = ini.ReadInteger(section, KeyStartPageNumber, 1);
  PageText = ini.ReadString(section, KeyPageText, DefaultReportPageText());
  IsUserDefinedPageText = ini.ReadBool(section, KeyIsUserDefinedPageText, IsUserDefinedPageText);
  IsShowDate = ini.ReadBool(section, KeyIsShowDate, IsShowDate);

  // Both lists are emptied before the early return, so no keys from an earlier read stay behind.
  // SecondSelectionList is left as it is.
  FirstSelectionList.clear();
  Deselection.clear();
  if (IsTotalContentSelected)
    return;
  // The keys run on from 0 until the first missing index.
  for (int i = 0; ini.ValueExists(section, DeselectionKey(i)); ++i)
    Deselection.append(ini.ReadString(section, DeselectionKey(i), QString()));
}

void TKReportSettings::WriteToIniFile(const QString& section, const QString& fileName)
{
  // The file is loaded before it is changed and then saved as a whole, so its other sections are
  // kept.
  TKIniFile ini(fileName);
  WriteToIni(section, ini);
  ini.SaveToFile(fileName);
}

void TKReportSettings::WriteToIni(const QString& section, TKIniFile& ini)
{
  // Old keys must go first. After five deselection keys, writing only two would leave numbers 0002
  // to 0004 in place, and the reader, which runs on to the first gap, would take in all five.
  ini.EraseSection(section);
  ini.WriteInteger(section, KeyPDFPictureQuality, PDFPictureQuality);
  ini.WriteInteger(section, KeyPDFImageResolution, PDFImageResolution);
  ini.WriteInteger(section, KeyPDFImageQuality, PDFImageQuality);
  ini.WriteBool(section, KeyHasTOCPageNumbers, HasTOCPageNumbers);
  ini.WriteBool(section, KeyIsTotalContentSelected, IsTotalContentSelected);
  ini.WriteInteger(section, KeyStartPageNumber, StartPageNumber);
  ini.WriteString(section, KeyPageText, PageText);
  ini.WriteBool(section, KeyIsUserDefinedPageText, IsUserDefinedPageText);
  ini.WriteBool(section, KeyIsShowDate, IsShowDate);
  if (IsTotalContentSelected)
    return;
  for (int i = 0; i < Deselection.size(); ++i)
    ini.WriteString(section, DeselectionKey(i), Deselection[i]);
}

QStringList& TKReportSettings::SelectionList()
{
  return UseSecondSelectionList ? SecondSelectionList : FirstSelectionList;
}

void BindReportSettings(TKReport* report, TKReportSettings* settings)
{
  if (!report)
    return;
  report->SetReportSettings(settings);
  // The list is chosen at this moment. A later change of UseSecondSelectionList reaches the report
  // only when the settings are bound again.
  report->SetSelectionList(settings ? &settings->SelectionList() : nullptr);
}

TKReportSettings& GlobalReportSettings()
{
  return RequireGlobal(GReportSettings, "GlobalReportSettings");
}

bool HasGlobalReportSettings()
{
  return GReportSettings != nullptr;
}

void CreateGlobalReportSettings()
{
  // An existing object is replaced and destroyed, so pointers and references taken from
  // GlobalReportSettings before must be fetched anew.
  GReportSettings = std::make_unique<TKReportSettings>();
}

void FreeGlobalReportSettings()
{
  GReportSettings.reset();
}
