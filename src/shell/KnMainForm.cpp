/*
 * Drives the main window through start-up, the life of one open project, batch runs and shutdown.
 * FormCreate loads the settings and queues FormReady, which either runs the batch or opens the
 * start-up project; the after-show waits until that is over. Opening goes through OpenFileChecked
 * and OpenFile, saving through Save, SaveAs or SaveProjectFiles, and closing through
 * CanCloseProject and CloseProject. The project's name and its modified, new and reading flags
 * live in AppGlobals, while FProjectOpen tells whether a project is open. Reading and writing the
 * project's own data are fixed answers here.
 */
#include "KnMainForm.h"

#include "KnApplication.h"
#include "KnBatchRunner.h"
#include "KnCommandLine.h"
#include "KnCompanyData.h"
#include "KnEulaForm.h"
#include "KnFormatSettings.h"
#include "KnHeading.h"
#include "KnLauncher.h"
#include "KnLogging.h"
#include "KnModalRunner.h"
#include "KnProgramStatusTextView.h"
#include "KnSetUp.h"
#include "KnStartBatchDlg.h"
#include "LithovaVersion.h"
#include "KnFileDialogs.h"
#include "KnFileUtils.h"
#include "KnGlobals.h"
#include "KnIniFile.h"
#include "KnMainFormHelpers.h"
#include "KnMainFormStrings.h"
#include "KnManual.h"
#include "KnMessageDialog.h"
#include "KnMessageDlg.h"
#include "KnMruList.h"
#include "KnOwnExtensions.h"
#include "KnProgramSettings.h"
#include "KnPageSetup.h"
#include "KnPrintTarget.h"
#include "KnProjectSettings.h"
#include "KnReportSettings.h"
#include "KnUtils.h"
#include "UIPrintDialog.h"
#include "KnVersionInfo.h"
#include "KnWinUtils.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>

namespace
{
// A weak pointer: it turns null by itself once the object is deleted, so GlobalImagesForm does not
// hand out a dead object and a later main form makes a new one.
QPointer<QObject> GImagesForm;

// The file names of messages are quoted as everywhere in the program's messages.
QString QuotedFileName(const QString& name)
{
  return QLatin1Char('\'') + name + QLatin1Char('\'');
}

// The section of the settings file that holds the report settings.
QString ReportSection()
{
  return QStringLiteral("Report");
}

// The Windows read-only attribute: the owner may not write the file (which also holds for
// a program run by the superuser, whom the permission test would let through).
bool IsReadOnlyFile(const QFileInfo& info)
{
  // A missing file does not count as read-only, so a project that has no file yet gets no
  // read-only warning from Save.
  return info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
}

// AppGlobals' Reading flag for the lifetime of the guard, on every path.
class TKReadingGuard
{
public:
  TKReadingGuard() { AppGlobals().SetReading(true); }
  ~TKReadingGuard() { AppGlobals().SetReading(false); }
  // The destructor of a copy would clear the flag while the first guard still stands, so copying
  // is ruled out.
  TKReadingGuard(const TKReadingGuard&) = delete;
  TKReadingGuard& operator=(const TKReadingGuard&) = delete;
};
} // namespace

TKMainForm::TKMainForm(QWidget* parent)
  : TKCustomMainForm(parent)
  , FMRUList(std::make_unique<TKMruList>(CurrentProductName()))
  , FOwnExtensions(std::make_unique<TKOwnExtensions>())
  , FFileDialogs(std::make_unique<TKFileDialogs>())
  , FBatchRunner(std::make_unique<TKBatchRunner>())
  , FHeading(std::make_unique<TKHeading>())
{
  setObjectName(QStringLiteral("MainForm"));
  SetHelpContext(100);
  FMdiArea = new QMdiArea(this);
  FMdiArea->setObjectName(QStringLiteral("MdiArea"));
  FMdiArea->setAccessibleName(QStringLiteral("Project windows"));
  SetClientWidget(FMdiArea);
  FFileDialogs->Open.Filter = QStringLiteral("All files (*)");
  FFileDialogs->Save.Filter = FFileDialogs->Open.Filter;
  BuildProjectMenus();
  BuildProjectToolButtons();
  FPrintDialog = std::make_unique<TKStandardPrintDialog>(this);
  FPrintDialog->SetPrintToFile(true);
  FUIPrintDialog = std::make_unique<TUIPrintDialog>();
  FPageSetupDialog = std::make_unique<TKPageSetupDialog>();
}

QObject* GlobalImagesForm()
{
  return GImagesForm;
}

// An exception that left a destructor would end the program, so a failure in FormDestroy, for
// instance while the settings are saved, is reported here and the members are still destroyed.
TKMainForm::~TKMainForm()
{
  try
  {
    FormDestroy();
  }
  catch (const std::exception& e)
  {
    ReportHandlerException(e);
  }
}

void TKMainForm::SetFileDialogs(std::unique_ptr<TKFileDialogs> dialogs)
{
  FFileDialogs = std::move(dialogs);
}

