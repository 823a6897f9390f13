#include "KnMainForm.h"

#include "KnDumpFileForm.h"
#include "KnFileDialogs.h"
#include "KnFileUtils.h"
#include "KnGlobals.h"
#include "KnIniFile.h"
#include "KnMainFormHelpers.h"
#include "KnMainFormStrings.h"
#include "KnManual.h"
#include "KnMessageDlg.h"
#include "KnMruList.h"
#include "KnOwnExtensions.h"
#include "KnProgramSettings.h"
#include "KnProjectSettings.h"
#include "KnUtils.h"
#include "KnVersionInfo.h"
#include "KnViewInputFileForm.h"
#include "KnWinUtils.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

namespace
{
constexpr int MruCount = 5;
constexpr int WindowItemCount = 9;

// The file names of messages are quoted as everywhere in the program's messages.
QString QuotedFileName(const QString& name)
{
  return QLatin1Char('\'') + name + QLatin1Char('\'');
}

// The Windows read-only attribute: the owner may not write the file (which also holds for
// a program run by the superuser, whom the permission test would let through).
bool IsReadOnlyFile(const QFileInfo& info)
{
  return info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
}

// AppGlobals' Reading flag for the lifetime of the guard, on every path.
class TKReadingGuard
{
public:
  TKReadingGuard() { AppGlobals().SetReading(true); }
  ~TKReadingGuard() { AppGlobals().SetReading(false); }
  TKReadingGuard(const TKReadingGuard&) = delete;
  TKReadingGuard& operator=(const TKReadingGuard&) = delete;
};

struct TItemSpec
{
  const char* Name;
  const char* Caption;
};
} // namespace

TKMainForm::TKMainForm(QWidget* parent)
  : TKCustomMainForm(parent)
  , FMRUList(std::make_unique<TKMruList>(CurrentProductName()))
  , FOwnExtensions(std::make_unique<TKOwnExtensions>())
  , FFileDialogs(std::make_unique<TKFileDialogs>())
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
}

TKMainForm::~TKMainForm() = default;

void TKMainForm::SetFileDialogs(std::unique_ptr<TKFileDialogs> dialogs)
{
  FFileDialogs = std::move(dialogs);
}

