// The support report, request text, saved lines and mail address, built from a fake machine.

#include "KnDllUtils.h"
#include "KnRegistryTestScope.h"
#include "KnSMapi.h"
#include "KnSupportReport.h"
#include "KnSupportTestSource.h"
#include "KnTestUtils.h"

#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace
{
// The whole report expected from an unchanged TFakeSystemInfo and the two file names set in
// BuiltReport. It is compared as one list, so the order of sections, blank lines and trailing
// spaces all count; a changed default in the fake machine or a new report line must be matched
// here.
QStringList GoldenReport()
{
  // Numbers use the separator from the fake's Locale(): the logo size 1234567 becomes 1.234.567.
  // The registry part has no line for the sub-key "Gone", because the fake names it in the list of
  // sub-keys but has no key to return for it.
  return {
    "[General information ---------------------------------------------]",
    "  Application = /opt/lithova/bin/lithova",
    "    File version = 1.0.0.0",
    "    Product version = 1.0.0.0",
    "  Filename = /home/ann/dike.mdb",
    "  Date: 17-12-2026",
    "  Time: 09:05:07",
    "",
    "[Company data ----------------------------------------------------]",
    "  Company:     Soil & Co",
    "               Lab B",
    "  Address:     Dijk 1",
    "  Postal Code: 1234 AB",
    "  City:        Kleiveen",
    "  Phone:       015",
    "  Fax:         016",
    "  E-mail:      info@soil.example",
    "  Logo:        /logos/soil.png",
    "               Filesize = 1.234.567 bytes",
    "",
    "[Current project data --------------------------------------------]",
    "",
    "[Windows information ---------------------------------------------]",
    "  Computer name = lab-pc",
    "  Total physical memory            = 16.384 kB",
    "  Total physical free memory       = 8.192 kB",
    "  Total memory (including virtual) = 20.480 kB",
    "  Free memory (including virtual)  = 10.240 kB",
    "  Debian GNU/Linux 12 (bookworm) 64-bits",
    "    Linux kernel",
    "    Version 6.1",
    "    Build = 6.1.0-18-amd64 ",
    "  Windows directory = /etc/xdg/Varnholt",
    "  System directory = /usr/lib/x86_64-linux-gnu",
    "  Current directory = /home/ann",
    "  Total diskspace of / = 100 MB",
    "  Free diskspace of / = 40 MB",
    "  Temp directory = /tmp",
    "  Total diskspace of / = 100 MB",
    "  Free diskspace of / = 40 MB",
    "  Thousands separator = .",
    "  Decimal separator = ,",
    "  Date separator = -",
    "  Short date format = dd-MM-yyyy",
    "  Long date format = dddd d MMMM yyyy",
    "  Short time format = HH:mm",
    "  Long time format = HH:mm:ss",
    "",
    "[Display information ---------------------------------------------]",
    "  Horizontal resolution = 1920",
    "  Vertical resolution =  1080",
    "  Bits per pixel = 24",
    "  Pixels per inch X = 96",
    "  Pixels per inch Y = 96",
    "  (Typical values: small fonts: 96, large fonts: 120.)",
    "",
    "[Printer information ---------------------------------------------]",
    "No printers installed",
    "",
    "[Program file versions -------------------------------------------]",
    "  lithova",
    "    File version = 1.0.0.0",
    "    Product version = 1.0.0.0",
    "",
    "[System fileversions -------------------------------------------]",
    "  /usr/lib/x86_64-linux-gnu/libQt6Core.so.6",
    "    File version = 6.4.2.0",
    "    Product version = 6.4.2.0",
    "",
    "[MAC address ---------------------------------------------------]",
    "  00-1A-2B-3C-4D-5E",
    "",
    "[Registry Strings ----------------------------------------------]",
    "  Software\\Varnholt\\",
    "    Owner Ann",
    "  Lithova",
    "    Path /opt/lithova",
    "",
    "[Program Settings ----------------------------------------------]",
    "  Language = 1",
  };
}

// Fills both file lists by hand instead of calling FillFileLists, so the version sections do not
// depend on the libraries of the machine that runs the test. Callers keep the source alive for as
// long as they use the returned report.
TKSupportReport BuiltReport(const TFakeSystemInfo& source)
{
  TKSupportReport report(source);
  report.ProgramFiles = {QStringLiteral("lithova")};
  report.SystemFiles = {QStringLiteral("/usr/lib/x86_64-linux-gnu/libQt6Core.so.6")};
  report.BuildReport();
  return report;
}

// The lines of Report from the first that begins with From up to (not including) the first
// after it that begins with To (an empty To: the first empty line).
QStringList Section(const QStringList& report, const QString& from, const QString& to)
{
  qsizetype start = 0;
  while (start < report.size() && !report[start].startsWith(from))
    ++start;
  // No line begins with From: an empty list comes back, which fails against a non-empty
  // expectation instead of reading past the end.
  if (start == report.size())
    return {};
  // The search for the end starts one line further, so the heading itself cannot end the section
  // even when it also begins with To. When To is not found, the section runs to the last line of
  // the report.
  qsizetype end = start + 1;
  // An empty To needs its own test: startsWith with an empty string is true for every line and
  // would cut the section down to its heading.
  while (end < report.size() && !(to.isEmpty() ? report[end].isEmpty() : report[end].startsWith(to)))
    ++end;
  return report.mid(start, end - start);
}
} // namespace

