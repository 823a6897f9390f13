#pragma once
// Updates every project database below a root folder: shows the newest update the program
// carries, lists the databases that are old or do not connect, and on Update runs the update
// on each and shows the outcome per database. When it closes, the data module names the
// database it named before, disconnected.

#include "KnDialog.h"

#include <QStringList>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TKSoilDataModule;
class TKUpdateAllDatabasesController;

class TKUpdateAllDatabasesDialog : public TKDialog
{
  Q_OBJECT

public:
  // DataModule is not owned.
  TKUpdateAllDatabasesDialog(QWidget* owner, TKSoilDataModule& dataModule);
  ~TKUpdateAllDatabasesDialog() override;

  // Empty means the program's folder.
  QString RootFolder() const;
  void SetRootFolder(const QString& folder);
  const QStringList& Scripts() const;
  const QStringList& Databases() const;

  QLabel* CurrentVersionLabel() const { return FCurrentVersionLabel; }
  QLineEdit* DBRootEdit() const { return FDBRootEdit; }
  QToolButton* DBRootDirButton() const { return FDBRootDirButton; }
  QPlainTextEdit* DatabasesRichEdit() const { return FDatabasesRichEdit; }

  void done(int result) override;

protected:
  void FormShow() override;
  void UpdateCaptions() override;
  // Updates every listed database, then shows the results and closes.
  void OkButtonClick() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Rescan();
  void DBRootDirButtonClick();
  void DBRootEditExit();
  void ShowResults();

  std::unique_ptr<TKUpdateAllDatabasesController> FController;
  QLabel* FCurrentVersionLabel;
  QLineEdit* FDBRootEdit;
  QToolButton* FDBRootDirButton;
  QPlainTextEdit* FDatabasesRichEdit;
  bool FClosing = false;
};
