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
