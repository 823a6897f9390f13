/*
 * Builds the common frame of the main window and answers its menus. The constructor creates the
 * menus, the tool bar and the panels with built-in English texts; UpdateCaptions later puts in the
 * texts of the current language. FormCreate initialises the help file, and FormShow then lays out
 * the right end of the tool bar and enables the help commands by what exists. Help file, manual,
 * report, launcher and settings are global objects that may be absent, so they are tested before
 * use. Several operations do nothing here and are meant to be replaced by a derived form.
 */
#include "KnCustomMainForm.h"

#include "KnAboutDlg.h"
#include "KnHelpFile.h"
#include "KnLauncher.h"
#include "KnMainFormHelpers.h"
#include "KnMainFormStrings.h"
#include "KnManual.h"
#include "KnMessageDlg.h"
#include "KnProgramSettings.h"
#include "KnRegistry.h"
#include "KnSupportDlg.h"
#include "KnVerificationReport.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#ifndef LITHOVA_WEBSITE
// The last resort of WebsiteAddress, when the registry names no address. A value defined by the
// build takes precedence over this one.
#define LITHOVA_WEBSITE "https://www.varnholt.example/software"
#endif

namespace
{
constexpr int ToolBarHeight = 30;
constexpr int WebsiteButtonSize = 25;
constexpr int TitlePanelHeight = 45;
constexpr int StatusLineHeight = 25;
constexpr int ProjectSizePanelWidth = 185;

// The action belongs to the parent, which deletes it; callers keep only a plain pointer.
QAction* MakeItem(QObject* parent, const char* name, const char* caption)
{
  auto* action = new QAction(QString::fromUtf8(caption), parent);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}
} // namespace

TKCustomMainForm::TKCustomMainForm(QWidget* parent)
  : QMainWindow(parent)
  , TKForm(this)
{
  setObjectName(QStringLiteral("CustomMainForm"));
  // ActiveFormHelpContext falls back to this value when the focus is in no form.
  SetHelpContext(112);
  // All three parts must be built before UpdateMenus, UpdateCaptions or ApplyViewSettings run,
  // since those use the member pointers without testing them.
  BuildMenus();
  BuildToolBar();
  BuildPanels();
}

TKCustomMainForm::~TKCustomMainForm() = default;

void TKCustomMainForm::BuildMenus()
{
  menuBar()->setObjectName(QStringLiteral("MainMenu"));
  // With nullptr AddMenu appends, so the order of these calls is the order of the menus from left
  // to right.
  FFileMenu = AddMenu(QStringLiteral("FileMenu"), nullptr);
  FFileMenu->setTitle(QStringLiteral("&File"));
  FFileExitItem = MakeItem(this, "FileExitItem", "E&xit");
  FFileMenu->addAction(FFileExitItem);
  Connect(FFileExitItem, &TKCustomMainForm::FileExitItemClick);

  FToolsMenu = AddMenu(QStringLiteral("ToolsMenu"), nullptr);
  FToolsMenu->setTitle(QStringLiteral("&Tools"));
  FToolsOptionsItem = MakeItem(this, "ToolsOptionsItem", "&Options...");
  FToolsMenu->addAction(FToolsOptionsItem);
  Connect(FToolsOptionsItem, &TKCustomMainForm::ToolsOptionsItemClick);

  FHelpMenu = AddMenu(QStringLiteral("HelpMenu"), nullptr);
  FHelpMenu->setTitle(QStringLiteral("&Help"));
  FHelpManualItem = MakeItem(this, "HelpManualItem", "&Manual");
  FHelpManualItem->setShortcut(QKeySequence(Qt::Key_F1));
  // F1 works while this window is the active one. It belongs to the action, so when UpdateMenus
  // disables the item the key stops working as well.
  FHelpManualItem->setShortcutContext(Qt::WindowShortcut);
  FHelpVerificationReportItem = MakeItem(this, "HelpVerificationReportItem", "&Verification Report");
  FHelpWebsiteItem = MakeItem(this, "HelpWebsiteItem", "&Website");
  FHelpSupportItem = MakeItem(this, "HelpSupportItem", "&Support...");
  FHelpAboutItem = MakeItem(this, "HelpAboutItem", "&About");
  FHelpMenu->addAction(FHelpManualItem);
  FHelpMenu->addAction(FHelpVerificationReportItem);
  FHelpMenu->addSeparator();
  FHelpMenu->addAction(FHelpWebsiteItem);
  FHelpMenu->addSeparator();
  FHelpMenu->addAction(FHelpSupportItem);
  FHelpMenu->addSeparator();
  FHelpMenu->addAction(FHelpAboutItem);
  Connect(FHelpManualItem, &TKCustomMainForm::HelpManualItemClick);
  Connect(FHelpVerificationReportItem, &TKCustomMainForm::HelpVerificationReportItemClick);
  Connect(FHelpWebsiteItem, &TKCustomMainForm::HelpWebsiteItemClick);
  Connect(FHelpSupportItem, &TKCustomMainForm::HelpSupportItemClick);
  Connect(FHelpAboutItem, &TKCustomMainForm::HelpAboutItemClick);
}

