// The project window's menus, tool buttons, captions and sub-windows: building them, bringing
// them up to date, and the Window menu's commands.

#include "KnMainForm.h"

#include "KnDumpFileForm.h"
#include "KnFileDialogs.h"
#include "KnGlobals.h"
#include "KnMainFormHelpers.h"
#include "KnMainFormStrings.h"
#include "KnManual.h"
#include "KnMruList.h"
#include "KnPrinter.h"
#include "KnReportForm.h"
#include "KnUtils.h"
#include "KnVersionInfo.h"
#include "KnViewInputFileForm.h"

#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

namespace
{
// UpdateMRUMenu() reads this many entries from FMRUList->MenuItems(), so the list must supply at
// least as many.
constexpr int MruCount = 5;
// Nine keeps every window entry to a one-digit mnemonic, &1 to &9; further sub-windows get no
// entry in the menu.
constexpr int WindowItemCount = 9;

// One menu entry: the object name by which Item() finds it later, and its first caption. A null
// Name in the File menu's table stands for a separator.
struct TItemSpec
{
  const char* Name;
  const char* Caption;
};
} // namespace

// Creates the File, Project and Window entries once, with English captions that UpdateCaptions()
// replaces. The object names given here are the keys that UpdateMenus(), UpdateCaptions() and
// UpdateOutputMenus() pass to Item(), so a renamed entry must be renamed there too.
void TKMainForm::BuildProjectMenus()
{
  // A null "before" appends the action at the end of the menu, as the Project and Window menus do;
  // the File menu passes its Exit item to stay above it.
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
  // Everything is inserted directly before Exit, so the table order is the menu order. The closing
  // null entry separates the print items from the recent files that follow.
  for (const TItemSpec& spec : fileItems)
    if (spec.Name)
      makeItem(spec, file, exit);
    else
      file->insertSeparator(exit);
  // The recent-file slots are made once and stay hidden until UpdateMRUMenu() gives them text;
  // they are never added or removed later.
  for (int i = 1; i <= MruCount; ++i)
  {
    auto* item = new QAction(QStringLiteral("&%1").arg(i), this);
    item->setObjectName(QStringLiteral("FileMRUItem%1").arg(i));
    item->setVisible(false);
    file->insertAction(exit, item);
    // FileMRUClick() counts from 0 while the menu counts from 1: choosing "&1" calls
    // FileMRUClick(0).
    ConnectTo(item, [this, i] { FileMRUClick(i - 1); });
    FFileMRUItems.append(item);
  }
  // This separator stands between the recent files and Exit. It starts hidden because with no
  // recent files it would sit right next to the separator above.
  FFileMRUseparator = file->insertSeparator(exit);
  FFileMRUseparator->setObjectName(QStringLiteral("FileMRUseparator"));
  FFileMRUseparator->setVisible(false);
  // Hidden, but still created and connected, so that Item("FilePrintSetupItem") works for the
  // connection below and for UpdateCaptions().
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
  // The printer set-up runs from the item itself; HandleFilePrintSetup stays a hook.
  ConnectTo(Item("FilePrintSetupItem"), [this] { ExecutePrinterSetupDialog(this); });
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
  // Unlike the recent files, these entries pass their number on as it is: entry 1 calls
  // WindowItemClick(1). A single arg() fills both places in the text, giving "&3 Window 3" for the
  // third.
  for (int tag = 1; tag <= WindowItemCount; ++tag)
  {
    auto* item = new QAction(QStringLiteral("&%1 Window %1").arg(tag), this);
    item->setObjectName(QStringLiteral("WindowItem%1").arg(tag));
    item->setVisible(false);
    FWindowMenu->addAction(item);
    ConnectTo(item, [this, tag] { WindowItemClick(tag); });
    FWindowItems.append(item);
  }
  // The window list is rebuilt each time the menu is about to open, so opening, closing or
  // renaming a sub-window needs no menu update of its own.
  connect(FWindowMenu, &QMenu::aboutToShow, this, [this] { WindowMenuClick(); });
}

