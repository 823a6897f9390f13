/*
 * Holds the rules of an editable table apart from its widgets: cells live in a grid model, and a
 * host, if there is one, does the selecting, measuring and button drawing. Columns are set up
 * first; typed text then enters through EndCellEdit and pasted text through SetCellText, and both
 * limit a value to its column's range before rewriting it in the column's format. StoreGrid
 * finally validates order and names. Refusals leave as EKTableError. Selections and clipboard
 * areas count visible columns while the grid counts data columns, so the conversions between the
 * two must not be skipped.
 */
#include "KnTableController.h"

#include "KnList.h"
#include "KnMessageDlg.h"
#include "KnNumUtils.h"
#include "KnFormatSettings.h"
#include "KnParameters.h"
#include "KnStrings.h"
#include "KnUtils.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <cmath>

namespace
{

const TSL SCannotDeleteRow = {{"Kan rij %1 niet verwijderen", "Cannot delete row %1", "Zeile %1 kann nicht gelöscht werden",
                               "Impossible de supprimer la ligne %1", "Cannot delete row %1"}};
// %1 is the cell as CellName gives it.
const TSL SNotStrictlyIncreasing = {{"Waarde niet strikt stijgend: %1.", "Value not strictly increasing: %1.",
                                     "Wert nicht streng steigend: %1.", "Valeur non strictement croissante : %1.",
                                     "Value not strictly increasing: %1."}};
const TSL SNotStrictlyDecreasing = {{"Waarde niet strikt dalend: %1.", "Value not strictly decreasing: %1.",
                                     "Wert nicht streng fallend: %1.", "Valeur non strictement décroissante : %1.",
                                     "Value not strictly decreasing: %1."}};
const TSL SNotIncreasing = {{"Waarde niet stijgend: %1.", "Value not increasing: %1.", "Wert nicht steigend: %1.",
                             "Valeur non croissante : %1.", "Value not increasing: %1."}};
const TSL SNotDecreasing = {{"Waarde niet dalend: %1.", "Value not decreasing: %1.", "Wert nicht fallend: %1.",
                             "Valeur non décroissante : %1.", "Value not decreasing: %1."}};
// %1 the name column's caption, %2 the row.
const TSL SNameEmpty = {{"%1 mag niet leeg zijn in rij %2.", "%1 may not be empty in row %2.",
                         "%1 darf nicht leer sein in Zeile %2.", "%1 ne peut pas être vide à la ligne %2.",
                         "%1 may not be empty in row %2."}};
// %1 the name, %2 and %3 the rows that hold it.
const TSL SNameNotUnique = {
  {"Naam moet uniek zijn. Wijzig de naam \"%1\" in rij %2 of %3.",
   "Name must be unique. Change the name \"%1\" in row %2 or %3.",
   "Name muss eindeutig sein. Ändern Sie den Namen \"%1\" in Zeile %2 oder %3.",
   "Le nom doit être unique. Modifiez le nom « %1 » à la ligne %2 ou %3.",
   "Name must be unique. Change the name \"%1\" in row %2 or %3."}};
// A cell: %1 the column's caption, %2 the name of the row's material (or the row number).
const TSL SCellOfName = {{"%1 van \"%2\"", "%1 of \"%2\"", "%1 von \"%2\"", "%1 de « %2 »", "%1 of \"%2\""}};
const TSL SCellInRow = {{"%1 in rij %2", "%1 in row %2", "%1 in Zeile %2", "%1 à la ligne %2", "%1 in row %2"}};
const TSL SColumnNumber = {{"kolom %1", "column %1", "Spalte %1", "colonne %1", "column %1"}};
// %1 the cell, %2 the text typed, %3 the value stored, %4 and %5 the column's range.
const TSL SValueClamped = {
  {"%2 ligt buiten het bereik van %1 (%4 tot %5): %3 is opgeslagen.",
   "%2 lies outside the range of %1 (%4 to %5): %3 was stored.",
   "%2 liegt außerhalb des Bereichs von %1 (%4 bis %5): %3 wurde gespeichert.",
   "%2 est hors de la plage de %1 (%4 à %5) : %3 a été enregistré.",
   "%2 lies outside the range of %1 (%4 to %5): %3 was stored."}};
const TSL SPasteClamped = {{"Waarden buiten het bereik van hun kolom zijn vervangen:",
                            "Values outside the range of their column were replaced:",
                            "Werte außerhalb des Bereichs ihrer Spalte wurden ersetzt:",
                            "Des valeurs hors de la plage de leur colonne ont été remplacées :",
                            "Values outside the range of their column were replaced:"}};
// %1 the cell, %2 the text pasted, %3 the value stored.
const TSL SPasteClampedCell = {{"%1: %2 werd %3", "%1: %2 became %3", "%1: %2 wurde %3", "%1 : %2 devenu %3",
                                "%1: %2 became %3"}};
const TSL SAndMore = {{"en nog %1", "and %1 more", "und %1 weitere", "et %1 de plus", "and %1 more"}};
// A paste lists this many replaced cells by name.
constexpr int ClampedCellsListed = 10;

// The one message for a cell text that is no number (always English), naming the cell.
EKTableError NotAFloatError(const QString& text, const QString& cell)
{
  // Both texts go into one arg call, which replaces them in a single pass. With two calls, a typed
  // "%2" would itself be taken for a place to fill.
  return EKTableError(QStringLiteral("\"%1\" is not a floating point value for %2.").arg(text, cell));
}

// A number a cell holds already: it came through an edit or a paste, or the program wrote it
// in the column's form, which falls back to an exponent for a value too long for its digits.
bool ReadHeldNumber(const QString& text, double& value)
{
  // The true admits an exponent whatever the column's kind, while ReadColumnNumber asks the
  // column.
  return ReadNumberText(text, DecimalSeparator(), true, value) == TKNumberReading::Number;
}

int ClampDigits(int digits)
{
  // Keeps the decimals within 0 to 18: -1 becomes 0 and 25 becomes 18.
  return std::clamp(digits, 0, 18);
}

int ClampPrecision(int precision)
{
  // Starts at 1, not 0, since an exponent form needs at least one significant digit.
  return std::clamp(precision, 1, 18);
}

void SetCheckFlags(TKGridColumn& column, bool mayBeEmpty, bool decreasing, bool monotone, bool strict)
{
  column.MayBeEmpty = mayBeEmpty;
  column.Decreasing = decreasing;
  column.Monotone = monotone;
  column.Strict = strict;
}

// Clears the paste mark and renumbers the rows on every path out of a paste.
class TKPasteScope
{
public:
  TKPasteScope(bool& pasting, TKTableController& table) : FPasting(pasting), FTable(table) { FPasting = true; }
  ~TKPasteScope()
  {
    // The mark must be cleared first, because NumberRows writes no numbers while a paste is
    // running.
    FPasting = false;
    FTable.NumberRows();
  }
  TKPasteScope(const TKPasteScope&) = delete;
  TKPasteScope& operator=(const TKPasteScope&) = delete;

private:
  bool& FPasting;
  TKTableController& FTable;
};

} // namespace