QAction* TKMainForm::Item(const char* name) const
{
  return findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void TKMainForm::BuildProjectMenus()
{
  const auto makeItem = [this](const TItemSpec& spec, QMenu* menu, QAction* before) {
    auto* action = new QAction(QString::fromUtf8(spec.Caption), this);
    action->setObjectName(QString::fromLatin1(spec.Name));
    menu->insertAction(before, action);
    return action;
  };
  QMenu* file = FileMenu();
  QAction* exit = FileExitItem();
  const TItemSpec fileItems[] = {
    {"FileNewItem", "&New"},
    {"FileOpenItem", "&Open..."},
    {"FileSaveItem", "&Save"},
    {"FileSaveAsItem", "Save &As..."},
    {"FileCloseItem", "&Close"},
    {nullptr, nullptr},
    {"FileCopyActiveWindowToClipboardItem", "Cop&y Active Window to Clipboard"},
    {"FileExportItem", "&Export Active Window..."},
    {"FileExportReportItem", "Expor&t Report..."},
    {nullptr, nullptr},
    {"FilePageSetupItem", "Page Set&up..."},
    {"FilePrintSetupItem", "P&rint Setup..."},
    {"FilePreviewActiveWindowItem", "&Print Preview Active Window"},
    {"FilePrintActiveWindowItem", "Print Active &Window"},
    {"FilePrintPreviewReportItem", "Print Pre&view Report"},
    {"FilePrintReportItem", "&Print Report..."},
    {nullptr, nullptr},
  };
  for (const TItemSpec& spec : fileItems)
    if (spec.Name)
      makeItem(spec, file, exit);
    else
      file->insertSeparator(exit);
  for (int i = 1; i <= MruCount; ++i)
  {
    auto* item = new QAction(QStringLiteral("&%1").arg(i), this);
    item->setObjectName(QStringLiteral("FileMRUItem%1").arg(i));
    item->setVisible(false);
    file->insertAction(exit, item);
    ConnectTo(item, [this, i] { FileMRUClick(i - 1); });
    FFileMRUItems.append(item);
  }
  FFileMRUseparator = file->insertSeparator(exit);
  FFileMRUseparator->setObjectName(QStringLiteral("FileMRUseparator"));
  FFileMRUseparator->setVisible(false);
  Item("FilePrintSetupItem")->setVisible(false);

  Item("FileNewItem")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  Item("FileOpenItem")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Item("FileSaveItem")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  Item("FileSaveAsItem")->setShortcut(QKeySequence(Qt::Key_F12));
  Item("FileCopyActiveWindowToClipboardItem")->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  Item("FilePrintReportItem")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));

  ConnectTo(Item("FileNewItem"), [this] { HandleFileNew(); });
  ConnectTo(Item("FileOpenItem"), [this] { HandleFileOpen(); });
  ConnectTo(Item("FileSaveItem"), [this] { HandleFileSave(); });
  ConnectTo(Item("FileSaveAsItem"), [this] { HandleFileSaveAs(); });
  ConnectTo(Item("FileCloseItem"), [this] { HandleFileClose(); });
  ConnectTo(Item("FileCopyActiveWindowToClipboardItem"), [this] { HandleFileCopyActiveWindowToClipboard(); });
  ConnectTo(Item("FileExportItem"), [this] { HandleFileExport(); });
  ConnectTo(Item("FileExportReportItem"), [this] { HandleFileExportReport(); });
  ConnectTo(Item("FilePageSetupItem"), [this] { HandleFilePageSetup(); });
  ConnectTo(Item("FilePrintSetupItem"), [this] { HandleFilePrintSetup(); });
  ConnectTo(Item("FilePreviewActiveWindowItem"), [this] { HandleFilePreviewActiveWindow(); });
  ConnectTo(Item("FilePrintActiveWindowItem"), [this] { HandleFilePrintActiveWindow(); });
  ConnectTo(Item("FilePrintPreviewReportItem"), [this] { HandleFilePrintPreviewReport(); });
  ConnectTo(Item("FilePrintReportItem"), [this] { HandleFilePrintReport(); });

  FProjectMenu = AddMenu(QStringLiteral("ProjectMenu"), ToolsMenu()->menuAction());
  FProjectMenu->setTitle(QStringLiteral("&Project"));
  QAction* properties = makeItem({"ProjectPropertiesItem", "&Properties..."}, FProjectMenu, nullptr);
  FProjectMenu->addSeparator();
  QAction* viewInput = makeItem({"ProjectViewInputFileItem", "View &Input File"}, FProjectMenu, nullptr);
  ConnectTo(properties, [this] { HandleProjectProperties(); });
  ConnectTo(viewInput, [this] { ProjectViewInputFileItemClick(); });

  FWindowMenu = AddMenu(QStringLiteral("WindowMenu"), HelpMenu()->menuAction());
  FWindowMenu->setTitle(QStringLiteral("&Window"));
  ConnectTo(makeItem({"WindowTileItem", "&Tile"}, FWindowMenu, nullptr), [this] { WindowTile(); });
  ConnectTo(makeItem({"WindowCascadeItem", "&Cascade"}, FWindowMenu, nullptr), [this] { WindowCascade(); });
  ConnectTo(makeItem({"WindowArrangeItem", "&Arrange All"}, FWindowMenu, nullptr), [this] { WindowArrange(); });
  FWindowMenuSeparator = FWindowMenu->addSeparator();
  FWindowMenuSeparator->setObjectName(QStringLiteral("WindowMenuSeparator"));
  FWindowMenuSeparator->setVisible(false);
  for (int tag = 1; tag <= WindowItemCount; ++tag)
  {
    auto* item = new QAction(QStringLiteral("&%1 Window %1").arg(tag), this);
    item->setObjectName(QStringLiteral("WindowItem%1").arg(tag));
    item->setVisible(false);
    FWindowMenu->addAction(item);
    ConnectTo(item, [this, tag] { WindowItemClick(tag); });
    FWindowItems.append(item);
  }
  connect(FWindowMenu, &QMenu::aboutToShow, this, [this] { WindowMenuClick(); });
}

