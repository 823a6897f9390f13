/*
 * Builds the agreement window on top of a text viewer: the base shows the text, and this class
 * adds a button panel below it. FormCreate looks up the agreement file and stores its name.
 * FormShow then loads that file, or reports it missing and asks the application to terminate. The
 * tick box drives the OK button through EnableOkButton, and the dialog result tells the caller
 * whether the user agreed. SetEulaFileName can replace the name between creation and showing.
 */
#include "KnEulaForm.h"

#include "KnApplication.h"
#include "KnFileUtils.h"
#include "KnGlobals.h"
#include "KnMessageDlg.h"
#include "KnStrings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace
{
// One text per language, in the order LangText expects: Dutch comes first and French fourth, and
// the other places hold English. A new text must keep this order.
const TSL SEulaCaption = {{"Eind gebruikersovereenkomst", "End User License Agreement", "End User License Agreement",
                           "Contrat de licence utilisateur final", "End User License Agreement"}};
const TSL SEulaAccept = {{"Ik heb de licentieovereenkomst gelezen en ga ermee akkoord",
                          "I have read the license agreement and I agree",
                          "I have read the license agreement and I agree",
                          "J'ai lu le contrat de licence et je l'accepte",
                          "I have read the license agreement and I agree"}};
const TSL SEulaOk = {{"OK", "OK", "OK", "OK", "OK"}};
const TSL SEulaCancel = {{"Annuleren", "Cancel", "Cancel", "Annuler", "Cancel"}};
const TSL SEulaPrint = {{"Afdrukken...", "Print...", "Print...", "Imprimer...", "Print..."}};

// Auto-default is switched off because Qt otherwise makes a focused button the default one. Enter
// thus stays tied to OK, and does nothing while OK is disabled.
QPushButton* AddButton(QWidget* panel, QLayout* layout, const char* name, const QString& caption)
{
  auto* button = new QPushButton(caption, panel);
  button->setObjectName(QLatin1String(name));
  button->setAutoDefault(false);
  layout->addWidget(button);
  return button;
}
} // namespace

TTKEulaForm::TTKEulaForm(QWidget* parent) : TKTextView(parent)
{
  setObjectName(QStringLiteral("EulaForm"));
  QFont formFont(QStringLiteral("Tahoma"));
  formFont.setStyleHint(QFont::SansSerif);
  setFont(formFont);

  FButtonPanel = new QWidget(this);
  FButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
  FButtonPanel->setFixedHeight(41);
  auto* panelLayout = new QHBoxLayout(FButtonPanel);
  panelLayout->setContentsMargins(8, 0, 8, 0);
  FAcceptCheckBox = new QCheckBox(QStringLiteral("I have read the license agreement and I agree"), FButtonPanel);
  FAcceptCheckBox->setObjectName(QStringLiteral("AcceptCheckBox"));
  panelLayout->addWidget(FAcceptCheckBox);
  panelLayout->addStretch(1);
  auto* alignPanel = new QWidget(FButtonPanel);
  alignPanel->setObjectName(QStringLiteral("AlignPanel"));
  auto* alignLayout = new QHBoxLayout(alignPanel);
  alignLayout->setContentsMargins(0, 0, 0, 0);
  FPrintButton = AddButton(alignPanel, alignLayout, "PrintButton", QStringLiteral("Print ..."));
  FOkButton = AddButton(alignPanel, alignLayout, "OkButton", QStringLiteral("Ok"));
  FCancelButton = AddButton(alignPanel, alignLayout, "CancelButton", QStringLiteral("Cancel"));
  FOkButton->setDefault(true);
  panelLayout->addWidget(alignPanel);
  // The cast is unchecked, so the base constructor must already have installed a vertical box
  // layout. The panel is appended and so ends up below the text.
  static_cast<QVBoxLayout*>(layout())->addWidget(FButtonPanel);

  connect(FAcceptCheckBox, &QCheckBox::toggled, this, [this] { EnableOkButton(); });
  connect(FOkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(FPrintButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintActionExecute(this); }); });
}

TTKEulaForm::~TTKEulaForm() = default;

QString TTKEulaForm::FindEulaFile(const QString& programFolder, const QString& commonFilesFolder)
{
  QStringList folders{programFolder};
  // An unknown common files folder is no folder at all, never the root.
  if (!commonFilesFolder.isEmpty())
    folders << commonFilesFolder;
  // cleanPath resolves the dots in the text of the path, without looking at the disk:
  // "C:/Kn/bin/win" gives "C:/Kn".
  folders << QDir::cleanPath(programFolder + QStringLiteral("/../.."));
  QString path;
  FindFileInFolders(QLatin1String(EulaFileBaseName), folders, path);
  return path;
}

void TTKEulaForm::FindEulaFile()
{
  // Without the application globals the common files folder is passed as empty, which makes the
  // search skip it.
  FEulaFileName = FindEulaFile(QCoreApplication::applicationDirPath(),
                               HasAppGlobals() ? AppGlobals().GetCommonFilesFolder() : QString());
}

void TTKEulaForm::FormCreate()
{
  TKTextView::FormCreate();
  // Overwrites a name set earlier, so SetEulaFileName has an effect only after this.
  FindEulaFile();
}

void TTKEulaForm::FormShow()
{
  TKTextView::FormShow();
  CenterOnMainWindow();
  // The toggled signal comes only with a change, so the state must be set once here. Otherwise OK
  // would start enabled beside an unticked box.
  EnableOkButton();
  SetWordWrap(true);
  // The file is tested again at showing time, because the name may have been replaced or the file
  // removed since FormCreate.
  if (!FEulaFileName.isEmpty() && QFileInfo(FEulaFileName).isFile())
  {
    LoadFile(FEulaFileName);
    // Nothing to agree to: the window closes with Cancel once the modal loop runs.
    if (RichEdit()->document()->isEmpty())
      QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    // Focus on the box lets the space bar tick it at once. The queued reject for an empty text
    // runs after this, when control is back in the event loop.
    FAcceptCheckBox->setFocus();
    return;
  }
  ShowInformationDlg(QStringLiteral("This program is not installed correctly.\nCould not find end users license "
                                    "agreement (\"%1\").\nProgram will be aborted.")
                       .arg(QLatin1String(EulaFileBaseName)));
  // Application() may be null; then only the message is shown.
  if (TKApplication* app = Application())
    app->Terminate();
}

void TTKEulaForm::resizeEvent(QResizeEvent* event)
{
  TKTextView::resizeEvent(event);
  // Asks for a repaint of the whole text area, not just the part that was uncovered. update() only
  // queues it, so several resizes in a row can share one repaint.
  RichEdit()->viewport()->update();
}

void TTKEulaForm::EnableOkButton()
{
  FOkButton->setEnabled(FAcceptCheckBox->isChecked());
}

void TTKEulaForm::UpdateCaptions()
{
  // The base goes first, so that the window title set below is the one that stays. The texts given
  // in the constructor are placeholders until this runs.
  TKTextView::UpdateCaptions();
  setWindowTitle(LangText(SEulaCaption));
  FAcceptCheckBox->setText(LangText(SEulaAccept));
  FOkButton->setText(LangText(SEulaOk));
  FCancelButton->setText(LangText(SEulaCancel));
  FPrintButton->setText(LangText(SEulaPrint));
}
