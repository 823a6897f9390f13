/*
 * Checks how the project properties dialog loads, limits and stores the fields of a project
 * settings object. The fixture creates the dialog on its own settings before a test fills them, so
 * the dialog has to read them when it is shown. Each test sets the starting values and calls Run,
 * whose step acts as the user while the dialog is open. Most then check what was written back,
 * which on Cancel is at most a filled-in date stamp.
 */
#include "KnModalRunner.h"
#include "KnProjectSettings.h"
#include "KnProjectSettingsPagedDlg.h"
#include "KnWidgetTestUtils.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace
{
class ProjectSettingsPagedDlg : public testing::Test
{
protected:
  ProjectSettingsPagedDlg() : Dialog(TKForm::CreateForm<TKProjectSettingsPagedDlg>(Settings)) {}

  // Shows the dialog through the modal runner; Step acts on it.
  int Run(std::function<void()> step)
  {
    // The runner and its guard last for this one call, and ShowModal returns only after the step
    // has run, so the step may safely capture the test's locals by reference.
    TKScriptedModalRunner runner;
    TKModalRunnerGuard guard(&runner);
    runner.AddStep([&](QDialog&) { step(); });
    return Dialog->ShowModal();
  }

  // The order of these members matters. The language scope is in place before the dialog is built,
  // and Settings is built before the dialog that uses it and destroyed after it.
  TKTestLanguageScope English;
  TKProjectSettings Settings;
  std::unique_ptr<TKProjectSettingsPagedDlg> Dialog;
  const QString Today = ShortDateText(QDate::currentDate());
};
} // namespace

TEST_F(ProjectSettingsPagedDlg, CancelStoresNothingButTheDateFilledInForAMissingStamp)
{
  Settings.UseCurrentDate = false;
  // With no stamp and the current date switched off, the dialog fills in today when it opens and
  // leaves the field editable.
  Settings.DateStamp.clear();
  Settings.Title1 = QStringLiteral("old");
  const int result = Run([&] {
    EXPECT_EQ(Dialog->DateStampEdit()->text(), Today);
    EXPECT_TRUE(Dialog->DateStampEdit()->isEnabled());
    Dialog->ProjectTitle1Edit()->setText(QStringLiteral("new"));
    Dialog->CancelButton()->click();
  });
  EXPECT_EQ(result, QDialog::Rejected);
  // The filled-in date is already in the settings in spite of Cancel, while the typed title is
  // dropped.
  EXPECT_EQ(Settings.DateStamp, Today);
  EXPECT_EQ(Settings.Title1, QStringLiteral("old"));
}

TEST_F(ProjectSettingsPagedDlg, OkStoresEveryField)
{
  Settings.UseCurrentDate = true;
  Settings.DateStamp = QStringLiteral("1-1-2020");
  const int result = Run([&] {
    EXPECT_FALSE(Dialog->DateStampEdit()->isEnabled());
    EXPECT_EQ(Dialog->DateStampEdit()->text(), Today);
    // While the box is ticked the field is disabled and shows today. Unticking brings back the
    // stored "1-1-2020", so showing today has not overwritten it.
    Dialog->DateUseCurrentCheckBox()->click();
    EXPECT_TRUE(Dialog->DateStampEdit()->isEnabled());
    EXPECT_EQ(Dialog->DateStampEdit()->text(), QStringLiteral("1-1-2020"));
    // setText() cuts text to the field's maxLength, so the values here must fit: this date has
    // exactly 10 characters, and "JvH" uses 3 of the 4 allowed.
    Dialog->DateStampEdit()->setText(QStringLiteral("31-12-2026"));
    Dialog->ProjectTitle1Edit()->setText(QStringLiteral("Dike"));
    Dialog->ProjectTitle2Edit()->setText(QStringLiteral("Section 4"));
    Dialog->ProjectTitle3Edit()->setText(QStringLiteral("Phase B"));
    Dialog->DrawnByEdit()->setText(QStringLiteral("JvH"));
    Dialog->ProjectIDEdit()->setText(QStringLiteral("P-17"));
    Dialog->AnnexIDEdit()->setText(QStringLiteral("A3"));
    Dialog->OkButton()->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_FALSE(Settings.UseCurrentDate);
  EXPECT_EQ(Settings.DateStamp, QStringLiteral("31-12-2026"));
  EXPECT_EQ(Settings.Title1, QStringLiteral("Dike"));
  EXPECT_EQ(Settings.Title2, QStringLiteral("Section 4"));
  EXPECT_EQ(Settings.Title3, QStringLiteral("Phase B"));
  EXPECT_EQ(Settings.DrawnBy, QStringLiteral("JvH"));
  EXPECT_EQ(Settings.ProjectId, QStringLiteral("P-17"));
  EXPECT_EQ(Settings.AnnexNum, QStringLiteral("A3"));
}

TEST_F(ProjectSettingsPagedDlg, TickingTheCurrentDateKeepsTheStoredStamp)
{
  Settings.UseCurrentDate = false;
  Settings.DateStamp = QStringLiteral("1-1-2020");
  Run([&] {
    Dialog->DateUseCurrentCheckBox()->click();
    EXPECT_EQ(Dialog->DateStampEdit()->text(), Today);
    Dialog->OkButton()->click();
  });
  EXPECT_TRUE(Settings.UseCurrentDate);
  // Today is only displayed while the box is ticked; OK stores the tick and leaves the old stamp
  // for when it is removed.
  EXPECT_EQ(Settings.DateStamp, QStringLiteral("1-1-2020"));
}

TEST_F(ProjectSettingsPagedDlg, ShowsTheIdentificationPageWithItsLimitsAndCaptions)
{
  Dialog->SetStartPageIndex(5); // outside the pages: ignored
  Run([&] {
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Project Properties"));
    EXPECT_EQ(Dialog->HelpContext(), 166);
    EXPECT_EQ(Dialog->ProjectSettingsPageControl()->tabText(0), QStringLiteral("Identification"));
    EXPECT_EQ(Dialog->ProjectSettingsPageControl()->currentIndex(), 0);
    EXPECT_FALSE(Dialog->SaveAsDefaultCheckBox()->isChecked());
    EXPECT_EQ(Dialog->SaveAsDefaultCheckBox()->text(), QStringLiteral("Save as default"));
    EXPECT_EQ(Dialog->ProjectTitle3Edit()->accessibleName(), QStringLiteral("Title 3"));
    EXPECT_EQ(Dialog->AnnexIDEdit()->accessibleName(), QStringLiteral("Annex ID"));
    EXPECT_EQ(Dialog->ProjectTitle1Edit(), QApplication::focusWidget());
    struct
    {
      QLineEdit* Edit;
      int Limit;
    } limits[] = {{Dialog->ProjectTitle1Edit(), 50}, {Dialog->ProjectTitle2Edit(), 50},
                  {Dialog->ProjectTitle3Edit(), 50}, {Dialog->DateStampEdit(), std::max(10, int(Today.size()))},
                  {Dialog->DrawnByEdit(), 4},        {Dialog->ProjectIDEdit(), 20},
                  {Dialog->AnnexIDEdit(), 7}};
    // The object name in the message tells which field has the wrong limit.
    for (const auto& limit : limits)
      EXPECT_EQ(limit.Edit->maxLength(), limit.Limit) << limit.Edit->objectName().toStdString();
  });
}