void TKMainForm::BuildProjectToolButtons()
{
  QAction* help = HelpButton();
  QToolBar* bar = MainToolbar();
  const auto button = [this](const char* name, const char* theme, QStyle::StandardPixmap fallback, const char* text) {
    QAction* action = AddToolButton(QString::fromLatin1(name), ToolIcon(theme, fallback));
    action->setText(QString::fromLatin1(text));
    if (QWidget* widget = MainToolbar()->widgetForAction(action))
      widget->setAccessibleName(QString::fromLatin1(text));
    return action;
  };
  ConnectTo(button("NewButton", "document-new", QStyle::SP_FileIcon, "New"), [this] { HandleFileNew(); });
  ConnectTo(button("OpenButton", "document-open", QStyle::SP_DialogOpenButton, "Open"), [this] { HandleFileOpen(); });
  ConnectTo(button("SaveButton", "document-save", QStyle::SP_DialogSaveButton, "Save"), [this] { HandleFileSave(); });
  bar->insertSeparator(help);
  ConnectTo(button("PrintWindowButton", "document-print", QStyle::SP_FileDialogDetailedView, "Print Window"),
            [this] { HandleFilePrintActiveWindow(); });
  ConnectTo(button("PreviewWindowButton", "document-print-preview", QStyle::SP_FileDialogContentsView,
                   "Preview Window"),
            [this] { HandleFilePreviewActiveWindow(); });
  bar->insertSeparator(help);
  ConnectTo(button("PropertiesButton", "document-properties", QStyle::SP_FileDialogInfoView, "Properties"),
            [this] { HandleProjectProperties(); });
  bar->insertSeparator(help);
}

// --- Creation, closing, drops --------------------------------------------------------------------

void TKMainForm::FormCreate()
{
  InitFields();
  LoadMRU();
  UpdateMRUMenu();
  FReleaseKindText.clear();
  const bool batch = IsBatch();
  TKCustomMainForm::FormCreate();
  SetIsBatch(batch);
  ApplyViewSettings();
  BuildFileExtensions();
  FClosing = false;
  setAcceptDrops(true);
}

void TKMainForm::InitFields()
{
  SetIsBatch(false);
  FProjectOpen = false;
  FClosingWindows = false;
  if (TKApplication* app = Application())
  {
    QPointer<TKMainForm> self(this);
    app->SetOnHint([self] {
      if (self)
        self->ShowHint();
    });
  }
  SaveApplicationHintHandlers();
  InitHelpFile();
  UpdateCaption();
  HelpAboutItem()->setText(QStringLiteral("&About ") + CurrentProductName());
}

