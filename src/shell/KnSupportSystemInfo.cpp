// What the support report reads of the running machine and program.

#include "KnSupportReport.h"

#include "KnCompanyData.h"
#include "KnDllUtils.h"
#include "KnGlobals.h"
#include "KnProgramSettings.h"
#include "KnRegistry.h"
#include "KnTextFile.h"
#include "KnVersionInfo.h"
#include "KnWinPrinter.h"
#include "KnWinUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostInfo>
#include <QLocale>
#include <QPaintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStorageInfo>
#include <gnu/libc-version.h>

namespace
{
// The value of a "/proc/meminfo" line in bytes; 0 when the line is missing.
quint64 MemInfoBytes(const QString& text, QLatin1String key)
{
  // A line such as "MemTotal:   2048 kB" is cut after the colon and squeezed to "2048 kB"; its
  // first word is read as 2048 and the result is 2048 * 1024 = 2097152 bytes. A number that can't
  // be read gives 0, just as a missing line does.
  for (const QString& line : text.split(u'\n'))
  {
    // The colon must follow the key at once, so a longer name that merely begins with the key is
    // passed over.
    if (!line.startsWith(key) || !line.mid(key.size()).startsWith(u':'))
      continue;
    const QStringList parts = line.mid(key.size() + 1).simplified().split(u' ');
    bool ok = false;
    const quint64 kB = parts.value(0).toULongLong(&ok);
    return ok ? kB * 1024 : 0;
  }
  return 0;
}

// The first character of the short date format that is no letter.
QString DateSeparatorOf(const QString& format)
{
  // "dd-MM-yyyy" gives "-" and "d/M/yy" gives "/". An empty format, or one of letters only, gives
  // an empty string.
  for (QChar c : format)
    if (!c.isLetter())
      return QString(c);
  return QString();
}
} // namespace

// UnregisterSupportSystemLibraries walks this list, so a library added to
// RegisterSupportSystemLibraries must be named here too, or its entry stays behind.
QStringList SupportSystemLibraryNames()
{
  return {QStringLiteral("libQt6Core.so.6"), QStringLiteral("libsqlite3.so.0"), QStringLiteral("libfbclient.so.2"),
          QStringLiteral("libc.so.6")};
}

void RegisterSupportSystemLibraries()
{
  // Both versions are asked of the libraries loaded at run time, not taken from the headers the
  // program was built with.
  RegisterSystemLibrary(QStringLiteral("libQt6Core.so.6"), QString::fromLatin1(qVersion()));
  RegisterSystemLibrary(QStringLiteral("libc.so.6"), QString::fromLatin1(gnu_get_libc_version()));
}

void UnregisterSupportSystemLibraries()
{
  // Without the global component list there is nothing to take the names out of, and the call does
  // nothing.
  if (!HasGlobalComponentVersions())
    return;
  for (const QString& name : SupportSystemLibraryNames())
    GlobalComponentVersions().UnregisterComponent(name);
}

QString TKLocalSystemInfo::ProgramFileName() const
{
  return QCoreApplication::applicationFilePath();
}

// The program's own path, compared as exact text, is answered from the global version info.
// Another file, or the program itself without that info, goes through GetFileVersion, but only
// while the global component list exists; otherwise the result is empty.
QString TKLocalSystemInfo::FileVersion(const QString& fileName) const
{
  if (fileName == ProgramFileName() && HasGlobalVersionInfo())
    return GlobalVersionInfo().GetFileVersion();
  return HasGlobalComponentVersions() ? GetFileVersion(fileName) : QString();
}

QString TKLocalSystemInfo::ProductVersion(const QString& fileName) const
{
  if (fileName == ProgramFileName() && HasGlobalVersionInfo())
    return GlobalVersionInfo().GetFileVersion();
  return HasGlobalComponentVersions() ? GetProductVersion(fileName) : QString();
}

QString TKLocalSystemInfo::InputFileName() const
{
  return HasAppGlobals() ? AppGlobals().GetInputFileName() : QString();
}

QDateTime TKLocalSystemInfo::Now() const
{
  return QDateTime::currentDateTime();
}