// Builds the pattern for a mask name and decimal separator. Every part is optional, so unfinished
// input such as "-" or an empty text matches too; a match does not yet make a number. With a
// point, the float mask gives [+-]?[0-9]*(\.[0-9]*)?. An unknown mask name gives an empty pattern.
QString TableMaskPattern(const QString& maskName, QChar decimalSeparator)
{
  // An unescaped point would stand for any character in the pattern.
  const QString separator = QRegularExpression::escape(QString(decimalSeparator));
  const QString sign = QStringLiteral("[+-]?");
  const QString digits = QStringLiteral("[0-9]*");
  if (maskName == IntMaskName)
    return sign + digits;
  if (maskName == FloatMaskName)
    return sign + digits + QStringLiteral("(") + separator + digits + QStringLiteral(")?");
  if (maskName == ExpoMaskName)
    return sign + digits + QStringLiteral("(") + separator + digits + QStringLiteral(")?([eE][+-]?") + digits +
           QStringLiteral(")?");
  return QString();
}

bool ReadColumnNumber(const TKGridColumn& column, const QString& text, double& value)
{
  // Cells hold what the user typed or pasted, read one way for the whole program; an integer
  // column takes a whole number only (so "3.0" is 3, "3.5" no integer).
  double read = 0.0;
  // Reading goes into a local variable, so the caller's value stays as it was when the text is
  // refused.
  if (ReadNumberText(text, DecimalSeparator(), column.IsExponent(), read) != TKNumberReading::Number)
    return false;
  if (column.IsInteger())
  {
    // Comparing the rounded number with the one read refuses a fraction: 3.5 differs from
    // whichever whole number it rounds to.
    int whole = 0;
    if (!TryRoundToInt(read, whole) || double(whole) != read)
      return false;
  }
  value = read;
  return true;
}

// --- Host defaults ---------------------------------------------------------------------------

TKTableHost::~TKTableHost() = default;
// The defaults let the controller work without a window: calls do nothing, measures are 0 and the
// grid counts as enabled.
void TKTableHost::SelectCell(int, int) {}
void TKTableHost::FocusGrid() {}
void TKTableHost::Beep() {}
bool TKTableHost::GridEnabled() const { return true; }
int TKTableHost::TextWidth(const QString&) const { return 0; }
int TKTableHost::TextHeight() const { return 0; }
int TKTableHost::CellPadding() const { return 0; }
void TKTableHost::AdjustFormWidth() {}
void TKTableHost::AdjustFormHeight() {}
void TKTableHost::StretchColumn() {}
void TKTableHost::ArrangeMainPanel() {}
void TKTableHost::ApplyButtonState(const TKTableButtonState&) {}
void TKTableHost::ColumnsChanged() {}

// --- Controller ------------------------------------------------------------------------------

TKTableController::TKTableController()
{
  // Renumbers the rows whenever the grid reports another row count, so methods that insert or
  // delete rows need not do it themselves.
  QObject::connect(&FGrid, &TKGridModel::RowCountChanged, &FGrid, [this] { NumberRows(); });
}

TKTableController::~TKTableController()
{
  // The lambda holds this controller's pointer. It is disconnected before the members are
  // destroyed, so that no late signal of the grid can reach it.
  QObject::disconnect(&FGrid, nullptr, nullptr, nullptr);
}

TKTableHost& TKTableController::Host() const
{
  // One idle host is shared by the controllers that have none, so callers can use the result
  // without a null test.
  static TKTableHost headless;
  return FHost ? *FHost : headless;
}

void TKTableController::SetMaxRows(int value)
{
  FMaxRows = value;
  UpdateButtons();
}

void TKTableController::SetMinRows(int value)
{
  FMinRows = value;
  UpdateButtons();
}

void TKTableController::SetCurrentCell(int col, int row)
{
  // Notes the position without telling the host; SelectCell does both. Methods use this one where
  // the position is out of the grid or the selection follows separately.
  FCurrentCol = col;
  FCurrentRow = row;
}

void TKTableController::SelectCell(int col, int row)
{
  SetCurrentCell(col, row);
  Host().SelectCell(col, row);
}

// --- Column set-up ---------------------------------------------------------------------------

void TKTableController::CheckColumnIndex(int col) const
{
  // The lookup is made for its own sake and its result dropped, so a bad index shows up before any
  // setting is read or written.
  FGrid.Column(col);
}

void TKTableController::SetNumericColumn(int col, const QString& mask, int precision, bool mayBeEmpty, bool decreasing,
                                         bool monotone, bool strict, double max, double min, int digits)
{
  // Shared by the float, exponent and integer set-ups, which differ in mask and decimals. The
  // maximum length is that of the mask, not of the parameter.
  TKGridColumn& column = FGrid.Column(col);
  column.MaskName = mask;
  column.MaxLength = TableMaskMaxLength;
  column.Precision = precision;
  SetCheckFlags(column, mayBeEmpty, decreasing, monotone, strict);
  column.Max = max;
  column.Min = min;
  column.Digits = digits;
  Host().ColumnsChanged();
}

void TKTableController::SetFloatColumn(int col, int precision, bool mayBeEmpty, bool decreasing, bool monotone,
                                       bool strict, double max, double min, int digits)
{
  SetNumericColumn(col, FloatMaskName, precision, mayBeEmpty, decreasing, monotone, strict, max, min, digits);
}

void TKTableController::SetExpoColumn(int col, int precision, bool mayBeEmpty, bool decreasing, bool monotone,
                                      bool strict, double max, double min, int digits)
{
  SetNumericColumn(col, ExpoMaskName, precision, mayBeEmpty, decreasing, monotone, strict, max, min, digits);
}

void TKTableController::SetIntColumn(int col, int precision, bool mayBeEmpty, bool decreasing, bool monotone,
                                     bool strict, double max, double min)
{
  SetNumericColumn(col, IntMaskName, precision, mayBeEmpty, decreasing, monotone, strict, max, min, 0);
}

void TKTableController::SetTextColumn(int col, int maxLength, bool mayBeEmpty, bool decreasing, bool monotone,
                                      bool strict)
{
  TKGridColumn& column = FGrid.Column(col);
  // An empty mask name is what makes this a text column, so a column that was numeric before loses
  // its mask here. Range and decimals stay as they were.
  column.MaskName.clear();
  column.ButtonType = TKButtonType::Default;
  column.MaxLength = maxLength;
  SetCheckFlags(column, mayBeEmpty, decreasing, monotone, strict);
  Host().ColumnsChanged();
}

