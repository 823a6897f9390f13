#pragma once
// The logic of the grid table dialog without widgets: column kinds and ranges, clamping and
// reformatting of edited and pasted cells, row insertion, appending and deletion within row
// limits, row numbers, clipboard transfer, and the checks of monotonic columns and unique
// names. The dialog (or a test) is its host: it reports the current cell and the selection
// here and shows what the controller decides. Descendants fill the grid from their data
// (FillGrid) and write it back (StoreGrid).

#include "KnErrors.h"
#include "KnGridModel.h"
#include "KnTransferGrid.h"

#include <QChar>
#include <QString>
#include <vector>

class QObject;
class TKParameters;

LITHOVA_DECLARE_ERROR(EKTableError, EKError);

// Masked cells take at most this many characters.
inline constexpr int TableMaskMaxLength = 20;

// The pattern of a mask ("FloatMask", "IntMask", "ExpoMask") with the given decimal separator;
// empty for any other name. It describes the column's own form of a number; what the user may
// type is wider (see ReadColumnNumber), so cell editors do not filter keystrokes by it.
QString TableMaskPattern(const QString& maskName, QChar decimalSeparator);
// Reads a cell text as the column takes numbers: either decimal separator, an exponent only
// in an exponent column, a whole number only in an integer column. False when the text is no
// such number, is ambiguous or lies beyond the double range.
bool ReadColumnNumber(const TKGridColumn& column, const QString& text, double& value);

// An area in visible columns and rows, 1-based and inclusive; all zero when empty.
struct TKGridRect
{
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool IsEmpty() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
  bool operator==(const TKGridRect&) const = default;
};

// What the user selected, in visible columns and rows.
struct TKGridSelection
{
  std::vector<int> Cols; // whole selected columns
  std::vector<int> Rows; // whole selected rows
  TKGridRect Range;      // a selected cell range (also a single cell)
};

// The state of the tool buttons and the grid's mode, as UpdateButtons decides it.
struct TKTableButtonState
{
  bool InsertRow = false;
  bool AddRow = false;
  bool DeleteRow = false;
  bool Cut = false;
  bool Copy = false;
  bool CopyWithHeaders = false;
  bool Paste = false;
  bool RowButtonsVisible = true;
  bool AppendRow = false; // the grid shows the placeholder row
  bool operator==(const TKTableButtonState&) const = default;
};

// What the controller asks of the window that shows the grid. Every member has a
// do-nothing default, so a headless table runs without one.
class TKTableHost
{
public:
  virtual ~TKTableHost();
  // Makes (Col, Row) the current cell (data column) and scrolls it into view.
  virtual void SelectCell(int col, int row);
  virtual void FocusGrid();
  virtual void Beep();
  virtual bool GridEnabled() const;
  // Width in pixels of Text in the cell font; 0 when nothing is shown.
  virtual int TextWidth(const QString& text) const;
  // The text height of "X" in the heading font and the screen's and form's pixels per inch.
  virtual int TextHeight() const;
  virtual int CellPadding() const;
  // Layout operations of the window.
  virtual void AdjustFormWidth();
  virtual void AdjustFormHeight();
  virtual void StretchColumn();
  virtual void ArrangeMainPanel();
  virtual void ApplyButtonState(const TKTableButtonState& state);
  // The column settings (widths, hidden, read-only...) changed.
  virtual void ColumnsChanged();
};

class TKTableController
{
public:
  TKTableController();
  virtual ~TKTableController();
  TKTableController(const TKTableController&) = delete;
  TKTableController& operator=(const TKTableController&) = delete;

  TKGridModel& Grid() { return FGrid; }
  const TKGridModel& Grid() const { return FGrid; }
  void SetHost(TKTableHost* host) { FHost = host; }
  TKTableHost& Host() const;

  // --- Dialog settings -----------------------------------------------------------------------
  int MaxRows() const { return FMaxRows; }
  int MinRows() const { return FMinRows; }
  void SetMaxRows(int value);
  void SetMinRows(int value);
  bool ShowRowNumbers = false;
  bool AutoWidth = true;
  int NameColumn = -1;
  int StretchColumnIndex = 0;
  int StretchMinWidth = 0;
  QString DeleteVetoText;
  int FirstDataCol() const { return ShowRowNumbers ? 2 : 1; }
  bool IsPasting() const { return FPasting; }

  // --- Current cell and selection, reported by the host --------------------------------------
  // Data column and row; 0 when none. Row may be the placeholder row (Rows() + 1).
  int CurrentCol() const { return FCurrentCol; }
  int CurrentRow() const { return FCurrentRow; }
  void SetCurrentCell(int col, int row);
  const TKGridSelection& Selection() const { return FSelection; }
  void SetSelection(const TKGridSelection& selection) { FSelection = selection; }
  // Makes (Col, Row) current here and in the host.
  void SelectCell(int col, int row);

  // --- Column set-up (Col: data column 1..500, else EListError) --------------------------------
  void SetFloatColumn(int col, int precision, bool mayBeEmpty, bool decreasing, bool monotone, bool strict,
                      double max, double min, int digits);
  void SetExpoColumn(int col, int precision, bool mayBeEmpty, bool decreasing, bool monotone, bool strict,
                     double max, double min, int digits);
  void SetIntColumn(int col, int precision, bool mayBeEmpty, bool decreasing, bool monotone, bool strict,
                    double max, double min);
  void SetTextColumn(int col, int maxLength, bool mayBeEmpty, bool decreasing, bool monotone, bool strict);
  void SetupColumnFromParameter(int col, const TKParameters& parameters, bool mayBeEmpty, bool decreasing,
                                bool monotone, bool strict, const QString& name);
  void SetColumnMonotone(int col, bool value);
  void SetColumnStrictlyMonotone(int col, bool value);
  void SetColumnDecreasing(int col, bool value);

