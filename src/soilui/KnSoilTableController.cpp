/*
 * Keeps a table of soils, one row per soil and one column per parameter, in step with a soil list.
 * A fill sorts the list and writes its soils into rows, leaving out the default material; a store
 * turns rows back into soils by the cheapest of three ways that fits. Row stamps and the grid's
 * change count tell which rows changed, and cached soils spare repeated conversions. The model
 * filter hides columns without removing them, so hidden parameters keep their cells. Initialize
 * must run before Show, since it makes the columns that filling and filtering work on.
 */
#include "KnSoilTableController.h"

#include "KnGlobalConstants.h"
#include "KnMessageDlg.h"
#include "KnNumUtils.h"
#include "KnSoil.h"
#include "KnSoilList.h"
#include "KnSoilParameters.h"
#include "KnStressCurveList.h"
#include "KnTextFile.h"
#include "KnFormatSettings.h"
#include "KnUtils.h"

#include <QSet>
#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

const QString SoilNameKey = QStringLiteral("SoilName");
const QString SoilColorKey = QStringLiteral("SoilColor");
const QString StressTableKey = QStringLiteral("SoilStressTableName");
const QString BondStressTableKey = QStringLiteral("SoilBondStressTableName");
const QString MaxConeResistTypeKey = QStringLiteral("SoilMaxConeResistType");
// The soil's current data: text and cells are read as this program writes them.
constexpr int CurrentDataVersion = 9999;
constexpr int NameLength = 25;
constexpr int EnumColumnWidth = 80;
constexpr int StressTableColumnWidth = 120;
constexpr int ColorColumnWidth = 40;
const QString NewSoilName = QStringLiteral("New Soil");
const QString NoStressTable = QStringLiteral("<None>");

