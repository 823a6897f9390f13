/*
 * Finds the target the program prints on, works out the smallest margins it allows, and prints
 * drawing frames within them. ProgramPrintTarget hands out an installed target if there is one,
 * else a cached real one that is rebuilt when the current printer's name changes. PrintFrame asks
 * the dialog, applies the project's margins, lets CheckFrameMargins compare them with the
 * printer's minimum, and runs the job under a guard that turns the shared target back. Frame rims
 * are in tenths of a millimetre, printer minimums in whole millimetres.
 */
#include "KnPrinter.h"

#include "KnApplication.h"
#include "KnFramePageLayout.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnProjectSettings.h"
#include "KnShellStrings.h"
#include "KnUIFrameCtrl.h"
#include "UIPrintDialog.h"
#include "KnWinPrinter.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QScreen>
#include <QTabWidget>
#include <cmath>
#include <memory>

namespace
{
TKPrintTarget* GInstalledTarget = nullptr;

// Whole millimetres of a pixel count, to the nearest.
int RoundMm(double mm)
{
  // Casting an infinite or NaN double to int is undefined in C++, so such a value becomes 0.
  return std::isfinite(mm) ? int(std::nearbyint(mm)) : 0;
}
} // namespace

TKMinMargins GetPrinterMinMargins(const TKPageMetrics& metrics)
{
  TKMinMargins margins;
  if (metrics.LogPixelsX <= 0 || metrics.LogPixelsY <= 0)
    return margins;
  const double mmPerPxX = 25.4 / metrics.LogPixelsX;
  const double mmPerPxY = 25.4 / metrics.LogPixelsY;
  // Half a millimetre up, so the margin covers the rim; the far side one more for the
  // rounding of the printable size to whole millimetres.
  margins.Left = RoundMm(metrics.PhysicalOffsetX * mmPerPxX + 0.5);
  margins.Top = RoundMm(metrics.PhysicalOffsetY * mmPerPxY + 0.5);
  // Worked at 600 dpi with an offset of 100 px, a physical width of 4960 px and HorzSize 201: left
  // is 4.23 + 0.5, rounded to 5; the paper is 209.97 mm wide, so right is 209.97 - 201 - 5 + 0.5 =
  // 4.47, rounded to 4, plus 1 = 5. Left comes first because right subtracts it.
  margins.Right = RoundMm(metrics.PhysicalWidth * mmPerPxX - metrics.HorzSize - margins.Left + 0.5) + 1;
  margins.Bottom = RoundMm(metrics.PhysicalHeight * mmPerPxY - metrics.VertSize - margins.Top + 0.5) + 1;
  return margins;
}

TKMinMargins GetPrinterMinMargins(const TKPrintTarget& target, int orientation)
{
  return GetPrinterMinMargins(target.Metrics(orientation));
}

TKPrintTarget& ProgramPrintTarget()
{
  if (GInstalledTarget)
    return *GInstalledTarget;
  static std::unique_ptr<TKPrinterTarget> real;
  static QString realName;
  const QString name = HasGlobalWinPrinter() ? GlobalWinPrinter().CurrentPrinterName() : QString();
  if (!real || realName != name)
  {
    // Another printer: its paper and orientation carry over where it has them.
    const int orientation = real ? real->Orientation() : 0;
    const QPageSize paper = real ? real->PaperSize() : QPageSize();
    // Replacing the object destroys the old one, so a reference from an earlier call must not be
    // kept across a change of printer.
    real = std::make_unique<TKPrinterTarget>(name);
    realName = name;
    if (paper.isValid())
      real->SetPaperSize(paper);
    real->SetOrientation(orientation);
  }
  return *real;
}

bool HasProgramPrinter()
{
  return GInstalledTarget || (HasGlobalWinPrinter() && !GlobalWinPrinter().CurrentPrinterName().isEmpty());
}

TKPrintTarget* SetProgramPrintTarget(TKPrintTarget* target)
{
  TKPrintTarget* previous = GInstalledTarget;
  GInstalledTarget = target;
  return previous;
}

