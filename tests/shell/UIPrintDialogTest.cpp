/*
 * Tests the building and formatting of lists of drawing scales, and then the print dialog that
 * offers them. The list tests are tables of input and expected output. The dialog tests share a
 * fixture with an image as print target, a graph and the dialog object; each run opens the dialog
 * through a scripted runner whose single step works the widgets by object name. Afterwards the
 * test reads what the dialog passed on to the graph, the target or its own properties.
 */
#include "KnModalRunner.h"
#include "KnPrintTarget.h"
#include "KnUIFrameCtrl.h"
#include "KnUIGraphCtrl.h"
#include "UIPrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
const std::vector<double> Nice{1, 2, 5};
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// One row for both table tests. FitIndex is the expected position in Values of the entry that
// suits Fit.
struct TScaleCase
{
  const char* Name;
  std::vector<double> Nice;
  double Start;
  double Fit;
  int Count;
  std::vector<double> Values;
  int FitIndex;
};
} // namespace

TEST(ScaleList, GivesTheNiceScalesFromTheStartOnwards)
{
  // The nice numbers repeat in decades and the list begins at the first one not below the start.
  // An unusable start is replaced by the fit: with -1 and 400 it begins at 500. FitIndex is the
  // first entry not below the fit, so 30 in {20, 50, 100} gives 1, or the last entry when none
  // reaches it. A number that closes one decade and opens the next appears once, as 10 does for
  // {1, 2, 5, 10}.
  const TScaleCase cases[] = {
    {"fit 400, ten scales, fit entry first", Nice, -1, 400, 10,
     {500, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000}, 0},
    {"start 2.5", Nice, 2.5, 400, 4, {5, 10, 20, 50}, 3},
    {"start 7 has no repeat", Nice, 7, 0, 3, {10, 20, 50}, 0},
    {"start on a nice number", Nice, 20, 30, 3, {20, 50, 100}, 1},
    {"start below one", Nice, 0.3, 1, 3, {0.5, 1, 2}, 1},
    {"fit above the list gives the last", Nice, 1, 1000, 3, {1, 2, 5}, 2},
    {"unusable start takes the fit", Nice, NaN, 30, 2, {50, 100}, 0},
    {"infinite start takes the fit", Nice, Inf, 30, 2, {50, 100}, 0},
    {"nice 1, 2, 5, 10 offers 10 once", {1, 2, 5, 10}, 3, 0, 5, {5, 10, 20, 50, 100}, 0},
    {"one nice number", {2}, 3, 0, 3, {20, 200, 2000}, 0},
  };
  for (const TScaleCase& c : cases)
  {
    const TKScaleList list = BuildScaleList(c.Nice, c.Start, c.Fit, c.Count);
    // Has to be an ASSERT, because the loop below indexes both lists by the expected size.
    ASSERT_EQ(list.Values.size(), c.Values.size()) << c.Name;
    for (size_t i = 0; i < c.Values.size(); ++i)
      EXPECT_NEAR(list.Values[i], c.Values[i], c.Values[i] * 1e-9) << c.Name << " at " << i;
    EXPECT_EQ(list.FitIndex, c.FitIndex) << c.Name;
  }
}

TEST(ScaleList, DegenerateInputsGiveAnEmptyListAtOnce)
{
  // Nice numbers must be finite, positive and ascending, and the last must exceed 1. Otherwise the
  // list stays empty instead of being searched for in decades that never grow. The same goes for a
  // missing start and fit, or a count of 0.
  const TScaleCase cases[] = {
    {"no nice numbers", {}, 5, 5, 10, {}, 0},
    {"decade of one", {1}, 5, 5, 10, {}, 0},
    {"decade below one", {0.1, 0.2, 0.5}, 5, 5, 10, {}, 0},
    {"descending", {5, 2, 1}, 5, 5, 10, {}, 0},
    {"zero nice number", {0, 2, 5}, 5, 5, 10, {}, 0},
    {"negative nice number", {-1, 2, 5}, 5, 5, 10, {}, 0},
    {"not a number", {1, NaN, 5}, 5, 5, 10, {}, 0},
    {"neither start nor fit", Nice, 0, 0, 10, {}, 0},
    {"negative start, infinite fit", Nice, -3, Inf, 10, {}, 0},
    {"no count", Nice, 5, 5, 0, {}, 0},
  };
  for (const TScaleCase& c : cases)
  {
    const TKScaleList list = BuildScaleList(c.Nice, c.Start, c.Fit, c.Count);
    EXPECT_TRUE(list.Values.empty()) << c.Name;
    EXPECT_EQ(list.FitIndex, 0) << c.Name;
  }
  EXPECT_TRUE(BuildScaleList(std::vector<double>(51, 1.0), 5, 5, 10).Values.empty());
}