TKSupportCompanyInfo TKLocalSystemInfo::CompanyData() const
{
  // Without the global company data the caller gets this record with its default values, not an
  // error.
  TKSupportCompanyInfo info;
  if (!HasGlobalCompanyData())
    return info;
  const TKCompanyData& data = GlobalCompanyData();
  info.Name1 = data.Name1();
  info.Name2 = data.Name2();
  info.Address = data.Address();
  info.PostalCode = data.PostalCode();
  info.City = data.City();
  info.Phone = data.Telephone();
  info.Fax = data.Telefax();
  info.Email = data.Email();
  info.LogoFileName = data.GetLogoFileName();
  return info;
}

// Opening the file is the test of whether it can be read: a folder of that name exists but can't
// be opened, so it counts as Unreadable. Size is written only for Readable; a caller must not use
// it with the other two states.
TKLogoFileState TKLocalSystemInfo::LogoFile(const QString& fileName, qint64& size) const
{
  QFile file(fileName);
  if (!file.exists())
    return TKLogoFileState::Missing;
  if (!file.open(QIODevice::ReadOnly))
    return TKLogoFileState::Unreadable;
  size = file.size();
  return TKLogoFileState::Readable;
}

QString TKLocalSystemInfo::ComputerName() const
{
  return QHostInfo::localHostName();
}

TKSupportMemoryInfo TKLocalSystemInfo::Memory() const
{
  TKSupportMemoryInfo info;
  QFile file(QStringLiteral("/proc/meminfo"));
  if (!file.open(QIODevice::ReadOnly))
    return info;
  // The kernel makes this text while it is being read and reports no useful file size, so it is
  // read to its end.
  const QString text = QString::fromLatin1(file.readAll());
  info.TotalPhysical = MemInfoBytes(text, QLatin1String("MemTotal"));
  info.AvailablePhysical = MemInfoBytes(text, QLatin1String("MemAvailable"));
  // The sums build on the physical figures set just above. With MemTotal 8000 kB and SwapTotal
  // 2000 kB the total is 10000 kB, or 10240000 bytes; a machine without swap adds 0.
  info.TotalWithSwap = info.TotalPhysical + MemInfoBytes(text, QLatin1String("SwapTotal"));
  info.AvailableWithSwap = info.AvailablePhysical + MemInfoBytes(text, QLatin1String("SwapFree"));
  return info;
}

std::optional<TKSupportOSInfo> TKLocalSystemInfo::OperatingSystem() const
{
  TKOSVersionInfo version;
  if (!GetWindowsVersionInfo(version))
    return std::nullopt;
  return TKSupportOSInfo{version.Name, version.KernelVersion, IsOperatingSystem64Bit()};
}

QString TKLocalSystemInfo::MachineSettingsFolder() const
{
  // The folder is what remains of the settings file's path without the file name; nothing here
  // checks that it exists.
  return QFileInfo(RegistryFileName(TKRegistryRoot::LocalMachine)).absolutePath();
}

QString TKLocalSystemInfo::SystemLibraryFolder() const
{
  return DefaultSystemLibraryFolder();
}

QString TKLocalSystemInfo::CurrentFolder() const
{
  return QDir::currentPath();
}

QString TKLocalSystemInfo::TempFolder() const
{
  return QDir::tempPath();
}

std::optional<TKSupportDiskInfo> TKLocalSystemInfo::Disk(const QString& folder) const
{
  // The volume is found from a folder that lies on it, and rootPath() below is its mount point.
  // With "/home" mounted separately, "/home/data" gives "/home".
  const QStorageInfo storage(folder);
  if (!storage.isValid() || !storage.isReady())
    return std::nullopt;
  // bytesAvailable() counts what the current user may still write, which can be less than all the
  // free space.
  return TKSupportDiskInfo{storage.rootPath(), double(storage.bytesTotal()), double(storage.bytesAvailable())};
}

TKSupportLocaleInfo TKLocalSystemInfo::Locale() const
{
  // system() follows the settings of the user's session, whatever default locale the program may
  // have set for itself.
  const QLocale locale = QLocale::system();
  TKSupportLocaleInfo info;
  info.ThousandsSeparator = locale.groupSeparator();
  info.DecimalSeparator = locale.decimalPoint();
  info.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat);
  info.LongDateFormat = locale.dateFormat(QLocale::LongFormat);
  info.ShortTimeFormat = locale.timeFormat(QLocale::ShortFormat);
  info.LongTimeFormat = locale.timeFormat(QLocale::LongFormat);
  // The separator is worked out from the short date format, so that field must be filled before
  // this step.
  info.DateSeparator = DateSeparatorOf(info.ShortDateFormat);
  return info;
}

