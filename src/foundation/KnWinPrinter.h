#pragma once
// The installed printers and the program's current printer.
//
// The program keeps its own current printer: choosing one never changes the default printer
// of the system or of other programs. While none is chosen, the system default is current.

#include <QString>
#include <QStringList>
#include <functional>

// Where the printer names come from: the platform's print system (PlatformPrinterSource of
// the widgets library), or a fixed list in tests.
struct TKPrinterSource
{
  std::function<QStringList()> PrinterNames;
  std::function<QString()> DefaultPrinterName;

  static TKPrinterSource Fixed(const QStringList& names, const QString& defaultName = QString());
};

// The source of a printer object made without one. The widgets start-up step installs the
// platform's; until then (and in programs without it) no printer is installed.
void SetInstalledPrinterSource(TKPrinterSource source);
const TKPrinterSource& InstalledPrinterSource();

class TKWinPrinter
{
public:
  // Asks the installed printer source at each call.
  TKWinPrinter();
  explicit TKWinPrinter(TKPrinterSource source);

  // The printer names found by the last ReadPrinters.
  const QStringList& Printers() const { return FPrinters; }
  void ReadPrinters();
  // Makes Name the program's current printer when it is an installed printer; False (and
  // nothing changed) otherwise.
  bool SetDefaultPrinter(const QString& name);
  // The chosen printer while it is still installed, else the system default; empty when
  // there is no printer to print on.
  QString CurrentPrinterName() const;

private:
  TKPrinterSource FSource;
  QStringList FPrinters;
  QString FCurrentPrinter;
};

TKWinPrinter& GlobalWinPrinter();
bool HasGlobalWinPrinter();
void CreateGlobalWinPrinter();
// Installs a printer object with another source (tests).
void CreateGlobalWinPrinter(TKPrinterSource source);
void FreeGlobalWinPrinter();

// Reads the printers; when there is one, says "Selecting default printer", makes the first
// the program's current printer and returns True. False when no printer is installed.
bool SelectDefaultPrinter();
// True when the program has a current printer; when it has none, SelectDefaultPrinter.
bool CheckPrinterAvailable();