// From left to right the bar holds the buttons of AddToolButton, Help, an elastic gap, the version
// label, the website button and a narrow margin. The order of the add calls makes this order, so a
// new element must be added at its place in the sequence.
void TKCustomMainForm::BuildToolBar()
{
  FMainToolbar = new QToolBar(this);
  FMainToolbar->setObjectName(QStringLiteral("MainRzToolbar"));
  FMainToolbar->setMovable(false);
  FMainToolbar->setFloatable(false);
  FMainToolbar->setIconSize(QSize(16, 16));
  FMainToolbar->setFixedHeight(ToolBarHeight);
  addToolBar(Qt::TopToolBarArea, FMainToolbar);

  FHelpButton = MakeItem(this, "HelpButton", "Help");
  FHelpButton->setIcon(ToolIcon("help-contents", QStyle::SP_DialogHelpButton));
  FMainToolbar->addAction(FHelpButton);
  // The tool bar creates the button for an action only in addAction, so it can be named no earlier
  // than here.
  if (QWidget* button = FMainToolbar->widgetForAction(FHelpButton))
  {
    button->setObjectName(QStringLiteral("HelpButton"));
    button->setAccessibleName(QStringLiteral("Help"));
  }
  Connect(FHelpButton, &TKCustomMainForm::HelpManualItemClick);

  // The empty expanding widget takes all spare width and so pushes what is added after it to the
  // right edge.
  auto* stretch = new QWidget(FMainToolbar);
  stretch->setObjectName(QStringLiteral("ToolBarStretch"));
  stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  FMainToolbar->addWidget(stretch);

  FVersionLabel = new QLabel(FMainToolbar);
  FVersionLabel->setObjectName(QStringLiteral("VersionLabel"));
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  // Given in pixels, not points, so that the text stays within the fixed bar height of 30 pixels
  // whatever the screen resolution.
  font.setPixelSize(27);
  FVersionLabel->setFont(font);
  FVersionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FVersionLabel->setForegroundRole(QPalette::WindowText); // a tool bar would give it ButtonText
  FVersionLabel->setText(QStringLiteral("VERSION"));
  FVersionLabelAction = FMainToolbar->addWidget(FVersionLabel);
  FVersionLabelAction->setObjectName(QStringLiteral("VersionLabelAction"));
  FVersionLabelAction->setVisible(false);

  FHelpWebsiteSpeedButton = new QToolButton(FMainToolbar);
  FHelpWebsiteSpeedButton->setObjectName(QStringLiteral("HelpWebsiteSpeedButton"));
  FHelpWebsiteSpeedButton->setAutoRaise(true);
  FHelpWebsiteSpeedButton->setFixedSize(WebsiteButtonSize, WebsiteButtonSize);
  FHelpWebsiteSpeedButton->setIcon(ToolIcon("internet-web-browser", QStyle::SP_DriveNetIcon));
  FHelpWebsiteSpeedButton->setAccessibleName(QStringLiteral("Website"));
  // This button has no action that Connect could take, so the handler is guarded here: an
  // exception goes to ReportHandlerException and not into Qt.
  connect(FHelpWebsiteSpeedButton, &QToolButton::clicked, this,
          [this] { RunGuarded([this] { HelpWebsiteItemClick(); }); });
  FMainToolbar->addWidget(FHelpWebsiteSpeedButton);

  FRightMarginSpacer = new QWidget(FMainToolbar);
  FRightMarginSpacer->setObjectName(QStringLiteral("RightMarginSpacer"));
  // (30 - 25) / 2 gives 2 pixels in integer division. PlaceWebsiteButton computes the width again
  // from the real heights when the form is shown.
  FRightMarginSpacer->setFixedWidth((ToolBarHeight - WebsiteButtonSize) / 2);
  FMainToolbar->addWidget(FRightMarginSpacer);
}

