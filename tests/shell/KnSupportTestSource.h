/*
 * Feeds the support report fixed values instead of those of the real machine, so that a report
 * built from it is the same on each run. A test edits the fields first and builds the report
 * afterwards, since the overrides return whatever the fields hold at the moment of the call.
 * Values without a field, such as the folders, the clock and the locale, are constants in their
 * overrides. An empty optional or list plays a machine that cannot supply that item.
 */
#pragma once
// A machine for the support report tests: every value is a field the test may change.

#include "KnSupportReport.h"

#include <QMap>

// The default values are the ones the golden report in the tests was written for; changing one
// means changing that list too.
struct TFakeSystemInfo : TKSystemInfoSource
{
  QString Input = QStringLiteral("/home/ann/dike.mdb");
  TKSupportCompanyInfo Company{"Soil & Co", "Lab B", "Dijk 1", "1234 AB", "Kleiveen", "015", "016",
                               "info@soil.example", "/logos/soil.png"};
  TKLogoFileState LogoState = TKLogoFileState::Readable;
  std::optional<TKSupportOSInfo> OS = TKSupportOSInfo{"Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64", true};
  // Sizes in bytes: 40.4 MB free is printed as "40 MB", which shows that the fraction is left out.
  std::optional<TKSupportDiskInfo> DiskSizes = TKSupportDiskInfo{"/", 100.0 * 1048576, 40.4 * 1048576};
  std::optional<TKSupportPrinterInfo> PrinterInfo;
  QStringList Printers;
  QStringList Macs{"00-1A-2B-3C-4D-5E"};
  QStringList CompanyFileLines; // empty: no company data file
  // Looked up by exact text, so the trailing backslash of the first path matters. Its sub-key
  // "Gone" has no entry of its own on purpose: it acts as a key that can no longer be opened.
  QMap<QString, TKSupportRegistryKey> Keys{
    {"Software\\Varnholt\\", {"Software\\Varnholt\\", {{"Owner", "Ann"}}, {"Lithova", "Gone"}}},
    {"Software\\Varnholt\\Lithova", {"Software\\Varnholt\\Lithova", {{"Path", "/opt/lithova"}}, {}}}};
  QStringList Settings{"  Language = 1"};

  QString ProgramFileName() const override { return QStringLiteral("/opt/lithova/bin/lithova"); }
  QString FileVersion(const QString& fileName) const override
  {
    return fileName.contains(QLatin1String("Qt6")) ? QStringLiteral("6.4.2.0") : QStringLiteral("1.0.0.0");
  }
  QString ProductVersion(const QString& fileName) const override { return FileVersion(fileName); }
  QString InputFileName() const override { return Input; }
  QDateTime Now() const override { return QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)); }
  TKSupportCompanyInfo CompanyData() const override { return Company; }
  // The size is filled in whatever the state, so the report has to look at the state before it
  // prints a size.
  TKLogoFileState LogoFile(const QString&, qint64& size) const override
  {
    size = 1234567;
    return LogoState;
  }
  QString ComputerName() const override { return QStringLiteral("lab-pc"); }
  TKSupportMemoryInfo Memory() const override
  {
    // Bytes. Free virtual memory is one byte short of 10241 kB and must be printed as 10.240 kB,
    // which proves rounding down.
    return {16384ull * 1024, 8192ull * 1024, 20480ull * 1024, 10240ull * 1024 + 1023};
  }
  std::optional<TKSupportOSInfo> OperatingSystem() const override { return OS; }
  QString MachineSettingsFolder() const override { return QStringLiteral("/etc/xdg/Varnholt"); }
  QString SystemLibraryFolder() const override { return QStringLiteral("/usr/lib/x86_64-linux-gnu"); }
  QString CurrentFolder() const override { return QStringLiteral("/home/ann"); }
  QString TempFolder() const override { return QStringLiteral("/tmp"); }
  std::optional<TKSupportDiskInfo> Disk(const QString&) const override { return DiskSizes; }
  TKSupportLocaleInfo Locale() const override
  {
    return {".", ",", "-", "dd-MM-yyyy", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss"};
  }
  TKSupportDisplayInfo Display() const override { return {1920, 1080, 24, 96, 96}; }
  std::optional<TKSupportPrinterInfo> Printer() const override { return PrinterInfo; }
  QStringList PrinterNames() const override { return Printers; }
  QStringList MacAddresses() const override { return Macs; }
  bool CompanyDataFile(QString& fileName, QStringList& lines) const override
  {
    if (CompanyFileLines.isEmpty())
      return false;
    fileName = QStringLiteral("/common/CompanyData.set");
    lines = CompanyFileLines;
    return true;
  }
  std::optional<TKSupportRegistryKey> MachineKey(const QString& path) const override
  {
    if (!Keys.contains(path))
      return std::nullopt;
    return Keys.value(path);
  }
  // Appends to the lines already collected and does not replace them.
  void ProgramSettings(QStringList& lines, const QString&) const override { lines << Settings; }
};
