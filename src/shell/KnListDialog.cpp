/*
 * Manages a list of named items: the user adds, inserts, deletes, renames in place and reorders
 * them beside a data panel, or edits one item's name while the list panel is hidden. The rows of
 * FTabListBox mirror FList index for index, so an operation changes both together. Input arrives
 * through actions, list signals and eventFilter, and a row change by click or paging must pass
 * ValidateItem first. FCurrentIndex and FLastIndex keep the last accepted row. Flags such as
 * FSettingRow, FHidingEdit, FEscapePressed and FCheckingName tell nested signal and focus handlers
 * why they run, so each must be reset after use.
 */
#include "KnListDialog.h"

#include "KnList.h"
#include "KnMessageDlg.h"
#include "KnStrings.h"
#include "KnUtils.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{

// The texts in these tables stand in a fixed language order: Dutch, English, German, French and
// English again. A new caption needs all five in that order.
const TSL SNameCaption = {{"Naam", "Name", "Name", "Nom", "Name"}};
const TSL SItemName = {{"Naam item", "Item name", "Elementname", "Nom de l'élément", "Item name"}};
const TSL SAdd = {{"Nieuw", "Add", "Hinzufügen", "Ajouter", "Add"}};
const TSL SInsert = {{"Tussen", "Insert", "Einfügen", "Insérer", "Insert"}};
const TSL SDelete = {{"Wis", "Delete", "Löschen", "Supprimer", "Delete"}};
const TSL SRename = {{"Hernoem", "Rename", "Umbenennen", "Renommer", "Rename"}};
const TSL SMoveUp = {{"Omhoog", "Move Up", "Nach oben", "Monter", "Move Up"}};
const TSL SMoveDown = {{"Omlaag", "Move Down", "Nach unten", "Descendre", "Move Down"}};
const TSL SSelectAll = {{"Alles selecteren", "Select All", "Alles auswählen", "Tout sélectionner", "Select All"}};
const TSL SEmptyNames = {{"Lege namen zijn niet toegestaan.", "Empty names are not allowed.",
                          "Leere Namen sind nicht erlaubt.", "Les noms vides ne sont pas autorisés.",
                          "Empty names are not allowed."}};
const TSL SNamesUnique = {{"Kan item niet hernoemen: namen moeten uniek zijn.",
                           "Cannot rename item: names must be unique.",
                           "Element kann nicht umbenannt werden: Namen müssen eindeutig sein.",
                           "Impossible de renommer l'élément : les noms doivent être uniques.",
                           "Cannot rename item: names must be unique."}};

// The default limit, set by FormCreate for both name fields; SetMaxNameLength can replace it
// afterwards.
constexpr int MaxNameLength = 25;
constexpr int ListPanelWidth = 170;
constexpr int TabButtonWidth = 48;
constexpr int TabButtonHeight = 19;
// Holds two button rows: 2 margin + 23 + 2 spacing + 23 + 2 margin = 52 pixels, which fits in 56.
constexpr int TabButtonPanelHeight = 56;

// The button takes its text, enabled state and click from the action, so ListActionListUpdate and
// UpdateCaptions only need to change the action. Visibility is not taken over; see
// UpdateButtonVisibility.
QToolButton* MakeTabButton(QWidget* parent, const char* name, QAction* action)
{
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setDefaultAction(action);
  button->setFixedSize(TabButtonWidth + 16, TabButtonHeight + 4);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Leaving the data panel by a click on these buttons stores it first.
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

} // namespace