TEST(ScaleList, FormatsWholeScalesWithoutAndSmallOnesWithDecimals)
{
  // Values close to a whole number are shown as one, so 3.004 gives 3, and 12.7 is rounded to 13.
  // Below that, 2.5 keeps one decimal and 0.25 gets four.
  const std::pair<double, const char*> cases[] = {
    {500, "1 : 500"}, {5, "1 : 5"}, {2.5, "1 : 2.5"}, {0.25, "1 : 0.2500"},
    {10, "1 : 10"},   {1, "1 : 1"}, {3.004, "1 : 3"}, {12.7, "1 : 13"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(FormatScale(value), QString::fromLatin1(text)) << value;
}

TEST(UIPrintDialog, SettersIgnoreValuesOutOfRange)
{
  struct TCase
  {
    double Value;
    int Selections;    // after SetNumScaleSelectionsX(int(Value)) from 10
    double FirstScale; // after SetFirstScaleSelectionX(Value) from 100
  };
  // One number feeds two setters with different limits. The count takes 1 to 50 and otherwise
  // stays 10, so 51 is ignored there but accepted as first scale. The first scale takes 0.001 and
  // up as well as the negative -3, while 0 and 0.0005 leave it at 100.
  const TCase cases[] = {
    {0, 10, 100}, {51, 10, 51}, {50, 50, 50}, {1, 1, 1}, {0.0005, 10, 100}, {0.001, 10, 0.001}, {-3, 10, -3},
  };
  for (const TCase& c : cases)
  {
    TUIPrintDialog dialog;
    dialog.SetNumScaleSelectionsX(int(c.Value));
    dialog.SetFirstScaleSelectionX(100);
    dialog.SetFirstScaleSelectionX(c.Value);
    EXPECT_EQ(dialog.NumScaleSelectionsX(), c.Selections) << c.Value;
    EXPECT_DOUBLE_EQ(dialog.FirstScaleSelectionX(), c.FirstScale) << c.Value;
  }
  TUIPrintDialog dialog;
  // Captions are numbered from 1 to 20; both neighbours of that range throw.
  EXPECT_THROW(dialog.SetAxesCaption(0, QStringLiteral("x")), EUIPrintDialogError);
  EXPECT_THROW(dialog.SetAxesCaption(21, QStringLiteral("x")), EUIPrintDialogError);
  EXPECT_NO_THROW(dialog.SetAxesCaption(20, QStringLiteral("x")));
}

namespace
{
class PrintDialogRun : public testing::Test
{
protected:
  PrintDialogRun()
  {
    Graph.resize(300, 200);
    Graph.SetWLimitsLeft(0);
    Graph.SetWLimitsRight(100);
    Graph.SetWLimitsTop(0);
    Graph.SetWLimitsBottom(50);
    Dialog.SetPrintTarget(&Target);
    Dialog.SetGraph(&Graph);
    const QStringList captions{QStringLiteral("None"), QStringLiteral("Top and left"),
                               QStringLiteral("Bottom and left")};
    // Caption numbers start at 1, the list at 0.
    for (int i = 0; i < captions.size(); ++i)
      Dialog.SetAxesCaption(i + 1, captions[i]);
  }

  // Gives null before the dialog exists and for a wrong name or type. The steps use the result
  // unchecked, so a renamed widget has to be renamed here too.
  template <class T>
  T* Find(const char* name) const
  {
    return Dialog.Dialog() ? Dialog.Dialog()->findChild<T*>(QLatin1String(name)) : nullptr;
  }

  // Runs the dialog; Step acts on it while it is open.
  bool Run(std::function<void(QDialog&)> step)
  {
    TKScriptedModalRunner runner;
    TKModalRunnerGuard guard(&runner);
    runner.AddStep(std::move(step));
    return Dialog.Execute();
  }

  // Members are destroyed in reverse order, so Dialog goes before the target and graph whose
  // addresses it was given.
  TKImagePrintTarget Target;
  TUIGraphCtrl Graph;
  TUIPrintDialog Dialog;
};
} // namespace

TEST_F(PrintDialogRun, CancelStillGivesTheGraphTheAxesGridAndScales)
{
  // Manual scaling fills the scale lists; without it there would be no entry 1 to choose below.
  Dialog.SetScaleOptions(TUIPrintDialogScaleOptions::soScaleManual);
  const bool printed = Run([&](QDialog& dialog) {
    Find<QComboBox>("RulersCombo")->setCurrentIndex(2);
    Find<QCheckBox>("DisableGridCheck")->setChecked(true);
    Find<QComboBox>("ScaleXCombo")->setCurrentIndex(1);
    dialog.reject();
  });
  EXPECT_FALSE(printed);
  // Cancelling is not an error, so the code stays 0 although Execute returns false.
  EXPECT_EQ(Dialog.ErrorCode(), 0);
  EXPECT_EQ(Graph.PrintAxes(), 2);
  // The box is worded as a refusal, so ticking it turns the grid off.
  EXPECT_FALSE(Graph.PrintGrid());
  EXPECT_EQ(Graph.ScaleMode(), 3);
  EXPECT_DOUBLE_EQ(Graph.ScaleX(), Dialog.ScaleListX().Values[1]);
  EXPECT_FALSE(Dialog.PrintRasterGrid());
}

TEST_F(PrintDialogRun, ManualScalesSendModeThreeAndBothValuesStartingAtTheFitEntry)
{
  // The lists of the two directions are set up separately: X starts at 10 and keeps its 10
  // entries, Y is cut to 4.
  Dialog.SetFirstScaleSelectionX(10);
  Dialog.SetNumScaleSelectionsY(4);
  const bool printed = Run([&](QDialog& dialog) {
    Find<QRadioButton>("ManualRadio")->click();
    auto* x = Find<QComboBox>("ScaleXCombo");
    auto* y = Find<QComboBox>("ScaleYCombo");
    EXPECT_TRUE(x->isEnabled());
    EXPECT_EQ(x->itemText(0), QStringLiteral("1 : 10"));
    EXPECT_EQ(x->count(), 10);
    EXPECT_EQ(y->count(), 4);
    // The combo opens on the entry that fits the page, not on the first. X is left untouched, so
    // this is also the scale the graph receives.
    EXPECT_EQ(x->currentIndex(), Dialog.ScaleListX().FitIndex);
    y->setCurrentIndex(3);
    dialog.done(QDialog::Accepted);
  });
  EXPECT_TRUE(printed);
  EXPECT_EQ(Graph.ScaleMode(), 3);
  EXPECT_DOUBLE_EQ(Graph.ScaleX(), Dialog.ScaleListX().Values[Dialog.ScaleListX().FitIndex]);
  EXPECT_DOUBLE_EQ(Graph.ScaleY(), Dialog.ScaleListY().Values[3]);
  EXPECT_EQ(Dialog.ScaleOptions(), TUIPrintDialogScaleOptions::soScaleManual);
}

TEST_F(PrintDialogRun, OtherModesClearAndDisableTheScaleCombos)
{
  Run([&](QDialog& dialog) {
    EXPECT_TRUE(Find<QRadioButton>("NiceScalesRadio")->isChecked());
    EXPECT_FALSE(Find<QComboBox>("ScaleXCombo")->isEnabled());
    EXPECT_EQ(Find<QComboBox>("ScaleXCombo")->count(), 0);
    Find<QRadioButton>("PageFitRadio")->click();
    dialog.done(QDialog::Accepted);
  });
  // Mode 0 is the page fit. The graph gets it even though no scale could be picked.
  EXPECT_EQ(Graph.ScaleMode(), 0);
}

TEST_F(PrintDialogRun, ABlankFirstCaptionLeavesTheRulersEmpty)
{
  // Blanking the first caption empties the whole list, although captions 2 and 3 are still set.
  Dialog.SetAxesCaption(1, QString());
  Dialog.SetAxesIndex(1);
  Run([&](QDialog& dialog) {
    EXPECT_EQ(Find<QComboBox>("RulersCombo")->count(), 0);
    dialog.reject();
  });
  // The index reaches the graph as it was set, without passing through the empty combo.
  EXPECT_EQ(Graph.PrintAxes(), 1);
}

TEST_F(PrintDialogRun, WithoutAGraphTheScalingAndItemsAreDisabled)
{
  Dialog.SetGraph(nullptr);
  Run([&](QDialog& dialog) {
    EXPECT_FALSE(Find<QWidget>("ScalingGroup")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("RulersCombo")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("DisableGridCheck")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("PreviewButton")->isEnabled());
    dialog.reject();
  });
}

TEST_F(PrintDialogRun, APreviewAppliesTheChoicesAndCallsBack)
{
  int previews = 0;
  int data = 7;
  Dialog.SetPreview([&](QPrintDialog&, void* userData) {
    ++previews;
    EXPECT_EQ(userData, &data);
    // The graph must already have the new mode when the callback runs, since a preview draws with
    // it. The dialog is rejected afterwards, so accepting can't be what applied it.
    EXPECT_EQ(Graph.ScaleMode(), 0);
  }, &data);
  Run([&](QDialog& dialog) {
    Find<QRadioButton>("PageFitRadio")->click();
    Find<QPushButton>("PreviewButton")->click();
    dialog.reject();
  });
  EXPECT_EQ(previews, 1);
}

TEST_F(PrintDialogRun, ALandscapeFrameStaysLandscape)
{
  TUIFrameCtrl frame;
  frame.SetOrientation(1);
  Dialog.SetFrame(&frame);
  const bool printed = Run([&](QDialog& dialog) {
    auto& print = static_cast<QPrintDialog&>(dialog);
    EXPECT_EQ(print.printer()->pageLayout().orientation(), QPageLayout::Landscape);
    // Both the printer and the target are turned to portrait while the dialog is open; the frame's
    // orientation must be put back on accepting.
    print.printer()->setPageOrientation(QPageLayout::Portrait);
    Target.SetOrientation(0);
    dialog.done(QDialog::Accepted);
  });
  EXPECT_TRUE(printed);
  EXPECT_EQ(Target.Orientation(), 1);
}

TEST_F(PrintDialogRun, WithoutScalesManualActsAsNiceScales)
{
  // Left equals right and top equals bottom, so neither direction has an extent to derive a scale
  // from.
  Graph.SetWLimitsRight(0); // no width: no fit scale
  Graph.SetWLimitsBottom(0);
  Dialog.SetScaleOptions(TUIPrintDialogScaleOptions::soScaleManual);
  Run([&](QDialog& dialog) {
    EXPECT_FALSE(Find<QComboBox>("ScaleXCombo")->isEnabled());
    dialog.done(QDialog::Accepted);
  });
  EXPECT_TRUE(Dialog.ScaleListX().Values.empty());
  // Manual scaling was asked for, but with empty lists the graph gets mode 1, nice scales, instead
  // of mode 3 without a scale.
  EXPECT_EQ(Graph.ScaleMode(), 1);
}

TEST_F(PrintDialogRun, TheStandardChoicesGoInAndComeBack)
{
  Dialog.SetOptions(poPageNums);
  Dialog.SetMinPage(1);
  Dialog.SetMaxPage(9);
  Dialog.SetPrintRange(TUIPrintRange::prPageNums);
  Dialog.SetFromPage(2);
  Dialog.SetToPage(4);
  Dialog.SetCopies(3);
  // The step runs inside the ASSERT: the values read back below make sense when the dialog was
  // accepted.
  ASSERT_TRUE(Run([&](QDialog& dialog) {
    auto& print = static_cast<QPrintDialog&>(dialog);
    EXPECT_TRUE(print.testOption(QAbstractPrintDialog::PrintPageRange));
    EXPECT_FALSE(print.testOption(QAbstractPrintDialog::PrintToFile));
    EXPECT_EQ(print.printer()->fromPage(), 2);
    EXPECT_EQ(print.printer()->copyCount(), 3);
    // Changes the range to other pages within 1 to 9 and leaves the copies alone, so the checks
    // below cover both a changed and an unchanged choice.
    print.printer()->setFromTo(3, 5);
    dialog.done(QDialog::Accepted);
  }));
  EXPECT_EQ(Dialog.FromPage(), 3);
  EXPECT_EQ(Dialog.ToPage(), 5);
  EXPECT_EQ(Dialog.Copies(), 3);
  EXPECT_EQ(Dialog.PrintRange(), TUIPrintRange::prPageNums);
}