TEST(SupportReport, AFakeMachineGivesTheWholeReportLineByLine)
{
  // The expected lines are English, so the language scope is created before the report is built
  // and lives until the test ends.
  TKTestLanguageScope english;
  TFakeSystemInfo source;
  EXPECT_EQ(BuiltReport(source).Report, GoldenReport());
}

// One row of the table below: Change edits a fresh fake machine, and the slice of the report
// between From and To must then equal Expected. The line that matches From belongs to Expected;
// the one that matches To does not.
struct TKReportVariant
{
  const char* Name;
  // Gets the machine while it still has its default values, before the report is built from it.
  std::function<void(TFakeSystemInfo&)> Change;
  const char* From; // the section looked at
  const char* To;
  QStringList Expected;
};

// Each row departs from the golden machine in one respect and compares just the lines near it, so
// a failure points at one rule of the report.
TEST(SupportReport, VariantsOfTheMachineGiveTheirOwnLines)
{
  TKTestLanguageScope english;
  const QString printerHeading = QStringLiteral("[Printer information ---------------------------------------------]");
  // Missing data is reported in different ways. A Name2 of spaces drops its line, while an empty
  // logo name keeps the label. Unreadable disks drop their lines without a word, but an unreadable
  // system version gives a message and also leaves out the folder and disk lines, up to the locale
  // lines. Without network addresses the heading stays, followed by its blank line; two addresses
  // change the heading to the plural.
  const std::vector<TKReportVariant> variants = {
    {"unreadable logo", [](TFakeSystemInfo& s) { s.LogoState = TKLogoFileState::Unreadable; }, "  Logo:", "",
     {"  Logo:        /logos/soil.png", "     Could not open logo file"}},
    {"missing logo", [](TFakeSystemInfo& s) { s.LogoState = TKLogoFileState::Missing; }, "  Logo:", "",
     {"  Logo:        /logos/soil.png", "     Logo file not found"}},
    {"no logo name", [](TFakeSystemInfo& s) { s.Company.LogoFileName.clear(); }, "  Logo:", "",
     {"  Logo:        "}},
    {"blank Name2", [](TFakeSystemInfo& s) { s.Company.Name2 = QStringLiteral("  "); }, "  Company:", "  City",
     {"  Company:     Soil & Co", "  Address:     Dijk 1", "  Postal Code: 1234 AB"}},
    {"no project file", [](TFakeSystemInfo& s) { s.Input.clear(); }, "  Filename = ", "  Date", {"  Filename = "}},
    {"unreadable system version", [](TFakeSystemInfo& s) { s.OS.reset(); }, "  Free memory (including virtual)  = 10.240 kB",
     "  Decimal", {"  Free memory (including virtual)  = 10.240 kB", "Unable to read system info",
                   "  Thousands separator = ."}},
    {"32-bit system", [](TFakeSystemInfo& s) { s.OS->Is64Bit = false; }, "  Debian GNU/Linux 12 (bookworm) 32-bits",
     "    Linux", {"  Debian GNU/Linux 12 (bookworm) 32-bits"}},
    {"unreadable disks", [](TFakeSystemInfo& s) { s.DiskSizes.reset(); }, "  Current directory = /home/ann",
     "  Thousands", {"  Current directory = /home/ann", "  Temp directory = /tmp"}},
    {"no network address", [](TFakeSystemInfo& s) { s.Macs.clear(); }, "[MAC address ---------------------------------------------------]",
     "[Registry", {"[MAC address ---------------------------------------------------]", ""}},
    {"two network addresses", [](TFakeSystemInfo& s) { s.Macs << QStringLiteral("00-1A-2B-3C-4D-5F"); },
     "[MAC addresses -------------------------------------------------]", "[Registry",
     {"[MAC addresses -------------------------------------------------]", "  00-1A-2B-3C-4D-5E", "  00-1A-2B-3C-4D-5F", ""}},
    {"company data file", [](TFakeSystemInfo& s) { s.CompanyFileLines = QStringList{"[Company Data]", "Name1=Soil"}; },
     "[/common/CompanyData.set]", "[Registry", {"[/common/CompanyData.set]", "  [Company Data]", "  Name1=Soil", ""}},
    {"printer 600 x 300 dpi", [](TFakeSystemInfo& s) {
       // The two resolutions differ so that mixed-up axes show. Widths use 600 dpi: 4960 / 600 *
       // 25.4 gives 210 mm, and 4800 gives 203 mm. Heights use 300 dpi: 3508 / 300 * 25.4 gives
       // 297 mm, and 3400 gives 288 mm. The margins, 71 pixels across and 35 down, both round to 3
       // mm.
       s.PrinterInfo = TKSupportPrinterInfo{"Lab", 600, 300, 4960, 3508, 4800, 3400, 71, 35, 24, true};
       s.Printers = QStringList{"Lab", "Office"};
     }, printerHeading.toUtf8().constData(), "[Program",
     {printerHeading, "  Default printer: Lab", "    Pixels per inch X = 600", "    Pixels per inch Y = 300",
      "    Physical height paper   = 3508 pixels, 297 mm", "    Physical width paper    = 4960 pixels, 210 mm",
      "    Printable area height   = 3400 pixels, 288 mm", "    Printable area width    = 4800 pixels, 203 mm",
      "    Nonprintable space left = 71 pixels, 3 mm", "    Nonprintable space top  = 35 pixels, 3 mm",
      "    Bits per pixel = 24", "    Planes = 1", "    This printer driver has the following capabilities:",
      "      Supports BitBlt", "      Supports bitmaps larger than 64 KB",
      "      Supports SetDIBits and GetDIBits functions", "      Supports SetDIBitsToDevice function",
      "      Supports scaling", "      Supports StretchBlt", "      Supports StretchDIBits", "  Available printers:",
      "    Lab", "    Office", ""}},
    {"secrets in the settings", [](TFakeSystemInfo& s) {
       // A value with a secret name keeps its name and loses its text: "DatabasePassword geheim"
       // becomes "DatabasePassword (hidden)". User shows that ordinary values under the same key
       // are still printed.
       s.Keys[QStringLiteral("Software\\Varnholt\\")].Values = {{"DatabasePassword", "geheim"}, {"ISC_PWD", "x"},
                                                                {"Passwd", "y"}, {"User", "ann"}};
       // This secret ends up in the program settings, outside the registry section compared for
       // this row. The search through the whole report in the loop below covers it.
       s.Settings = QStringList{"  Password = secret", "  Language = 1"};
     }, "[Registry Strings ----------------------------------------------]", "[Program Settings -",
     {"[Registry Strings ----------------------------------------------]", "  Software\\Varnholt\\",
      "    DatabasePassword (hidden)", "    ISC_PWD (hidden)", "    Passwd (hidden)", "    User ann", "  Lithova",
      "    Path /opt/lithova", ""}},
  };
  for (const TKReportVariant& variant : variants)
  {
    // A new machine for every row, so that changes do not pile up from one variant to the next.
    TFakeSystemInfo source;
    variant.Change(source);
    const QStringList report = BuiltReport(source).Report;
    EXPECT_EQ(Section(report, QString::fromUtf8(variant.From), QString::fromUtf8(variant.To)), variant.Expected)
      << variant.Name;
    // The whole report is searched, not just the compared section, since a secret could leak
    // anywhere. The row with secrets is the one that puts these words in; for the other rows the
    // check holds by itself.
    EXPECT_FALSE(report.join(u'\n').contains(QLatin1String("geheim"))) << variant.Name;
    EXPECT_FALSE(report.join(u'\n').contains(QLatin1String("secret"))) << variant.Name;
  }
}

