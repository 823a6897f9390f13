/*
 * Drives the report options dialog without a user: a fixture binds it to a settings object, and
 * each test passes a step that works the controls while the dialog is open. The tests then compare
 * the settings after OK or Cancel. Edits stay in the dialog until OK stores them, and the page
 * text edit switches between the default text and the user's own text with the check box.
 */
#include "KnModalRunner.h"
#include "KnReportOptionsDlg.h"
#include "KnReportParameters.h"
#include "KnReportSettings.h"
#include "KnWidgetTestUtils.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "NumEdit.h"

namespace
{
// The report catalogue for the numeric edit, a dialog on Settings and a way to run it.
class ReportOptionsDlg : public testing::Test
{
protected:
  // The parameter catalogue has to exist before the dialog is created, since the numeric edit
  // takes its limits from it. The dialog is bound to Settings by address, so changes made here or
  // in a test after binding still show when it opens.
  ReportOptionsDlg()
  {
    CreateGlobalReportParameters();
    Dialog.reset(TKForm::CreateForm<TKReportOptionsDlg>());
    Dialog->SetReportSettings(&Settings);
    Settings.PageText = QStringLiteral("Folio");
  }
  // Destroys the dialog by hand, because members are only destroyed after this body and the dialog
  // would then outlive the catalogue.
  ~ReportOptionsDlg() override
  {
    Dialog.reset();
    FreeGlobalReportParameters();
  }

  // The guard puts the scripted runner in place for this one call, and the result is that of
  // ShowModal. Capturing step by reference is enough because the call returns before step goes out
  // of scope.
  int Run(std::function<void()> step)
  {
    TKScriptedModalRunner runner;
    const TKModalRunnerGuard guard(&runner);
    runner.AddStep([&](QDialog&) { step(); });
    return Dialog->ShowModal();
  }

  TKTestLanguageScope English;
  TKReportSettings Settings;
  std::unique_ptr<TKReportOptionsDlg> Dialog;
};
} // namespace

// Settings holds Folio from the fixture, yet the disabled edit shows the default text until the
// box is ticked. The click then brings up Folio.
TEST_F(ReportOptionsDlg, ShowsTheSettingsWithTheDefaultPageTextWhenNotUserDefined)
{
  Settings.StartPageNumber = 12;
  Settings.IsShowDate = false;
  Run([&] {
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Report Options"));
    EXPECT_EQ(Dialog->StartPageNumberLabel()->text(), QStringLiteral("Page start number"));
    EXPECT_EQ(Dialog->PageTextGroupBox()->title(), QStringLiteral("Page text in footer"));
    EXPECT_EQ(Dialog->PageTextLabel()->text(), QStringLiteral("Text"));
    EXPECT_EQ(Dialog->IsPageTextUserDefinedCheckBox()->text(), QStringLiteral("User defined"));
    EXPECT_EQ(Dialog->IsShowDateCheckBox()->text(), QStringLiteral("Show date"));
    EXPECT_EQ(Dialog->StartPageNumEdit()->text(), QStringLiteral("12"));
    EXPECT_EQ(Dialog->StartPageNumEdit()->MinValue(), 0);
    EXPECT_EQ(Dialog->PageTextEdit()->maxLength(), 30);
    EXPECT_FALSE(Dialog->IsPageTextUserDefinedCheckBox()->isChecked());
    EXPECT_FALSE(Dialog->IsShowDateCheckBox()->isChecked());
    EXPECT_FALSE(Dialog->PageTextEdit()->isEnabled());
    EXPECT_FALSE(Dialog->PageTextLabel()->isEnabled());
    EXPECT_EQ(Dialog->PageTextEdit()->text(), DefaultReportPageText());

    Dialog->IsPageTextUserDefinedCheckBox()->click();
    EXPECT_TRUE(Dialog->PageTextEdit()->isEnabled());
    EXPECT_TRUE(Dialog->PageTextLabel()->isEnabled());
    EXPECT_EQ(Dialog->PageTextEdit()->text(), QStringLiteral("Folio"));
  });
}

// The default text on display is not written back on OK, so the user's own text is there again
// when the box is ticked later.
TEST_F(ReportOptionsDlg, UntickingUserDefinedAndOkKeepsTheStoredPageText)
{
  Settings.IsUserDefinedPageText = true;
  const int result = Run([&] {
    EXPECT_EQ(Dialog->PageTextEdit()->text(), QStringLiteral("Folio"));
    Dialog->IsPageTextUserDefinedCheckBox()->click();
    EXPECT_EQ(Dialog->PageTextEdit()->text(), DefaultReportPageText());
    Dialog->OkButton()->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_FALSE(Settings.IsUserDefinedPageText);
  EXPECT_EQ(Settings.PageText, QStringLiteral("Folio"));
}

// The date box starts ticked, so one click clears it. Blatt exists only in the edit at that moment
// and would be lost if that click refilled the edit from the settings.
TEST_F(ReportOptionsDlg, OkStoresTheUserDefinedTextAndTheDateAndClickingShowDateKeepsTheTypedText)
{
  Run([&] {
    Dialog->IsPageTextUserDefinedCheckBox()->click();
    Dialog->PageTextEdit()->setText(QStringLiteral("Blatt"));
    Dialog->IsShowDateCheckBox()->click();
    EXPECT_EQ(Dialog->PageTextEdit()->text(), QStringLiteral("Blatt"));
    Dialog->OkButton()->click();
  });
  EXPECT_TRUE(Settings.IsUserDefinedPageText);
  EXPECT_EQ(Settings.PageText, QStringLiteral("Blatt"));
  EXPECT_FALSE(Settings.IsShowDate);
}

// Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14. The last row is the largest
// 32-bit integer, which must come through unchanged.
TEST_F(ReportOptionsDlg, TheStartPageNumberIsRoundedToTheNearestInteger)
{
  const struct
  {
    double Value;
    int Stored;
  } cases[] = {{12.6, 13}, {12.4, 12}, {12.5, 12}, {13.5, 14}, {0, 0}, {2147483647, 2147483647}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.Value);
    Run([&] {
      Dialog->StartPageNumEdit()->SetValue(c.Value);
      Dialog->OkButton()->click();
    });
    EXPECT_EQ(Settings.StartPageNumber, c.Stored);
  }
}

TEST_F(ReportOptionsDlg, ATypedStartPageNumberIsStored)
{
  Run([&] {
    TNumEdit* edit = Dialog->StartPageNumEdit();
    edit->setFocus();
    // Selecting the text makes the first key replace the number shown; otherwise the digits would
    // be added to it.
    edit->selectAll();
    SendKeyForTest(edit, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
    SendKeyForTest(edit, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    Dialog->OkButton()->click();
  });
  EXPECT_EQ(Settings.StartPageNumber, 42);
}

TEST_F(ReportOptionsDlg, CancelChangesNothing)
{
  Settings.StartPageNumber = 3;
  const int result = Run([&] {
    Dialog->StartPageNumEdit()->SetValue(9);
    Dialog->IsPageTextUserDefinedCheckBox()->click();
    Dialog->PageTextEdit()->setText(QStringLiteral("Blatt"));
    Dialog->CancelButton()->click();
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(Settings.StartPageNumber, 3);
  EXPECT_FALSE(Settings.IsUserDefinedPageText);
  EXPECT_EQ(Settings.PageText, QStringLiteral("Folio"));
}
