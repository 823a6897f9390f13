/*
 * Covers TKReportSettings as a plain object, in an ini file, with the registry, as a global made
 * by the shell start-up and when bound to a report. The ini tests share a fixture with a folder of
 * its own per test: they write a file, read it into FSettings or write FSettings back, and inspect
 * the result. The rules differ by value: on reading, some missing values get a fixed default while
 * others keep what the object holds. The list of deselected keys counts only while the whole
 * content is not selected.
 */
#include "KnGlobalConstants.h"
#include "KnIniFile.h"
#include "KnRegistryTestScope.h"
#include "KnFakeReport.h"
#include "KnReportParameters.h"
#include "KnReportSettings.h"
#include "KnShellStartup.h"
#include "KnStartup.h"
#include "KnTestUtils.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
const QString Report = QStringLiteral("Report");

// Each test gets a fresh instance, so neither the file nor the settings carry over from one test
// to the next.
class ReportSettingsIni : public testing::Test
{
protected:
  // Returns the file name so that writing can be nested in the call that reads the file.
  QString Write(const char* content)
  {
    WriteTestFile(FileName(), QByteArray(content));
    return FileName();
  }
  QString FileName() const { return FDir.filePath(QStringLiteral("project.set")); }
  // Parses the file on disk again at each call, so it shows what was really written, in the order
  // of the file.
  QStringList ReportKeys() const { return TKIniFile(FileName()).ReadSection(Report); }

  QTemporaryDir FDir;
  TKReportSettings FSettings;
};
} // namespace

TEST(ReportSettings, ANewObjectHoldsTheDefaultsAndTheOutputLanguagePageText)
{
  // OutputLanguage is a global, so it is put back straight after construction. The text remains
  // Seite afterwards, which shows that the language is looked up when the object is made and not
  // when PageText is read.
  const int saved = OutputLanguage;
  OutputLanguage = 2;
  TKReportSettings settings;
  OutputLanguage = saved;
  EXPECT_EQ(settings.PageText, QStringLiteral("Seite"));
  EXPECT_EQ(settings.PDFPictureQuality, 0);
  EXPECT_EQ(settings.PDFImageQuality, 100);
  EXPECT_EQ(settings.PDFImageResolution, 300);
  EXPECT_TRUE(settings.HasTOCPageNumbers);
  EXPECT_TRUE(settings.IsTotalContentSelected);
  EXPECT_EQ(settings.StartPageNumber, 1);
  EXPECT_FALSE(settings.IsUserDefinedPageText);
  EXPECT_TRUE(settings.IsShowDate);
  EXPECT_TRUE(settings.Deselection.isEmpty());
  // Compares addresses, because SelectionList returns a reference to one of the two lists. The
  // flag is consulted at each call, so setting it switches the list at once.
  EXPECT_EQ(&settings.SelectionList(), &settings.FirstSelectionList);
  settings.UseSecondSelectionList = true;
  EXPECT_EQ(&settings.SelectionList(), &settings.SecondSelectionList);
}

// Start number, page text and the user-defined flag survive Reset; the image quality and the two
// other flags changed here go back to their defaults.
TEST(ReportSettings, ResetRestoresTheDefaultsButKeepsNumberingAndPageText)
{
  TKReportSettings settings;
  settings.StartPageNumber = 7;
  settings.PageText = QStringLiteral("Blatt");
  settings.IsUserDefinedPageText = true;
  settings.PDFImageQuality = 5;
  settings.IsShowDate = false;
  settings.IsTotalContentSelected = false;
  settings.Reset();
  EXPECT_EQ(settings.StartPageNumber, 7);
  EXPECT_EQ(settings.PageText, QStringLiteral("Blatt"));
  EXPECT_TRUE(settings.IsUserDefinedPageText);
  EXPECT_EQ(settings.PDFImageQuality, 100);
  EXPECT_TRUE(settings.IsShowDate);
  EXPECT_TRUE(settings.IsTotalContentSelected);
}

// Shows both treatments of a missing key. The start number drops from 7 to 1 and the page text
// becomes the default, but the image quality stays at the 55 already held.
TEST_F(ReportSettingsIni, AMissingStartPageNumberReadsAsOneWhateverTheObjectHeld)
{
  FSettings.StartPageNumber = 7;
  FSettings.PDFImageQuality = 55;
  FSettings.ReadFromIniFile(Report, Write("[Report]\r\nIsShowDate=0\r\n"));
  EXPECT_EQ(FSettings.StartPageNumber, 1);
  EXPECT_EQ(FSettings.PDFImageQuality, 55);
  EXPECT_FALSE(FSettings.IsShowDate);
  EXPECT_EQ(FSettings.PageText, DefaultReportPageText());
}