TKSupportDisplayInfo TKLocalSystemInfo::Display() const
{
  TKSupportDisplayInfo info;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen)
    return info;
  // size() counts device-independent pixels: a screen of 1280 x 720 with a ratio of 1.5 is
  // reported as 1920 x 1080.
  const QSize pixels = screen->size() * screen->devicePixelRatio();
  info.Width = pixels.width();
  info.Height = pixels.height();
  info.BitsPerPixel = screen->depth();
  info.DpiX = qRound(screen->logicalDotsPerInchX());
  info.DpiY = qRound(screen->logicalDotsPerInchY());
  return info;
}

std::optional<TKSupportPrinterInfo> TKLocalSystemInfo::Printer() const
{
  if (!HasGlobalWinPrinter() || !CheckPrinterAvailable())
    return std::nullopt;
  const QString name = GlobalWinPrinter().CurrentPrinterName();
  const QPrinterInfo printerInfo = QPrinterInfo::printerInfo(name);
  // A current printer name that the print system doesn't know ends here without a result.
  if (printerInfo.isNull())
    return std::nullopt;
  QPrinter printer(printerInfo, QPrinter::HighResolution);
  TKSupportPrinterInfo info;
  info.Name = name;
  info.DpiX = printer.logicalDpiX();
  info.DpiY = printer.logicalDpiY();
  const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
  info.PaperWidth = paper.width();
  info.PaperHeight = paper.height();
  info.PrintableWidth = page.width();
  info.PrintableHeight = page.height();
  // The offsets run from the paper's edge to the printable area: paper starting at 0 and a page
  // starting at 100 give 100.
  info.OffsetLeft = page.left() - paper.left();
  info.OffsetTop = page.top() - paper.top();
  info.BitsPerPixel = printer.depth();
  const QPaintEngine* engine = printer.paintEngine();
  info.TransformsPixmaps = engine && engine->hasFeature(QPaintEngine::PixmapTransform);
  return info;
}

QStringList TKLocalSystemInfo::PrinterNames() const
{
  if (!HasGlobalWinPrinter())
    return {};
  // ReadPrinters comes before Printers, so that the list handed out has been read by this call.
  GlobalWinPrinter().ReadPrinters();
  return GlobalWinPrinter().Printers();
}

QStringList TKLocalSystemInfo::MacAddresses() const
{
  QStringList addresses;
  GetMacAddresses(addresses);
  return addresses;
}

bool TKLocalSystemInfo::CompanyDataFile(QString& fileName, QStringList& lines) const
{
  if (!HasAppGlobals())
    return false;
  const QString folder = AppGlobals().GetCommonFilesFolder();
  if (folder.isEmpty())
    return false;
  // From here on fileName is set even when the result is False, while lines is filled only after a
  // successful read.
  fileName = QDir(folder).filePath(QStringLiteral("CompanyData.set"));
  if (!QFileInfo::exists(fileName))
    return false;
  try
  {
    lines = ReadTextFileLines(fileName);
    return true;
  }
  catch (const EKError&)
  {
    // A file that can't be read counts as no company data file, so the report can go on.
    // Exceptions of other types pass through to the caller.
    return false;
  }
}

std::optional<TKSupportRegistryKey> TKLocalSystemInfo::MachineKey(const QString& path) const
{
  TKRegistry registry(TKRegistryRoot::LocalMachine);
  if (!registry.OpenKeyReadOnly(path))
    return std::nullopt;
  TKSupportRegistryKey key;
  key.Name = path;
  // Every value of the settings file is text.
  for (const QString& name : registry.GetValueNames())
    key.Values.emplace_back(name, registry.ReadStringDef(name, QString()));
  // Only the names of the subkeys are listed here; their own values take a further call for the
  // subkey.
  key.SubKeys = registry.GetKeyNames();
  return key;
}

void TKLocalSystemInfo::ProgramSettings(QStringList& lines, const QString& prefix) const
{
  if (HasGlobalProgramSettings())
    GlobalProgramSettings().WriteToList(lines, prefix);
}
