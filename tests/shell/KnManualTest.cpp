/*
 * Tests how the manual and the verification report are found on disk and handed to the desktop.
 * The tests create empty files below a temporary folder and write paths into a test registry, then
 * ask TKManual or TKVerificationReport for the file. Opening goes through a test launcher that
 * records what it was given, and error messages go to a scripted responder, so neither a viewer
 * nor a message box appears. The last two tests cover the global objects: their creation and
 * release by the shell's start-up sequence, and their use by a dialog's help button.
 */
#include "KnDialog.h"
#include "KnManual.h"
#include "KnMessageDlg.h"
#include "KnRegistryTestScope.h"
#include "KnShellStartup.h"
#include "KnStartup.h"
#include "KnTestLauncher.h"
#include "KnVerificationReport.h"
#include "KnWidgetTestUtils.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Value names below this key are the product followed by the kind of document, such as "Lithova
// Manual" or "Lithova Verification-Report".
const QString PathKey = QStringLiteral("Software\\Varnholt\\Path");

class KnManualTest : public testing::Test
{
protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
  // registry or folder.
  void SetUp() override { ASSERT_TRUE(FRegistry.IsValid() && FProgram.isValid()); }

  QString Program() const { return FProgram.path(); }
  // Makes an empty file, parent folders included, because QFile::open does not create them. A
  // failed open is only an EXPECT: gtest's ASSERT macros need a function that returns void.
  QString Touch(const QString& relative) const
  {
    const QString fileName = FProgram.filePath(relative);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return fileName;
  }
  static void SetMachineValue(const QString& name, const QString& value)
  {
    TKTestRegistryScope::SetValue(TKRegistryRoot::LocalMachine, PathKey, name, value);
  }

  TKTestRegistryScope FRegistry;
  QTemporaryDir FProgram;
};
} // namespace

TEST_F(KnManualTest, SearchMaskStandsForBlanksAndHyphens)
{
  // Each blank or hyphen becomes a star, so one mask also fits file names that use another
  // separator there.
  EXPECT_EQ(TKManual::MakeSearchMask(QStringLiteral("Soil Base-Pro")), QStringLiteral("Soil*Base*Pro"));
  EXPECT_EQ(TKManual::MakeSearchMask(QStringLiteral("Lithova")), QStringLiteral("Lithova"));
}

