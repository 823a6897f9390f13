#pragma once
// The logic of the soil material table without widgets: one row per soil of a soil list, one
// column per soil parameter (typed by the parameter catalogue), a filter that shows the
// columns of one soil model, and soil-collection text through the clipboard and drag and
// drop. Rows are read from the list on FillGrid and written back on StoreGrid.

#include "KnSoilDefinition.h"
#include "KnTableController.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TKSoil;
class TKSoilList;
class TKStressCurveList;

// Data column of the soil's number; parameter columns start after it.
inline constexpr int SoilIdentifierColumn = 2;
inline constexpr int SoilFirstParameterColumn = 3;

class TKSoilTableController : public TKTableController
{
public:
  struct TFilterItem
  {
    QString Caption;
    TSoilModule Model = 0;
  };

  TKSoilTableController();
  ~TKSoilTableController() override;

  // --- Set by the owner ----------------------------------------------------------------------
  TKSoilList* SoilList = nullptr;
  TKStressCurveList* StressCurveList = nullptr;
  bool ShowStressTablesButton = false;
  std::function<void(bool allowed)> OnEditStressTableAllowed;
  std::function<void(bool changed)> OnDataChanged;
  bool HideHiddenParameters = true;
  bool AllowDrag = true;

  // --- State ---------------------------------------------------------------------------------
  TSoilModuleSet SoilModels() const { return FSoilModels; }
  const TKSoilDefinition& SoilDefinition() const { return FSoilDefinition; }
  const QStringList& ColumnParameters() const { return FColumnParameters; }
  const QStringList& VisibleParameters() const { return FVisibleParameters; }
  bool HasDefaultSoil() const { return FHasDefaultSoil; }
  int ColorColumn() const { return FColorColumn; }
  QPoint DragStart = QPoint(-1, -1);
  bool OwnDrag = false;

  // The filter: its items and the selected one (-1 without items).
  const std::vector<TFilterItem>& FilterItems() const { return FFilterItems; }
  int FilterIndex() const { return FFilterIndex; }
  // The user chose item Index: the filter applies; a store that fails puts the selection
  // back on the model whose columns are shown.
  void SelectFilter(int index);
  bool StressTablesButtonVisible() const { return FStressTablesButtonVisible; }

  // The creation steps of the table (the dialog runs them in its FormCreate).
  void Initialize();
  // The show steps after the grid was filled: the first filter item, names fitted, the
  // stress-table list, no current row, the owner told nothing changed, headings aligned.
  void Show();

  // --- Owner's operations --------------------------------------------------------------------
  void SetSoilModels(TSoilModuleSet mask);
  void ControlsToData();
  void DataToControls();
  bool EditStressTableAllowed() const;

  // --- Overridable operations ----------------------------------------------------------------
  virtual void SetupColumns();
  virtual void FillSoilModelCombo();
  virtual void ApplySoilModelFilter();
  virtual void ResetSoilDefinition();
  virtual void UpdateColumnVisibility();

  // --- Overrides of the table --------------------------------------------------------------
  void StretchColumn() override;
  void AddRow() override;
  void InsertRow() override;
  void FillGrid() override;
  void StoreGrid() override;
  // After a save numbered the soils at Positions of the list (those it found without a
  // number): their rows show the numbers, so that storing such a row again keeps its material.
  void ShowSoilIds(const std::vector<int>& positions);
  void SelectCurrentCell() override;
  void InitNewRow() override;
  void UpdateButtons() override;
  void Paste() override;
  void CurrentCellChanged() override;
  // Whole rows travel as soil-collection text; anything else as table text.
  void CopySelection(bool withHeaders) override;
  void CutSelection() override;

  // --- Operations ----------------------------------------------------------------------------
  void SetVisibleParameters(TSoilModule model);
  void AdjustHeadings();
  void FitNameColumns();
  void FillStressCurveCombo(const TKStressCurveList* list);
  // Writes the cells of Row that differ from Soil's; True when any did.
  bool SoilToRow(const TKSoil& soil, int row);
  void RowToSoil(TKSoil& soil, int row) const;
  void SetParameterCell(int col, int row, const QString& name, double value);
  // The value of a parameter cell as the soil takes it. An empty numeric cell reads as the
  // catalogue default; a text that is no number raises EKTableError with the cell selected.
  double GetParameterCellValue(int row, int col, const QString& name) const;
  static double GetSoilParameterValue(const TKSoil& soil, const QString& name);
  static void SetSoilParameterValue(TKSoil& soil, const QString& name, double value);
  int FindSoilModelItem(TSoilModule model) const;
  // The soil-collection text of one row (what a drag carries).
  QString DragRow(int row) const;
  // The selected whole rows as soil-collection text on the clipboard; False without rows.
  bool CopySelectedSoils();
  // Appends a row per soil of a soil-collection text; other text adds nothing.
  void PasteSoilCollection(const QStringList& lines);
  // Text dropped on the table; the table's own drag is ignored.
  void DropText(const QString& text);
  // A move from Start to Pos starts a drag: more than 10 pixels across or 5 up or down.
  static bool IsDragMove(const QPoint& start, const QPoint& pos);
  // A finished name edit that breaks the name rules is undone, with a warning.
  bool EndCellEdit(int col, int row) override;
  void DoDataChanged(bool changed);
  void DoEditStressTableAllowed(bool allowed);
  // Stores the grid, then hands the soil of the whole current row to Match; the soil Match
  // gives back (none: the row stays) is written into that row. Without a current row, a
  // warning and nothing else.
  void MatchMaterial(const std::function<std::unique_ptr<TKSoil>(std::unique_ptr<TKSoil>)>& match);

