/*
 * Gathers a system report and the user's problem description and passes them on by mail, printer
 * or text file. The constructor builds the controls and an empty-captioned page pair, FormCreate
 * fills in the contact block, and FormShow collects the file names, builds the report and displays
 * it. The three command buttons read the description at the moment they are clicked, so later
 * edits count. FReport does the text work and is tied to the current FSource, which is why
 * changing the source makes a new report object.
 */
#include "KnSupportDlg.h"

#include "KnApplication.h"
#include "KnCustomMainForm.h"
#include "KnGlobals.h"
#include "KnLauncher.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnPrintReport.h"
#include "KnProjectSettings.h"
#include "KnSupportMailDlg.h"
#include "KnSupportStrings.h"
#include "KnTextFile.h"
#include "LithovaVersion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// Runs a button's command; an exception from it is reported, never passed into Qt.
QLabel* AddLabel(QWidget* parent, QLayout* layout, const char* name)
{
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  // Lets the user copy an address or phone number from the window.
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label);
  return label;
}

QPlainTextEdit* AddEditor(QWidget* page, const char* name, const QString& accessibleName)
{
  auto* layout = new QVBoxLayout(page);
  auto* editor = new QPlainTextEdit(page);
  editor->setObjectName(QLatin1String(name));
  editor->setAccessibleName(accessibleName);
  // A fixed-pitch font without wrapping keeps text lined up with spaces in its columns; the
  // problem page turns wrapping on again afterwards.
  editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(editor);
  return editor;
}
} // namespace

TKSupportDlg::TKSupportDlg(QWidget* parent) : TKDialog(parent), FSupportPrintDialog(this)
{
  setObjectName(QStringLiteral("SupportDlg"));
  // FSource already points at FLocalSource through its member initializer. Making the report here
  // keeps FReport non-null, which the accessors in the header rely on, as they dereference it
  // unchecked.
  FReport = std::make_unique<TKSupportReport>(*FSource);
  FSupportPrintDialog.SetPrintToFile(true);
  // Goes with FormKeyDown, which leaves Enter to the editors.
  SetEnterMovesFocus(false);

  auto* layout = new QVBoxLayout(ClientArea());
  FLogoPanel = new QWidget(ClientArea());
  FLogoPanel->setObjectName(QStringLiteral("LogoPanel"));
  auto* logoLayout = new QHBoxLayout(FLogoPanel);
  logoLayout->setContentsMargins(0, 0, 0, 0);
  FLogoImage = new QLabel(FLogoPanel);
  FLogoImage->setObjectName(QStringLiteral("LogoImage"));
  FLogoImage->setAccessibleName(QStringLiteral("Logo"));
  logoLayout->addWidget(FLogoImage, 0, Qt::AlignTop);
  auto* contact = new QVBoxLayout;
  contact->setSpacing(1);
  FCompanyLabel = AddLabel(FLogoPanel, contact, "CompanyLabel");
  QFont bold = FCompanyLabel->font();
  bold.setBold(true);
  FCompanyLabel->setFont(bold);
  FAdress1Label = AddLabel(FLogoPanel, contact, "Adress1Label");
  FAdress2Label = AddLabel(FLogoPanel, contact, "Adress2Label");
  FAdress3Label = AddLabel(FLogoPanel, contact, "Adress3Label");
  FPhoneLabel = AddLabel(FLogoPanel, contact, "PhoneLabel");
  FEmailLabel = AddLabel(FLogoPanel, contact, "EmailLabel");
  logoLayout->addLayout(contact, 1);
  layout->addWidget(FLogoPanel);

  FSupportPageControl = new QTabWidget(ClientArea());
  FSupportPageControl->setObjectName(QStringLiteral("SupportPageControl"));
  FSystemTabSheet = new QWidget(FSupportPageControl);
  FSystemTabSheet->setObjectName(QStringLiteral("SystemTabSheet"));
  FSysInfoRichEdit = AddEditor(FSystemTabSheet, "SysInfoRichEdit", QStringLiteral("System Info"));
  FSysInfoRichEdit->setReadOnly(true);
  FProblemTabSheet = new QWidget(FSupportPageControl);
  FProblemTabSheet->setObjectName(QStringLiteral("ProblemTabSheet"));
  FProblemRichEdit = AddEditor(FProblemTabSheet, "ProblemRichEdit", QStringLiteral("Problem Description"));
  // The user writes paragraphs; they wrap on screen and travel as lines.
  FProblemRichEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The page order matters: UpdateCaptions sets the titles by index, 0 for the system page and 1
  // for the problem page.
  FSupportPageControl->addTab(FSystemTabSheet, QString());
  FSupportPageControl->addTab(FProblemTabSheet, QString());
  layout->addWidget(FSupportPageControl, 1);

  // The commands sit left in the button panel; OK, captioned Close, is the cancel button.
  FSendToButton = AddCommandButton("SendToButton");
  FPrintButton = AddCommandButton("PrintButton");
  FSaveButton = AddCommandButton("SaveButton");
  CancelButton()->hide();
  HelpButton()->hide();
  OkButton()->move(HelpButton()->pos());
  connect(FSendToButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { SendThroughShellExecute(); }); });
  connect(FPrintButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintButtonClick(); }); });
  connect(FSaveButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveButtonClick(); }); });
  resize(640, 560);
}

