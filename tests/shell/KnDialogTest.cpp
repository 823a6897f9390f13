/*
 * Exercises a two-field dialog built on TKDialog: button layout, captions, the Enter and Escape
 * keys, modal results, docking and help calls. In the modal tests a TKModalRunnerGuard installs a
 * scripted runner, and ShowModal hands the dialog to the queued steps, so a step has to be added
 * before the ShowModal call that uses it. A step that closes the dialog ends that call; when a
 * step leaves it open, the next step goes on with the same dialog. Settings, language and help
 * file are global state, set up before the dialog that depends on them.
 */
#include "KnDialog.h"
#include "KnGlobalConstants.h"
#include "KnHelpFile.h"
#include "KnModalRunner.h"
#include "KnProgramSettings.h"
#include "KnTestLauncher.h"
#include "KnWidgetTestUtils.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Two focusable fields are the least that can show Enter moving forward and Shift+Enter moving
// back. Q_OBJECT in a source file is the reason for the .moc include at the end.
class TKTwoFieldDlg : public TKDialog
{
  Q_OBJECT

public:
  explicit TKTwoFieldDlg(QWidget* parent = nullptr) : TKDialog(parent)
  {
    // The runner reports dialogs by this object name, and the help test expects the window title
    // below to turn into the keyword "Soil.properties".
    setObjectName(QStringLiteral("TwoFieldDlg"));
    setWindowTitle(QStringLiteral("Soil - properties"));
    auto* layout = new QVBoxLayout(ClientArea());
    First = new QLineEdit(ClientArea());
    First->setObjectName(QStringLiteral("NameEdit"));
    Second = new QLineEdit(ClientArea());
    Second->setObjectName(QStringLiteral("ColorEdit"));
    layout->addWidget(First);
    layout->addWidget(Second);
  }
  QLineEdit* First;
  QLineEdit* Second;
};

// A field that will not let go of the focus while it is empty, as a range check does.
class TKRefusingEdit : public QLineEdit
{
public:
  using QLineEdit::QLineEdit;

protected:
  // Taking the focus back inside the focus-out event means that a click on OK finds the focus
  // still here as long as the text is empty.
  void focusOutEvent(QFocusEvent* event) override
  {
    QLineEdit::focusOutEvent(event);
    if (text().isEmpty())
      setFocus();
  }
};

// Program settings for one test, with the Enter key setting given.
class TKSettingsScope
{
public:
  // The global settings have to exist before the Enter key setting can be stored in them. The
  // scope is declared ahead of the dialog, so it is destroyed after it.
  explicit TKSettingsScope(bool windowsStyleEnter)
  {
    CreateGlobalProgramSettings();
    GlobalProgramSettings().SetWindowsStyleEnterKey(windowsStyleEnter);
  }
  ~TKSettingsScope() { FreeGlobalProgramSettings(); }
};

using TDlgPtr = std::unique_ptr<TKTwoFieldDlg>;

// Gives an empty string when nothing has the focus, which can happen once a dialog has closed.
QString FocusName()
{
  return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}
} // namespace

TEST(KnDialog, LayoutHasTheButtonPanelAtTheBottomRight)
{
  TDlgPtr dlg(TKForm::CreateForm<TKTwoFieldDlg>());
  dlg->resize(400, 200);
  dlg->show();
  // The panel height is 8 + 25 + 8 = 41. Buttons are 73 wide with gaps of 7, so the left edges are
  // 8, 8 + 73 + 7 = 88 and 88 + 73 + 7 = 168. QRect::bottom() and right() give the last pixel
  // inside, hence the - 1.
  EXPECT_EQ(dlg->ButtonPanel()->height(), 41);
  EXPECT_EQ(dlg->ButtonPanel()->geometry().bottom(), dlg->height() - 1);
  EXPECT_EQ(dlg->AlignPanel()->geometry().right(), dlg->ButtonPanel()->width() - 1);
  EXPECT_EQ(dlg->OkButton()->geometry(), QRect(8, 8, 73, 25));
  EXPECT_EQ(dlg->CancelButton()->geometry(), QRect(88, 8, 73, 25));
  EXPECT_EQ(dlg->HelpButton()->geometry(), QRect(168, 8, 73, 25));
  EXPECT_EQ(dlg->HelpContext(), 194);
  EXPECT_EQ(dlg->findChild<QPushButton*>(QStringLiteral("OkButton")), dlg->OkButton());
}