// Two parts stand one above the other: the client panel, whose stretch factor of 1 gives it all
// spare height, and the bottom panel with the title and the status line. ApplyViewSettings later
// fixes the height of the bottom panel.
void TKCustomMainForm::BuildPanels()
{
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("MainClientArea"));
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  FClientPanel = new QWidget(central);
  FClientPanel->setObjectName(QStringLiteral("ClientPanel"));
  auto* row = new QHBoxLayout(FClientPanel);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  FProjectSizePanel = new QFrame(FClientPanel);
  FProjectSizePanel->setObjectName(QStringLiteral("ProjectSizePanel"));
  FProjectSizePanel->setFixedWidth(ProjectSizePanelWidth);
  // A hidden widget takes no room in the layout, so the client uses the full width until this
  // panel is shown.
  FProjectSizePanel->hide();
  row->addWidget(FProjectSizePanel);
  column->addWidget(FClientPanel, 1);

  FBottomAlignPanel = new QWidget(central);
  FBottomAlignPanel->setObjectName(QStringLiteral("BottomAlignPanel"));
  auto* bottom = new QVBoxLayout(FBottomAlignPanel);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(0);

  auto* title = new QFrame(FBottomAlignPanel);
  title->setObjectName(QStringLiteral("TitlePanel"));
  title->setFrameShape(QFrame::StyledPanel);
  title->setFixedHeight(TitlePanelHeight);
  FTitlePanel = title;
  FProjectLabel1 = new QLabel(title);
  FProjectLabel1->setObjectName(QStringLiteral("ProjectLabel1"));
  // The two labels are in no layout; they form two lines at 8 and 24 pixels inside the 45 pixel
  // high panel.
  FProjectLabel1->move(16, 8);
  FProjectLabel2 = new QLabel(title);
  FProjectLabel2->setObjectName(QStringLiteral("ProjectLabel2"));
  FProjectLabel2->move(16, 24);
  bottom->addWidget(title);

  // This status line is an ordinary child of the bottom panel, not the one QMainWindow manages.
  // Calling statusBar() would create a second, so code must use FStatusLine.
  FStatusLine = new QStatusBar(FBottomAlignPanel);
  FStatusLine->setObjectName(QStringLiteral("StatusLine"));
  FStatusLine->setFixedHeight(StatusLineHeight);
  bottom->addWidget(FStatusLine);
  column->addWidget(FBottomAlignPanel);

  setCentralWidget(central);
}

// The client becomes a child of the panel and is deleted with it. A further call adds another
// widget beside the first instead of replacing it. The cast relies on BuildPanels giving the panel
// a QHBoxLayout, so the two must be changed together.
void TKCustomMainForm::SetClientWidget(QWidget* client)
{
  client->setParent(FClientPanel);
  static_cast<QHBoxLayout*>(FClientPanel->layout())->addWidget(client, 1);
}