TKSupportDlg::~TKSupportDlg() = default;

QPushButton* TKSupportDlg::AddCommandButton(const char* name)
{
  // The panel's layout holds a stretch and the align panel; commands go before both.
  auto* panelLayout = static_cast<QHBoxLayout*>(ButtonPanel()->layout());
  // A count of 2 means no command has been added yet, so only the first call inserts the 8-pixel
  // margin. That makes 3 items and the first button goes in at index 1; the next call finds 4
  // items and inserts at index 2. The buttons therefore stand from left to right in the order of
  // the calls.
  if (panelLayout->count() == 2)
    panelLayout->insertSpacing(0, 8);
  auto* button = new QPushButton(ButtonPanel());
  button->setObjectName(QLatin1String(name));
  // Push buttons in a QDialog are auto-default, so Enter could otherwise trigger a command such as
  // sending.
  button->setAutoDefault(false);
  panelLayout->insertWidget(panelLayout->count() - 2, button);
  return button;
}

void TKSupportDlg::SetSystemInfoSource(const TKSystemInfoSource* source)
{
  // A null source switches back to this machine. The pointer is kept, so a source passed in must
  // outlive its use here. The new report object drops whatever the old one had gathered, and
  // nothing is refilled until FormShow runs, so set the source before showing the window.
  FSource = source ? source : &FLocalSource;
  FReport = std::make_unique<TKSupportReport>(*FSource);
}

void TKSupportDlg::FormCreate()
{
  TKDialog::FormCreate();
  // Replaces any address set before this point. The mail command reads the member again when it is
  // clicked, so a later change reaches the mail but not the label.
  SupportAddress = QStringLiteral(LITHOVA_SUPPORT_EMAIL);
  FCompanyLabel->setText(QStringLiteral(LITHOVA_SUPPORT_DESK_NAME));
  FAdress1Label->setText(QStringLiteral(LITHOVA_SUPPORT_ADDRESS1));
  FAdress2Label->setText(QStringLiteral(LITHOVA_SUPPORT_ADDRESS2));
  FAdress3Label->setText(QStringLiteral(LITHOVA_SUPPORT_ADDRESS3));
  FPhoneLabel->setText(LangText(SSupportPhone) + QStringLiteral(LITHOVA_SUPPORT_PHONE));
  FEmailLabel->setText(LangText(SSupportEmail) + SupportAddress);
  const QString logo = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(LITHOVA_SUPPORT_LOGO));
  QPixmap picture(logo);
  // A missing or unreadable logo file gives a null pixmap; the application's icon then stands in,
  // and if that is null too the label is hidden.
  if (picture.isNull())
    picture = QApplication::windowIcon().pixmap(64, 64);
  if (!picture.isNull())
    FLogoImage->setPixmap(picture.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  FLogoImage->setHidden(picture.isNull());
}

void TKSupportDlg::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  setWindowTitle(LangText(SSupportCaption));
  FSupportPageControl->setTabText(0, LangText(SSupportSystemTab));
  FSupportPageControl->setTabText(1, LangText(SSupportProblemTab));
  FSendToButton->setText(LangText(SSupportSendButton));
  FSendToButton->setToolTip(LangText(SSupportSendHint));
  FPrintButton->setText(LangText(SSupportPrintButton));
  FPrintButton->setToolTip(LangText(SSupportPrintHint));
  FSaveButton->setText(LangText(SSupportSaveButton));
  FSaveButton->setToolTip(LangText(SSupportSaveHint));
  OkButton()->setText(LangText(SSupportCloseButton));
}

void TKSupportDlg::FormShow()
{
  TKDialog::FormShow();
  // The order is fixed: the report is built from the file lists, and the editor shows the built
  // lines. The problem text is left alone, so it survives a second showing.
  FillFileLists();
  BuildReport();
  FSysInfoRichEdit->setPlainText(Report().join(u'\n'));
  FSysInfoRichEdit->moveCursor(QTextCursor::Start);
  FSupportPageControl->setCurrentWidget(FProblemTabSheet);
  FProblemRichEdit->setFocus(Qt::OtherFocusReason);
  FSendToButton->setEnabled(true);
}

