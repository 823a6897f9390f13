/*
 * Shows the name of an exported file and passes requests to open it, or to show its folder, to the
 * global launcher. The caller sets the name with SetFileName, which also sizes the window, and
 * then runs ShowModal.
 */
#include "KnExportCompleteForm.h"

#include "KnLauncher.h"
#include "KnModalRunner.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Shared by the layout and the width calculation in SetFileName; the two must agree or the name
// would not fit.
constexpr int NoticeMargin = 16;
}

TKExportCompleteForm::TKExportCompleteForm(QWidget* parent) : QDialog(parent), TKForm(this)
{
  setObjectName(QStringLiteral("ExportCompleteForm"));
  SetHelpContext(205);
  // Fixed English texts.
  setWindowTitle(QStringLiteral("Export complete"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(NoticeMargin, NoticeMargin, NoticeMargin, NoticeMargin);
  FMessageLabel = new QLabel(QStringLiteral("Successfully exported file:"), this);
  FMessageLabel->setObjectName(QStringLiteral("MessageLabel"));
  layout->addWidget(FMessageLabel);
  FFileLabel = new QLabel(this);
  FFileLabel->setObjectName(QStringLiteral("FileNameLabel"));
  FFileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(FFileLabel);
  layout->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  FOpenButton = new QPushButton(QStringLiteral("Open"), this);
  FOpenButton->setObjectName(QStringLiteral("OpenButton"));
  FOpenFolderButton = new QPushButton(QStringLiteral("Open Folder"), this);
  FOpenFolderButton->setObjectName(QStringLiteral("OpenFolderButton"));
  FCloseButton = new QPushButton(QStringLiteral("Close"), this);
  FCloseButton->setObjectName(QStringLiteral("CloseButton"));
  FCloseButton->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(FOpenButton);
  buttons->addWidget(FOpenFolderButton);
  buttons->addWidget(FCloseButton);
  layout->addLayout(buttons);

  // The name is read at the click, so the latest SetFileName counts. Without a launcher the click
  // does nothing, and the dialog stays open either way.
  connect(FOpenButton, &QPushButton::clicked, this, [this] {
    if (HasGlobalLauncher())
      GlobalLauncher().OpenFile(FFileName);
  });
  connect(FOpenFolderButton, &QPushButton::clicked, this, [this] {
    if (HasGlobalLauncher())
      GlobalLauncher().ShowInFolder(FFileName);
  });
  // Close is also the cancel button: Esc rejects the dialog.
  connect(FCloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TKExportCompleteForm::SetFileName(const QString& fileName)
{
  FFileName = fileName;
  FFileLabel->setText(fileName);
  // A name 300 pixels wide needs 2 * 16 + 300 = 332. The size hint wins when the buttons need
  // more. The label must have its new text before sizeHint is asked.
  const int width = 2 * NoticeMargin + QFontMetrics(FFileLabel->font()).horizontalAdvance(fileName);
  resize(std::max(width, sizeHint().width()), sizeHint().height());
}

int TKExportCompleteForm::ShowModal()
{
  // Close and Esc both reject and nothing here accepts, so the result carries no choice by the
  // user.
  return ModalRunner().RunDialog(*this);
}
