/*
 * Shows a table controller's grid model in a dialog: a table view with its own way of selecting
 * rows by their numbers, a delegate that makes the cell editors, a bar of tool buttons, and the
 * host calls by which the controller moves the cell and sizes the window. The view's current cell
 * and selection go to the controller through ReportViewState, and commands then run inside
 * RunTableAction, which catches exceptions and refreshes the buttons. The button commands first
 * close an open editor through FinishCellEdit, and a refused edit stops them. Model indexes count
 * from 0 and the controller's columns and rows from 1, hence the many steps of one. FormShow fills
 * the grid; ValidateNumEdits stores it.
 */
#include "KnTableDlg.h"

#include "KnApplication.h"
#include "KnFormatSettings.h"
#include "KnMessageDlg.h"
#include "KnStrings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// The hints keep one order of languages: Dutch, English, German, French, and a fifth entry that
// repeats the English text.
const TSL SInsertRowHint = {{"Rij invoegen", "Insert row", "Zeile einfügen", "Insérer une ligne", "Insert row"}};
const TSL SAddRowHint = {{"Rij toevoegen", "Add row", "Zeile hinzufügen", "Ajouter une ligne", "Add row"}};
const TSL SDeleteRowHint = {{"Rij verwijderen", "Delete row", "Zeile löschen", "Supprimer la ligne", "Delete row"}};
const TSL SCutHint = {{"Knippen", "Cut", "Ausschneiden", "Couper", "Cut"}};
const TSL SCopyHint = {{"Kopiëren", "Copy", "Kopieren", "Copier", "Copy"}};
const TSL SCopyWithHeadersHint = {
  {"Kopiëren met kopteksten (alleen export)", "Copy with headers (export only)", "Mit Überschriften kopieren (nur Export)",
   "Copier avec les en-têtes (export seulement)", "Copy with headers (export only)"}};
const TSL SPasteHint = {{"Plakken", "Paste", "Einfügen", "Coller", "Paste"}};

// Margin in pixels around the main panel while the button panel shows; without the button panel
// the margin is 0.
constexpr int MainPanelInset = 8;
// Stands in when the controller's StretchMinWidth is 0 or less.
constexpr int DefaultStretchMinWidth = 80;
// Added once to the summed column widths in VisibleWidth, however many columns show.
constexpr int GridFrameExtra = 5;

enum class TKToolIcon
{
  InsertRow,
  AddRow,
  DeleteRow,
  Cut,
  Copy,
  CopyWithHeaders,
  Paste
};

// Small drawn icons: a table of three rows with the row the button acts on marked, and the
// usual clipboard shapes.
QIcon MakeToolIcon(TKToolIcon kind)
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor ink(60, 60, 60);
  const QColor mark(30, 110, 200);
  const QColor red(200, 40, 40);
  // drawRect outlines one pixel beyond the rectangle's width and height, so the three rows cover y
  // 2 to 5, 6 to 9 and 10 to 13: they touch without overlapping. The outline comes after the fill,
  // which would otherwise paint over it.
  auto table = [&](int markedRow, const QColor& markColor) {
    for (int row = 0; row < 3; ++row)
    {
      const QRect r(1, 2 + row * 4, 9, 3);
      p.fillRect(r, row == markedRow ? markColor : QColor(235, 235, 235));
      p.setPen(ink);
      p.drawRect(r);
    }
  };
  switch (kind)
  {
  case TKToolIcon::InsertRow:
    // The middle row covers y 6 to 9, and the plus sign beside it is centred on (13, 7). AddRow
    // draws the same sign four pixels lower, beside the last row.
    table(1, mark);
    p.fillRect(QRect(11, 7, 5, 1), mark);
    p.fillRect(QRect(13, 5, 1, 5), mark);
    break;
  case TKToolIcon::AddRow:
    table(2, mark);
    p.fillRect(QRect(11, 11, 5, 1), mark);
    p.fillRect(QRect(13, 9, 1, 5), mark);
    break;
  case TKToolIcon::DeleteRow:
    table(1, red);
    p.fillRect(QRect(11, 7, 5, 1), red);
    break;
  case TKToolIcon::Cut:
    p.setPen(QPen(ink, 1));
    p.drawLine(4, 1, 10, 10);
    p.drawLine(11, 1, 5, 10);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawEllipse(QRectF(1.5, 10.5, 4, 4));
    p.drawEllipse(QRectF(10.5, 10.5, 4, 4));
    break;
  case TKToolIcon::Copy:
  case TKToolIcon::CopyWithHeaders:
    // The back sheet comes first, so that the white fill of the front one at (6, 5) hides the
    // corner where they overlap.
    for (const QPoint& at : {QPoint(1, 1), QPoint(6, 5)})
    {
      const QRect r(at.x(), at.y(), 8, 10);
      p.fillRect(r, Qt::white);
      p.setPen(ink);
      p.drawRect(r);
      if (kind == TKToolIcon::CopyWithHeaders)
        p.fillRect(QRect(at.x() + 1, at.y() + 1, 7, 2), mark);
    }
    break;
  case TKToolIcon::Paste:
    p.fillRect(QRect(2, 2, 10, 13), QColor(200, 160, 90));
    p.setPen(ink);
    p.drawRect(QRect(2, 2, 10, 13));
    p.fillRect(QRect(5, 1, 4, 3), ink);
    p.fillRect(QRect(7, 7, 8, 8), Qt::white);
    p.drawRect(QRect(7, 7, 8, 8));
    break;
  }
  return QIcon(pixmap);
}

