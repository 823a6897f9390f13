/*
 * Builds the dialog in which the user ticks report sections, and moves that choice between the
 * settings and the tree. FormShow fills the tree through the report, with throw-away settings
 * bound for just that time, and then applies the stored deselection. OK writes the ticks back
 * through StoreSelection. The report's notice and the release of the owner window sit in
 * FinishClose, which done and OkButtonClick both lead to; FDeferClose keeps it behind the storing
 * and FOpen lets it run once per show.
 */
#include "KnReportSelectionDlg.h"

#include "KnErrors.h"
#include "KnMessageDlg.h"
#include "KnReport.h"
#include "KnReportSettings.h"
#include "KnReportStrings.h"
#include "KnReportTreeView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QVBoxLayout>

namespace
{
constexpr int HelpContextReportSelection = 170;

// The report sees the settings only while it fills the tree, and never after, however the
// filling ends.
class TKReportBinding
{
public:
  TKReportBinding(TKReport* report, TKReportSettings* settings)
    : FReport(report)
  {
    BindReportSettings(FReport, settings);
  }
  ~TKReportBinding() { BindReportSettings(FReport, nullptr); }
  TKReportBinding(const TKReportBinding&) = delete;
  TKReportBinding& operator=(const TKReportBinding&) = delete;

private:
  TKReport* FReport;
};

QPushButton* AddButton(QWidget* parent, const char* name)
{
  auto* button = new QPushButton(parent);
  button->setObjectName(QLatin1String(name));
  // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of these
  // instead of the dialog's own default button.
  button->setAutoDefault(false);
  return button;
}
} // namespace

TKReportSelectionDlg::TKReportSelectionDlg(QWidget* parent)
  : TKDialog(parent)
{
  setObjectName(QStringLiteral("ReportSelectionDlg"));
  SetHelpContext(HelpContextReportSelection);
  setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(8, 8, 8, 0);
  FMainSplitter = new QSplitter(Qt::Horizontal, ClientArea());
  FMainSplitter->setObjectName(QStringLiteral("MainSplitter"));
  FMainSplitter->setChildrenCollapsible(false);
  layout->addWidget(FMainSplitter);

  FSelectionPanel = new QGroupBox(FMainSplitter);
  FSelectionPanel->setObjectName(QStringLiteral("SelectionPanel"));
  auto* selectionLayout = new QVBoxLayout(FSelectionPanel);
  FContentsPanel = new QWidget(FSelectionPanel);
  FContentsPanel->setObjectName(QStringLiteral("ContentsPanel"));
  auto* contentsLayout = new QVBoxLayout(FContentsPanel);
  contentsLayout->setContentsMargins(0, 0, 0, 0);
  FTreeView = new TKReportTreeView(FContentsPanel);
  FTreeView->setAccessibleName(QStringLiteral("Report sections"));
  contentsLayout->addWidget(FTreeView);
  selectionLayout->addWidget(FContentsPanel, 1);

  FSelectExtraPanel = new QWidget(FSelectionPanel);
  FSelectExtraPanel->setObjectName(QStringLiteral("SelectExtraPanel"));
  auto* extraLayout = new QVBoxLayout(FSelectExtraPanel);
  extraLayout->setContentsMargins(0, 0, 0, 0);
  FTOCPageNumbersCheckBox = new QCheckBox(FSelectExtraPanel);
  FTOCPageNumbersCheckBox->setObjectName(QStringLiteral("TOCPageNumbersCheckBox"));
  extraLayout->addWidget(FTOCPageNumbersCheckBox);
  auto* buttons = new QHBoxLayout;
  FSelectAllButton = AddButton(FSelectExtraPanel, "SelectAllButton");
  FDeselectAllButton = AddButton(FSelectExtraPanel, "DeselectAllButton");
  buttons->addWidget(FSelectAllButton);
  buttons->addWidget(FDeselectAllButton);
  buttons->addStretch(1);
  extraLayout->addLayout(buttons);
  selectionLayout->addWidget(FSelectExtraPanel);

  FOptionsPanel = new QWidget(FMainSplitter);
  FOptionsPanel->setObjectName(QStringLiteral("OptionsPanel"));
  auto* optionsLayout = new QVBoxLayout(FOptionsPanel);
  optionsLayout->setContentsMargins(0, 0, 0, 0);
  FOptionsGroupBox = new QGroupBox(FOptionsPanel);
  FOptionsGroupBox->setObjectName(QStringLiteral("OptionsGroupBox"));
  optionsLayout->addWidget(FOptionsGroupBox);

  FMainSplitter->addWidget(FSelectionPanel);
  FMainSplitter->addWidget(FOptionsPanel);
  // Extra width goes to the selection side when the dialog grows.
  FMainSplitter->setStretchFactor(0, 1);
  // The report options pane has no options in this program.
  FOptionsPanel->hide();
  resize(460, 440);

  // The signal also comes when a parent changes along with its children, so the check box follows
  // the table-of-contents node however its state came about.
  connect(FTreeView, &TKReportTreeView::NodeStateChanged, this, [this] { UpdateControls(); });
  connect(FSelectAllButton, &QPushButton::clicked, this, [this] { SelectAllButtonClick(); });
  connect(FDeselectAllButton, &QPushButton::clicked, this, [this] { DeselectAllButtonClick(); });
}