// Inserted directly before Help, so buttons added as A, then B, appear as A, B, Help. The action
// comes back without text, hint or handler, which the caller supplies.
QAction* TKCustomMainForm::AddToolButton(const QString& name, const QIcon& icon)
{
  auto* action = new QAction(this);
  action->setObjectName(name);
  action->setIcon(icon);
  FMainToolbar->insertAction(FHelpButton, action);
  if (QWidget* button = FMainToolbar->widgetForAction(action))
    button->setObjectName(name);
  return action;
}

// The name goes to the menu and, with "Action" appended, to its entry in the menu bar: "FileMenu"
// and "FileMenuAction". That entry is what a later call passes as the position to insert before.
QMenu* TKCustomMainForm::AddMenu(const QString& name, QAction* before)
{
  auto* menu = new QMenu(this);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name + QStringLiteral("Action"));
  if (before)
    menuBar()->insertMenu(before, menu);
  else
    menuBar()->addMenu(menu);
  return menu;
}

// Calling through the member pointer respects virtual methods: where a handler is virtual, the
// override of a derived form runs although the base method was named here.
void TKCustomMainForm::Connect(QAction* action, void (TKCustomMainForm::*handler)())
{
  ConnectTo(action, [this, handler] { (this->*handler)(); });
}

// The number is a QStyle::StandardPixmap passed as int. The style's own picture is used when the
// icon theme has none of this name, so a button is not left blank on a system without icon themes.
QIcon TKCustomMainForm::ToolIcon(const char* themeName, int standardPixmap) const
{
  return QIcon::fromTheme(QString::fromLatin1(themeName),
                          style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardPixmap)));
}

QMenu* TKCustomMainForm::createPopupMenu()
{
  // The tool bar is switched by the program options, not by a context menu.
  return nullptr;
}

// "Exit|Ends the program" gives the tool tip "Exit" and the status tip "Ends the program".
void TKCustomMainForm::SetActionHint(QAction* action, const QString& hint)
{
  action->setToolTip(GetShortHint(hint));
  action->setStatusTip(GetLongHint(hint));
}

// --- Handlers ------------------------------------------------------------------------------------

void TKCustomMainForm::FormCreate()
{
  TKForm::FormCreate();
  // Comes before FormShow, whose UpdateMenus asks whether the help file exists.
  InitHelpFile();
}

void TKCustomMainForm::FormShow()
{
  TKForm::FormShow();
  PlaceWebsiteButton();
  UpdateMenus();
}

// Runs each time the form is shown and empties and hides the version label, so a text set before
// that is lost; set it afterwards and then call SetVersionLabelVisible. The lower limit of 0 keeps
// the margin valid when the bar is lower than the button.
void TKCustomMainForm::PlaceWebsiteButton()
{
  // The web site button keeps a right margin of half the height the tool bar has to spare,
  // and the release label sits directly left of it in a shade of the panel's colour.
  FRightMarginSpacer->setFixedWidth(std::max(0, (FMainToolbar->height() - FHelpWebsiteSpeedButton->height()) / 2));
  UpdateVersionLabelColor();
  FVersionLabel->clear();
  SetVersionLabelVisible(false);
}

// Only the WindowText colour is replaced, the role BuildToolBar gave the label for its text; the
// rest of its palette stays.
void TKCustomMainForm::UpdateVersionLabelColor()
{
  QPalette palette = FVersionLabel->palette();
  palette.setColor(QPalette::WindowText, DarkerLabelColor(FMainToolbar->palette().color(QPalette::Window)));
  FVersionLabel->setPalette(palette);
}

// The queued call is tied to this window, so Qt drops it if the window is destroyed before it
// runs.
void TKCustomMainForm::changeEvent(QEvent* event)
{
  QMainWindow::changeEvent(event);
  // New system colours reach the tool bar after this window: the label follows once they have.
  if (event->type() == QEvent::PaletteChange)
    QMetaObject::invokeMethod(this, [this] { UpdateVersionLabelColor(); }, Qt::QueuedConnection);
}

void TKCustomMainForm::SetVersionLabelVisible(bool visible)
{
  // A widget in a tool bar shows and hides through its action.
  FVersionLabelAction->setVisible(visible);
}