void PlacePrintingDialog(QWidget& dialog, QScreen* screen)
{
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const QRect area = screen->availableGeometry();
  // A dialog not yet shown may report too small a size, so the size hint is the lower bound. With
  // 1040 px free and a 440 px dialog the top lands 200 px down.
  const QSize size = dialog.frameGeometry().size().expandedTo(dialog.sizeHint());
  dialog.move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 3);
}

bool ExecutePrinterSetupDialog(QWidget* parent)
{
  TKPrintTarget& target = ProgramPrintTarget();
  QPrinter standIn;
  // A target may have no QPrinter of its own, yet the dialog needs one; the local printer is
  // declared before the dialog so that it outlives it.
  QPrinter* printer = target.Printer() ? target.Printer() : &standIn;
  QPrintDialog dialog(printer, parent);
  dialog.setObjectName(QStringLiteral("PrintSetupDialog"));
  dialog.setWindowTitle(QStringLiteral("Print Setup"));
  // Only the printer and its properties: no page range, current page, selection or copies.
  dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  // The platform dialog keeps range and copies on a tab of their own: take the tab away (its
  // controls stay, at all pages and one copy).
  auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabs"));
  auto* copies = dialog.findChild<QWidget*>(QStringLiteral("copiesTab"));
  if (tabs && copies && tabs->indexOf(copies) >= 0)
    tabs->removeTab(tabs->indexOf(copies));
  if (ModalRunner().RunDialog(dialog) != QDialog::Accepted)
    return false;
  // Output to a file such as PDF names no native printer to switch to, so the current printer
  // stays, though the call still returns true.
  if (HasGlobalWinPrinter() && printer->outputFormat() == QPrinter::NativeFormat)
    GlobalWinPrinter().SetDefaultPrinter(printer->printerName());
  return true;
}

// --- Drawing-frame printing ----------------------------------------------------------------------

namespace
{
int TenthsOfMm(double mm)
{
  return std::isfinite(mm) ? int(std::lround(mm * 10.0)) : 0;
}

// Puts the printer's orientation back, shows the form again and drops the cursor on leaving.
class TKFramePrintGuard
{
public:
  // Reads the orientation at construction, so the guard must exist before the target is turned.
  TKFramePrintGuard(TKPrintTarget& target) : FTarget(target), FOrientation(target.Orientation()) {}
  ~TKFramePrintGuard()
  {
    FCursor.reset();
    FTarget.SetOrientation(FOrientation);
    // The QPointer turns null if the sender is destroyed during the job. A disabled widget cannot
    // take the focus, hence enabling first.
    if (FSender)
    {
      FSender->setEnabled(true);
      FSender->setFocus();
    }
  }
  // Kept apart from the constructor so that the margin question in PrintFrame comes up with no
  // wait cursor and the sender still enabled.
  void Disable(QWidget* sender)
  {
    FSender = sender;
    if (FSender)
      FSender->setEnabled(false);
    FCursor = std::make_unique<TKWaitCursor>();
  }

private:
  TKPrintTarget& FTarget;
  int FOrientation;
  QPointer<QWidget> FSender;
  std::unique_ptr<TKWaitCursor> FCursor;
};
} // namespace

void ApplyFrameMargins(TUIFrameCtrl& frame, int orientation, double left, double right, double top, double bottom)
{
  frame.SetOrientation(orientation);
  TKFrameRims sheet;
  sheet.Left = TenthsOfMm(left);
  sheet.Right = TenthsOfMm(right);
  sheet.Top = TenthsOfMm(top);
  sheet.Bottom = TenthsOfMm(bottom);
  const TKFrameRims rims = RimsFromSheetMargins(sheet, orientation);
  frame.SetRimLeft(rims.Left);
  frame.SetRimRight(rims.Right);
  frame.SetRimTop(rims.Top);
  frame.SetRimBottom(rims.Bottom);
}

void ApplyFrameMargins(TUIFrameCtrl& frame, int pageKind)
{
  const TKProjectSettings& settings = GlobalProjectSettings();
  ApplyFrameMargins(frame, settings.PageOrientation(pageKind), settings.PageMarginLeft(pageKind),
                    settings.PageMarginRight(pageKind), settings.PageMarginTop(pageKind),
                    settings.PageMarginBottom(pageKind));
}

