/*
 * Builds the plain-text support report line by line and turns it into the lines of a saved file or
 * a mailto: URL. FillFileLists() collects file names, BuildReport() queries the TKSystemInfoSource
 * section by section and appends to Report, and SavedLines() and MailUrl() then just read Report.
 * The order of calls matters: the version sections print the file lists as they stand, and saving
 * or mailing before BuildReport() gives a text without the system data. Registry values and
 * program settings whose name looks like a password are replaced by "(hidden)" while the report is
 * built.
 */
#include "KnSupportReport.h"

#include "KnDllUtils.h"
#include "KnSupportStrings.h"
#include "KnUtils.h"
#include "KnVersionInfo.h"
#include "KnWinUtils.h"

#include <QUrlQuery>
#include <cmath>

namespace
{
// The four libraries of the program the report looks for in the component table.
const char* const ProgramLibraries[] = {"Gef2.dll", "OLEDBEXPRESS.DLL", "DZip32.DLL", "DUnzip32.DLL"};

// Converts pixels to whole millimetres, with 25.4 mm to the inch: 4961 pixels at 600 dpi are
// 210.02 mm and give 210.
int MmOf(int pixels, int dpi)
{
  // A resolution of zero would divide by zero, so an unknown one gives 0 mm.
  if (dpi <= 0)
    return 0;
  return int(std::nearbyint(pixels * 25.4 / dpi));
}

// The format must hold exactly two %d, first for the pixels and then for the millimetres, because
// asprintf() cannot check it here.
QString LineWithPixelsAndMm(const char* format, int pixels, int dpi)
{
  return QString::asprintf(format, pixels, MmOf(pixels, dpi));
}

// "6.1.0-18-amd64" gives "6.1".
QString KernelMajorMinor(const QString& kernel)
{
  const QStringList parts = kernel.split(u'.');
  // A version without a dot has no minor part and is returned unchanged.
  if (parts.size() < 2)
    return kernel;
  QString minor;
  for (QChar c : parts[1])
  {
    // Cuts a suffix that follows the minor number directly: "5.15-rc3" splits into "5" and
    // "15-rc3" and gives "5.15".
    if (!c.isDigit())
      break;
    minor += c;
  }
  return parts[0] + u'.' + minor;
}

// ASCII-only comparison, so "GEF2.DLL" matches ".dll" whatever the user's language is.
bool EndsWithAsciiIgnoringCase(const QString& name, const char* suffix)
{
  return name.size() >= qsizetype(qstrlen(suffix)) &&
         SameTextAscii(name.right(qstrlen(suffix)), QLatin1String(suffix));
}

// The lines of the problem description, whichever line ends it was written with.
QStringList DescriptionLines(const QString& text)
{
  QString normal = text;
  // The pairs must go first. If single CRs were replaced before them, "a\r\nb" would become
  // "a\n\nb" and show an empty line that the user never typed.
  normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normal.replace(u'\r', u'\n');
  return normal.split(u'\n');
}

// Only the name decides; the value itself is not examined.
QString HiddenOr(const QString& name, const QString& value)
{
  return IsSecretSettingName(name) ? QStringLiteral("(hidden)") : value;
}
} // namespace

// The one virtual method here that is neither pure nor inline, so under the Itanium C++ ABI the
// vtable of the class is emitted with it.
TKSystemInfoSource::~TKSystemInfoSource() = default;

// Looks for the words anywhere in the name, so "DbPassword2" and "MAILPWD" both count as secret.
// BuildReport() and the registry dump rely on this one test, so a new word added here takes effect
// in both.
bool IsSecretSettingName(const QString& name)
{
  const QString lower = LowerCaseAscii(name);
  return lower.contains(QLatin1String("password")) || lower.contains(QLatin1String("passwd")) ||
         lower.contains(QLatin1String("pwd"));
}

// Keeps a reference and no copy, so the source must outlive the report; a temporary passed here
// would leave FSource dangling.
TKSupportReport::TKSupportReport(const TKSystemInfoSource& source) : FSource(source)
{
}

QString TKSupportReport::FormatThousands(quint64 value, const QString& separator)
{
  QString digits = QString::number(value);
  // Works from the right, so positions still to come are not shifted by an insertion: "1234567"
  // becomes "1234,567" at 4 and "1,234,567" at 1. Stopping before 0 keeps "123" free of a leading
  // separator.
  for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3)
    digits.insert(pos, separator);
  return digits;
}

