/*
 * Runs one update over a list of databases found below a root folder, with the controller holding
 * the folder, the lists and the results while the dialog shows them. FormShow looks for the
 * scripts and then scans; after that each change of folder, typed or browsed, ends in Rescan,
 * which refills the list and decides whether Update is enabled. Update first moves the focus so
 * that a typed folder is taken over, then runs the controller, shows the results and closes.
 * Closing passes through done, which has the controller restore its state last.
 */
#include "KnUpdateAllDatabasesDialog.h"

#include "KnApplication.h"
#include "KnFileUtils.h"
#include "KnModalRunner.h"
#include "KnUpdateAllDatabasesResultsDialog.h"
#include "KnUpdateDatabaseController.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace
{
constexpr int HelpContextUpdateAllDatabases = 238;
} // namespace

TKUpdateAllDatabasesDialog::TKUpdateAllDatabasesDialog(QWidget* owner, TKSoilDataModule& dataModule)
  : TKDialog(owner)
  , FController(std::make_unique<TKUpdateAllDatabasesController>(dataModule))
{
  setObjectName(QStringLiteral("UpdateAllDatabasesDialog"));
  SetHelpContext(HelpContextUpdateAllDatabases);
  setSizeGripEnabled(true);
  auto* layout = new QGridLayout(ClientArea());
  layout->setContentsMargins(8, 8, 8, 0);

  auto* versionTitle = new QLabel(QStringLiteral("Available update version: "), ClientArea());
  versionTitle->setObjectName(QStringLiteral("VersionTitleLabel"));
  FCurrentVersionLabel = new QLabel(ClientArea());
  FCurrentVersionLabel->setObjectName(QStringLiteral("CurrentVersionLabel"));
  auto* versionRow = new QHBoxLayout;
  versionRow->addWidget(versionTitle);
  versionRow->addWidget(FCurrentVersionLabel, 1);
  layout->addLayout(versionRow, 0, 0, 1, 2);

  auto* rootLabel = new QLabel(QStringLiteral("&Database  root directory:"), ClientArea());
  rootLabel->setObjectName(QStringLiteral("DBRootLabel"));
  layout->addWidget(rootLabel, 1, 0, 1, 2);
  FDBRootEdit = new QLineEdit(ClientArea());
  FDBRootEdit->setObjectName(QStringLiteral("DBRootEdit"));
  FDBRootEdit->setAccessibleName(QStringLiteral("Database root directory"));
  // The buddy makes Alt+D, from the & in the label, put the focus in the edit.
  rootLabel->setBuddy(FDBRootEdit);
  // Sends the edit's events through eventFilter, which is how the dialog learns that the user has
  // left it.
  FDBRootEdit->installEventFilter(this);
  layout->addWidget(FDBRootEdit, 2, 0);
  FDBRootDirButton = new QToolButton(ClientArea());
  FDBRootDirButton->setObjectName(QStringLiteral("DBRootDirButton"));
  FDBRootDirButton->setText(QStringLiteral("..."));
  FDBRootDirButton->setAccessibleName(QStringLiteral("Browse..."));
  SetWidgetHint(FDBRootDirButton, QStringLiteral("Browse..."));
  layout->addWidget(FDBRootDirButton, 2, 1);

  auto* databasesLabel = new QLabel(QStringLiteral("Databases to be updated:"), ClientArea());
  databasesLabel->setObjectName(QStringLiteral("DatabasesLabel"));
  layout->addWidget(databasesLabel, 3, 0, 1, 2);
  FDatabasesRichEdit = CreateReadOnlyListText(
    ClientArea(), QStringLiteral("DatabasesRichEdit"), QStringLiteral("Databases to be updated"));
  layout->addWidget(FDatabasesRichEdit, 4, 0, 1, 2);
  layout->setRowStretch(4, 1);

  connect(FDBRootDirButton, &QToolButton::clicked, this, [this] { DBRootDirButtonClick(); });
  resize(760, 400);
}

// Defined here because the unique_ptr needs the complete controller type to delete it, and the
// header only declares that type.
TKUpdateAllDatabasesDialog::~TKUpdateAllDatabasesDialog() = default;

QString TKUpdateAllDatabasesDialog::RootFolder() const
{
  return FController->RootFolder();
}

// Only the controller gets the folder; the edit and the list follow in FormShow, or the list at
// the next Rescan.
void TKUpdateAllDatabasesDialog::SetRootFolder(const QString& folder)
{
  FController->SetRootFolder(folder);
}

