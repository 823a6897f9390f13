#pragma once
// A modal dialog that edits a list of named objects: the names in a list box at the left,
// a data panel at the right that a descendant fills for the current item, and buttons, a
// context menu and keys to add, insert, delete, rename (in place, over the row) and
// reorder items. In single-item mode the list is hidden and a name field stands above the
// data panel. The dialog knows nothing of the items beyond their names.
#include "KnDialog.h"

#include <QPointer>
#include <QString>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;
class TKList;

class TKListDialog : public TKDialog
{
  Q_OBJECT

public:
  explicit TKListDialog(QWidget* parent = nullptr);
  ~TKListDialog() override;

  // The list being edited; set by the descendant before showing (not owned).
  TKList* List() const { return FList; }
  void SetList(TKList* list) { FList = list; }

  QWidget* ListPanel() const { return FListPanel; }
  QGroupBox* TabGroupBox() const { return FTabGroupBox; }
  QLabel* ItemNameLabel() const { return FItemNameLabel; }
  QListWidget* TabListBox() const { return FTabListBox; }
  QLineEdit* TabEdit() const { return FTabEdit; }
  QWidget* TabButtonPanel() const { return FTabButtonPanel; }
  QToolButton* TabAddButton() const { return FTabAddButton; }
  QToolButton* TabInsertButton() const { return FTabInsertButton; }
  QToolButton* TabDeleteButton() const { return FTabDeleteButton; }
  QToolButton* TabRenameButton() const { return FTabRenameButton; }
  QWidget* UpDown() const { return FUpDown; }
  QToolButton* UpButton() const { return FUpButton; }
  QToolButton* DownButton() const { return FDownButton; }
  QWidget* NamePanel() const { return FNamePanel; }
  QGroupBox* NameGroupBox() const { return FNameGroupBox; }
  QLineEdit* NameEdit() const { return FNameEdit; }
  QWidget* DataPanel() const { return FDataPanel; }
  QMenu* ListPopupMenu() const { return FListPopupMenu; }
  QAction* AddAction() const { return FAddAction; }
  QAction* InsertAction() const { return FInsertAction; }
  QAction* DeleteAction() const { return FDeleteAction; }
  QAction* RenameAction() const { return FRenameAction; }
  QAction* MoveUpAction() const { return FMoveUpAction; }
  QAction* MoveDownAction() const { return FMoveDownAction; }

  int CurrentIndex() const { return FCurrentIndex; }
  int LastIndex() const { return FLastIndex; }
  int Margin() const { return FMargin; }
  bool AllowRename() const { return FAllowRename; }
  void SetAllowRename(bool value) { FAllowRename = value; }
  bool AllowOrdering() const { return FAllowOrdering; }
  void SetAllowOrdering(bool value) { FAllowOrdering = value; }
  QString CannotDeleteText() const { return FCannotDeleteText; }
  bool JustAdded() const { return FJustAdded; }
  bool IsRenaming() const;

  // --- Overridable operations ---------------------------------------------------------------
  // The name field shows the current item's name; descendants also fill the data panel.
  virtual void ShowCurrentItem();
  virtual void EnableControls();
  virtual void UpdateButtonVisibility();
  virtual void AddItem();
  virtual void InsertItem();
  // Frees the item at Index; Index then names the row to select (-1 when none is left).
  virtual void DeleteItemAt(int& index);
  virtual void DeleteCurrentItem();
  virtual void RefreshList();
  // True when an item other than the current row bears Name (ASCII case ignored, as the
  // list's own lookups and unique names compare).
  virtual bool NameExists(const QString& name) const;
  // True here; a descendant refuses with a reason in CannotDeleteText.
  virtual bool CanDeleteItem(int index);
  virtual void ShowCannotDeleteMessage();
  // True here; asked before the selection changes, before Add and Insert, and on OK.
  virtual bool ValidateItem();
  virtual void ArrangePanels();
  void UpdateCaptions() override;

  // --- Operations -----------------------------------------------------------------------------
  int GetItemIndex() const;
  void SetItemIndex(int index);
  QString GetCurrentName() const;
  void SetCurrentName(const QString& name);
  // The list box row when it is below the item count, else -1.
  int GetValidIndex() const;
  bool IsSingleItemMode() const;
  void SetSingleItemMode(bool value);
  void SetMaxNameLength(int length);
  void StartRename();
  void NameNewItem();
  void ShowSelection();
  int GetSelectedCount() const;
  void SelectCurrentRow();
  void ClearSelection();
  QWidget* FindFirstDataControl() const;
  void MoveCurrentItem(int step);

  // --- Handlers (also what the buttons, menu and keys run) -------------------------------------
  void AddActionExecute();
  void InsertActionExecute();
  virtual void DeleteActionExecute();
  void RenameActionExecute();
  void MoveUpItemClick() { MoveCurrentItem(-1); }
  void MoveDownItemClick() { MoveCurrentItem(1); }
  void ListActionListUpdate();
  // The user selected a row (click or keys) or clicked the current one.
  void TabListBoxClick();
  void TabListBoxDblClick();
  // A key press of the form (PgUp/PgDn, F11) after the inherited handling.
  void FormKeyDown(QKeyEvent* event) override;

protected:
  void SetCannotDeleteText(const QString& text) { FCannotDeleteText = text; }
  void FormCreate() override;
  void FormShow() override;
  void OkButtonClick() override;
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  void TabListBoxEnter();
  void TabEditEnter();
  void TabEditExit();
  // Checks and applies the text of Edit as the current item's name; False when refused (the
  // edit then keeps the focus with its text selected).
  bool DoEditExit(QLineEdit* edit, bool hideEdit);
  void HideTabEdit();
  void RestoreButtons();
  void ShowNameError(QLineEdit* edit, const QString& message);
  bool RenameButtonUsable() const;
  void StepRow(int step);
  void ToggleDataFocus();
  void SetRowSilently(int row);
  void SetRowText(int row, const QString& text);

  TKList* FList = nullptr;
  QWidget* FListPanel;
  QGroupBox* FTabGroupBox;
  QLabel* FItemNameLabel;
  QListWidget* FTabListBox;
  QLineEdit* FTabEdit;
  QWidget* FTabButtonPanel;
  QToolButton* FTabAddButton;
  QToolButton* FTabInsertButton;
  QToolButton* FTabDeleteButton;
  QToolButton* FTabRenameButton;
  QWidget* FUpDown;
  QToolButton* FUpButton;
  QToolButton* FDownButton;
  QWidget* FRightPanel;
  QWidget* FNamePanel;
  QGroupBox* FNameGroupBox;
  QLabel* FNameLabel;
  QLineEdit* FNameEdit;
  QWidget* FDataPanel;
  QMenu* FListPopupMenu;
  QAction* FAddAction;
  QAction* FInsertAction;
  QAction* FDeleteAction;
  QAction* FRenameAction;
  QAction* FMoveUpAction;
  QAction* FMoveDownAction;
  QAction* FSelectAllItem;
  QAction* FSelectAllSeparator;

  int FCurrentIndex = 0;
  int FLastIndex = -1;
  int FMouseDownIndex = -1;
  bool FRowChangedByPress = false;
  int FMargin = 8;
  bool FAllowRename = true;
  bool FAllowOrdering = true;
  QString FCannotDeleteText;
  bool FEscapePressed = false;
  bool FJustAdded = false;
  bool FHidingEdit = false;
  bool FSettingRow = false;
  bool FCheckingName = false;
  QPointer<QWidget> FDataFocusControl;
};