// Rebuilds both lists from scratch, so it can be called again. Call it before BuildReport(), which
// prints the lists but does not fill them.
void TKSupportReport::FillFileLists(const QStringList& callbackNames)
{
  ProgramFiles.clear();
  SystemFiles.clear();
  for (const char* classId : {FrameControlClassId, GraphControlClassId})
  {
    const QString server = GetComServerPath(QLatin1String(classId));
    // A control without a known server path is left out of the report, as is a library below
    // without a known path.
    if (!server.isEmpty())
      ProgramFiles << server;
  }
  for (const char* library : ProgramLibraries)
  {
    const QString path = GetDllPath(QLatin1String(library));
    if (!path.isEmpty())
      ProgramFiles << path;
  }
  for (const QString& name : callbackNames)
  {
    // Names ending in .dll or .so are looked up and dropped when their path is unknown; any other
    // name is taken as it was given.
    if (EndsWithAsciiIgnoringCase(name, ".dll") || EndsWithAsciiIgnoringCase(name, ".so"))
    {
      const QString path = GetDllPath(name);
      if (!path.isEmpty())
        ProgramFiles << path;
    }
    else
      ProgramFiles << name;
  }
  const QString folder = FSource.SystemLibraryFolder();
  // These paths are put together without checking that the file exists.
  for (const QString& name : SupportSystemLibraryNames())
    SystemFiles << folder + u'/' + name;
}

// Writes three lines for each file and one blank line after the whole list, which also appears
// when the list is empty.
void TKSupportReport::AddFileVersions(const QStringList& files)
{
  for (const QString& file : files)
  {
    Report << QStringLiteral("  ") + file;
    Report << QStringLiteral("    File version = ") + FSource.FileVersion(file);
    Report << QStringLiteral("    Product version = ") + FSource.ProductVersion(file);
  }
  Report << QString();
}

void TKSupportReport::AddDiskLines(const QString& folder)
{
  // Without readable sizes both lines are left out, and the report goes on after the folder's own
  // line.
  const std::optional<TKSupportDiskInfo> disk = FSource.Disk(folder);
  if (!disk)
    return;
  // Bytes are divided by 1024 * 1024, so 1073741824 bytes print as "1024 MB". The sizes are
  // doubles, hence %.0f and the rounding.
  Report << QStringLiteral("  Total diskspace of ") + disk->Drive +
              QString::asprintf(" = %.0f MB", std::nearbyint(disk->TotalBytes / 1048576.0));
  Report << QStringLiteral("  Free diskspace of ") + disk->Drive +
              QString::asprintf(" = %.0f MB", std::nearbyint(disk->FreeBytes / 1048576.0));
}

// Writes the values of the key at path and of its direct subkeys. It goes one level deep: the
// subkeys of a subkey are not followed. A key that does not open adds nothing.
void TKSupportReport::AddRegistryDump(const QString& path)
{
  const std::optional<TKSupportRegistryKey> key = FSource.MachineKey(path);
  if (!key)
    return;
  // Shared by the key and its subkeys, so that values of both pass through HiddenOr().
  auto addValues = [this](const TKSupportRegistryKey& k) {
    Report << QStringLiteral("  ") + k.Name;
    for (const auto& [name, value] : k.Values)
      Report << QStringLiteral("    ") + name + u' ' + HiddenOr(name, value);
  };
  addValues(*key);
  for (const QString& subKey : key->SubKeys)
  {
    QString subPath = path;
    // The path may come with or without its closing backslash; BuildReport() passes it with one,
    // and a second must not be added.
    if (!subPath.endsWith(u'\\'))
      subPath += u'\\';
    if (const std::optional<TKSupportRegistryKey> sub = FSource.MachineKey(subPath + subKey))
    {
      TKSupportRegistryKey named = *sub;
      // The heading of a subkey is the name its parent lists, whatever name the source filled in.
      // The copy is needed because sub is const.
      named.Name = subKey;
      addValues(named);
    }
  }
}

