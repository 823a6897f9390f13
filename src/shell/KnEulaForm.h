#pragma once
// The end-user agreement, shown modally after start-up: the agreement text, a box to tick
// that it was read and agreed to, Print, OK (only when ticked) and Cancel. Without the
// agreement file the program tells why and ends; an empty one closes the window with Cancel.

#include "KnTextView.h"

class QCheckBox;
class QPushButton;

inline constexpr const char* EulaFileBaseName = "EulaVarnholt.rtf";

class TTKEulaForm : public TKTextView
{
  Q_OBJECT

public:
  explicit TTKEulaForm(QWidget* parent = nullptr);
  ~TTKEulaForm() override;

  // The first of ProgramFolder, CommonFilesFolder (skipped when empty) and two folders above
  // ProgramFolder that holds the agreement; empty when none does.
  static QString FindEulaFile(const QString& programFolder, const QString& commonFilesFolder);
  // FindEulaFile for the running program.
  void FindEulaFile();
  QString EulaFileName() const { return FEulaFileName; }
  void SetEulaFileName(const QString& fileName) { FEulaFileName = fileName; }
  // OK is enabled exactly while the box is ticked.
  void EnableOkButton();

  QWidget* ButtonPanel() const { return FButtonPanel; }
  QCheckBox* AcceptCheckBox() const { return FAcceptCheckBox; }
  QPushButton* PrintButton() const { return FPrintButton; }
  QPushButton* OkButton() const { return FOkButton; }
  QPushButton* CancelButton() const { return FCancelButton; }

  void UpdateCaptions() override;

protected:
  void FormCreate() override;
  void FormShow() override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* FButtonPanel;
  QCheckBox* FAcceptCheckBox;
  QPushButton* FPrintButton;
  QPushButton* FOkButton;
  QPushButton* FCancelButton;
  QString FEulaFileName;
};
