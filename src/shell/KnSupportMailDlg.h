#pragma once
// Explains, before the support e-mail is opened, what happens: the mail program opens with
// the report, and with the check box the project file is shown in the file manager so it
// can be dragged into the mail.

#include "KnDialog.h"

class QCheckBox;
class QPlainTextEdit;

class TKSupportMailDlg : public TKDialog
{
  Q_OBJECT

public:
  explicit TKSupportMailDlg(QWidget* parent = nullptr);

  bool AttachFile = false;
  bool CanAttach = false;
  QString TargetAddress;

  // The explanation for Address.
  static QString MemoText(const QString& address);

  QPlainTextEdit* SupportMemo() const { return FSupportMemo; }
  QCheckBox* OpenFileLocationCheckBox() const { return FOpenFileLocationCheckBox; }

  void UpdateCaptions() override;

protected:
  void FormShow() override;
  void done(int result) override;

private:
  QPlainTextEdit* FSupportMemo;
  QCheckBox* FOpenFileLocationCheckBox;
};