// Searches the direct children only, so an action of the same name deeper in the window tree is
// not found. The result is null when no child bears the name.
QAction* TKMainForm::Item(const char* name) const
{
  return findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// --- Creation, closing, drops --------------------------------------------------------------------

void TKMainForm::FormCreate()
{
  // InitFields clears the batch flag, so it has to run before the command line sets it.
  InitFields();
  FFileDialogs->Open.InitialDir = QDir::currentPath();
  FFileDialogs->Save.InitialDir = QDir::currentPath();
  const bool batch = HasCommandLineSwitch(QStringLiteral("/b"));
  SetIsBatch(batch);
  // FBatchRun keeps this answer for the life of the form, while the IsBatch flag is switched
  // during the run: FormReady clears it at its end. FormDestroy therefore relies on FBatchRun.
  FBatchRun = batch;
  // Whatever the start-up does, the agreement and the status text wait for the ready step.
  HoldAfterShow();
  if (HasGlobalSetUp())
  {
    TKSetUp& setUp = GlobalSetUp();
    // The set-up object is global and keeps these callbacks, so they hold a guarded pointer that
    // reads null once the form is gone.
    QPointer<TKMainForm> self(this);
    setUp.OnContinueQuestion = [self](TKSetUp& sender, const QString& msg) {
      if (self)
        self->HandleSetupErrorMessageContinueOption(sender, msg);
    };
    setUp.OnError = [self](TKSetUp&, const QString& msg) {
      if (self)
        self->HandleSetupDownloadSiteMessage(msg);
    };
    setUp.RunChecks();
    setUp.CheckLanguageFile();
  }
  RegisterMainFormCursors();
  TKApplication::ProcessMessages();
  if (HasGlobalProgramSettings())
  {
    // With no screen at all the settings are still loaded, against an assumed work area of 1024 by
    // 768 at the origin.
    const QScreen* area = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect work = area ? area->availableGeometry() : QRect(0, 0, 1024, 768);
    GlobalProgramSettings().Load(work.width(), work.height(), work.left(), work.top());
  }
  if (!GImagesForm)
  {
    FImagesForm = new QObject(this);
    FImagesForm->setObjectName(QStringLiteral("ImagesForm"));
    GImagesForm = FImagesForm;
  }
  FHeading->AcceptedNames().append(CurrentProductName());
  LoadMRU();
  UpdateMRUMenu();
  FReleaseKindText.clear();
  TKCustomMainForm::FormCreate();
  // Set once more, so that the command line's answer holds for the steps below whatever the
  // inherited creation did to the flag.
  SetIsBatch(batch);
  ApplyViewSettings();
  if (!batch && HasGlobalProgramSettings())
  {
    // A working folder that no longer exists leaves the current folder as it is.
    const QString folder = GlobalProgramSettings().WorkingDirectory();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
      QDir::setCurrent(folder);
  }
  BuildFileExtensions();
  // Queued, so the ready step starts from the event loop after FormCreate has returned. Because
  // this form is the context object, Qt drops the call if the form is destroyed first.
  QMetaObject::invokeMethod(
    this, [this] { RunGuarded([this] { FormReady(); }); }, Qt::QueuedConnection);
  FClosing = false;
  setAcceptDrops(true);
}

void TKMainForm::FormShow()
{
  TKCustomMainForm::FormShow();
  // A bad size switch is reported; the window is still placed and hooked up.
  RunGuarded([this] { ApplyCommandLineSizeLimits(); });
  UpdateProjectLabels();
  PlaceWindow();
  // The form may be shown more than once; a second connection would run ActiveFormChanged twice
  // for each change.
  if (!FActiveFormConnection)
    FActiveFormConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
      // Focus that moves between two controls of the same form is no change of the active form and
      // is passed over.
      if (TKForm::FormOf(old) != TKForm::FormOf(now))
        RunGuarded([this] { ActiveFormChanged(); });
    });
}

void TKMainForm::PlaceWindow()
{
  // The stored place is that of the client area; the window manager's frame comes round it and
  // must stay on a screen too, or the title bar cannot be reached. A first start fills the
  // available area of the primary screen, frame included.
  const QMargins frame = WindowFrameMargins(this);
  const QList<QRect> areas = AvailableScreenAreas();
  QRect client = areas.first();
  if (HasGlobalProgramSettings() && GlobalProgramSettings().WindowStored())
  {
    const TKProgramSettings& settings = GlobalProgramSettings();
    client = QRect(settings.WindowLeft(), settings.WindowTop(), settings.WindowWidth(), settings.WindowHeight());
  }
  // The screen is picked by the framed rectangle, and the client area is then fitted to it. With a
  // title bar of 30 pixels, a client area stored at top 0 has a framed top of -30, which would lie
  // above a screen that begins at 0.
  setGeometry(ClientRectInsideArea(client, frame, AreaHoldingWindow(client.marginsAdded(frame), areas)));
}

void TKMainForm::ApplyCommandLineSizeLimits()
{
  // Gives -1 when the switch is absent. A negative value raises an error instead of being
  // returned, so it cannot be mistaken for an absent switch: 800 sets a limit of 800, 0 is
  // accepted as a limit, and -5 throws.
  const auto limit = [](const char* name) {
    QString value;
    if (!GetCommandLineValue(QLatin1String(name), value))
      return -1;
    const int size = StrToIntStrict(value);
    if (size < 0)
      throw ERangeError(QStringLiteral("Range check error: %1=%2").arg(QLatin1String(name), value));
    return size;
  };
  const int width = limit("/MW");
  if (width >= 0)
    setMaximumWidth(width);
  const int height = limit("/MH");
  if (height >= 0)
    setMaximumHeight(height);
}

void TKMainForm::FormClose()
{
  TKCustomMainForm::FormClose();
  // A window that was never shown (a batch run) has no place of its own to keep.
  if (HasGlobalProgramSettings() && isVisible())
  {
    // This is the client area without the frame, which is the same measure PlaceWindow starts
    // from; storing the framed rectangle would make the window creep at each start.
    const QRect r = geometry();
    GlobalProgramSettings().SetWindowRect(r.left(), r.top(), r.width(), r.height());
  }
}

void TKMainForm::FormDestroy()
{
  // A batch run is no session of the user's: it leaves every stored setting as it found it
  // (the working folder would otherwise become the folder the batch ran in).
  if (HasGlobalProgramSettings() && !FBatchRun)
    GlobalProgramSettings().Save();
  if (FActiveFormConnection)
    disconnect(FActiveFormConnection);
  if (!FBatchRun)
    SaveMRU();
  // The Window menu keeps Tile, Cascade and Arrange All.
  const QList<QAction*> entries = FWindowMenu->actions();
  // The loop walks a copy of the action list, so removing entries does not shift the indexes. With
  // five actions, those at 0, 1 and 2 stay and those at 3 and 4 go.
  for (qsizetype i = 3; i < entries.size(); ++i)
    FWindowMenu->removeAction(entries[i]);
  // Deleting the object also empties the global weak pointer, so a main form created later
  // registers its own.
  delete FImagesForm;
  FImagesForm = nullptr;
  UnregisterMainFormCursors();
}

// --- Ready step ------------------------------------------------------------------------------------------

void TKMainForm::FormReady()
{
  // The after-show runs once the ready step is over, on every path.
  struct TRelease
  {
    TKMainForm* Form;
    ~TRelease() { Form->ReleaseAfterShow(); }
  } release{this};

  // Comes before the branch, so batch runs and interactive sessions both read and write numbers
  // with the same separator.
  SetDecimalSeparatorFromSystemLocale();
  QString fileArg;
  GetFileNameParam(fileArg);
  if (IsBatch())
  {
    RunBatchReady(fileArg);
    SetIsBatch(false);
    return;
  }
  LoadStartupCompanyData();
  SetReleaseKindText();
  UpdateVersionLabel();
  if (!fileArg.isEmpty())
    OpenFileChecked(fileArg);
  // Also runs after a file argument was handled; the input it builds says whether a project is
  // already open, and the choice is made from that.
  OpenStartupProject();
  UpdateMenus();
  UpdateCaption();
  UpdateVersionLabel();
  SetIsBatch(false);
}

