#pragma once
// The cells and column settings of a table dialog's grid, as a Qt item model the view shows.
// Rows and data columns are counted from 1 here (data column = the grid's own column,
// hidden ones included); model indexes are 0-based. While the append row is on, the model
// shows one placeholder row below the last; typing into it makes it a real row.

#include "KnUtils.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

// How a cell edits: None and Normal are plain cells that are clamped to their range after
// editing; Default cells are plain but never clamped; Combo cells pick from a list, CheckBox
// cells hold a check mark.
enum class TKButtonType
{
  Default,
  None,
  Normal,
  Combo,
  CheckBox
};

// A drop-down list: the shown captions and, per caption, a hidden code.
struct TKComboList
{
  QStringList Captions;
  QStringList Codes;
  int IndexOf(const QString& caption) const { return int(Captions.indexOf(caption)); }
};

// Makes the text of a number, never an empty one. The same formatter with the same number
// always gives the same text.
using TKNumberFormatter = std::function<QString(double)>;

struct TKGridCell
{
  QString Text;
  bool Checked = false;
  TColor Color = ColorNone; // background colour, 0x00BBGGRR
  std::shared_ptr<TKComboList> Combo; // overrides the column's list when set
  // While set, Text is still to be made from Value: the grid makes it when the cell is first
  // read, so a large table is not formatted up front.
  std::shared_ptr<const TKNumberFormatter> Formatter;
  double Value = 0.0;
};

inline const QString FloatMaskName = QStringLiteral("FloatMask");
inline const QString IntMaskName = QStringLiteral("IntMask");
inline const QString ExpoMaskName = QStringLiteral("ExpoMask");

// The settings of one data column.
struct TKGridColumn
{
  int Precision = 2;
  int Digits = INT_MAX;
  double Min = 0.0;
  double Max = 0.0;
  bool Monotone = false;
  bool Strict = false;
  bool Decreasing = false;
  bool MayBeEmpty = false;
  QString MaskName;
  int MaxLength = 0; // 0: no limit
  TKButtonType ButtonType = TKButtonType::Default;
  bool ReadOnly = false;
  bool Hidden = false;
  bool Raised = false; // the 3-D look of the row-number column
  Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
  QString Heading; // lines separated by CR
  int Width = 128;
  TKComboList Combo;
  QString CheckedValue = QStringLiteral("True");
  QString UncheckedValue = QStringLiteral("False");

  bool IsFloat() const { return MaskName == FloatMaskName; }
  bool IsInteger() const { return MaskName == IntMaskName; }
  bool IsExponent() const { return MaskName == ExpoMaskName; }
  bool IsCheckBox() const { return ButtonType == TKButtonType::CheckBox; }
  bool IsCombo() const { return ButtonType == TKButtonType::Combo; }
  // Only None and Normal cells are clamped to their range.
  bool IsClamped() const { return ButtonType == TKButtonType::None || ButtonType == TKButtonType::Normal; }
};

class TKGridModel : public QAbstractTableModel
{
  Q_OBJECT

public:
  // Settings are kept for data columns 1..MaxColumns.
  static constexpr int MaxColumns = 500;

  explicit TKGridModel(QObject* parent = nullptr);

  int Rows() const { return int(FCells.size()); }
  int Cols() const { return FCols; }
  // Cells of new rows and columns are empty; rows and columns beyond the new count are gone.
  void SetRows(int rows);
  void SetCols(int cols);
  // Inserts empty rows before Row (Rows() + 1 appends).
  void InsertRows(int row, int count);
  void DeleteRow(int row);

  // The settings of data column Col (1..MaxColumns, else EListError). Changing them through
  // the reference is seen by the view after ColumnsChanged().
  TKGridColumn& Column(int col);
  const TKGridColumn& Column(int col) const;
  void ColumnsChanged();