// Adds the project's tool buttons, which call the same handlers as the matching menu items. Their
// names are looked up through Item() as well, so UpdateMenus() and UpdateOutputMenus() can enable
// a button just like a menu entry.
void TKMainForm::BuildProjectToolButtons()
{
  QAction* help = HelpButton();
  QToolBar* bar = MainToolbar();
  const auto button = [this](const char* name, const char* theme, QStyle::StandardPixmap fallback, const char* text) {
    QAction* action = AddToolButton(QString::fromLatin1(name), ToolIcon(theme, fallback));
    action->setText(QString::fromLatin1(text));
    // The accessible name gives screen readers a label for the button. It belongs to the widget,
    // not the action, and widgetForAction() may return null.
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

// Copies the captions and visibility worked out by FMRUList into the fixed slots. It needs the
// items from BuildProjectMenus() and must run again after the list changes, as nothing here
// watches it.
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

// --- Menus, captions, labels -------------------------------------------------------------------------------

void TKMainForm::UpdateCaption()
{
  setWindowTitle(MakeMainFormCaption(CurrentProductName(), AppGlobals().GetInputFileName()));
}

// The label text is set whatever the version is, but it is shown only for development, pre-alpha
// and alpha versions.
void TKMainForm::UpdateVersionLabel()
{
  VersionLabel()->setText(TrimText(FReleaseKindText));
  // The fallback is a named local so that the reference below stays valid to the end of the
  // function when no global version information is set.
  const TKVersionInfo running;
  const TKVersionInfo& info = HasGlobalVersionInfo() ? GlobalVersionInfo() : running;
  SetVersionLabelVisible(info.IsDevelopmentVersion() || info.IsPreAlphaVersion() || info.IsAlphaVersion());
}

// The output commands call this before they export or print; in batch mode it does nothing.
void TKMainForm::RefreshMainWindow()
{
  if (!IsBatch())
    RefreshAfterOpenOrSave();
}

// Passes a language change on to the sub-windows. A sub-window whose widget is not a TKForm is
// passed over.
void TKMainForm::LanguageChanged()
{
  TKCustomMainForm::LanguageChanged();
  UpdateCaption();
  for (QMdiSubWindow* sub : FMdiArea->subWindowList(QMdiArea::CreationOrder))
    if (TKForm* form = dynamic_cast<TKForm*>(sub->widget()))
      form->UpdateCaptions();
}

// Sets what can be chosen from the current state: whether a project is open, whether its input
// file is on disk, and what the active sub-window can do. Call it after any of these changes;
// ActiveFormChanged() covers a change of sub-window.
void TKMainForm::UpdateMenus()
{
  TKCustomMainForm::UpdateMenus();
  for (const char* name : {"FileSaveItem", "FileSaveAsItem", "FileCloseItem", "FilePageSetupItem",
                           "ProjectPropertiesItem", "SaveButton", "PropertiesButton"})
    Item(name)->setEnabled(FProjectOpen);
  FProjectMenu->menuAction()->setEnabled(FProjectOpen);
  const TKGlobals& globals = AppGlobals();
  // Viewing needs a real file: a new project is refused without a look at the disk, and a folder
  // or missing path fails isFile().
  Item("ProjectViewInputFileItem")
    ->setEnabled(!globals.IsNewProject() && QFileInfo(globals.GetInputFileName()).isFile());
  UpdateOutputMenus();
}

// Sets the texts of the menus, buttons and file dialogs. BuildProjectMenus() and
// BuildProjectToolButtons() must have run and FFileDialogs must exist, since all of them are used
// here without a check. Recent files and window entries are not in the table because their texts
// come from FMRUList and the window titles.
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
  // Only the hints of the buttons are set here; the text given when they were built stays.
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
  // activeSubWindow() is null when no sub-window has the focus of the program, for example while
  // another window is active; the base class then supplies the context.
  if (QMdiSubWindow* active = FMdiArea->activeSubWindow())
    if (TKForm* form = dynamic_cast<TKForm*>(active->widget()))
      return form->HelpContext();
  return TKCustomMainForm::ActiveFormHelpContext();
}

// Menu states depend on the active sub-window, so they are worked out anew whenever it changes.
// Once FClosing is set the changes are ignored, as the menus no longer matter while the window
// goes away.
void TKMainForm::ActiveFormChanged()
{
  if (!FClosing)
    UpdateMenus();
}

// StackingOrder lists the topmost sub-window last, so the list is reversed. WindowMenuClick() and
// WindowItemClick() both number the sub-windows by this order and must keep doing so, or an entry
// would activate a different window from the one it names.
QList<QMdiSubWindow*> TKMainForm::ChildrenTopmostFirst() const
{
  QList<QMdiSubWindow*> children = FMdiArea->subWindowList(QMdiArea::StackingOrder);
  std::reverse(children.begin(), children.end());
  return children;
}

// Finds the first sub-window, in order of creation, whose widget is a T, or null when there is
// none. qobject_cast needs T to have its own Q_OBJECT macro; without it the cast cannot tell T
// from its base.
template <class T>
QMdiSubWindow* TKMainForm::FindChildWindow() const
{
  for (QMdiSubWindow* sub : FMdiArea->subWindowList())
    if (qobject_cast<T*>(sub->widget()))
      return sub;
  return nullptr;
}

// Keeps these text windows to one of each kind: an existing one is restored and activated, and a
// new one is created only when FindChildWindow() finds none.
template <class T>
void TKMainForm::BringTextWindowToFront()
{
  if (QMdiSubWindow* sub = FindChildWindow<T>())
  {
    // Activating alone could leave the window minimised, so it is restored first.
    if (sub->isMinimized())
      sub->showNormal();
    FMdiArea->setActiveSubWindow(sub);
  }
  else
  {
    auto* view = TKForm::CreateForm<T>();
    TKTextView::AddToMdiArea(*FMdiArea, view)->show();
  }
}

void TKMainForm::ProjectViewInputFileItemClick()
{
  BringTextWindowToFront<TKViewInputFileForm>();
  // The copy, export and print items depend on the active sub-window, which has probably just
  // changed.
  UpdateMenus();
}

void TKMainForm::ShowReportForm()
{
  BringTextWindowToFront<TKReportForm>();
}

void TKMainForm::ShowDumpFileForm()
{
  BringTextWindowToFront<TKDumpFileForm>();
}

// Reloads the text of an open input file view and does nothing when there is none; it never opens
// one.
void TKMainForm::RefreshInputFileView()
{
  // The static_cast is valid because FindChildWindow() has already checked the widget's type.
  if (QMdiSubWindow* sub = FindChildWindow<TKViewInputFileForm>())
    static_cast<TKViewInputFileForm*>(sub->widget())->LoadFile(AppGlobals().GetInputFileName());
}

// Closes the TKDumpFileForm windows; a TKReportForm stays open.
void TKMainForm::CloseReportWindows()
{
  // subWindowList() returns a list of its own, so closing a window does not disturb the loop.
  for (QMdiSubWindow* sub : FMdiArea->subWindowList())
    if (qobject_cast<TKDumpFileForm*>(sub->widget()))
      sub->close();
}

// Fits the Window menu to the sub-windows open now. With one sub-window the tile, cascade and
// arrange items are disabled but entry 1 shows; with twelve, the nine topmost are listed.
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
    // The test also guards children.at(), which has no element for the unused entries.
    if (tag <= count)
      item->setText(NumberedMenuCaption(tag, children.at(tag - 1)->windowTitle()));
  }
}

