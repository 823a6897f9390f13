#pragma once
// The framework's project window: an MDI main window that owns the notion of an open
// project (one input file plus the settings file beside it) and offers New, Open, Save,
// Save As and Close with their questions, the five most recently used files, opening a file
// dropped onto it, and the Window menu over its sub-windows. It never reads or writes
// project data itself: the product overrides the virtual operations that do.
//
// The output, page set-up, project properties and report commands and the start-up, batch
// and installation checks are declared here for the product; their items stay disabled
// until they are filled.

#include "KnCustomMainForm.h"
#include "KnErrors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class TKFileDialogs;
class TKIniFile;
class TKMruList;
class TKOwnExtensions;

// A project file cannot be opened.
LITHOVA_DECLARE_ERROR(ELVMainFormError, EKError);

class TKMainForm : public TKCustomMainForm
{
  Q_OBJECT

public:
  explicit TKMainForm(QWidget* parent = nullptr);
  ~TKMainForm() override;

  // --- State ----------------------------------------------------------------------------------------
  bool ProjectOpen() const { return FProjectOpen; }
  void SetProjectOpen(bool value) { FProjectOpen = value; }
  bool ClosingWindows() const { return FClosingWindows; }
  bool Closing() const { return FClosing; }
  void SetClosing(bool value) { FClosing = value; }
  QString ReleaseKindText() const { return FReleaseKindText; }
  void SetReleaseKindText(const QString& value) { FReleaseKindText = value; }
  QString ErrorLogFileName() const { return FErrorLogFileName; }
  void SetErrorLogFileName(const QString& value) { FErrorLogFileName = value; }
  QStringList& BatchFiles() { return FBatchFiles; }
  TKMruList& MRUList() { return *FMRUList; }
  TKOwnExtensions& OwnExtensions() { return *FOwnExtensions; }
  QMdiArea* MdiArea() const { return FMdiArea; }
  // The open and save dialogs; another set replaces them (a product's, a test's).
  TKFileDialogs& FileDialogs() { return *FFileDialogs; }
  void SetFileDialogs(std::unique_ptr<TKFileDialogs> dialogs);

  // --- File commands ---------------------------------------------------------------------------------
  virtual void HandleFileNew();
  virtual void HandleFileOpen();
  virtual bool HandleFileSave();
  virtual void HandleFileSaveAs();
  virtual bool HandleFileClose();
  // Output, page set-up, properties and report commands: filled by the output commands.
  virtual void HandleFileCopyActiveWindowToClipboard();
  virtual void HandleFileExport();
  virtual void HandleFileExportReport();
  virtual void HandleFilePrintPreviewReport();
  virtual void HandleFilePrintReport();
  virtual void HandleFilePageSetup();
  virtual void HandleFilePrintSetup();
  virtual void HandleFilePreviewActiveWindow();
  virtual void HandleFilePrintActiveWindow();
  virtual void HandleProjectProperties();
  virtual void HandleReportSelection();
  virtual void HandleReportOptions();
  // Outside a batch run: the message as an error, then the program ends.
  virtual void HandleSetupErrorMessageExit(const QString& message);
  // The installation checks' error handler: filled with the start-up.
  virtual void HandleSetupDownloadSiteMessage(const QString& message);

  // --- Project operations ------------------------------------------------------------------------------
  // "." + the open dialog's default extension, lower case.
  virtual void GetOwnFileExtensions(QStringList& list);
  // The user moved to another window: the menus follow, unless the window is closing.
  virtual void ActiveFormChanged();
  // Every TKForm sub-window stores its controls into its data, in creation order.
  virtual bool CommitChildForms();
  // Asks to save a modified project: Yes saves (a failed save keeps the project), No goes
  // on, Cancel keeps the project.
  virtual bool CanCloseProject();
  virtual bool NewProject();
  virtual bool CloseProject();
  virtual void PrepareReport();
  virtual void DeleteFileIfExists(const QString& fileName);
  virtual void UpdateCaption();
  virtual void AddToMRU(const QString& fileName);
  virtual void SaveMRU();
  virtual void LoadMRU();
  virtual void InitFields();
  virtual bool InitProjectData();
  // The product empties its project data.
  virtual void ClearProjectData();
  virtual void ResetProjectSettings();
  virtual void AfterBatchFile();
  // Reads the project FileName. Raises ELVMainFormError when it does not exist.
  virtual void OpenFile(const QString& fileName);
  virtual void GetExampleFileName(QString& fileName);
  virtual bool CheckInputFileVersion(const QString& fileName);
  // Whether the file may be opened; the product opens its database here.
  virtual bool CheckFileVersion(const QString& fileName, bool showMessages, bool askIfNewer);
  virtual bool ReadInputFile();
  // The project settings from the settings file; False when the file cannot be read.
  virtual bool ReadSettingsFile();
  virtual void ShowProjectWindows();
  virtual void ReservedProjectHook();
  // False for an untitled project, or when one of the project's own files is read-only,
  // hidden, not a plain file or a folder.
  virtual bool CanWriteProjectFiles();
  virtual bool SaveAs();
  // The entry of every open (dialog, list of recent files, drop, command line, batch).
  virtual bool OpenFileChecked(const QString& fileName);
  virtual bool IsModified() const;
  virtual void GetDumpFileName(QString& fileName);
  virtual void CloseReportWindows();
  virtual void CreateNewProject();
  virtual bool Save();
  virtual void PageSetup();
  virtual void PrintActiveWindow();
  virtual void PreviewActiveWindow();
  virtual void ShowReportForm();
  virtual void ShowDumpFileForm();
  virtual void UpdateProjectLabels();
  virtual bool IsReportAvailable();
  virtual void WriteSettingsToIni(TKIniFile& ini);
  // Batch processing: filled with the start-up.
  virtual void RunBatch(const QString& argument);
  virtual void RunBatchOnFolder(const QString& folder);
  virtual void RunBatchFromIni(const QString& iniFileName);
  virtual void RunBatchLoop(const QString& folder, const QString& mask, const QString& logFile, bool recursive);
  virtual void ProcessBatchFile(const QString& fileName);
  virtual void ReadBatchIni(const QString& iniFileName, QString& path, QString& logFile, QString& fileSpec,
                            QString& inputFileName);