void TKSupportDlg::FormKeyDown(QKeyEvent* event)
{
  const int key = event->key();
  // Enter stays a line break in the editors.
  if (key == Qt::Key_Return || key == Qt::Key_Enter)
    return;
  if (key == Qt::Key_Escape)
  {
    // Escape and the Close button end the window in the same way, with Rejected; no path in this
    // class reports Accepted.
    done(QDialog::Rejected);
    return;
  }
  TKDialog::FormKeyDown(event);
}

void TKSupportDlg::OkButtonClick()
{
  // The base class's OK handling is deliberately not called, as there is nothing to confirm.
  done(QDialog::Rejected);
}

void TKSupportDlg::FillFileLists()
{
  QStringList names;
  // The callback is optional. Without it the report still gets its call, with an empty list.
  if (OnGetFileList)
    OnGetFileList(this, names);
  FReport->FillFileLists(names);
}

void TKSupportDlg::BuildReport()
{
  // Lives until the end of the function and so spans the whole build.
  TKWaitCursor wait;
  FReport->BuildReport();
}

QString TKSupportDlg::ProblemDescription() const
{
  // Line breaks typed by the user come back as newlines; breaks made only by wrapping on screen do
  // not.
  return FProblemRichEdit->toPlainText();
}

void TKSupportDlg::SendThroughShellExecute()
{
  const QString projectFile = HasAppGlobals() ? AppGlobals().GetInputFileName() : QString();
  // The unique_ptr frees the mail window on every way out, so it does not pile up as a child of
  // this one.
  std::unique_ptr<TKSupportMailDlg> mail(TKForm::CreateForm<TKSupportMailDlg>(this));
  mail->AttachFile = false;
  // Attaching is offered only for a project that has a file name and exists on disk; a new,
  // unsaved project has nothing to show.
  mail->CanAttach = !projectFile.isEmpty() && QFileInfo::exists(projectFile);
  mail->TargetAddress = SupportAddress;
  if (mail->ShowModal() != QDialog::Accepted)
    return;
  // The URL is made without the project file. AttachFile, read back after the window closes, only
  // leads to the file being shown in its folder.
  GlobalLauncher().SendMail(FReport->MailUrl(SupportAddress, ProblemDescription()));
  if (mail->AttachFile)
  {
    // Not this window's child: the file manager is asked even when the window has closed.
    QTimer::singleShot(ShowFileDelayMs, QCoreApplication::instance(), [projectFile] {
      // By the time the timer fires the program may be shutting down, so the launcher is tested
      // again. The path was captured by value and no member is touched, so the lambda does not
      // depend on this window.
      if (HasGlobalLauncher())
        GlobalLauncher().ShowInFolder(projectFile);
    });
  }
}

void TKSupportDlg::PrintButtonClick()
{
  TKPrintReport& report = GlobalPrintReport();
  // The print report is a shared object, so the texts, title and dialog are all set again for each
  // print. Header and footer use the output language, the title the interface language.
  report.ApplyPageSettings(GlobalProjectSettings(), PageKindReports);
  report.HeaderText = OutputLangText(SSupportPrintHeader);
  report.FooterText = OutputLangText(SSupportPrintFooter);
  report.Title = LangText(SSupportPrintTitle);
  report.PrintDialog = &FSupportPrintDialog;
  report.ShowPrintDialog = true;
  // BuildRequestText is static and sees only the description, so the printout does not draw on the
  // report held in FReport.
  report.PrintLines(this, TKSupportReport::BuildRequestText(ProblemDescription()));
}

void TKSupportDlg::SaveButtonClick()
{
  TKFilePrompt prompt;
  prompt.Kind = TKFilePromptKind::Save;
  prompt.Parent = this;
  prompt.Caption = QStringLiteral("Save Support Report As");
  // The suggested file name travels in the Directory field.
  prompt.Directory = TKSupportReport::SaveFileName();
  prompt.Filter = QStringLiteral("Text files (*.txt);;All files (*)");
  prompt.DefaultSuffix = QStringLiteral("txt");
  prompt.ConfirmOverwrite = true;
  const TKFilePromptResult answer = ModalRunner().PromptForFiles(prompt);
  // Cancelling, or an answer without a file name, writes nothing.
  if (!answer.Accepted || answer.File().isEmpty())
    return;
  try
  {
    // Unlike printing, saving goes through this window's FReport. Only EInOutError is turned into
    // the message below; any other exception leaves this method for the caller.
    WriteTextFileLines(answer.File(), FReport->SavedLines(ProblemDescription()));
  }
  catch (const EInOutError&)
  {
    ShowCenteredMessageDlg(LangText(SSupportOutputFileWriteError), TKMsgDlgType::Error, TKMsgButton::OK, 0);
  }
}