// A dialog destroyed while open still gives its owner back.
TKReportSelectionDlg::~TKReportSelectionDlg() = default;

void TKReportSelectionDlg::FormCreate()
{
  TKDialog::FormCreate();
  FShowError = false;
}

void TKReportSelectionDlg::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  setWindowTitle(LangText(SReportSelectionCaption));
  FOptionsGroupBox->setTitle(LangText(SReportOptionsGroup));
  FTOCPageNumbersCheckBox->setText(LangText(SReportTOCPageNumbers));
  FSelectAllButton->setText(LangText(SReportSelectAll));
  FDeselectAllButton->setText(LangText(SReportDeselectAll));
  // The long check box text stays readable in every language: the dialog grows to show it.
  FTOCPageNumbersCheckBox->setMinimumWidth(FTOCPageNumbersCheckBox->sizeHint().width());
  // The panels take the new minimum at once, not once the dialog shows.
  for (QWidget* panel : {FSelectExtraPanel, static_cast<QWidget*>(FSelectionPanel),
                         static_cast<QWidget*>(FMainSplitter), ClientArea()})
    panel->updateGeometry();
  // The dialog only grows here, each dimension by itself: at 460 by 440 with a minimum hint of 520
  // by 400 it becomes 520 by 440.
  resize(size().expandedTo(minimumSizeHint()));
}

void TKReportSelectionDlg::FormShow()
{
  TKDialog::FormShow();
  // Set before the tree is filled, because the close queued after a failed filling must still get
  // past the FOpen test in FinishClose.
  FOpen = true;
  FShowError = false;
  FOptionsPanel->hide();
  FillTree();
  // Without settings the box shows ticked, the same default that TKReportSettings has.
  FTOCPageNumbersCheckBox->setChecked(FReportSettings ? FReportSettings->HasTOCPageNumbers : true);
  UpdateControls();
  FTreeView->setFocus();
}