// Builds the widgets and wires the signals; no list is read yet. The event filters go on last,
// when the widgets that eventFilter compares against all exist.
TKListDialog::TKListDialog(QWidget* parent) : TKDialog(parent)
{
  setObjectName(QStringLiteral("ListDialog"));
  SetHelpContext(144);

  // The lambda drops the checked argument of triggered, so that plain member functions without
  // parameters can serve as handlers.
  auto makeAction = [this](const char* name, void (TKListDialog::*handler)()) {
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
  };
  FAddAction = makeAction("AddAction", &TKListDialog::AddActionExecute);
  FInsertAction = makeAction("InsertAction", &TKListDialog::InsertActionExecute);
  FDeleteAction = makeAction("DeleteAction", &TKListDialog::DeleteActionExecute);
  FRenameAction = makeAction("RenameAction", &TKListDialog::RenameActionExecute);
  FRenameAction->setShortcut(QKeySequence(Qt::Key_F2));
  // With the widget context F2 works just while the list box has the focus, because the action is
  // added to that widget below. Elsewhere in the dialog F2 stays free for the data controls.
  FRenameAction->setShortcutContext(Qt::WidgetShortcut);
  FMoveUpAction = makeAction("MoveUpAction", &TKListDialog::MoveUpItemClick);
  FMoveDownAction = makeAction("MoveDownAction", &TKListDialog::MoveDownItemClick);

  auto* clientLayout = new QHBoxLayout(ClientArea());
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->setSpacing(0);

  FListPanel = new QWidget(ClientArea());
  FListPanel->setObjectName(QStringLiteral("ListPanel"));
  FListPanel->setFixedWidth(ListPanelWidth);
  clientLayout->addWidget(FListPanel);
  auto* listPanelLayout = new QVBoxLayout(FListPanel);
  listPanelLayout->setContentsMargins(8, 4, 4, 4);
  FTabGroupBox = new QGroupBox(FListPanel);
  FTabGroupBox->setObjectName(QStringLiteral("TabGroupBox"));
  listPanelLayout->addWidget(FTabGroupBox);
  auto* groupLayout = new QVBoxLayout(FTabGroupBox);
  groupLayout->setContentsMargins(6, 6, 6, 6);
  groupLayout->setSpacing(3);
  FItemNameLabel = new QLabel(FTabGroupBox);
  FItemNameLabel->setObjectName(QStringLiteral("ItemNameLabel"));
  groupLayout->addWidget(FItemNameLabel);
  FTabListBox = new QListWidget(FTabGroupBox);
  FTabListBox->setObjectName(QStringLiteral("TabListBox"));
  FTabListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  FTabListBox->setContextMenuPolicy(Qt::CustomContextMenu);
  FTabListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTabListBox->addAction(FRenameAction);
  groupLayout->addWidget(FTabListBox, 1);
  FItemNameLabel->setBuddy(FTabListBox);

  // A child of the viewport, so StartRename can use the coordinates of visualItemRect unchanged.
  FTabEdit = new QLineEdit(FTabListBox->viewport());
  FTabEdit->setObjectName(QStringLiteral("TabEdit"));
  FTabEdit->setAccessibleName(QStringLiteral("Item name"));
  FTabEdit->setFrame(false);
  // Keeps the field out of the Tab order; StartRename gives it the focus explicitly.
  FTabEdit->setFocusPolicy(Qt::ClickFocus);
  FTabEdit->hide();

  FTabButtonPanel = new QWidget(FTabGroupBox);
  FTabButtonPanel->setObjectName(QStringLiteral("TabButtonPanel"));
  FTabButtonPanel->setFixedHeight(TabButtonPanelHeight);
  groupLayout->addWidget(FTabButtonPanel);
  auto* buttonLayout = new QGridLayout(FTabButtonPanel);
  buttonLayout->setContentsMargins(0, 2, 0, 2);
  buttonLayout->setSpacing(2);
  FTabAddButton = MakeTabButton(FTabButtonPanel, "TabAddButton", FAddAction);
  FTabInsertButton = MakeTabButton(FTabButtonPanel, "TabInsertButton", FInsertAction);
  FTabDeleteButton = MakeTabButton(FTabButtonPanel, "TabDeleteButton", FDeleteAction);
  FTabRenameButton = MakeTabButton(FTabButtonPanel, "TabRenameButton", FRenameAction);
  buttonLayout->addWidget(FTabAddButton, 0, 0);
  buttonLayout->addWidget(FTabInsertButton, 0, 1);
  buttonLayout->addWidget(FTabDeleteButton, 1, 0);
  buttonLayout->addWidget(FTabRenameButton, 1, 1);

  // Two stacked arrows; the upper one moves the item up.
  FUpDown = new QWidget(FTabButtonPanel);
  FUpDown->setObjectName(QStringLiteral("UpDown"));
  auto* upDownLayout = new QVBoxLayout(FUpDown);
  upDownLayout->setContentsMargins(0, 0, 0, 0);
  upDownLayout->setSpacing(0);
  FUpButton = new QToolButton(FUpDown);
  FUpButton->setObjectName(QStringLiteral("UpButton"));
  FUpButton->setArrowType(Qt::UpArrow);
  FUpButton->setAccessibleName(QStringLiteral("Move Up"));
  FDownButton = new QToolButton(FUpDown);
  FDownButton->setObjectName(QStringLiteral("DownButton"));
  FDownButton->setArrowType(Qt::DownArrow);
  FDownButton->setAccessibleName(QStringLiteral("Move Down"));
  for (QToolButton* arrow : {FUpButton, FDownButton})
  {
    arrow->setFixedSize(16, TabButtonHeight + 4);
    // Without a focus policy a click on an arrow leaves the focus where it is, so reordering can
    // go on from the keyboard.
    arrow->setFocusPolicy(Qt::NoFocus);
    upDownLayout->addWidget(arrow);
  }
  connect(FUpButton, &QToolButton::clicked, this, [this] { MoveUpItemClick(); });
  connect(FDownButton, &QToolButton::clicked, this, [this] { MoveDownItemClick(); });
  buttonLayout->addWidget(FUpDown, 0, 2, 2, 1);
  // The empty fourth column takes the spare width and keeps the buttons together on the left.
  buttonLayout->setColumnStretch(3, 1);

  FRightPanel = new QWidget(ClientArea());
  clientLayout->addWidget(FRightPanel, 1);
  auto* rightLayout = new QVBoxLayout(FRightPanel);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  FNamePanel = new QWidget(FRightPanel);
  FNamePanel->setObjectName(QStringLiteral("NamePanel"));
  rightLayout->addWidget(FNamePanel);
  auto* namePanelLayout = new QVBoxLayout(FNamePanel);
  FNameGroupBox = new QGroupBox(FNamePanel);
  FNameGroupBox->setObjectName(QStringLiteral("NameGroupBox"));
  namePanelLayout->addWidget(FNameGroupBox);
  auto* nameLayout = new QHBoxLayout(FNameGroupBox);
  FNameLabel = new QLabel(FNameGroupBox);
  FNameLabel->setObjectName(QStringLiteral("NameLabel"));
  FNameEdit = new QLineEdit(FNameGroupBox);
  FNameEdit->setObjectName(QStringLiteral("NameEdit"));
  FNameEdit->setAccessibleName(QStringLiteral("Name"));
  FNameLabel->setBuddy(FNameEdit);
  nameLayout->addWidget(FNameLabel);
  nameLayout->addWidget(FNameEdit, 1);
  FDataPanel = new QWidget(FRightPanel);
  FDataPanel->setObjectName(QStringLiteral("DataPanel"));
  rightLayout->addWidget(FDataPanel, 1);

  FListPopupMenu = new QMenu(this);
  FListPopupMenu->setObjectName(QStringLiteral("ListPopupMenu"));
  FListPopupMenu->addAction(FAddAction);
  FListPopupMenu->addAction(FInsertAction);
  FListPopupMenu->addAction(FDeleteAction);
  FListPopupMenu->addAction(FRenameAction);
  FListPopupMenu->addSeparator();
  FListPopupMenu->addAction(FMoveUpAction);
  FListPopupMenu->addAction(FMoveDownAction);
  FSelectAllSeparator = FListPopupMenu->addSeparator();
  FSelectAllItem = FListPopupMenu->addAction(QString());
  FSelectAllItem->setObjectName(QStringLiteral("SelectAllItem"));
  FSelectAllItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  connect(FSelectAllItem, &QAction::triggered, FTabListBox, &QListWidget::selectAll);
  connect(FTabListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // Select All belongs to a list box with a multiple selection, which this one never has.
    const bool multi = FTabListBox->selectionMode() != QAbstractItemView::SingleSelection;
    FSelectAllItem->setVisible(multi);
    FSelectAllSeparator->setVisible(multi);
    ListActionListUpdate();
    FListPopupMenu->popup(FTabListBox->viewport()->mapToGlobal(pos));
  });

  // Runs for row changes by mouse and keyboard. Changes made by the code itself set FSettingRow
  // and are skipped, otherwise they would be validated and shown as if the user had clicked.
  connect(FTabListBox, &QListWidget::currentRowChanged, this, [this] {
    if (FSettingRow)
      return;
    if (FMouseDownIndex >= 0)
      FRowChangedByPress = true;
    TabListBoxClick();
  });
  // A click on the row that was already current starts a rename. With row 2 current, a press on
  // row 2 changes nothing and 2 equals FLastIndex, so the editor opens. A press on row 3 has
  // already moved FLastIndex to 3 by the time of the click; only FRowChangedByPress then tells
  // that this click was a selection.
  connect(FTabListBox, &QListWidget::clicked, this, [this](const QModelIndex& index) {
    const bool onCurrentRow = !FRowChangedByPress && FLastIndex >= 0 && FMouseDownIndex == FLastIndex &&
                              index.row() == FLastIndex;
    // Cleared so that a later row change by keyboard is not taken for one made by a mouse press.
    FMouseDownIndex = -1;
    if (onCurrentRow && RenameButtonUsable())
      StartRename();
  });
  connect(FTabListBox, &QListWidget::doubleClicked, this, [this] { TabListBoxDblClick(); });

  FTabListBox->installEventFilter(this);
  // Mouse events go to the viewport, keys and focus events to the list box itself, so both need
  // the filter.
  FTabListBox->viewport()->installEventFilter(this);
  FTabEdit->installEventFilter(this);
  FNameEdit->installEventFilter(this);
}