void TKTableController::SetupColumnFromParameter(int col, const TKParameters& parameters, bool mayBeEmpty,
                                                 bool decreasing, bool monotone, bool strict, const QString& name)
{
  CheckColumnIndex(col);
  // The parameter's width becomes the precision of a numeric column but the maximum length of a
  // text column.
  switch (parameters.GetKind(name))
  {
  case ParameterKindInteger:
    SetIntColumn(col, parameters.GetWidth(name), mayBeEmpty, decreasing, monotone, strict, parameters.GetMaxInt(name),
                 parameters.GetMinInt(name));
    break;
  case ParameterKindFixed:
  case ParameterKindGeneral:
    SetFloatColumn(col, parameters.GetWidth(name), mayBeEmpty, decreasing, monotone, strict,
                   parameters.GetMaxFloat(name), parameters.GetMinFloat(name), parameters.GetDecimals(name));
    break;
  case ParameterKindExponent:
    SetExpoColumn(col, parameters.GetWidth(name), mayBeEmpty, decreasing, monotone, strict,
                  parameters.GetMaxFloat(name), parameters.GetMinFloat(name), parameters.GetDecimals(name));
    break;
  case ParameterKindString:
    SetTextColumn(col, parameters.GetWidth(name), mayBeEmpty, decreasing, monotone, strict);
    break;
  default:
    break; // check boxes and lists are made by the descendant
  }
  // Sets the flags again for the kinds without a branch above, which would otherwise keep their
  // old checks.
  SetCheckFlags(FGrid.Column(col), mayBeEmpty, decreasing, monotone, strict);
}

void TKTableController::SetColumnMonotone(int col, bool value)
{
  FGrid.Column(col).Monotone = value;
}

void TKTableController::SetColumnStrictlyMonotone(int col, bool value)
{
  FGrid.Column(col).Strict = value;
}

void TKTableController::SetColumnDecreasing(int col, bool value)
{
  FGrid.Column(col).Decreasing = value;
}

// --- Overridable operations ------------------------------------------------------------------

void TKTableController::CopyArea(const TKGridRect& area, bool withHeaders)
{
  TKTransferGrid transfer;
  // The area is given in visible columns, so the callbacks convert to data columns where they need
  // one. Hidden columns are thereby left out of the copy.
  transfer.StartRow = area.Top;
  transfer.EndRow = area.Bottom;
  transfer.StartCol = area.Left;
  transfer.EndCol = area.Right;
  transfer.UseArea = true;
  transfer.IncludeHeaders = withHeaders;
  transfer.OnGetHeader = [this](TKTransferGrid&, int col, QString& text) { text = GetHeaderText(col); };
  transfer.OnGetCell = [this](TKTransferGrid&, int row, int col, QString& text) { text = GetCellText(row, col); };
  transfer.OnGetColFlags = [this](TKTransferGrid&, int col, uint8_t& flags) {
    const int dataCol = VisibleColToDataCol(col);
    flags = (dataCol > 0 && FGrid.Column(dataCol).ReadOnly) ? TransferGridColReadOnly : 0;
  };
  transfer.CopyToClipboard();
}

void TKTableController::AdjustFormWidth()
{
  Host().AdjustFormWidth();
}

void TKTableController::AdjustFormHeight()
{
  Host().AdjustFormHeight();
}

void TKTableController::StretchColumn()
{
  Host().StretchColumn();
}

void TKTableController::CopyRowCells(int fromRow, int toRow)
{
  // Starts at the first data column, so the row number is not copied along.
  for (int col = FirstDataCol(); col <= FGrid.Cols(); ++col)
  {
    const TKGridCell& from = std::as_const(FGrid).Cell(col, fromRow);
    FGrid.SetCellText(col, toRow, from.Text);
    FGrid.SetCellChecked(col, toRow, from.Checked);
  }
}

void TKTableController::AddRow()
{
  // Only a data row is copied; without one (or on the placeholder row) the new row is empty.
  const int source = (FCurrentRow >= 1 && FCurrentRow <= FGrid.Rows()) ? FCurrentRow : 0;
  // The source row was noted before this call, because SelectCell below makes the new row the
  // current one.
  FGrid.InsertRows(FGrid.Rows() + 1, 1);
  const int newRow = FGrid.Rows();
  SelectCell(FCurrentCol > 0 ? FCurrentCol : FirstDataCol(), newRow);
  Host().FocusGrid();
  if (source > 0)
    CopyRowCells(source, newRow);
  // Holds only when the table was empty before, so descendants can fill a first row while later
  // rows are copies of the current one.
  if (newRow == 1 && FGrid.Rows() == 1)
    InitNewRow();
  SelectCurrentCell();
}

void TKTableController::ShiftRowsDown(int row)
{
  if (FCurrentRow <= 0)
    return;
  FGrid.InsertRows(FGrid.Rows() + 1, 1);
  SetCurrentCell(FCurrentCol, row);
  // Runs from the bottom up, so that each row is copied before it is overwritten. With three rows
  // and row 2 current, row 3 goes to 4 and row 2 to 3; row 2 keeps its cells, so the inserted row
  // starts as a copy. On the placeholder row below the last one nothing is copied and an empty row
  // is added.
  for (int r = FGrid.Rows(); r >= row + 1; --r)
    CopyRowCells(r - 1, r);
  SelectCurrentCell();
}

void TKTableController::InsertRow()
{
  ShiftRowsDown(FCurrentRow);
  Host().FocusGrid();
}

std::vector<int> TKTableController::RowsToDelete(bool& fromSelection) const
{
  // Selected rows outside the grid, such as the placeholder, are dropped, and the rest is sorted
  // without duplicates. With nothing left, the current row is taken. The sorted order matters to
  // DeleteRows, which works through the list backwards.
  std::vector<int> rows;
  for (int row : FSelection.Rows)
    if (row >= 1 && row <= FGrid.Rows())
      rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  fromSelection = !rows.empty();
  if (rows.empty() && FCurrentRow >= 1 && FCurrentRow <= FGrid.Rows())
    rows.push_back(FCurrentRow);
  return rows;
}

void TKTableController::DeleteRows()
{
  bool fromSelection = false;
  const std::vector<int> rows = RowsToDelete(fromSelection);
  if (rows.empty())
    return;
  // Every row is asked before any goes: a refusal deletes nothing.
  for (int row : rows)
    if (!CanDeleteRow(row))
      throw EKTableError(DeleteVetoText);
  BeforeDeleteRows(rows);
  // Deleting from the highest row down keeps the remaining numbers valid: with rows 2 and 4,
  // deleting 2 first would turn row 4 into row 3.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    FGrid.DeleteRow(*it);
  FSelection.Rows.clear();
  AfterDeleteRows(rows);
  // The current row keeps its number if it still exists, else it becomes the last row. An emptied
  // table gets row 0 and no selection.
  const int current = std::min(FCurrentRow, FGrid.Rows());
  if (current > 0)
    SelectCell(FCurrentCol, current);
  else
    SetCurrentCell(FCurrentCol, 0);
}