  // --- Overrides ------------------------------------------------------------------------------------------
  void RefreshMainWindow() override;
  void LanguageChanged() override;
  bool WriteInputFile() override;
  // A fresh settings file written beside the old one and renamed over it.
  bool WriteSettingsFile() override;
  bool SaveProjectFiles() override;
  void UpdateMenus() override;
  void UpdateCaptions() override;

  // --- Non-virtual operations ------------------------------------------------------------------------
  void UpdateMRUMenu();
  QString GetNewProjectName() const;
  bool AddFileExtension(const QString& ext);
  void BuildFileExtensions();
  bool IsOwnFileExtension(const QString& fileName) const;
  void RefreshInputFileView();
  void PreviewReport();
  void PrintReport();
  // The application's hint goes to the status line.
  void ShowHint();
  // The release label shows the release-kind text, for development, pre-alpha and alpha
  // releases only.
  void UpdateVersionLabel();
  // Dropped files: the first, when a local file with an own extension, opens once the drop
  // has finished; the others are ignored.
  void FilesDropped(const QList<QUrl>& urls);

  // --- Handlers -----------------------------------------------------------------------------------------
  void FileMRUClick(int index);
  void ProjectViewInputFileItemClick();
  void WindowMenuClick();
  void WindowTile();
  void WindowCascade();
  void WindowArrange();
  void WindowItemClick(int tag);

  // --- Components -----------------------------------------------------------------------------------------
  QAction* Item(const char* name) const;
  QMenu* ProjectMenu() const { return FProjectMenu; }
  QMenu* WindowMenu() const { return FWindowMenu; }
  QAction* FileMRUItem(int number) const { return FFileMRUItems.at(number - 1); }
  QAction* FileMRUseparator() const { return FFileMRUseparator; }
  QAction* WindowMenuSeparator() const { return FWindowMenuSeparator; }
  QAction* WindowItem(int tag) const { return FWindowItems.at(tag - 1); }

protected:
  void FormCreate() override;
  int ActiveFormHelpContext() const override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void BuildProjectMenus();
  void BuildProjectToolButtons();
  // Sub-windows from the topmost down.
  QList<QMdiSubWindow*> ChildrenTopmostFirst() const;
  // The input-file window, when one is open.
  QMdiSubWindow* FindInputFileWindow() const;
  // Settings file name from the input file name.
  void UpdateSettingsFileName();
  void RefreshAfterOpenOrSave();
  void SetOutputCommandsEnabled(bool enabled);

  bool FProjectOpen = false;
  bool FClosingWindows = false;
  bool FClosing = false;
  QString FReleaseKindText;
  QString FErrorLogFileName;
  QStringList FBatchFiles;
  std::unique_ptr<TKMruList> FMRUList;
  std::unique_ptr<TKOwnExtensions> FOwnExtensions;
  std::unique_ptr<TKFileDialogs> FFileDialogs;
  QMdiArea* FMdiArea = nullptr;
  QMenu* FProjectMenu = nullptr;
  QMenu* FWindowMenu = nullptr;
  QList<QAction*> FFileMRUItems;
  QAction* FFileMRUseparator = nullptr;
  QAction* FWindowMenuSeparator = nullptr;
  QList<QAction*> FWindowItems;
};