// Keys are numbered with four digits from 0000. With 0001 absent the reading stops, so A is taken
// and C at 0002 is not. The selection list held before is emptied as well.
TEST_F(ReportSettingsIni, DeselectedKeysAreReadUpToTheFirstMissingIndex)
{
  FSettings.FirstSelectionList = QStringList{QStringLiteral("old")};
  FSettings.ReadFromIniFile(
    Report, Write("[Report]\r\nIsTotalContentSelected=0\r\nDeselection0000=A\r\nDeselection0002=C\r\n"));
  EXPECT_FALSE(FSettings.IsTotalContentSelected);
  EXPECT_EQ(FSettings.Deselection, QStringList{QStringLiteral("A")});
  EXPECT_TRUE(FSettings.FirstSelectionList.isEmpty());
}

// The whole-content flag overrules the listed keys: A is not read, and the old entry is removed
// too.
TEST_F(ReportSettingsIni, DeselectedKeysAreIgnoredWhileTheWholeContentIsSelected)
{
  FSettings.Deselection = QStringList{QStringLiteral("old")};
  FSettings.ReadFromIniFile(Report, Write("[Report]\r\nIsTotalContentSelected=1\r\nDeselection0000=A\r\n"));
  EXPECT_TRUE(FSettings.Deselection.isEmpty());
}

// The accepted range ends at 255. Too large, negative and non-numeric texts all leave the 9 in
// place, and no error is raised.
TEST_F(ReportSettingsIni, APictureQualityOutsideAByteKeepsTheCurrentValue)
{
  struct TCase
  {
    const char* Content;
    int Expected;
  };
  for (const TCase& c : {TCase{"[Report]\r\nPDFPictureQuality=300\r\n", 9},
                         TCase{"[Report]\r\nPDFPictureQuality=-1\r\n", 9},
                         TCase{"[Report]\r\nPDFPictureQuality=x\r\n", 9},
                         TCase{"[Report]\r\nPDFPictureQuality=255\r\n", 255}})
  {
    FSettings.PDFPictureQuality = 9;
    FSettings.ReadFromIniFile(Report, Write(c.Content));
    EXPECT_EQ(FSettings.PDFPictureQuality, c.Expected) << c.Content;
  }
}