void TKTableController::BeforeDeleteRows(const std::vector<int>&) {}
void TKTableController::AfterDeleteRows(const std::vector<int>&) {}
void TKTableController::EmptyHook1() {}
void TKTableController::EmptyHook2() {}

void TKTableController::ArrangeMainPanel()
{
  Host().ArrangeMainPanel();
}

void TKTableController::NumberRows()
{
  // The label column is set even when the numbering itself is put off, as during a paste, whose
  // scope numbers the rows at its end.
  FGrid.SetLabelColumn(ShowRowNumbers ? 1 : 0);
  if (!ShowRowNumbers || FPasting || FGrid.Cols() < 1)
    return;
  // A number is written only where it differs, so rows already numbered rightly are not touched.
  for (int row = 1; row <= FGrid.Rows(); ++row)
    if (FGrid.CellText(1, row) != QString::number(row))
      FGrid.SetCellText(1, row, QString::number(row));
}

void TKTableController::SetupRowNumberColumn()
{
  if (!ShowRowNumbers)
    return;
  TKGridColumn& column = FGrid.Column(1);
  // Read-only also matters beyond typing: the transfer gets a flag for such a column, and
  // ClearArea passes it by.
  column.ReadOnly = true;
  column.Width = 33;
  column.Raised = true;
  Host().ColumnsChanged();
}

bool TKTableController::ColumnMustBeFilled(int col) const
{
  const TKGridColumn& column = FGrid.Column(col);
  return !column.Hidden && !column.MayBeEmpty;
}

QString TKTableController::GetHeaderText(int col) const
{
  const int dataCol = VisibleColToDataCol(col);
  return dataCol > 0 ? FGrid.Column(dataCol).Heading : QString();
}

QString TKTableController::GetCellText(int row, int col) const
{
  const int dataCol = VisibleColToDataCol(col);
  if (dataCol <= 0 || !FGrid.IsCell(dataCol, row))
    return QString();
  const TKGridColumn& column = FGrid.Column(dataCol);
  // A check box travels as its column's value, so that a paste can check it again.
  if (column.IsCheckBox())
    return FGrid.CellChecked(dataCol, row) ? column.CheckedValue : column.UncheckedValue;
  return FGrid.CellText(dataCol, row);
}

void TKTableController::SetCellText(int row, int col, const QString& text)
{
  // The column counts visible columns, like the area of a copy. A column beyond the last visible
  // one gives -1 and its text is dropped.
  const int dataCol = VisibleColToDataCol(col);
  if (dataCol <= 0)
    return;
  if (row > FGrid.Rows())
  {
    // The table grows to the row asked for but not beyond FMaxRows. With 3 rows and a maximum of
    // 5, a text for row 7 adds rows 4 and 5, and the cell test below then drops the text.
    const int target = std::min(FMaxRows, row);
    while (FGrid.Rows() < target)
    {
      FGrid.InsertRows(FGrid.Rows() + 1, 1);
      SetCurrentCell(FCurrentCol > 0 ? FCurrentCol : dataCol, FGrid.Rows());
      SelectCurrentCell();
    }
  }
  if (!FGrid.IsCell(dataCol, row))
    return;
  const TKGridColumn& column = FGrid.Column(dataCol);
  if (column.IsCheckBox())
  {
    int number = 0;
    // Checked are the column's own checked value, "True" in either case and a whole number other
    // than 0; other texts, an empty one included, uncheck the box.
    const QString trimmed = TrimText(text);
    const bool checked = SameTextAscii(trimmed, column.CheckedValue) || SameTextAscii(trimmed, QStringLiteral("True")) ||
                         (TryStrToInt(trimmed, number) && number != 0);
    FGrid.SetCellChecked(dataCol, row, checked);
    return;
  }
  FGrid.SetCellText(dataCol, row, text);
  if (column.IsCombo())
  {
    // A text that is not in the list is replaced by the first entry, so the cell holds a choice
    // its list offers. An empty list leaves the text as it came.
    const TKComboList& list = FGrid.ComboListOf(dataCol, row);
    if (GetComboItemIndex(dataCol, row) < 0 && !list.Captions.isEmpty())
      FGrid.SetCellText(dataCol, row, list.Captions.first());
  }
  // A text that is no number raises: PasteAt puts every cell back.
  if (column.IsClamped())
  {
    // The pasted text is kept before limiting overwrites it, because the report names both the old
    // and the new value.
    const QString pasted = FGrid.CellText(dataCol, row);
    if (ClampCell(dataCol, row) && FPasting)
      FPasteClamped.push_back({dataCol, row, TrimText(pasted), FGrid.CellText(dataCol, row)});
  }
  ReformatCell(dataCol, row);
}

