/*
 * Lets the user type, pick or browse for a folder and keeps the choice in the program settings for
 * the next time. On creation the folder box and the check box are filled from those settings; OK
 * checks that the folder exists, writes both values back and then hands over to the base dialog.
 * The settings object may be absent: the window still works then, starts at the current directory
 * and remembers nothing.
 */
#include "KnStartBatchDlg.h"

#include "KnMessageDlg.h"
#include "KnPathDialog.h"
#include "KnProgramSettings.h"
#include "KnStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QToolButton>

namespace
{
constexpr int HelpContextStartBatch = 177;
constexpr int MaxRememberedFolders = 9;

constexpr TSL SSelectBatchFolder = {
  {"Selecteer map voor batchverwerking", "Select folder for batch processing", "Select folder for batch processing",
   "Sélectionnez le répertoire pour le traitement par lots", "Select folder for batch processing"}};

QString WithoutTrailingSlash(QString folder)
{
  // "/data/jobs//" becomes "/data/jobs". The size test keeps a lone "/", which would otherwise
  // turn into an empty text.
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
    folder.chop(1);
  return folder;
}
} // namespace

TKStartBatchDlg::TKStartBatchDlg(QWidget* parent)
  : TKDialog(parent)
{
  setObjectName(QStringLiteral("StartBatchDlg"));
  SetHelpContext(HelpContextStartBatch);
  auto* grid = new QGridLayout(ClientArea());
  grid->setContentsMargins(8, 8, 8, 8);
  FDirectoryComboBox = new QComboBox(ClientArea());
  FDirectoryComboBox->setObjectName(QStringLiteral("DirectoryComboBox"));
  FDirectoryComboBox->setAccessibleName(QStringLiteral("Folder"));
  FDirectoryComboBox->setEditable(true);
  // Without NoInsert, Enter would add the typed text to the list, and OkButtonClick, which saves
  // the list's items, would store folders it never checked.
  FDirectoryComboBox->setInsertPolicy(QComboBox::NoInsert);
  FDirectoryComboBox->setMinimumWidth(285);
  FBrowseButton = new QToolButton(ClientArea());
  FBrowseButton->setObjectName(QStringLiteral("BrowseButton"));
  FBrowseButton->setText(QStringLiteral("..."));
  FBrowseButton->setFixedSize(21, 21);
  FIncludeSubFoldersCheckBox = new QCheckBox(ClientArea());
  FIncludeSubFoldersCheckBox->setObjectName(QStringLiteral("IncludeSubFoldersCheckBox"));
  grid->addWidget(FDirectoryComboBox, 0, 0);
  grid->addWidget(FBrowseButton, 0, 1);
  grid->addWidget(FIncludeSubFoldersCheckBox, 1, 0, 1, 2);
  // The empty third row takes the spare height, so the two filled rows stay together at the top.
  grid->setRowStretch(2, 1);
  connect(FBrowseButton, &QToolButton::clicked, this, [this] { BrowseButtonClick(); });
}

TKStartBatchDlg::~TKStartBatchDlg() = default;

void TKStartBatchDlg::FormCreate()
{
  TKDialog::FormCreate();
  if (!HasGlobalProgramSettings())
  {
    FDirectoryComboBox->setEditText(QDir::currentPath());
    return;
  }
  const TKProgramSettings& settings = GlobalProgramSettings();
  FIncludeSubFoldersCheckBox->setChecked(settings.RecursiveBatch());
  FDirectoryComboBox->addItems(settings.BatchFolders());
  const QString folder = settings.BatchDirectory();
  // Must follow addItems: filling an empty combo box selects its first item and would overwrite
  // the text set here.
  FDirectoryComboBox->setEditText(folder.isEmpty() ? QDir::currentPath() : folder);
}

void TKStartBatchDlg::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  setWindowTitle(QStringLiteral("Start Batch Calculation"));
  FIncludeSubFoldersCheckBox->setText(QStringLiteral("Include subfolders"));
}

QString TKStartBatchDlg::GetFolder() const
{
  return FDirectoryComboBox->currentText();
}

bool TKStartBatchDlg::GetIncludeSubFolders() const
{
  return FIncludeSubFoldersCheckBox->isChecked();
}

void TKStartBatchDlg::BrowseButtonClick()
{
  auto* browser = new TPathDialog(this);
  browser->RootItem = TRootItem::riDesktop;
  browser->Title = LangText(SSelectBatchFolder);
  browser->SetDirectory(WithoutTrailingSlash(FDirectoryComboBox->currentText()));
  // Cancelling leaves the typed text as it was. A chosen folder goes into the edit field only; it
  // joins the list on OK.
  if (browser->Execute())
    FDirectoryComboBox->setEditText(browser->Directory());
  browser->deleteLater();
}

QStringList TKStartBatchDlg::RememberFolder(QStringList folders, const QString& folder)
{
  // A folder already listed keeps its place; it does not move to the front. The comparison is
  // exact, so letter case counts.
  if (folders.contains(folder))
    return folders;
  folders.prepend(folder);
  if (folders.size() > MaxRememberedFolders)
    folders.removeAt(MaxRememberedFolders - 1);
  return folders;
}

void TKStartBatchDlg::OkButtonClick()
{
  const QString text = FDirectoryComboBox->currentText();
  const QString folder = WithoutTrailingSlash(text);
  // An empty or missing folder, or a path to a file, keeps the window open with nothing saved. The
  // message shows the text as typed, not the trimmed form.
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
  {
    ShowCenteredMessageDlg(QStringLiteral("Folder '%1' does not exist.").arg(text), TKMsgDlgType::Error,
                           TKMsgButton::OK, 0);
    return;
  }
  if (HasGlobalProgramSettings())
  {
    TKProgramSettings& settings = GlobalProgramSettings();
    settings.SetRecursiveBatch(GetIncludeSubFolders());
    QStringList items;
    for (int i = 0; i < FDirectoryComboBox->count(); ++i)
      items.append(FDirectoryComboBox->itemText(i));
    settings.SetBatchFolders(RememberFolder(items, folder));
    // Settings receive the trimmed folder, while GetFolder still returns the text as typed, a
    // trailing slash included.
    settings.SetBatchDirectory(folder);
  }
  TKDialog::OkButtonClick();
}
