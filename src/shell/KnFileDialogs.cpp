/*
 * Both dialogs go through one helper that turns an options record into a prompt, runs it through
 * the modal runner and writes an accepted name back, so that the next prompt proposes it.
 */
#include "KnFileDialogs.h"

#include "KnModalRunner.h"

#include <QDir>
#include <QFileInfo>

namespace
{
QString StartLocation(const TKFileDialogOptions& options)
{
  if (options.FileName.isEmpty())
    return options.InitialDir;
  const QFileInfo info(options.FileName);
  if (info.isAbsolute() || options.InitialDir.isEmpty())
    return options.FileName;
  // A relative name is placed in the first folder: "a.mdb" with "C:/work" gives "C:/work/a.mdb".
  return QDir(options.InitialDir).filePath(options.FileName);
}

QString Execute(TKFileDialogOptions& options, TKFilePromptKind kind, QWidget* parent)
{
  TKFilePrompt prompt;
  prompt.Kind = kind;
  prompt.Parent = parent;
  prompt.Caption = options.Title;
  prompt.Directory = StartLocation(options);
  prompt.Filter = options.Filter;
  prompt.DefaultSuffix = options.DefaultExt;
  prompt.ConfirmOverwrite = true;
  const TKFilePromptResult result = ModalRunner().PromptForFiles(prompt);
  // An acceptance without a file counts as a cancel, and FileName stays as it was.
  if (!result.Accepted || result.File().isEmpty())
    return QString();
  options.FileName = result.File();
  return options.FileName;
}
} // namespace

TKFileDialogs::~TKFileDialogs() = default;

QString TKFileDialogs::ExecuteOpen(QWidget* parent)
{
  return Execute(Open, TKFilePromptKind::Open, parent);
}

QString TKFileDialogs::ExecuteSave(QWidget* parent)
{
  return Execute(Save, TKFilePromptKind::Save, parent);
}