// Activates the sub-window behind an entry, restoring it first when minimised. The list is fetched
// again instead of being kept from WindowMenuClick(), so no pointer to a closed window is held.
void TKMainForm::WindowItemClick(int tag)
{
  const QList<QMdiSubWindow*> children = ChildrenTopmostFirst();
  // A tag without a sub-window, such as 3 when only two are left, is ignored.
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

// Lines up the minimised sub-windows along the bottom of the area and leaves the others where they
// are.
void TKMainForm::WindowArrange()
{
  QList<QMdiSubWindow*> minimized;
  // Creation order keeps each icon's place the same however often the windows were activated in
  // between.
  for (QMdiSubWindow* sub : FMdiArea->subWindowList(QMdiArea::CreationOrder))
    if (sub->isMinimized())
      minimized.append(sub);
  // first() below needs a list that is not empty.
  if (minimized.isEmpty())
    return;
  // The first icon's size serves as the cell for all. In an 800 x 600 viewport with five 200 x 30
  // icons, four stand at y = 570 and the fifth at (0, 540).
  const std::vector<QPoint> positions =
    ArrangeIconPositions(FMdiArea->viewport()->size(), minimized.first()->size(), int(minimized.size()));
  // There is one position for each minimised window, so at() stays in range. The positions are
  // relative to the viewport, which is the parent of the sub-windows.
  for (qsizetype i = 0; i < minimized.size(); ++i)
    minimized.at(i)->move(positions.at(size_t(i)));
}