void TKReportSelectionDlg::FillTree()
{
  const TKWaitCursor wait;
  // The report fills the tree against fresh default settings, so whatever it may change in them or
  // in their selection list is dropped, and the user's settings change through OK alone. It is
  // declared outside the try block and so outlives the binding, which ends before the handler
  // below shows its message.
  const auto temporary = std::make_unique<TKReportSettings>();
  try
  {
    const TKReportBinding binding(FReport, temporary.get());
    // clear deletes the nodes, and UpdateControls reads this pointer at every change of a node, so
    // it must be let go first.
    FTreeView->SetTOCNode(nullptr);
    FTreeView->clear();
    FTreeView->Keys().clear();
    if (FReport)
      FReport->FillTreeView(*FTreeView);
    // Reached only when the report has filled the tree, so an exception from the report leaves the
    // owner window as it was. A guard that is still held is kept and not made twice.
    if (!FOwnerGuard)
      FOwnerGuard = std::make_unique<TKDisabledOwnerGuard>(*this);
    // No settings give an empty list, which ticks every node.
    FTreeView->LoadDeselection(FReportSettings ? FReportSettings->Deselection : QStringList());
    FTreeView->expandAll();
    if (FTreeView->topLevelItemCount() > 0)
      FTreeView->setCurrentItem(FTreeView->topLevelItem(0));
  }
  catch (const std::exception& e)
  {
    // FinishClose reads this flag and then leaves out the notice to the report.
    FShowError = true;
    ShowCenteredMessageDlg(ExceptionMessage(e), TKMsgDlgType::Error, TKMsgButton::OK, 0);
    // Closed once the show is over; a dialog cannot close while it is being shown.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
  }
}

void TKReportSelectionDlg::UpdateControls()
{
  const QTreeWidgetItem* toc = FTreeView->TOCNode();
  // A partly ticked node does not count as ticked. Only the enabling changes: the box keeps its
  // tick while disabled, and StoreSelection stores it all the same.
  FTOCPageNumbersCheckBox->setEnabled(toc && TKReportTreeView::NodeState(toc) == ReportNodeTicked);
}

void TKReportSelectionDlg::SelectAllButtonClick()
{
  FTreeView->SetAllNodes(ReportNodeTicked);
  UpdateControls();
}

void TKReportSelectionDlg::DeselectAllButtonClick()
{
  FTreeView->SetAllNodes(ReportNodeClear);
  UpdateControls();
}

void TKReportSelectionDlg::OkButtonClick()
{
  {
    // When the base handler closes the dialog, done runs inside this call and would tell the
    // report about the close before the new selection is stored. The rollback clears the flag at
    // the end of the block, also when an exception leaves it.
    const QScopedValueRollback<bool> defer(FDeferClose, true);
    TKDialog::OkButtonClick();
  }
  if (result() == QDialog::Accepted)
    StoreSelection();
  // A dialog that is still visible was not closed by OK, so its owner stays disabled and the
  // report is not told yet.
  if (!isVisible())
    FinishClose();
}

void TKReportSelectionDlg::StoreSelection()
{
  if (!FReportSettings)
    return;
  TKReportSettings& settings = *FReportSettings;
  FTreeView->StoreDeselection(settings.Deselection);
  settings.HasTOCPageNumbers = FTOCPageNumbersCheckBox->isChecked();
  // The flag and the list must agree, because TKReportSettings neither writes nor reads the
  // deselection while the flag is true. With one of three leaves cleared, the list holds that
  // leaf's key and the flag is false; with all ticked, the list is empty and the flag is true. An
  // empty tree counts as all ticked.
  settings.IsTotalContentSelected = false;
  if (FTreeView->AllTicked())
  {
    settings.Deselection.clear();
    settings.IsTotalContentSelected = true;
  }
}

void TKReportSelectionDlg::done(int result)
{
  TKDialog::done(result);
  // Tested after the base call, since that call is what hides the dialog. During OK the flag
  // leaves the work to OkButtonClick.
  if (!FDeferClose && !isVisible())
    FinishClose();
}

void TKReportSelectionDlg::FinishClose()
{
  if (!FOpen)
    return;
  // Cleared before the report is called, so a second close that comes in during the notice returns
  // at once.
  FOpen = false;
  if (!FShowError && FReport)
    RunGuarded([this] { FReport->SelectionDialogClosed(); });
  // Released last: the owner window stays disabled while the report handles its notice.
  FOwnerGuard.reset();
}