TEST(KnDialog, ButtonCaptionsFollowTheInterfaceLanguage)
{
  // Set before the dialog is created and kept until after it is destroyed.
  const TKTestLanguageScope language(LanguageFrench);
  TDlgPtr dlg(TKForm::CreateForm<TKTwoFieldDlg>());
  dlg->show();
  EXPECT_EQ(dlg->OkButton()->text(), QStringLiteral("OK"));
  EXPECT_EQ(dlg->CancelButton()->text(), QStringLiteral("Annuler"));
  EXPECT_EQ(dlg->HelpButton()->text(), QStringLiteral("Aide"));
}

TEST(KnDialog, EnterFollowsTheWindowsStyleSetting)
{
  for (const bool windowsStyle : {true, false})
  {
    TKSettingsScope settings(windowsStyle);
    TDlgPtr dlg(TKForm::CreateForm<TKTwoFieldDlg>());
    EXPECT_EQ(dlg->OkButton()->isDefault(), windowsStyle);
    TKScriptedModalRunner runner;
    TKModalRunnerGuard guard(&runner);
    QStringList focusAfterKeys;
    runner.AddStep([&](QDialog&) {
      dlg->First->setFocus();
      SendKeyForTest(dlg.get(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      focusAfterKeys << FocusName();
      // With Windows style the first Return has pressed the default OK button and closed the
      // dialog, so the remaining keys would have no open dialog to act on.
      if (!dlg->isVisible())
        return;
      SendKeyForTest(dlg.get(), Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
      focusAfterKeys << FocusName();
      SendKeyForTest(dlg.get(), Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
      focusAfterKeys << FocusName();
      EXPECT_TRUE(dlg->isVisible());
    });
    const int result = dlg->ShowModal();
    // Without Windows style the only step ends with the dialog still open; as no step is left,
    // ShowModal returns Rejected.
    if (windowsStyle)
    {
      EXPECT_EQ(result, QDialog::Accepted);
      // Enter on a focused button presses that button.
      runner.AddStep([&](QDialog&) {
        // OK is the default button here, so a Rejected result proves that the focused button wins
        // over the default one.
        dlg->CancelButton()->setFocus();
        SendKeyForTest(dlg.get(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_FALSE(dlg->isVisible());
      });
      EXPECT_EQ(dlg->ShowModal(), QDialog::Rejected);
      EXPECT_EQ(runner.RemainingSteps(), 0);
    }
    else
    {
      // Enter and keypad Enter move on, Shift+Enter back; the dialog stays until OK is clicked.
      EXPECT_EQ(result, QDialog::Rejected);
      // From NameEdit, Return goes to ColorEdit, keypad Enter goes on to OkButton, and
      // Shift+Return comes back to ColorEdit.
      EXPECT_EQ(focusAfterKeys, QStringList({QStringLiteral("ColorEdit"), QStringLiteral("OkButton"),
                                             QStringLiteral("ColorEdit")}));
    }
  }
}

TEST(KnDialog, OkStaysOpenWhileTheFieldBeingLeftRefuses)
{
  TDlgPtr dlg(TKForm::CreateForm<TKTwoFieldDlg>());
  auto* refusing = new TKRefusingEdit(dlg->ClientArea());
  refusing->setObjectName(QStringLiteral("DepthEdit"));
  dlg->ClientArea()->layout()->addWidget(refusing);
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  // The field is empty, so it keeps the focus and the click on OK must set no modal result. The
  // dialog stays open, and the same ShowModal call goes on to the second step.
  runner.AddStep([&](QDialog&) {
    refusing->setFocus();
    dlg->OkButton()->click();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), refusing);
    EXPECT_EQ(dlg->ModalResult(), 0);
  });
  runner.AddStep([&](QDialog&) {
    // Any text lets the field release the focus, so this second click is accepted.
    refusing->setText(QStringLiteral("12"));
    dlg->OkButton()->click();
  });
  EXPECT_EQ(dlg->ShowModal(), QDialog::Accepted);
  EXPECT_EQ(runner.RemainingSteps(), 0);
}

TEST(KnDialog, CancelAndEscCloseWithCancel)
{
  TDlgPtr dlg(TKForm::CreateForm<TKTwoFieldDlg>());
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  runner.AddStep([&](QDialog&) { dlg->CancelButton()->click(); });
  runner.AddStep([&](QDialog&) { SendKeyForTest(dlg.get(), Qt::Key_Escape); });
  EXPECT_EQ(dlg->ShowModal(), QDialog::Rejected);
  // The Cancel click closed the dialog, which leaves the Escape step for the second ShowModal on
  // the same object.
  EXPECT_EQ(runner.RemainingSteps(), 1);
  EXPECT_EQ(dlg->ShowModal(), QDialog::Rejected);
  EXPECT_EQ(runner.RemainingSteps(), 0);
  EXPECT_EQ(runner.DialogsRun(), QStringList({QStringLiteral("TwoFieldDlg"), QStringLiteral("TwoFieldDlg")}));
}

TEST(KnDialog, ADockedDialogNeverClosesItself)
{
  QWidget host;
  auto* layout = new QVBoxLayout(&host);
  TDlgPtr dlg(TKForm::CreateForm<TKTwoFieldDlg>());
  dlg->SetButtonPanelVisible(false);
  EXPECT_FALSE(dlg->GetButtonPanelVisible());
  // Qt::Widget embeds the dialog in the host instead of leaving it a window of its own.
  dlg->setParent(&host, Qt::Widget);
  layout->addWidget(dlg.get());
  ActivateForTest(&host);
  dlg->First->setFocus();
  // Escape, Return, done() and reject() are the ways out tried here, and none may hide the
  // embedded dialog.
  SendKeyForTest(dlg.get(), Qt::Key_Escape);
  SendKeyForTest(dlg.get(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  dlg->done(QDialog::Accepted);
  dlg->reject();
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(dlg->ButtonPanel()->isHidden());
  // Detaching leaves the unique_ptr as the only owner before the host is destroyed.
  dlg->setParent(nullptr);
}

TEST(KnDialog, HelpButtonNeedsAHelpFile)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString program = folder.filePath(QStringLiteral("lithova"));
  // The test launcher records the help calls, so the clicks below can be checked through its
  // lists.
  TKTestLauncherScope launcher;
  struct Case
  {
    const char* helpFile; // nullptr: none
    bool enabled;
  };
  const Case cases[] = {{"lithova.chm", true}, {"lithova.hlp", true}, {nullptr, false}};
  for (const Case& c : cases)
  {
    QTemporaryDir caseFolder;
    const QString caseProgram = caseFolder.filePath(QStringLiteral("lithova"));
    if (c.helpFile)
    {
      // An empty file is enough, since only its presence beside the program path counts. It is
      // closed at the end of this block, before the help file object is created.
      QFile file(caseFolder.filePath(QLatin1String(c.helpFile)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    CreateGlobalHelpFileFor(caseProgram);
    TDlgPtr dlg(TKForm::CreateForm<TKTwoFieldDlg>());
    dlg->show();
    EXPECT_EQ(dlg->HelpButton()->isEnabled(), c.enabled) << c.helpFile;
    launcher.Launcher().HelpContexts.clear();
    // Qt ignores click() on a disabled button, so the case without a help file passes through here
    // without effect.
    dlg->HelpButton()->click();
    if (c.enabled)
    {
      EXPECT_EQ(launcher.Launcher().HelpContexts, QList<int>({194}));
      EXPECT_EQ(launcher.Launcher().HelpKeywords, QStringList({QStringLiteral("Soil.properties")}));
    }
    launcher.Launcher().HelpKeywords.clear();
    FreeGlobalHelpFile();
  }
  Q_UNUSED(program);
}

TEST(KnDialog, F1ShowsOneHelpTopic)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  TKTestLauncherScope launcher;
  for (const char* helpFile : {"lithova.chm", "lithova.hlp"})
  {
    // A new folder for each round keeps the .chm file of the first round from being found in the
    // second.
    QTemporaryDir caseFolder;
    QFile file(caseFolder.filePath(QLatin1String(helpFile)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    CreateGlobalHelpFileFor(caseFolder.filePath(QStringLiteral("lithova")));
    TDlgPtr dlg(TKForm::CreateForm<TKTwoFieldDlg>());
    ActivateForTest(dlg.get());
    dlg->First->setFocus();
    launcher.Launcher().HelpContexts.clear();
    SendKeyForTest(dlg.get(), Qt::Key_F1);
    // The list must hold exactly one entry: a second call for the same key press would make it
    // {194, 194}.
    EXPECT_EQ(launcher.Launcher().HelpContexts, QList<int>({194})) << helpFile;
    EXPECT_TRUE(dlg->F1Pressed());
    FreeGlobalHelpFile();
  }
}

#include "KnDialogTest.moc"