TKListDialog::~TKListDialog() = default;

bool TKListDialog::IsRenaming() const
{
  return FTabEdit->isVisible();
}

// Sets the defaults for a fresh dialog. FMargin must be known before SetSingleItemMode, because
// that call ends in ArrangePanels, which uses it.
void TKListDialog::FormCreate()
{
  TKDialog::FormCreate();
  // isHidden reports an explicit hide and so also works before the dialog is on screen, where
  // isVisible would be false for every child.
  if (FTabGroupBox->isHidden())
    FListPanel->setFixedWidth(0);
  // Scales 8 pixels at 96 dpi to the screen: 120 dpi gives 120 / 96 * 8 = 10.
  FMargin = int(std::lround(logicalDpiX() / 96.0 * 8));
  FLastIndex = -1;
  FMouseDownIndex = -1;
  FAllowRename = true;
  FAllowOrdering = true;
  FCannotDeleteText.clear();
  FEscapePressed = false;
  FJustAdded = false;
  FHidingEdit = false;
  FDataFocusControl = nullptr;
  SetMaxNameLength(MaxNameLength);
  FCurrentIndex = 0;
  SetSingleItemMode(false);
}

// The rows are filled here, so FList should be assigned before the dialog is shown; without a list
// the box stays empty.
void TKListDialog::FormShow()
{
  TKDialog::FormShow();
  RefreshList();
  UpdateButtonVisibility();
  if (IsSingleItemMode())
    FNameEdit->setFocus(Qt::OtherFocusReason);
}

