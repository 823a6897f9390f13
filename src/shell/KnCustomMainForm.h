#pragma once
// The frame every main window of the product family shares: the File menu with Exit, the
// Tools menu with the program options, the Help menu (manual, verification report, web
// site, support, about), the tool bar with the Help button, the release label and the web
// site button at its right end, and at the bottom the title panel with the two project
// lines above the status line. The view settings switch tool bar, status line and title
// panel; a change of the interface language re-captions everything. The virtuals below are
// where a project window writes its files and brings its menus up to date.

#include "KnApplication.h"
#include "KnForm.h"
#include "KnProgramOptionsDlg.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;

class TKCustomMainForm : public QMainWindow, public TKForm, public TKProgramOptionsHost
{
  Q_OBJECT

public:
  explicit TKCustomMainForm(QWidget* parent = nullptr);
  ~TKCustomMainForm() override;

  // --- Virtual operations ------------------------------------------------------------------------
  // After the program options dialog has closed, with OK or Cancel.
  void AfterProgramOptions() override;
  // Brings menus, caption and release label up to date; the project window fills it.
  virtual void RefreshMainWindow();
  // Tool bar, status line and title panel as the program settings say; the bottom panel
  // holds what is visible of the last two.
  void ApplyViewSettings() override;
  // The help file for the new interface language, then the texts of the window.
  void LanguageChanged() override;
  virtual bool WriteInputFile();
  virtual bool WriteSettingsFile();
  virtual bool SaveProjectFiles();
  // Enables the Help entries by what exists: help file or manual, verification report.
  virtual void UpdateMenus();
  // Extra program files whose versions the support report lists.
  virtual void GetSupportFileList(QStringList& list);
  void UpdateCaptions() override;

  // --- Handlers -----------------------------------------------------------------------------------
  virtual void FileExitItemClick();
  // The program options dialog, with this window as its host.
  virtual void ToolsOptionsItemClick();
  // The active form's help topic when a help file exists, else the manual, else nothing.
  virtual void HelpManualItemClick();
  virtual void HelpVerificationReportItemClick();
  // The maker's web page in the browser; a refusal or failure is reported with OK.
  virtual void HelpWebsiteItemClick();
  // Filled by the support window.
  virtual void HelpSupportItemClick();
  // The about box, modally.
  virtual void HelpAboutItemClick();
  void HelpSearch();
  void InitHelpFile();

  // The maker's web page: the value "Website" of the product's key (the user's, else the
  // machine's), else the build's address.
  static QString WebsiteAddress();

  // --- Components --------------------------------------------------------------------------------
  QMenu* FileMenu() const { return FFileMenu; }
  QAction* FileExitItem() const { return FFileExitItem; }
  QMenu* ToolsMenu() const { return FToolsMenu; }
  QAction* ToolsOptionsItem() const { return FToolsOptionsItem; }
  QMenu* HelpMenu() const { return FHelpMenu; }
  QAction* HelpManualItem() const { return FHelpManualItem; }
  QAction* HelpVerificationReportItem() const { return FHelpVerificationReportItem; }
  QAction* HelpWebsiteItem() const { return FHelpWebsiteItem; }
  QAction* HelpSupportItem() const { return FHelpSupportItem; }
  QAction* HelpAboutItem() const { return FHelpAboutItem; }
  QToolBar* MainToolbar() const { return FMainToolbar; }
  QAction* HelpButton() const { return FHelpButton; }
  QToolButton* HelpWebsiteSpeedButton() const { return FHelpWebsiteSpeedButton; }
  QLabel* VersionLabel() const { return FVersionLabel; }
  void SetVersionLabelVisible(bool visible);
  bool IsVersionLabelVisible() const;
  QWidget* BottomAlignPanel() const { return FBottomAlignPanel; }
  QWidget* TitlePanel() const { return FTitlePanel; }
  QLabel* ProjectLabel1() const { return FProjectLabel1; }
  QLabel* ProjectLabel2() const { return FProjectLabel2; }
  QStatusBar* StatusLine() const { return FStatusLine; }
  QWidget* ProjectSizePanel() const { return FProjectSizePanel; }
  QWidget* RightMarginSpacer() const { return FRightMarginSpacer; }

  // Gives a menu item or tool button its tool tip (before '|') and status text (after it).
  static void SetActionHint(QAction* action, const QString& hint);
  // A theme icon, or the style's standard one when the theme has none.
  QIcon ToolIcon(const char* themeName, int standardPixmap) const;

protected:
  void FormCreate() override;
  void FormShow() override;
  // The area between tool bar and bottom panel; the project window puts its MDI area here.
  void SetClientWidget(QWidget* client);
  // A tool bar action named Name, placed before the Help button.
  QAction* AddToolButton(const QString& name, const QIcon& icon);
  // Adds a menu to the menu bar before Before (nullptr: at the end).
  QMenu* AddMenu(const QString& name, QAction* before);
  // Connects Action to Handler; an exception from it is reported, never passed into Qt.
  void Connect(QAction* action, void (TKCustomMainForm::*handler)());
  template <class F>
  void ConnectTo(QAction* action, F&& handler);
  // The help context of the form the user works in (the focused one), else this window's.
  virtual int ActiveFormHelpContext() const;
  QMenu* createPopupMenu() override;
  void changeEvent(QEvent* event) override;

private:
  void BuildMenus();
  void BuildToolBar();
  void BuildPanels();
  void PlaceWebsiteButton();
  // The release label in a shade of the tool bar's colour, so it reads as a watermark.
  void UpdateVersionLabelColor();

  QMenu* FFileMenu = nullptr;
  QAction* FFileExitItem = nullptr;
  QMenu* FToolsMenu = nullptr;
  QAction* FToolsOptionsItem = nullptr;
  QMenu* FHelpMenu = nullptr;
  QAction* FHelpManualItem = nullptr;
  QAction* FHelpVerificationReportItem = nullptr;
  QAction* FHelpWebsiteItem = nullptr;
  QAction* FHelpSupportItem = nullptr;
  QAction* FHelpAboutItem = nullptr;
  QToolBar* FMainToolbar = nullptr;
  QAction* FHelpButton = nullptr;
  QToolButton* FHelpWebsiteSpeedButton = nullptr;
  QLabel* FVersionLabel = nullptr;
  QAction* FVersionLabelAction = nullptr;
  QWidget* FRightMarginSpacer = nullptr;
  QWidget* FClientPanel = nullptr;
  QWidget* FProjectSizePanel = nullptr;
  QWidget* FBottomAlignPanel = nullptr;
  QWidget* FTitlePanel = nullptr;
  QLabel* FProjectLabel1 = nullptr;
  QLabel* FProjectLabel2 = nullptr;
  QStatusBar* FStatusLine = nullptr;
};

template <class F>
void TKCustomMainForm::ConnectTo(QAction* action, F&& handler)
{
  connect(action, &QAction::triggered, this, [handler = std::forward<F>(handler)] { RunGuarded(handler); });
}