void TKMainForm::closeEvent(QCloseEvent* event)
{
  try
  {
    CommitChildForms();
    if (CanCloseProject())
    {
      ClearProjectData();
      event->accept();
      return;
    }
  }
  catch (const std::exception& e)
  {
    ReportHandlerException(e);
  }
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
  if (fileName.isEmpty() || !IsOwnFileExtension(fileName))
    return;
  // Opened once the drop has finished, so the program that dragged is not held up.
  QMetaObject::invokeMethod(
    this, [this, fileName] { Guarded([this, &fileName] { OpenFileChecked(fileName); }); }, Qt::QueuedConnection);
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
  const QString fileName = FFileDialogs->ExecuteOpen(this);
  if (fileName.isEmpty())
    return;
  if (OpenFileChecked(fileName) && HasGlobalProgramSettings() && GlobalProgramSettings().SaveCurrentDirAsWorkingDir())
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

void TKMainForm::HandleFileCopyActiveWindowToClipboard() {}
void TKMainForm::HandleFileExport() {}
void TKMainForm::HandleFileExportReport() {}
void TKMainForm::HandleFilePrintPreviewReport() {}
void TKMainForm::HandleFilePrintReport() {}
void TKMainForm::HandleFilePageSetup() {}
void TKMainForm::HandleFilePrintSetup() {}
void TKMainForm::HandleFilePreviewActiveWindow() {}
void TKMainForm::HandleFilePrintActiveWindow() {}
void TKMainForm::HandleProjectProperties() {}
void TKMainForm::HandleReportSelection() {}
void TKMainForm::HandleReportOptions() {}
void TKMainForm::PrepareReport() {}
void TKMainForm::PageSetup() {}
void TKMainForm::PrintActiveWindow() {}
void TKMainForm::PreviewActiveWindow() {}
void TKMainForm::ShowReportForm() {}
void TKMainForm::ShowDumpFileForm() {}
void TKMainForm::PreviewReport() {}
void TKMainForm::PrintReport() {}
void TKMainForm::AfterBatchFile() {}
void TKMainForm::ReservedProjectHook() {}
void TKMainForm::ShowProjectWindows() {}
void TKMainForm::ClearProjectData() {}
void TKMainForm::HandleSetupDownloadSiteMessage(const QString&) {}
void TKMainForm::RunBatch(const QString&) {}
void TKMainForm::RunBatchOnFolder(const QString&) {}
void TKMainForm::RunBatchFromIni(const QString&) {}
void TKMainForm::RunBatchLoop(const QString&, const QString&, const QString&, bool) {}
void TKMainForm::ProcessBatchFile(const QString&) {}
void TKMainForm::ReadBatchIni(const QString&, QString&, QString&, QString&, QString&) {}

bool TKMainForm::IsReportAvailable()
{
  return false;
}

void TKMainForm::HandleSetupErrorMessageExit(const QString& message)
{
  if (IsBatch())
    return;
  ShowCenteredMessageDlg(message, TKMsgDlgType::Error, TKMsgButton::OK, 0);
  if (TKApplication* app = Application())
    app->Terminate();
}

// --- Project life ----------------------------------------------------------------------------------------

bool TKMainForm::CommitChildForms()
{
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
    GlobalProjectSettings().Reset();
    GlobalProjectSettings().LoadDefaults();
  }
  UpdateProjectLabels();
}

void TKMainForm::UpdateProjectLabels()
{
  const bool has = HasGlobalProjectSettings();
  ProjectLabel1()->setText(has ? GlobalProjectSettings().Title1 : QString());
  ProjectLabel2()->setText(has ? GlobalProjectSettings().Title2 : QString());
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
  EnsureCurrentDirExists(QCoreApplication::applicationFilePath());
  AppGlobals().SetInputFileName(GetNewProjectName());
  UpdateSettingsFileName();
  FProjectOpen = true;
  AppGlobals().SetIsNewProject(true);
}

QString TKMainForm::GetNewProjectName() const
{
  return ::GetNewProjectName(QDir::currentPath(), LangText(SProjectName), FFileDialogs->Open.DefaultExt);
}

bool TKMainForm::OpenFileChecked(const QString& fileName)
{
  if (FProjectOpen)
    CloseProject();
  TKApplication::ProcessMessages();
  if (FProjectOpen || fileName.isEmpty() || !CheckFileVersion(fileName, !IsBatch(), true))
    return false;
  QStringList own;
  GetOwnFileExtensions(own);
  // A file of another kind counts as converted: it opens untitled, so the first save asks
  // for a name instead of writing over it. A file of our own kind is titled, whatever an
  // earlier, failed open left behind.
  const bool converted = !own.contains(LowerCaseAscii(ExtractFileExtension(fileName)));
  AppGlobals().SetIsNewProject(converted);
  OpenFile(fileName);
  if (converted && FProjectOpen && !own.isEmpty())
  {
    AppGlobals().SetInputFileName(RemoveFileExtension(AppGlobals().GetInputFileName()) + own.first());
    UpdateCaption();
  }
  return FProjectOpen;
}