void TKTableController::CheckNames()
{
  // Names are checked only in tables that have a name column; another setting ends the check here.
  if (NameColumn < 1 || NameColumn > FGrid.Cols())
    return;
  const int rows = FGrid.Rows();
  TKCheckedNames& checked = FCheckedNames;
  // First shortcut, for a changed row layout. If rows with stamps 5, 6 and 7 passed and the middle
  // one went, the stamps 5 and 7 are still found in order. A part of a set of unique names is
  // itself unique, so nothing need be compared.
  if (checked.Valid && checked.Column == NameColumn && checked.RowsLayout != FGrid.RowsLayout())
  {
    // Rows deleted since, and none new or changed: the names are some of those that passed,
    // found in the same order.
    std::vector<QString> names;
    std::vector<quint64> stamps;
    names.reserve(size_t(rows));
    stamps.reserve(size_t(rows));
    size_t next = 0;
    for (int row = 1; row <= rows; ++row)
    {
      const quint64 stamp = FGrid.RowStamp(row);
      // A stamp later than the last check marks a new or changed row; its name is unknown, so the
      // shortcut is given up.
      if (stamp > checked.ChangeCount)
        break;
      // The search goes forward only, so rows in another order run out of stamps and lead to the
      // full check.
      while (next < checked.Stamps.size() && checked.Stamps[next] != stamp)
        ++next;
      if (next == checked.Stamps.size())
        break;
      names.push_back(checked.Names[next]);
      stamps.push_back(stamp);
      ++next;
    }
    if (names.size() == size_t(rows))
    {
      checked.Names = std::move(names);
      checked.Stamps = std::move(stamps);
      checked.RowsLayout = FGrid.RowsLayout();
      checked.ChangeCount = FGrid.ChangeCount();
      return;
    }
  }
  if (checked.Valid && checked.Column == NameColumn && checked.RowsLayout == FGrid.RowsLayout() &&
      checked.Names.size() == size_t(rows))
  {
    // The names passed before: only a row changed since can hold another one.
    bool same = true;
    // Second shortcut, for an unchanged layout: rows with an old stamp are skipped and changed
    // ones compared by exact text. Editing another cell of a row therefore costs one comparison,
    // while a changed capital in a name already asks for the full check.
    if (checked.ChangeCount != FGrid.ChangeCount())
      for (int row = 1; same && row <= rows; ++row)
      {
        const quint64 stamp = FGrid.RowStamp(row);
        if (stamp <= checked.ChangeCount)
          continue;
        same = FGrid.CellText(NameColumn, row) == checked.Names[size_t(row - 1)];
        // A failed comparison makes the full check below note every row again.
        checked.Stamps[size_t(row - 1)] = stamp;
      }
    if (same)
    {
      checked.ChangeCount = FGrid.ChangeCount();
      return;
    }
  }
  // Stays false if one of the checks below throws, so a failed table is checked in full the next
  // time.
  checked.Valid = false;
  for (int row = 1; row <= rows; ++row)
  {
    if (TrimText(FGrid.CellText(NameColumn, row)).isEmpty())
    {
      SelectCell(NameColumn, row);
      Host().FocusGrid();
      throw EKTableError(LangText(SNameEmpty).arg(ColumnCaption(NameColumn)).arg(row));
    }
  }
  // The first row whose name came before, with the first row that had it.
  QHash<QString, int> firstRowOf;
  firstRowOf.reserve(rows);
  for (int i = 1; i <= rows; ++i)
  {
    // Names are compared trimmed and without regard to ASCII case: with "Sand", "Clay" and "sand "
    // the error names rows 1 and 3.
    const QString key = UpperCaseAscii(TrimText(FGrid.CellText(NameColumn, i)));
    const auto found = firstRowOf.constFind(key);
    if (found != firstRowOf.constEnd())
      throw EKTableError(
        LangText(SNameNotUnique).arg(TrimText(FGrid.CellText(NameColumn, i))).arg(found.value()).arg(i));
    firstRowOf.insert(key, i);
  }
  // Reached when the names have passed. Texts, stamps, layout and change count are noted together,
  // since the shortcuts above rely on their belonging to the same state.
  checked.Names.resize(size_t(rows));
  checked.Stamps.resize(size_t(rows));
  for (int row = 1; row <= rows; ++row)
  {
    checked.Names[size_t(row - 1)] = FGrid.CellText(NameColumn, row);
    checked.Stamps[size_t(row - 1)] = FGrid.RowStamp(row);
  }
  checked.Column = NameColumn;
  checked.RowsLayout = FGrid.RowsLayout();
  checked.ChangeCount = FGrid.ChangeCount();
  checked.Valid = true;
}

void TKTableController::SelectCurrentCell()
{
  if (FCurrentCol > 0 && FCurrentRow > 0)
    Host().SelectCell(FCurrentCol, FCurrentRow);
}

void TKTableController::InitNewRow() {}

void TKTableController::PasteAt(int col, int row)
{
  // Declared first, so that the mark is cleared and the rows are renumbered on return as well as
  // on an exception.
  const TKPasteScope scope(FPasting, *this);
  TKTransferGrid transfer;
  transfer.StartRow = row;
  transfer.EndRow = row;
  transfer.StartCol = col;
  transfer.EndCol = col;
  transfer.UseArea = true;
  transfer.OnSetCell = [this](TKTransferGrid&, int r, int c, const QString& text) { SetCellText(r, c, text); };
  transfer.OnGetColFlags = [this](TKTransferGrid&, int c, uint8_t& flags) {
    const int dataCol = VisibleColToDataCol(c);
    flags = (dataCol > 0 && FGrid.Column(dataCol).ReadOnly) ? TransferGridColReadOnly : 0;
  };
  // A paste is refused whole: a text that no cell takes leaves the table as it was.
  const TKGridModel::TSnapshot before = FGrid.TakeSnapshot();
  const int currentCol = FCurrentCol;
  const int currentRow = FCurrentRow;
  FPasteClamped.clear();
  try
  {
    // The transfer calls SetCellText for the cells, which may add rows, replace values or throw.
    // The catch below then restores the cells as well as the current cell.
    transfer.PasteFromClipboard(FSkipFirstField);
  }
  catch (...)
  {
    FPasteClamped.clear();
    FGrid.RestoreSnapshot(before);
    if (currentCol > 0 && currentRow > 0)
      SelectCell(currentCol, currentRow);
    else
      SetCurrentCell(currentCol, currentRow);
    // Passed on after the restore, so that the caller can still tell the user what was wrong.
    throw;
  }
  ReportPasteClamped();
}

void TKTableController::Paste()
{
  // A selected area gives its upper left corner as the target; without one the current cell is
  // used, converted to a visible column.
  const TKGridRect area = GetSelectedArea();
  int col = 0;
  int row = 0;
  if (!area.IsEmpty())
  {
    col = std::min(area.Left, area.Right);
    row = std::min(area.Top, area.Bottom);
  }
  else
  {
    col = DataColToVisibleCol(FCurrentCol);
    row = FCurrentRow;
  }
  FSkipFirstField = false;
  if (ShowRowNumbers)
  {
    // The row numbers are no data: a paste there fills from the first data column and
    // drops the numbers the text brings along.
    if (col == 1)
      FSkipFirstField = true;
    col = std::max(col, 2);
  }
  else
    col = std::max(col, 1);
  // A current row of 0, as in an empty table, pastes into row 1, and SetCellText adds the rows
  // needed.
  row = std::max(row, 1);
  PasteAt(col, row);
}

bool TKTableController::CanDeleteRow(int row)
{
  // The text is prepared although this version allows the deletion: an override can call it and
  // return false, and DeleteRows then throws with this text.
  DeleteVetoText = LangText(SCannotDeleteRow).arg(row);
  return true;
}

int TKTableController::GetMaxIntInColumn(int col) const
{
  // Starts at 1, so an empty column, or one without a whole number above 1, gives 1. Cells that
  // are no whole number are passed over.
  int result = 1;
  for (int row = 1; row <= FGrid.Rows(); ++row)
  {
    int value = 0;
    if (TryStrToInt(FGrid.CellText(col, row), value))
      result = std::max(result, value);
  }
  return result;
}