TEST_F(KnManualTest, LookupTakesTheFirstHitInOrder)
{
  struct Case
  {
    const char* name;
    QStringList files;       // below the program folder
    // Filled in per case, as the temporary folder's path is not known when the table is built.
    QString registryValue;   // %P stands for the program folder
    const char* product;
    const char* expected;    // below the program folder; empty: none
  };
  // Handbook.pdf does not have the product's name in it, so in the "moved file" rows only the last
  // part of the stale registry path can lead to it, whichever separator that path uses. "a folder
  // is no file" creates readme.txt just so that Manual exists as a folder.
  const Case cases[] = {
    {"registry path", {"docs/Handbook.pdf"}, QStringLiteral("%P/docs/Handbook.pdf"), "Lithova", "docs/Handbook.pdf"},
    {"moved file", {"Handbook.pdf"}, QStringLiteral("C:\\Program Files\\Varnholt\\Handbook.pdf"), "Lithova", "Handbook.pdf"},
    {"moved file, slashes", {"Handbook.pdf"}, QStringLiteral("/opt/old/Handbook.pdf"), "Lithova", "Handbook.pdf"},
    {"pattern", {"Lithova-Manual-EN.pdf"}, QString(), "Lithova", "Lithova-Manual-EN.pdf"},
    {"Manual folder", {"Manual/Lithova-Manual.pdf"}, QString(), "Lithova", "Manual/Lithova-Manual.pdf"},
    {"program folder first", {"Manual/Lithova-Manual.pdf", "Lithova-Manual.pdf"}, QString(), "Lithova", "Lithova-Manual.pdf"},
    {"name order", {"Lithova-Manual-B.pdf", "Lithova-Manual-A.pdf"}, QString(), "Lithova", "Lithova-Manual-A.pdf"},
    {"blank and hyphen", {"Soil_Base-Pro-Manual.pdf"}, QString(), "Soil Base-Pro", "Soil_Base-Pro-Manual.pdf"},
    {"letter case exact", {"lithova-manual.pdf"}, QString(), "Lithova", ""},
    {"empty value is no file", {}, QString(), "Lithova", ""},
    {"a folder is no file", {"Manual/readme.txt"}, QStringLiteral("%P/Manual"), "Lithova", ""},
  };
  for (const Case& c : cases)
  {
    // A new folder for each case, so that files of an earlier row cannot be found.
    QTemporaryDir program;
    for (const QString& file : c.files)
    {
      const QString fileName = program.filePath(file);
      QDir().mkpath(QFileInfo(fileName).absolutePath());
      QFile f(fileName);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString value = c.registryValue;
    value.replace(QStringLiteral("%P"), program.path());
    // Written even when empty: the registry lasts for the whole test, and this replaces the path
    // left by the row before.
    SetMachineValue(QLatin1String(c.product) + QStringLiteral(" Manual"), value);
    const TKManual manual(program.path());
    // An empty expectation must stay an empty string; with the folder put in front, it would name
    // the program folder instead of no file.
    const QString expected = *c.expected ? program.path() + u'/' + QLatin1String(c.expected) : QString();
    EXPECT_EQ(QDir::cleanPath(manual.GetFileName(QLatin1String(c.product))), QDir::cleanPath(expected)) << c.name;
  }
}

TEST_F(KnManualTest, VerificationReportHasItsOwnValueAndPattern)
{
  // A decoy: it lies in the program folder itself, yet the report lookup must pass it over for the
  // file in Manual.
  Touch(QStringLiteral("Lithova-Manual.pdf"));
  const QString report = Touch(QStringLiteral("Manual/Lithova-Verification-Report-2.pdf"));
  const TKVerificationReport verification(Program());
  EXPECT_EQ(QDir::cleanPath(verification.GetFileName(QStringLiteral("Lithova"))), QDir::cleanPath(report));
  const QString named = Touch(QStringLiteral("elsewhere/Checks.pdf"));
  // The value is set after the object was made and has already answered once, so the lookup has to
  // read the registry again on each call. Checks.pdf also shows that a registered file may have
  // any name and folder.
  SetMachineValue(QStringLiteral("Lithova Verification-Report"), named);
  EXPECT_EQ(verification.GetFileName(QStringLiteral("Lithova")), named);
}

TEST_F(KnManualTest, OpeningHandsTheFileToTheDesktopOrSaysWhyNot)
{
  // Open is given no product, so the application name has to match the start of the file's name.
  QCoreApplication::setApplicationName(QStringLiteral("Lithova"));
  const QString file = Touch(QStringLiteral("Lithova-Manual.pdf"));
  TKTestLauncherScope launcher;
  TKScriptedResponder responder;
  // Declared after the responder and so destroyed before it; the responder is still alive when the
  // guard lets go of it.
  TKMessageResponderGuard guard(&responder);
  const TKManual manual(Program());

  manual.Open(nullptr);
  ASSERT_EQ(launcher.Launcher().Opened.size(), 1);
  EXPECT_EQ(launcher.Launcher().Opened[0].toLocalFile(), file);
  EXPECT_TRUE(responder.Requests().empty());
  // Null means that no override cursor is left on the application's stack, so Open has undone any
  // wait cursor it set.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // The desktop refuses: with a PDF reader the file failed, without one the reader is missing.
  launcher.Launcher().Answer = false;
  struct Case
  {
    const char* reader;
    const char* message;
  };
  const Case cases[] = {{"okular.desktop", "Failed to open manual"},
                        {"", "Acrobat Reader was not installed on this system."}};
  for (const Case& c : cases)
  {
    launcher.Launcher().PdfApplication = QLatin1String(c.reader);
    manual.Open(nullptr);
    // Requests pile up over the cases, hence back() for the latest; the assertion keeps back()
    // from being called on an empty list.
    ASSERT_FALSE(responder.Requests().empty());
    EXPECT_EQ(responder.Requests().back().Msg, QLatin1String(c.message));
    EXPECT_EQ(responder.Requests().back().DlgType, TKMsgDlgType::Error);
    EXPECT_EQ(responder.Requests().back().Buttons, TKMsgButtons(TKMsgButton::OK));
  }
  const TKVerificationReport verification(Program());
  launcher.Launcher().PdfApplication = QStringLiteral("okular.desktop");
  verification.Open(nullptr);
  EXPECT_EQ(responder.Requests().back().Msg, QStringLiteral("Failed to open verification report"));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(KnManualTest, ShellStartUpCreatesAndFreesBothDocuments)
{
  {
    // The inner block ends the sequence's life, and its destructor is what frees the two globals
    // checked below.
    TKStartupSequence sequence;
    AddShellStartup(sequence);
    sequence.Initialize();
    EXPECT_TRUE(HasGlobalManual());
    EXPECT_TRUE(HasGlobalVerificationReport());
    EXPECT_EQ(GlobalManual().ProgramFolder(), QCoreApplication::applicationDirPath());
  }
  EXPECT_FALSE(HasGlobalManual());
  EXPECT_FALSE(HasGlobalVerificationReport());
}

TEST_F(KnManualTest, DialogHelpButtonOpensTheManualWithoutAHelpFile)
{
  QCoreApplication::setApplicationName(QStringLiteral("Lithova"));
  TKTestLauncherScope launcher;
  for (const bool withManual : {true, false})
  {
    QTemporaryDir program;
    if (withManual)
    {
      QFile file(program.filePath(QStringLiteral("Lithova-Manual.pdf")));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The manual must exist before the dialog is made and shown, since the button's state depends
    // on whether a file is found.
    CreateGlobalManual(program.path());
    std::unique_ptr<TKDialog> dlg(TKForm::CreateForm<TKDialog>());
    dlg->show();
    EXPECT_EQ(dlg->HelpButton()->isEnabled(), withManual);
    // The launcher outlives each pass, so its list is emptied before the click is counted.
    launcher.Launcher().Opened.clear();
    if (withManual)
    {
      dlg->HelpButton()->click();
      ASSERT_EQ(launcher.Launcher().Opened.size(), 1);
      EXPECT_TRUE(launcher.Launcher().Opened[0].toLocalFile().endsWith(QStringLiteral("Lithova-Manual.pdf")));
    }
    // Frees the global before the next pass creates another. The dialog is destroyed only at the
    // end of the pass, so its destructor runs without a global manual.
    FreeGlobalManual();
  }
}
