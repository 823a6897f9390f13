#pragma once
// The framework's project window: an MDI main window that owns the notion of an open
// project (one input file plus the settings file beside it) and offers New, Open, Save,
// Save As and Close with their questions, the five most recently used files, opening a file
// dropped onto it, and the Window menu over its sub-windows. It never reads or writes
// project data itself: the product overrides the virtual operations that do.
//
// The output commands work on the active sub-window: a frame or graph window copies, exports,
// previews and prints its drawing, a text window its text. Page set-up edits the two page
// kinds of the project settings, Properties the title block. A product may attach a report
// (TKReport); without one the report commands stay hidden and do nothing.
//
// Start-up: FormCreate runs the installation checks and posts FormReady, which opens the
// start-up project (or, in a batch run, re-saves the projects and ends the program); the
// agreement and the status text follow in AfterShow, which is held until FormReady is done.

#include "KnCustomMainForm.h"
#include "KnErrors.h"

#include <QCursor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class TKFileDialogs;
class TKIniFile;
class TKBatchRunner;
class TKHeading;
class TKMruList;
class TKOwnExtensions;
class TKPageSetupDialog;
class TKReport;
class TKReportSettings;
class TKSetUp;
class TKStandardPrintDialog;
class TKVersionInfo;
class TUIPrintDialog;
enum class TKFrameOutputMark;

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
  // The report a product attaches (not owned); none by default.
  TKReport* Report() const { return FReport; }
  void SetReport(TKReport* report) { FReport = report; }
  // The report settings the report commands work on: the global ones.
  TKReportSettings* ReportSettings() const { return FReportSettings; }
  // The release-kind mark a report is given: 0 release, 3 pre-alpha, 4 alpha, 2 development.
  static int ReportReleaseKind(const TKVersionInfo& info);

  // --- File commands ---------------------------------------------------------------------------------
  virtual void HandleFileNew();
  virtual void HandleFileOpen();
  virtual bool HandleFileSave();
  virtual void HandleFileSaveAs();
  virtual bool HandleFileClose();
  // Output, page set-up, properties and report commands.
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
  // The installation checks' error handler: outside a batch run the message with Yes and No;
  // Yes opens the download page; then the program ends, whatever the answer.
  virtual void HandleSetupDownloadSiteMessage(const QString& message);
  // The language-file question: outside a batch run any answer but Yes ends the program.
  virtual void HandleSetupErrorMessageContinueOption(TKSetUp& sender, const QString& message);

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
  // With a report: prepares and runs it, then shows it; a whole-content selection empties
  // the settings' selection list afterwards.
  virtual void ShowReport(const QString& first, const QString& second);
  // Binds the report to the report settings and gives it the release-kind mark.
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
  // The page set-up dialog on page kinds 1 and 2 of the project settings; the active graph
  // window then takes kind 1's orientation, margins and axes choice.
  virtual void PageSetup();
  virtual void PrintActiveWindow();
  virtual void PreviewActiveWindow();
  virtual void ShowReportForm();
  virtual void ShowDumpFileForm();
  virtual void UpdateProjectLabels();
  virtual bool IsReportAvailable();
  virtual void WriteSettingsToIni(TKIniFile& ini);
  // Batch processing, through the batch runner; the runner keeps the exit code.
  virtual void RunBatch(const QString& argument);
  virtual void RunBatchOnFolder(const QString& folder);
  virtual void RunBatchFromIni(const QString& iniFileName);
  virtual void RunBatchLoop(const QString& folder, const QString& mask, const QString& logFile, bool recursive);
  virtual void ProcessBatchFile(const QString& fileName);
  virtual void ReadBatchIni(const QString& iniFileName, QString& path, QString& logFile, QString& fileSpec,
                            QString& inputFileName);
  void ProcessSingleBatchFile(const QString& fileName);
  static bool AppendLinesToFile(const QString& fileName, const QString& prefix, const QStringList& lines);
  TKBatchRunner& BatchRunner() { return *FBatchRunner; }

  // --- Start-up ------------------------------------------------------------------------------------------
  // Run once the event loop works: the start-up project, or the whole batch run.
  virtual void FormReady();
  // The agreement modally; True when it closed with OK.
  virtual bool ShowEulaDialog();
  // The status text window, when the status file exists.
  virtual void ShowProgramStatus();
  // "Status.rtf" in the program folder.
  virtual QString ProgramStatusFileName() const;
  // The release-kind text of the running version, with its warning outside a batch run.
  void SetReleaseKindText();
  // "/MW=n" and "/MH=n" limit the window's width and height. Raises EConvertError for a value
  // that is no integer, ERangeError for a negative one.
  void ApplyCommandLineSizeLimits();
  // A batch run's exception handler: the exception goes to the error log. Never raises.
  void LogExceptionToErrorLog(const std::exception& e);
  // The cursors of the drawing windows, by number (-91 put ... -97 distance); the arrow
  // when the number is not registered.
  static QCursor MainFormCursor(int number);
  TKHeading& Heading() { return *FHeading; }
  // Holds the program's pictures for the windows that show them (GlobalImagesForm).
  QObject* ImagesForm() const { return FImagesForm; }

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
  // The print dialog (printing to a file allowed), the print dialog with scales and the page
  // set-up dialog; the printer set-up is the program's print-setup dialog.
  TKStandardPrintDialog& PrintDialog() const { return *FPrintDialog; }
  TUIPrintDialog& UIPrintDialog() const { return *FUIPrintDialog; }
  TKPageSetupDialog& PageSetupDialog() const { return *FPageSetupDialog; }
  // The form in the current sub-window; nullptr without one or for a window of another kind.
  TKForm* ActiveChildForm() const;