void TKTableController::UpdateButtons()
{
  const bool enabled = Host().GridEnabled();
  const int rows = FGrid.Rows();
  // At the end means the last row, the placeholder just below it or an empty table without a
  // current row. With 3 rows these are rows 3 and 4; adding and inserting are offered only there.
  const bool atEnd = FCurrentRow == rows || FCurrentRow == rows + 1 || (rows == 0 && FCurrentRow == 0);
  const bool ready = enabled && atEnd;
  TKTableButtonState state;
  state.AddRow = ready && rows < FMaxRows;
  state.InsertRow = ready && rows > 0 && rows < FMaxRows;
  int selected = 0;
  for (int row : FSelection.Rows)
    if (row >= 1 && row <= rows)
      ++selected;
  // The rows left must not fall below the minimum. With 5 rows and a minimum of 3, two selected
  // rows may go but three may not; without a selection one row goes, so there must be more than
  // the minimum.
  state.DeleteRow = enabled && (selected > 0 ? rows - selected >= FMinRows : rows > FMinRows);
  const bool area = !GetSelectedArea().IsEmpty();
  state.Cut = area;
  state.Copy = area;
  state.CopyWithHeaders = area;
  state.Paste = enabled;
  state.AppendRow = rows < FMaxRows;
  // Equal limits fix the number of rows, so the row buttons are not shown. A negative minimum does
  // not count as such a limit.
  state.RowButtonsVisible = !(FMaxRows == FMinRows && FMinRows >= 0);
  FGrid.SetAppendRow(state.AppendRow);
  // At the maximum the placeholder row disappears, so a current row on it moves up to the last
  // real row.
  if (!state.AppendRow && FCurrentRow > rows)
    SetCurrentCell(FCurrentCol, rows);
  FButtonState = state;
  Host().ApplyButtonState(state);
}

void TKTableController::StoreGrid()
{
  ValidateTable();
}

// --- Operations ------------------------------------------------------------------------------

void TKTableController::ValidateTable()
{
  // The order of the values is checked before the names. Either check throws at its first finding,
  // so a table with both faults reports the value.
  CheckMonotonic();
  CheckNames();
}

void TKTableController::CheckMonotonic()
{
  const int rows = FGrid.Rows();
  // A single row has nothing to compare with, so its cells are not read here either.
  if (rows < 2)
    return;
  for (int col = FirstDataCol(); col <= FGrid.Cols(); ++col)
  {
    const TKGridColumn& column = FGrid.Column(col);
    if (column.Hidden || !(column.Monotone || column.Strict))
      continue;
    // A text that is no number is named, not read as 0: the check would be meaningless.
    auto valueAt = [&](int row) {
      const QString text = FGrid.CellText(col, row);
      double value = 0.0;
      // A blank cell counts as 0: in an increasing column, 1, 2 and a blank fail at row 3. A text
      // that is no number ends the check with the cell selected.
      if (!TrimText(text).isEmpty() && !ReadHeldNumber(text, value))
      {
        SelectCell(col, row);
        throw NotAFloatError(text, CellName(col, row));
      }
      return value;
    };
    double prev = valueAt(1);
    for (int row = 2; row <= rows; ++row)
    {
      const double cur = valueAt(row);
      const TSL* failure = nullptr;
      // Strict takes precedence over monotone. The values 0, 1, 1 fail at row 3 in a strict column
      // but pass in a monotone one.
      if (column.Strict)
      {
        if (!column.Decreasing && prev >= cur)
          failure = &SNotStrictlyIncreasing;
        else if (column.Decreasing && prev <= cur)
          failure = &SNotStrictlyDecreasing;
      }
      else if (!column.Decreasing && prev > cur)
        failure = &SNotIncreasing;
      else if (column.Decreasing && prev < cur)
        failure = &SNotDecreasing;
      if (failure)
      {
        SelectCell(col, row);
        throw EKTableError(LangText(*failure).arg(CellName(col, row)));
      }
      prev = cur;
    }
  }
}

int TKTableController::HeadingHeightForLines(int lines) const
{
  // Screen and form share the logical resolution here, so the scale factor is 1.
  return lines * Host().TextHeight() + 8;
}

QString TKTableController::FormatColumnValue(int col, double value) const
{
  // An exponent column uses its own precision; the others are written with 18 digits of precision
  // and the column's decimals, so a long value is not rounded to the column's width.
  const TKGridColumn& column = FGrid.Column(col);
  if (column.IsExponent())
    return FloatToStrF(TKFloatFormat::Exponent, ClampPrecision(column.Precision), ClampDigits(column.Digits), value,
                       DecimalSeparator());
  return FloatToStrF(TKFloatFormat::Fixed, 18, ClampDigits(column.Digits), value, DecimalSeparator());
}

void TKTableController::FitColumnWidthToRange(int col)
{
  TKGridColumn& column = FGrid.Column(col);
  int width = 0;
  QString heading = column.Heading;
  // The three line break forms are reduced to one before splitting, so each heading line is
  // measured by itself.
  heading.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  heading.replace(u'\n', u'\r');
  for (const QString& line : heading.split(u'\r'))
    width = std::max(width, Host().TextWidth(line));
  // Only numeric cells have a range to show.
  if (column.IsInteger())
    width = std::max(width, Host().TextWidth(FormatIntegerValue(column.Max)));
  else if (column.IsFloat() || column.IsExponent())
    width = std::max(width, Host().TextWidth(FormatColumnValue(col, column.Max)));
  // Cell padding counts on both sides, with 2 pixels more. The width is set anew, so a column can
  // also become narrower here, unlike in the two methods below.
  column.Width = width + 2 * Host().CellPadding() + 2;
  Host().ColumnsChanged();
}

void TKTableController::FitColumnWidthToCells(int col)
{
  TKGridColumn& column = FGrid.Column(col);
  // Begins with the present width, so the column can grow but not shrink. The two blanks leave
  // some room behind the text.
  int width = column.Width;
  for (int row = 1; row <= FGrid.Rows(); ++row)
    width = std::max(width, Host().TextWidth(FGrid.CellText(col, row) + QStringLiteral("  ")));
  column.Width = width;
  Host().ColumnsChanged();
}

void TKTableController::FitColumnWidthToLength(int col)
{
  TKGridColumn& column = FGrid.Column(col);
  if (column.MaxLength <= 0)
    return;
  // Measured with the broad letter M, so that a text of full length usually fits. Without a
  // maximum length there is nothing to measure and the width stays.
  const int width = Host().TextWidth(QString(column.MaxLength, u'M') + QStringLiteral("  "));
  if (width <= column.Width)
    return;
  column.Width = width;
  Host().ColumnsChanged();
}

