#pragma once
// The notice after an export: the file written, with buttons that open it or show it in
// its folder.

#include "KnForm.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TKExportCompleteForm : public QDialog, public TKForm
{
  Q_OBJECT

public:
  explicit TKExportCompleteForm(QWidget* parent = nullptr);

  // The file to show; the window widens so that the name fits with equal margins.
  void SetFileName(const QString& fileName);
  QString FileName() const { return FFileName; }
  int ShowModal();

  QPushButton* OpenButton() const { return FOpenButton; }
  QPushButton* OpenFolderButton() const { return FOpenFolderButton; }
  QPushButton* CloseButton() const { return FCloseButton; }
  QLabel* FileNameLabel() const { return FFileLabel; }

private:
  QString FFileName;
  QLabel* FMessageLabel;
  QLabel* FFileLabel;
  QPushButton* FOpenButton;
  QPushButton* FOpenFolderButton;
  QPushButton* FCloseButton;
};