// Starts from an empty Report, so calling it again replaces the old text. The sections are
// appended in a fixed order, and data that cannot be read leaves out lines or gives a fallback
// text without ending the report.
void TKSupportReport::BuildReport()
{
  Report.clear();
  const TKSupportLocaleInfo locale = FSource.Locale();
  const QString kB = QStringLiteral(" kB");

  // 1. General information
  Report << LangText(SSupportGeneralHeading);
  const QString program = FSource.ProgramFileName();
  Report << QStringLiteral("  Application = ") + program;
  Report << QStringLiteral("    File version = ") + FSource.FileVersion(program);
  Report << QStringLiteral("    Product version = ") + FSource.ProductVersion(program);
  Report << QStringLiteral("  Filename = ") + FSource.InputFileName();
  // Read once, so that date and time belong to the same moment even around midnight.
  const QDateTime now = FSource.Now();
  Report << QStringLiteral("  Date: ") + now.toString(locale.ShortDateFormat);
  Report << QStringLiteral("  Time: ") + now.toString(locale.LongTimeFormat);
  Report << QString();

  // 2. Company data
  const TKSupportCompanyInfo company = FSource.CompanyData();
  Report << LangText(SSupportCompanyHeading);
  Report << QStringLiteral("  Company:     ") + company.Name1;
  // The second name line appears only when it holds more than blanks.
  if (!TrimText(company.Name2).isEmpty())
    Report << QStringLiteral("               ") + company.Name2;
  Report << QStringLiteral("  Address:     ") + company.Address;
  Report << QStringLiteral("  Postal Code: ") + company.PostalCode;
  Report << QStringLiteral("  City:        ") + company.City;
  Report << QStringLiteral("  Phone:       ") + company.Phone;
  Report << QStringLiteral("  Fax:         ") + company.Fax;
  Report << QStringLiteral("  E-mail:      ") + company.Email;
  Report << QStringLiteral("  Logo:        ") + company.LogoFileName;
  if (!TrimText(company.LogoFileName).isEmpty())
  {
    qint64 size = 0;
    switch (FSource.LogoFile(company.LogoFileName, size))
    {
    case TKLogoFileState::Readable:
      // The size is signed and FormatThousands() takes an unsigned value: without the lower bound
      // of 0, a size of -1 would print as a number of twenty digits.
      Report << QStringLiteral("               Filesize = ") +
                  FormatThousands(quint64(std::max<qint64>(size, 0)), locale.ThousandsSeparator) +
                  QStringLiteral(" bytes");
      break;
    case TKLogoFileState::Unreadable:
      Report << LangText(SSupportLogoUnreadable);
      break;
    case TKLogoFileState::Missing:
      Report << LangText(SSupportLogoMissing);
      break;
    }
  }
  Report << QString();

  // 3. Current project data
  Report << LangText(SSupportProjectHeading) << QString();

  // 4. The machine and its memory
  Report << LangText(SSupportWindowsHeading);
  Report << QStringLiteral("  Computer name = ") + FSource.ComputerName();
  const TKSupportMemoryInfo memory = FSource.Memory();
  // Memory is given in bytes and shown in units of 1024: 17179869184 bytes become 16777216 and,
  // with a comma as separator, "16,777,216 kB".
  Report << QStringLiteral("  Total physical memory            = ") +
              FormatThousands(memory.TotalPhysical / 1024, locale.ThousandsSeparator) + kB;
  Report << QStringLiteral("  Total physical free memory       = ") +
              FormatThousands(memory.AvailablePhysical / 1024, locale.ThousandsSeparator) + kB;
  Report << QStringLiteral("  Total memory (including virtual) = ") +
              FormatThousands(memory.TotalWithSwap / 1024, locale.ThousandsSeparator) + kB;
  Report << QStringLiteral("  Free memory (including virtual)  = ") +
              FormatThousands(memory.AvailableWithSwap / 1024, locale.ThousandsSeparator) + kB;

  // 5. The operating system and its folders
  if (const std::optional<TKSupportOSInfo> os = FSource.OperatingSystem())
  {
    // When no system data is available, the folders and disk sizes in this block are left out as
    // well; the locale lines follow in either case.
    Report << QStringLiteral("  ") + os->Name + (os->Is64Bit ? QStringLiteral(" 64-bits") : QStringLiteral(" 32-bits"));
    Report << QStringLiteral("    Linux kernel");
    Report << QStringLiteral("    Version ") + KernelMajorMinor(os->KernelVersion);
    Report << QStringLiteral("    Build = ") + os->KernelVersion + u' ';
    Report << QStringLiteral("  Windows directory = ") + FSource.MachineSettingsFolder();
    Report << QStringLiteral("  System directory = ") + FSource.SystemLibraryFolder();
    const QString current = FSource.CurrentFolder();
    Report << QStringLiteral("  Current directory = ") + current;
    AddDiskLines(current);
    const QString temp = FSource.TempFolder();
    Report << QStringLiteral("  Temp directory = ") + temp;
    AddDiskLines(temp);
  }
  else
    Report << LangText(SSupportNoSystemInfo);

  // 6. Locale
  Report << QStringLiteral("  Thousands separator = ") + locale.ThousandsSeparator;
  Report << QStringLiteral("  Decimal separator = ") + locale.DecimalSeparator;
  Report << QStringLiteral("  Date separator = ") + locale.DateSeparator;
  Report << QStringLiteral("  Short date format = ") + locale.ShortDateFormat;
  Report << QStringLiteral("  Long date format = ") + locale.LongDateFormat;
  Report << QStringLiteral("  Short time format = ") + locale.ShortTimeFormat;
  Report << QStringLiteral("  Long time format = ") + locale.LongTimeFormat;
  Report << QString();

  // 7. Display
  const TKSupportDisplayInfo display = FSource.Display();
  Report << LangText(SSupportDisplayHeading);
  Report << QStringLiteral("  Horizontal resolution = ") + QString::number(display.Width);
  Report << QStringLiteral("  Vertical resolution =  ") + QString::number(display.Height);
  Report << QStringLiteral("  Bits per pixel = ") + QString::number(display.BitsPerPixel);
  Report << QStringLiteral("  Pixels per inch X = ") + QString::number(display.DpiX);
  Report << QStringLiteral("  Pixels per inch Y = ") + QString::number(display.DpiY);
  Report << LangText(SSupportTypicalDpi);
  Report << QString();

  // 8. Printer
  Report << LangText(SSupportPrinterHeading);
  if (const std::optional<TKSupportPrinterInfo> printer = FSource.Printer())
  {
    const TKSupportPrinterInfo& p = *printer;
    Report << QStringLiteral("  Default printer: ") + p.Name;
    Report << QString::asprintf("    Pixels per inch X = %d", p.DpiX);
    Report << QString::asprintf("    Pixels per inch Y = %d", p.DpiY);
    // Heights and the top offset are converted with DpiY, widths and the left offset with DpiX.
    // Mixing them would give wrong millimetres on a printer with, say, 600 by 1200 dpi.
    Report << LineWithPixelsAndMm("    Physical height paper   = %d pixels, %d mm", p.PaperHeight, p.DpiY);
    Report << LineWithPixelsAndMm("    Physical width paper    = %d pixels, %d mm", p.PaperWidth, p.DpiX);
    Report << LineWithPixelsAndMm("    Printable area height   = %d pixels, %d mm", p.PrintableHeight, p.DpiY);
    Report << LineWithPixelsAndMm("    Printable area width    = %d pixels, %d mm", p.PrintableWidth, p.DpiX);
    Report << LineWithPixelsAndMm("    Nonprintable space left = %d pixels, %d mm", p.OffsetLeft, p.DpiX);
    Report << LineWithPixelsAndMm("    Nonprintable space top  = %d pixels, %d mm", p.OffsetTop, p.DpiY);
    Report << QString::asprintf("    Bits per pixel = %d", p.BitsPerPixel);
    Report << QStringLiteral("    Planes = 1");
    Report << LangText(SSupportPrinterCapabilities);
    Report << LangText(SSupportCapBitBlt) << LangText(SSupportCapLargeBitmaps) << LangText(SSupportCapDIBits)
           << LangText(SSupportCapDIBitsToDevice);
    // The four capabilities above are listed for every printer, these three only when the engine
    // can transform pictures.
    if (p.TransformsPixmaps)
      Report << LangText(SSupportCapScaling) << LangText(SSupportCapStretchBlt) << LangText(SSupportCapStretchDIBits);
    Report << LangText(SSupportAvailablePrinters);
    for (const QString& name : FSource.PrinterNames())
      Report << QStringLiteral("    ") + name;
  }
  else
    Report << LangText(SSupportNoPrinters);
  Report << QString();

  // 9., 10. File versions
  Report << LangText(SSupportProgramFilesHeading);
  AddFileVersions(ProgramFiles);
  Report << LangText(SSupportSystemFilesHeading);
  AddFileVersions(SystemFiles);

  // 11. Network adapter addresses
  const QStringList addresses = FSource.MacAddresses();
  // No address at all also takes the singular heading, with no lines below it.
  Report << LangText(addresses.size() < 2 ? SSupportMacAddressHeading : SSupportMacAddressesHeading);
  for (const QString& address : addresses)
    Report << QStringLiteral("  ") + address;
  Report << QString();

  // 12. The company data file
  QString companyFile;
  QStringList companyLines;
  // The name and lines are used only on success; otherwise the section is left out, heading
  // included.
  if (FSource.CompanyDataFile(companyFile, companyLines))
  {
    Report << u'[' + companyFile + u']';
    for (const QString& line : companyLines)
      Report << QStringLiteral("  ") + line;
    Report << QString();
  }

  // 13. Machine settings
  Report << LangText(SSupportRegistryHeading);
  AddRegistryDump(QStringLiteral("Software\\Varnholt\\"));
  Report << QString();

  // 14. Program settings
  Report << LangText(SSupportProgramSettingsHeading);
  QStringList settings;
  FSource.ProgramSettings(settings, QStringLiteral("  "));
  // Iterates by reference because a secret line is rewritten in place before the list is added to
  // the report.
  for (QString& line : settings)
  {
    // The first " = " separates name and value, so a value may itself contain one. "  DbPassword =
    // abc" becomes "  DbPassword = (hidden)"; the indent in front does not disturb the test of the
    // name.
    const qsizetype equals = line.indexOf(QLatin1String(" = "));
    if (equals > 0 && IsSecretSettingName(line.left(equals)))
      line = line.left(equals) + QStringLiteral(" = (hidden)");
  }
  // No end line is added here: SavedLines() appends one, and the request text of a mail brings its
  // own.
  Report << settings;
}