void TKTableController::MakeNameUnique(int col, int row)
{
  // Other rows are compared by their name without suffix, and the new number follows the largest
  // found. Beside "Sand" and "Sand (2)", another "Sand" becomes "Sand (3)". If no other row shares
  // the base, the name stays as it is.
  const QString base = RemoveNameSuffix(FGrid.CellText(col, row));
  bool found = false;
  int largest = 0;
  for (int other = 1; other <= FGrid.Rows(); ++other)
  {
    if (other == row)
      continue;
    const QString text = FGrid.CellText(col, other);
    if (SameTextAscii(RemoveNameSuffix(text), base))
    {
      found = true;
      largest = std::max(largest, GetNameSuffixNumber(text));
    }
  }
  if (!found)
    return;
  // The suffix must fit the column's limit, so the base gives way; a shortened base can meet
  // another row's name, so the number goes up until the name is free.
  const int limit = FGrid.Column(col).MaxLength;
  const auto taken = [this, col, row](const QString& name) {
    for (int other = 1; other <= FGrid.Rows(); ++other)
      if (other != row && SameTextAscii(FGrid.CellText(col, other), name))
        return true;
    return false;
  };
  // Counts in 64 bits, so that a suffix already at the largest int can still be followed by a
  // higher number.
  for (qint64 number = qint64(largest) + 1;; ++number)
  {
    const QString suffix = QStringLiteral(" (%1)").arg(number);
    // With a limit of 12, "Clayey sand" and the suffix " (2)" leave 8 characters for the base:
    // "Clayey s (2)". Blanks at the cut are trimmed so that two do not meet.
    const QString stem = limit > 0 && base.size() + suffix.size() > limit
                           ? TrimRightText(base.left(std::max<qsizetype>(0, limit - suffix.size())))
                           : base;
    if (!taken(stem + suffix))
    {
      FGrid.SetCellText(col, row, stem + suffix);
      return;
    }
  }
}

void TKTableController::ReformatCell(int col, int row)
{
  const TKGridColumn& column = FGrid.Column(col);
  const QString text = FGrid.CellText(col, row);
  // An empty cell stays empty rather than becoming 0, and text columns have no format to apply.
  if (text.isEmpty() || !(column.IsFloat() || column.IsInteger() || column.IsExponent()))
    return;
  // A text that is no number of the column is refused as it stands: never read as 0, never
  // cut to another number.
  double value = 0.0;
  if (!ReadCellNumber(col, text, value))
    throw NotAFloatError(text, CellName(col, row));
  // Whole numbers get their own format, so "3.0" typed in an integer column becomes "3".
  if (column.IsInteger())
    FGrid.SetCellText(col, row, FormatIntegerValue(value));
  else
    FGrid.SetCellText(col, row, FormatColumnValue(col, value));
}

TKGridRect TKTableController::GetSelectedArea() const
{
  TKGridRect area;
  // Selected columns come before selected rows, and these before a cell range. Columns and rows
  // give the span from lowest to highest, so rows 2 and 5 give an area of rows 2 to 5. Without a
  // selection the area stays as constructed, which callers test with IsEmpty.
  if (!FSelection.Cols.empty())
  {
    const auto [minCol, maxCol] = std::minmax_element(FSelection.Cols.begin(), FSelection.Cols.end());
    area = {*minCol, 1, *maxCol, FGrid.Rows()};
  }
  else if (!FSelection.Rows.empty())
  {
    const auto [minRow, maxRow] = std::minmax_element(FSelection.Rows.begin(), FSelection.Rows.end());
    area = {1, *minRow, VisibleColCount(), *maxRow};
  }
  else if (!FSelection.Range.IsEmpty())
  {
    const TKGridRect& range = FSelection.Range;
    area = {std::min(range.Left, range.Right), std::min(range.Top, range.Bottom), std::max(range.Left, range.Right),
            std::max(range.Top, range.Bottom)};
  }
  return area;
}

void TKTableController::CopySelection(bool withHeaders)
{
  const TKGridRect area = GetSelectedArea();
  if (!area.IsEmpty())
    CopyArea(area, withHeaders);
}

void TKTableController::CutSelection()
{
  const TKGridRect area = GetSelectedArea();
  if (area.IsEmpty())
    return;
  // The copy must come first, since clearing empties the same cells.
  CopyArea(area, false);
  ClearArea(area);
}

void TKTableController::ClearArea(const TKGridRect& area)
{
  // The area counts visible columns, as the copy did: hidden columns keep their cells.
  for (int col = area.Left; col <= area.Right; ++col)
  {
    const int dataCol = VisibleColToDataCol(col);
    // Read-only columns, the row numbers among them, keep their cells even though the copy
    // included them.
    if (dataCol <= 0 || FGrid.Column(dataCol).ReadOnly)
      continue;
    for (int row = area.Top; row <= area.Bottom; ++row)
    {
      if (!FGrid.IsCell(dataCol, row))
        continue;
      if (FGrid.Column(dataCol).IsCheckBox())
        FGrid.SetCellChecked(dataCol, row, false);
      else
        FGrid.SetCellText(dataCol, row, QString());
    }
  }
}

int TKTableController::VisibleColToDataCol(int n) const
{
  // Counts the columns that are not hidden until the n-th is reached. With column 2 of 4 hidden,
  // visible column 2 is data column 3, and visible column 4 does not exist and gives -1.
  int visible = 0;
  for (int col = 1; col <= FGrid.Cols(); ++col)
  {
    if (FGrid.Column(col).Hidden)
      continue;
    if (++visible == n)
      return col;
  }
  return -1;
}

int TKTableController::DataColToVisibleCol(int n) const
{
  // The reverse of the method above for a shown column. A hidden one gives the count of visible
  // columns before it, and a number past the last column gives the count of visible columns.
  int visible = 0;
  for (int col = 1; col <= std::min(n, FGrid.Cols()); ++col)
    if (!FGrid.Column(col).Hidden)
      ++visible;
  return visible;
}

int TKTableController::VisibleColCount() const
{
  return DataColToVisibleCol(FGrid.Cols());
}

double TKTableController::GetCellAsFloat(int col, int row) const
{
  // A cell that is empty or no number gives 0, so a caller that must tell these apart has to look
  // at the text.
  double value = 0.0;
  return ReadHeldNumber(FGrid.CellText(col, row), value) ? value : 0.0;
}

int TKTableController::GetComboItemIndex(int col, int row) const
{
  return FGrid.ComboListOf(col, row).IndexOf(FGrid.CellText(col, row));
}

bool TKTableController::IsBlankRow(int row) const
{
  for (int col = FirstDataCol(); col <= FGrid.Cols(); ++col)
  {
    const TKGridColumn& column = FGrid.Column(col);
    if (column.Hidden)
      continue;
    // A checked box counts as content, an unchecked one does not. Hidden columns were passed over,
    // so a row with text just in those is still blank.
    if (column.IsCheckBox() ? FGrid.CellChecked(col, row) : !TrimText(FGrid.CellText(col, row)).isEmpty())
      return false;
  }
  return true;
}