// Tells what was last set, even while the tool bar or the whole window is hidden; the label's own
// isVisible() would then be False.
bool TKCustomMainForm::IsVersionLabelVisible() const
{
  return FVersionLabelAction->isVisible();
}

// Goes through the normal closing of the window, which a close event handler can refuse, unlike
// TKApplication::Terminate, which asks nothing.
void TKCustomMainForm::FileExitItemClick()
{
  close();
}

void TKCustomMainForm::ToolsOptionsItemClick()
{
  RunProgramOptionsCommand(this, *this);
}

void TKCustomMainForm::HelpSupportItemClick()
{
  // The dialog is deleted when this method ends, even after an exception, instead of staying alive
  // as a child of the window until the program closes. Its callback may use this window because
  // ShowModal returns before then.
  std::unique_ptr<TKSupportDlg> dialog(TKForm::CreateForm<TKSupportDlg>(this));
  dialog->OnGetFileList = [this](QObject*, QStringList& list) { GetSupportFileList(list); };
  dialog->ShowModal();
}

void TKCustomMainForm::HelpAboutItemClick()
{
  ShowAboutBox(this);
}

// Lets F1 show the topic of the form that has the keyboard focus, which may be a form embedded in
// this window.
int TKCustomMainForm::ActiveFormHelpContext() const
{
  if (TKForm* form = TKForm::FormOf(QApplication::focusWidget()))
    return form->HelpContext();
  return HelpContext();
}

// The help file comes first because it can open at the topic of the active form; the manual is the
// substitute. With neither, nothing happens, and UpdateMenus disables the commands by the same
// condition, so the two must be kept in step.
void TKCustomMainForm::HelpManualItemClick()
{
  if (HasGlobalHelpFile() && GlobalHelpFile().HelpFileExists())
    GlobalHelpFile().ShowContextHelp(ActiveFormHelpContext());
  else if (HasGlobalManual() && GlobalManual().Exists())
    GlobalManual().Open(this);
}

void TKCustomMainForm::HelpVerificationReportItemClick()
{
  if (HasGlobalVerificationReport())
    GlobalVerificationReport().Open(this);
}

QString TKCustomMainForm::WebsiteAddress()
{
  const QString key = QLatin1String(RegistryVendorKey) + u'\\' + CurrentProductName();
  // An entry of the current user wins over one for the whole machine. An empty value counts as
  // missing and the search goes on, so an empty user entry does not hide the machine's address.
  for (const TKRegistryRoot root : {TKRegistryRoot::CurrentUser, TKRegistryRoot::LocalMachine})
  {
    TKRegistry registry(root);
    if (registry.OpenKeyReadOnly(key) && registry.ValueExists(QStringLiteral("Website")))
    {
      const QString address = registry.ReadStringDef(QStringLiteral("Website"), QString());
      if (!address.isEmpty())
        return address;
    }
  }
  return QStringLiteral(LITHOVA_WEBSITE);
}

void TKCustomMainForm::HelpWebsiteItemClick()
{
  bool opened = false;
  {
    // The inner block ends the wait cursor before the error message appears; otherwise the user
    // would have to answer it under a wait cursor. A missing launcher counts as a failure too.
    TKWaitCursor waitCursor;
    opened = HasGlobalLauncher() && GlobalLauncher().OpenWebPage(QUrl(WebsiteAddress()));
  }
  if (!opened)
    ShowCenteredMessageDlg(LangText(SFailedToOpenWebsite), TKMsgDlgType::Error, TKMsgButton::OK, 0);
}

// Opens the getting started page and does nothing when there is no help file object.
void TKCustomMainForm::HelpSearch()
{
  if (HasGlobalHelpFile())
    GlobalHelpFile().ShowGettingStarted();
}

void TKCustomMainForm::InitHelpFile()
{
  if (HasGlobalHelpFile())
    GlobalHelpFile().Init();
}

