#pragma once
// The support window of Help > Support: the support desk's contact block, the system report
// on one page and the user's problem description on the other, and the commands that send
// them by e-mail, print them or save them to a file. The texts come from TKSupportReport.

#include "KnDialog.h"
#include "KnPrintTarget.h"
#include "KnSMapi.h"
#include "KnSupportReport.h"

#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

class TKSupportDlg : public TKDialog
{
  Q_OBJECT

public:
  explicit TKSupportDlg(QWidget* parent = nullptr);
  ~TKSupportDlg() override;

  QString SupportAddress;
  // The main window adds the program's own files whose versions the report lists.
  std::function<void(QObject* sender, QStringList& list)> OnGetFileList;
  // The pause before the file manager shows the project file, so the mail window is up.
  int ShowFileDelayMs = 2000;

  // The machine the report describes; nullptr: this one. Not owned.
  void SetSystemInfoSource(const TKSystemInfoSource* source);
  const TKSupportReport& SupportReport() const { return *FReport; }
  const QStringList& ProgramFiles() const { return FReport->ProgramFiles; }
  const QStringList& SystemFiles() const { return FReport->SystemFiles; }
  const QStringList& Report() const { return FReport->Report; }
  QString ProblemDescription() const;

  void SendThroughShellExecute();
  void PrintButtonClick();
  void SaveButtonClick();

  QLabel* LogoImage() const { return FLogoImage; }
  QLabel* CompanyLabel() const { return FCompanyLabel; }
  QLabel* PhoneLabel() const { return FPhoneLabel; }
  QLabel* EmailLabel() const { return FEmailLabel; }
  QTabWidget* SupportPageControl() const { return FSupportPageControl; }
  QPlainTextEdit* SysInfoRichEdit() const { return FSysInfoRichEdit; }
  QPlainTextEdit* ProblemRichEdit() const { return FProblemRichEdit; }
  QPushButton* SendToButton() const { return FSendToButton; }
  QPushButton* PrintButton() const { return FPrintButton; }
  QPushButton* SaveButton() const { return FSaveButton; }
  TKStandardPrintDialog& SupportPrintDialog() { return FSupportPrintDialog; }
  TKEMail& SupportEMail() { return FSupportEMail; }

  void UpdateCaptions() override;

protected:
  void FormCreate() override;
  void FormShow() override;
  void FormKeyDown(QKeyEvent* event) override;
  void OkButtonClick() override;

private:
  void FillFileLists();
  void BuildReport();
  QPushButton* AddCommandButton(const char* name);

  TKLocalSystemInfo FLocalSource;
  const TKSystemInfoSource* FSource = &FLocalSource;
  std::unique_ptr<TKSupportReport> FReport;
  TKStandardPrintDialog FSupportPrintDialog;
  TKEMail FSupportEMail; // kept for the family's form; never used
  QWidget* FLogoPanel;
  QLabel* FLogoImage;
  QLabel* FCompanyLabel;
  QLabel* FAdress1Label;
  QLabel* FAdress2Label;
  QLabel* FAdress3Label;
  QLabel* FPhoneLabel;
  QLabel* FEmailLabel;
  QTabWidget* FSupportPageControl;
  QWidget* FSystemTabSheet;
  QWidget* FProblemTabSheet;
  QPlainTextEdit* FSysInfoRichEdit;
  QPlainTextEdit* FProblemRichEdit;
  QPushButton* FSendToButton;
  QPushButton* FPrintButton;
  QPushButton* FSaveButton;
};
