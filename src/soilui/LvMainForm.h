#pragma once
// The product's main window: the framework's project window bound to one project database
// held by the program's soil data module. The project's input file is the database itself;
// reading it fills the global soil list, stress tables and model selection, writing it
// saves them back. The soil material table is docked into the client area; the Edit menu
// holds the soil model selection and the stress tables, Tools the update of every database.

#include "KnMainForm.h"
#include "KnSoilDefinition.h"

class QMenu;
class TKSoilDataModule;
class TLVSoilTableDlg;

class TLVMainForm : public TKMainForm
{
  Q_OBJECT

public:
  explicit TLVMainForm(QWidget* parent = nullptr);
  ~TLVMainForm() override;

  // --- State ----------------------------------------------------------------------------------
  TLVSoilTableDlg* SoilTableDlg() const { return FSoilTableDlg; }
  TSoilModuleSet SoilModelSelection() const { return FSoilModelSelection; }

  // --- Overrides of the framework ---------------------------------------------------------------
  // Commits the table (when it shows the lists), rebuilds the soil definition and saves
  // into the open database; False, writing nothing, without a connection.
  bool WriteInputFile() override;
  void UpdateMenus() override;
  bool CloseProject() override;
  // Asks to save only when a save would write something: an edit that changed nothing, or
  // was undone, leaves nothing to ask about.
  bool CanCloseProject() override;
  void ClearProjectData() override;
  // Opens the database file.
  bool CheckFileVersion(const QString& fileName, bool showMessages, bool askIfNewer) override;
  bool ReadInputFile() override;
  // A failed open leaves neither a project nor a connection behind.
  void OpenFile(const QString& fileName) override;
  void ShowProjectWindows() override;
  // The project under another name: the open database itself, a copy of it, or a new
  // database of the name's kind, then a full write. A failure changes nothing.
  bool SaveAs() override;

  // --- Own operations ------------------------------------------------------------------------------
  void EditSoilModelSelection();
  void EditSoilMaterials();
  void EditStressTables();
  // Commits the table (a validation error leaves the database open and raises), then
  // disconnects the database and clears the modified flag.
  void CloseDatabase();
  void SetSoilModelSelection(TSoilModuleSet selection);
  void StressTableAllowedChanged(bool allowed);
  void SoilDataChanged(bool changed);
  void DatabaseUpdateRequired(TKSoilDataModule& sender, bool& update);
  bool UpdateAllDatabases();

  // --- Handlers --------------------------------------------------------------------------------------
  void EditSoilModelSelectionItemClick();
  void EditSoilMaterialsItemClick();
  void EditStressTablesItemClick();
  void EditStressTablesButtonClick();
  void ToolsUpdateDatabasesItemClick();
  // Not offered anywhere: a database cannot be sent as an attachment.
  void FileSendToItemClick();

  // --- Components ------------------------------------------------------------------------------------
  QMenu* EditMenu() const { return FEditMenu; }
  QAction* EditSoilModelSelectionItem() const { return FEditSoilModelSelectionItem; }
  QAction* EditSoilMaterialsItem() const { return FEditSoilMaterialsItem; }
  QAction* EditStressTablesItem() const { return FEditStressTablesItem; }
  QAction* ToolsUpdateDatabasesItem() const { return FToolsUpdateDatabasesItem; }
  QAction* EditStressTablesButton() const { return FEditStressTablesButton; }
  QWidget* MainPanel() const { return FMainPanel; }

protected:
  void FormCreate() override;
  void FormShow() override;
  // Closing the program's main window ends the program.
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildProductMenus();
  void BuildProductToolButton();
  // Stores the docked grid into the lists, when it was filled from the lists now held:
  // a grid that never showed them (a batch run) must not replace them.
  void CommitSoilTable();
  bool SoilTableShowsLists() const;
  // GlobalSoilDefinition from the selected models, model 1 never among them.
  void RebuildSoilDefinition();
  // Takes over the chosen name for Save As; raises when the database cannot be made.
  void PrepareSaveAsDatabase(const QString& oldDatabase, const QString& target);
  void RefreshMenusAndCaption();
  // The open, titled project holds what its database holds (as read or last saved). Commits
  // the table first; a table that does not validate raises.
  bool ProjectAsStored();
  // Leaves no project behind after an open that failed, and says so in every caption.
  void ForgetFailedOpen();
  // Enabled exactly when its menu item can be reached and is enabled.
  void UpdateStressTablesButton();

  TLVSoilTableDlg* FSoilTableDlg = nullptr;
  TSoilModuleSet FSoilModelSelection = AllSoilModules;
  // The table was docked (and so filled) since the lists were last replaced.
  bool FSoilTableFilled = false;
  QWidget* FMainPanel = nullptr;
  QMenu* FEditMenu = nullptr;
  QAction* FEditSoilModelSelectionItem = nullptr;
  QAction* FEditSoilMaterialsItem = nullptr;
  QAction* FEditStressTablesItem = nullptr;
  QAction* FToolsUpdateDatabasesItem = nullptr;
  QAction* FEditStressTablesButton = nullptr;
};