protected:
  void FormCreate() override;
  void FormShow() override;
  void FormClose() override;
  void AfterShow() override;
  // Settings and recent files saved, the cursors and the images form released.
  virtual void FormDestroy();
  int ActiveFormHelpContext() const override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void BuildProjectMenus();
  void BuildProjectToolButtons();
  // Sub-windows from the topmost down.
  QList<QMdiSubWindow*> ChildrenTopmostFirst() const;
  // The first sub-window holding a T, when one is open.
  template <class T>
  QMdiSubWindow* FindChildWindow() const;
  // An open T comes to the front (restored when minimised), else a new one opens.
  template <class T>
  void BringTextWindowToFront();
  // Settings file name from the input file name.
  void UpdateSettingsFileName();
  void RefreshAfterOpenOrSave();
  void UpdateOutputMenus();
  // Before a preview or print of the active window: the window's data committed, a frame
  // window told which output follows, a graph window given the plots' axes choice.
  void MarkActiveWindowForOutput(TKFrameOutputMark mark);
  // The report settings dialogs; OK marks the project modified without touching WasModified.
  template <class TDialog>
  void RunReportSettingsDialog(std::unique_ptr<TDialog> dialog);
  template <class T>
  T* ActiveChild() const
  {
    return dynamic_cast<T*>(ActiveChildForm());
  }
  void RunBatchReady(const QString& fileArg);
  void PrepareBatchRunner();
  void LoadStartupCompanyData();
  static void RegisterMainFormCursors();
  static void UnregisterMainFormCursors();
  void OpenStartupProject();
  void PlaceWindow();

  bool FProjectOpen = false;
  bool FClosingWindows = false;
  // Started with the batch switch: IsBatch ends with the batch, this lasts for the run.
  bool FBatchRun = false;
  bool FClosing = false;
  QString FReleaseKindText;
  QString FErrorLogFileName;
  QStringList FBatchFiles;
  std::unique_ptr<TKMruList> FMRUList;
  std::unique_ptr<TKOwnExtensions> FOwnExtensions;
  std::unique_ptr<TKFileDialogs> FFileDialogs;
  std::unique_ptr<TKBatchRunner> FBatchRunner;
  std::unique_ptr<TKHeading> FHeading;
  QObject* FImagesForm = nullptr;
  QMetaObject::Connection FActiveFormConnection;
  QMdiArea* FMdiArea = nullptr;
  QMenu* FProjectMenu = nullptr;
  QMenu* FWindowMenu = nullptr;
  QList<QAction*> FFileMRUItems;
  QAction* FFileMRUseparator = nullptr;
  QAction* FWindowMenuSeparator = nullptr;
  QList<QAction*> FWindowItems;
  TKReport* FReport = nullptr;
  TKReportSettings* FReportSettings = nullptr;
  std::unique_ptr<TKStandardPrintDialog> FPrintDialog;
  std::unique_ptr<TUIPrintDialog> FUIPrintDialog;
  std::unique_ptr<TKPageSetupDialog> FPageSetupDialog;
};

// The holder of the program's pictures, made by the first main window and released with it;
// nullptr before and after.
QObject* GlobalImagesForm();
