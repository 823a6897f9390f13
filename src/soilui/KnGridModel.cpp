/*
 * Serves a grid of text, number and check-box cells to Qt views. Its own methods count rows and
 * columns from 1, while Qt indexes count from 0, so each crossing between them shifts by one. Cell
 * setters store the value and then go through EmitCellChanged, which raises the change counter,
 * stamps the row and signals the view unless an update is open. Row stamps come from that same
 * counter and let a caller see whether a row changed since it last looked. Numbers may wait
 * unformatted in a cell until CellAt is asked for it. An optional placeholder row after the last
 * real one becomes real when it is edited.
 */
#include "KnGridModel.h"

#include "KnList.h"

#include <QBrush>
#include <QColor>

namespace
{

// The grid's design: four plain columns that are clamped, four rows; columns added later
// edit freely.
constexpr int DesignCols = 4;
// Only the starting size; SetRows and SetCols change it later.
constexpr int DesignRows = 4;

// Red sits in the lowest byte, then green, then blue: 0x0000FF gives red 255, green 0, blue 0.
QColor ToQColor(TColor color)
{
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

} // namespace

// Column settings exist for MaxColumns from the start and are not resized by SetCols, so a column
// can be configured before it is shown and keeps its settings while hidden.
TKGridModel::TKGridModel(QObject* parent) : QAbstractTableModel(parent), FColumns(MaxColumns)
{
  for (int col = 0; col < DesignCols; ++col)
    FColumns[size_t(col)].ButtonType = TKButtonType::None;
  // Must be set before the loop, because NewRow sizes its cells by FCols.
  FCols = DesignCols;
  for (int row = 0; row < DesignRows; ++row)
    FCells.push_back(NewRow());
}

TKGridModel::TRow TKGridModel::NewRow()
{
  // Raising the counter for each row gives each new row a stamp that no earlier row has had.
  return TRow{std::vector<TKGridCell>(size_t(FCols)), ++FChangeCount};
}

quint64 TKGridModel::RowStamp(int row) const
{
  if (row < 1 || row > Rows())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(row));
  return FCells[size_t(row - 1)].Stamp;
}

void TKGridModel::SetRows(int rows)
{
  rows = std::max(rows, 0);
  if (rows == Rows())
    return;
  if (rows > Rows())
    InsertRows(Rows() + 1, rows - Rows());
  else
  {
    // FChangeCount moves with any change, FRowsLayout only when rows come, go or are restored, so
    // a caller can tell a cell edit from a shift of rows.
    ++FChangeCount;
    ++FRowsLayout;
    // Qt wants zero-based first and last rows, announced before the data changes. Going from 6
    // rows to 4 removes model rows 4 to 5.
    beginRemoveRows(QModelIndex(), rows, Rows() - 1);
    FCells.resize(size_t(rows));
    endRemoveRows();
    emit RowCountChanged();
  }
}

void TKGridModel::SetCols(int cols)
{
  if (cols < 0 || cols > MaxColumns)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(cols));
  if (cols == FCols)
    return;
  ++FChangeCount;
  // A full reset, since each row changes its width; the stamps below move for the same reason.
  beginResetModel();
  FCols = cols;
  for (auto& row : FCells)
  {
    row.Cells.resize(size_t(cols));
    row.Stamp = ++FChangeCount;
  }
  endResetModel();
}

void TKGridModel::InsertRows(int row, int count)
{
  if (row < 1 || row > Rows() + 1)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(row));
  if (count <= 0)
    return;
  ++FChangeCount;
  ++FRowsLayout;
  // Inserting 2 rows at row 3 announces model rows 2 to 3. Row may be Rows() + 1, which appends
  // ahead of the placeholder.
  beginInsertRows(QModelIndex(), row - 1, row - 1 + count - 1);
  std::vector<TRow> rows;
  rows.reserve(size_t(count));
  for (int i = 0; i < count; ++i)
    rows.push_back(NewRow());
  FCells.insert(FCells.begin() + (row - 1), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  endInsertRows();
  emit RowCountChanged();
}

