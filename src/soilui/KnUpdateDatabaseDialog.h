#pragma once
// Shown while a project database is opened whose version is too old: lists the old database
// levels, says whether the update scripts are there, and runs them on Update. The modal
// result OK means the database was updated and is connected afresh.

#include "KnDialog.h"

#include <QStringList>
#include <memory>

class QLabel;
class QTreeWidget;
class TKSoilDataModule;
class TKUpdateDatabaseController;

class TKUpdateDatabaseDialog : public TKDialog
{
  Q_OBJECT

public:
  // DataModule is not owned.
  TKUpdateDatabaseDialog(QWidget* owner, TKSoilDataModule& dataModule);
  ~TKUpdateDatabaseDialog() override;

  const QStringList& Scripts() const;

  QLabel* UpdateRequiredLabel() const { return FUpdateRequiredLabel; }
  QTreeWidget* DatabaseListView() const { return FDatabaseListView; }
  QLabel* UpdatesAvailableLabel() const { return FUpdatesAvailableLabel; }
  QLabel* BackupAdviceLabel() const { return FBackupAdviceLabel; }

protected:
  void FormCreate() override;
  void FormShow() override;
  void UpdateCaptions() override;
  // Updates; closes with OK when that worked, else with Cancel.
  void OkButtonClick() override;

private:
  std::unique_ptr<TKUpdateDatabaseController> FController;
  QLabel* FUpdateRequiredLabel;
  QTreeWidget* FDatabaseListView;
  QLabel* FUpdatesAvailableLabel;
  QLabel* FBackupAdviceLabel;
};