// --- Virtual operations ----------------------------------------------------------------------------

void TKCustomMainForm::AfterProgramOptions()
{
}

void TKCustomMainForm::RefreshMainWindow()
{
}

void TKCustomMainForm::ApplyViewSettings()
{
  if (!HasGlobalProgramSettings())
    return;
  const TKProgramSettings& settings = GlobalProgramSettings();
  FMainToolbar->setVisible(settings.ShowToolbar());
  FStatusLine->setVisible(settings.ShowStatusbar());
  FTitlePanel->setVisible(settings.ShowTitlePanel());
  // The settings are passed and not isVisible(), which is False for every child as long as the
  // window itself is not shown. A height of 0 hides the whole panel, so no empty strip remains.
  const int height = BottomPanelHeight(settings.ShowStatusbar(), FStatusLine->height(), settings.ShowTitlePanel(),
                                       FTitlePanel->height());
  FBottomAlignPanel->setFixedHeight(height);
  FBottomAlignPanel->setVisible(height > 0);
}

void TKCustomMainForm::LanguageChanged()
{
  InitHelpFile();
  Translate();
  // Comes last so that the texts set here stand, whatever Translate has put into the same items.
  UpdateCaptions();
}

// There is nothing to write at this level, and that counts as success. The same holds for the
// settings file and the project files below.
bool TKCustomMainForm::WriteInputFile()
{
  return true;
}

bool TKCustomMainForm::WriteSettingsFile()
{
  return true;
}

bool TKCustomMainForm::SaveProjectFiles()
{
  return true;
}

// Existence is looked up only when this runs, so a manual or report that appears later is not
// offered until the next call.
void TKCustomMainForm::UpdateMenus()
{
  const bool manualExists = HasGlobalManual() && GlobalManual().Exists();
  const bool reportExists = HasGlobalVerificationReport() && GlobalVerificationReport().Exists();
  const bool helpExists = HasGlobalHelpFile() && GlobalHelpFile().HelpFileExists();
  FHelpManualItem->setEnabled(helpExists || manualExists);
  FHelpButton->setEnabled(helpExists || manualExists);
  FHelpVerificationReportItem->setEnabled(reportExists);
}

// The support dialog asks for its files through this method; at this level it offers none, and
// anything already in the list is removed.
void TKCustomMainForm::GetSupportFileList(QStringList& list)
{
  list.clear();
}

// Replaces the English captions of BuildMenus. Each hint text may hold a short and a long part,
// which SetActionHint divides between tool tip and status tip.
void TKCustomMainForm::UpdateCaptions()
{
  TKForm::UpdateCaptions();
  FFileMenu->setTitle(LangText(SFileMenu));
  FFileExitItem->setText(LangText(SFileExitItem));
  SetActionHint(FFileExitItem, LangText(SFileExitHint));
  FToolsMenu->setTitle(LangText(SToolsMenu));
  FToolsOptionsItem->setText(LangText(SToolsOptionsItem));
  SetActionHint(FToolsOptionsItem, LangText(SToolsOptionsHint));
  FHelpMenu->setTitle(LangText(SHelpMenu));
  FHelpManualItem->setText(LangText(SHelpManualItem));
  SetActionHint(FHelpManualItem, LangText(SHelpManualHint));
  FHelpWebsiteItem->setText(LangText(SHelpWebsiteItem));
  SetActionHint(FHelpWebsiteItem, LangText(SHelpWebsiteHint));
  FHelpSupportItem->setText(LangText(SHelpSupportItem));
  SetActionHint(FHelpSupportItem, LangText(SHelpSupportHint));
  FHelpAboutItem->setText(LangText(SHelpAboutItem));
  SetActionHint(FHelpAboutItem, LangText(SHelpAboutHint));
  SetActionHint(FHelpButton, LangText(SHelpButtonHint));
  // The website button is a plain widget without an action, so its hint is set on the widget
  // itself.
  SetWidgetHint(FHelpWebsiteSpeedButton, LangText(SHelpWebsiteButtonHint));
}