void TKGridModel::DeleteRow(int row)
{
  if (row < 1 || row > Rows())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(row));
  ++FChangeCount;
  ++FRowsLayout;
  beginRemoveRows(QModelIndex(), row - 1, row - 1);
  // The rows below move up together with their stamps: a stamp follows the row's content, not its
  // position.
  FCells.erase(FCells.begin() + (row - 1));
  endRemoveRows();
  emit RowCountChanged();
}

TKGridColumn& TKGridModel::Column(int col)
{
  if (col < 1 || col > MaxColumns)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(col));
  return FColumns[size_t(col - 1)];
}

const TKGridColumn& TKGridModel::Column(int col) const
{
  return const_cast<TKGridModel*>(this)->Column(col);
}

// Column() hands out a reference, so the model does not notice writes to the settings. Call this
// after changing them; it refreshes the headers and all cells, the placeholder row included.
void TKGridModel::ColumnsChanged()
{
  if (FCols > 0)
    emit headerDataChanged(Qt::Horizontal, 0, FCols - 1);
  if (FCols > 0 && rowCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, FCols - 1));
}

bool TKGridModel::IsCell(int col, int row) const
{
  return col >= 1 && col <= FCols && row >= 1 && row <= Rows();
}

TKGridCell& TKGridModel::CellAt(int col, int row)
{
  if (!IsCell(col, row))
    throw EListError(QStringLiteral("Grid cell (%1, %2) does not exist").arg(col).arg(row));
  TKGridCell& cell = FCells[size_t(row - 1)].Cells[size_t(col - 1)];
  // Turns a waiting number into text on first access and drops the formatter, so the conversion
  // runs once. Code that goes round CellAt must expect Text to be out of date while Formatter is
  // set.
  if (cell.Formatter)
  {
    cell.Text = (*cell.Formatter)(cell.Value);
    cell.Formatter.reset();
  }
  return cell;
}

TKGridCell& TKGridModel::Cell(int col, int row)
{
  // The caller may change the cell through the reference: the row counts as changed.
  TKGridCell& cell = CellAt(col, row);
  // No signal is sent from here. Use the const overload for plain reading, or the row counts as
  // changed.
  FCells[size_t(row - 1)].Stamp = ++FChangeCount;
  return cell;
}

const TKGridCell& TKGridModel::Cell(int col, int row) const
{
  // Reading may fill in the text of a waiting number, hence the cast; stamp and counters stay as
  // they are.
  return const_cast<TKGridModel*>(this)->CellAt(col, row);
}

QString TKGridModel::CellText(int col, int row) const
{
  return Cell(col, row).Text;
}

void TKGridModel::SetCellText(int col, int row, const QString& text)
{
  // Going through CellAt first clears a waiting formatter, which would otherwise overwrite the new
  // text at the next read.
  CellAt(col, row).Text = text;
  EmitCellChanged(col, row);
}

bool TKGridModel::ChangeCellText(int col, int row, const QString& text)
{
  TKGridCell& cell = CellAt(col, row);
  if (cell.Text == text)
    return false;
  cell.Text = text;
  EmitCellChanged(col, row);
  return true;
}

// Stores a number without formatting it where possible, and returns whether the cell changed.
// Formatting is put off only for an empty cell; a cell with text needs the new text at once for
// the comparison. With two decimals, 2.001 over 2.0 yields "2.00" both times and returns false.
bool TKGridModel::ChangeCellNumber(int col, int row, double value, std::shared_ptr<const TKNumberFormatter> formatter)
{
  if (!IsCell(col, row))
    throw EListError(QStringLiteral("Grid cell (%1, %2) does not exist").arg(col).arg(row));
  // Taken directly, not through CellAt, which would format the waiting number and lose the
  // formatter and value compared next.
  TKGridCell& cell = FCells[size_t(row - 1)].Cells[size_t(col - 1)];
  // The same number in the same format gives the same text.
  if (cell.Formatter && cell.Formatter == formatter && cell.Value == value)
    return false;
  CellAt(col, row); // another number may still give the same text: compare texts
  if (!cell.Text.isEmpty())
    return ChangeCellText(col, row, (*formatter)(value));
  // An empty cell always changes: a number's text is never empty.
  cell.Formatter = std::move(formatter);
  cell.Value = value;
  EmitCellChanged(col, row);
  return true;
}

