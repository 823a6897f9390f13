/*
 * Tests running modal dialogs and file prompts from a script instead of a user. A guard installs a
 * scripted runner, ModalRunner() then returns it, and code that runs a dialog reaches the queued
 * steps, results or file answers. What the script does not cover ends as cancelled, so a test
 * cannot hang on an open dialog. The last two tests turn to the real runner's file prompt and its
 * default titles.
 */
#include "KnModalRunner.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace
{
// A dialog that refuses OK while its edit is empty.
class TKNameDialog : public QDialog
{
public:
  // The object name is what DialogsRun() reports for this dialog.
  TKNameDialog()
  {
    setObjectName(QStringLiteral("NameDialog"));
    Edit = new QLineEdit(this);
    // A layout built with a widget as parent installs itself there, so layout() returns it on the
    // next line.
    new QVBoxLayout(this);
    layout()->addWidget(Edit);
  }
  void accept() override
  {
    // Counted before the check, so refused presses show up too.
    ++OkPresses;
    if (!Edit->text().isEmpty())
      QDialog::accept();
  }
  QLineEdit* Edit;
  int OkPresses = 0;
};
} // namespace

TEST(KnModalRunner, StepsActOnTheShownDialogUntilItCloses)
{
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  TKNameDialog dialog;
  bool wasVisible = false;
  runner.AddStep([&](QDialog& d) {
    wasVisible = d.isVisible();
    d.accept(); // refused: the edit is empty
  });
  // Uses the captured dialog, as the QDialog reference has no Edit. The first press was refused
  // and left the dialog open; this one finds "Clay" and closes it, which makes two presses.
  runner.AddStep([&](QDialog&) {
    dialog.Edit->setText(QStringLiteral("Clay"));
    dialog.accept();
  });
  EXPECT_EQ(ModalRunner().RunDialog(dialog), QDialog::Accepted);
  EXPECT_TRUE(wasVisible);
  EXPECT_EQ(dialog.OkPresses, 2);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(runner.DialogsRun(), QStringList({QStringLiteral("NameDialog")}));
  EXPECT_EQ(runner.RemainingSteps(), 0);
}

TEST(KnModalRunner, ADialogLeftOpenWhenTheScriptEndsIsCancelled)
{
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  TKNameDialog dialog;
  // The only step is refused by the empty edit, so the dialog is still open when the script runs
  // out.
  runner.AddStep([](QDialog& d) { d.accept(); });
  EXPECT_EQ(ModalRunner().RunDialog(dialog), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
  // Without any step the dialog is cancelled at once; a result step gives its code.
  EXPECT_EQ(ModalRunner().RunDialog(dialog), QDialog::Rejected);
  // Seven is neither Accepted (1) nor Rejected (0), so the code must come through unchanged.
  runner.AddResult(7);
  EXPECT_EQ(ModalRunner().RunDialog(dialog), 7);
}

TEST(KnModalRunner, GuardPutsThePreviousRunnerBack)
{
  // Taken before the guard exists; comparing addresses shows that the very same runner returns.
  TKModalRunner* const before = &ModalRunner();
  TKScriptedModalRunner runner;
  {
    TKModalRunnerGuard guard(&runner);
    EXPECT_EQ(&ModalRunner(), &runner);
  }
  EXPECT_EQ(&ModalRunner(), before);
}

TEST(KnModalRunner, FilePromptsTakeScriptedAnswersInOrder)
{
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  runner.AddFileAnswer({QStringLiteral("/data/dam.lvp")}, QStringLiteral("Projects (*.lvp)"));
  runner.AddFileCancel();
  TKFilePrompt prompt;
  prompt.Caption = QStringLiteral("Open project");
  const TKFilePromptResult first = ModalRunner().PromptForFiles(prompt);
  EXPECT_TRUE(first.Accepted);
  EXPECT_EQ(first.File(), QStringLiteral("/data/dam.lvp"));
  EXPECT_EQ(first.SelectedFilter, QStringLiteral("Projects (*.lvp)"));
  EXPECT_FALSE(ModalRunner().PromptForFiles(prompt).Accepted);
  // Unscripted prompts are cancelled.
  const TKFilePromptResult third = ModalRunner().PromptForFiles(prompt);
  EXPECT_FALSE(third.Accepted);
  EXPECT_TRUE(third.File().isEmpty());
  // Three, because the prompt without a scripted answer is recorded as well.
  ASSERT_EQ(runner.Prompts().size(), 3u);
  EXPECT_EQ(runner.Prompts()[0].Caption, QStringLiteral("Open project"));
}

TEST(KnModalRunner, TheRealFilePromptRunsItsDialogThroughTheInstalledRunner)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  const QString target = folder.filePath(QStringLiteral("out.lvp"));
  runner.AddStep([&](QDialog& dialog) {
    // A cast to a reference throws std::bad_cast if the runner hands over another kind of dialog.
    auto& fileDialog = dynamic_cast<QFileDialog&>(dialog);
    EXPECT_EQ(fileDialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(fileDialog.windowTitle(), QStringLiteral("Save project as"));
    // The user types the name; the suffix is added.
    auto* nameEdit = fileDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Leaves only this step, not the test; the dialog is then cancelled and the Accepted check
    // below fails too.
    ASSERT_NE(nameEdit, nullptr);
    nameEdit->setText(QStringLiteral("out"));
    // QFileDialog makes accept() protected, while QDialog has it public. The call is virtual, so
    // the file dialog's own version still runs.
    static_cast<QDialog&>(fileDialog).accept();
  });
  // A second runner that is not installed: it builds the prompt's dialog, but the scripted one
  // runs it.
  TKModalRunner real;
  TKFilePrompt prompt;
  prompt.Kind = TKFilePromptKind::Save;
  prompt.Caption = QStringLiteral("Save project as");
  prompt.Directory = folder.path();
  prompt.Filter = QStringLiteral("Projects (*.lvp)");
  prompt.DefaultSuffix = QStringLiteral("lvp");
  const TKFilePromptResult answer = real.PromptForFiles(prompt);
  EXPECT_TRUE(answer.Accepted);
  // Only "out" was typed; the folder and ".lvp" come from Directory and DefaultSuffix.
  EXPECT_EQ(answer.File(), target);
  EXPECT_EQ(runner.DialogsRun(), QStringList({QStringLiteral("FilePrompt")}));
}

TEST(KnModalRunner, AFilePromptWithoutACaptionStillSaysWhatItIsFor)
{
  const struct
  {
    TKFilePromptKind Kind;
    const char* Title;
  } cases[] = {{TKFilePromptKind::Open, "Open"}, {TKFilePromptKind::Save, "Save As"},
               {TKFilePromptKind::Folder, "Select Folder"}};
  for (const auto& c : cases)
  {
    TKFilePrompt prompt;
    prompt.Kind = c.Kind;
    // A new dialog per case, never shown, so no title carries over and no runner is needed.
    QFileDialog dialog;
    TKModalRunner::ConfigureFileDialog(dialog, prompt);
    EXPECT_EQ(dialog.windowTitle(), QLatin1String(c.Title));
  }
}
