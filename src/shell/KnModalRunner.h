#pragma once
// The one way the program runs a modal dialog or asks for a file or folder. TKDialog's
// ShowModal and every file prompt go through the installed runner: the default one runs the
// dialog for real; tests install a TKScriptedModalRunner that acts on the shown dialog in
// the user's place, so no test ever waits in a modal loop.
//
//   Dialog:  TKMyDlg* dlg = TKForm::CreateForm<TKMyDlg>(parent);
//            if (dlg->ShowModal() == QDialog::Accepted) ...
//   Files:   TKFilePrompt prompt; prompt.Kind = TKFilePromptKind::Open; prompt.Filter = ...;
//            const TKFilePromptResult answer = ModalRunner().PromptForFiles(prompt);

#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

enum class TKFilePromptKind
{
  Open,     // one existing file
  OpenMany, // one or more existing files
  Save,     // a file name to write
  Folder,   // an existing folder
};

struct TKFilePrompt
{
  TKFilePromptKind Kind = TKFilePromptKind::Open;
  QWidget* Parent = nullptr;
  QString Caption;
  QString Directory;     // the folder shown first, or a proposed file name
  QString Filter;        // "Project files (*.lvp);;All files (*)"
  QString SelectedFilter;
  QString DefaultSuffix; // added to a saved name without one
  bool ConfirmOverwrite = true;
};

struct TKFilePromptResult
{
  bool Accepted = false;
  QStringList Files;      // the chosen files or folder; empty when cancelled
  QString SelectedFilter;
  QString File() const { return Files.isEmpty() ? QString() : Files.first(); }
};

class TKModalRunner
{
public:
  virtual ~TKModalRunner();
  // Runs Dialog modally and returns its result code (QDialog::Accepted, Rejected or the
  // code given to done()).
  virtual int RunDialog(QDialog& dialog);
  // Asks for files or a folder.
  virtual TKFilePromptResult PromptForFiles(const TKFilePrompt& prompt);
  // Asks for files with a file dialog the caller has configured for Prompt and extended
  // with widgets of its own (previews); the files chosen are its selection.
  virtual TKFilePromptResult RunFileDialog(QFileDialog& dialog, const TKFilePrompt& prompt);

  // The file dialog of a prompt, shared by the real runner, extended prompts and tests.
  static void ConfigureFileDialog(QFileDialog& dialog, const TKFilePrompt& prompt);
};

// The installed runner; the real one when none is installed.
TKModalRunner& ModalRunner();
// Installs a runner (not owned); nullptr brings the real one back. Returns the previous one.
TKModalRunner* SetModalRunner(TKModalRunner* runner);

// Installs a runner for its own lifetime and puts the previous one back on every path.
class TKModalRunnerGuard
{
public:
  explicit TKModalRunnerGuard(TKModalRunner* runner);
  ~TKModalRunnerGuard();
  TKModalRunnerGuard(const TKModalRunnerGuard&) = delete;
  TKModalRunnerGuard& operator=(const TKModalRunnerGuard&) = delete;

private:
  TKModalRunner* FPrevious;
};

// Runs dialogs from a script. The dialog is shown (not run) and activated; then the steps
// act on it in order, one after another while it stays open (a step that clicks OK on a
// refused value leaves it open for the next). A dialog still open when the script is used
// up is rejected, like Esc. File prompts take their answers in order; without one they are
// cancelled. Every dialog and prompt is recorded. An extended file dialog (RunFileDialog)
// takes the next file answer when there is one; else it is shown and the steps act on it.
class TKScriptedModalRunner : public TKModalRunner
{
public:
  using TStep = std::function<void(QDialog& dialog)>;

  void AddStep(TStep step);
  // A step that ends the dialog with Result (done(Result)).
  void AddResult(int result);
  void AddFileAnswer(const QStringList& files, const QString& selectedFilter = QString());
  void AddFileCancel();

  int RunDialog(QDialog& dialog) override;
  TKFilePromptResult PromptForFiles(const TKFilePrompt& prompt) override;
  TKFilePromptResult RunFileDialog(QFileDialog& dialog, const TKFilePrompt& prompt) override;

  // objectName (else class name) of every dialog run, in order.
  const QStringList& DialogsRun() const { return FDialogsRun; }
  const std::vector<TKFilePrompt>& Prompts() const { return FPrompts; }
  int RemainingSteps() const { return int(FSteps.size()); }
  int RemainingFileAnswers() const { return int(FFileAnswers.size()); }

private:
  std::deque<TStep> FSteps;
  std::deque<TKFilePromptResult> FFileAnswers;
  QStringList FDialogsRun;
  std::vector<TKFilePrompt> FPrompts;
};