bool TKGridModel::CellChecked(int col, int row) const
{
  return Cell(col, row).Checked;
}

void TKGridModel::SetCellChecked(int col, int row, bool checked)
{
  CellAt(col, row).Checked = checked;
  EmitCellChanged(col, row);
}

TColor TKGridModel::CellColor(int col, int row) const
{
  return Cell(col, row).Color;
}

void TKGridModel::SetCellColor(int col, int row, TColor color)
{
  CellAt(col, row).Color = color;
  EmitCellChanged(col, row);
}

const TKComboList& TKGridModel::ComboListOf(int col, int row) const
{
  const TKGridCell& cell = Cell(col, row);
  // A list set on the cell takes precedence over the column's list.
  return cell.Combo ? *cell.Combo : Column(col).Combo;
}

void TKGridModel::SetCellCombo(int col, int row, std::shared_ptr<TKComboList> combo)
{
  CellAt(col, row).Combo = std::move(combo);
  // Stamped by hand, without a signal: data() does not use the combo list, so the view has nothing
  // to repaint.
  FCells[size_t(row - 1)].Stamp = ++FChangeCount;
}

TKGridModel::TSnapshot TKGridModel::TakeSnapshot() const
{
  // Copies the rows with their stamps and waiting numbers. Column settings are not part of it, and
  // combo lists are shared with the live cells, not duplicated.
  return TSnapshot{FCells, FCols};
}

void TKGridModel::RestoreSnapshot(const TSnapshot& snapshot)
{
  // The counters move forward although the content goes back, while the rows regain the stamps
  // they had when the snapshot was taken.
  ++FChangeCount;
  ++FRowsLayout;
  const int rows = int(snapshot.Rows.size());
  const int before = Rows();
  if (snapshot.Cols != FCols)
  {
    // With another column count the rows no longer match in width, so the view has to start
    // afresh.
    beginResetModel();
    FCells = snapshot.Rows;
    FCols = snapshot.Cols;
    endResetModel();
  }
  else
  {
    // Rows come and go at their place, so that the view keeps its current cell.
    if (rows < before)
    {
      beginRemoveRows(QModelIndex(), rows, before - 1);
      FCells.resize(size_t(rows));
      endRemoveRows();
    }
    else if (rows > before)
    {
      beginInsertRows(QModelIndex(), before, rows - 1);
      FCells.resize(size_t(rows));
      endInsertRows();
    }
    // The resize above only settles the row count for the view; the contents, old rows included,
    // come from this assignment.
    FCells = snapshot.Rows;
    // During an open update the signal is left to EndUpdate.
    if (FUpdating == 0 && rows > 0 && FCols > 0)
      emit dataChanged(index(0, 0), index(rows - 1, FCols - 1));
  }
  if (rows != before)
    emit RowCountChanged();
}

void TKGridModel::SetAppendRow(bool value)
{
  if (value == FAppendRow)
    return;
  // The placeholder's model row equals Rows(), one past the last real row. FAppendRow flips
  // between the begin and end calls so that rowCount agrees with what the view was told.
  const int placeholder = Rows();
  if (value)
  {
    beginInsertRows(QModelIndex(), placeholder, placeholder);
    FAppendRow = true;
    endInsertRows();
  }
  else
  {
    beginRemoveRows(QModelIndex(), placeholder, placeholder);
    FAppendRow = false;
    endRemoveRows();
  }
}

void TKGridModel::EndUpdate()
{
  // Updates nest: only the last EndUpdate signals, once for the whole grid. The first test keeps a
  // surplus call from taking the counter below zero.
  if (FUpdating > 0 && --FUpdating == 0 && FCols > 0 && Rows() > 0)
    emit dataChanged(index(0, 0), index(Rows() - 1, FCols - 1));
}