// Delete counts too, so the keypad's key gives a separator even when it reports Delete instead of
// a character. The same keys without the keypad modifier are left to the editor.
bool IsKeypadDecimalKey(const QKeyEvent* event)
{
  return event->modifiers().testFlag(Qt::KeypadModifier) &&
         (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma || event->key() == Qt::Key_Delete);
}

} // namespace

// --- Grid view --------------------------------------------------------------------------------

TKTableGridView::TKTableGridView(QWidget* parent) : QTableView(parent)
{
}

// Writes the open editor's text into the model and then closes the editor. The order matters:
// closing with NoHint does not write the text, so closing first would lose what was typed.
void TKTableGridView::CommitOpenEditor()
{
  if (!IsEditing())
    return;
  // Held weakly, because writing the cell runs controller code that may get the editor destroyed;
  // the pointer is then null at the second test.
  const QPointer<QWidget> editor = indexWidget(currentIndex());
  if (!editor)
    return;
  commitData(editor);
  // Writing the cell may have moved the current cell (a new row); the editor closes once.
  if (editor && indexWidget(currentIndex()) == editor)
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TKTableGridView::keyPressEvent(QKeyEvent* event)
{
  // An open editor has the keyboard and keeps its own clipboard keys; these are the grid's.
  if (event->matches(QKeySequence::Paste))
  {
    emit PasteRequested();
    event->accept();
    return;
  }
  // Returning here keeps the base view from its own Copy, which would put just the current cell's
  // text on the clipboard.
  if (event->matches(QKeySequence::Copy))
  {
    emit CopyRequested();
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Cut))
  {
    emit CutRequested();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

// Calls the scroll area's handler and passes over the item view's, which makes a first cell
// current when there is none. Gaining the focus thus leaves the current cell as it is, and no move
// is reported to the controller.
void TKTableGridView::focusInEvent(QFocusEvent* event)
{
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

// LabelColumn counts from 1, so a value of 0 matches no column. The placeholder row has index
// Rows() and is left out, so a press on it gets the view's normal handling.
bool TKTableGridView::IsRowNumberCell(const QModelIndex& index) const
{
  const auto* grid = qobject_cast<const TKGridModel*>(model());
  return grid && index.isValid() && grid->LabelColumn() == index.column() + 1 && index.row() < grid->Rows();
}

// Gives the 0-based data row for a drag position, or -1 when the table has no rows. With 5 rows, a
// point above them gives 0, one below them gives 4, and the placeholder row (index 5) is clamped
// to 4, so a drag outside the grid still selects up to its edge.
int TKTableGridView::DataRowAt(int y) const
{
  const auto* grid = qobject_cast<const TKGridModel*>(model());
  if (!grid || grid->Rows() < 1)
    return -1;
  int row = rowAt(y);
  if (row < 0)
    row = y < 0 ? 0 : grid->Rows() - 1;
  return std::clamp(row, 0, grid->Rows() - 1);
}

// Selects the full rows between two 0-based rows given in either order. The row passed as "to" is
// the moving end and gets the current cell, while "from" is normally the anchor.
void TKTableGridView::SelectRows(int from, int to, bool add)
{
  const int columns = model()->columnCount();
  if (columns < 1)
    return;
  QItemSelection selection(model()->index(std::min(from, to), 0), model()->index(std::max(from, to), columns - 1));
  // The selection from before the drag is merged in afresh each time and is itself not changed.
  // With row 1 stored, dragging from 4 to 6 selects 1, 4, 5 and 6, and moving back to 5 gives 1, 4
  // and 5.
  if (add)
    selection.merge(FSelectionBeforeDrag, QItemSelectionModel::Select);
  // The current cell: the row's first shown cell after the row numbers.
  int current = 0;
  for (int col = 1; col < columns; ++col)
    if (!isColumnHidden(col))
    {
      current = col;
      break;
    }
  // NoUpdate moves the current cell without touching the selection, which the next call then
  // replaces in one step. The controller therefore hears of the new current cell first and of the
  // new selection after it.
  selectionModel()->setCurrentIndex(model()->index(to, current), QItemSelectionModel::NoUpdate);
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Handles a left press on a row number and leaves other presses to the base view, ending any row
// drag. FRowAnchor is the fixed end of a range, and FSelectionBeforeDrag holds the rows that a
// following drag must keep.
void TKTableGridView::mousePressEvent(QMouseEvent* event)
{
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !IsRowNumberCell(index))
  {
    FDraggingRows = false;
    QTableView::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  const int row = index.row();
  const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
  const bool control = event->modifiers().testFlag(Qt::ControlModifier);
  // Shift leaves the anchor alone: a press on row 2, then Shift on 6, then Shift on 4 selects 2 to
  // 6 and then 2 to 4. While there is no anchor yet, a Shift press falls through to the Control or
  // plain case.
  if (shift && FRowAnchor >= 0)
  {
    FSelectionBeforeDrag = QItemSelection();
    SelectRows(FRowAnchor, row, false);
  }
  else if (control)
  {
    FRowAnchor = row;
    // Control toggles: a fully selected row is taken out of the selection, and the current cell
    // stays where it is.
    if (selectionModel()->isRowSelected(row, QModelIndex()))
    {
      QItemSelection selection = selectionModel()->selection();
      selection.merge(QItemSelection(model()->index(row, 0), model()->index(row, model()->columnCount() - 1)),
                      QItemSelectionModel::Deselect);
      FSelectionBeforeDrag = selection;
      selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    else
    {
      // Must be copied before SelectRows, which replaces the selection and merges this copy back
      // in.
      FSelectionBeforeDrag = selectionModel()->selection();
      SelectRows(row, row, true);
    }
  }
  else
  {
    FRowAnchor = row;
    FSelectionBeforeDrag = QItemSelection();
    SelectRows(row, row, false);
  }
  FDraggingRows = true;
  event->accept();
}

void TKTableGridView::mouseMoveEvent(QMouseEvent* event)
{
  if (!FDraggingRows || !event->buttons().testFlag(Qt::LeftButton) || FRowAnchor < 0)
  {
    QTableView::mouseMoveEvent(event);
    return;
  }
  const int row = DataRowAt(event->position().toPoint().y());
  // A plain or Shift press emptied the stored selection, so its drag replaces what was selected; a
  // drag after a Control press adds to the stored rows.
  if (row >= 0)
    SelectRows(FRowAnchor, row, !FSelectionBeforeDrag.isEmpty());
  event->accept();
}

void TKTableGridView::mouseReleaseEvent(QMouseEvent* event)
{
  // The base view did not see the press that began a row drag, so it does not get the release
  // either.
  if (!FDraggingRows)
  {
    QTableView::mouseReleaseEvent(event);
    return;
  }
  FDraggingRows = false;
  event->accept();
}

// --- Delegate ---------------------------------------------------------------------------------

TKTableDelegate::TKTableDelegate(const TKGridModel& grid, QObject* parent) : QStyledItemDelegate(parent), FGrid(grid)
{
}

// Returns no editor for a check box column, so the view opens none there. Other columns get a list
// or a line edit. With a MaxLength of 8 and a cell that already holds 12 characters, the line edit
// takes up to 12; a MaxLength of 0 sets no limit.
QWidget* TKTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
  const int col = index.column() + 1;
  const int row = index.row() + 1;
  const TKGridColumn& column = FGrid.Column(col);
  if (column.IsCheckBox())
    return nullptr;
  if (column.IsCombo())
  {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("TableComboEditor"));
    // Not editable: typing searches the list for the typed characters.
    combo->setEditable(false);
    // The choices can differ from cell to cell; the column's own list serves where the position is
    // no cell of the grid.
    const TKComboList& list = FGrid.IsCell(col, row) ? FGrid.ComboListOf(col, row) : column.Combo;
    combo->addItems(list.Captions);
    return combo;
  }
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QStringLiteral("TableCellEditor"));
  edit->setFrame(false);
  // No keystroke is dropped: a number cell takes the text as typed, and the end of the edit
  // reads it or refuses it with a message, so a dropped ',' or 'e' never makes another number.
  // A text the program wrote longer than the column takes (a long number's exponent form) is
  // never cut short by its editor.
  if (column.MaxLength > 0)
    edit->setMaxLength(std::max<int>(column.MaxLength, FGrid.IsCell(col, row) ? FGrid.CellText(col, row).size() : 0));
  edit->setAlignment(column.Alignment);
  Q_UNUSED(option);
  return edit;
}

// findText gives -1 for a text that is not in the list, and the combo then opens with nothing
// chosen.
void TKTableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* combo = qobject_cast<QComboBox*>(editor))
    combo->setCurrentIndex(combo->findText(text));
  else if (auto* edit = qobject_cast<QLineEdit*>(editor))
    edit->setText(text);
}

