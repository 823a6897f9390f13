/*
 * Tests the dialog in which the user ticks the sections of a report, using a fake report that
 * records its calls and fills the section tree. On showing, the dialog binds the report to
 * settings of its own, lets it fill the tree and unbinds it; OK then turns the ticks into a list
 * of deselected keys in the caller's settings. The tests also follow the owner window, which is
 * disabled while the dialog is open, and the closed notice to the report. A filling function that
 * throws covers the failure path.
 */
#include "KnErrors.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnFakeReport.h"
#include "KnReportSelectionDlg.h"
#include "KnReportSettings.h"
#include "KnReportTreeView.h"
#include "KnWidgetTestUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSplitter>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace
{
// The sections Table of contents (key TOC, the contents node), Input (key Input) with Soils
// and Layers, and Notes (no key); or a failure to read them.
void FillSections(TKReportTreeView& tree)
{
  // The last argument of AddNode is an index into this list, so Soils with 2 gets the third key.
  // With -1 a node has no key and cannot appear in a stored deselection.
  tree.Keys() = QStringList{QStringLiteral("TOC"), QStringLiteral("Input"), QStringLiteral("Soils"),
                            QStringLiteral("Layers")};
  tree.SetTOCNode(tree.AddNode(nullptr, QStringLiteral("Table of contents"), 0));
  QTreeWidgetItem* input = tree.AddNode(nullptr, QStringLiteral("Input"), 1);
  tree.AddNode(input, QStringLiteral("Soils"), 2);
  tree.AddNode(input, QStringLiteral("Layers"), 3);
  tree.AddNode(nullptr, QStringLiteral("Notes"), -1);
}

// Takes the place of FillSections to make the fill step fail with a known message.
void FailToFill(TKReportTreeView&)
{
  throw EKError(QStringLiteral("The report sections could not be read."));
}

class ReportSelectionDlg : public testing::Test
{
protected:
  // The report and settings are handed over by address before the dialog is shown, since the tree
  // is filled on showing. A test may still replace Report.Fill until then.
  ReportSelectionDlg() : Dialog(TKForm::CreateForm<TKReportSelectionDlg>(&Owner))
  {
    Report.Fill = FillSections;
    Dialog->SetReport(&Report);
    Dialog->SetReportSettings(&Settings);
  }

  // Shows the dialog through the modal runner; Step acts on it while it is open.
  int Run(std::function<void()> step)
  {
    // An empty function adds no step, for tests that only need the dialog to open and close.
    TKScriptedModalRunner runner;
    const TKModalRunnerGuard guard(&runner);
    if (step)
      runner.AddStep([&](QDialog&) { step(); });
    return Dialog->ShowModal();
  }

  // The recursive flag is needed to reach Soils and Layers, which sit below Input. The result is
  // null if no node has the text, and the first match if several have.
  QTreeWidgetItem* Node(const QString& text) const
  {
    const QList<QTreeWidgetItem*> found = Dialog->TreeView()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  int State(const QString& text) const { return TKReportTreeView::NodeState(Node(text)); }
  bool TOCBoxEnabled() const { return Dialog->TOCPageNumbersCheckBox()->isEnabled(); }

  // Members are destroyed in reverse order, so the dialog goes before the owner, report and
  // settings it refers to. Keep it last.
  TKTestLanguageScope English;
  QWidget Owner;
  TKFakeReport Report;
  TKReportSettings Settings;
  std::unique_ptr<TKReportSelectionDlg> Dialog;
};
} // namespace

TEST_F(ReportSelectionDlg, ShowsItsSectionsWithTheirCaptionsAndTheOptionsPaneHidden)
{
  Run([&] {
    EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Report Selection"));
    EXPECT_EQ(Dialog->HelpContext(), 170);
    EXPECT_EQ(Dialog->OptionsGroupBox()->title(), QStringLiteral("Options"));
    EXPECT_EQ(Dialog->TOCPageNumbersCheckBox()->text(),
              QStringLiteral("Page numbers in Table of Contents (slows down report generation)"));
    EXPECT_EQ(Dialog->SelectAllButton()->text(), QStringLiteral("Select All"));
    EXPECT_EQ(Dialog->DeselectAllButton()->text(), QStringLiteral("Deselect All"));
    EXPECT_EQ(Dialog->MainSplitter()->widget(0), Dialog->SelectionPanel());
    EXPECT_FALSE(Dialog->OptionsPanel()->isVisible());
    EXPECT_TRUE(Dialog->ContentsPanel()->isAncestorOf(Dialog->TreeView()));
    EXPECT_TRUE(Dialog->SelectExtraPanel()->isAncestorOf(Dialog->SelectAllButton()));
    // Three top-level nodes are expected because Soils and Layers are children of Input.
    EXPECT_EQ(Dialog->TreeView()->topLevelItemCount(), 3);
    EXPECT_TRUE(Node(QStringLiteral("Input"))->isExpanded());
    EXPECT_EQ(Dialog->TreeView()->currentItem(), Node(QStringLiteral("Table of contents")));
    EXPECT_EQ(QApplication::focusWidget(), Dialog->TreeView());
  });
}

// The order of the calls matters: the report is released from the temporary settings before it
// hears that the dialog closed. It never sees the caller's object while filling, and no pointer to
// the dialog's settings is left in it.
TEST_F(ReportSelectionDlg, TheReportFillsWithSettingsOfItsOwnAndIsUnboundAfterwards)
{
  Run({});
  EXPECT_EQ(Report.Calls, (QStringList{"bind", "fill", "unbind", "closed"}));
  EXPECT_NE(Report.SettingsWhileFilling, nullptr);
  EXPECT_NE(Report.SettingsWhileFilling, &Settings);
  EXPECT_EQ(Report.Settings, nullptr);
  EXPECT_EQ(Report.SelectionList, nullptr);
}

// The settings start with a section deselected, so both the emptied list and the flag must come
// from this OK.
TEST_F(ReportSelectionDlg, OkWithEverySectionTickedSelectsTheWholeContent)
{
  Settings.Deselection = QStringList{QStringLiteral("Soils")};
  Settings.IsTotalContentSelected = false;
  // The report hears of the close once the selection is stored.
  bool storedAtNotice = false;
  Report.OnClosed = [&] { storedAtNotice = Settings.IsTotalContentSelected; };
  const int result = Run([&] {
    Dialog->SelectAllButton()->click();
    Dialog->OkButton()->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(Settings.Deselection.isEmpty());
  EXPECT_TRUE(Settings.IsTotalContentSelected);
  EXPECT_EQ(Report.ClosedNotices, 1);
  EXPECT_TRUE(storedAtNotice);
}

// Clearing Soils leaves Input partly ticked because Layers is still ticked. A partly ticked parent
// is not listed, so Soils is the only key stored.
TEST_F(ReportSelectionDlg, OkWithASectionClearedListsItsKey)
{
  Run([&] {
    TKReportTreeView::SetNodeState(Node(QStringLiteral("Soils")), ReportNodeClear);
    EXPECT_EQ(State(QStringLiteral("Input")), ReportNodePartlyTicked);
    Dialog->OkButton()->click();
  });
  EXPECT_EQ(Settings.Deselection, QStringList{QStringLiteral("Soils")});
  EXPECT_FALSE(Settings.IsTotalContentSelected);
}

// Notes opens clear although it is not listed: a node without a key is ticked on loading only if
// the deselection is empty. Cancel drops the changes to the ticks and the check box, but the
// report still gets its closed notice.
TEST_F(ReportSelectionDlg, OpensWithTheSettingsDeselectionAndCancelChangesNothing)
{
  Settings.Deselection = QStringList{QStringLiteral("Layers")};
  Settings.IsTotalContentSelected = false;
  Settings.HasTOCPageNumbers = false;
  const int result = Run([&] {
    EXPECT_EQ(State(QStringLiteral("Layers")), ReportNodeClear);
    EXPECT_EQ(State(QStringLiteral("Soils")), ReportNodeTicked);
    EXPECT_EQ(State(QStringLiteral("Input")), ReportNodePartlyTicked);
    EXPECT_EQ(State(QStringLiteral("Notes")), ReportNodeClear);
    EXPECT_EQ(State(QStringLiteral("Table of contents")), ReportNodeTicked);
    EXPECT_FALSE(Dialog->TOCPageNumbersCheckBox()->isChecked());
    Dialog->SelectAllButton()->click();
    Dialog->TOCPageNumbersCheckBox()->click();
    Dialog->CancelButton()->click();
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(Settings.Deselection, QStringList{QStringLiteral("Layers")});
  EXPECT_FALSE(Settings.IsTotalContentSelected);
  EXPECT_FALSE(Settings.HasTOCPageNumbers);
  EXPECT_EQ(Report.ClosedNotices, 1);
}

// The box follows the contents node whether that is changed directly or through the two buttons.
// It has to be enabled again before the last click, which clears it so that OK stores false.
TEST_F(ReportSelectionDlg, TheContentsCheckBoxIsEnabledOnlyWhileTheContentsNodeIsTicked)
{
  Run([&] {
    QTreeWidgetItem* toc = Node(QStringLiteral("Table of contents"));
    EXPECT_TRUE(TOCBoxEnabled());
    TKReportTreeView::SetNodeState(toc, ReportNodeClear);
    EXPECT_FALSE(TOCBoxEnabled());
    TKReportTreeView::SetNodeState(toc, ReportNodeTicked);
    EXPECT_TRUE(TOCBoxEnabled());
    Dialog->DeselectAllButton()->click();
    EXPECT_FALSE(TOCBoxEnabled());
    Dialog->SelectAllButton()->click();
    EXPECT_TRUE(TOCBoxEnabled());
    Dialog->TOCPageNumbersCheckBox()->click();
    Dialog->OkButton()->click();
  });
  EXPECT_FALSE(Settings.HasTOCPageNumbers);
}

// Without a report the tree is empty, so Select All has no contents node to tick and must not
// enable the box.
TEST_F(ReportSelectionDlg, WithoutAContentsNodeTheCheckBoxStaysDisabled)
{
  Dialog->SetReport(nullptr);
  Run([&] {
    EXPECT_EQ(Dialog->TreeView()->topLevelItemCount(), 0);
    EXPECT_FALSE(TOCBoxEnabled());
    Dialog->SelectAllButton()->click();
    EXPECT_FALSE(TOCBoxEnabled());
  });
}

TEST_F(ReportSelectionDlg, TheOwnerIsDisabledWhileTheDialogIsOpenAndEnabledAfterOkOrCancel)
{
  for (const bool ok : {true, false})
  {
    SCOPED_TRACE(ok);
    // Both flags start as the opposite of what is expected and are set inside the step, because
    // the owner is enabled again by the time Run returns.
    bool ownerEnabled = true;
    bool dialogEnabled = false;
    Run([&] {
      ownerEnabled = Owner.isEnabled();
      dialogEnabled = Dialog->isEnabled() && Dialog->OkButton()->isEnabled();
      (ok ? Dialog->OkButton() : Dialog->CancelButton())->click();
    });
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(dialogEnabled);
    EXPECT_TRUE(Owner.isEnabled());
  }
  EXPECT_EQ(Report.ClosedNotices, 2);
}

// Destroying the dialog without closing it must still give the owner back, or that window would
// stay disabled for good. This path gives no closed notice.
TEST_F(ReportSelectionDlg, ADialogDestroyedWhileOpenEnablesItsOwner)
{
  Dialog->show();
  EXPECT_FALSE(Owner.isEnabled());
  Dialog.reset();
  EXPECT_TRUE(Owner.isEnabled());
  EXPECT_EQ(Report.ClosedNotices, 0);
}

// Uses its own runner instead of Run, since the point is whether the step is reached at all. The
// responder is installed before ShowModal to receive the error message.
TEST_F(ReportSelectionDlg, AFailedFillShowsTheErrorClosesTheDialogAndGivesNoClosedNotice)
{
  Report.Fill = FailToFill;
  TKScriptedResponder responder;
  const TKMessageResponderGuard messages(&responder);
  bool stepRan = false;
  TKScriptedModalRunner runner;
  const TKModalRunnerGuard guard(&runner);
  runner.AddStep([&](QDialog&) { stepRan = true; });
  Dialog->ShowModal();
  EXPECT_FALSE(stepRan);
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_TRUE(Dialog->ShowError());
  ASSERT_EQ(responder.Requests().size(), 1u);
  EXPECT_EQ(responder.Requests()[0].Msg, QStringLiteral("The report sections could not be read."));
  EXPECT_EQ(responder.Requests()[0].DlgType, TKMsgDlgType::Error);
  EXPECT_EQ(Report.ClosedNotices, 0);
  // The report is unbound even though filling threw; otherwise it would keep a pointer to the
  // dialog's temporary settings.
  EXPECT_EQ(Report.Calls, (QStringList{"bind", "fill", "unbind"}));
  EXPECT_EQ(Report.Settings, nullptr);
  EXPECT_TRUE(Owner.isEnabled());
}