int CheckFrameMargins(TUIFrameCtrl& frame, bool ask)
{
  TKPrintTarget& target = ProgramPrintTarget();
  const int orientation = frame.Orientation();
  // The turn outlasts this call; PrintFrame relies on its guard to undo it.
  target.SetOrientation(orientation);
  const TKMinMargins minimum = GetPrinterMinMargins(target, orientation);
  // Both sides in the sheet's terms, so the test and the widening read the rims the way
  // ApplyFrameMargins wrote them.
  TKFrameRims sheet = SheetMargins(frame.Rims(), orientation);
  // A rim of 45 is 4.5 mm and too small for a minimum of 5; widening makes it 50.
  const auto tooSmall = [](int rim, int minimumMm) { return rim / 10.0 < minimumMm; };
  if (!tooSmall(sheet.Left, minimum.Left) && !tooSmall(sheet.Right, minimum.Right) &&
      !tooSmall(sheet.Top, minimum.Top) && !tooSmall(sheet.Bottom, minimum.Bottom))
    return 0;
  if (ask)
  {
    const QString question = OutputLangText(SMarginsDoNotFit1) + QLatin1Char('\n') + OutputLangText(SMarginsDoNotFit2) +
                             QLatin1Char('\n') + OutputLangText(SMarginsDoNotFit3);
    const TKMsgButton answer = ShowCenteredMessageDlg(question, TKMsgDlgType::Confirmation,
                                                      TKMsgButton::Yes | TKMsgButton::No | TKMsgButton::Cancel, 0);
    if (answer == TKMsgButton::No)
      return 2;
    if (answer != TKMsgButton::Yes)
      return 3;
  }
  bool changed = false;
  const auto widen = [&changed, &tooSmall](int& rim, int minimumMm) {
    if (tooSmall(rim, minimumMm))
    {
      rim = minimumMm * 10;
      changed = true;
    }
  };
  widen(sheet.Left, minimum.Left);
  widen(sheet.Right, minimum.Right);
  widen(sheet.Top, minimum.Top);
  widen(sheet.Bottom, minimum.Bottom);
  const TKFrameRims rims = RimsFromSheetMargins(sheet, orientation);
  frame.SetRimLeft(rims.Left);
  frame.SetRimRight(rims.Right);
  frame.SetRimTop(rims.Top);
  frame.SetRimBottom(rims.Bottom);
  return changed ? 1 : 0;
}

bool PrintFrame(QWidget* sender, TUIFrameCtrl& frame, const QString& title, TUIPrintDialog* dialog)
{
  TKPrintTarget& target = ProgramPrintTarget();
  frame.SetOrientation(target.Orientation());
  if (dialog && !dialog->Execute(sender))
    return false;
  // Created after the dialog, so the orientation to restore is the one the target has once the
  // dialog was accepted.
  TKFramePrintGuard guard(target);
  target.SetOrientation(frame.Orientation());
  // This also sets the frame's orientation from the project settings; CheckFrameMargins then turns
  // the target to match.
  ApplyFrameMargins(frame, PageKindPlots);
  // Only a cancel stops the job; after No it prints with the small margins.
  if (CheckFrameMargins(frame, true) == 3)
    return false;
  guard.Disable(sender);
  try
  {
    // BeginDoc is inside the try so that a failure there aborts the job too.
    target.BeginDoc(title);
    frame.SetPrintFlag(false);
    frame.PrintTo(target.Painter());
    target.EndDoc();
  }
  catch (...)
  {
    target.Abort();
    throw;
  }
  return true;
}

void DrawWatermark(QPainter& painter, const QRect& rect, const QImage& picture)
{
  if (picture.isNull() || rect.isEmpty())
    return;
  painter.save();
  // The painter may arrive with another composition mode; source-over blends by the picture's
  // alpha, and restore brings the old mode back.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(rect, picture);
  painter.restore();
}