// Hands over the text as it stands, unchecked. Clamping, reformatting and refusal belong to the
// controller's EndCellEdit, which the dialog calls when the model signals CellEdited.
void TKTableDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
  if (auto* combo = qobject_cast<QComboBox*>(editor))
    model->setData(index, combo->currentText(), Qt::EditRole);
  else if (auto* edit = qobject_cast<QLineEdit*>(editor))
    model->setData(index, edit->text(), Qt::EditRole);
}

void TKTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const TKGridColumn& column = FGrid.Column(index.column() + 1);
  if (!column.Raised)
  {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  // The row numbers look like buttons, as a row bar does.
  QStyleOptionHeader header;
  header.rect = option.rect;
  header.text = index.data(Qt::DisplayRole).toString();
  header.textAlignment = Qt::AlignCenter;
  // No selected or focus flag is passed on, so a row's number is drawn the same whether or not its
  // row is selected.
  header.state = QStyle::State_Raised | QStyle::State_Enabled;
  header.orientation = Qt::Vertical;
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The header style clips the painter; the cells after this one need it back.
  painter->save();
  style->drawControl(QStyle::CE_Header, &header, painter, widget);
  painter->restore();
}

// The keypad's decimal key types the program's decimal separator, whatever character the keyboard
// layout gives it. insert replaces selected text as typing does, and returning true stops the key
// from being handled a second time.
bool TKTableDelegate::eventFilter(QObject* object, QEvent* event)
{
  if (event->type() == QEvent::KeyPress)
  {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (edit && IsKeypadDecimalKey(key))
    {
      edit->insert(QString(DecimalSeparator()));
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

// --- Dialog -----------------------------------------------------------------------------------

TKTableDlg::TKTableDlg(std::unique_ptr<TKTableController> controller, QWidget* parent)
  : TKDialog(parent), FTable(std::move(controller))
{
  setObjectName(QStringLiteral("TableDlg"));
  SetHelpContext(183);
  // The controller keeps a plain pointer to its host, so the destructor has to take it back.
  FTable->SetHost(this);

  auto* clientLayout = new QVBoxLayout(ClientArea());
  clientLayout->setContentsMargins(MainPanelInset, MainPanelInset, MainPanelInset, MainPanelInset);
  FMainPanel = new QWidget(ClientArea());
  FMainPanel->setObjectName(QStringLiteral("MainPanel"));
  clientLayout->addWidget(FMainPanel);
  auto* mainLayout = new QVBoxLayout(FMainPanel);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  FTablePanel = new QWidget(FMainPanel);
  FTablePanel->setObjectName(QStringLiteral("TablePanel"));
  mainLayout->addWidget(FTablePanel);
  auto* tableLayout = new QHBoxLayout(FTablePanel);
  tableLayout->setContentsMargins(0, 0, 0, 0);
  tableLayout->setSpacing(2);

  FToolbar = new QToolBar(FTablePanel);
  FToolbar->setObjectName(QStringLiteral("TableToolbar"));
  FToolbar->setOrientation(Qt::Vertical);
  FToolbar->setIconSize(QSize(16, 16));
  tableLayout->addWidget(FToolbar, 0, Qt::AlignTop);
  // The actions start without text; UpdateCaptions gives them their hints. The lambda drops the
  // checked argument of triggered, as the handlers take none.
  auto addButton = [this](const char* name, TKToolIcon icon, void (TKTableDlg::*handler)()) {
    QAction* action = FToolbar->addAction(MakeToolIcon(icon), QString());
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
  };
  FInsertRow = addButton("InsertRowToolButton", TKToolIcon::InsertRow, &TKTableDlg::InsertRowToolButtonClick);
  FAddRow = addButton("AddRowToolButton", TKToolIcon::AddRow, &TKTableDlg::AddRowToolButtonClick);
  FDeleteRow = addButton("DeleteRowToolButton", TKToolIcon::DeleteRow, &TKTableDlg::DeleteRowToolButtonClick);
  FClipboardSpacer = FToolbar->addSeparator();
  FCut = addButton("CutToolButton", TKToolIcon::Cut, &TKTableDlg::CutToolButtonClick);
  FCopy = addButton("CopyToolButton", TKToolIcon::Copy, &TKTableDlg::CopyToolButtonClick);
  FCopyWithHeaders =
    addButton("CopyWithHeadersToolButton", TKToolIcon::CopyWithHeaders, &TKTableDlg::CopyWithHeadersToolButtonClick);
  FPaste = addButton("PasteToolButton", TKToolIcon::Paste, &TKTableDlg::PasteToolButtonClick);

  FGrid = new TKTableGridView(FTablePanel);
  FGrid->setObjectName(QStringLiteral("TableTopGrid"));
  FGrid->setAccessibleName(QStringLiteral("Table"));
  FGrid->setModel(&FTable->Grid());
  // setItemDelegate takes no ownership. As a child of the view, the delegate goes when the view is
  // deleted, while the controller's grid it reads still exists.
  FGrid->setItemDelegate(new TKTableDelegate(FTable->Grid(), FGrid));
  FGrid->verticalHeader()->hide();
  FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  FGrid->horizontalHeader()->setSectionsMovable(false);
  FGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  // Bold headings of selected cells would no longer fit their columns once whole rows are
  // selected.
  FGrid->horizontalHeader()->setHighlightSections(false);
  FGrid->setWordWrap(false);
  FGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tableLayout->addWidget(FGrid, 1);

  TKTableGridView* grid = FGrid;
  connect(grid, &TKTableGridView::PasteRequested, this, [this] { PasteToolButtonClick(); });
  // Copy and cut by key run without FinishCellEdit, since the keys reach the view only when no
  // open editor has the keyboard. With nothing selected they do nothing.
  connect(grid, &TKTableGridView::CopyRequested, this, [this] {
    if (!FTable->GetSelectedArea().IsEmpty())
      RunTableAction([this] { FTable->CopySelection(false); });
  });
  connect(grid, &TKTableGridView::CutRequested, this, [this] {
    if (!FTable->GetSelectedArea().IsEmpty())
      RunTableAction([this] { FTable->CutSelection(); });
  });
  // setModel creates the selection model, so this connection and the next must come after it. The
  // view's state is reported first, because CurrentCellChanged works from the cell the controller
  // was last told of.
  connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    ReportViewState();
    RunTableAction([this] { FTable->CurrentCellChanged(); });
  });
  // The empty action is there for what RunTableAction does afterwards: it updates the buttons to
  // suit the new selection.
  connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    ReportViewState();
    RunTableAction([] {});
  });
  // An edit counts as refused when EndCellEdit returns false and also when it throws. The flag is
  // only ever raised here, so a later accepted edit cannot hide an earlier refusal before
  // FinishCellEdit reads it.
  connect(&FTable->Grid(), &TKGridModel::CellEdited, this, [this](int col, int row) {
    bool taken = true;
    if (!RunTableAction([this, col, row, &taken] { taken = FTable->EndCellEdit(col, row); }))
      taken = false;
    FEditRefused = FEditRefused || !taken;
  });
  connect(&FTable->Grid(), &TKGridModel::RowAppended, this, [this](int row) {
    FTable->RowInserted(row, true);
  });
  connect(FGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
    // Widths set by ColumnsChanged and StretchColumn raise this signal too. Without the flag a
    // stretched width would overwrite the column's own setting, and the form would be resized in
    // the middle of a layout step.
    if (FApplyingColumns)
      return;
    FTable->Grid().Column(section + 1).Width = newSize;
    // Before the form has settled, sizes come from the layout, not from the user.
    if (FAfterShowDone)
      FTable->AdjustFormWidth();
  });
  connect(qApp, &QApplication::focusChanged, this, &TKTableDlg::LeaveGridIfFocusLeft);
}