void TKMainForm::OpenFile(const QString& fileName)
{
  TKWaitCursor waitCursor;
  if (!QFileInfo::exists(fileName))
    throw ELVMainFormError(LangText(SFileDoesNotExist).arg(QuotedFileName(fileName)));
  InitProjectData();
  ResetProjectSettings();
  const QString name = QFileInfo(fileName).absoluteFilePath();
  // The opened project's own error file from an earlier run is stale now; the error file of
  // the project that was open before stays (a batch has just written it).
  DeleteFileIfExists(RemoveFileExtension(name) + QStringLiteral(".err"));
  AppGlobals().SetInputFileName(name);
  UpdateSettingsFileName();
  if (ReadInputFile())
  {
    {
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
  if (FClosingWindows)
    return true;
  const QString input = AppGlobals().GetInputFileName();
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
    for (qsizetype i = children.size() - 1; i >= 0; --i)
      children.at(i)->close();
  }
  catch (...)
  {
    FClosingWindows = false;
    throw;
  }
  FClosingWindows = false;
  ClearProjectData();
  TKGlobals& globals = AppGlobals();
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
  }
  catch (const EInOutError&)
  {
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
}

bool TKMainForm::WriteSettingsFile()
{
  const QString fileName = AppGlobals().SettingsFileName();
  if (fileName.isEmpty())
    return false;
  // A fresh file: nothing of the old one is kept, and the old one stays whole until the
  // new one has been written completely.
  TKIniFile ini;
  WriteSettingsToIni(ini);
  ini.SaveToFile(fileName);
  return true;
}

bool TKMainForm::SaveProjectFiles()
{
  if (!WriteInputFile())
    return false;
  WriteSettingsFile();
  AppGlobals().SetModified(false);
  AppGlobals().SetIsNewProject(false);
  return true;
}

bool TKMainForm::CanWriteProjectFiles()
{
  if (AppGlobals().IsNewProject())
    return false;
  const QString base = AppGlobals().GetInputFileBaseName();
  for (const QString& ext : FOwnExtensions->List())
  {
    const QFileInfo info(base + ext);
    if (!info.exists() && !info.isSymLink())
      continue;
    if (IsReadOnlyFile(info) || info.fileName().startsWith(u'.') || !info.isFile())
      return false;
  }
  return true;
}

bool TKMainForm::Save()
{
  RefreshMainWindow();
  const QString input = AppGlobals().GetInputFileName();
  if (IsReadOnlyFile(QFileInfo(input)))
    ShowCenteredMessageDlg(LangText(SFileIsReadOnly).arg(QuotedFileName(input)), TKMsgDlgType::Warning,
                           TKMsgButton::OK, 0);
  if (!CanWriteProjectFiles())
  {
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
  globals.SetInputFileName(newName);
  if (!CheckFileWritableOrShowError(newName))
  {
    globals.SetInputFileName(oldName);
    return false;
  }
  const bool written = WriteInputFile();
  if (written)
  {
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

void TKMainForm::UpdateMRUMenu()
{
  const auto items = FMRUList->MenuItems();
  for (int i = 0; i < MruCount; ++i)
  {
    FFileMRUItems.at(i)->setText(items[size_t(i)].Caption);
    FFileMRUItems.at(i)->setVisible(items[size_t(i)].Visible);
  }
  FFileMRUseparator->setVisible(FMRUList->SeparatorVisible());
}

void TKMainForm::FileMRUClick(int index)
{
  CommitChildForms();
  OpenFileChecked(FMRUList->Entry(index));
}

// --- Menus, captions, labels -------------------------------------------------------------------------------

void TKMainForm::UpdateCaption()
{
  setWindowTitle(MakeMainFormCaption(CurrentProductName(), AppGlobals().GetInputFileName()));
}

void TKMainForm::UpdateVersionLabel()
{
  VersionLabel()->setText(TrimText(FReleaseKindText));
  const TKVersionInfo running;
  const TKVersionInfo& info = HasGlobalVersionInfo() ? GlobalVersionInfo() : running;
  SetVersionLabelVisible(info.IsDevelopmentVersion() || info.IsPreAlphaVersion() || info.IsAlphaVersion());
}

void TKMainForm::RefreshMainWindow()
{
  if (!IsBatch())
    RefreshAfterOpenOrSave();
}

void TKMainForm::LanguageChanged()
{
  TKCustomMainForm::LanguageChanged();
  UpdateCaption();
  for (QMdiSubWindow* sub : FMdiArea->subWindowList(QMdiArea::CreationOrder))
    if (TKForm* form = dynamic_cast<TKForm*>(sub->widget()))
      form->UpdateCaptions();
}

void TKMainForm::SetOutputCommandsEnabled(bool enabled)
{
  for (const char* name :
       {"FileCopyActiveWindowToClipboardItem", "FileExportItem", "FileExportReportItem", "FilePageSetupItem",
        "FilePrintSetupItem", "FilePreviewActiveWindowItem", "FilePrintActiveWindowItem", "FilePrintPreviewReportItem",
        "FilePrintReportItem", "ProjectPropertiesItem", "PrintWindowButton", "PreviewWindowButton", "PropertiesButton"})
    Item(name)->setEnabled(enabled);
}

void TKMainForm::UpdateMenus()
{
  TKCustomMainForm::UpdateMenus();
  for (const char* name : {"FileSaveItem", "FileSaveAsItem", "FileCloseItem", "SaveButton"})
    Item(name)->setEnabled(FProjectOpen);
  FProjectMenu->menuAction()->setEnabled(FProjectOpen);
  const TKGlobals& globals = AppGlobals();
  Item("ProjectViewInputFileItem")
    ->setEnabled(!globals.IsNewProject() && QFileInfo(globals.GetInputFileName()).isFile());
  // The output and report commands have no work yet.
  SetOutputCommandsEnabled(false);
}

void TKMainForm::UpdateCaptions()
{
  TKCustomMainForm::UpdateCaptions();
  const struct
  {
    const char* Name;
    const TSL& Caption;
    const TSL& Hint;
  } items[] = {
    {"FileNewItem", SFileNewItem, SFileNewHint},
    {"FileOpenItem", SFileOpenItem, SFileOpenHint},
    {"FileSaveItem", SFileSaveItem, SFileSaveHint},
    {"FileSaveAsItem", SFileSaveAsItem, SFileSaveAsHint},
    {"FileCloseItem", SFileCloseItem, SFileCloseHint},
    {"FileCopyActiveWindowToClipboardItem", SFileCopyItem, SFileCopyHint},
    {"FileExportItem", SFileExportItem, SFileExportHint},
    {"FileExportReportItem", SFileExportReportItem, SFileExportReportHint},
    {"FilePageSetupItem", SFilePageSetupItem, SFilePageSetupHint},
    {"FilePrintSetupItem", SFilePrintSetupItem, SFilePrintSetupHint},
    {"FilePreviewActiveWindowItem", SFilePreviewWindowItem, SFilePreviewWindowHint},
    {"FilePrintActiveWindowItem", SFilePrintWindowItem, SFilePrintWindowHint},
    {"FilePrintPreviewReportItem", SFilePreviewReportItem, SFilePreviewReportHint},
    {"FilePrintReportItem", SFilePrintReportItem, SFilePrintReportHint},
    {"ProjectPropertiesItem", SProjectPropertiesItem, SProjectPropertiesHint},
    {"ProjectViewInputFileItem", SProjectViewInputItem, SProjectViewInputHint},
    {"WindowTileItem", SWindowTileItem, SWindowTileHint},
    {"WindowCascadeItem", SWindowCascadeItem, SWindowCascadeHint},
    {"WindowArrangeItem", SWindowArrangeItem, SWindowArrangeHint},
  };
  for (const auto& item : items)
  {
    QAction* action = Item(item.Name);
    action->setText(LangText(item.Caption));
    SetActionHint(action, LangText(item.Hint));
  }
  const struct
  {
    const char* Name;
    const TSL& Hint;
  } buttons[] = {
    {"NewButton", SNewButtonHint},
    {"OpenButton", SOpenButtonHint},
    {"SaveButton", SSaveButtonHint},
    {"PreviewWindowButton", SPreviewWindowButtonHint},
    {"PrintWindowButton", SPrintWindowButtonHint},
    {"PropertiesButton", SPropertiesButtonHint},
  };
  for (const auto& button : buttons)
    SetActionHint(Item(button.Name), LangText(button.Hint));
  FileMenu()->setTitle(LangText(SFileMenu));
  FProjectMenu->setTitle(LangText(SProjectMenu));
  FWindowMenu->setTitle(LangText(SWindowMenu));
  FFileDialogs->Open.Title = LangText(SOpenDialogTitle);
  FFileDialogs->Save.Title = LangText(SSaveDialogTitle);
}

// --- Sub-windows ----------------------------------------------------------------------------------------------

int TKMainForm::ActiveFormHelpContext() const
{
  if (QMdiSubWindow* active = FMdiArea->activeSubWindow())
    if (TKForm* form = dynamic_cast<TKForm*>(active->widget()))
      return form->HelpContext();
  return TKCustomMainForm::ActiveFormHelpContext();
}

void TKMainForm::ActiveFormChanged()
{
  if (!FClosing)
    UpdateMenus();
}

QList<QMdiSubWindow*> TKMainForm::ChildrenTopmostFirst() const
{
  QList<QMdiSubWindow*> children = FMdiArea->subWindowList(QMdiArea::StackingOrder);
  std::reverse(children.begin(), children.end());
  return children;
}

QMdiSubWindow* TKMainForm::FindInputFileWindow() const
{
  for (QMdiSubWindow* sub : FMdiArea->subWindowList())
    if (qobject_cast<TKViewInputFileForm*>(sub->widget()))
      return sub;
  return nullptr;
}

void TKMainForm::ProjectViewInputFileItemClick()
{
  if (QMdiSubWindow* sub = FindInputFileWindow())
  {
    if (sub->isMinimized())
      sub->showNormal();
    FMdiArea->setActiveSubWindow(sub);
  }
  else
  {
    auto* view = TKForm::CreateForm<TKViewInputFileForm>();
    TKTextView::AddToMdiArea(*FMdiArea, view)->show();
  }
  UpdateMenus();
}

void TKMainForm::RefreshInputFileView()
{
  if (QMdiSubWindow* sub = FindInputFileWindow())
    static_cast<TKViewInputFileForm*>(sub->widget())->LoadFile(AppGlobals().GetInputFileName());
}

void TKMainForm::CloseReportWindows()
{
  for (QMdiSubWindow* sub : FMdiArea->subWindowList())
    if (qobject_cast<TKDumpFileForm*>(sub->widget()))
      sub->close();
}

void TKMainForm::WindowMenuClick()
{
  const QList<QMdiSubWindow*> children = ChildrenTopmostFirst();
  const auto count = int(children.size());
  for (const char* name : {"WindowTileItem", "WindowCascadeItem", "WindowArrangeItem"})
    Item(name)->setEnabled(count > 1);
  FWindowMenuSeparator->setVisible(count > 0);
  for (int tag = 1; tag <= WindowItemCount; ++tag)
  {
    QAction* item = FWindowItems.at(tag - 1);
    item->setVisible(tag <= count);
    if (tag <= count)
      item->setText(NumberedMenuCaption(tag, children.at(tag - 1)->windowTitle()));
  }
}

void TKMainForm::WindowItemClick(int tag)
{
  const QList<QMdiSubWindow*> children = ChildrenTopmostFirst();
  if (tag < 1 || tag > children.size())
    return;
  QMdiSubWindow* child = children.at(tag - 1);
  if (child->isMinimized())
    child->showNormal();
  FMdiArea->setActiveSubWindow(child);
}

void TKMainForm::WindowTile()
{
  FMdiArea->tileSubWindows();
}

void TKMainForm::WindowCascade()
{
  FMdiArea->cascadeSubWindows();
}

void TKMainForm::WindowArrange()
{
  QList<QMdiSubWindow*> minimized;
  for (QMdiSubWindow* sub : FMdiArea->subWindowList(QMdiArea::CreationOrder))
    if (sub->isMinimized())
      minimized.append(sub);
  if (minimized.isEmpty())
    return;
  const std::vector<QPoint> positions =
    ArrangeIconPositions(FMdiArea->viewport()->size(), minimized.first()->size(), int(minimized.size()));
  for (qsizetype i = 0; i < minimized.size(); ++i)
    minimized.at(i)->move(positions.at(size_t(i)));
}