// Settings come as ready-made lines of the form "name = value", so here the text after the equals
// sign is replaced. Registry values have no equals sign and become "name (hidden)".
TEST(SupportReport, TheProgramSettingsHideASecretValue)
{
  TKTestLanguageScope english;
  TFakeSystemInfo source;
  source.Settings = QStringList{"  DatabasePassword = secret", "  Language = 1"};
  const QStringList report = BuiltReport(source).Report;
  // The program settings are the last section, so the last two lines of the report are the two
  // settings. A section added after them would break this slice.
  EXPECT_EQ(report.mid(report.size() - 2), (QStringList{"  DatabasePassword = (hidden)", "  Language = 1"}));
}

TEST(SupportReport, ThousandsAreGroupedWithTheLocalesSeparator)
{
  // Zero still gives one digit, not an empty text.
  EXPECT_EQ(TKSupportReport::FormatThousands(0, QStringLiteral(".")), QStringLiteral("0"));
  // Exactly three digits form one full group, and no separator may appear in front of it.
  EXPECT_EQ(TKSupportReport::FormatThousands(999, QStringLiteral(".")), QStringLiteral("999"));
  EXPECT_EQ(TKSupportReport::FormatThousands(1000, QStringLiteral(",")), QStringLiteral("1,000"));
  // Groups are counted from the right: 1234567 splits into 1, 234 and 567. The separator here is a
  // no-break space, which some locales use, so it need not be an ASCII character.
  EXPECT_EQ(TKSupportReport::FormatThousands(1234567, QStringLiteral("\u00a0")), QStringLiteral("1\u00a0234\u00a0567"));
}