TKTableDlg::~TKTableDlg()
{
  // Deleting the grid can move the focus. Qt would drop this connection only in the QObject
  // destructor, too late to keep LeaveGridIfFocusLeft from running on a dialog that is being taken
  // apart.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  FTable->SetHost(nullptr);
  // The grid shows the controller's model: it goes first.
  delete FGrid;
  FGrid = nullptr;
}

void TKTableDlg::FormCreate()
{
  TKDialog::FormCreate();
  SetShowToolbar(true);
  SetButtonPanelVisible(true);
  SetShowClipboardButtons(false);
  SetShowCopyWithHeaders(false);
  FGrid->verticalHeader()->setDefaultSectionSize(18);
  ColumnsChanged();
  // What the form takes up beside the grid: a form 640 wide with a grid of 560 gives 80. FormShow
  // measures both margins again, because the layout can still change before the dialog is shown.
  FFormMargin = std::max(width() - FGrid->width(), 0);
  FPanelMargin = std::max(FMainPanel->width() - FGrid->width(), 0);
}

void TKTableDlg::FormShow()
{
  TKDialog::FormShow();
  // Rows as high as the text plus the editor's frame.
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
  FFormMargin = std::max(width() - FGrid->width(), 0);
  FPanelMargin = std::max(FMainPanel->width() - FGrid->width(), 0);
  // The order matters: the rows must exist before they are numbered, and the column settings must
  // reach the view before the form's width is computed from them. If filling throws, the remaining
  // steps are skipped and the error is reported.
  RunTableAction([this] {
    FTable->FillGrid();
    FTable->SetupRowNumberColumn();
    FTable->NumberRows();
    ColumnsChanged();
    FTable->AdjustFormWidth();
    FTable->StretchColumn();
  });
}