void TKListDialog::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  FNameLabel->setText(LangText(SNameCaption));
  // The label goes blank when the button panel is not shown.
  FItemNameLabel->setText(GetButtonPanelVisible() ? LangText(SItemName) : QString());
  const std::pair<QAction*, const TSL*> texts[] = {{FAddAction, &SAdd},       {FInsertAction, &SInsert},
                                                   {FDeleteAction, &SDelete}, {FRenameAction, &SRename},
                                                   {FMoveUpAction, &SMoveUp}, {FMoveDownAction, &SMoveDown},
                                                   {FSelectAllItem, &SSelectAll}};
  for (const auto& [action, text] : texts)
    action->setText(LangText(*text));
  FUpButton->setToolTip(LangText(SMoveUp));
  FDownButton->setToolTip(LangText(SMoveDown));
}

// --- Rows ----------------------------------------------------------------------------------

int TKListDialog::GetItemIndex() const
{
  return FTabListBox->currentRow();
}

// Moves the current row without running TabListBoxClick. The signal is sent inside setCurrentRow,
// so raising the flag around the call is enough. A negative row also clears the highlight.
void TKListDialog::SetRowSilently(int row)
{
  FSettingRow = true;
  FTabListBox->setCurrentRow(row);
  if (row < 0)
    FTabListBox->clearSelection();
  FSettingRow = false;
}

// Keeps the list box, FCurrentIndex and FLastIndex on the same row. It neither validates nor
// refreshes the data panel; callers do that themselves.
void TKListDialog::SetItemIndex(int index)
{
  SetRowSilently(index);
  FCurrentIndex = index;
  FLastIndex = index;
}

// Returns -1 without a list, without a current row, or when the row has no item in FList. Callers
// rely on a result of 0 or more to mean that FList and the item may be used.
int TKListDialog::GetValidIndex() const
{
  const int row = FTabListBox->currentRow();
  return FList && row >= 0 && row < FList->Count() ? row : -1;
}

QString TKListDialog::GetCurrentName() const
{
  const int row = GetValidIndex();
  return row >= 0 ? FTabListBox->item(row)->text() : QString();
}

void TKListDialog::SetCurrentName(const QString& name)
{
  const int row = GetValidIndex();
  if (row >= 0)
    SetRowText(row, name);
}

void TKListDialog::SetRowText(int row, const QString& text)
{
  FTabListBox->item(row)->setText(text);
}

bool TKListDialog::IsSingleItemMode() const
{
  return FListPanel->isHidden();
}

void TKListDialog::SetSingleItemMode(bool value)
{
  FListPanel->setHidden(value);
  ArrangePanels();
}

void TKListDialog::SetMaxNameLength(int length)
{
  FTabEdit->setMaxLength(length);
  FNameEdit->setMaxLength(length);
}

int TKListDialog::GetSelectedCount() const
{
  return int(FTabListBox->selectedItems().size());
}

void TKListDialog::SelectCurrentRow()
{
  if (FTabListBox->selectionMode() == QAbstractItemView::SingleSelection)
    return;
  if (QListWidgetItem* item = FTabListBox->currentItem())
    item->setSelected(true);
}

void TKListDialog::ClearSelection()
{
  if (FTabListBox->selectionMode() != QAbstractItemView::SingleSelection)
    FTabListBox->clearSelection();
}

void TKListDialog::ShowSelection()
{
  // The list box allows one selected row only, so the data panel shows the current item.
  ShowCurrentItem();
}

