#pragma once
// The identification of the open project for title blocks (three titles, project ID, annex,
// drawer, date) and the page layout of the two page kinds: 1 "Plots" (drawings) and
// 2 "Reports". The one instance, GlobalProjectSettings, is reset for a new project, read
// from and written to the project's settings ini file, and edited by the project properties
// dialog and the page set-up command. It holds no widgets.

#include "KnErrors.h"

#include <QDate>
#include <QString>
#include <array>
#include <utility>

class TKIniFile;

inline constexpr int PageKindPlots = 1;
inline constexpr int PageKindReports = 2;

// Margins and paper size of an orientation (0 portrait, 1 landscape), in mm.
struct TKPageDefaults
{
  double Left;
  double Right;
  double Top;
  double Bottom;
  double Width;
  double Height;
};
const TKPageDefaults& PageDefaultsFor(int orientation);

class TKProjectSettings
{
public:
  TKProjectSettings();
  virtual ~TKProjectSettings();

  // Every text empty, UseCurrentDate on, no axes, kind 1 landscape and kind 2 portrait with
  // the margins and sizes of their orientation.
  void SetDefaults();
  void Reset();
  // The user's page defaults from the registry; nothing changes when the key is missing,
  // and a missing value reads as 0.
  void LoadDefaults();
  // Writes the sixteen page values to the registry (never the title block).
  void SaveDefaults() const;
  // Reads the sections "Frame" and "Page"; a missing file gives the file defaults ("-" for
  // the four texts). Raises EInOutError when an existing file cannot be read.
  void ReadFromIniFile(const QString& fileName);
  // Writes both sections into an open ini object.
  virtual void WriteToIni(TKIniFile& ini) const;

  // Today's date in the short date format when UseCurrentDate, else DateStamp when it is not
  // empty, else today's date. Today: the date asked for (tests), else the clock's.
  QString GetDateText() const;
  QString GetDateText(const QDate& today) const;

  QString Title1;
  QString Title2;
  QString Title3;
  QString ProjectId;
  QString AnnexNum;
  QString DrawnBy;
  QString DateStamp;
  bool UseCurrentDate = true;

  // --- Page values by kind (1 or 2; any other kind raises ERangeError) ---------------------
  int PagePrintAxes(int kind) const;
  void SetPagePrintAxes(int kind, int value);
  int PageOrientation(int kind) const;
  void SetPageOrientation(int kind, int value);
  double PageMarginLeft(int kind) const;
  void SetPageMarginLeft(int kind, double value);
  double PageMarginRight(int kind) const;
  void SetPageMarginRight(int kind, double value);
  double PageMarginTop(int kind) const;
  void SetPageMarginTop(int kind, double value);
  double PageMarginBottom(int kind) const;
  void SetPageMarginBottom(int kind, double value);
  double PageWidth(int kind) const;
  void SetPageWidth(int kind, double value);
  double PageHeight(int kind) const;
  void SetPageHeight(int kind, double value);

  // "Software\Varnholt\<product>\Project settings".
  static QString RegistryKey();

private:
  struct TPage
  {
    int PrintAxes = 0;
    int Orientation = 0;
    double MarginLeft = 0;
    double MarginRight = 0;
    double MarginTop = 0;
    double MarginBottom = 0;
    double Width = 0;
    double Height = 0;
  };
  struct TRealValue
  {
    const char* Name;
    double TPage::*Field;
    double TKPageDefaults::*Default;
  };
  static const std::array<std::pair<const char*, int TPage::*>, 2> IntegerValues;
  static const std::array<TRealValue, 6> RealValues;

  static size_t Index(int kind);
  TPage& Page(int kind) { return FPages[Index(kind)]; }
  const TPage& Page(int kind) const { return FPages[Index(kind)]; }

  std::array<TPage, 2> FPages;
};

// "%s%.2d": PageMarginLeft01.
QString PageKey(const char* name, int kind);
// Today's date in the user's short date format.
QString ShortDateText(const QDate& date);

TKProjectSettings& GlobalProjectSettings();
bool HasGlobalProjectSettings();
void CreateGlobalProjectSettings();
void FreeGlobalProjectSettings();
