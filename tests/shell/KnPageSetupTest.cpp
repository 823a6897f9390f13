/*
 * Checks the page setup dialog together with the margin helpers and printer defaults it rests on.
 * The tests that open the form do so through a scripted modal runner: Execute shows it, the
 * scripted step edits and clicks its controls, and the test then reads what came back into the
 * dialog and the print target. The printer is an image target with metrics in pixels, from which
 * margins and paper sizes are derived. Tests that swap the program's print target put the earlier
 * one back at the end.
 */
#include "KnFormatSettings.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnPageSetup.h"
#include "KnPrinter.h"
#include "KnPrintTarget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

TEST(PrinterMinMargins, RoundUpTheRimAndAddOneOnTheFarSides)
{
  // A4 at 600 dpi: 4960 × 7016 pixels, printable from (100, 120) over 4760 × 6776.
  TKImagePrintTarget target({600, 600, 4760, 6776, 100, 120, 4960, 7016});
  const TKMinMargins portrait = GetPrinterMinMargins(target, 0);
  EXPECT_EQ(portrait.Left, 5);   // 4.23 mm
  EXPECT_EQ(portrait.Top, 6);    // 5.08 mm
  EXPECT_EQ(portrait.Right, 5);  // 209.97 - 201 - 5, +1
  EXPECT_EQ(portrait.Bottom, 7); // 297.01 - 286 - 6 + 0.5, +1
  // Landscape turns the sheet: the left rim is the portrait top one.
  const TKMinMargins landscape = GetPrinterMinMargins(target, 1);
  EXPECT_EQ(landscape.Left, 6);
  EXPECT_EQ(landscape.Top, 5);
  EXPECT_EQ(landscape.Right, 7);
  EXPECT_EQ(landscape.Bottom, 5);
  // Asking for the landscape minimum leaves the printer in its own orientation.
  EXPECT_EQ(target.Orientation(), 0);
}