QWidget* TKListDialog::FindFirstDataControl() const
{
  // The focus chain is a ring through the whole window, so the walk ends when it comes back to the
  // panel. Controls outside the panel are passed over, as are hidden or disabled ones and those
  // that Tab cannot reach.
  for (QWidget* w = FDataPanel->nextInFocusChain(); w && w != FDataPanel; w = w->nextInFocusChain())
    if (FDataPanel->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
      return w;
  return nullptr;
}

// --- Overridable operations ---------------------------------------------------------------

void TKListDialog::ShowCurrentItem()
{
  FNameEdit->setText(GetCurrentName());
}

void TKListDialog::EnableControls()
{
  FNameEdit->setEnabled(FAllowRename);
  ListActionListUpdate();
}

// Derives the enabled state of the actions from the selection, so it must run after a change of
// row, count or rename state. No selected row also counts as single, which keeps Add usable on an
// empty list.
void TKListDialog::ListActionListUpdate()
{
  const bool single = GetSelectedCount() < 2;
  const bool valid = GetValidIndex() >= 0 && single;
  FDeleteAction->setEnabled(valid);
  FInsertAction->setEnabled(valid);
  FRenameAction->setEnabled(valid && FAllowRename);
  FAddAction->setEnabled(single);
  // Reordering is off during a rename, because the open editor lies over the current row and its
  // text is stored under the current index.
  FUpDown->setEnabled(valid && !IsRenaming());
  FMoveUpAction->setEnabled(FUpDown->isEnabled());
  FMoveDownAction->setEnabled(FUpDown->isEnabled());
}

// Hiding an action removes it from the popup menu but not from its tool button, so both are set.
void TKListDialog::UpdateButtonVisibility()
{
  FTabAddButton->setVisible(true);
  FTabDeleteButton->setVisible(true);
  FAddAction->setVisible(true);
  FDeleteAction->setVisible(true);
  FTabInsertButton->setVisible(FAllowOrdering);
  FInsertAction->setVisible(FAllowOrdering);
  FUpDown->setVisible(FAllowOrdering);
  FTabRenameButton->setVisible(FAllowRename);
  FRenameAction->setVisible(FAllowRename);
  FMoveUpAction->setVisible(FAllowOrdering);
  FMoveDownAction->setVisible(FAllowOrdering);
}

// Expects the new item to be current already. The name is read back from FList, since
// MakeNameUnique may have changed it.
void TKListDialog::NameNewItem()
{
  const int row = GetValidIndex();
  if (row < 0)
    return;
  FList->MakeNameUnique(row);
  SetRowText(row, FList->GetItem(row)->Name());
}

// The new row goes at the end of the list box and becomes current. FJustAdded is set before the
// editor opens, so that Esc there removes the item again through TabListBoxEnter.
void TKListDialog::AddItem()
{
  ClearSelection();
  FList->AddNew(GetValidIndex());
  FTabListBox->addItem(QString());
  SetItemIndex(FTabListBox->count() - 1);
  NameNewItem();
  EnableControls();
  ShowCurrentItem();
  FJustAdded = true;
  StartRename();
}

// The new item takes the current index and the old one moves down a place: inserting at row 1
// makes the former row 1 row 2. Esc in the editor removes it, as with AddItem.
void TKListDialog::InsertItem()
{
  const int row = GetValidIndex();
  if (row < 0)
    return;
  ClearSelection();
  FList->InsertNew(row);
  FTabListBox->insertItem(row, QString());
  SetItemIndex(row);
  NameNewItem();
  EnableControls();
  ShowCurrentItem();
  FJustAdded = true;
  StartRename();
}

// On return index holds the row to select next. Of three rows, deleting row 2 leaves two and gives
// min(2, 1) = 1; deleting row 0 gives 0 again; deleting the last remaining row gives -1.
void TKListDialog::DeleteItemAt(int& index)
{
  if (index < 0)
    return;
  FList->Delete(index); // the item handed back is freed here
  FSettingRow = true;
  // takeItem passes ownership to the caller, hence the delete. It can also move the current row,
  // so the signal is held back until the index is settled.
  delete FTabListBox->takeItem(index);
  FSettingRow = false;
  const int rows = FTabListBox->count();
  index = rows == 0 ? -1 : std::min(index, rows - 1);
}

// Asks CanDeleteItem first and leaves everything as it was on a refusal. The data panel and the
// actions are refreshed after SetItemIndex, as both read the current row.
void TKListDialog::DeleteCurrentItem()
{
  int row = GetValidIndex();
  if (row < 0)
    return;
  if (!CanDeleteItem(row))
  {
    ShowCannotDeleteMessage();
    return;
  }
  DeleteItemAt(row);
  SetItemIndex(row);
  FTabListBox->setFocus(Qt::OtherFocusReason);
  ShowCurrentItem();
  EnableControls();
}

// Rebuilds the rows from FList. The rename editor closes first, dropping its text, because the row
// it belongs to is about to vanish.
void TKListDialog::RefreshList()
{
  HideTabEdit();
  FSettingRow = true;
  FTabListBox->clear();
  if (FList)
    for (int i = 0; i < FList->Count(); ++i)
      FTabListBox->addItem(FList->GetItem(i)->Name());
  FSettingRow = false;
  const int count = FTabListBox->count();
  // Keeps the old position where possible: index 7 with three items left becomes 2, and an empty
  // list gives -1. The count test must come first, as clamp needs a high bound not below the low
  // one.
  SetItemIndex(count == 0 ? -1 : std::clamp(FCurrentIndex, 0, count - 1));
  SelectCurrentRow();
  ShowCurrentItem();
  EnableControls();
}

// Skips the current item, so that confirming a name unchanged is not refused as a duplicate of
// itself.
bool TKListDialog::NameExists(const QString& name) const
{
  if (!FList)
    return false;
  const int current = GetValidIndex();
  for (int i = 0; i < FList->Count(); ++i)
    if (i != current && SameTextAscii(FList->GetItem(i)->Name(), name))
      return true;
  return false;
}

bool TKListDialog::CanDeleteItem(int index)
{
  Q_UNUSED(index);
  return true;
}

void TKListDialog::ShowCannotDeleteMessage()
{
  // Without a text the refusal to delete stays silent.
  if (!FCannotDeleteText.isEmpty())
    ShowCenteredMessageDlg(FCannotDeleteText, TKMsgDlgType::Error, TKMsgButton::OK, 0);
}

// Returning false holds the user on the current item: row changes by click, paging, Add, Insert
// and OK all stop on it. Deleting does not ask.
bool TKListDialog::ValidateItem()
{
  return true;
}

// The separate name field is shown in single item mode, where the list and its in-place editor are
// out of reach.
void TKListDialog::ArrangePanels()
{
  const bool single = IsSingleItemMode();
  FNamePanel->setVisible(single);
  FNamePanel->layout()->setContentsMargins(FMargin, 0, FMargin, 0);
  adjustSize();
}

// --- Renaming in place ---------------------------------------------------------------------

bool TKListDialog::RenameButtonUsable() const
{
  // isVisibleTo looks at the button's own hide state up to the dialog, so the answer does not
  // depend on the dialog being on screen.
  return FAllowRename && FRenameAction->isEnabled() && FTabRenameButton->isVisibleTo(const_cast<TKListDialog*>(this));
}

// Lays the editor over the current row at full viewport width. Key preview goes off until the edit
// ends, and the field is shown before it gets the focus, as a hidden widget cannot take it.
void TKListDialog::StartRename()
{
  const int row = GetValidIndex();
  if (!FAllowRename || row < 0)
    return;
  FTabEdit->setText(GetCurrentName());
  const QRect rect = FTabListBox->visualItemRect(FTabListBox->item(row));
  FTabEdit->setGeometry(0, rect.top(), FTabListBox->viewport()->width(), rect.height());
  SetKeyPreview(false);
  FTabEdit->show();
  FTabEdit->setFocus(Qt::OtherFocusReason);
  FTabEdit->selectAll();
  ListActionListUpdate();
}

// Closes the editor without storing its text. FHidingEdit makes the focus loss caused by hide()
// take the cancelling branch of DoEditExit instead of queueing a name check.
void TKListDialog::HideTabEdit()
{
  if (!FTabEdit->isVisible())
    return;
  FHidingEdit = true;
  // Read before hiding, because hide() takes the focus away from the field.
  const bool hadFocus = FTabEdit->hasFocus();
  FTabEdit->hide();
  if (hadFocus)
    FTabListBox->setFocus(Qt::OtherFocusReason);
  FHidingEdit = false;
  RestoreButtons();
  SetKeyPreview(true);
  ListActionListUpdate();
}

void TKListDialog::RestoreButtons()
{
  OkButton()->setDefault(WindowsStyleEnterKey());
}

// While a name is edited, the scroll bar cannot move its row away and OK is not the default
// button, so Enter belongs to the editor.
void TKListDialog::TabEditEnter()
{
  FUpDown->setEnabled(false);
  FTabListBox->verticalScrollBar()->setEnabled(false);
  OkButton()->setDefault(false);
}

// Ends a rename when the field loses the focus. Moving to Cancel skips the name check, so a bad
// name cannot block leaving the dialog. An Esc or a hide is finished at once; other exits are
// checked later through the event queue.
void TKListDialog::TabEditExit()
{
  FTabListBox->verticalScrollBar()->setEnabled(true);
  ListActionListUpdate();
  if (QApplication::focusWidget() == CancelButton())
    return;
  if (FHidingEdit || FEscapePressed)
  {
    DoEditExit(FTabEdit, true);
    SetKeyPreview(true);
    return;
  }
  // The check runs once the focus change is over; a refused name takes the focus back.
  QMetaObject::invokeMethod(
    this,
    [this] {
      // By the time this runs the editor may be closed already, for example by OkButtonClick, or
      // have the focus back; then there is nothing left to check.
      if (!FTabEdit->isVisible() || FTabEdit->hasFocus())
        return;
      if (DoEditExit(FTabEdit, true))
        SetKeyPreview(true);
    },
    Qt::QueuedConnection);
}

// Returns true when the edit is finished, whether stored or cancelled, and false when the name is
// refused or a check is already running. The order matters: trim, handle a cancel, refuse an empty
// name, cut to length, test for duplicates, then store.
bool TKListDialog::DoEditExit(QLineEdit* edit, bool hideEdit)
{
  // The error message itself moves the focus; without this test that could start a second check
  // and a second message.
  if (FCheckingName)
    return false;
  QString text = TrimText(edit->text());
  edit->setText(text);
  if (FHidingEdit || FEscapePressed)
  {
    // After Esc the in-place editor is hidden here. The fixed name field passes hideEdit as false
    // and stays visible.
    if (FEscapePressed && hideEdit)
      edit->hide();
    RestoreButtons();
    ListActionListUpdate();
    return true;
  }
  if (text.isEmpty())
  {
    ShowNameError(edit, LangText(SEmptyNames));
    return false;
  }
  // Cut before the duplicate test, so that the text compared is the text stored.
  text = text.left(edit->maxLength());
  if (NameExists(text))
  {
    ShowNameError(edit, LangText(SNamesUnique));
    return false;
  }
  const int row = GetValidIndex();
  if (row >= 0)
  {
    FList->GetItem(row)->SetName(text);
    // Read back from the item, so the row shows the name the item actually holds.
    SetRowText(row, FList->GetItem(row)->Name());
    // The new item has its name: Esc in a later rename no longer removes it.
    if (edit == FTabEdit)
      FJustAdded = false;
  }
  if (hideEdit)
  {
    // The focus loss that hide() can cause must not start another name check.
    FHidingEdit = true;
    edit->hide();
    FHidingEdit = false;
  }
  RestoreButtons();
  ListActionListUpdate();
  return true;
}

// Keeps FCheckingName set while the message is open, so that eventFilter does not treat the focus
// change as an exit. Afterwards the refused text is selected and ready to be overtyped.
void TKListDialog::ShowNameError(QLineEdit* edit, const QString& message)
{
  FCheckingName = true;
  ShowCenteredMessageDlg(message, TKMsgDlgType::Error, TKMsgButton::OK, 0);
  FCheckingName = false;
  if (edit == FTabEdit)
    SetKeyPreview(false);
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
}

void TKListDialog::TabListBoxEnter()
{
  // Reached after Esc in the editor: eventFilter moves the focus here with FEscapePressed still
  // set. If the item was just added and never confirmed, it is deleted again.
  if (FEscapePressed && FJustAdded)
  {
    DeleteCurrentItem();
    ShowCurrentItem();
  }
  FEscapePressed = false;
  // A name still being checked is not confirmed yet.
  if (!FTabEdit->isVisible())
    FJustAdded = false;
  SelectCurrentRow();
}

// --- Selection, actions, reordering and keys -------------------------------------------------

void TKListDialog::TabListBoxClick()
{
  // The list box is already on the new row here, while FCurrentIndex and FLastIndex still hold the
  // old one. A refusal therefore only has to put the row back to FLastIndex.
  if (!ValidateItem())
  {
    SetRowSilently(FLastIndex);
    return;
  }
  FCurrentIndex = GetItemIndex();
  ShowSelection();
  EnableControls();
  FLastIndex = FCurrentIndex;
}

void TKListDialog::TabListBoxDblClick()
{
  if (RenameButtonUsable())
    StartRename();
}

void TKListDialog::AddActionExecute()
{
  // Validated before the editor closes or the list changes, so a refusal leaves everything in
  // place.
  if (!ValidateItem())
    return;
  HideTabEdit();
  AddItem();
}

void TKListDialog::InsertActionExecute()
{
  if (!ValidateItem())
    return;
  HideTabEdit();
  InsertItem();
  EnableControls();
}

// There is no ValidateItem call, so an item with incomplete data can still be removed.
void TKListDialog::DeleteActionExecute()
{
  HideTabEdit();
  DeleteCurrentItem();
  SelectCurrentRow();
}

void TKListDialog::RenameActionExecute()
{
  StartRename();
}

// Step is -1 for up and 1 for down. With three items, row 2 and step 1 give target 3, which is out
// of range. The test of row is needed besides that of target: -1 + 1 would pass as 0, and a
// missing list also shows up as row -1 before FList is used.
void TKListDialog::MoveCurrentItem(int step)
{
  const int row = GetValidIndex();
  const int target = row + step;
  if (!FAllowOrdering || row < 0 || target < 0 || target >= FList->Count())
    return;
  FList->Move(row, target);
  // Rewriting two rows is enough because the callers move an item by one place.
  SetRowText(row, FList->GetItem(row)->Name());
  SetRowText(target, FList->GetItem(target)->Name());
  SetItemIndex(target);
  ListActionListUpdate();
}

void TKListDialog::StepRow(int step)
{
  // Like a click: an item whose data do not validate keeps the selection.
  if (!ValidateItem())
    return;
  // The focus moves before the row does, so a data control handles its focus loss while the old
  // item is still current.
  FTabListBox->setFocus(Qt::OtherFocusReason);
  const int count = FTabListBox->count();
  if (count == 0)
    return;
  // Stops at the ends: row 0 with step -1 stays 0. With no current row, either direction lands on
  // row 0.
  SetItemIndex(std::clamp(FTabListBox->currentRow() + step, 0, count - 1));
  ShowCurrentItem();
  EnableControls();
}

// Switches between the list and the data panel. The control left last is reused if it is still
// visible, enabled and inside the panel; otherwise the first usable one is taken. The panel test
// matters because the focus may have been on a button elsewhere.
void TKListDialog::ToggleDataFocus()
{
  if (FTabListBox->hasFocus())
  {
    QWidget* target = FDataFocusControl;
    if (!target || !target->isVisible() || !target->isEnabled() || !FDataPanel->isAncestorOf(target))
      target = FindFirstDataControl();
    if (target)
      target->setFocus(Qt::TabFocusReason);
  }
  else
  {
    FDataFocusControl = QApplication::focusWidget();
    FTabListBox->setFocus(Qt::TabFocusReason);
  }
}

void TKListDialog::FormKeyDown(QKeyEvent* event)
{
  TKDialog::FormKeyDown(event);
  switch (event->key())
  {
  case Qt::Key_F11:
    ToggleDataFocus();
    break;
  case Qt::Key_PageUp:
    StepRow(-1);
    break;
  case Qt::Key_PageDown:
    StepRow(1);
    break;
  default:
    break;
  }
}

// Sees events before their widgets do; returning true stops them there. It handles the rename
// editor, the fixed name field, the list box keys and the mouse press that precedes a click.
bool TKListDialog::eventFilter(QObject* object, QEvent* event)
{
  const QEvent::Type type = event->type();
  if (object == FTabEdit)
  {
    if (type == QEvent::KeyPress)
    {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Escape)
      {
        // The flag must span the focus change. setFocus first runs TabEditExit, which hides the
        // editor without storing, and then TabListBoxEnter, which removes an item just added.
        FEscapePressed = true;
        FTabEdit->setText(GetCurrentName());
        FTabListBox->setFocus(Qt::OtherFocusReason);
        FEscapePressed = false;
        return true; // the dialog must not see it and close
      }
      if (key == Qt::Key_Return || key == Qt::Key_Enter)
      {
        // The name is not stored here: losing the focus queues the check in TabEditExit, which
        // stores it or brings the focus back.
        FTabListBox->setFocus(Qt::OtherFocusReason);
        return true;
      }
    }
    else if (type == QEvent::FocusIn)
      TabEditEnter();
    else if (type == QEvent::FocusOut)
    {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // A message box or menu taking the focus for a while is no exit.
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !FCheckingName)
        TabEditExit();
    }
  }
  else if (object == FNameEdit && type == QEvent::KeyPress)
  {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
    {
      if (key == Qt::Key_Escape)
      {
        // Makes DoEditExit below leave the item untouched, after the field has gone back to the
        // stored name. Enter skips this and stores the text.
        FEscapePressed = true;
        FNameEdit->setText(GetCurrentName());
      }
      DoEditExit(FNameEdit, false);
      FEscapePressed = false;
      return true;
    }
  }
  else if (object == FTabListBox)
  {
    if (type == QEvent::FocusIn)
      TabListBoxEnter();
    else if (type == QEvent::KeyPress)
    {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_F2)
      {
        if (RenameButtonUsable())
          StartRename();
        // Swallowed even when renaming is not possible, so F2 has no other effect in the list.
        return true;
      }
      // Paging goes through the form's key handling, which validates first.
      if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)
        return true;
      if (key->text() == QStringLiteral("<") || key->text() == QStringLiteral(">"))
      {
        MoveCurrentItem(key->text() == QStringLiteral("<") ? -1 : 1);
        return true;
      }
    }
  }
  else if (object == FTabListBox->viewport() && type == QEvent::MouseButtonPress)
  {
    // Row is -1 for a press below the last item. Both values are set before the list box handles
    // the press, so the row change it causes can still raise FRowChangedByPress.
    FMouseDownIndex = FTabListBox->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
    FRowChangedByPress = false;
  }
  return TKDialog::eventFilter(object, event);
}

