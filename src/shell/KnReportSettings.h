#pragma once
// The user's choices for a calculation report: which sections are printed (kept as the keys
// of the deselected sections), page numbering, the footer's page text and date, page numbers
// in the table of contents and the PDF picture settings. Stored in a section (the main
// window uses "Report") of the project's settings ini file. It holds no widgets.

#include <QString>
#include <QStringList>
#include <cstdint>

class TKIniFile;
class TKReport;

class TKReportSettings
{
public:
  TKReportSettings();
  virtual ~TKReportSettings();

  TKReportSettings(const TKReportSettings&) = delete;
  TKReportSettings& operator=(const TKReportSettings&) = delete;

  // The PDF values, HasTOCPageNumbers, IsTotalContentSelected and IsShowDate to their
  // defaults; numbering and page text keep their values.
  virtual void SetDefaults();
  // Copies nothing: a report settings object is never copied.
  virtual void Assign(const TKReportSettings& source);
  virtual void Reset();
  // The registry key of the report preferences is only opened (saving creates it); no
  // values are kept there. The default variants use no sub key.
  virtual void LoadDefaultFromRegistry();
  virtual void LoadFromRegistry(const QString& subKey);
  virtual void SaveDefaultToRegistry();
  virtual void SaveToRegistry(const QString& subKey);
  // Raises EInOutError when an existing file cannot be read; a missing file reads as empty.
  virtual void ReadFromIniFile(const QString& section, const QString& fileName);
  virtual void WriteToIniFile(const QString& section, const QString& fileName);
  // Erases the section, then writes every value into it.
  virtual void WriteToIni(const QString& section, TKIniFile& ini);

  // The section selection list given to the report: the second list when UseSecondSelectionList.
  QStringList& SelectionList();

  // "Software\Varnholt\<product>\Preferences", then "\" + sub key when one is given.
  static QString RegistryKey(const QString& subKey);
  // "Deselection0000", "Deselection0001"...
  static QString DeselectionKey(int index);

  std::uint8_t PDFPictureQuality = 0;
  int PDFImageQuality = 100;
  int PDFImageResolution = 300;
  bool HasTOCPageNumbers = true;
  bool IsTotalContentSelected = true;
  int StartPageNumber = 1;
  QString PageText;
  bool IsUserDefinedPageText = false;
  bool IsShowDate = true;
  QStringList Deselection;
  QStringList FirstSelectionList;
  QStringList SecondSelectionList;
  bool UseSecondSelectionList = false;
};

// Gives the report the settings and, as its section selection list, their SelectionList;
// without settings both references are taken away. Nothing happens without a report.
void BindReportSettings(TKReport* report, TKReportSettings* settings);

// The default page text of the footer in the output language.
QString DefaultReportPageText();

TKReportSettings& GlobalReportSettings();
bool HasGlobalReportSettings();
void CreateGlobalReportSettings();
void FreeGlobalReportSettings();