void TKMainForm::RunBatchReady(const QString& fileArg)
{
  // The application object may be absent, so each use of it below is tested; the batch itself runs
  // without it.
  TKApplication* app = Application();
  const TKLogging* logging = HasGlobalLogging() ? &GlobalLogging() : nullptr;
  const auto log = [logging](const char* text) {
    if (logging)
      logging->Log(QLatin1String(text));
  };
  // Nobody may be asked anything while the window is hidden.
  TKBatchMessageResponder batchResponder;
  // Declared after the responder it points to, so it is destroyed first and the responder is not
  // left installed after its own end. A responder that is already installed is kept.
  std::unique_ptr<TKMessageResponderGuard> responderGuard;
  if (!MessageResponder())
    responderGuard = std::make_unique<TKMessageResponderGuard>(&batchResponder);

  FErrorLogFileName = InitialErrorLogFileName(fileArg, CurrentProductName());
  // A database server name is no local file, so the existence test leaves it out. An empty
  // argument passes too and goes on to RunBatch.
  if (!fileArg.isEmpty() && !IsDatabaseServerName(fileArg) && !QFileInfo::exists(fileArg))
  {
    ShowCenteredMessageDlg(LangText(SFileDoesNotExist).arg(QuotedFileName(fileArg)), TKMsgDlgType::Error,
                           TKMsgButton::Abort, 0);
    TKApplication::ProcessMessages();
    if (app)
      app->Terminate(TKBatchRunner::MissingArgumentExitCode(fileArg));
    return;
  }
  try
  {
    LoadStartupCompanyData();
    SetReleaseKindText();
    UpdateVersionLabel();
    if (app)
    {
      // The application keeps this handler after the batch is over, so it must not hold a bare
      // pointer to the form.
      QPointer<TKMainForm> self(this);
      app->SetOnException([self](const std::exception& e) {
        if (self)
          self->LogExceptionToErrorLog(e);
      });
    }
    RunBatch(fileArg);
    log("TKMainForm.FormReady before terminate");
    // The exit code is read after RunBatch has returned, when the runner has its final result; an
    // exception skips this line and ends with BatchRunFailed instead.
    if (app)
      app->Terminate(FBatchRunner->ExitCode());
    TKApplication::ProcessMessages();
    log("TKMainForm.FormReady after terminate");
  }
  catch (const std::exception& e)
  {
    LogExceptionToErrorLog(e);
    log("TKMainForm.FormReady Exception");
    if (app)
      app->Terminate(BatchRunFailed);
  }
}

void TKMainForm::LoadStartupCompanyData()
{
  if (!HasGlobalCompanyData())
    return;
  // Start-up goes on without the company's data; the user learns why.
  try
  {
    // Only EKError is turned into a message. Other exceptions go on to the caller, where a batch
    // run logs them and ends as failed.
    GlobalCompanyData().Load();
  }
  catch (const EKError& e)
  {
    ShowInformationDlg(e.Message());
  }
}

void TKMainForm::OpenStartupProject()
{
  if (!HasGlobalProgramSettings())
    return;
  const TKProgramSettings& settings = GlobalProgramSettings();
  // All facts the decision needs are gathered here first; ChooseStartupProject picks the action
  // and the folders, and the lines after it only carry them out.
  TKStartupProjectInput input;
  input.ProjectOpen = FProjectOpen;
  input.ProjectOnStartup = settings.ProjectOnStartup();
  input.NewVersion = settings.NewVersion();
  input.NewestMruEntry = FMRUList->Entry(0);
  input.NewestMruExists = !input.NewestMruEntry.isEmpty() && QFileInfo::exists(input.NewestMruEntry);
  input.WorkingDirectory = settings.WorkingDirectory();
  input.ExamplesFolder = settings.GetExamplesFolder();
  // The example is looked up only for a new version whose newest recent file is missing or no
  // longer exists; otherwise its name stays empty and ExampleExists keeps its initial value.
  if (input.NewVersion && !input.NewestMruExists)
  {
    GetExampleFileName(input.ExampleFileName);
    input.ExampleExists = !input.ExampleFileName.isEmpty() && QFileInfo::exists(input.ExampleFileName);
  }
  const TKStartupProjectChoice choice = ChooseStartupProject(input);
  // The folder is changed before NewProject runs, because GetNewProjectName builds the new
  // project's name from the current folder.
  if (!choice.CurrentFolder.isEmpty() && QFileInfo(choice.CurrentFolder).isDir())
    QDir::setCurrent(choice.CurrentFolder);
  if (!choice.OpenDialogFolder.isEmpty())
    FFileDialogs->Open.InitialDir = choice.OpenDialogFolder;
  if (choice.Action == TKStartupAction::NewProject)
    NewProject();
  else if (choice.Action == TKStartupAction::OpenFile)
    OpenFileChecked(choice.FileName);
}

void TKMainForm::AfterShow()
{
  TKCustomMainForm::AfterShow();
  TKApplication* app = Application();
  // A batch run has already asked the application to terminate by the time the after-show is
  // released, so neither the agreement nor the status text comes up there.
  if (app && app->Terminated())
    return;
  if (HasGlobalProgramSettings() && !GlobalProgramSettings().EulaAccepted())
  {
    const bool accepted = ShowEulaDialog();
    // A refusal is stored as well, so the question returns at the next start. FormDestroy writes
    // the answer to disk together with the other settings.
    GlobalProgramSettings().SetEulaAccepted(accepted);
    if (!accepted)
    {
      if (app)
        app->Terminate();
      return;
    }
  }
  ShowProgramStatus();
}

bool TKMainForm::ShowEulaDialog()
{
  std::unique_ptr<TTKEulaForm> eula(TKForm::CreateForm<TTKEulaForm>(this));
  return ModalRunner().RunDialog(*eula) == QDialog::Accepted;
}

QString TKMainForm::ProgramStatusFileName() const
{
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Status.rtf"));
}

