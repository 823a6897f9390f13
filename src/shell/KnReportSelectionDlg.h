#pragma once
// Report Selection: the sections of the attached report in a check tree, the choice of page
// numbers in the table of contents, and Select All / Deselect All. OK stores the cleared
// sections as the settings' deselection. While the dialog is open its owner window is
// disabled; it is enabled again however the dialog ends.
//
//   auto* dlg = TKForm::CreateForm<TKReportSelectionDlg>(mainWindow);
//   dlg->SetReport(report);
//   dlg->SetReportSettings(&GlobalReportSettings());
//   if (dlg->ShowModal() == QDialog::Accepted) ...

#include "KnDialog.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QSplitter;
class TKReport;
class TKReportSettings;
class TKReportTreeView;

class TKReportSelectionDlg : public TKDialog
{
  Q_OBJECT

public:
  explicit TKReportSelectionDlg(QWidget* parent = nullptr);
  ~TKReportSelectionDlg() override;

  // The report that fills the tree (not owned); set by the opener before ShowModal.
  TKReport* Report() const { return FReport; }
  void SetReport(TKReport* report) { FReport = report; }
  // The settings the dialog shows and OK changes (not owned); set before ShowModal.
  TKReportSettings* ReportSettings() const { return FReportSettings; }
  void SetReportSettings(TKReportSettings* settings) { FReportSettings = settings; }
  // Filling the tree failed: the dialog closes by itself and the report hears nothing.
  bool ShowError() const { return FShowError; }

  QSplitter* MainSplitter() const { return FMainSplitter; }
  QGroupBox* SelectionPanel() const { return FSelectionPanel; }
  QWidget* ContentsPanel() const { return FContentsPanel; }
  QWidget* SelectExtraPanel() const { return FSelectExtraPanel; }
  QWidget* OptionsPanel() const { return FOptionsPanel; }
  QGroupBox* OptionsGroupBox() const { return FOptionsGroupBox; }
  TKReportTreeView* TreeView() const { return FTreeView; }
  QCheckBox* TOCPageNumbersCheckBox() const { return FTOCPageNumbersCheckBox; }
  QPushButton* SelectAllButton() const { return FSelectAllButton; }
  QPushButton* DeselectAllButton() const { return FDeselectAllButton; }

  void SelectAllButtonClick();
  void DeselectAllButtonClick();
  void UpdateCaptions() override;
  // Every way the dialog ends passes here: the report's notice and the owner enabled again.
  void done(int result) override;

protected:
  void FormCreate() override;
  void FormShow() override;
  void OkButtonClick() override;

private:
  void FillTree();
  // The check box needs a ticked table-of-contents node.
  void UpdateControls();
  void StoreSelection();
  void FinishClose();

  TKReport* FReport = nullptr;
  TKReportSettings* FReportSettings = nullptr;
  bool FShowError = false;
  // Open between show and close; the close work runs once.
  bool FOpen = false;
  // OK stores the selection before the close work runs.
  bool FDeferClose = false;
  std::unique_ptr<TKDisabledOwnerGuard> FOwnerGuard;

  QSplitter* FMainSplitter;
  QGroupBox* FSelectionPanel;
  QWidget* FContentsPanel;
  QWidget* FSelectExtraPanel;
  QWidget* FOptionsPanel;
  QGroupBox* FOptionsGroupBox;
  TKReportTreeView* FTreeView;
  QCheckBox* FTOCPageNumbersCheckBox;
  QPushButton* FSelectAllButton;
  QPushButton* FDeselectAllButton;
};