TEST(PageSetupMargins, FormatAndParseWithTheProgramsSeparator)
{
  EXPECT_EQ(FormatMarginText(12.5, false, QLatin1Char('.')), QStringLiteral("12.5mm"));
  EXPECT_EQ(FormatMarginText(12.5, true, QLatin1Char('.')), QStringLiteral("0.49\""));
  EXPECT_EQ(FormatMarginText(12.5, false, QLatin1Char(',')), QStringLiteral("12,5mm"));
  // Parsing reads the leading number and drops the unit, with the result in millimetres: an inch
  // text of 1 gives 25.4.
  const struct
  {
    const char* Text;
    bool Inches;
    QChar Separator;
    double Mm;
  } cases[] = {
    {"15 mm", false, QLatin1Char('.'), 15}, {"12.5mm", false, QLatin1Char('.'), 12.5},
    {"12,5mm", false, QLatin1Char(','), 12.5}, {"1\"", true, QLatin1Char('.'), 25.4},
    {" 7", false, QLatin1Char('.'), 7},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(ParseMarginText(QLatin1String(c.Text), c.Inches, c.Separator), c.Mm) << c.Text;
  // Text without a leading number is refused, and so is a second separator: 1.2.3 does not pass as
  // 1.2.
  for (const char* bad : {"abc", "", "mm12", "1.2.3"})
    EXPECT_THROW(ParseMarginText(QLatin1String(bad), false, QLatin1Char('.')), EConvertError) << bad;
}

TEST(PageSetupDialog, IndexesOutOfRangeAreErrorsAndCountsEndAtTheFirstBlank)
{
  TKPageSetupDialog dialog;
  // Tab indexes start at 1, so 0 and 11 both fall outside, as 21 does for the axes captions.
  EXPECT_THROW(dialog.SetTabCaption(0, QStringLiteral("x")), EPageSetupError);
  EXPECT_THROW(dialog.SetMarginLeft(11, 1), EPageSetupError);
  EXPECT_THROW(dialog.SetAxesCaption(21, QStringLiteral("x")), EPageSetupError);
  EXPECT_THROW(dialog.SetCurrentTab(11), EPageSetupError);
  dialog.SetTabCaption(1, QStringLiteral("Plots"));
  dialog.SetTabCaption(3, QStringLiteral("Other"));
  EXPECT_EQ(dialog.TabCount(), 1);
  dialog.SetVersion(QStringLiteral("v9"));
  // The version is fixed: the setter accepts a text, but reading gives the built-in one.
  EXPECT_EQ(dialog.Version(), QStringLiteral("TKPageSetupDialog v1.00"));
}

TEST(PageSetupDialog, ChangingTheUnitConvertsTheValues)
{
  TKPageSetupDialog dialog;
  dialog.SetMeasurements(TPSMeasurements::pmInches);
  // Inch values count thousandths and metric ones hundredths of a millimetre, so the factor is
  // 2.54: 1000 becomes 2540 and 250 becomes 635.
  dialog.SetMargins({1000, 500, 250, 100});
  dialog.SetMeasurements(TPSMeasurements::pmMillimeters);
  EXPECT_EQ(dialog.Margins(), (TPSRect{2540, 1270, 635, 254}));
  dialog.SetMeasurements(TPSMeasurements::pmInches);
  // Back in inches the printer's values come in again.
  EXPECT_EQ(dialog.PaperSize(), PageSetupDefaults().PaperInches);
}

namespace
{
// Holds a dialog with two tabs on an A4 printer. The order of the members matters: the dialog is
// given a pointer to the target and, being declared last, is destroyed before it.
class PageSetupRun : public testing::Test
{
protected:
  PageSetupRun()
  {
    // A4 at 600 dpi with a 5 mm-ish rim (see PrinterMinMargins).
    Target.SetMetrics({600, 600, 4760, 6776, 100, 120, 4960, 7016});
    Dialog.SetPrintTarget(&Target);
    Dialog.SetMeasurements(TPSMeasurements::pmMillimeters);
    Dialog.SetTabCaption(1, QStringLiteral("Plots"));
    Dialog.SetTabCaption(2, QStringLiteral("Reports"));
    Dialog.SetAxesVisible(1, true);
    Dialog.SetAxesCaption(1, QStringLiteral("None"));
    Dialog.SetAxesCaption(2, QStringLiteral("Top and left"));
    Dialog.SetAxesCaption(4, QStringLiteral("After a blank"));
    for (int tab : {1, 2})
    {
      Dialog.SetMarginLeft(tab, 12.5);
      Dialog.SetMarginRight(tab, 10);
      // The margin box shows one decimal, so 12.34 exposes a value that was read back from its
      // text.
      Dialog.SetMarginTop(tab, 12.34);
      Dialog.SetMarginBottom(tab, 20);
    }
  }

  TKPageSetupForm& Form() const { return *Dialog.Form(); }
  // Sides are 0 left, 1 right, 2 top and 3 bottom.
  QLineEdit* Edit(int side) const { return Form().MarginEdit(side); }

  // Runs the dialog once with the given step in place of the user; the result is true after OK and
  // false after Cancel. The runner is declared before its guard, so it is still there when the
  // guard is destroyed.
  bool Run(std::function<void()> step)
  {
    TKScriptedModalRunner runner;
    TKModalRunnerGuard guard(&runner);
    runner.AddStep([step](QDialog&) { step(); });
    return Dialog.Execute();
  }

  TKDecimalSeparatorGuard Separator{QLatin1Char('.')};
  TKImagePrintTarget Target;
  TKPageSetupDialog Dialog;
};
} // namespace

TEST_F(PageSetupRun, ShowsTheTabsMarginsAndAxesChoices)
{
  Run([&] {
    EXPECT_EQ(Form().TabControl()->count(), 2);
    EXPECT_TRUE(Form().TabControl()->isVisible());
    EXPECT_EQ(Edit(0)->text(), QStringLiteral("12.5mm"));
    EXPECT_EQ(Edit(2)->text(), QStringLiteral("12.3mm"));
    EXPECT_EQ(Form().AxesCombo()->count(), 2); // the third caption is blank
    EXPECT_TRUE(Form().AxesCombo()->isVisible());
    // Axes choices were made visible for tab 1 alone, so switching hides the combo and its label.
    Form().TabControl()->setCurrentIndex(1);
    EXPECT_FALSE(Form().AxesCombo()->isVisible());
    EXPECT_FALSE(Form().AxesLabel()->isVisible());
    Form().CancelButton()->click();
  });
}

TEST_F(PageSetupRun, InInchesAMarginShowsTwoDecimalsAndAnInchMark)
{
  Dialog.SetMeasurements(TPSMeasurements::pmInches);
  Run([&] {
    EXPECT_EQ(Edit(0)->text(), QStringLiteral("0.49\""));
    Form().CancelButton()->click();
  });
}

TEST_F(PageSetupRun, APlainOkKeepsEveryMarginExactly)
{
  ASSERT_TRUE(Run([&] { Form().OkButton()->click(); }));
  // The box showed 12.3mm; an unedited box must not overwrite the stored 12.34.
  EXPECT_DOUBLE_EQ(Dialog.MarginTop(1), 12.34);
  EXPECT_DOUBLE_EQ(Dialog.MarginLeft(1), 12.5);
  // The margins of the current tab in hundredths of a millimetre.
  EXPECT_EQ(Dialog.Margins(), (TPSRect{1250, 1234, 1000, 2000}));
}

TEST_F(PageSetupRun, AnEditedBoxIsReadUpToItsFirstNonNumber)
{
  ASSERT_TRUE(Run([&] {
    Edit(1)->setText(QStringLiteral("15 mm"));
    // QLineEdit::setText clears the modified flag, so it is set by hand to make the box count as
    // edited by the user.
    Edit(1)->setModified(true);
    Form().LandscapeRadio()->click();
    Form().PaperSizeCombo()->setCurrentIndex(Form().PaperSizeCombo()->findText(QPageSize(QPageSize::A5).name()));
    Form().OkButton()->click();
  }));
  EXPECT_DOUBLE_EQ(Dialog.MarginRight(1), 15);
  EXPECT_EQ(Dialog.Orientation(1), 1);
  // The printer takes the paper and the tab's orientation; the size lies as the paper does.
  EXPECT_EQ(Target.Orientation(), 1);
  EXPECT_EQ(Target.PaperSize().id(), QPageSize::A5);
  // A5 is 148 × 210 mm; lying on its side it is 21000 wide and 14800 high.
  EXPECT_EQ(Dialog.PaperSize(), (TPSPoint{21000, 14800}));
}

TEST_F(PageSetupRun, LettersRaiseAConversionErrorAndTheDialogStaysOpen)
{
  TKScriptedResponder responder;
  TKMessageResponderGuard messages(&responder);
  bool stillOpen = false;
  const bool accepted = Run([&] {
    Edit(3)->setText(QStringLiteral("abc"));
    Edit(3)->setModified(true);
    Form().OkButton()->click();
    // Read inside the step because the Cancel click below closes the form either way.
    stillOpen = Form().isVisible();
    Form().CancelButton()->click();
  });
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(accepted);
  ASSERT_EQ(responder.Requests().size(), 1u);
  EXPECT_TRUE(responder.Requests()[0].Msg.contains(QStringLiteral("abc")));
  EXPECT_DOUBLE_EQ(Dialog.MarginBottom(1), 20);
}

TEST_F(PageSetupRun, CancelChangesNothing)
{
  const TPSRect margins = Dialog.Margins();
  EXPECT_FALSE(Run([&] {
    Edit(0)->setText(QStringLiteral("40"));
    Edit(0)->setModified(true);
    // Whatever the tab switch stores must stay within the form until OK.
    Form().TabControl()->setCurrentIndex(1); // stores the first tab
    Form().CancelButton()->click();
  }));
  EXPECT_DOUBLE_EQ(Dialog.MarginLeft(1), 12.5);
  EXPECT_EQ(Dialog.Margins(), margins);
  EXPECT_EQ(Target.Orientation(), 0);
}

TEST_F(PageSetupRun, AutofitRaisesOnlyMarginsBelowTheMinimumOfTheTabsOrientation)
{
  // Portrait minimums are 5, 5, 6 and 7 for left, right, top and bottom; landscape ones are 6, 7,
  // 5 and 5. The top of 5.5 is thus raised to 6 in portrait and kept in landscape, while a bottom
  // of 12.34 clears both.
  for (int orientation : {0, 1})
  {
    Dialog.SetOrientation(1, orientation);
    Dialog.SetMarginLeft(1, 1);
    Dialog.SetMarginRight(1, 2);
    Dialog.SetMarginTop(1, 5.5);
    Dialog.SetMarginBottom(1, 12.34);
    // The printer lies the other way: the tab's orientation counts.
    Target.SetOrientation(1 - orientation);
    ASSERT_TRUE(Run([&] {
      Form().AutofitButton()->click();
      Form().OkButton()->click();
    }));
    const TKMinMargins minimum = GetPrinterMinMargins(Target, orientation);
    EXPECT_DOUBLE_EQ(Dialog.MarginLeft(1), minimum.Left) << orientation;
    EXPECT_DOUBLE_EQ(Dialog.MarginRight(1), minimum.Right) << orientation;
    EXPECT_DOUBLE_EQ(Dialog.MarginTop(1), std::max(5.5, double(minimum.Top))) << orientation;
    EXPECT_DOUBLE_EQ(Dialog.MarginBottom(1), 12.34) << orientation;
  }
}

TEST_F(PageSetupRun, WithoutTabsTheTabStripIsHidden)
{
  // Counting ends at the first blank caption, so blanking the first leaves no tabs although the
  // second is still named. The margin boxes are filled all the same.
  Dialog.SetTabCaption(1, QString());
  Run([&] {
    EXPECT_FALSE(Form().TabControl()->isVisible());
    EXPECT_EQ(Edit(0)->text(), QStringLiteral("12.5mm"));
    Form().CancelButton()->click();
  });
}

TEST_F(PageSetupRun, OptionsDisableTheirControlsAndThePrinterButtonAsksTheOwner)
{
  Dialog.SetOptions(poDisableMargins | poDisableOrientation | poDisablePaper);
  int printerCalls = 0;
  Dialog.SetOnPrinter([&](TKPageSetupDialog&, QDialog&) { ++printerCalls; });
  Run([&] {
    EXPECT_FALSE(Edit(0)->isEnabled());
    EXPECT_FALSE(Form().AutofitButton()->isEnabled());
    EXPECT_FALSE(Form().PortraitRadio()->isEnabled());
    EXPECT_FALSE(Form().PaperSizeCombo()->isEnabled());
    EXPECT_TRUE(Form().PrinterButton()->isEnabled());
    EXPECT_FALSE(Form().HelpButton()->isVisible());
    Form().PrinterButton()->click();
    Form().CancelButton()->click();
  });
  EXPECT_EQ(printerCalls, 1);
}

TEST_F(PageSetupRun, PaintHandlersSkipTheParts)
{
  std::vector<TPSPaintPart> parts;
  // The answer false lets painting go on to the next part, so Text is reached as the fourth.
  Dialog.SetOnPaintPage([&](TPSPaintPart part, QPainter&, const QRect&) {
    parts.push_back(part);
    return part == TPSPaintPart::Text;
  });
  Run([&] {
    Form().SamplePage()->grab();
    Form().CancelButton()->click();
  });
  ASSERT_GE(parts.size(), 4u);
  EXPECT_EQ(parts[0], TPSPaintPart::FullPage);
  EXPECT_EQ(parts[3], TPSPaintPart::Text);
  parts.clear();
  // Answering true takes over the whole page: no part is offered to the paint handler.
  Dialog.SetOnInitPaintPage([](const QPageSize&, int, TKPageSetupDialog&) { return true; });
  Run([&] {
    Form().SamplePage()->grab();
    Form().CancelButton()->click();
  });
  EXPECT_TRUE(parts.empty());
}

TEST(PrinterSetupDialog, RunsThroughTheRunnerWithoutRangeAndCopies)
{
  TKImagePrintTarget target;
  TKPrintTarget* previous = SetProgramPrintTarget(&target);
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  // Starts as true so that a step that never ran fails the test.
  bool copiesShown = true;
  runner.AddStep([&](QDialog& dialog) {
    auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabs"));
    auto* copies = dialog.findChild<QWidget*>(QStringLiteral("copiesTab"));
    // QTabWidget::indexOf gives -1 for a widget that is not one of its pages, even if it still
    // exists as a child.
    copiesShown = tabs && copies && tabs->indexOf(copies) >= 0;
    dialog.reject();
  });
  EXPECT_FALSE(ExecutePrinterSetupDialog(nullptr));
  EXPECT_FALSE(copiesShown);
  EXPECT_EQ(runner.DialogsRun(), QStringList{QStringLiteral("PrintSetupDialog")});
  SetProgramPrintTarget(previous);
}

TEST(PageSetupDialog, DefaultsInMillimetresReplaceOnlyWhatTheCallerLeftAlone)
{
  TKImagePrintTarget letter({600, 600, 4860, 6360, 120, 120});
  letter.SetPaperSize(QPageSize(QPageSize::Letter));
  TKImagePrintTarget a4({600, 600, 4760, 6776, 100, 120, 4960, 7016});
  a4.SetPaperSize(QPageSize(QPageSize::A4));
  TKPrintTarget* previous = SetProgramPrintTarget(&letter);
  // The defaults are read from the program's print target, so the target has to be set first.
  InitPageSetupDefaults();
  {
    TKPageSetupDialog dialog;
    dialog.SetMeasurements(TPSMeasurements::pmMillimeters);
    EXPECT_EQ(dialog.PaperSize(), PageSetupDefaults().PaperMm);
    EXPECT_EQ(dialog.MinimumMargins(), (TPSRect{508, 508, 508, 508})); // 200 thousandths of an inch
    dialog.SetMargins({1500, 1500, 1500, 1500});
    SetProgramPrintTarget(&a4);
    dialog.GetDefaults();
    // Sizes pass through whole thousandths of an inch: A4 is 8268 wide, and times 2.54 that gives
    // 21001, not 21000.
    EXPECT_EQ(dialog.PaperSize(), (TPSPoint{21001, 29700}));
    // 100 pixels at 600 dpi are 167 thousandths, and 167 × 2.54 gives 424.
    EXPECT_EQ(dialog.MinimumMargins(), (TPSRect{424, 508, 424, 508}));
    EXPECT_EQ(dialog.Margins(), (TPSRect{1500, 1500, 1500, 1500}));
    // In inches everything comes from the printer.
    dialog.SetMeasurements(TPSMeasurements::pmInches);
    EXPECT_EQ(dialog.PaperSize(), (TPSPoint{8268, 11693}));
    EXPECT_EQ(dialog.Margins(), (TPSRect{1000, 1000, 1000, 1000}));
  }
  SetProgramPrintTarget(previous);
  // Reads the defaults again from the restored target, so later tests do not meet the Letter
  // values.
  InitPageSetupDefaults();
}