  bool IsCell(int col, int row) const;
  // The cell at (Col, Row); EListError outside the rows and columns.
  TKGridCell& Cell(int col, int row);
  const TKGridCell& Cell(int col, int row) const;
  QString CellText(int col, int row) const;
  void SetCellText(int col, int row, const QString& text);
  // SetCellText unless the cell holds Text already; True when it did not.
  bool ChangeCellText(int col, int row, const QString& text);
  // ChangeCellText with the text Formatter makes of Value; the text is made when the cell is
  // first read. Formatter must not be null.
  bool ChangeCellNumber(int col, int row, double value, std::shared_ptr<const TKNumberFormatter> formatter);
  bool CellChecked(int col, int row) const;
  void SetCellChecked(int col, int row, bool checked);
  TColor CellColor(int col, int row) const;
  void SetCellColor(int col, int row, TColor color);
  // The list of the cell, else of its column.
  const TKComboList& ComboListOf(int col, int row) const;
  void SetCellCombo(int col, int row, std::shared_ptr<TKComboList> combo);

  // Grows with every change of a cell or of the rows and columns: equal counts mean equal grids.
  quint64 ChangeCount() const { return FChangeCount; }
  // A number of row Row's cells as they stand: it changes with any change of a cell of the
  // row (a write through Cell() included) and of the columns, and stays with the row when rows
  // are inserted or deleted around it. No two rows share one, and none comes back (but for
  // RestoreSnapshot, which brings back the cells with it).
  quint64 RowStamp(int row) const;
  // Grows whenever rows are inserted, deleted or put back from a snapshot: while it stays the
  // same, every row stands where it stood, and a row whose stamp is not above a change count
  // noted meanwhile holds the cells it held then.
  quint64 RowsLayout() const { return FRowsLayout; }
  // A column of row labels (the row numbers): its changes leave the rows' stamps as they are.
  // 0: none.
  int LabelColumn() const { return FLabelColumn; }
  void SetLabelColumn(int col) { FLabelColumn = col; }

  // Many cell changes in a row: the view hears of them once, when the last EndUpdate ends.
  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();

  // The rows with their cells and stamps as they stand, to put back when a change of many
  // cells (a paste) is refused half-way.
  struct TSnapshot;
  TSnapshot TakeSnapshot() const;
  // Puts the rows back as they were taken: rows added since go, and every row gets back its
  // cells and its stamp (the cells are those the stamp was given for).
  void RestoreSnapshot(const TSnapshot& snapshot);

  // The placeholder row below the last row.
  bool AppendRow() const { return FAppendRow; }
  void SetAppendRow(bool value);
  bool IsAppendRow(int row) const { return FAppendRow && row == Rows() + 1; }
  // The text a cell held before the user's last edit (for undoing a refused edit).
  QString PreviousEditText() const { return FPreviousEditText; }

  // --- QAbstractTableModel --------------------------------------------------------------------
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // User edits: a text or a check state; an edit of the placeholder row adds the row first.
  // Emits CellEdited afterwards.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
  // A user edit of a cell ended (data column and row, 1-based).
  void CellEdited(int col, int row);
  // The placeholder row became a real row.
  void RowAppended(int row);
  void RowCountChanged();

private:
  struct TRow
  {
    std::vector<TKGridCell> Cells;
    quint64 Stamp = 0;
  };
public:
  struct TSnapshot
  {
    std::vector<TRow> Rows;
    int Cols = 0;
  };

private:
  TRow NewRow();
  // The cell, its text made when it was still to be made.
  TKGridCell& CellAt(int col, int row);
  void EmitCellChanged(int col, int row);

  int FCols = 0;
  std::vector<TRow> FCells;
  std::vector<TKGridColumn> FColumns;
  bool FAppendRow = false;
  QString FPreviousEditText;
  int FUpdating = 0;
  quint64 FChangeCount = 0;
  quint64 FRowsLayout = 0;
  int FLabelColumn = 0;
};

// BeginUpdate for a scope, EndUpdate on every path out.
class TKGridUpdateGuard
{
public:
  explicit TKGridUpdateGuard(TKGridModel& grid) : FGrid(grid) { FGrid.BeginUpdate(); }
  ~TKGridUpdateGuard() { FGrid.EndUpdate(); }
  TKGridUpdateGuard(const TKGridUpdateGuard&) = delete;
  TKGridUpdateGuard& operator=(const TKGridUpdateGuard&) = delete;

private:
  TKGridModel& FGrid;
};