  int ParameterColumn(const QString& name) const;

protected:
  // A parameter column's numbers as a fill writes them, so an edit leaves the same form.
  QString FormatColumnValue(int col, double value) const override;

private:
  enum class TColumnRole
  {
    Name,
    Color,
    StressTable,
    BondStressTable,
    Value
  };
  // What a parameter column needs to read and write its cells, looked up once.
  struct TParameterColumn
  {
    QString Name;
    TColumnRole Role = TColumnRole::Value;
    int Kind = 0;
    int Width = 0;
    int Decimals = 0;
    double Default = 0.0;
    // The formatter of this column's numbers with the separator it was made for; made again
    // when the separator or the format changed.
    struct TFormatter
    {
      int Kind = -1;
      int Width = 0;
      int Decimals = 0;
      QChar Separator;
      std::shared_ptr<const TKNumberFormatter> Format;
    };
    mutable TFormatter Formatter;
    std::shared_ptr<const TKNumberFormatter> NumberFormatter(QChar separator) const;
  };
  // The column of data column Col when it holds parameter Name; nullptr otherwise.
  const TParameterColumn* ParameterColumnInfo(int col, const QString& name) const;
  TParameterColumn MakeParameterColumn(const QString& name) const;
  bool SetCellOf(const TParameterColumn& column, int col, int row, double value);
  double CellValueOf(const TParameterColumn& column, int row, int col) const;
  static double SoilValueOf(const TKSoil& soil, const TParameterColumn& column);
  static void SetSoilValueOf(TKSoil& soil, const TParameterColumn& column, double value);

  // The grid and the list agree: nothing changed in the grid since it was filled or stored.
  bool GridMatchesList() const;
  void MarkGridMatchesList();

  // What is known of a grid row as its cells stand, by the row's stamp: the soil whose cells
  // it shows (written by a fill) and the soil a store makes of it. A store converts only rows
  // without the latter; a fill rewrites only rows that show another soil.
  struct TRowSoils
  {
    std::shared_ptr<const TKSoil> Shown;
    std::shared_ptr<const TKSoil> Stored;
  };
  // Forgets what is known of rows whose stamps no row has any more, and everything when the
  // cells would encode soils otherwise than when it was learnt.
  void PruneRowSoils();
  std::unordered_map<quint64, TRowSoils> FRowSoils;
  QChar FRowSoilsSeparator;

  // Where the grid's rows stand in the list since the last fill or store: row R is the soil at
  // list position R - 1, or R from the default material's position on. While the list and the
  // rows keep their places, a store writes only the rows changed since the last store into
  // their own soils (after a fill, every row once), so the other soils stay the very objects
  // they were, unchanged.
  struct TRowsInList
  {
    const TKSoilList* List = nullptr;
    uint64_t ListLayout = 0;
    quint64 RowsLayout = 0;
    // Rows whose stamps are not above it hold what their soils hold; 0 after a fill.
    quint64 ChangeCount = 0;
    int DefaultIndex = -1;
    QChar Separator;
    // The stamp of each row as it was stored (empty until a store): a row that still bears
    // one holds what that row's soil holds, wherever the row moved since.
    std::vector<quint64> RowStamps;
    // After the rows, the list holds a default material that no row shows and that the fill
    // did not find (an added row ensures one): the next store drops it.
    bool TrailingDefault = false;
  };
  TRowsInList FRowsInList;
  // Notes that the rows stand in the list in order, past DefaultIndex (-1: no default
  // material); Stored: the soils hold what the rows hold.
  void NoteRowsInList(int defaultIndex, bool stored);
  // The list holds the soils the note speaks of where it put them, Rows of them in rows.
  bool ListStandsAsNoted(int rows) const;
  // The list position of the soil of the row at Index (0-based) as noted.
  int NotedPosition(int index) const;
  // Stores the rows changed since the last fill or store into their soils; False, changing
  // nothing, when the list or the rows moved since or a changed row takes the default name.
  bool StoreChangedRows();
  // Stores the rows after rows were inserted or deleted since the last store: the soils of
  // rows unchanged since stay the very objects they were, in the rows' new order; False,
  // changing nothing, when the list changed since or a changed row takes the default name.
  bool StoreMovedRows();

  std::vector<TParameterColumn> FParameterColumns;
  quint64 FMatchedChangeCount = 0;
  // The grid's change count when the host was last told of a change.
  quint64 FReportedChangeCount = 0;
  const TKSoilList* FMatchedList = nullptr;
  int FMatchedListCount = -1;
  std::vector<int> SelectedDataRows() const;
  QString SoilsText(const std::vector<int>& rows) const;

  TSoilModuleSet FSoilModels = AllSoilModules;
  TKSoilDefinition FSoilDefinition;
  QStringList FColumnParameters;
  QStringList FVisibleParameters;
  bool FHasDefaultSoil = false;
  int FColorColumn = -1;
  std::vector<TFilterItem> FFilterItems;
  int FFilterIndex = -1;
  TSoilModule FShownModel = -1;
  bool FStressTablesButtonVisible = false;
};