void TKTableDlg::AfterShow()
{
  TKDialog::AfterShow();
  // From here on, a column width changed by the user also adjusts the width of the form.
  FAfterShowDone = true;
}

void TKTableDlg::OkButtonClick()
{
  // On failure the base handler is not reached, so OK has no further effect and the user can
  // correct the table.
  if (!ValidateNumEdits())
  {
    setResult(0);
    return;
  }
  TKDialog::OkButtonClick();
}

// Besides checking, this writes the table back: StoreGrid runs here, so a true result means the
// data are stored. The open cell must be finished first, or its typed text would be missing. Only
// EKTableError becomes a warning here; other exceptions pass on to the caller.
bool TKTableDlg::ValidateNumEdits()
{
  if (!TKDialog::ValidateNumEdits())
    return false;
  if (!FinishCellEdit())
    return false;
  try
  {
    FTable->StoreGrid();
  }
  catch (const EKTableError& e)
  {
    ShowCenteredMessageDlg(e.Message(), TKMsgDlgType::Warning, TKMsgButton::OK, 0);
    return false;
  }
  return true;
}

void TKTableDlg::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  const std::pair<QAction*, const TSL*> hints[] = {
    {FInsertRow, &SInsertRowHint}, {FAddRow, &SAddRowHint}, {FDeleteRow, &SDeleteRowHint},
    {FCut, &SCutHint},             {FCopy, &SCopyHint},     {FCopyWithHeaders, &SCopyWithHeadersHint},
    {FPaste, &SPasteHint}};
  for (const auto& [action, hint] : hints)
  {
    // The text names the icon-only button for screen readers; the tip shows it.
    action->setText(LangText(*hint));
    action->setToolTip(LangText(*hint));
    action->setStatusTip(LangText(*hint));
  }
}

