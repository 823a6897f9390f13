#pragma once
// Start Batch Calculation: the folder whose projects a batch run re-saves, chosen from the
// folders used before or browsed for, and whether its sub-folders count too.

#include "KnDialog.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QToolButton;

class TKStartBatchDlg : public TKDialog
{
  Q_OBJECT

public:
  explicit TKStartBatchDlg(QWidget* parent = nullptr);
  ~TKStartBatchDlg() override;

  QString GetFolder() const;
  bool GetIncludeSubFolders() const;

  QComboBox* DirectoryComboBox() const { return FDirectoryComboBox; }
  QToolButton* BrowseButton() const { return FBrowseButton; }
  QCheckBox* IncludeSubFoldersCheckBox() const { return FIncludeSubFoldersCheckBox; }

  void BrowseButtonClick();
  void UpdateCaptions() override;

  // Folder first when it is not listed yet; above nine entries the ninth goes.
  static QStringList RememberFolder(QStringList folders, const QString& folder);

protected:
  void FormCreate() override;
  void OkButtonClick() override;

private:
  QComboBox* FDirectoryComboBox;
  QToolButton* FBrowseButton;
  QCheckBox* FIncludeSubFoldersCheckBox;
};