// Throws away the sign of a huge value instead of overflowing.
int TruncToInt(double value)
{
  // NaN and the infinities give 0. Other values are cut toward zero and held to the range of int:
  // 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647. The clamp has to come before the cast,
  // as converting a double outside that range is undefined behaviour.
  if (!std::isfinite(value))
    return 0;
  return int(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

bool IsParameterHidden(const QString& name)
{
  return GlobalSoilParameters().GetFlag(name) == SoilParameterHiddenFlag;
}

// The names of Definition that get a column, hidden parameters left out when asked.
QStringList ShownNames(const TKSoilDefinition& definition, bool hideHidden)
{
  QStringList names;
  for (const QString& name : definition.Names())
    if (!hideHidden || !IsParameterHidden(name))
      names.append(name);
  return names;
}

// Builds a heading of lines split by carriage returns: each '&' is dropped, each '@' starts a new
// line and the unit comes last. "Cone@resistance" with the unit "[kPa]" gives three lines.
// AdjustHeadings relies on the unit being the last line and starting with '['.
QString ParameterHeading(const QString& name)
{
  const TKSoilParameters& parameters = GlobalSoilParameters();
  QString caption = parameters.GetCaption(name, InterfaceLanguage);
  caption.remove(u'&');
  caption.replace(u'@', u'\r');
  return caption + u'\r' + parameters.GetUnitInBrackets(name, InterfaceLanguage);
}

// A soil like Source, number included, without a definition of its own yet.
std::unique_ptr<TKSoil> CopyOfSoil(const TKSoil& source)
{
  auto soil = std::make_unique<TKSoil>(&source);
  soil->SetId(source.Id());
  return soil;
}

} // namespace

TKSoilTableController::TKSoilTableController()
{
  // A change in the number of rows is reported at once; typed changes wait for the end of an edit
  // or a move to another cell.
  QObject::connect(&Grid(), &TKGridModel::RowCountChanged, &Grid(), [this] { DoDataChanged(true); });
}

TKSoilTableController::~TKSoilTableController() = default;

// The order counts: FSoilModels is set before FillSoilModelCombo reads it, and
// HideHiddenParameters and the soil definition before SetupColumns picks its columns by them.
void TKSoilTableController::Initialize()
{
  ShowRowNumbers = true;
  DragStart = QPoint(-1, -1);
  AllowDrag = true;
  FSoilModels = AllSoilModules;
  AutoWidth = false;
  SetMaxRows(10000);
  Grid().SetRows(0);
  FColorColumn = -1;
  HideHiddenParameters = true;
  FillSoilModelCombo();
  FFilterIndex = FFilterItems.empty() ? -1 : 0;
  ResetSoilDefinition();
  SetupColumns();
}

void TKSoilTableController::Show()
{
  FFilterIndex = FFilterItems.empty() ? -1 : 0;
  // The grid was just filled from the list: nothing to store before the filter applies.
  const TSoilModule model = FFilterIndex >= 0 ? FFilterItems[size_t(FFilterIndex)].Model : -1;
  SetVisibleParameters(model);
  UpdateColumnVisibility();
  FShownModel = model;
  FillGrid();
  UpdateButtons();
  FitNameColumns();
  if (ParameterColumn(StressTableKey) > 0)
    FillStressCurveCombo(StressCurveList);
  SetCurrentCell(0, 0);
  // Reports an unchanged table and makes the present change count the baseline, so that cells
  // written by the fill do not pass for edits when CurrentCellChanged or EndCellEdit next compares
  // the counts.
  DoDataChanged(false);
  AdjustHeadings();
}

// --- Filter -----------------------------------------------------------------------------------

void TKSoilTableController::FillSoilModelCombo()
{
  // FFilterIndex points into this vector, so a refill can leave it on another model or past the
  // end. The caller has to set it again, as SetSoilModels does by looking up the model.
  FFilterItems.clear();
  for (TSoilModule model = 0; model < SoilModuleCount; ++model)
    if (SoilModuleInSet(FSoilModels, model) && model != SoilModuleGeometry)
      FFilterItems.push_back({LangText(SoilModuleTable[size_t(model)].Captions), model});
}

int TKSoilTableController::FindSoilModelItem(TSoilModule model) const
{
  for (size_t i = 0; i < FFilterItems.size(); ++i)
    if (FFilterItems[i].Model == model)
      return int(i);
  return -1;
}

void TKSoilTableController::SetSoilModels(TSoilModuleSet mask)
{
  // Taken from the old items, before the refill below replaces them.
  const TSoilModule previous = FFilterIndex >= 0 ? FFilterItems[size_t(FFilterIndex)].Model : -1;
  FSoilModels = mask;
  FillSoilModelCombo();
  int index = FindSoilModelItem(previous);
  if (index < 0)
    index = FFilterItems.empty() ? -1 : 0;
  FFilterIndex = index;
  const TSoilModule selected = index >= 0 ? FFilterItems[size_t(index)].Model : -1;
  // The models are compared, not the indexes. If the third item is selected and the first one
  // drops out of the mask, the index goes from 2 to 1 but the model is the same, and the table is
  // left alone.
  if (selected != previous)
    ApplySoilModelFilter();
}

void TKSoilTableController::SelectFilter(int index)
{
  // An index of -1 is let through and stands for no model, which leaves no parameter column
  // visible.
  if (index < -1 || index >= int(FFilterItems.size()))
    return;
  FFilterIndex = index;
  // Storing the grid throws for a cell that holds no number. That happens before the columns
  // change, so going back to FShownModel is enough to make filter and columns agree again.
  try
  {
    ApplySoilModelFilter();
  }
  catch (...)
  {
    // The columns of the shown model stay; the filter says so again.
    FFilterIndex = FindSoilModelItem(FShownModel);
    throw;
  }
}

void TKSoilTableController::ApplySoilModelFilter()
{
  // A grid that still shows the list as filled or stored has nothing to store, and a
  // refill would bring back the same rows: only the columns change.
  const bool matches = GridMatchesList();
  // Edits must reach the list before the refill further down reads it, or FillGrid would overwrite
  // them with the list's old values.
  if (!matches)
    StoreGrid();
  const TSoilModule model = FFilterIndex >= 0 ? FFilterItems[size_t(FFilterIndex)].Model : -1;
  SetVisibleParameters(model);
  UpdateColumnVisibility();
  FShownModel = model;
  if (!matches)
    FillGrid();
  UpdateButtons();
  FitNameColumns();
}

// Keeps the cache of converted soils from growing past the table. Cell texts depend on the decimal
// separator, so a new separator empties the cache. Otherwise it is cut back only when it has more
// entries than the grid has rows: with 130 entries and 100 rows, those found under the stamps of
// the 100 rows stay.
void TKSoilTableController::PruneRowSoils()
{
  if (FRowSoilsSeparator != DecimalSeparator())
  {
    FRowSoils.clear();
    FRowSoilsSeparator = DecimalSeparator();
    return;
  }
  if (FRowSoils.size() <= size_t(Grid().Rows()))
    return;
  std::unordered_map<quint64, TRowSoils> current;
  current.reserve(size_t(Grid().Rows()));
  for (int row = 1; row <= Grid().Rows(); ++row)
    if (const auto it = FRowSoils.find(Grid().RowStamp(row)); it != FRowSoils.end())
      current.insert(*it);
  FRowSoils = std::move(current);
}

// True while the list pointer, the number of soils and the grid's change count are all as
// MarkGridMatchesList noted them. A null list does not match, and a store withdraws the mark by
// setting FMatchedList to null.
bool TKSoilTableController::GridMatchesList() const
{
  return SoilList && FMatchedList == SoilList && FMatchedListCount == SoilList->Count() &&
         FMatchedChangeCount == Grid().ChangeCount();
}

void TKSoilTableController::MarkGridMatchesList()
{
  FMatchedList = SoilList;
  FMatchedListCount = SoilList ? SoilList->Count() : -1;
  FMatchedChangeCount = Grid().ChangeCount();
}

// Takes in every model, the geometry model included, so that SetupColumns makes a column for
// whatever the filter may show later.
void TKSoilTableController::ResetSoilDefinition()
{
  FSoilDefinition.Clear();
  for (TSoilModule model = 0; model < SoilModuleCount; ++model)
    FSoilDefinition.AddModule(model);
}

void TKSoilTableController::SetVisibleParameters(TSoilModule model)
{
  TKSoilDefinition definition;
  // The geometry model stands for the parameters of all models together, although the filter items
  // leave it out.
  if (model == SoilModuleGeometry)
    for (TSoilModule m = 0; m < SoilModuleCount; ++m)
      definition.AddModule(m);
  else
    definition.AddModule(model); // no model (an empty filter) adds nothing
  FVisibleParameters = ShownNames(definition, HideHiddenParameters);
}

void TKSoilTableController::UpdateColumnVisibility()
{
  const QSet<QString> visible(FVisibleParameters.begin(), FVisibleParameters.end());
  for (int i = 0; i < FColumnParameters.size(); ++i)
    Grid().Column(SoilFirstParameterColumn + i).Hidden = !visible.contains(FColumnParameters[i]);
  Host().ColumnsChanged();
}

// --- Columns ----------------------------------------------------------------------------------

void TKSoilTableController::SetupColumns()
{
  FColumnParameters = ShownNames(FSoilDefinition, HideHiddenParameters);
  // Rows encode soils by these columns from now on.
  FRowSoils.clear();
  const TKSoilParameters& parameters = GlobalSoilParameters();
  // Entry i here and entry i of FColumnParameters both describe grid column
  // SoilFirstParameterColumn + i. ParameterColumnInfo, SoilToRow and RowToSoil count on that, so
  // the two have to be rebuilt together.
  FParameterColumns.clear();
  for (const QString& name : FColumnParameters)
    FParameterColumns.push_back(MakeParameterColumn(name));

  Grid().SetCols(int(FColumnParameters.size()) + 2);
  // The soil's number travels with its row in a column the user does not see. RowToSoil reads it
  // back from there, and -1 marks a soil that has no number yet.
  SetIntColumn(SoilIdentifierColumn, 10, false, false, false, false, 2147483647.0, -2147483647.0);
  TKGridColumn& identifier = Grid().Column(SoilIdentifierColumn);
  identifier.Heading = QStringLiteral("Identifier");
  identifier.Hidden = true;

  // A definition without a name or colour parameter must leave these at -1; the row methods test
  // them before use.
  NameColumn = -1;
  FColorColumn = -1;
  for (int i = 0; i < FColumnParameters.size(); ++i)
  {
    const QString& name = FColumnParameters[i];
    const int col = SoilFirstParameterColumn + i;
    TKGridColumn& column = Grid().Column(col);
    // Starting from a fresh column drops what an earlier setup left, above all the combo entries:
    // the branch for sets appends to them and would list every choice twice.
    column = TKGridColumn();
    column.Heading = ParameterHeading(name);
    column.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The name, colour and stress table columns are picked by name first. The kind decides only
    // for the rest.
    const int kind = parameters.GetKind(name);
    if (name == SoilNameKey)
    {
      SetTextColumn(col, NameLength, false, false, false, false);
      column.Alignment = Qt::AlignLeft | Qt::AlignVCenter;
      NameColumn = col;
    }
    else if (name == SoilColorKey)
    {
      column.Heading = QString(QChar(0x00A0));
      column.ReadOnly = true; // painted, not typed: a click picks the colour
      column.Width = ColorColumnWidth;
      FColorColumn = col;
    }
    else if (name == StressTableKey)
    {
      column.ButtonType = TKButtonType::Combo;
      column.Width = StressTableColumnWidth;
    }
    else if (kind == ParameterKindInteger || kind == ParameterKindFixed || kind == ParameterKindExponent ||
             kind == ParameterKindGeneral)
    {
      SetupColumnFromParameter(col, parameters, false, false, false, false, name);
      column.ButtonType = TKButtonType::None;
      FitColumnWidthToRange(col);
    }
    else if (kind == ParameterKindBoolean)
    {
      column.ButtonType = TKButtonType::CheckBox;
      column.CheckedValue = QStringLiteral("True");
      column.UncheckedValue = QStringLiteral("False");
      FitColumnWidthToRange(col);
    }
    else if (kind == ParameterKindSet)
    {
      column.ButtonType = TKButtonType::Combo;
      column.Width = EnumColumnWidth;
      int widest = 0;
      if (const TParameterSetInfoType* choices = parameters.GetInfoPointer(name).SetInfo())
        for (const TParameterSetInfoTypeItem& choice : *choices)
        {
          const QString caption = LangText(choice.Captions);
          // Captions and codes are filled in step, so entry i of one belongs to entry i of the
          // other. SetCellOf goes from code to caption through them and CellValueOf goes back.
          column.Combo.Captions.append(caption);
          column.Combo.Codes.append(QString::number(choice.Code));
          widest = std::max(widest, Host().TextWidth(caption));
        }
      // At least EnumColumnWidth, else 20 more than the widest caption: a widest caption of 95
      // gives 115, one of 50 leaves the column at 80.
      column.Width = std::max(column.Width, widest + 20);
    }
    else
      SetupColumnFromParameter(col, parameters, false, false, false, false, name);
    if (name == QLatin1String("SoilSoilType") || name == QLatin1String("SoilBelgianSoilType"))
      column.Alignment = Qt::AlignLeft | Qt::AlignVCenter;
  }
  Host().ColumnsChanged();
}

// The grid column of a parameter, whether or not the filter hides it, or -1 if it has none.
int TKSoilTableController::ParameterColumn(const QString& name) const
{
  const qsizetype index = FColumnParameters.indexOf(name);
  return index < 0 ? -1 : SoilFirstParameterColumn + int(index);
}

// Gives the visible headings a common number of lines, the largest count of filled lines among
// them. Hidden columns neither count nor change, so the result depends on the filter in force at
// the time of the call.
void TKSoilTableController::AdjustHeadings()
{
  auto linesOf = [](const QString& heading) { return heading.split(u'\r'); };
  std::vector<int> cols;
  for (int col = SoilFirstParameterColumn; col <= Grid().Cols(); ++col)
    if (!Grid().Column(col).Hidden)
      cols.push_back(col);
  int lines = 0;
  for (int col : cols)
  {
    int filled = 0;
    for (const QString& line : linesOf(Grid().Column(col).Heading))
      if (!TrimText(line).isEmpty())
        ++filled;
    lines = std::max(lines, filled);
  }
  // Units sit on the last line of every heading, so they line up at the bottom.
  for (int col : cols)
  {
    QStringList heading = linesOf(Grid().Column(col).Heading);
    // With three lines wanted, "Phi" and "[deg]" become "Phi", a blank line and "[deg]": the blank
    // goes in above the unit. A heading whose last line is no unit gets its blanks at the end.
    while (heading.size() < lines)
    {
      if (heading.size() > 1 && TrimText(heading.last()).startsWith(u'['))
        heading.insert(heading.size() - 1, QString());
      else
        heading.append(QString());
    }
    // Takes out blanks above the last line, such as an earlier call put in when a taller heading
    // was visible. It stops as soon as the line above the last one has text, so no words are lost.
    while (heading.size() > lines && heading.size() >= 2 && TrimText(heading[heading.size() - 2]).isEmpty())
      heading.removeAt(heading.size() - 2);
    Grid().Column(col).Heading = heading.join(u'\r');
  }
  Host().ColumnsChanged();
}

void TKSoilTableController::FitNameColumns()
{
  for (const QString& name : {SoilNameKey, MaxConeResistTypeKey})
  {
    const int col = ParameterColumn(name);
    if (col > 0)
      FitColumnWidthToCells(col);
  }
  const int nameCol = ParameterColumn(SoilNameKey);
  if (nameCol > 0)
    FitColumnWidthToLength(nameCol);
}

void TKSoilTableController::FillStressCurveCombo(const TKStressCurveList* list)
{
  const int col = ParameterColumn(StressTableKey);
  if (!list || col < 0)
    return;
  // The whole list is replaced, so calling this again does not add the names twice. A null list or
  // a missing column has already returned and leaves the combo as it was.
  TKComboList& combo = Grid().Column(col).Combo;
  combo = TKComboList();
  combo.Captions.append(NoStressTable);
  for (int i = 0; i < list->Count(); ++i)
    combo.Captions.append(list->GetCurve(i)->Name());
}

bool TKSoilTableController::EditStressTableAllowed() const
{
  // Asks the visible names and not the columns, so a stress table column that the filter hides
  // gives false.
  return FVisibleParameters.contains(StressTableKey);
}

// --- Cell encoding ------------------------------------------------------------------------------

TKSoilTableController::TParameterColumn TKSoilTableController::MakeParameterColumn(const QString& name) const
{
  const TKSoilParameters& parameters = GlobalSoilParameters();
  TParameterColumn column;
  column.Name = name;
  if (name == SoilNameKey)
    column.Role = TColumnRole::Name;
  else if (name == SoilColorKey)
    column.Role = TColumnRole::Color;
  else if (name == StressTableKey)
    column.Role = TColumnRole::StressTable;
  else if (name == BondStressTableKey)
    column.Role = TColumnRole::BondStressTable;
  // The format string is taken apart once per column here, so that filling many rows does not
  // parse it again for each cell.
  TKParameters::ParseFormatString(parameters.GetFormatString(name), column.Kind, column.Width, column.Decimals);
  const bool numeric = column.Kind == ParameterKindInteger || column.Kind == ParameterKindFixed ||
                       column.Kind == ParameterKindExponent || column.Kind == ParameterKindGeneral;
  // This is what an empty cell of a numeric column reads as in CellValueOf. Other kinds do not use
  // it and keep 0.
  column.Default = numeric ? parameters.GetDefaultFloat(name) : 0.0;
  return column;
}

// The prepared data of a grid column, or null if col is no parameter column or belongs to another
// name; the callers then make a temporary entry. The pointer holds until SetupColumns rebuilds the
// vector.
const TKSoilTableController::TParameterColumn* TKSoilTableController::ParameterColumnInfo(int col,
                                                                                       const QString& name) const
{
  const int index = col - SoilFirstParameterColumn;
  if (index < 0 || index >= int(FParameterColumns.size()) || FParameterColumns[size_t(index)].Name != name)
    return nullptr;
  return &FParameterColumns[size_t(index)];
}

double TKSoilTableController::SoilValueOf(const TKSoil& soil, const TParameterColumn& column)
{
  // SoilFUndrained is read under the key SoilCu, while SetSoilValueOf writes it under its own
  // name. The second argument is true for sets alone, as their cells work with the codes of the
  // choices.
  const QString key = column.Name == QLatin1String("SoilFUndrained") ? QStringLiteral("SoilCu") : column.Name;
  return soil.GetValueAsFloat(key, column.Kind == ParameterKindSet);
}

void TKSoilTableController::SetSoilValueOf(TKSoil& soil, const TParameterColumn& column, double value)
{
  if (column.Kind == ParameterKindSet)
    soil.SetEnumValueByCode(column.Name, value);
  else
    soil.SetValueByName(column.Name, CurrentDataVersion, value);
}

double TKSoilTableController::GetSoilParameterValue(const TKSoil& soil, const QString& name)
{
  // A throwaway column with name and kind filled in, which is all that SoilValueOf looks at.
  TParameterColumn column;
  column.Name = name;
  const QString key = name == QLatin1String("SoilFUndrained") ? QStringLiteral("SoilCu") : name;
  column.Kind = GlobalSoilParameters().GetKind(key);
  return SoilValueOf(soil, column);
}

void TKSoilTableController::SetSoilParameterValue(TKSoil& soil, const QString& name, double value)
{
  TParameterColumn column;
  column.Name = name;
  column.Kind = GlobalSoilParameters().GetKind(name);
  SetSoilValueOf(soil, column, value);
}

void TKSoilTableController::SetParameterCell(int col, int row, const QString& name, double value)
{
  if (const TParameterColumn* column = ParameterColumnInfo(col, name))
    SetCellOf(*column, col, row, value);
  else
    SetCellOf(MakeParameterColumn(name), col, row, value);
}

double TKSoilTableController::GetParameterCellValue(int row, int col, const QString& name) const
{
  if (const TParameterColumn* column = ParameterColumnInfo(col, name))
    return CellValueOf(*column, row, col);
  return CellValueOf(MakeParameterColumn(name), row, col);
}

std::shared_ptr<const TKNumberFormatter> TKSoilTableController::TParameterColumn::NumberFormatter(QChar separator) const
{
  // One formatter per column is kept and shared by its cells; a new one is made when the format or
  // the separator differs. The lambda holds copies of the values and not the column, so a
  // formatter already handed out goes on working after the columns are rebuilt or this entry is
  // replaced.
  TFormatter& cached = Formatter;
  if (!cached.Format || cached.Kind != Kind || cached.Width != Width || cached.Decimals != Decimals ||
      cached.Separator != separator)
  {
    cached = TFormatter{Kind, Width, Decimals, separator,
                        std::make_shared<const TKNumberFormatter>(
                          [kind = Kind, width = Width, decimals = Decimals, separator](double value)
                          { return TKParameters::FormatValueOfKind(kind, width, decimals, value, separator); })};
  }
  return cached.Format;
}

QString TKSoilTableController::FormatColumnValue(int col, double value) const
{
  const int index = col - SoilFirstParameterColumn;
  if (index >= 0 && index < int(FParameterColumns.size()))
  {
    // Real numbers take the same formatter as a fill uses, so a value formatted here looks like
    // one that came from the list.
    const TParameterColumn& column = FParameterColumns[size_t(index)];
    if (column.Kind == ParameterKindFixed || column.Kind == ParameterKindExponent ||
        column.Kind == ParameterKindGeneral)
      return (*column.NumberFormatter(DecimalSeparator()))(value);
  }
  return TKTableController::FormatColumnValue(col, value);
}

// Writes a value in the form its column shows and tells whether the cell changed. SoilToRow
// gathers these answers, and FillGrid uses them to decide whether a soil converted earlier from
// the row still holds.
bool TKSoilTableController::SetCellOf(const TParameterColumn& column, int col, int row, double value)
{
  TKGridModel& grid = Grid();
  if (col == FColorColumn)
  {
    // Colours pass through a signed number: -1 becomes 0xFFFFFFFF here and CellValueOf gives -1
    // again. Values above 2147483647 are held at that limit by TruncToInt, so a colour with its
    // top bit set has to arrive as a negative number.
    const TColor color = TColor(uint32_t(TruncToInt(value)));
    if (grid.CellColor(col, row) == color)
      return false;
    grid.SetCellColor(col, row, color);
    return true;
  }
  switch (column.Kind)
  {
  case ParameterKindFixed:
  case ParameterKindExponent:
  case ParameterKindGeneral:
    // Formatted when the cell is first read: a fill of thousands of soils formats none up front.
    return grid.ChangeCellNumber(col, row, value, column.NumberFormatter(DecimalSeparator()));
  case ParameterKindBoolean:
    if (grid.CellChecked(col, row) == (value > 0))
      return false;
    grid.SetCellChecked(col, row, value > 0);
    return true;
  case ParameterKindSet:
  {
    const TKComboList& combo = grid.Column(col).Combo;
    // A code that is not among the choices gives an empty cell rather than an error.
    const int index = int(combo.Codes.indexOf(QString::number(TruncToInt(value))));
    return grid.ChangeCellText(col, row, index >= 0 ? combo.Captions[index] : QString());
  }
  case ParameterKindInteger:
    return grid.ChangeCellText(col, row, QString::number(TruncToInt(value)));
  default:
    return false; // other texts have no cell encoding
  }
}

// Reads a cell back into the number SetCellOf took. Text in a set column that matches no caption
// gives -1; text in a numeric column that is no number throws EKTableError.
double TKSoilTableController::CellValueOf(const TParameterColumn& column, int row, int col) const
{
  const TKGridModel& grid = Grid();
  if (col == FColorColumn)
    return double(int32_t(grid.CellColor(col, row)));
  switch (column.Kind)
  {
  case ParameterKindBoolean:
    return grid.CellChecked(col, row) ? 1.0 : 0.0;
  case ParameterKindSet:
  {
    const TKComboList& combo = grid.Column(col).Combo;
    const int index = combo.IndexOf(grid.CellText(col, row));
    return index >= 0 ? combo.Codes[index].toDouble() : -1.0;
  }
  case ParameterKindInteger:
  case ParameterKindFixed:
  case ParameterKindExponent:
  case ParameterKindGeneral:
  {
    const QString text = TrimText(grid.CellText(col, row));
    if (text.isEmpty())
      return column.Default;
    // Cells hold the catalogue's forms (an exponent among them) or what an edit let through.
    double value = 0.0;
    if (ReadNumberText(text, DecimalSeparator(), true, value) == TKNumberReading::Number)
      return value;
    // The cell is made current before the throw, so the user finds it when the message appears.
    // The cast is there because this method is const and selecting is not.
    const_cast<TKSoilTableController*>(this)->SelectCell(col, row);
    throw EKTableError(QStringLiteral("\"%1\" is not a floating point value for %2.").arg(grid.CellText(col, row), CellName(col, row)));
  }
  default:
    return 0.0;
  }
}

// Fills the cells of all parameter columns, hidden ones too, so that a later store has the whole
// soil to read. The results are joined with |= because || would stop writing cells after the first
// change.
bool TKSoilTableController::SoilToRow(const TKSoil& soil, int row)
{
  TKGridModel& grid = Grid();
  bool changed = false;
  for (size_t i = 0; i < FParameterColumns.size(); ++i)
  {
    const TParameterColumn& column = FParameterColumns[i];
    const int col = SoilFirstParameterColumn + int(i);
    switch (column.Role)
    {
    case TColumnRole::Name:
      changed |= grid.ChangeCellText(col, row, soil.Name());
      // The number is written together with the name, and RowToSoil reads it in the same place, so
      // both depend on the table having a name column.
      changed |= grid.ChangeCellText(SoilIdentifierColumn, row, QString::number(soil.Id()));
      break;
    case TColumnRole::StressTable:
      changed |= grid.ChangeCellText(col, row, soil.StressTableName());
      break;
    case TColumnRole::BondStressTable:
      changed |= grid.ChangeCellText(col, row, soil.BondStressTableName());
      break;
    default:
      changed |= SetCellOf(column, col, row, SoilValueOf(soil, column));
      break;
    }
  }
  return changed;
}

// A bad numeric cell throws halfway and leaves the soil partly filled. The callers therefore
// convert into a fresh soil and use it only after this has returned.
void TKSoilTableController::RowToSoil(TKSoil& soil, int row) const
{
  for (size_t i = 0; i < FParameterColumns.size(); ++i)
  {
    const TParameterColumn& column = FParameterColumns[i];
    const int col = SoilFirstParameterColumn + int(i);
    switch (column.Role)
    {
    case TColumnRole::Name:
    {
      soil.SetName(Grid().CellText(col, row));
      // A row without a number is a new soil.
      int number = -1;
      if (!TryStrToInt(TrimText(Grid().CellText(SoilIdentifierColumn, row)), number))
        number = -1;
      soil.SetId(number);
      break;
    }
    case TColumnRole::StressTable:
      // Names longer than SoilStressTableNameLength are cut on their way into the soil; the cell
      // itself keeps its text.
      soil.SetStressTableName(Grid().CellText(col, row).left(SoilStressTableNameLength));
      break;
    case TColumnRole::BondStressTable:
      soil.SetBondStressTableName(Grid().CellText(col, row).left(SoilStressTableNameLength));
      break;
    default:
      SetSoilValueOf(soil, column, CellValueOf(column, row, col));
      break;
    }
  }
}

// --- Filling and storing ------------------------------------------------------------------------

void TKSoilTableController::FillGrid()
{
  if (!SoilList)
  {
    Grid().SetRows(0);
    FHasDefaultSoil = false;
    return;
  }
  const TKGridUpdateGuard update(Grid());
  // Sorting moves the soils, so it has to come before the index of the default material is looked
  // up.
  SoilList->SortByName();
  const int defaultIndex = SoilList->IndexOfName(TKSoilList::DefaultSoilName());
  FHasDefaultSoil = defaultIndex >= 0;
  // The default material gets no row: a list of five soils with it among them shows four.
  Grid().SetRows(SoilList->Count() - (FHasDefaultSoil ? 1 : 0));
  // After a change of the decimal separator this empties the cache, so that the loop below writes
  // every row anew.
  PruneRowSoils();
  // A row that shows its soil already keeps its cells; the others get the cells that differ.
  std::unordered_map<quint64, TRowSoils> known;
  known.reserve(size_t(Grid().Rows()));
  int row = 0;
  for (int i = 0; i < SoilList->Count(); ++i)
  {
    if (i == defaultIndex)
      continue;
    const TKSoil& soil = *SoilList->GetSoil(i);
    ++row;
    TRowSoils rowSoils;
    if (const auto it = FRowSoils.find(Grid().RowStamp(row)); it != FRowSoils.end())
      rowSoils = it->second;
    if (!rowSoils.Shown || !rowSoils.Shown->HasSameData(soil))
    {
      // Shown is the soil the cells were written from, Stored the soil last converted from them.
      // Stored outlives a fill that changes no cell and is dropped by one that does.
      if (SoilToRow(soil, row))
        rowSoils.Stored.reset();
      rowSoils.Shown = CopyOfSoil(soil);
    }
    // The stamp is read again, since writing cells renews it; filed under the old stamp, the entry
    // would not be found next time.
    known.emplace(Grid().RowStamp(row), std::move(rowSoils));
  }
  FRowSoils = std::move(known);
  NumberRows();
  // Has to follow the last write to the grid: a later one would raise the change count and void
  // the mark.
  MarkGridMatchesList();
  // A second soil of the default name shows as a row: a store would then drop the default
  // material, which only the full store does.
  bool defaultNameOnce = true;
  for (int i = defaultIndex + 1; defaultNameOnce && defaultIndex >= 0 && i < SoilList->Count(); ++i)
    defaultNameOnce = !SameTextAscii(SoilList->GetSoil(i)->Name(), TKSoilList::DefaultSoilName());
  if (defaultNameOnce)
    NoteRowsInList(defaultIndex, false);
  else
    FRowsInList = TRowsInList();
}

// Notes how rows and soils line up, so that the next store can write just the differences. It may
// be called only when the rows match the soils in order, with the soil at defaultIndex left out.
// The layout stamps show later whether soils or rows were added, removed or moved meanwhile.
void TKSoilTableController::NoteRowsInList(int defaultIndex, bool stored)
{
  FRowsInList.List = SoilList;
  FRowsInList.ListLayout = SoilList->LayoutStamp();
  FRowsInList.RowsLayout = Grid().RowsLayout();
  // A filled row shows its soil, which the store makes what the row's cells hold.
  FRowsInList.ChangeCount = stored ? Grid().ChangeCount() : 0;
  FRowsInList.DefaultIndex = defaultIndex;
  FRowsInList.Separator = DecimalSeparator();
  FRowsInList.TrailingDefault = false;
  FRowsInList.RowStamps.clear();
  // After a fill the row stamps stay empty, which makes StoreMovedRows decline until a store has
  // noted them.
  if (stored)
  {
    FRowsInList.RowStamps.reserve(size_t(Grid().Rows()));
    for (int row = 1; row <= Grid().Rows(); ++row)
      FRowsInList.RowStamps.push_back(Grid().RowStamp(row));
  }
}

bool TKSoilTableController::ListStandsAsNoted(int rows) const
{
  // With 10 rows and a default material noted, the list must hold 11 soils. The caller passes the
  // count that should fit: StoreChangedRows the rows of today, StoreMovedRows the rows noted at
  // the last store, as the grid may have gained or lost some since.
  const TRowsInList& noted = FRowsInList;
  return SoilList && noted.List == SoilList && SoilList->LayoutStamp() == noted.ListLayout &&
         FHasDefaultSoil == (noted.DefaultIndex >= 0) &&
         SoilList->Count() == rows + (noted.DefaultIndex >= 0 ? 1 : 0) + (noted.TrailingDefault ? 1 : 0);
}

// Turns a row index counted from 0 into a list position by stepping over the default material:
// with DefaultIndex at 2, the indexes 0, 1, 2, 3 give 0, 1, 3, 4.
int TKSoilTableController::NotedPosition(int index) const
{
  const int defaultIndex = FRowsInList.DefaultIndex;
  return index + (defaultIndex >= 0 && index >= defaultIndex ? 1 : 0);
}

// The first way to store, for rows that still stand where they were noted. Changed rows are
// written into the soils already in the list, so those objects stay in place. On false the list is
// untouched and the caller tries the next way.
bool TKSoilTableController::StoreChangedRows()
{
  const TRowsInList& noted = FRowsInList;
  const int rows = Grid().Rows();
  if (!ListStandsAsNoted(rows) || Grid().RowsLayout() != noted.RowsLayout || noted.Separator != DecimalSeparator() ||
      FRowSoilsSeparator != DecimalSeparator())
    return false;
  // Every changed row is converted before any soil changes: a bad cell leaves the list as it was.
  const QString defaultName = TKSoilList::DefaultSoilName();
  std::vector<std::pair<int, std::shared_ptr<const TKSoil>>> changed;
  if (Grid().ChangeCount() != noted.ChangeCount)
    for (int row = 1; row <= rows; ++row)
    {
      const quint64 stamp = Grid().RowStamp(row);
      // Stamps and change count run on one scale: with 50 noted, a row stamped 48 is as it was and
      // a row stamped 53 has changed.
      if (stamp <= noted.ChangeCount)
        continue;
      // A row converted before, and not changed since, gives that soil.
      std::shared_ptr<const TKSoil> soil;
      if (const auto known = FRowSoils.find(stamp); known != FRowSoils.end() && known->second.Stored)
        soil = known->second.Stored;
      else
      {
        auto converted = std::make_shared<TKSoil>();
        RowToSoil(*converted, row);
        soil = std::move(converted);
      }
      // Once a row bears the default name, the default material kept so far has to give way. That
      // is left to the full store.
      if (SameTextAscii(TrimText(soil->Name()), defaultName))
        return false;
      changed.emplace_back(row, std::move(soil));
    }
  for (const auto& [row, soil] : changed)
  {
    TKSoil* target = SoilList->GetSoil(NotedPosition(row - 1));
    if (!target->HasSameData(*soil))
    {
      target->Assign(*soil);
      // The converted soil was not given the list's definition, so the target gets it after the
      // assignment.
      target->SetSoilDefinition(SoilList->SoilDefinition());
    }
    // The number is compared apart from the data and after the assignment, so it comes out right
    // whether or not one took place.
    if (target->Id() != soil->Id())
      target->SetId(soil->Id());
  }
  // Every row now holds what its soil holds.
  std::vector<quint64>& stamps = FRowsInList.RowStamps;
  // The first store after a fill finds no stamps and takes them all; later ones replace those of
  // the changed rows.
  if (stamps.size() != size_t(rows))
  {
    stamps.clear();
    for (int row = 1; row <= rows; ++row)
      stamps.push_back(Grid().RowStamp(row));
  }
  else
    for (const auto& [row, soil] : changed)
      stamps[size_t(row - 1)] = Grid().RowStamp(row);
  FRowsInList.ChangeCount = Grid().ChangeCount();
  if (noted.TrailingDefault)
  {
    // As a full store, which keeps only the default material a fill found.
    SoilList->Delete(SoilList->Count() - 1);
    FRowsInList.TrailingDefault = false;
    // Deleting a soil gives the list a new layout stamp. Unless it is noted, the next store would
    // take the list for altered and rebuild it in full.
    FRowsInList.ListLayout = SoilList->LayoutStamp();
  }
  return true;
}

// The second way to store, for rows inserted or deleted since the last store. Unchanged rows keep
// their soil objects, the others get new ones, and the list is put together again in grid order.
// Whatever may refuse or throw over a cell is done before the first soil leaves the list.
bool TKSoilTableController::StoreMovedRows()
{
  const TRowsInList& noted = FRowsInList;
  const int defaultIndex = noted.DefaultIndex;
  if (noted.RowStamps.empty() || !ListStandsAsNoted(int(noted.RowStamps.size())) ||
      noted.Separator != DecimalSeparator() || FRowSoilsSeparator != DecimalSeparator())
    return false;
  // Every new or changed row is converted before the list changes: a bad cell leaves the list
  // as it was. A row converted before, and not changed since, gives a copy of that soil.
  const QString defaultName = TKSoilList::DefaultSoilName();
  const int rows = Grid().Rows();
  // Each row fills one of the two: keptAt with the list position of the soil it keeps, or made
  // with a new soil.
  std::vector<int> keptAt(static_cast<size_t>(rows), -1);
  std::vector<std::unique_ptr<TKSoil>> made(static_cast<size_t>(rows));
  // Rows unchanged since the store bear the stamps it noted, in the same order (inserts and
  // deletes keep the order of the others): each is found walking the noted stamps once.
  size_t next = 0;
  for (int row = 1; row <= rows; ++row)
  {
    const quint64 stamp = Grid().RowStamp(row);
    if (stamp <= noted.ChangeCount)
    {
      // Noted stamps 5, 7, 9 and rows stamped 5, 9: the walk steps over 7, whose row is gone, and
      // finds 9 at index 2. Rows in the order 9, 5 run off the end while looking for 5, and the
      // store in full takes over.
      while (next < noted.RowStamps.size() && noted.RowStamps[next] != stamp)
        ++next;
      // A row from before the store, or rows in another order: stored in full.
      if (next == noted.RowStamps.size())
        return false;
      keptAt[size_t(row - 1)] = NotedPosition(int(next));
      ++next;
      continue;
    }
    // An unknown stamp gets an entry here, so the soil converted for it is at hand for the next
    // store too. If the conversion throws, Stored stays empty and is tried again next time.
    TRowSoils& rowSoils = FRowSoils[stamp];
    if (!rowSoils.Stored)
    {
      auto converted = std::make_shared<TKSoil>();
      RowToSoil(*converted, row);
      rowSoils.Stored = std::move(converted);
    }
    if (SameTextAscii(TrimText(rowSoils.Stored->Name()), defaultName))
      return false;
    // The list gets a copy of its own; the cached soil must stay as the cells gave it, whatever
    // happens to the one in the list.
    made[size_t(row - 1)] = CopyOfSoil(*rowSoils.Stored);
  }
  // Taken from the last, so that no soil is looked up.
  std::vector<std::unique_ptr<TKObject>> taken(static_cast<size_t>(SoilList->Count()));
  for (int i = SoilList->Count() - 1; i >= 0; --i)
    taken[size_t(i)] = SoilList->Delete(i);
  for (int row = 1; row <= rows; ++row)
  {
    const int at = keptAt[size_t(row - 1)];
    // The walk above gives a position to one row at most, and NotedPosition steps over the default
    // material, so no slot of taken is released twice.
    std::unique_ptr<TKSoil> soil = at >= 0 ? std::unique_ptr<TKSoil>(static_cast<TKSoil*>(taken[size_t(at)].release()))
                                           : std::move(made[size_t(row - 1)]);
    soil->SetSoilDefinition(SoilList->SoilDefinition());
    SoilList->Append(std::move(soil));
  }
  // The default material keeps its values and number, last, as a full store leaves it.
  if (defaultIndex >= 0)
    SoilList->Append(std::unique_ptr<TKSoil>(static_cast<TKSoil*>(taken[size_t(defaultIndex)].release())));
  // The soils of deleted rows, those a changed row replaced and a trailing default material go
  // with Taken, as a full store leaves them.
  NoteRowsInList(defaultIndex >= 0 ? SoilList->Count() - 1 : -1, true);
  return true;
}

// Brings the list up to date with the rows, trying the changed rows first, then inserted and
// deleted ones, then a rebuild of the whole list. The conversions throw on a bad cell before any
// soil is replaced.
void TKSoilTableController::StoreGrid()
{
  TKTableController::StoreGrid();
  if (!SoilList)
    return;
  if (StoreChangedRows() || StoreMovedRows())
  {
    // The list holds the grid's rows where they stand; a refill would sort them by name.
    FMatchedList = nullptr;
    return;
  }
  // Every row is converted before the list changes: a bad cell leaves the list as it was.
  // A row converted before, and not changed since, gives a copy of that soil.
  PruneRowSoils();
  std::vector<std::unique_ptr<TKSoil>> soils;
  soils.reserve(size_t(Grid().Rows()));
  for (int row = 1; row <= Grid().Rows(); ++row)
  {
    TRowSoils& rowSoils = FRowSoils[Grid().RowStamp(row)];
    if (!rowSoils.Stored)
    {
      auto stored = std::make_shared<TKSoil>();
      RowToSoil(*stored, row);
      rowSoils.Stored = std::move(stored);
    }
    soils.push_back(CopyOfSoil(*rowSoils.Stored));
  }
  // The default material keeps its values and number unless a row took its name.
  std::unique_ptr<TKSoil> defaultSoil;
  const QString defaultName = TKSoilList::DefaultSoilName();
  const bool rowHasDefaultName = std::any_of(soils.begin(), soils.end(), [&](const auto& soil) {
    return SameTextAscii(TrimText(soil->Name()), defaultName);
  });
  // Taken out ahead of FreeItems, which clears the list.
  if (FHasDefaultSoil && !rowHasDefaultName)
    if (TKSoil* old = SoilList->FindSoil(defaultName))
      defaultSoil.reset(static_cast<TKSoil*>(SoilList->Remove(old).release()));
  SoilList->FreeItems();
  // The names were checked (filled, unique ignoring case and outer blanks), so every soil
  // goes in as AddSoil would take it, without searching the list for each.
  for (auto& soil : soils)
  {
    soil->SetSoilDefinition(SoilList->SoilDefinition());
    SoilList->Append(std::move(soil));
  }
  if (defaultSoil)
  {
    defaultSoil->SetSoilDefinition(SoilList->SoilDefinition());
    SoilList->Append(std::move(defaultSoil));
  }
  if (FHasDefaultSoil)
    SoilList->EnsureDefaultSoil();
  // The list now holds the grid's rows in the grid's order; a refill would sort them by name.
  FMatchedList = nullptr;
  // The notes are good only if rows and soils line up: no row has the default name, the counts
  // fit, and the default material is last or absent. Otherwise they are wiped, and the next store
  // rebuilds the list again.
  const int defaultIndex = FHasDefaultSoil ? SoilList->Count() - 1 : -1;
  if (!rowHasDefaultName && SoilList->Count() == Grid().Rows() + (FHasDefaultSoil ? 1 : 0) &&
      SoilList->IndexOfName(defaultName) == defaultIndex)
    NoteRowsInList(defaultIndex, true);
  else
    FRowsInList = TRowsInList();
}

// Brings the numbers of the soils at the given list positions into the identifier cells, without a
// refill that would sort the rows. Positions outside the list and that of the default material are
// passed over.
void TKSoilTableController::ShowSoilIds(const std::vector<int>& positions)
{
  const TRowsInList& noted = FRowsInList;
  const int rows = Grid().Rows();
  const int defaultIndex = noted.DefaultIndex;
  // Only while the rows stand where the last store found them.
  if (!ListStandsAsNoted(rows) || Grid().RowsLayout() != noted.RowsLayout || noted.RowStamps.size() != size_t(rows))
    return;
  // Nothing typed since the store: the rows still hold what their soils hold.
  const bool stored = Grid().ChangeCount() == noted.ChangeCount;
  for (int position : positions)
  {
    if (position < 0 || position >= SoilList->Count() || position == defaultIndex)
      continue;
    // The reverse of NotedPosition, with rows counted from 1: with DefaultIndex at 2, the
    // positions 0, 1, 3 give the rows 1, 2, 3.
    const int row = position + 1 - (defaultIndex >= 0 && position > defaultIndex ? 1 : 0);
    if (row > rows)
      continue;
    const QString id = QString::number(SoilList->GetSoil(position)->Id());
    // A negative number means the soil has none yet. A cell that already shows the number is not
    // written, so its row keeps its stamp.
    if (SoilList->GetSoil(position)->Id() < 0 || Grid().CellText(SoilIdentifierColumn, row) == id)
      continue;
    Grid().SetCellText(SoilIdentifierColumn, row, id);
    if (stored)
      FRowsInList.RowStamps[size_t(row - 1)] = Grid().RowStamp(row);
  }
  // Writing the numbers raised the change count. Taking over the new count keeps these rows from
  // being stored as changed; if edits were waiting already, the old count stays so that the next
  // store still finds them.
  if (stored)
    FRowsInList.ChangeCount = Grid().ChangeCount();
}

void TKSoilTableController::ControlsToData()
{
  StoreGrid();
}

void TKSoilTableController::DataToControls()
{
  FillGrid();
}

// --- Rows ---------------------------------------------------------------------------------------

void TKSoilTableController::StretchColumn()
{
  // No column stretches: the table scrolls.
}

void TKSoilTableController::AddRow()
{
  // Read before the base class adds the row, which may move the current cell; 0 means there is no
  // row to take a colour from.
  const int source = (CurrentRow() >= 1 && CurrentRow() <= Grid().Rows()) ? CurrentRow() : 0;
  TKTableController::AddRow();
  const int newRow = Grid().Rows();
  if (FColorColumn > 0 && source > 0)
    Grid().SetCellColor(FColorColumn, newRow, Grid().CellColor(FColorColumn, source));
  // Set before the store below, which reads this cell to learn that the soil is new.
  Grid().SetCellText(SoilIdentifierColumn, newRow, QStringLiteral("-1"));
  StoreGrid();
  if (!SoilList)
    return;
  SoilList->EnsureDefaultSoil();
  // The rows stand where the store left them, and the default material after them: shown by
  // no row, it is the one the fill found, or one the next store drops.
  if (FRowsInList.List == SoilList && FRowsInList.ChangeCount == Grid().ChangeCount() &&
      SoilList->Count() == Grid().Rows() + 1 &&
      SoilList->IndexOfName(TKSoilList::DefaultSoilName()) == SoilList->Count() - 1)
  {
    // EnsureDefaultSoil can alter the list after the store took its notes. Noting the layout again
    // keeps them valid, so the next store need not be a full one.
    FRowsInList.ListLayout = SoilList->LayoutStamp();
    if (FHasDefaultSoil)
      FRowsInList.DefaultIndex = SoilList->Count() - 1;
    else
      FRowsInList.TrailingDefault = true;
  }
}

void TKSoilTableController::InsertRow()
{
  TKTableController::InsertRow();
  const int current = CurrentRow();
  if (current < 1 || current > Grid().Rows())
    return;
  // Runs from the bottom up, as going down would spread one colour over all the rows below. With
  // colours A, B, C in rows 1 to 3 and row 2 current, row 4 takes C, row 3 takes B and row 2 keeps
  // B.
  if (FColorColumn > 0)
    for (int row = Grid().Rows(); row >= current + 1; --row)
      Grid().SetCellColor(FColorColumn, row, Grid().CellColor(FColorColumn, row - 1));
  // The current row is the renamed copy; the row below keeps the soil's number.
  Grid().SetCellText(SoilIdentifierColumn, current, QStringLiteral("-1"));
}

// Also makes the name in the current row unique. PasteSoilCollection calls it for each row it adds
// and so avoids names that are already in the table.
void TKSoilTableController::SelectCurrentCell()
{
  TKTableController::SelectCurrentCell();
  if (NameColumn > 0 && CurrentRow() >= 1 && CurrentRow() <= Grid().Rows())
    MakeNameUnique(NameColumn, CurrentRow());
}

void TKSoilTableController::InitNewRow()
{
  if (Grid().Rows() < 1)
    return;
  // A soil of catalogue defaults gives every cell its value, enumerations as codes.
  const TKSoil defaults;
  SoilToRow(defaults, 1);
  // These cells are written after SoilToRow, which has just filled them with the name, number and
  // stress table of the default soil.
  if (NameColumn > 0)
    Grid().SetCellText(NameColumn, 1, NewSoilName);
  Grid().SetCellText(SoilIdentifierColumn, 1, QStringLiteral("-1"));
  const int stressCol = ParameterColumn(StressTableKey);
  if (stressCol > 0)
    Grid().SetCellText(stressCol, 1, QString());
}

void TKSoilTableController::UpdateButtons()
{
  // Decided first: the host shows it with the other buttons.
  FStressTablesButtonVisible = ShowStressTablesButton && EditStressTableAllowed();
  TKTableController::UpdateButtons();
  DoEditStressTableAllowed(EditStressTableAllowed());
}

void TKSoilTableController::CurrentCellChanged()
{
  // Moving between cells changes nothing; a grid changed since the last report does.
  if (Grid().ChangeCount() != FReportedChangeCount)
    DoDataChanged(true);
}

// Checks the names after an edit in the name column and returns false if they are refused; other
// columns are left to the base class.
bool TKSoilTableController::EndCellEdit(int col, int row)
{
  if (Grid().ChangeCount() != FReportedChangeCount)
    DoDataChanged(true);
  if (col != NameColumn || !Grid().IsCell(col, row))
    return TKTableController::EndCellEdit(col, row);
  try
  {
    CheckNames();
  }
  catch (const EKTableError& e)
  {
    // The old name goes back before the message opens, so whatever runs while the box is up finds
    // it restored.
    Grid().SetCellText(col, row, Grid().PreviousEditText());
    ShowCenteredMessageDlg(e.Message(), TKMsgDlgType::Warning, TKMsgButton::OK, 0);
    return false;
  }
  return true;
}

// --- Clipboard, drag and drop -------------------------------------------------------------------

std::vector<int> TKSoilTableController::SelectedDataRows() const
{
  std::vector<int> rows;
  for (int row : Selection().Rows)
    if (row >= 1 && row <= Grid().Rows())
      rows.push_back(row);
  // Ascending and without repeats: CutSelection deletes along this list from its end, and a row
  // listed twice would take a neighbour with it.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// Puts the rows into a temporary list and has that save itself, which gives the form
// PasteSoilCollection loads. A bad cell throws as in RowToSoil. Lines are parted by CR LF, and one
// more closes the text.
QString TKSoilTableController::SoilsText(const std::vector<int>& rows) const
{
  TKSoilList list;
  list.SetDefinition(&FSoilDefinition);
  for (int row : rows)
  {
    auto soil = std::make_unique<TKSoil>();
    RowToSoil(*soil, row);
    soil->SetSoilDefinition(&FSoilDefinition);
    list.Append(std::move(soil));
  }
  QStringList lines;
  int version = SoilTextCurrentVersion;
  list.SaveToStrings(lines, version);
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString TKSoilTableController::DragRow(int row) const
{
  return SoilsText({row});
}

bool TKSoilTableController::CopySelectedSoils()
{
  const std::vector<int> rows = SelectedDataRows();
  if (rows.empty())
    return false;
  // While this is set, DropText ignores what it is given. It has to be cleared on the way out
  // through the exception too, or later drops would be ignored as well.
  OwnDrag = true;
  try
  {
    ClipboardText().SetText(SoilsText(rows));
  }
  catch (...)
  {
    OwnDrag = false;
    throw;
  }
  OwnDrag = false;
  return true;
}

void TKSoilTableController::CopySelection(bool withHeaders)
{
  if (!CopySelectedSoils())
    TKTableController::CopySelection(withHeaders);
}

void TKSoilTableController::CutSelection()
{
  const std::vector<int> rows = SelectedDataRows();
  if (rows.empty())
  {
    TKTableController::CutSelection();
    return;
  }
  // The copy comes before the deletion: if a bad cell makes it throw, all rows are still there.
  CopySelectedSoils();
  // From the last row to the first, as each deletion moves the rows below it up. With rows 2 and 4
  // selected, deleting 2 first would make 4 mean the former row 5.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    Grid().DeleteRow(*it);
  SetSelection({});
  SetCurrentCell(CurrentCol(), std::min(CurrentRow(), Grid().Rows()));
}

void TKSoilTableController::Paste()
{
  const QStringList lines = SplitTextLines(ClipboardText().Text());
  // The first line decides: the start tag means whole soils, which become new rows, and anything
  // else is left to the base class.
  if (!lines.isEmpty() && lines.first() == SoilCollectionStartTag)
    PasteSoilCollection(lines);
  else
    TKTableController::Paste();
}

void TKSoilTableController::PasteSoilCollection(const QStringList& lines)
{
  // The text is read in full into a temporary list before the table gets its first new row.
  TKSoilList list;
  list.SetDefinition(&FSoilDefinition);
  QStringList strings = lines;
  int version = SoilTextCurrentVersion;
  list.LoadFromStrings(strings, version);
  // Every soil gets a new row after the last: nothing in the table is overwritten.
  for (int i = 0; i < list.Count() && Grid().Rows() < std::max(MaxRows(), 0); ++i)
  {
    // The loop ends once the table has MaxRows rows: of five soils pasted with room for two, the
    // first two arrive.
    Grid().InsertRows(Grid().Rows() + 1, 1);
    const int row = Grid().Rows();
    SoilToRow(*list.GetSoil(i), row);
    // A pasted soil counts as new, so it does not keep the number it had in the text.
    Grid().SetCellText(SoilIdentifierColumn, row, QStringLiteral("-1"));
    // SelectCurrentCell works on the current row, so the new row must be current before its name
    // can be made unique.
    SetCurrentCell(NameColumn > 0 ? NameColumn : FirstDataCol(), row);
    SelectCurrentCell();
  }
}

void TKSoilTableController::DropText(const QString& text)
{
  if (OwnDrag)
    return;
  PasteSoilCollection(SplitTextLines(text));
}

// A movement counts as a drag when it goes more than 10 sideways or more than 5 up or down: 10 and
// 5 together are not enough, 11 and 0 are.
bool TKSoilTableController::IsDragMove(const QPoint& start, const QPoint& pos)
{
  return std::abs(pos.x() - start.x()) > 10 || std::abs(pos.y() - start.y()) > 5;
}

void TKSoilTableController::DoDataChanged(bool changed)
{
  // Noted before the callback runs, so that cells the callback itself writes still count as a
  // change to report.
  FReportedChangeCount = Grid().ChangeCount();
  if (OnDataChanged)
    OnDataChanged(changed);
}

void TKSoilTableController::DoEditStressTableAllowed(bool allowed)
{
  if (OnEditStressTableAllowed)
    OnEditStressTableAllowed(allowed);
}

void TKSoilTableController::MatchMaterial(
  const std::function<std::unique_ptr<TKSoil>(std::unique_ptr<TKSoil>)>& match)
{
  StoreGrid();
  const int row = CurrentRow();
  if (row < 1 || row > Grid().Rows())
  {
    ShowCenteredMessageDlg(QStringLiteral("Please select row first."), TKMsgDlgType::Warning, TKMsgButton::OK, 0);
    return;
  }
  // The whole row, so that a copy changes only the matched values and every other cell keeps
  // its own.
  auto soil = std::make_unique<TKSoil>();
  RowToSoil(*soil, row);
  // The callback takes over the soil and may return null, which leaves the row as it is. A result
  // goes into the grid alone; the list gets it with the next store.
  if (const std::unique_ptr<TKSoil> matched = match(std::move(soil)))
  {
    SoilToRow(*matched, row);
    DoDataChanged(true);
  }
}
