#include "KnModalRunner.h"

#include "KnFileUtils.h"
#include "KnUtils.h"

#include <QApplication>
#include <QLineEdit>

namespace
{
TKModalRunner* GRunner = nullptr;

const char* const ServerNameProperty = "lithovaServerName";

// Qt's file dialog, which also takes a project on a database server ("host:/path",
// "host/port:/path") typed as its name: such a name is no file here, and is neither looked up
// nor made absolute.
class TKProjectFileDialog : public QFileDialog
{
public:
  using QFileDialog::QFileDialog;

  void accept() override
  {
    const QLineEdit* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit && IsDatabaseServerName(edit->text()))
    {
      setProperty(ServerNameProperty, TrimText(edit->text()));
      QDialog::accept();
      return;
    }
    setProperty(ServerNameProperty, QVariant());
    QFileDialog::accept();
  }
};

QString DialogName(const QDialog& dialog)
{
  return dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                       : dialog.objectName();
}
} // namespace

TKModalRunner::~TKModalRunner() = default;

int TKModalRunner::RunDialog(QDialog& dialog)
{
  return dialog.exec();
}

void TKModalRunner::ConfigureFileDialog(QFileDialog& dialog, const TKFilePrompt& prompt)
{
  // A prompt always says what it is for; callers name what they open or save, and a prompt
  // that names nothing still says which kind it is.
  QString caption = prompt.Caption;
  if (caption.isEmpty())
    caption = prompt.Kind == TKFilePromptKind::Save     ? QStringLiteral("Save As")
              : prompt.Kind == TKFilePromptKind::Folder ? QStringLiteral("Select Folder")
                                                        : QStringLiteral("Open");
  dialog.setWindowTitle(caption);
  dialog.setObjectName(QStringLiteral("FilePrompt"));
  // Qt's own dialog: the program's prompts add widgets of their own (previews), and a scripted
  // runner must be able to act on it.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setNameFilter(prompt.Filter);
  if (!prompt.SelectedFilter.isEmpty())
    dialog.selectNameFilter(prompt.SelectedFilter);
  dialog.setDefaultSuffix(prompt.DefaultSuffix);
  switch (prompt.Kind)
  {
    case TKFilePromptKind::Open:
      dialog.setFileMode(QFileDialog::ExistingFile);
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      break;
    case TKFilePromptKind::OpenMany:
      dialog.setFileMode(QFileDialog::ExistingFiles);
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      break;
    case TKFilePromptKind::Save:
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setOption(QFileDialog::DontConfirmOverwrite, !prompt.ConfirmOverwrite);
      break;
    case TKFilePromptKind::Folder:
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly, true);
      break;
  }
  const QFileInfo start(prompt.Directory);
  if (start.isDir())
    dialog.setDirectory(prompt.Directory);
  else if (!prompt.Directory.isEmpty())
  {
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
  }
}

TKFilePromptResult TKModalRunner::PromptForFiles(const TKFilePrompt& prompt)
{
  TKProjectFileDialog dialog(prompt.Parent);
  ConfigureFileDialog(dialog, prompt);
  return RunFileDialog(dialog, prompt);
}

TKFilePromptResult TKModalRunner::RunFileDialog(QFileDialog& dialog, const TKFilePrompt& prompt)
{
  Q_UNUSED(prompt);
  TKFilePromptResult result;
  // The file dialog is a modal dialog like any other: it runs through the installed runner.
  result.Accepted = ModalRunner().RunDialog(dialog) == QDialog::Accepted;
  if (result.Accepted)
  {
    const QString serverName = dialog.property(ServerNameProperty).toString();
    result.Files = serverName.isEmpty() ? dialog.selectedFiles() : QStringList{serverName};
    result.SelectedFilter = dialog.selectedNameFilter();
  }
  return result;
}

TKModalRunner& ModalRunner()
{
  static TKModalRunner real;
  return GRunner ? *GRunner : real;
}

TKModalRunner* SetModalRunner(TKModalRunner* runner)
{
  TKModalRunner* previous = GRunner;
  GRunner = runner;
  return previous;
}

TKModalRunnerGuard::TKModalRunnerGuard(TKModalRunner* runner)
  : FPrevious(SetModalRunner(runner))
{
}

TKModalRunnerGuard::~TKModalRunnerGuard()
{
  SetModalRunner(FPrevious);
}

// --- Scripted runner ---------------------------------------------------------------------------

void TKScriptedModalRunner::AddStep(TStep step)
{
  FSteps.push_back(std::move(step));
}

void TKScriptedModalRunner::AddResult(int result)
{
  AddStep([result](QDialog& dialog) { dialog.done(result); });
}

void TKScriptedModalRunner::AddFileAnswer(const QStringList& files, const QString& selectedFilter)
{
  TKFilePromptResult answer;
  answer.Accepted = true;
  answer.Files = files;
  answer.SelectedFilter = selectedFilter;
  FFileAnswers.push_back(answer);
}

void TKScriptedModalRunner::AddFileCancel()
{
  FFileAnswers.push_back(TKFilePromptResult());
}

int TKScriptedModalRunner::RunDialog(QDialog& dialog)
{
  FDialogsRun.append(DialogName(dialog));
  dialog.setResult(0);
  dialog.show();
  dialog.activateWindow();
  QApplication::setActiveWindow(&dialog);
  QCoreApplication::processEvents();
  while (dialog.isVisible() && !FSteps.empty())
  {
    const TStep step = std::move(FSteps.front());
    FSteps.pop_front();
    step(dialog);
    QCoreApplication::processEvents();
  }
  if (dialog.isVisible())
    dialog.reject();
  // A dialog that refuses to close (a docked one) is hidden all the same: the run is over.
  dialog.hide();
  return dialog.result();
}

TKFilePromptResult TKScriptedModalRunner::RunFileDialog(QFileDialog& dialog, const TKFilePrompt& prompt)
{
  if (!FFileAnswers.empty())
    return PromptForFiles(prompt);
  FPrompts.push_back(prompt);
  return TKModalRunner::RunFileDialog(dialog, prompt);
}

TKFilePromptResult TKScriptedModalRunner::PromptForFiles(const TKFilePrompt& prompt)
{
  FPrompts.push_back(prompt);
  if (FFileAnswers.empty())
    return TKFilePromptResult();
  const TKFilePromptResult answer = FFileAnswers.front();
  FFileAnswers.pop_front();
  return answer;
}