TEST(SupportRequest, TheDescriptionSectionIsLeftOutWhenEmptyAndTheEndLineIsAlwaysThere)
{
  TKTestLanguageScope english;
  // The product and version are asked from the code under test, so a new version number does not
  // break the expected heading.
  const QString heading = QStringLiteral("Varnholt Systems Support Request for ") + TKSupportReport::ProductAndVersion();
  const QString end = QStringLiteral("[End of report -------------------------------------------------]");
  const QString problem = QStringLiteral("[Problem description -------------------------------------------]");
  // Without a description the problem heading goes too, which leaves the request heading, one
  // blank line and the end line.
  EXPECT_EQ(TKSupportReport::BuildRequestText(QString()), (QStringList{heading, "", end}));
  // CR LF counts as one line break, so no empty line appears between "It hangs" and "at start". A
  // blank line does separate the description from the end line.
  EXPECT_EQ(TKSupportReport::BuildRequestText(QStringLiteral("It hangs\r\nat start")),
            (QStringList{heading, "", problem, "It hangs", "at start", "", end}));

  TFakeSystemInfo source;
  const TKSupportReport report = BuiltReport(source);
  // The saved form puts the end line straight after the report, with no blank line in between and
  // no request heading.
  EXPECT_EQ(report.SavedLines(QString()), report.Report + QStringList{end});
  // Here the description follows the report, whereas the request text opens with it. A bare LF
  // splits lines as well.
  EXPECT_EQ(report.SavedLines(QStringLiteral("a\nb")), (report.Report + QStringList{problem, "a", "b", end}));
  // The proposed name has no extension.
  EXPECT_EQ(TKSupportReport::SaveFileName(), TKSupportReport::ProductAndVersion() + QStringLiteral(" Support"));
}

TEST(SupportMail, TheAddressDecodesToExactlyTheSubjectAndBodyWhateverTheDescriptionHolds)
{
  TKTestLanguageScope english;
  TFakeSystemInfo source;
  const TKSupportReport report = BuiltReport(source);
  // Holds characters that mean something in an address: & and = would start another field such as
  // cc, # would begin a fragment, and %41 would decode to A. To arrive unchanged, %41 has to
  // travel as %2541.
  const QString description = QStringLiteral("a&cc=x@evil.example#frag %41 100%?attach=/etc/passwd\r\n+=;line 2");
  const QUrl url = report.MailUrl(QStringLiteral("support@varnholt.example"), description);

  // The expected body is the request text followed by the report, each line closed with CR LF, the
  // last one too. The CR LF inside the description is split into lines first, so it is not
  // doubled.
  QString body;
  for (const QString& line : TKSupportReport::BuildRequestText(description) + report.Report)
    body += line + QStringLiteral("\r\n");
  EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
  EXPECT_EQ(url.path(), QStringLiteral("support@varnholt.example"));
  // An unescaped # would have moved the rest of the body into the fragment.
  EXPECT_TRUE(url.fragment().isEmpty());
  const QUrlQuery query(url);
  const auto items = query.queryItems(QUrl::FullyDecoded);
  // Exactly two fields: a raw & in the description would add a third. This is an ASSERT because
  // the lines below index both items.
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0].first, QStringLiteral("subject"));
  EXPECT_EQ(items[0].second, QStringLiteral("Supportrequest for ") + TKSupportReport::ProductAndVersion());
  EXPECT_EQ(items[1].first, QStringLiteral("body"));
  EXPECT_EQ(items[1].second, body);
  // The address as handed on still decodes the same.
  const QUrl reread(url.toString(QUrl::FullyEncoded), QUrl::StrictMode);
  // Strict mode does not repair faulty characters, so a badly encoded address would become invalid
  // here and lose its body.
  EXPECT_EQ(QUrlQuery(reread).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
  EXPECT_EQ(QUrlQuery(reread).queryItems().size(), 2);
}