void TKMainForm::ShowProgramStatus()
{
  const QString fileName = ProgramStatusFileName();
  // The text is optional: without the file beside the program no window is opened.
  if (!QFileInfo(fileName).isFile())
    return;
  std::unique_ptr<TKProgramStatusTextView> status(TKForm::CreateForm<TKProgramStatusTextView>(this));
  status->StatusFileName = fileName;
  ModalRunner().RunDialog(*status);
}

void TKMainForm::SetReleaseKindText()
{
  // A default version object stands in when no global one exists. It must be declared in this
  // scope, since the reference below may be bound to it until the end of the method.
  const TKVersionInfo running;
  const TKVersionInfo& info = HasGlobalVersionInfo() ? GlobalVersionInfo() : running;
  if (info.IsPreAlphaVersion())
  {
    FReleaseKindText = LangText(SPreAlphaVersion);
    if (!IsBatch())
      ShowCenteredMessageDlg(LangText(SPreAlphaWarning), TKMsgDlgType::Warning, TKMsgButton::OK, 0);
  }
  if (info.IsAlphaVersion())
  {
    FReleaseKindText = LangText(SAlphaVersion);
    if (!IsBatch())
      ShowCenteredMessageDlg(LangText(SAlphaWarning), TKMsgDlgType::Warning, TKMsgButton::OK, 0);
  }
  // The tests do not exclude one another, so the last one that holds decides the text. When none
  // holds, the text stays empty as FormCreate left it.
  if (info.IsDevelopmentVersion())
    FReleaseKindText = LangText(SDevelopmentVersion);
}

void TKMainForm::LogExceptionToErrorLog(const std::exception& e)
{
  // This is called from exception handlers, so a failure while writing the log must not raise a
  // second exception out of them.
  try
  {
    AppendExceptionToErrorLog(FErrorLogFileName, e);
  }
  catch (const std::exception& failure)
  {
    // The log itself cannot be written: standard error is all that is left.
    qWarning("%s", qPrintable(ExceptionMessage(failure)));
  }
}

// --- Cursors ---------------------------------------------------------------------------------------------

namespace
{
QHash<int, QCursor>& MainFormCursors()
{
  static QHash<int, QCursor> cursors;
  return cursors;
}

// The drawing windows' cursors, drawn by the program: a small mark per action, hot spot in
// the middle.
QCursor DrawnCursor(int number)
{
  // The picture is 32 by 32 pixels with its middle at 16,16, so an arm of 10 pixels runs from 6 to
  // 26 and stays inside. The same middle is passed on as the hot spot, so marks have to be drawn
  // around it.
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 2));
  const QPoint c(16, 16);
  switch (number)
  {
    case -91: // put
      p.drawLine(c.x() - 10, c.y(), c.x() + 10, c.y());
      p.drawLine(c.x(), c.y() - 10, c.x(), c.y() + 10);
      p.drawRect(c.x() - 3, c.y() - 3, 6, 6);
      break;
    case -92: // pointer
      p.drawLine(c.x() - 10, c.y(), c.x() + 10, c.y());
      p.drawLine(c.x(), c.y() - 10, c.x(), c.y() + 10);
      break;
    case -93: // pan
      p.drawEllipse(c, 8, 8);
      p.drawLine(c.x() - 12, c.y(), c.x() + 12, c.y());
      p.drawLine(c.x(), c.y() - 12, c.x(), c.y() + 12);
      break;
    case -94: // zoom in
    case -95: // zoom out
      p.drawEllipse(c, 7, 7);
      p.drawLine(c.x() - 4, c.y(), c.x() + 4, c.y());
      // Both zoom marks share the circle, the handle and the horizontal bar; the vertical bar
      // added for -94 turns the minus into a plus.
      if (number == -94)
        p.drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
      p.drawLine(c.x() + 5, c.y() + 5, c.x() + 12, c.y() + 12);
      break;
    case -96: // nothing to put here
      p.drawEllipse(c, 8, 8);
      p.drawLine(c.x() - 6, c.y() + 6, c.x() + 6, c.y() - 6);
      break;
    default: // -97 distance
      p.drawLine(c.x() - 12, c.y(), c.x() + 12, c.y());
      p.drawLine(c.x() - 12, c.y() - 4, c.x() - 12, c.y() + 4);
      p.drawLine(c.x() + 12, c.y() - 4, c.x() + 12, c.y() + 4);
      break;
  }
  // Painting has to be finished before the pixmap is handed to the cursor, since the painter is
  // still active on it until then.
  p.end();
  return QCursor(picture, c.x(), c.y());
}
} // namespace

void TKMainForm::RegisterMainFormCursors()
{
  // Counts downwards through seven numbers, -91 to -97. A new cursor needs both a wider range here
  // and its own case in DrawnCursor, or it gets the distance mark of the default branch.
  for (int number = -91; number >= -97; --number)
    MainFormCursors().insert(number, DrawnCursor(number));
}

void TKMainForm::UnregisterMainFormCursors()
{
  MainFormCursors().clear();
}

QCursor TKMainForm::MainFormCursor(int number)
{
  // A number that is not registered gives the plain arrow, and so does each number after
  // UnregisterMainFormCursors.
  return MainFormCursors().value(number, QCursor(Qt::ArrowCursor));
}

void TKMainForm::InitFields()
{
  SetIsBatch(false);
  FProjectOpen = false;
  FClosingWindows = false;
  if (TKApplication* app = Application())
  {
    QPointer<TKMainForm> self(this);
    // The application holds the hint handler beyond this call, hence the guarded pointer to the
    // form.
    app->SetOnHint([self] {
      if (self)
        self->ShowHint();
    });
  }
  SaveApplicationHintHandlers();
  InitHelpFile();
  // A null pointer here means that there are no report settings; reading and writing settings test
  // it together with FReport.
  FReportSettings = HasGlobalReportSettings() ? &GlobalReportSettings() : nullptr;
  FReport = nullptr;
  UpdateCaption();
  HelpAboutItem()->setText(QStringLiteral("&About ") + CurrentProductName());
}

