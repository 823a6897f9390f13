/*
 * Builds a fixed-size dialog around the inherited text view: the text on top, a centred OK button
 * below. The constructor restyles the base's edit and layout, and FormShow loads StatusFileName
 * each time it runs. Every way out ends in accept().
 */
#include "KnProgramStatusTextView.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TKProgramStatusTextView::TKProgramStatusTextView(QWidget* parent) : TKTextView(parent)
{
  setObjectName(QStringLiteral("ProgramStatusTextView"));
  setWindowTitle(QStringLiteral("Program Info"));
  SetHelpContext(164);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  // The text lies on the window at 8, 8 without a frame, in the window's colour.
  QTextEdit* edit = RichEdit();
  // The cast is unchecked: the TKTextView constructor must already have installed a QVBoxLayout,
  // and replacing it with another layout type would break this.
  auto* box = static_cast<QVBoxLayout*>(layout());
  box->setContentsMargins(8, 8, 8, 0);
  edit->setFrameShape(QFrame::NoFrame);
  edit->setFixedSize(417, 217);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  edit->setPalette(palette);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  FBottomPanel = new QWidget(this);
  FBottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  FBottomPanel->setFixedHeight(38);
  auto* panelLayout = new QHBoxLayout(FBottomPanel);
  panelLayout->setContentsMargins(0, 6, 0, 6);
  panelLayout->addStretch(1);
  FOkButton = new QPushButton(QStringLiteral("OK"), FBottomPanel);
  FOkButton->setObjectName(QStringLiteral("OkButton"));
  FOkButton->setDefault(true);
  panelLayout->addWidget(FOkButton);
  panelLayout->addStretch(1);
  box->addWidget(FBottomPanel);
  // Margins, text and panel add up to 433 by 263; a change to the edit size or the panel height
  // must be repeated here.
  setFixedSize(8 + 417 + 8, 8 + 217 + 38);
  connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TKProgramStatusTextView::reject()
{
  accept();
}

TKProgramStatusTextView::~TKProgramStatusTextView() = default;

void TKProgramStatusTextView::FormCreate()
{
  TKTextView::FormCreate();
  FillOwnerArea = false;
}

void TKProgramStatusTextView::FormShow()
{
  TKTextView::FormShow();
  CenterOnMainWindow();
  SetWordWrap(true);
  if (QFileInfo(StatusFileName).isFile())
    LoadFile(StatusFileName);
  // Queued, so that the dialog closes from the event loop after FormShow has returned. The call is
  // virtual and reaches the override, hence accept(). A missing file takes this path too when the
  // edit holds no text.
  if (RichEdit()->document()->isEmpty())
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
  FOkButton->setFocus();
}

void TKProgramStatusTextView::resizeEvent(QResizeEvent* event)
{
  TKTextView::resizeEvent(event);
  RichEdit()->viewport()->update();
}
