#pragma once
// Report Options: the number of the first page, the page text of the footer (the default
// text in the output language unless the user defines one) and the date in the footer.
//
//   auto* dlg = TKForm::CreateForm<TKReportOptionsDlg>(mainWindow);
//   dlg->SetReportSettings(&GlobalReportSettings());
//   if (dlg->ShowModal() == QDialog::Accepted) ...

#include "KnDialog.h"

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TKReportSettings;
class TNumEdit;

class TKReportOptionsDlg : public TKDialog
{
  Q_OBJECT

public:
  explicit TKReportOptionsDlg(QWidget* parent = nullptr);
  ~TKReportOptionsDlg() override;

  // The settings the dialog shows and OK changes (not owned); set before ShowModal.
  TKReportSettings* ReportSettings() const { return FReportSettings; }
  void SetReportSettings(TKReportSettings* settings) { FReportSettings = settings; }

  QLabel* StartPageNumberLabel() const { return FStartPageNumberLabel; }
  TNumEdit* StartPageNumEdit() const { return FStartPageNumEdit; }
  QGroupBox* PageTextGroupBox() const { return FPageTextGroupBox; }
  QLabel* PageTextLabel() const { return FPageTextLabel; }
  QLineEdit* PageTextEdit() const { return FPageTextEdit; }
  QCheckBox* IsPageTextUserDefinedCheckBox() const { return FIsPageTextUserDefinedCheckBox; }
  QCheckBox* IsShowDateCheckBox() const { return FIsShowDateCheckBox; }

  // Label and edit take part only with "User defined" ticked; the edit shows the stored
  // page text then, else the default text. The text is shown anew only when the tick changes.
  void UpdatePageText();
  void UpdateCaptions() override;

  static constexpr int PageTextMaxLength = 30;

protected:
  void FormCreate() override;
  void FormShow() override;
  void OkButtonClick() override;

private:
  TKReportSettings* FReportSettings = nullptr;
  // The "User defined" state the page text edit shows; none before the first update.
  std::optional<bool> FShownUserDefined;

  QLabel* FStartPageNumberLabel;
  TNumEdit* FStartPageNumEdit;
  QGroupBox* FPageTextGroupBox;
  QLabel* FPageTextLabel;
  QLineEdit* FPageTextEdit;
  QCheckBox* FIsPageTextUserDefinedCheckBox;
  QCheckBox* FIsShowDateCheckBox;
};
