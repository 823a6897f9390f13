/*
 * Explains the support e-mail to the user and takes one choice, whether to show the project file
 * for attaching. The caller sets TargetAddress, CanAttach and AttachFile before showing the
 * dialog; FormShow() copies them into the widgets and done() writes the choice back to AttachFile.
 */
#include "KnSupportMailDlg.h"

#include "KnSupportStrings.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TKSupportMailDlg::TKSupportMailDlg(QWidget* parent) : TKDialog(parent)
{
  setObjectName(QStringLiteral("SupportMailDlg"));
  auto* layout = new QVBoxLayout(ClientArea());
  FSupportMemo = new QPlainTextEdit(ClientArea());
  FSupportMemo->setObjectName(QStringLiteral("SupportMemo"));
  FSupportMemo->setAccessibleName(QStringLiteral("Explanation"));
  FSupportMemo->setReadOnly(true);
  FSupportMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  layout->addWidget(FSupportMemo, 1);
  FOpenFileLocationCheckBox = new QCheckBox(ClientArea());
  FOpenFileLocationCheckBox->setObjectName(QStringLiteral("OpenFileLocationCheckBox"));
  layout->addWidget(FOpenFileLocationCheckBox);
  HelpButton()->hide();
  resize(460, 300);
}

QString TKSupportMailDlg::MemoText(const QString& address)
{
  // arg() runs on the first text alone, before the joining, so a percent sign in the later texts
  // is not taken for a marker.
  return LangText(SSupportMailWillBeSent).arg(address) + LangText(SSupportMailOkOpens) +
         LangText(SSupportMailNewMail) + QStringLiteral("\n\n") + LangText(SSupportMailIfAttach) +
         LangText(SSupportMailExplorer) + LangText(SSupportMailDrag) + QStringLiteral("\n\n") +
         LangText(SSupportMailPressSend);
}

void TKSupportMailDlg::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  setWindowTitle(LangText(SSupportMailCaption));
  FOpenFileLocationCheckBox->setText(LangText(SSupportMailOpenLocation));
}

void TKSupportMailDlg::FormShow()
{
  TKDialog::FormShow();
  FSupportMemo->setPlainText(MemoText(TargetAddress));
  FOpenFileLocationCheckBox->setChecked(AttachFile);
  FOpenFileLocationCheckBox->setEnabled(CanAttach);
}

void TKSupportMailDlg::done(int result)
{
  // FormShow() can leave the box checked but disabled, so CanAttach is tested again. The result
  // code is not looked at: AttachFile is updated for any of them.
  AttachFile = CanAttach && FOpenFileLocationCheckBox->isChecked();
  TKDialog::done(result);
}