// This dialog's StretchColumn changes a column width under FApplyingColumns, so it does not resize
// the form and start another resize event.
void TKTableDlg::resizeEvent(QResizeEvent* event)
{
  TKDialog::resizeEvent(event);
  FTable->ArrangeMainPanel();
  FTable->StretchColumn();
}

void TKTableDlg::SetShowToolbar(bool value)
{
  FToolbar->setVisible(value);
}

void TKTableDlg::SetShowClipboardButtons(bool value)
{
  FShowClipboardButtons = value;
  FClipboardSpacer->setVisible(value);
  FCut->setVisible(value);
  FCopy->setVisible(value);
  FPaste->setVisible(value);
  // This button also needs its own setting; switching the clipboard buttons on does not bring it
  // in by itself.
  FCopyWithHeaders->setVisible(value && FShowCopyWithHeaders);
}

void TKTableDlg::SetShowCopyWithHeaders(bool value)
{
  FShowCopyWithHeaders = value;
  FCopyWithHeaders->setVisible(value);
}

void TKTableDlg::ShowRowButtons(bool value)
{
  FInsertRow->setVisible(value);
  FAddRow->setVisible(value);
  FDeleteRow->setVisible(value);
}

// Without the button panel the margins go to 0, so that an embedded table fills its panel. With
// it, the form may not become narrower than the row of buttons.
void TKTableDlg::SetButtonPanelVisible(bool value)
{
  TKDialog::SetButtonPanelVisible(value);
  if (value)
    FTable->ArrangeMainPanel();
  else
    ClientArea()->layout()->setContentsMargins(0, 0, 0, 0);
  setMinimumWidth(value ? AlignPanel()->width() : 0);
}

// Runs a controller action for a signal or button and returns false when it threw. Exceptions have
// to be caught here, because Qt does not support them passing through its signal delivery. Without
// an application object, the false result is the only sign of the error.
bool TKTableDlg::RunTableAction(const std::function<void()>& action)
{
  try
  {
    action();
    FTable->UpdateButtons();
    return true;
  }
  catch (const std::exception& e)
  {
    // The action may have changed rows before it threw, so the buttons are brought up to date on
    // this path as well.
    FTable->UpdateButtons();
    if (Application())
      Application()->HandleException(e);
    return false;
  }
}

// True when no editor is open or the edit was taken. The flag is cleared before the commit, is
// raised by the CellEdited handler while CommitOpenEditor runs, and is read straight after.
// Clearing it again keeps this refusal from affecting the next command.
bool TKTableDlg::FinishCellEdit()
{
  if (!FGrid->IsEditing())
    return true;
  // The edit ends through the model, as Enter ends it; the cell's own check may refuse it.
  FEditRefused = false;
  FGrid->CommitOpenEditor();
  const bool taken = !FEditRefused;
  FEditRefused = false;
  return taken;
}

// Runs a command only on a finished cell. If a number cell holds "abc" when Delete row is clicked,
// the edit is refused, the user is told, and no row is deleted.
bool TKTableDlg::RunRowCommand(const std::function<void()>& action)
{
  if (!FinishCellEdit())
  {
    FTable->UpdateButtons();
    return false;
  }
  return RunTableAction(action);
}

void TKTableDlg::InsertRowToolButtonClick()
{
  RunRowCommand([this] { FTable->InsertRow(); });
}

void TKTableDlg::AddRowToolButtonClick()
{
  RunRowCommand([this] { FTable->AddRow(); });
}

void TKTableDlg::DeleteRowToolButtonClick()
{
  RunRowCommand([this] { FTable->DeleteRows(); });
}

void TKTableDlg::CutToolButtonClick()
{
  RunRowCommand([this] { FTable->CutSelection(); });
}

void TKTableDlg::CopyToolButtonClick()
{
  // Closing the edit first lets the copy hold what was just typed.
  RunRowCommand([this] { FTable->CopySelection(false); });
}

void TKTableDlg::CopyWithHeadersToolButtonClick()
{
  RunRowCommand([this] { FTable->CopySelection(true); });
}

void TKTableDlg::PasteToolButtonClick()
{
  RunRowCommand([this] { FTable->Paste(); });
}

