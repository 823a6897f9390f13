#pragma once
// The program's open and save prompts: the file dialog with an optional preview panel, which
// draws the selected file into a graph-canvas control through the owner's OnDrawUIGraph, and
// an optional "Options..." button. Without either they are plain file prompts.
//
//   TKOpenDialog dialog;
//   dialog.SetFilter("Project files (*.lvp)|*.lvp|All files (*.*)|*.*");
//   dialog.SetPreviewVisible(true);
//   dialog.SetOnDrawUIGraph([&](TUIGraphCtrl& graph) { ...draw dialog's file... });
//   if (dialog.Execute(mainWindow)) Open(dialog.FileName());

#include "KnModalRunner.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QLabel;
class QToolButton;
class QPushButton;
class QWidget;
class TUIGraphCtrl;

// "desc|pattern|desc|pattern" as name filters: "All files (*)", patterns split by blanks,
// "*.*" meaning every file.
QString NameFiltersFromFilter(const QString& filter);

class TKOpenDialog : public QObject
{
  Q_OBJECT

public:
  // (sender, file name, in-out valid): may the file be previewed?
  using TSelectionChangeEvent = std::function<void(TKOpenDialog& sender, const QString& fileName, bool& valid)>;
  using TDrawGraphEvent = std::function<void(TUIGraphCtrl& graph)>;
  using TNotifyEvent = std::function<void(TKOpenDialog& sender)>;

  explicit TKOpenDialog(QObject* owner = nullptr);
  ~TKOpenDialog() override;

  // --- Properties -----------------------------------------------------------------------------
  QString Title() const { return FTitle; }
  void SetTitle(const QString& value) { FTitle = value; }
  QString InitialDir() const { return FInitialDir; }
  void SetInitialDir(const QString& value) { FInitialDir = value; }
  // The file proposed before, the file chosen after Execute.
  QString FileName() const { return FFileName; }
  void SetFileName(const QString& value) { FFileName = value; }
  QStringList Files() const { return FFiles; }
  QString Filter() const { return FFilter; }
  void SetFilter(const QString& value) { FFilter = value; }
  // 1-based position of the filter shown first, and of the one chosen.
  int FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int value) { FFilterIndex = value; }
  // Without a dot; added to a name typed without an extension.
  QString DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const QString& value) { FDefaultExt = value; }
  // Only existing files may be opened; a save ignores it.
  bool FileMustExist() const { return FFileMustExist; }
  void SetFileMustExist(bool value) { FFileMustExist = value; }
  // A save asks before it replaces a file.
  bool OverwritePrompt() const { return FOverwritePrompt; }
  void SetOverwritePrompt(bool value) { FOverwritePrompt = value; }
  bool PreviewVisible() const { return FPreviewVisible; }
  void SetPreviewVisible(bool value) { FPreviewVisible = value; }
  bool OptionsOn() const { return FOptionsOn; }
  void SetOptionsOn(bool value) { FOptionsOn = value; }
  QString HelpPage() const { return FHelpPage; }
  void SetHelpPage(const QString& value) { FHelpPage = value; }
  void SetOnSelectionChangeExt(TSelectionChangeEvent handler) { FOnSelectionChangeExt = std::move(handler); }
  void SetOnDrawUIGraph(TDrawGraphEvent handler) { FOnDrawUIGraph = std::move(handler); }
  void SetOnChangeOptions(TNotifyEvent handler) { FOnChangeOptions = std::move(handler); }

  // Shows the dialog through the modal runner; True when a file was chosen.
  bool Execute(QWidget* parent = nullptr);
  // Opens the large preview of the selected file.
  virtual void PreviewClick();
  // The options button: OnChangeOptions.
  virtual void OptionsClick();

  // While the dialog is open: the dialog, its preview graph (nullptr without preview) and
  // the file selected last.
  QFileDialog* Dialog() const { return FDialog; }
  TUIGraphCtrl* PreviewGraph() const { return FGraph; }
  QString SelectedFile() const { return FSelected; }
  // The help keyword of the dialog: HelpPage, else one made from the title.
  QString HelpKeyword() const;

protected:
  virtual bool IsSaveDialog() const { return false; }

private:
  TKFilePrompt MakePrompt(QWidget* parent) const;
  void AddPanels(QFileDialog& dialog);
  void SelectionChanged(const QString& fileName);
  void ShowNone(const QString& text);
  void PaintPreview(TUIGraphCtrl& graph);

  QString FTitle;
  QString FInitialDir;
  QString FFileName;
  QStringList FFiles;
  QString FFilter = QStringLiteral("All files (*.*)|*.*");
  int FFilterIndex = 1;
  QString FDefaultExt;
  bool FFileMustExist = true;
  bool FOverwritePrompt = true;
  bool FPreviewVisible = false;
  bool FOptionsOn = false;
  QString FHelpPage;
  TSelectionChangeEvent FOnSelectionChangeExt;
  TDrawGraphEvent FOnDrawUIGraph;
  TNotifyEvent FOnChangeOptions;

  QPointer<QFileDialog> FDialog;
  QPointer<TUIGraphCtrl> FGraph;
  QPointer<QLabel> FPictureLabel;
  QPointer<QLabel> FPaintText;
  QPointer<QToolButton> FPreviewButton;
  QString FSelected;
  bool FPaintFailed = false;
};

class TKSaveDialog : public TKOpenDialog
{
  Q_OBJECT

public:
  explicit TKSaveDialog(QObject* owner = nullptr) : TKOpenDialog(owner) {}

protected:
  bool IsSaveDialog() const override { return true; }
};
