#pragma once
// The import dialog of stress tables: lists the tables of a stress-table import file for
// the user to pick one or more. A double click on a name takes it.
#include "KnDialog.h"

#include <QStringList>

class QListWidget;

class TKStressCurveImportDlg : public TKDialog
{
  Q_OBJECT

public:
  explicit TKStressCurveImportDlg(QWidget* parent = nullptr);
  ~TKStressCurveImportDlg() override;

  QString FileName;
  // The name selected first when the file holds it.
  QString SelectName;
  // The tables of FileName (ListStressCurveImportNames), listed by the caller before the
  // dialog is shown so that a file that cannot be read ends the import with its message.
  QStringList Names;

  QListWidget* ListBox() const { return FListBox; }
  // The selected names in list order.
  QStringList SelectedNames() const;
  void UpdateCaptions() override;

protected:
  void FormCreate() override;
  // Shows Names, SelectName (or the first) selected.
  void FormShow() override;

private:
  QListWidget* FListBox;
};
