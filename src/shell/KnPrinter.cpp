#include "KnPrinter.h"

#include "KnModalRunner.h"
#include "KnWinPrinter.h"

#include <QGuiApplication>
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
  const QSize size = dialog.frameGeometry().size().expandedTo(dialog.sizeHint());
  dialog.move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 3);
}

bool ExecutePrinterSetupDialog(QWidget* parent)
{
  TKPrintTarget& target = ProgramPrintTarget();
  QPrinter standIn;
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
  if (HasGlobalWinPrinter() && printer->outputFormat() == QPrinter::NativeFormat)
    GlobalWinPrinter().SetDefaultPrinter(printer->printerName());
  return true;
}