TEST(SupportMail, TheMailObjectSaysThatNoMailServiceIsAvailable)
{
  // The query and the Send below must agree: when no service is available, sending has to throw
  // instead of quietly doing nothing.
  EXPECT_FALSE(MapiAvailable());
  TKEMail mail;
  mail.Recipient = QStringLiteral("support@varnholt.example");
  try
  {
    mail.Send();
    // Reached when Send returns normally, so a silent success fails the test. An exception of
    // another type is not caught here and fails it as well.
    FAIL() << "no error";
  }
  catch (const EMapiUnavailable& e)
  {
    EXPECT_EQ(e.Message(), QStringLiteral("MAPI services are not available on this system"));
    EXPECT_EQ(e.ClassName(), QStringLiteral("EMapiUnavailable"));
  }
}

TEST(SupportReport, SecretNamesAreFoundIgnoringAsciiCase)
{
  // The match ignores case and need not cover the whole name: DBPASSWORD counts, and so does
  // isc_pwd.
  for (const char* name : {"password", "DBPASSWORD", "Passwd", "isc_pwd"})
    EXPECT_TRUE(IsSecretSettingName(QString::fromLatin1(name))) << name;
  // Shorter forms such as Pass and PW are not taken as secret, so their values would be printed.
  for (const char* name : {"User", "Path", "Pass", "PW"})
    EXPECT_FALSE(IsSecretSettingName(QString::fromLatin1(name))) << name;
}

TEST(SupportSystemInfo, TheMachineKeyListsItsTextValuesAndOneLevelOfSubKeys)
{
  // The scope is created before the first value is set and lasts until the report has been built.
  TKTestRegistryScope registry;
  TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, "Software\\Varnholt", "Owner", "Ann");
  TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, "Software\\Varnholt\\Lithova", "Path", "/opt/lithova");
  // A key two levels below the machine key, there to show that the dump stops after one level.
  TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, "Software\\Varnholt\\Lithova\\Deep", "Level", "2");
  // The real source, not the fake one, so this covers how the registry is read as well as how it
  // is printed.
  TKLocalSystemInfo local;
  TKSupportReport report(local);
  report.BuildReport();
  // The section ends at its first blank line. A line for Deep would stand before that line, so the
  // exact comparison proves that it is missing.
  const QStringList dump = Section(report.Report, "[Registry Strings", "");
  EXPECT_EQ(dump, (QStringList{"[Registry Strings ----------------------------------------------]",
                               "  Software\\Varnholt\\", "    Owner Ann", "  Lithova", "    Path /opt/lithova"}));
}

TEST(SupportSystemInfo, ANative64BitBuildSaysSixtyFourBits)
{
  // A 32-bit build may run on a 64-bit system, so its word size says nothing certain about the
  // machine.
  if (QSysInfo::WordSize != 64)
    GTEST_SKIP() << "a 32-bit build";
  const std::optional<TKSupportOSInfo> os = TKLocalSystemInfo().OperatingSystem();
  // An ASSERT, because the next line reads through the optional.
  ASSERT_TRUE(os.has_value());
  EXPECT_TRUE(os->Is64Bit);
}

TEST(SupportSystemInfo, SystemLibrariesAreListedInTheLibraryFolderWithTheirRunTimeVersions)
{
  // Remembers whether this test makes the global versions, so that it frees just its own and
  // leaves an existing set to its owner.
  const bool created = !HasGlobalComponentVersions();
  if (created)
    CreateGlobalComponentVersions();
  RegisterSupportSystemLibraries();
  TKLocalSystemInfo local;
  TKSupportReport report(local);
  // Fills the lists without building a report; the libraries come from the registration above.
  report.FillFileLists({});
  const QString qtCore = DefaultSystemLibraryFolder() + QStringLiteral("/libQt6Core.so.6");
  EXPECT_TRUE(report.SystemFiles.contains(qtCore));
  // Compared by its beginning, because qVersion() gives three numbers and the file version may
  // carry a fourth, as in 6.4.2 and 6.4.2.0.
  EXPECT_TRUE(local.FileVersion(qtCore).startsWith(QString::fromLatin1(qVersion())));
  // Undone in reverse order: the libraries are unregistered while the global versions still exist.
  UnregisterSupportSystemLibraries();
  if (created)
    FreeGlobalComponentVersions();
}