void TKTableController::LeaveGrid()
{
  const int row = FCurrentRow;
  // A blank row left behind is removed unless that would take the table below its minimum. The
  // current row then keeps its number, or moves up if the last row went.
  if (row >= 1 && row <= FGrid.Rows() && IsBlankRow(row) && FGrid.Rows() > FMinRows)
  {
    FGrid.DeleteRow(row);
    SetCurrentCell(FCurrentCol, std::min(row, FGrid.Rows()));
  }
  UpdateButtons();
}

bool TKTableController::ClampCell(int col, int row)
{
  const TKGridColumn& column = FGrid.Column(col);
  const QString text = FGrid.CellText(col, row);
  if (text.isEmpty())
    return false;
  double value = 0.0;
  // A text that is no number is refused here, before any comparison with the range, and the cell
  // is left untouched.
  if (!ReadCellNumber(col, text, value))
    throw NotAFloatError(text, CellName(col, row));
  bool replaced = false;
  if (value > column.Max)
  {
    value = column.Max;
    replaced = true;
  }
  if (value < column.Min)
  {
    value = column.Min;
    replaced = true;
  }
  // The cell is rewritten only if the limit took effect. With a range of 0 to 100, 250 becomes 100
  // and gives true, while 50 keeps its typed form until ReformatCell.
  if (replaced)
    FGrid.SetCellText(col, row, FormatColumnValue(col, value));
  return replaced;
}

bool TKTableController::EndCellEdit(int col, int row)
{
  // Names are left as typed; they are checked as a whole by CheckNames.
  if (!FGrid.IsCell(col, row) || col == NameColumn)
    return true;
  const TKGridColumn& column = FGrid.Column(col);
  if (column.IsCheckBox())
    return true;
  // Kept for the message, since limiting and reformatting overwrite the cell.
  const QString typed = FGrid.CellText(col, row);
  bool clamped = false;
  try
  {
    clamped = column.IsClamped() && ClampCell(col, row);
    ReformatCell(col, row);
  }
  catch (const EKTableError&)
  {
    // The typed text is refused: the cell keeps what it held before the edit.
    FGrid.SetCellText(col, row, FGrid.PreviousEditText());
    throw;
  }
  // During a paste no message appears per cell; PasteAt reports the replaced values together.
  if (clamped && !FPasting)
  {
    // The cell holds its column's nearest value; the user hears which.
    Host().Beep();
    ShowCenteredMessageDlg(LangText(SValueClamped)
                             .arg(CellName(col, row), TrimText(typed), FGrid.CellText(col, row),
                                  RangeEndText(col, column.Min), RangeEndText(col, column.Max)),
                           TKMsgDlgType::Warning, TKMsgButton::OK, 0);
  }
  return true;
}

bool TKTableController::ReadCellNumber(int col, const QString& text, double& value) const
{
  const TKGridColumn& column = FGrid.Column(col);
  // The column's own strict reading comes first; what follows is an exception for float columns
  // alone.
  if (ReadColumnNumber(column, text, value))
    return true;
  if (!column.IsFloat())
    return false;
  // Reads again with an exponent allowed. In a float column "1e3" is refused because the column
  // would write 1000 without an exponent, but a number too long for the fixed form is taken, so a
  // cell's own text can be confirmed unchanged.
  double read = 0.0;
  if (ReadNumberText(text, DecimalSeparator(), true, read) != TKNumberReading::Number)
    return false;
  // An exponent is taken where the column writes one itself, so that what it shows reads back.
  if (!FormatColumnValue(col, read).contains(u'E', Qt::CaseInsensitive))
    return false;
  value = read;
  return true;
}

QString TKTableController::RangeEndText(int col, double value) const
{
  return FGrid.Column(col).IsInteger() ? FormatIntegerValue(value) : FormatColumnValue(col, value);
}

void TKTableController::ReportPasteClamped()
{
  std::vector<TKClampedCell> clamped;
  // The list is emptied before the message opens, so the same replacements cannot be reported
  // twice.
  clamped.swap(FPasteClamped);
  if (clamped.empty())
    return;
  QStringList lines{LangText(SPasteClamped)};
  for (size_t i = 0; i < clamped.size() && i < size_t(ClampedCellsListed); ++i)
  {
    const TKClampedCell& cell = clamped[i];
    lines << LangText(SPasteClampedCell).arg(CellName(cell.Col, cell.Row), cell.Typed, cell.Stored);
  }
  // With 13 replaced cells, ten are named and the last line says that there are 3 more.
  if (clamped.size() > size_t(ClampedCellsListed))
    lines << LangText(SAndMore).arg(clamped.size() - size_t(ClampedCellsListed));
  ShowCenteredMessageDlg(lines.join(u'\n'), TKMsgDlgType::Warning, TKMsgButton::OK, 0);
}

QString TKTableController::ColumnCaption(int col) const
{
  // The heading without its unit line, on one line.
  QString heading = FGrid.Column(col).Heading;
  heading.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  heading.replace(u'\n', u'\r');
  QString caption;
  for (const QString& line : heading.split(u'\r'))
  {
    const QString trimmed = TrimText(line);
    if (trimmed.isEmpty() || (trimmed.startsWith(u'[') && trimmed.endsWith(u']')))
      continue;
    // A word broken after its hyphen is one word again.
    if (!caption.isEmpty() && !caption.endsWith(u'-'))
      caption += u' ';
    caption += trimmed;
  }
  // A heading with nothing but a unit, or none at all, gives the column's number as the user
  // counts it, hidden columns left out.
  if (caption.isEmpty())
    return LangText(SColumnNumber).arg(DataColToVisibleCol(col));
  return caption;
}

QString TKTableController::CellName(int col, int row) const
{
  // The row's name identifies the cell better than its number. The name column itself and rows
  // with a blank name fall back to the row number.
  if (NameColumn >= 1 && NameColumn <= FGrid.Cols() && col != NameColumn && FGrid.IsCell(NameColumn, row))
  {
    const QString name = TrimText(FGrid.CellText(NameColumn, row));
    if (!name.isEmpty())
      return LangText(SCellOfName).arg(ColumnCaption(col), name);
  }
  return LangText(SCellInRow).arg(ColumnCaption(col)).arg(row);
}

void TKTableController::CurrentCellChanged()
{
}

void TKTableController::RowInserted(int row, bool byUser)
{
  // A row typed into the placeholder of an empty table is the table's first new row.
  if (row == 1 && FGrid.Rows() == 1)
    InitNewRow();
  UpdateButtons();
  SetCurrentCell(FCurrentCol, row);
  if (byUser)
    SelectCurrentCell();
}