// Writing updates the existing file: the Frame section survives, while Deselection0000 and
// Deselection0001 must go because the whole content is selected. Comparing the complete key list
// catches leftovers and also fixes the order.
TEST_F(ReportSettingsIni, WritingWithEverythingSelectedErasesOldDeselectionKeys)
{
  Write("[Frame]\r\nProjectId=P1\r\n[Report]\r\nIsTotalContentSelected=0\r\nDeselection0000=A\r\nDeselection0001=B\r\n");
  FSettings.WriteToIniFile(Report, FileName());
  const QStringList expected{QStringLiteral("PDFPictureQuality"),  QStringLiteral("PDFImageResolution"),
                             QStringLiteral("PDFImageQuality"),    QStringLiteral("HasTOCPageNumbers"),
                             QStringLiteral("IsTotalContentSelected"), QStringLiteral("StartPageNumber"),
                             QStringLiteral("PageText"),           QStringLiteral("IsUserDefinedPageText"),
                             QStringLiteral("IsShowDate")};
  EXPECT_EQ(ReportKeys(), expected);
  const TKIniFile ini(FileName());
  EXPECT_EQ(ini.ReadString(Report, QStringLiteral("IsTotalContentSelected"), QString()), QStringLiteral("1"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Frame"), QStringLiteral("ProjectId"), QString()), QStringLiteral("P1"));
}

// The values differ from the defaults, so one that was not stored would show up after reading. The
// whole-content flag must be off here, as the two deselected keys would otherwise not be kept. The
// spaces around Blatt have to survive the file too.
TEST_F(ReportSettingsIni, WrittenSettingsReadBackTheSame)
{
  FSettings.PDFPictureQuality = 200;
  FSettings.PDFImageResolution = 150;
  FSettings.PDFImageQuality = 80;
  FSettings.HasTOCPageNumbers = false;
  FSettings.IsTotalContentSelected = false;
  FSettings.StartPageNumber = 12;
  FSettings.PageText = QStringLiteral(" Blatt ");
  FSettings.IsUserDefinedPageText = true;
  FSettings.IsShowDate = false;
  FSettings.Deselection = QStringList{QStringLiteral("A"), QStringLiteral("B")};
  FSettings.WriteToIniFile(Report, FileName());
  EXPECT_TRUE(ReportKeys().contains(QStringLiteral("Deselection0001")));

  TKReportSettings read;
  read.ReadFromIniFile(Report, FileName());
  EXPECT_EQ(read.PDFPictureQuality, 200);
  EXPECT_EQ(read.PDFImageResolution, 150);
  EXPECT_EQ(read.PDFImageQuality, 80);
  EXPECT_FALSE(read.HasTOCPageNumbers);
  EXPECT_FALSE(read.IsTotalContentSelected);
  EXPECT_EQ(read.StartPageNumber, 12);
  EXPECT_EQ(read.PageText, QStringLiteral(" Blatt "));
  EXPECT_TRUE(read.IsUserDefinedPageText);
  EXPECT_FALSE(read.IsShowDate);
  EXPECT_EQ(read.Deselection, FSettings.Deselection);
}

// Loading from the main key, or from a subkey that was not saved, leaves the start number at 4. An
// empty name gives the Preferences key itself, without a trailing backslash.
TEST(ReportSettings, TheRegistryPairOnlyOpensOrCreatesThePreferencesKey)
{
  TKTestRegistryScope registry;
  TKReportSettings settings;
  settings.StartPageNumber = 4;
  settings.SaveToRegistry(QStringLiteral("Sub"));
  settings.LoadDefaultFromRegistry();
  settings.LoadFromRegistry(QStringLiteral("Missing"));
  EXPECT_EQ(settings.StartPageNumber, 4);
  EXPECT_TRUE(TKReportSettings::RegistryKey(QStringLiteral("Sub")).endsWith(QStringLiteral("\\Preferences\\Sub")));
  EXPECT_TRUE(TKReportSettings::RegistryKey(QString()).endsWith(QStringLiteral("\\Preferences")));
}

TEST(ReportSettings, TheShellStartUpCreatesAndFreesTheSettingsAndTheParameterCatalogue)
{
  TKTestRegistryScope registry;
  TKTestComponentTableScope components;
  {
    // The sequence releases the globals when this block ends, which is why the final checks stand
    // outside it. ASSERT is used for their presence because the lines after it would otherwise
    // call into objects that do not exist.
    TKStartupSequence startup;
    AddShellStartup(startup);
    startup.Initialize();
    ASSERT_TRUE(HasGlobalReportSettings());
    ASSERT_TRUE(HasGlobalReportParameters());
    const QString name = QStringLiteral("StartPageNumber");
    EXPECT_EQ(GlobalReportParameters().GetMinInt(name), 0);
    EXPECT_EQ(GlobalReportParameters().GetMaxText(name), QStringLiteral("2147483647"));
    EXPECT_EQ(GlobalReportParameters().GetDefaultInt(name), 1);
    EXPECT_EQ(GlobalReportParameters().GetWidth(name), 6);
    EXPECT_EQ(GlobalReportSettings().StartPageNumber, 1);
  }
  EXPECT_FALSE(HasGlobalReportSettings());
  EXPECT_FALSE(HasGlobalReportParameters());
}

namespace
{
} // namespace

// The report receives the address of the list chosen at the time of binding, not a copy. Binding
// null settings clears both pointers, and the last call checks that a null report is accepted.
TEST(ReportSettings, BindingGivesTheReportTheSettingsAndTheirChosenSelectionList)
{
  TKFakeReport report;
  TKReportSettings settings;
  settings.UseSecondSelectionList = true;
  BindReportSettings(&report, &settings);
  EXPECT_EQ(report.Settings, &settings);
  EXPECT_EQ(report.SelectionList, &settings.SecondSelectionList);
  BindReportSettings(&report, nullptr);
  EXPECT_EQ(report.Settings, nullptr);
  EXPECT_EQ(report.SelectionList, nullptr);
  BindReportSettings(nullptr, &settings);
}
