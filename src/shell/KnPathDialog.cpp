/*
 * Runs a modal folder browser and keeps the chosen folder as the start of the next run. The dialog
 * lives on Execute's stack, and FDialog and FStatusLabel point into it only during that call. That
 * lets the OnShow and OnSelect handlers use the setters to change the open browser.
 */
#include "KnPathDialog.h"

#include "KnErrors.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QWidget>

namespace
{
// An exception in an event handler of the browser is shown; the browser stays usable.
template <class F>
void ShowingErrors(F&& handler)
{
  try
  {
    handler();
  }
  catch (const std::exception& e)
  {
    ShowCenteredMessageDlg(ExceptionMessage(e), TKMsgDlgType::Error, TKMsgButton::OK, 0);
  }
}

QString WithoutTrailingSlash(QString folder)
{
  // The size test keeps the root: "/" stays "/", while "/data//" becomes "/data".
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
    folder.chop(1);
  return folder;
}
} // namespace

TPathDialog::TPathDialog(QObject* owner)
  : QObject(owner)
{
}

TPathDialog::~TPathDialog() = default;

void TPathDialog::SetDirectory(const QString& value)
{
  FDirectory = value.isEmpty() ? QDir::currentPath() : WithoutTrailingSlash(value);
  if (FDialog)
    FDialog->setDirectory(FDirectory);
}

void TPathDialog::SetStatusText(const QString& value)
{
  FStatusText = value;
  // Without an open status line the text is only stored, and the next Execute puts it into the new
  // label.
  if (FStatusLabel && ShowStatus)
    FStatusLabel->setText(value);
}

QString TPathDialog::RootFolder() const
{
  if (RootItem == TRootItem::riDesktop)
  {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The reported desktop location need not exist, so the home folder stands in for it.
    if (QDir(desktop).exists())
      return desktop;
    return QDir::homePath();
  }
  return QDir::rootPath();
}

bool TPathDialog::Execute()
{
  QWidget* ownerWidget = qobject_cast<QWidget*>(parent());
  QFileDialog dialog(ownerWidget ? ownerWidget->window() : nullptr);
  dialog.setObjectName(QStringLiteral("PathDialog"));
  dialog.setWindowTitle(Title);
  // Qt's own dialog is a widget with a layout, which the status label below needs to be placed in.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setDirectory(FDirectory.isEmpty() ? RootFolder() : FDirectory);
  FDialog = &dialog;
  if (ShowStatus)
  {
    FStatusLabel = new QLabel(FStatusText, &dialog);
    FStatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
      grid->addWidget(FStatusLabel, grid->rowCount(), 0, 1, grid->columnCount());
  }
  connect(&dialog, &QFileDialog::currentChanged, this, [this](const QString& path) {
    // A highlighted entry that is not a folder is reported as an empty path.
    if (OnSelect)
      ShowingErrors([&] { OnSelect(*this, QFileInfo(path).isDir() ? path : QString()); });
  });
  if (OnShow)
    ShowingErrors([this] { OnShow(*this); });
  const bool accepted = ModalRunner().RunDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  if (accepted)
    FDirectory = WithoutTrailingSlash(dialog.selectedFiles().first());
  // Both pointers would dangle once the local dialog, which owns the label, is destroyed on
  // return.
  FDialog = nullptr;
  FStatusLabel = nullptr;
  return accepted;
}