void TKGridModel::EmitCellChanged(int col, int row)
{
  ++FChangeCount;
  // Text in the label column does not count as a change of the row's content: the overall counter
  // moves, the row stamp stays.
  if (col != FLabelColumn)
    FCells[size_t(row - 1)].Stamp = FChangeCount;
  if (FUpdating > 0)
    return;
  const QModelIndex at = index(row - 1, col - 1);
  emit dataChanged(at, at);
}

int TKGridModel::rowCount(const QModelIndex& parent) const
{
  // A table has no child rows, so a valid parent gets 0.
  return parent.isValid() ? 0 : Rows() + (FAppendRow ? 1 : 0);
}

int TKGridModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : FCols;
}

QVariant TKGridModel::data(const QModelIndex& index, int role) const
{
  const int col = index.column() + 1;
  const int row = index.row() + 1;
  if (!index.isValid() || col > FCols)
    return QVariant();
  const TKGridColumn& column = Column(col);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(column.Alignment);
  // Alignment is answered before this test, so the placeholder row has it too; its other roles
  // stay empty.
  if (!IsCell(col, row))
    return QVariant(); // the placeholder row
  const TKGridCell& cell = Cell(col, row);
  switch (role)
  {
  case Qt::DisplayRole:
  case Qt::EditRole:
    // A check-box column shows no text; its state travels under CheckStateRole.
    return column.IsCheckBox() ? QVariant() : QVariant(cell.Text);
  case Qt::CheckStateRole:
    if (column.IsCheckBox())
      return cell.Checked ? Qt::Checked : Qt::Unchecked;
    return QVariant();
  case Qt::ToolTipRole:
    // A text cell shows its whole text where the column is too narrow for it.
    if (column.MaskName.isEmpty() && column.ButtonType == TKButtonType::Default && !column.Raised &&
        !cell.Text.isEmpty())
      return cell.Text;
    return QVariant();
  case Qt::BackgroundRole:
    if (cell.Color != ColorNone)
      return QBrush(ToQColor(cell.Color));
    return QVariant();
  default:
    return QVariant();
  }
}

bool TKGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  // A row equal to Rows() passes here, as that is the placeholder's index.
  if (!index.isValid() || index.column() >= FCols || index.row() > Rows())
    return false;
  const int col = index.column() + 1;
  int row = index.row() + 1;
  if (row > Rows())
  {
    if (!FAppendRow)
      return false;
    // The placeholder becomes a real row; a new placeholder follows it.
    ++FChangeCount;
    ++FRowsLayout;
    // With 4 real rows the placeholder is model row 4 and row is 5. Announcing the insertion at 5,
    // behind it, lets the index being edited stay valid and become the real row.
    beginInsertRows(QModelIndex(), row, row);
    FCells.push_back(NewRow());
    endInsertRows();
    emit RowCountChanged();
    // Sent before the value is written, so a listener can fill the new row first and the user's
    // entry still wins in its own cell.
    emit RowAppended(row);
  }
  // Must be read before the write below replaces the text.
  FPreviousEditText = CellText(col, row);
  if (role == Qt::CheckStateRole && Column(col).IsCheckBox())
    SetCellChecked(col, row, value.toInt() == Qt::Checked);
  else if (role == Qt::EditRole)
    SetCellText(col, row, value.toString());
  else
    return false;
  emit CellEdited(col, row);
  return true;
}

QVariant TKGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || section < 0 || section >= FCols)
    return QVariant();
  if (role == Qt::DisplayRole)
  {
    QString heading = Column(section + 1).Heading;
    // Pairs go first; otherwise the next step would turn each "\r\n" into two line breaks.
    heading.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    heading.replace(u'\r', u'\n');
    return heading;
  }
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  return QVariant();
}

Qt::ItemFlags TKGridModel::flags(const QModelIndex& index) const
{
  if (!index.isValid() || index.column() >= FCols)
    return Qt::NoItemFlags;
  // The row is not tested, so the placeholder is as editable as its column, which is how an edit
  // there reaches setData.
  const TKGridColumn& column = Column(index.column() + 1);
  Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (column.ReadOnly)
    return result;
  if (column.IsCheckBox())
    return result | Qt::ItemIsUserCheckable;
  return result | Qt::ItemIsEditable;
}