// Sends the view's state to the controller, with 0 for no current cell. Just one form of selection
// is filled: whole columns come first, then whole rows, then a cell range. With the entire grid
// selected, both columns and rows are complete, and the columns win.
void TKTableDlg::ReportViewState()
{
  const QModelIndex current = FGrid->currentIndex();
  FTable->SetCurrentCell(current.isValid() ? current.column() + 1 : 0, current.isValid() ? current.row() + 1 : 0);
  TKGridSelection selection;
  const QItemSelectionModel* model = FGrid->selectionModel();
  const int rows = FTable->Grid().Rows();
  for (const QModelIndex& index : model->selectedColumns())
    if (!FGrid->isColumnHidden(index.column()))
      selection.Cols.push_back(FTable->DataColToVisibleCol(index.column() + 1));
  if (selection.Cols.empty())
    for (const QModelIndex& index : model->selectedRows())
      if (index.row() < rows)
        selection.Rows.push_back(index.row() + 1);
  if (selection.Cols.empty() && selection.Rows.empty())
  {
    bool any = false;
    for (const QModelIndex& index : model->selectedIndexes())
    {
      if (index.row() >= rows || FGrid->isColumnHidden(index.column()))
        continue;
      const int col = FTable->DataColToVisibleCol(index.column() + 1);
      const int row = index.row() + 1;
      TKGridRect& r = selection.Range;
      if (!any)
        r = {col, row, col, row};
      // The range is the box around the selected cells: column 2, row 3 together with column 4,
      // row 5 gives 2, 3, 4, 5, including the unselected cells between them.
      r = {std::min(r.Left, col), std::min(r.Top, row), std::max(r.Right, col), std::max(r.Bottom, row)};
      any = true;
    }
  }
  FTable->SetSelection(selection);
}

bool TKTableDlg::IsInGrid(const QWidget* widget) const
{
  // Editors and their popups (separate windows) are the grid's too.
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w == FGrid)
      return true;
  return false;
}

void TKTableDlg::LeaveGridIfFocusLeft(QWidget* old, QWidget* now)
{
  // A null new widget, as when another application takes the focus, does not count as leaving the
  // grid; nor does a move between the grid and its editors.
  if (!now || !IsInGrid(old) || IsInGrid(now))
    return;
  // The editor is written back once the focus change has been delivered.
  QMetaObject::invokeMethod(
    this, [this] { RunTableAction([this] { FTable->LeaveGrid(); }); }, Qt::QueuedConnection);
}

// --- Host ---------------------------------------------------------------------------------------

void TKTableDlg::SelectCell(int col, int row)
{
  const QModelIndex index = FTable->Grid().index(row - 1, col - 1);
  if (!index.isValid())
    return;
  // Moving the current index raises currentChanged, so the controller learns of its own move
  // through ReportViewState and CurrentCellChanged. A position outside the model was already
  // dropped above without a message.
  FGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  FGrid->scrollTo(index);
}

void TKTableDlg::ShowFirstCell()
{
  FGrid->horizontalScrollBar()->setValue(FGrid->horizontalScrollBar()->minimum());
  FGrid->verticalScrollBar()->setValue(FGrid->verticalScrollBar()->minimum());
  if (FTable->Grid().Rows() < 1)
    return;
  // Where the table starts, not a move of the user's: no cell is left or checked, so the
  // project stays unmodified.
  const int col = FTable->FirstDataCol();
  FTable->SetCurrentCell(col, 1);
  // Blocking the selection model silences the view's own connections as well as the dialog's. That
  // is why the controller is told of the cell directly above, and why the viewport has to be
  // repainted by hand below.
  const QSignalBlocker blocker(FGrid->selectionModel());
  FGrid->selectionModel()->setCurrentIndex(FTable->Grid().index(0, col - 1), QItemSelectionModel::ClearAndSelect);
  FGrid->viewport()->update();
}

void TKTableDlg::FocusGrid()
{
  if (FGrid->isVisible() && FGrid->isEnabled())
    FGrid->setFocus(Qt::OtherFocusReason);
}

void TKTableDlg::Beep()
{
  QApplication::beep();
}

bool TKTableDlg::GridEnabled() const
{
  return FGrid->isEnabled();
}

int TKTableDlg::TextWidth(const QString& text) const
{
  return FGrid->fontMetrics().horizontalAdvance(text);
}

int TKTableDlg::TextHeight() const
{
  return FGrid->horizontalHeader()->fontMetrics().boundingRect(QStringLiteral("X")).height();
}

int TKTableDlg::CellPadding() const
{
  return 3;
}

// Width the grid needs for its shown columns. Columns of 40, 100 and 60 and a hidden one of 80
// give 5 + 200 = 205, plus the scroll bar's width while it shows.
int TKTableDlg::VisibleWidth() const
{
  int width = GridFrameExtra;
  for (int col = 0; col < FTable->Grid().Cols(); ++col)
    if (!FGrid->isColumnHidden(col))
      width += FGrid->columnWidth(col);
  if (FGrid->verticalScrollBar()->isVisible())
    width += FGrid->verticalScrollBar()->width();
  return width;
}