const QStringList& TKUpdateAllDatabasesDialog::Scripts() const
{
  return FController->Scripts();
}

const QStringList& TKUpdateAllDatabasesDialog::Databases() const
{
  return FController->Databases();
}

void TKUpdateAllDatabasesDialog::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  setWindowTitle(QStringLiteral("Update All Databases"));
  OkButton()->setText(QStringLiteral("&Update"));
}

void TKUpdateAllDatabasesDialog::FormShow()
{
  TKDialog::FormShow();
  // done leaves this set, so a dialog shown a second time would otherwise ignore the user leaving
  // the edit.
  FClosing = false;
  // Must come before the edit is filled, so that the edit shows the folder the scan uses.
  FController->DefaultRootFolder();
  FDBRootEdit->setText(FController->RootFolder());
  OkButton()->setEnabled(false);
  {
    TKWaitCursor wait;
    OkButton()->setEnabled(FController->FindScripts());
  }
  FCurrentVersionLabel->setText(FController->AvailableVersionText());
  Rescan();
  CenterWindowOnScreen(this);
}

// The inner block ends the wait cursor once the scan is over. An empty result disables Update,
// which OkButtonClick relies on.
void TKUpdateAllDatabasesDialog::Rescan()
{
  {
    TKWaitCursor wait;
    FController->ScanDatabases();
  }
  FDatabasesRichEdit->setPlainText(FController->DatabasesText());
  OkButton()->setEnabled(FController->HasDatabases());
}

void TKUpdateAllDatabasesDialog::DBRootDirButtonClick()
{
  EnsureCurrentDirExists(FController->RootFolder());
  TKFilePrompt prompt;
  prompt.Kind = TKFilePromptKind::Folder;
  prompt.Parent = this;
  prompt.Caption = QStringLiteral("Database root directory");
  prompt.Directory = FController->RootFolder();
  const TKFilePromptResult answer = ModalRunner().PromptForFiles(prompt);
  // A cancelled prompt keeps the folder, yet the scan below still runs and refreshes the list.
  if (answer.Accepted && !answer.File().isEmpty())
  {
    FController->SetRootFolder(IncludeTrailingSeparator(answer.File()));
    FDBRootEdit->setText(FController->RootFolder());
  }
  Rescan();
}

// Takes the typed text as it stands and scans even when it has not changed.
void TKUpdateAllDatabasesDialog::DBRootEditExit()
{
  FController->SetRootFolder(FDBRootEdit->text());
  Rescan();
}

bool TKUpdateAllDatabasesDialog::eventFilter(QObject* watched, QEvent* event)
{
  // The edit is left when the focus moves to another control of this dialog; the dialog
  // losing the activation (a prompt, a message) or closing is no exit.
  if (watched == FDBRootEdit && event->type() == QEvent::FocusOut && !FClosing && isVisible())
  {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      DBRootEditExit();
  }
  // The event still goes on to the inherited filter, so the edit can handle its own loss of focus.
  return TKDialog::eventFilter(watched, event);
}

void TKUpdateAllDatabasesDialog::OkButtonClick()
{
  // Taking the focus first lets a changed root folder be scanned before the run.
  OkButton()->setFocus(Qt::OtherFocusReason);
  // setFocus delivers the edit's FocusOut before it returns, so DBRootEditExit and Rescan have
  // already run here. If the new folder gave no databases, Rescan disabled the button, which then
  // lost the focus, and nothing is updated.
  if (focusWidget() != OkButton())
    return;
  {
    TKWaitCursor wait;
    FController->UpdateDatabases();
  }
  // Shown before the inherited handler closes the dialog, so the results appear above it and
  // before done calls Restore.
  ShowResults();
  TKDialog::OkButtonClick();
}

void TKUpdateAllDatabasesDialog::ShowResults()
{
  // The unique_ptr deletes the results dialog on return instead of leaving it until this dialog
  // goes.
  std::unique_ptr<TKUpdateAllDatabasesResultsDialog> results(
    TKForm::CreateForm<TKUpdateAllDatabasesResultsDialog>(this));
  results->ResultsRichEdit()->setPlainText(FController->ResultsText());
  results->ShowModal();
}

void TKUpdateAllDatabasesDialog::done(int result)
{
  // Set before the inherited call, because hiding the dialog can take the focus from the edit, and
  // that would start another scan while closing.
  FClosing = true;
  TKDialog::done(result);
  // Runs for every result, so a cancelled dialog restores as well as one that updated.
  FController->Restore();
}