// Each check that fails sets the result to 0 and returns before the base class handles OK. A
// rename still open is settled here at once, so the check queued by TabEditExit finds the editor
// hidden and does nothing.
void TKListDialog::OkButtonClick()
{
  if (!ValidateItem())
  {
    setResult(0);
    return;
  }
  if (IsSingleItemMode())
  {
    // Trimmed first, as the name field's own exit does.
    QString text = TrimText(FNameEdit->text()).left(FNameEdit->maxLength());
    FNameEdit->setText(text);
    if (text.isEmpty() || NameExists(text))
    {
      // Set while the message is open, as in ShowNameError, so that DoEditExit refuses to run in
      // the meantime.
      FCheckingName = true;
      ShowCenteredMessageDlg(LangText(text.isEmpty() ? SEmptyNames : SNamesUnique), TKMsgDlgType::Error,
                             TKMsgButton::OK, 0);
      FCheckingName = false;
      FNameEdit->setFocus(Qt::OtherFocusReason);
      setResult(0);
      return;
    }
    // Without a valid item the name has nowhere to go, and OK continues without storing it.
    const int row = GetValidIndex();
    if (row >= 0)
      FList->GetItem(row)->SetName(text);
  }
  else if (IsRenaming() && !DoEditExit(FTabEdit, true))
  {
    setResult(0);
    return;
  }
  TKDialog::OkButtonClick();
}
