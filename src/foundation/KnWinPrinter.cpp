/*
 * Keeps the program's chosen printer and checks it against a replaceable source of installed
 * names. A printer object asks its source again when choosing or reporting a printer, while
 * Printers holds the snapshot of the last ReadPrinters. CheckPrinterAvailable accepts a current
 * printer and otherwise goes to SelectDefaultPrinter, which reads the list and chooses its first
 * entry.
 */
#include "KnWinPrinter.h"

#include "KnErrors.h"
#include "KnMessageDlg.h"

#include <memory>

namespace
{
std::unique_ptr<TKWinPrinter> GWinPrinter;
TKPrinterSource GInstalledSource;

// Follows the installed source, so the order of the start-up steps does not matter.
TKPrinterSource InstalledSourceAtEachCall()
{
  // The functions capture nothing and look the source up when run, so a printer object made before
  // SetInstalledPrinterSource still sees the new source. Calling an empty std::function would
  // throw, hence the tests.
  TKPrinterSource source;
  source.PrinterNames = [] {
    const TKPrinterSource& installed = InstalledPrinterSource();
    return installed.PrinterNames ? installed.PrinterNames() : QStringList();
  };
  source.DefaultPrinterName = [] {
    const TKPrinterSource& installed = InstalledPrinterSource();
    return installed.DefaultPrinterName ? installed.DefaultPrinterName() : QString();
  };
  return source;
}
} // namespace

void SetInstalledPrinterSource(TKPrinterSource source)
{
  GInstalledSource = std::move(source);
}

const TKPrinterSource& InstalledPrinterSource()
{
  return GInstalledSource;
}

TKPrinterSource TKPrinterSource::Fixed(const QStringList& names, const QString& defaultName)
{
  TKPrinterSource source;
  // The lambda holds its own copy, so later changes to the caller's list have no effect.
  source.PrinterNames = [names] { return names; };
  source.DefaultPrinterName = [defaultName] { return defaultName; };
  return source;
}

TKWinPrinter::TKWinPrinter()
  : TKWinPrinter(InstalledSourceAtEachCall())
{
}

TKWinPrinter::TKWinPrinter(TKPrinterSource source)
  : FSource(std::move(source))
{
}

void TKWinPrinter::ReadPrinters()
{
  FPrinters = FSource.PrinterNames ? FSource.PrinterNames() : QStringList();
}

bool TKWinPrinter::SetDefaultPrinter(const QString& name)
{
  const QStringList installed = FSource.PrinterNames ? FSource.PrinterNames() : QStringList();
  // Checked against a fresh list, so a name seen in an earlier ReadPrinters may be refused.
  if (name.isEmpty() || !installed.contains(name))
    return false;
  FCurrentPrinter = name;
  return true;
}

QString TKWinPrinter::CurrentPrinterName() const
{
  const QStringList installed = FSource.PrinterNames ? FSource.PrinterNames() : QStringList();
  // A chosen printer that has disappeared is passed over but not forgotten: it is current again
  // once the source lists it.
  if (!FCurrentPrinter.isEmpty() && installed.contains(FCurrentPrinter))
    return FCurrentPrinter;
  const QString systemDefault = FSource.DefaultPrinterName ? FSource.DefaultPrinterName() : QString();
  return installed.contains(systemDefault) ? systemDefault : QString();
}

TKWinPrinter& GlobalWinPrinter()
{
  return RequireGlobal(GWinPrinter, "GlobalWinPrinter");
}

bool HasGlobalWinPrinter()
{
  return GWinPrinter != nullptr;
}

void CreateGlobalWinPrinter()
{
  GWinPrinter = std::make_unique<TKWinPrinter>();
}

void CreateGlobalWinPrinter(TKPrinterSource source)
{
  GWinPrinter = std::make_unique<TKWinPrinter>(std::move(source));
}

void FreeGlobalWinPrinter()
{
  GWinPrinter.reset();
}

bool SelectDefaultPrinter()
{
  TKWinPrinter& printer = GlobalWinPrinter();
  printer.ReadPrinters();
  if (printer.Printers().isEmpty())
    return false;
  ShowCenteredMessageDlg(QStringLiteral("Selecting default printer"), TKMsgDlgType::Custom, TKMsgButton::OK, 0);
  // SetDefaultPrinter asks the source again, so this is false if the printer vanished while the
  // message was shown.
  return printer.SetDefaultPrinter(printer.Printers().first());
}

bool CheckPrinterAvailable()
{
  if (!GlobalWinPrinter().CurrentPrinterName().isEmpty())
    return true;
  return SelectDefaultPrinter();
}
