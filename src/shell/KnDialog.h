#pragma once
// The base of every modal dialog: a client area for the dialog's own controls above a
// bottom panel with OK, Cancel and Help. Enter presses OK when the user keeps the setting
// "Windows style Enter key", else it moves to the next field (Shift+Enter to the previous);
// OK closes only when the field being left gives up the focus.
//
//   class TKSoilNameDlg : public TKDialog
//   {
//     Q_OBJECT
//   public:
//     explicit TKSoilNameDlg(QWidget* parent = nullptr) : TKDialog(parent)
//     {
//       setObjectName(QStringLiteral("SoilNameDlg"));
//       auto* layout = new QFormLayout(ClientArea());   // controls go into ClientArea()
//       ...
//     }
//   protected:
//     void UpdateCaptions() override { TKDialog::UpdateCaptions(); setWindowTitle(LangText(SSoilName)); }
//   };
//   auto* dlg = TKForm::CreateForm<TKSoilNameDlg>(parent);
//   if (dlg->ShowModal() == QDialog::Accepted) ...   // runs through ModalRunner()
//
// A dialog docked into another window (SetButtonPanelVisible(false)) has neither frame nor
// buttons, and Esc, Enter and done() never close or hide it.

#include "KnForm.h"

#include <QDialog>
#include <QSize>

class QPushButton;

class TKDialog : public QDialog, public TKForm
{
  Q_OBJECT

public:
  explicit TKDialog(QWidget* parent = nullptr);
  ~TKDialog() override;

  // Runs the dialog through the modal runner; QDialog::Accepted when OK closed it.
  int ShowModal();
  int ModalResult() const { return result(); }

  QWidget* ClientArea() const { return FClientArea; }
  QWidget* ButtonPanel() const { return FButtonPanel; }
  QWidget* AlignPanel() const { return FAlignPanel; }
  QPushButton* OkButton() const { return FOkButton; }
  QPushButton* CancelButton() const { return FCancelButton; }
  QPushButton* HelpButton() const { return FHelpButton; }

  bool EnterMovesFocus() const { return FEnterMovesFocus; }
  void SetEnterMovesFocus(bool value) { FEnterMovesFocus = value; }
  bool F1Pressed() const { return FF1Pressed; }

  // Hiding the panel also takes the frame away: the dialog is docked into another window.
  virtual void SetButtonPanelVisible(bool value);
  virtual bool GetButtonPanelVisible() const;

  void UpdateCaptions() override;

  // A docked dialog stays as it is.
  void done(int result) override;

  // The program setting "Windows style Enter key" (on when there are no settings).
  static bool WindowsStyleEnterKey();

protected:
  void FormCreate() override;
  void FormShow() override;
  // Centres the dialog again when it grew while it was laid out, after FormShow centred it.
  void AfterShow() override;
  void FormKeyDown(QKeyEvent* event) override;
  bool FormHelp(bool& callHelp) override;

  virtual void OkButtonClick();
  virtual void CancelButtonClick();
  virtual void HelpButtonClick();

private:
  QWidget* FClientArea;
  QWidget* FButtonPanel;
  QWidget* FAlignPanel;
  QPushButton* FOkButton;
  QPushButton* FCancelButton;
  QPushButton* FHelpButton;
  bool FEnterMovesFocus = true;
  QSize FCenteredSize;
  bool FF1Pressed = false;
};
