#pragma once
// The texts of the support window, built without widgets: the system report (program and
// file versions, company data, system, memory and disks, locale, display, printer, network
// addresses, machine settings and program settings), the request text of mail and print,
// the lines of a saved report and the "mailto:" address of the support e-mail. Everything
// the report tells about the machine comes from a TKSystemInfoSource, so tests give a fake.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <utility>
#include <vector>

struct TKSupportCompanyInfo
{
  QString Name1, Name2, Address, PostalCode, City, Phone, Fax, Email;
  QString LogoFileName;
};

enum class TKLogoFileState
{
  Readable,
  Unreadable,
  Missing
};

struct TKSupportMemoryInfo
{
  quint64 TotalPhysical = 0;
  quint64 AvailablePhysical = 0;
  quint64 TotalWithSwap = 0;
  quint64 AvailableWithSwap = 0;
};

struct TKSupportOSInfo
{
  QString Name;          // the distribution's name
  QString KernelVersion; // the full kernel version, "6.1.0-18-amd64"
  bool Is64Bit = false;  // the system, not this build
};

struct TKSupportDiskInfo
{
  QString Drive; // the mount point holding the folder
  double TotalBytes = 0;
  double FreeBytes = 0;
};

struct TKSupportLocaleInfo
{
  QString ThousandsSeparator, DecimalSeparator, DateSeparator;
  QString ShortDateFormat, LongDateFormat, ShortTimeFormat, LongTimeFormat;
};

struct TKSupportDisplayInfo
{
  int Width = 0, Height = 0, BitsPerPixel = 0, DpiX = 0, DpiY = 0;
};

struct TKSupportPrinterInfo
{
  QString Name;
  int DpiX = 0, DpiY = 0;
  int PaperWidth = 0, PaperHeight = 0;         // pixels
  int PrintableWidth = 0, PrintableHeight = 0; // pixels
  int OffsetLeft = 0, OffsetTop = 0;           // pixels
  int BitsPerPixel = 0;
  bool TransformsPixmaps = false; // the engine scales and stretches pictures
};

struct TKSupportRegistryKey
{
  QString Name;
  std::vector<std::pair<QString, QString>> Values; // name, text
  QStringList SubKeys;
};

// What the support report reads of the machine and the program.
class TKSystemInfoSource
{
public:
  virtual ~TKSystemInfoSource();

  virtual QString ProgramFileName() const = 0;
  // File and product version of a program or system file ("1.0.0.0"); empty when unknown.
  virtual QString FileVersion(const QString& fileName) const = 0;
  virtual QString ProductVersion(const QString& fileName) const = 0;
  virtual QString InputFileName() const = 0;
  virtual QDateTime Now() const = 0;

  virtual TKSupportCompanyInfo CompanyData() const = 0;
  // The size of a logo file that can be read.
  virtual TKLogoFileState LogoFile(const QString& fileName, qint64& size) const = 0;

  virtual QString ComputerName() const = 0;
  virtual TKSupportMemoryInfo Memory() const = 0;
  // Empty when the system version cannot be read.
  virtual std::optional<TKSupportOSInfo> OperatingSystem() const = 0;
  virtual QString MachineSettingsFolder() const = 0;
  virtual QString SystemLibraryFolder() const = 0;
  virtual QString CurrentFolder() const = 0;
  virtual QString TempFolder() const = 0;
  // Empty when the sizes cannot be read.
  virtual std::optional<TKSupportDiskInfo> Disk(const QString& folder) const = 0;
  virtual TKSupportLocaleInfo Locale() const = 0;
  virtual TKSupportDisplayInfo Display() const = 0;
  // The program's current printer; empty when there is none.
  virtual std::optional<TKSupportPrinterInfo> Printer() const = 0;
  virtual QStringList PrinterNames() const = 0;
  virtual QStringList MacAddresses() const = 0;
  // The company data file of the common files folder with its lines; False when it does
  // not exist or cannot be read.
  virtual bool CompanyDataFile(QString& fileName, QStringList& lines) const = 0;
  // A key below the machine's root, opened read-only; empty when it does not open.
  virtual std::optional<TKSupportRegistryKey> MachineKey(const QString& path) const = 0;
  virtual void ProgramSettings(QStringList& lines, const QString& prefix) const = 0;
};

// The running machine and program.
class TKLocalSystemInfo : public TKSystemInfoSource
{
public:
  QString ProgramFileName() const override;
  QString FileVersion(const QString& fileName) const override;
  QString ProductVersion(const QString& fileName) const override;
  QString InputFileName() const override;
  QDateTime Now() const override;
  TKSupportCompanyInfo CompanyData() const override;
  TKLogoFileState LogoFile(const QString& fileName, qint64& size) const override;
  QString ComputerName() const override;
  TKSupportMemoryInfo Memory() const override;
  std::optional<TKSupportOSInfo> OperatingSystem() const override;
  QString MachineSettingsFolder() const override;
  QString SystemLibraryFolder() const override;
  QString CurrentFolder() const override;
  QString TempFolder() const override;
  std::optional<TKSupportDiskInfo> Disk(const QString& folder) const override;
  TKSupportLocaleInfo Locale() const override;
  TKSupportDisplayInfo Display() const override;
  std::optional<TKSupportPrinterInfo> Printer() const override;
  QStringList PrinterNames() const override;
  QStringList MacAddresses() const override;
  bool CompanyDataFile(QString& fileName, QStringList& lines) const override;
  std::optional<TKSupportRegistryKey> MachineKey(const QString& path) const override;
  void ProgramSettings(QStringList& lines, const QString& prefix) const override;
};

// The system libraries the program uses, as the system report lists them.
QStringList SupportSystemLibraryNames();
// Registers Qt Core and the C library in the component-version table with their run-time
// versions (a start-up step of the shell; the database registers its two engines' clients).
void RegisterSupportSystemLibraries();
void UnregisterSupportSystemLibraries();

// Contains "password", "passwd" or "pwd", ASCII case ignored: its value is never shown.
bool IsSecretSettingName(const QString& name);

class TKSupportReport
{
public:
  explicit TKSupportReport(const TKSystemInfoSource& source);

  QStringList ProgramFiles;
  QStringList SystemFiles;
  QStringList Report;

  // Program files: the two drawing controls' servers, the program's libraries that are
  // known, then the names the main window supplies (libraries by their known path, others
  // as given). System files: the system libraries in the system library folder.
  void FillFileLists(const QStringList& callbackNames);
  void BuildReport();

  // "<product> <major.minor>", e.g. "Lithova 1.0".
  static QString ProductAndVersion();
  // Heading, problem description (when not empty) and the end line.
  static QStringList BuildRequestText(const QString& problemDescription);
  // The report, the problem description (when not empty) and the end line.
  QStringList SavedLines(const QString& problemDescription) const;
  // The proposed name of a saved report.
  static QString SaveFileName();
  // "mailto:" Address with the subject and the request text and report as body, every
  // field percent-encoded, lines joined with CR LF.
  QUrl MailUrl(const QString& address, const QString& problemDescription) const;

  // "%.0n": Value without decimals, thousands grouped with Separator.
  static QString FormatThousands(quint64 value, const QString& separator);

private:
  void AddRegistryDump(const QString& path);
  void AddFileVersions(const QStringList& files);
  void AddDiskLines(const QString& folder);

  const TKSystemInfoSource& FSource;
};
