#pragma once
// The program's printer: the print target behind the current printer with the paper and
// orientation last chosen, the printer's minimum margins, and the print-setup dialog that
// chooses the current printer.

#include "KnPrintTarget.h"

class QScreen;
class QWidget;

// Whole millimetres round the printable area.
struct TKMinMargins
{
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

// The smallest margins, in whole millimetres, a page with these metrics can be printed with.
// They are rounded up so that a margin of that size never reaches into the unprintable rim.
TKMinMargins GetPrinterMinMargins(const TKPageMetrics& metrics);
// The same for Target's paper lying in Orientation (0 portrait, 1 landscape).
TKMinMargins GetPrinterMinMargins(const TKPrintTarget& target, int orientation);

// The program's printer as a print target: the current printer (a PDF writer when there is
// none), keeping the paper and orientation chosen in the page setup while the printer stays.
TKPrintTarget& ProgramPrintTarget();
// True when there is a printer to print on (or a target put in its place).
bool HasProgramPrinter();
// Puts Target in its place (not owned; tests); nullptr brings the real one back. Returns the
// previous one.
TKPrintTarget* SetProgramPrintTarget(TKPrintTarget* target);

// Puts a printing dialog across the middle of Screen's free area (the primary screen when
// none), a third of the free height from the top.
void PlacePrintingDialog(QWidget& dialog, QScreen* screen);

// The print-setup dialog: the platform's print dialog on the program's printer without page
// range and copies, run by the modal runner. The printer chosen becomes the program's current
// printer. False when cancelled.
bool ExecutePrinterSetupDialog(QWidget* parent);

// --- Drawing-frame printing ----------------------------------------------------------------------

class TUIFrameCtrl;
class TUIPrintDialog;

// Margins in millimetres of the sheet as it lies.
struct TKFrameMarginsMm
{
  double Left = 0;
  double Right = 0;
  double Top = 0;
  double Bottom = 0;
};

// Sets the frame's orientation and its rims (mm × 10, to the nearest). The rims name the
// portrait sheet's edges: in landscape the top margin goes to RimLeft, the bottom to
// RimRight, the right to RimTop and the left to RimBottom (the frame's own reading).
void ApplyFrameMargins(TUIFrameCtrl& frame, int orientation, double left, double right, double top, double bottom);
// The same with the page margins of a kind of the project settings.
void ApplyFrameMargins(TUIFrameCtrl& frame, int pageKind);
// Turns the program printer to the frame's orientation and tests the frame's margins against
// the printer's minimum. 0: they fit (or were widened without asking and nothing changed);
// 1: widened; 2: the user keeps them (No); 3: the user cancelled. Ask shows the question with
// Yes, No and Cancel; without asking they are widened.
int CheckFrameMargins(TUIFrameCtrl& frame, bool ask);
// Prints the frame on the program printer: the dialog (optional) is asked first, then the
// margins of page kind 1 are applied and checked. Sender (optional) is disabled and the wait
// cursor shown while printing; the printer's orientation, the cursor and Sender are restored
// on every path, and a failing job is aborted. True when printed.
bool PrintFrame(QWidget* sender, TUIFrameCtrl& frame, const QString& title, TUIPrintDialog* dialog);
// Stretches Picture over Rect; its transparent parts leave what lies beneath.
void DrawWatermark(QPainter& painter, const QRect& rect, const QImage& picture);