QString TKSupportReport::ProductAndVersion()
{
  // When no global version info is set, the reference binds to a default-constructed object, whose
  // lifetime is thereby extended to the end of the function.
  const TKVersionInfo& info = HasGlobalVersionInfo() ? GlobalVersionInfo() : TKVersionInfo();
  return info.GetProductName() + u' ' + info.GetMajorMinorText();
}

// An empty description leaves out its heading too, so the result is then three lines: request
// heading, blank line and end line.
QStringList TKSupportReport::BuildRequestText(const QString& problemDescription)
{
  QStringList lines;
  lines << LangText(SSupportRequestHeading).arg(ProductAndVersion()) << QString();
  if (!problemDescription.isEmpty())
    lines << LangText(SSupportProblemHeading) << DescriptionLines(problemDescription) << QString();
  lines << LangText(SSupportEndOfReport);
  return lines;
}

QStringList TKSupportReport::SavedLines(const QString& problemDescription) const
{
  // Works on a copy, so saving twice does not pile up descriptions and end lines in Report.
  QStringList lines = Report;
  if (!problemDescription.isEmpty())
    lines << LangText(SSupportProblemHeading) << DescriptionLines(problemDescription);
  lines << LangText(SSupportEndOfReport);
  return lines;
}

// Gives a bare name without folder or extension, such as "Lithova 1.0 Support".
QString TKSupportReport::SaveFileName()
{
  return ProductAndVersion() + QStringLiteral(" Support");
}

QUrl TKSupportReport::MailUrl(const QString& address, const QString& problemDescription) const
{
  QString body;
  // The request text with the user's description comes first and the system report after it. Each
  // line, the last one included, ends in CR LF, which the encoding below turns into "%0D%0A".
  for (const QStringList& part : {BuildRequestText(problemDescription), Report})
    for (const QString& line : part)
      body += line + QStringLiteral("\r\n");
  const QString subject = LangText(SSupportMailSubject) + ProductAndVersion();

  // Each field is encoded whole, so '&', '#', '%', '?' or '=' in it can neither end it nor
  // add another field.
  auto encoded = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("subject"), encoded(subject));
  query.addQueryItem(QStringLiteral("body"), encoded(body));
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(address);
  url.setQuery(query);
  return url;
}