void TKTableDlg::AdjustFormWidth()
{
  // An embedded table is no window and keeps the size its panel gives it.
  if (!FTable->AutoWidth || !isWindow())
    return;
  // A grid needing 305 with a margin of 80 makes a form of 385; a button row 400 wide raises that
  // to 400.
  int formWidth = VisibleWidth() + FFormMargin;
  if (GetButtonPanelVisible())
    formWidth = std::max(formWidth, AlignPanel()->width());
  resize(formWidth, height());
}

void TKTableDlg::AdjustFormHeight()
{
  if (!isWindow())
    return;
  int rowsHeight = FGrid->horizontalHeader()->height();
  // rowCount, unlike Rows, takes in the placeholder row, so that row gets its room too.
  for (int row = 0; row < FTable->Grid().rowCount(); ++row)
    rowsHeight += FGrid->rowHeight(row);
  resize(width(), rowsHeight + (height() - FGrid->viewport()->height()));
}

void TKTableDlg::StretchColumn()
{
  const TKGridModel& grid = FTable->Grid();
  if (grid.Cols() == 0)
    return;
  int col = FTable->StretchColumnIndex;
  // An index of 0, one out of range or a hidden column falls back to the last visible column.
  if (col < 1 || col > grid.Cols() || grid.Column(col).Hidden)
    col = FTable->VisibleColToDataCol(FTable->VisibleColCount());
  if (col < 1)
    return;
  // The column takes up all the spare width. With a form of 700, a margin of 80, 505 used and a
  // column of 100, it becomes 100 + 115 = 215. In a form of 560 the result is 75, below the
  // default minimum of 80, and the column then stays at 100 instead of being set to 80.
  const int newWidth = FGrid->columnWidth(col - 1) + (width() - FFormMargin - VisibleWidth());
  const int minWidth = FTable->StretchMinWidth > 0 ? FTable->StretchMinWidth : DefaultStretchMinWidth;
  if (newWidth > minWidth)
  {
    FApplyingColumns = true;
    FGrid->setColumnWidth(col - 1, newWidth);
    FApplyingColumns = false;
  }
}

void TKTableDlg::ArrangeMainPanel()
{
  if (GetButtonPanelVisible())
    ClientArea()->layout()->setContentsMargins(MainPanelInset, MainPanelInset, MainPanelInset, MainPanelInset);
}

void TKTableDlg::ApplyButtonState(const TKTableButtonState& state)
{
  FInsertRow->setEnabled(state.InsertRow);
  FAddRow->setEnabled(state.AddRow);
  FDeleteRow->setEnabled(state.DeleteRow);
  FCut->setEnabled(state.Cut);
  FCopy->setEnabled(state.Copy);
  FCopyWithHeaders->setEnabled(state.CopyWithHeaders);
  FPaste->setEnabled(state.Paste);
  // The row buttons can disappear altogether, while the flags above only enable or disable their
  // buttons.
  ShowRowButtons(state.RowButtonsVisible);
}

// The tallest heading counts, hidden columns included: "Phi", a line break and a unit make 2
// lines, and an empty heading still counts as 1.
int TKTableDlg::HeadingLines() const
{
  int lines = 1;
  for (int col = 1; col <= FTable->Grid().Cols(); ++col)
  {
    const QString heading = FTable->Grid().headerData(col - 1, Qt::Horizontal, Qt::DisplayRole).toString();
    lines = std::max(lines, int(heading.count(u'\n')) + 1);
  }
  return lines;
}

void TKTableDlg::ColumnsChanged()
{
  FApplyingColumns = true;
  const TKGridModel& grid = FTable->Grid();
  for (int col = 1; col <= grid.Cols(); ++col)
  {
    // Only what changed: every call makes the header lay itself out again.
    const TKGridColumn& column = grid.Column(col);
    // Showing a column comes before its width is compared, because the view reports a hidden
    // column as 0 wide. The width of a column that stays hidden is applied once it is shown.
    if (FGrid->isColumnHidden(col - 1) != column.Hidden)
      FGrid->setColumnHidden(col - 1, column.Hidden);
    if (!column.Hidden && FGrid->columnWidth(col - 1) != column.Width)
      FGrid->setColumnWidth(col - 1, column.Width);
  }
  const int headingHeight = FTable->HeadingHeightForLines(HeadingLines());
  if (FGrid->horizontalHeader()->height() != headingHeight)
    FGrid->horizontalHeader()->setFixedHeight(headingHeight);
  FApplyingColumns = false;
}

void EmbedTableDlgInPanel(TKTableDlg* dlg, QWidget* panel)
{
  dlg->hide();
  // Qt::Widget makes the dialog an ordinary child, so isWindow is false from here on and the
  // form-sizing calls leave it alone. setParent also hides the widget, which is why show is needed
  // at the end.
  dlg->setParent(panel, Qt::Widget);
  dlg->SetButtonPanelVisible(false);
  // A layout the panel already has is used with its own margins; only a new one gets margins of 0.
  if (!panel->layout())
  {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  panel->layout()->addWidget(dlg);
  dlg->resize(panel->size());
  dlg->show();
}