void TKMainForm::closeEvent(QCloseEvent* event)
{
  try
  {
    // Values still standing in child windows are moved into the data first, so that the question
    // about unsaved changes is asked about the complete project.
    CommitChildForms();
    if (CanCloseProject())
    {
      ClearProjectData();
      FClosing = true;
      event->accept();
      return;
    }
  }
  catch (const std::exception& e)
  {
    ReportHandlerException(e);
  }
  // Reached when the user keeps the project open and also after an exception, so a failed save
  // does not close the window and lose the work.
  event->ignore();
}

void TKMainForm::dragEnterEvent(QDragEnterEvent* event)
{
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

void TKMainForm::dropEvent(QDropEvent* event)
{
  event->acceptProposedAction();
  FilesDropped(event->mimeData()->urls());
}

void TKMainForm::FilesDropped(const QList<QUrl>& urls)
{
  const QString fileName = FirstDroppedFile(urls);
  // Only the first dropped file is considered, and a drop with another extension is ignored
  // without a message, unlike the open command, which accepts such files.
  if (fileName.isEmpty() || !IsOwnFileExtension(fileName))
    return;
  // Opened once the drop has finished, so the program that dragged is not held up.
  QMetaObject::invokeMethod(
    this, [this, fileName] { RunGuarded([this, &fileName] { OpenFileChecked(fileName); }); }, Qt::QueuedConnection);
}

void TKMainForm::ShowHint()
{
  if (TKApplication* app = Application())
    StatusLine()->showMessage(app->Hint());
}

// --- File commands -----------------------------------------------------------------------------------

void TKMainForm::HandleFileNew()
{
  CommitChildForms();
  NewProject();
  UpdateMenus();
}

void TKMainForm::HandleFileOpen()
{
  CommitChildForms();
  // An empty name means that the user cancelled; nothing has been closed yet at that point, so the
  // open project stays as it was.
  const QString fileName = FFileDialogs->ExecuteOpen(this);
  if (fileName.isEmpty())
    return;
  // A server name has no folder here to start the next prompt in.
  if (OpenFileChecked(fileName) && !IsDatabaseServerName(fileName) && HasGlobalProgramSettings() &&
      GlobalProgramSettings().SaveCurrentDirAsWorkingDir())
    FFileDialogs->Open.InitialDir = QFileInfo(AppGlobals().GetInputFileName()).absolutePath();
}

bool TKMainForm::HandleFileSave()
{
  if (!CommitChildForms())
    return false;
  return Save();
}

void TKMainForm::HandleFileSaveAs()
{
  // The report windows are closed only after a successful save under the chosen name; a cancelled
  // or failed one leaves them open.
  if (CommitChildForms() && SaveAs())
    CloseReportWindows();
}

bool TKMainForm::HandleFileClose()
{
  CommitChildForms();
  const bool closed = CloseProject();
  UpdateMenus();
  return closed;
}

void TKMainForm::AfterBatchFile() {}
void TKMainForm::ReservedProjectHook() {}
void TKMainForm::ShowProjectWindows() {}
void TKMainForm::ClearProjectData() {}

void TKMainForm::HandleSetupDownloadSiteMessage(const QString& message)
{
  // In a batch run nobody can answer, so the message is dropped and the program is not ended from
  // here.
  if (message.isEmpty() || IsBatch())
    return;
  if (ShowCenteredMessageDlg(message, TKMsgDlgType::Error, TKMsgButton::Yes | TKMsgButton::No, 0) ==
        TKMsgButton::Yes &&
      HasGlobalLauncher())
    GlobalLauncher().OpenWebPage(QUrl(QStringLiteral(LITHOVA_DOWNLOAD_PAGE)));
  // Both answers end the program; Yes merely opens the download page first.
  if (TKApplication* app = Application())
    app->Terminate();
  TKApplication::ProcessMessages();
}

void TKMainForm::HandleSetupErrorMessageContinueOption(TKSetUp&, const QString& message)
{
  if (IsBatch())
    return;
  // Here only Yes lets the start-up go on. Any other answer, such as a closed message box, ends
  // the program.
  if (ShowCenteredMessageDlg(message, TKMsgDlgType::Error, TKMsgButton::Yes | TKMsgButton::No, 0) != TKMsgButton::Yes)
    if (TKApplication* app = Application())
      app->Terminate();
}

// --- Batch ---------------------------------------------------------------------------------------------

void TKMainForm::PrepareBatchRunner()
{
  // Each batch entry point that processes files calls this first, because the runner has no access
  // to the form except through these callbacks. Running it again just replaces them. They capture
  // the form itself, which owns the runner.
  TKBatchRunner& runner = *FBatchRunner;
  runner.DefaultExt = FFileDialogs->Open.DefaultExt;
  runner.IniSection = CurrentProductName() + QStringLiteral(" batch processing");
  runner.ProcessBatchFile = [this](const QString& fileName) { ProcessBatchFile(fileName); };
  // The runner decides which error log belongs to the current step; the form keeps the name
  // because LogExceptionToErrorLog writes to it.
  runner.SetErrorLogFileName = [this](const QString& fileName) { FErrorLogFileName = fileName; };
  // A signal to end the program ends the batch between two files, from the main thread.
  runner.StopRequested = [] { return TKApplication::TerminationSignal() != 0; };
  runner.SetupMessages = [] { return HasGlobalSetUp() ? GlobalSetUp().Messages : QStringList(); };
  runner.AskFolder = [this](QString& folder, bool& recursive) {
    // The folder and the subfolder choice are read from the dialog before it is destroyed at the
    // end of this callback; on Cancel both output arguments stay untouched.
    std::unique_ptr<TKStartBatchDlg> dlg(TKForm::CreateForm<TKStartBatchDlg>(this));
    if (dlg->ShowModal() != QDialog::Accepted)
    {
      // Cancel ends the batch run without processing anything.
      SetIsBatch(false);
      return false;
    }
    folder = dlg->GetFolder();
    recursive = dlg->GetIncludeSubFolders();
    return true;
  };
}

void TKMainForm::RunBatch(const QString& argument)
{
  PrepareBatchRunner();
  FBatchRunner->RunBatch(argument);
}

void TKMainForm::RunBatchOnFolder(const QString& folder)
{
  PrepareBatchRunner();
  FBatchRunner->RunBatchOnFolder(folder);
}

void TKMainForm::RunBatchFromIni(const QString& iniFileName)
{
  PrepareBatchRunner();
  FBatchRunner->RunBatchFromIni(iniFileName);
}

void TKMainForm::RunBatchLoop(const QString& folder, const QString& mask, const QString& logFile, bool recursive)
{
  PrepareBatchRunner();
  FBatchRunner->RunBatchLoop(folder, mask, logFile, recursive);
  // The form takes over the runner's list of files after the loop, when it is complete.
  FBatchFiles = FBatchRunner->BatchFiles();
}

void TKMainForm::ProcessSingleBatchFile(const QString& fileName)
{
  PrepareBatchRunner();
  FBatchRunner->ProcessSingleBatchFile(fileName);
}

void TKMainForm::ReadBatchIni(const QString& iniFileName, QString& path, QString& logFile, QString& fileSpec,
                              QString& inputFileName)
{
  // Reading the file needs only the section name, so the other callbacks are not prepared. The
  // name has to match the one in PrepareBatchRunner, or the two would read different sections.
  FBatchRunner->IniSection = CurrentProductName() + QStringLiteral(" batch processing");
  FBatchRunner->ReadBatchIni(iniFileName, path, logFile, fileSpec, inputFileName);
}

bool TKMainForm::AppendLinesToFile(const QString& fileName, const QString& prefix, const QStringList& lines)
{
  return TKBatchRunner::AppendLinesToFile(fileName, prefix, lines);
}

void TKMainForm::ProcessBatchFile(const QString& fileName)
{
  // With the flag set, OpenFile shows no project windows and adds nothing to the recent files, and
  // CanCloseProject does not ask about changes.
  SetIsBatch(true);
  // A file that cannot be opened or saved has failed, even where nothing was raised: the
  // batch log, the error log and the exit code must say so.
  if (!OpenFileChecked(fileName))
    throw ELVMainFormError(QStringLiteral("%1 could not be opened as a project.").arg(QuotedFileName(fileName)));
  const bool saved = SaveProjectFiles();
  if (saved)
    AfterBatchFile();
  // Closed before the failure is raised, so the next file of the batch starts with no project open
  // even when this one could not be saved.
  CloseProject();
  if (!saved)
    throw ELVMainFormError(QStringLiteral("%1 could not be saved.").arg(QuotedFileName(fileName)));
}

void TKMainForm::HandleSetupErrorMessageExit(const QString& message)
{
  if (IsBatch())
    return;
  // Unlike the two set-up handlers above, this one offers no choice: the program ends after the
  // message.
  ShowCenteredMessageDlg(message, TKMsgDlgType::Error, TKMsgButton::OK, 0);
  if (TKApplication* app = Application())
    app->Terminate();
}

// --- Project life ----------------------------------------------------------------------------------------

bool TKMainForm::CommitChildForms()
{
  // Child windows whose widget is not a TKForm have no data to hand over and are skipped. An
  // exception from one form stops the loop, and the command that called it does not go on.
  for (QMdiSubWindow* sub : FMdiArea->subWindowList(QMdiArea::CreationOrder))
    if (TKForm* form = dynamic_cast<TKForm*>(sub->widget()))
      form->ControlsToData();
  return true;
}

bool TKMainForm::InitProjectData()
{
  ClearProjectData();
  return true;
}

void TKMainForm::ResetProjectSettings()
{
  if (HasGlobalProjectSettings())
  {
    // Reset comes first and the stored defaults are laid over it; the other order would wipe the
    // defaults again.
    GlobalProjectSettings().Reset();
    GlobalProjectSettings().LoadDefaults();
  }
  UpdateProjectLabels();
}

void TKMainForm::UpdateProjectLabels()
{
  // Without project settings both labels are emptied, so no title of an earlier project stays on
  // the window.
  const bool has = HasGlobalProjectSettings();
  ProjectLabel1()->setText(has ? GlobalProjectSettings().Title1 : QString());
  ProjectLabel2()->setText(has ? GlobalProjectSettings().Title2 : QString());
  // The labels are resized after the text is set, since their size follows from it.
  ProjectLabel1()->adjustSize();
  ProjectLabel2()->adjustSize();
}

void TKMainForm::UpdateSettingsFileName()
{
  AppGlobals().UpdateSettingsFileName();
}

bool TKMainForm::NewProject()
{
  bool opened = false;
  if (!FProjectOpen || CloseProject())
  {
    TKApplication::ProcessMessages();
    // Processing messages can run other handlers, which may have opened a project meanwhile, so
    // the flag is tested again rather than assumed. A project opened that way is kept and shown.
    if (!FProjectOpen)
      CreateNewProject();
    if (FProjectOpen)
    {
      ShowProjectWindows();
      opened = true;
    }
  }
  UpdateCaption();
  return opened;
}

void TKMainForm::CreateNewProject()
{
  InitProjectData();
  ResetProjectSettings();
  // The current folder is made sure of before the project's name is built from it.
  EnsureCurrentDirExists(QCoreApplication::applicationFilePath());
  AppGlobals().SetInputFileName(GetNewProjectName());
  UpdateSettingsFileName();
  FProjectOpen = true;
  // While this flag is set CanWriteProjectFiles refuses, so the first Save goes through SaveAs and
  // the user gives the project a real name.
  AppGlobals().SetIsNewProject(true);
}

QString TKMainForm::GetNewProjectName() const
{
  // The leading colons choose the free function; without them the name would mean this member,
  // which takes no arguments.
  return ::GetNewProjectName(QDir::currentPath(), LangText(SProjectName), FFileDialogs->Open.DefaultExt);
}

bool TKMainForm::OpenFileChecked(const QString& fileName)
{
  if (FProjectOpen)
    CloseProject();
  TKApplication::ProcessMessages();
  // The project flag is still set here when the user refused to close the old project, and the new
  // file is then not opened. In a batch the version check is told not to interact, through its
  // second argument.
  if (FProjectOpen || fileName.isEmpty() || !CheckFileVersion(fileName, !IsBatch(), true))
    return false;
  QStringList own;
  GetOwnFileExtensions(own);
  // A file of another kind counts as converted: it opens untitled, so the first save asks
  // for a name instead of writing over it. A file of our own kind is titled, whatever an
  // earlier, failed open left behind.
  const bool converted = !own.contains(LowerCaseAscii(ExtractFileExtension(fileName)));
  // Set after CloseProject, which clears the same flag, and before OpenFile, so that the reading
  // code already sees the right state.
  AppGlobals().SetIsNewProject(converted);
  OpenFile(fileName);
  if (converted && FProjectOpen && !own.isEmpty())
  {
    // With .abc as the first own extension, plan.xyz becomes plan.abc in memory. Nothing is
    // written yet, and the flag set above makes the first save ask for a name.
    AppGlobals().SetInputFileName(RemoveFileExtension(AppGlobals().GetInputFileName()) + own.first());
    UpdateCaption();
  }
  return FProjectOpen;
}

void TKMainForm::OpenFile(const QString& fileName)
{
  TKWaitCursor waitCursor;
  // A project on a database server is named as the server knows it, not as a local file.
  const bool onServer = IsDatabaseServerName(fileName);
  if (!onServer && !QFileInfo::exists(fileName))
    throw ELVMainFormError(LangText(SFileDoesNotExist).arg(QuotedFileName(fileName)));
  // The old data is cleared only after the existence test, so a missing file raises its error
  // before anything has been touched.
  InitProjectData();
  ResetProjectSettings();
  const QString name = onServer ? TrimText(fileName) : QFileInfo(fileName).absoluteFilePath();
  // The opened project's own error file from an earlier run is stale now; the error file of
  // the project that was open before stays (a batch has just written it).
  DeleteFileIfExists(RemoveFileExtension(name) + QStringLiteral(".err"));
  AppGlobals().SetInputFileName(name);
  // Has to follow the new input name, as in CreateNewProject and SaveAs, so that ReadSettingsFile
  // below looks for the settings of this project.
  UpdateSettingsFileName();
  if (ReadInputFile())
  {
    {
      // The inner block ends the reading state before the labels, windows and recent files are
      // updated. The result of ReadSettingsFile is not used: a project whose settings cannot be
      // read still opens.
      TKReadingGuard reading;
      ReadSettingsFile();
    }
    UpdateProjectLabels();
    if (!IsBatch())
    {
      ShowProjectWindows();
      AddToMRU(AppGlobals().GetInputFileName());
    }
    FProjectOpen = true;
  }
  else
  {
    // A file that was refused leaves the same state as no project: no name, no data and the flag
    // cleared, after which the menus and the caption are refreshed as on success.
    FProjectOpen = false;
    AppGlobals().ClearInputFileName();
    ClearProjectData();
  }
  if (!IsBatch())
    RefreshAfterOpenOrSave();
}

void TKMainForm::RefreshAfterOpenOrSave()
{
  UpdateMenus();
  UpdateCaption();
  UpdateVersionLabel();
}

bool TKMainForm::CanCloseProject()
{
  // CloseProject has already asked by the time it closes the child windows; this keeps a window
  // that asks again from bringing up a second question.
  if (FClosingWindows)
    return true;
  const QString input = AppGlobals().GetInputFileName();
  // A batch run discards changes silently here, since ProcessBatchFile has saved beforehand what
  // was meant to be kept.
  if (input.isEmpty() || !IsModified() || IsBatch())
    return true;
  const QString name = QFileInfo(RemoveFileExtension(input)).fileName();
  switch (ShowCenteredMessageDlg(LangText(SSaveChanges).arg(name), TKMsgDlgType::Confirmation,
                                 TKMsgButton::Yes | TKMsgButton::No | TKMsgButton::Cancel, 0))
  {
    case TKMsgButton::No:
      return true;
    case TKMsgButton::Yes:
      Save();
      // The modified flag is what counts, not the result of Save: if the user cancels the file
      // dialog, Save has left the flag set and the project stays open.
      return !IsModified();
    default:
      return false;
  }
}

bool TKMainForm::CloseProject()
{
  if (!CanCloseProject())
    return false;
  FClosingWindows = true;
  try
  {
    QList<QMdiSubWindow*> children = FMdiArea->subWindowList(QMdiArea::CreationOrder);
    // Walks from the newest window to the oldest, over a list taken beforehand, so windows that
    // disappear do not shift the indexes.
    for (qsizetype i = children.size() - 1; i >= 0; --i)
      children.at(i)->close();
  }
  catch (...)
  {
    // The flag must not stay set after a failure, or CanCloseProject would from then on agree to
    // every close without asking.
    FClosingWindows = false;
    throw;
  }
  FClosingWindows = false;
  ClearProjectData();
  TKGlobals& globals = AppGlobals();
  // The names and flags are cleared only after the windows have closed, since a closing window may
  // still look at the project.
  globals.ClearInputFileName();
  globals.SetSettingsFileName(QString());
  globals.SetModified(false);
  globals.SetWasModified(false);
  FProjectOpen = false;
  globals.SetIsNewProject(false);
  if (HasGlobalProjectSettings())
  {
    GlobalProjectSettings().Reset();
    GlobalProjectSettings().LoadDefaults();
  }
  UpdateProjectLabels();
  UpdateCaption();
  return true;
}

bool TKMainForm::IsModified() const
{
  return AppGlobals().Modified();
}

// --- Reading and writing -------------------------------------------------------------------------------

bool TKMainForm::CheckInputFileVersion(const QString& fileName)
{
  // The interactive form of the check; OpenFileChecked passes its own second argument to suit
  // batch runs.
  return CheckFileVersion(fileName, true, true);
}

bool TKMainForm::CheckFileVersion(const QString&, bool, bool)
{
  return true;
}

bool TKMainForm::ReadInputFile()
{
  return true;
}

bool TKMainForm::ReadSettingsFile()
{
  if (!HasGlobalProjectSettings())
    return true;
  try
  {
    GlobalProjectSettings().ReadFromIniFile(AppGlobals().SettingsFileName());
    // Report settings are read only while a report exists, and WriteSettingsToIni applies the same
    // condition, so the two stay in step. InitFields starts with no report.
    if (FReport && FReportSettings)
      FReportSettings->ReadFromIniFile(ReportSection(), AppGlobals().SettingsFileName());
  }
  catch (const EInOutError&)
  {
    // An input or output error is reported through the result alone; exceptions of other kinds go
    // on to the caller.
    return false;
  }
  return true;
}

bool TKMainForm::WriteInputFile()
{
  return false;
}

void TKMainForm::WriteSettingsToIni(TKIniFile& ini)
{
  if (HasGlobalProjectSettings())
    GlobalProjectSettings().WriteToIni(ini);
  if (FReport && FReportSettings)
    FReportSettings->WriteToIni(ReportSection(), ini);
}

bool TKMainForm::WriteSettingsFile()
{
  const QString fileName = AppGlobals().SettingsFileName();
  // Without a name there is no project to store settings for, so nothing is created.
  if (fileName.isEmpty())
    return false;
  // A fresh file: nothing of the old one is kept, and the old one stays whole until the
  // new one has been written completely.
  TKIniFile ini;
  WriteSettingsToIni(ini);
  // A server project's settings live in the user's data folder, which may not be there yet.
  if (IsDatabaseServerName(AppGlobals().GetInputFileName()))
    QDir().mkpath(QFileInfo(fileName).path());
  ini.SaveToFile(fileName);
  return true;
}

bool TKMainForm::SaveProjectFiles()
{
  // The project file goes first. If it fails, the settings are not written and the modified flag
  // stays, so the user is still asked before the changes are lost.
  if (!WriteInputFile())
    return false;
  WriteSettingsFile();
  // Reached only when the settings were written without an exception; one thrown there leaves the
  // project marked as modified.
  AppGlobals().SetModified(false);
  AppGlobals().SetIsNewProject(false);
  return true;
}

bool TKMainForm::CanWriteProjectFiles()
{
  // A new project has a made-up name, and writing to it without asking could hit a file the user
  // never chose.
  if (AppGlobals().IsNewProject())
    return false;
  const QString base = AppGlobals().GetInputFileBaseName();
  for (const QString& ext : FOwnExtensions->List())
  {
    const QFileInfo info(base + ext);
    // A link whose target is missing does not exist for Qt but is still a link, so it is not
    // skipped; it then fails the isFile test and the save is refused.
    if (!info.exists() && !info.isSymLink())
      continue;
    // One unsuitable file is enough to refuse, be it read-only, a folder or a name that starts
    // with a dot, because a save may write several files with the same base name.
    if (IsReadOnlyFile(info) || info.fileName().startsWith(u'.') || !info.isFile())
      return false;
  }
  return true;
}

bool TKMainForm::Save()
{
  RefreshMainWindow();
  const QString input = AppGlobals().GetInputFileName();
  // Only warns. Whether the save turns into SaveAs is decided by the next test, which looks at the
  // files with the program's own extensions.
  if (IsReadOnlyFile(QFileInfo(input)))
    ShowCenteredMessageDlg(LangText(SFileIsReadOnly).arg(QuotedFileName(input)), TKMsgDlgType::Warning,
                           TKMsgButton::OK, 0);
  if (!CanWriteProjectFiles())
  {
    // The flag is set before the dialog opens, so a cancelled SaveAs leaves the project modified
    // and CanCloseProject does not take it for saved.
    AppGlobals().SetModified(true);
    return SaveAs();
  }
  if (!CheckFileWritableOrShowError(input))
    return false;
  const bool saved = SaveProjectFiles();
  if (saved)
    RefreshInputFileView();
  return saved;
}

bool TKMainForm::SaveAs()
{
  RefreshMainWindow();
  TKGlobals& globals = AppGlobals();
  const QString oldName = globals.GetInputFileName();
  FFileDialogs->Save.FileName = oldName;
  const QString chosen = FFileDialogs->ExecuteSave(this);
  if (chosen.isEmpty())
    return false;
  const QString ext = FFileDialogs->Save.DefaultExt;
  const QString newName = ext.isEmpty() ? chosen : EnsureFileExtension(chosen, ext);
  // WriteInputFile takes no name, so the new one has to be in AppGlobals before the write. Both
  // failure paths below put the old name back, or a later Save would go to the wrong file.
  globals.SetInputFileName(newName);
  if (!CheckFileWritableOrShowError(newName))
  {
    globals.SetInputFileName(oldName);
    return false;
  }
  const bool written = WriteInputFile();
  if (written)
  {
    // The settings name moves only after the project file has been written, so a failed attempt
    // still points to the settings of the old project.
    UpdateSettingsFileName();
    RefreshInputFileView();
    WriteSettingsFile();
    AddToMRU(globals.GetInputFileName());
    globals.SetModified(false);
    globals.SetIsNewProject(false);
  }
  else
    globals.SetInputFileName(oldName);
  RefreshAfterOpenOrSave();
  return written;
}

void TKMainForm::DeleteFileIfExists(const QString& fileName)
{
  // A folder of that name is left alone. The result of the removal is not looked at, so a stale
  // file that cannot be deleted does not stop the opening.
  if (!fileName.isEmpty() && QFileInfo(fileName).isFile())
    QFile::remove(fileName);
}

void TKMainForm::GetExampleFileName(QString& fileName)
{
  const QString folder = HasGlobalProgramSettings() ? GlobalProgramSettings().GetExamplesFolder() : QString();
  fileName = TKGlobals::FindTutorialFile(folder, FFileDialogs->Open.DefaultExt);
}

void TKMainForm::GetDumpFileName(QString& fileName)
{
  fileName = AppGlobals().GetDumpFileName();
}

// --- Own extensions, most recently used files -----------------------------------------------------------

void TKMainForm::GetOwnFileExtensions(QStringList& list)
{
  list.clear();
  // The dialog's extension is kept without a dot, so ABC becomes .abc here. Lower case is required
  // because OpenFileChecked compares lower-cased extensions with this list; with no default
  // extension the list stays empty.
  if (!FFileDialogs->Save.DefaultExt.isEmpty())
    list.append(u'.' + LowerCaseAscii(FFileDialogs->Save.DefaultExt));
}

bool TKMainForm::AddFileExtension(const QString& ext)
{
  return FOwnExtensions->AddFileExtension(ext);
}

void TKMainForm::BuildFileExtensions()
{
  FOwnExtensions->Build(FFileDialogs->Open.DefaultExt);
}

bool TKMainForm::IsOwnFileExtension(const QString& fileName) const
{
  return FOwnExtensions->IsOwnFileExtension(fileName);
}

void TKMainForm::AddToMRU(const QString& fileName)
{
  // The menu is rebuilt only when the list reports a change.
  if (FMRUList->Add(fileName))
    UpdateMRUMenu();
}

void TKMainForm::LoadMRU()
{
  FMRUList->Load();
}

void TKMainForm::SaveMRU()
{
  FMRUList->Save();
}

void TKMainForm::FileMRUClick(int index)
{
  // The child windows hand over their data before OpenFileChecked closes the current project, as
  // in the open command.
  CommitChildForms();
  OpenFileChecked(FMRUList->Entry(index));
}