  // --- Overridable operations ----------------------------------------------------------------
  virtual void CopyArea(const TKGridRect& area, bool withHeaders);
  virtual void AdjustFormWidth();
  virtual void AdjustFormHeight();
  virtual void StretchColumn();
  virtual void AddRow();
  virtual void ShiftRowsDown(int row);
  virtual void InsertRow();
  virtual void DeleteRows();
  virtual void BeforeDeleteRows(const std::vector<int>& rows);
  virtual void AfterDeleteRows(const std::vector<int>& rows);
  virtual void EmptyHook1();
  virtual void EmptyHook2();
  virtual void ArrangeMainPanel();
  virtual void NumberRows();
  virtual void SetupRowNumberColumn();
  virtual bool ColumnMustBeFilled(int col) const;
  // Clipboard callbacks; Col is a visible column.
  virtual QString GetHeaderText(int col) const;
  virtual QString GetCellText(int row, int col) const;
  virtual void SetCellText(int row, int col, const QString& text);
  virtual void CheckNames();
  virtual void SelectCurrentCell();
  virtual void InitNewRow();
  // A text that a cell refuses stops the paste and puts every cell and row back as it was.
  // Values a paste put into range are listed in one warning afterwards.
  virtual void PasteAt(int col, int row);
  virtual void Paste();
  virtual bool CanDeleteRow(int row);
  virtual int GetMaxIntInColumn(int col) const;
  virtual void UpdateButtons();
  virtual void FillGrid() = 0;
  // Validates; descendants then write the grid back into their data.
  virtual void StoreGrid();

  // --- Operations ----------------------------------------------------------------------------
  void ValidateTable();
  void CheckMonotonic();
  int HeadingHeightForLines(int lines) const;
  void FitColumnWidthToRange(int col);
  void FitColumnWidthToCells(int col);
  // At least as wide as the longest text the column takes, in wide letters.
  void FitColumnWidthToLength(int col);
  void MakeNameUnique(int col, int row);
  void ReformatCell(int col, int row);
  TKGridRect GetSelectedArea() const;
  virtual void CopySelection(bool withHeaders);
  virtual void CutSelection();
  void ClearArea(const TKGridRect& area);
  int VisibleColToDataCol(int n) const;
  int DataColToVisibleCol(int n) const;
  int VisibleColCount() const;
  double GetCellAsFloat(int col, int row) const;
  int GetComboItemIndex(int col, int row) const;
  const TKTableButtonState& ButtonState() const { return FButtonState; }

  // How messages name a cell: its column's caption and the material of its row, as
  // Phi of "Clay A"; by the row number where the row has no name.
  QString CellName(int col, int row) const;
  // The column's heading on one line, without its unit; "column N" when it has none.
  virtual QString ColumnCaption(int col) const;

  // The user left the grid: a blank current row goes, unless the table is at its minimum.
  void LeaveGrid();
  // A user edit of (Col, Row) ended: clamping (a value outside the column's range is stored
  // as the nearest end, with a beep and a warning naming the cell, the text typed and the
  // value stored) and reformatting. A text that is no number is refused: the cell gets back
  // its text from before the edit, and EKTableError names the text and the cell. False when a descendant
  // refused the edit itself (undone, the user told).
  virtual bool EndCellEdit(int col, int row);
  // The user moved to another cell (the view reported it through SetCurrentCell).
  virtual void CurrentCellChanged();
  // A row appended through the placeholder row becomes current.
  void RowInserted(int row, bool byUser);

protected:
  // Clamps a plain cell of a range column into [Min, Max]; True when a value was replaced.
  bool ClampCell(int col, int row);
  bool IsBlankRow(int row) const;
  // The rows a deletion acts on: the selected data rows, else the current data row.
  std::vector<int> RowsToDelete(bool& fromSelection) const;
  // The column formatted like its cells (fixed with Digits decimals, exponent, integer).
  virtual QString FormatColumnValue(int col, double value) const;
  // Reads a cell text as ReadColumnNumber does, and also any text the column itself writes:
  // a fixed column writes a number too long for its digits with an exponent.
  bool ReadCellNumber(int col, const QString& text, double& value) const;

private:
  // A cell a paste put into its column's range.
  struct TKClampedCell
  {
    int Col = 0;
    int Row = 0;
    QString Typed;
    QString Stored;
  };
  void ReportPasteClamped();
  QString RangeEndText(int col, double value) const;
  void SetNumericColumn(int col, const QString& mask, int precision, bool mayBeEmpty, bool decreasing,
                        bool monotone, bool strict, double max, double min, int digits);
  void CopyRowCells(int fromRow, int toRow);
  void CheckColumnIndex(int col) const;

  TKGridModel FGrid;
  TKTableHost* FHost = nullptr;
  int FMaxRows = -1;
  int FMinRows = 0;
  bool FPasting = false;
  bool FSkipFirstField = false;
  int FCurrentCol = 0;
  int FCurrentRow = 0;
  TKGridSelection FSelection;
  TKTableButtonState FButtonState;
  // The names the last check of names passed, row by row with the rows' stamps, and the
  // grid's counts then: while the rows stand where they stood, a check reads only the names
  // of rows changed since; after rows were only deleted, it reads none.
  struct TKCheckedNames
  {
    bool Valid = false;
    int Column = 0;
    quint64 RowsLayout = 0;
    quint64 ChangeCount = 0;
    std::vector<QString> Names;
    std::vector<quint64> Stamps;
  };
  TKCheckedNames FCheckedNames;
  std::vector<TKClampedCell> FPasteClamped;
};
