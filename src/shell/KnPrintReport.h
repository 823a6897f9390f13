#pragma once
// Prints a list of text lines page by page: millimetre margins, a fixed-pitch body font, and
// a header and a footer line of left, centred and right parts ("left@Ccentre@Rright") that may
// hold placeholders (%PROGRAM%, %PAGE%, %DATE%, %REPORTDATE%, %TIME%, %COMPANY%; "@@" is
// one "@"). The one instance, GlobalPrintReport, keeps its properties between jobs; each
// caller sets what it needs and calls PrintLines.

#include "KnErrors.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QWidget;
class TKPrintDialog;
class TKPrintTarget;
class TKProjectSettings;

// The margins leave no room to print.
LITHOVA_DECLARE_ERROR(EPrintReportError, EKError);

class TKPrintReport
{
public:
  TKPrintReport();
  virtual ~TKPrintReport();
  TKPrintReport(const TKPrintReport&) = delete;
  TKPrintReport& operator=(const TKPrintReport&) = delete;

  // --- Properties ---------------------------------------------------------------------------
  int Orientation = 0; // 0 portrait, 1 landscape
  double MarginLeft = 30;
  double MarginRight = 10;
  double MarginTop = 10;
  double MarginBottom = 10;
  QString Title;                     // the job's name in the print queue
  TKPrintDialog* PrintDialog = nullptr; // not owned
  bool ShowPrintDialog = false;      // without PrintDialog the standard dialog is asked
  QFont BodyFont;
  QFont HeaderFont;
  QFont FooterFont;
  QString HeaderText;
  QString FooterText;
  bool HeaderLine = false;
  bool FooterLine = false;

  // Orientation and margins of a page kind of the project settings.
  void ApplyPageSettings(const TKProjectSettings& settings, int kind);

  // Prints Lines on the program's current printer (or the target set). False when the print
  // dialog was cancelled. A Sender that is a form is disabled while printing and enabled and
  // focused again on every path; a failed job is aborted and its error passes on.
  bool PrintLines(QObject* sender, const QStringList& lines);

  // Prints on Target instead of the current printer (not owned); nullptr goes back to it.
  void SetTarget(TKPrintTarget* target) { FTarget = target; }
  TKPrintTarget* Target() const { return FTarget; }

  // The working state of the last job, in device pixels.
  int LeftMargin() const { return FLeft; }
  int RightMargin() const { return FRight; }
  int TopMargin() const { return FTop; }
  int BottomMargin() const { return FBottom; }
  int PrintWidth() const { return FWidth; }
  int PrintHeight() const { return FHeight; }
  int LineHeight() const { return FLineHeight; }
  int PageNumber() const { return FPageNumber; }

  // The right part is what follows the first "@R", the centre part what follows the first
  // "@C" before it, the left part the rest.
  static void SplitAlignedParts(const QString& text, QString& left, QString& centre, QString& right);
  // Every placeholder of Text replaced in one pass; inserted texts are not read again.
  QString ExpandPlaceholders(const QString& text) const;
  // Replaces Pattern until none is left; a value that holds the pattern is put in once.
  static void ReplaceAll(QString& text, const QString& pattern, const QString& value);

  // Text broken into lines no wider than Width by Measure: at blanks where it can, within a
  // word only when the word alone is wider. Every character but the blanks at a break is kept;
  // an empty text stays one empty line.
  static QStringList WrapLine(const QString& text, int width, const std::function<int(const QString&)>& measure);

  // Millimetres to pixels at LogPixels dots per inch, halves to even.
  static int MmToPixels(double mm, int logPixels);

private:
  bool BeginPrinting(TKPrintTarget& target);
  void StartPage(TKPrintTarget& target, int& y, int& limit);
  void DrawHeader(TKPrintTarget& target, int& y, bool draw);
  void DrawFooter(TKPrintTarget& target, int& limit, bool draw);
  void DrawParts(TKPrintTarget& target, const QFont& font, const QString& text, int y);
  void EndPrinting(TKPrintTarget& target);

  TKPrintTarget* FTarget = nullptr;
  int FLeft = 0;
  int FRight = 0;
  int FTop = 0;
  int FBottom = 0;
  int FWidth = 0;
  int FHeight = 0;
  int FLineHeight = 0;
  int FPageNumber = 0;
};

// A font of the printouts; the hint picks a like font where the family is not installed.
QFont PrintFont(const char* family, int pointSize, QFont::StyleHint hint);

// The program's print report, created and freed by the shell's start-up steps.
TKPrintReport& GlobalPrintReport();
bool HasGlobalPrintReport();
void CreateGlobalPrintReport();
void FreeGlobalPrintReport();
