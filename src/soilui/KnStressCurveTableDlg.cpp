/*
 * Builds the stress table editor and keeps its grid, chart and number-of-tests edit in step. The
 * constructor lays out the widgets and hooks three callbacks into the controller, and FormShow
 * turns the parameter keys into columns, headings, cells and a first drawing. From then on a
 * change of the curve comes back through OnCurveChanged to RedrawChart, which draws from a plan
 * computed anew. Headings and drawing do nothing while the controller has no keys, so the keys
 * must be set before the form is shown. Leaving the table or the number edit is reported through
 * OnChange.
 */
#include "KnStressCurveTableDlg.h"

#include "KnCompanyData.h"
#include "KnDrawingControls.h"
#include "KnGlobalConstants.h"
#include "KnGlobals.h"
#include "KnParameters.h"
#include "KnParametersWinUtils.h"
#include "KnStrings.h"
#include "KnUIFrameCtrl.h"
#include "KnUtils.h"
#include "KnVersionInfo.h"
#include "NumEdit.h"
#include "UIChartStyle.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The five texts stand in the order Dutch, English, German, French and English again. The window's
// own captions go through LangText and the labels of the title block through OutputLangText, so
// the two can differ in language.
const TSL SNumberOfTests = {{"Aantal proeven", "Number of tests", "Anzahl Versuche", "Nombre d'essais", "Number of tests"}};
const TSL SPrint = {{"Afdrukken", "Print", "Drucken", "Imprimer", "Print"}};
const TSL SPhone = {{"Tel.", "Phone", "Tel.", "Tél.", "Phone"}};
const TSL SFax = {{"Fax", "Fax", "Fax", "Fax", "Fax"}};
const TSL SDate = {{"datum", "date", "Datum", "date", "date"}};
const TSL SDrawn = {{"get.", "drw.", "gez.", "dess.", "drw."}};
const TSL SAnnex = {{"Bijlage", "Annex", "Anlage", "Annexe", "Annex"}};

// Also serves as the spare height of the heading: two caption lines give 2 * 16 + 16 = 48 pixels.
constexpr int HeadingLineHeight = 16;
constexpr int MinChartWidth = 360;
// The least left rim; RedrawChart widens it for a long Y title and returns to this value for a
// short one.
constexpr int ChartLeftRim = 65;

// A cell never stays empty: an empty text is written as one blank.
QString CellText(const QString& text)
{
  return text.isEmpty() ? QStringLiteral(" ") : text;
}

bool IsInside(const QWidget* widget, const QWidget* panel)
{
  // isAncestorOf is false for the widget itself, hence the separate comparison. A null pointer on
  // either side counts as outside.
  return widget && panel && (widget == panel || panel->isAncestorOf(widget));
}

// A small drawn printer: paper above a grey body with a paper slot.
QIcon PrinterIcon()
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QColor ink(60, 60, 60);
  p.fillRect(QRect(4, 1, 8, 6), Qt::white);
  p.setPen(ink);
  p.drawRect(QRect(4, 1, 8, 6));
  p.fillRect(QRect(1, 6, 14, 6), QColor(170, 170, 170));
  p.drawRect(QRect(1, 6, 14, 6));
  p.fillRect(QRect(4, 10, 8, 5), Qt::white);
  p.drawRect(QRect(4, 10, 8, 5));
  p.fillRect(QRect(12, 8, 2, 1), QColor(40, 160, 40));
  return QIcon(pixmap);
}

} // namespace

// The controller made here is the one CurveTable casts the base's table to with a static_cast.
// Another controller type passed to the base would make that cast invalid.
TKStressCurveTableDlg::TKStressCurveTableDlg(QWidget* parent)
  : TKTableDlg(std::make_unique<TKStressCurveTableController>(), parent)
{
  setObjectName(QStringLiteral("StressCurveTableDlg"));
  SetHelpContext(220);

  // The table at the left, the chart panel beside it, the bottom panel below both.
  QWidget* main = MainPanel();
  FTablePanel = main->findChild<QWidget*>(QStringLiteral("TablePanel"));
  // The base form has put the table panel straight into its vertical layout. It is taken out and
  // placed in a new row, so that the chart can stand beside it while the bottom panel stays below
  // both. The cast relies on the base using a QVBoxLayout.
  auto* mainLayout = static_cast<QVBoxLayout*>(main->layout());
  mainLayout->removeWidget(FTablePanel);
  auto* row = new QWidget(main);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(6);
  rowLayout->addWidget(FTablePanel);
  mainLayout->addWidget(row, 1);

  FChartPanel = new QWidget(row);
  FChartPanel->setObjectName(QStringLiteral("ChartPanel"));
  FChartPanel->setMinimumWidth(MinChartWidth);
  rowLayout->addWidget(FChartPanel, 1);
  auto* chartLayout = new QVBoxLayout(FChartPanel);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  chartLayout->setSpacing(2);
  FFramePanel = new QWidget(FChartPanel);
  FFramePanel->setObjectName(QStringLiteral("FramePanel"));
  chartLayout->addWidget(FFramePanel, 1);
  auto* frameLayout = new QVBoxLayout(FFramePanel);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  FAreaFrame = new TUIFrameCtrl(FFramePanel);
  FAreaFrame->setObjectName(QStringLiteral("AreaFrame"));
  FAreaFrame->setAccessibleName(QStringLiteral("Stress curve drawing"));
  // A landscape sheet fits the panel beside the table.
  FAreaFrame->SetOrientation(1);
  frameLayout->addWidget(FAreaFrame);

  FCurveChart = new TKStressCurveChart(FAreaFrame);
  FCurveChart->setObjectName(QStringLiteral("CurveChart"));
  FCurveChart->setAccessibleName(QStringLiteral("Stress curve chart"));
  // Automatic redrawing is off during the set-up, so that the setters below need not each draw the
  // chart.
  FCurveChart->SetAutoRedraw(false);
  FCurveChart->SetCaption(QStringLiteral("X-Y Curve"));
  FCurveChart->SetIdAbscissa(QStringLiteral("X []"));
  FCurveChart->SetIdOrdinate(QStringLiteral("Y []"));
  FCurveChart->SetLRim(ChartLeftRim);
  FCurveChart->SetRRim(16);
  FCurveChart->SetTRim(32);
  FCurveChart->SetBRim(45);
  FCurveChart->SetGridStyle(gsNone);
  FCurveChart->SetLegend(lpNone);
  FCurveChart->SetMouseAction(maNone);
  // These ranges of 0 to 10 apply until a plan brings its own; RedrawChart leaves them alone when
  // the plan has none.
  FCurveChart->SetRangeLoX(0);
  FCurveChart->SetRangeHiX(10);
  FCurveChart->SetRangeLoY(0);
  FCurveChart->SetRangeHiY(10);
  FCurveChart->SetLanguageOutput(LanguageEnglish);
  FCurveChart->SetAutoRedraw(true);
  FAreaFrame->SetDrawing(FCurveChart);

  FPrintToolbar = new QToolBar(FChartPanel);
  FPrintToolbar->setObjectName(QStringLiteral("PrintToolbar"));
  FPrintButton = FPrintToolbar->addAction(PrinterIcon(), QString());
  FPrintButton->setObjectName(QStringLiteral("PrintButton"));
  connect(FPrintButton, &QAction::triggered, this, [this] { RunTableAction([this] { PrintButtonClick(); }); });
  chartLayout->addWidget(FPrintToolbar, 0, Qt::AlignRight);

  FBottomPanel = new QWidget(main);
  FBottomPanel->setObjectName(QStringLiteral("BottomPanel"));
  mainLayout->addWidget(FBottomPanel);
  auto* bottomLayout = new QHBoxLayout(FBottomPanel);
  bottomLayout->setContentsMargins(0, 4, 0, 4);
  auto* testsPanel = new QWidget(FBottomPanel);
  testsPanel->setObjectName(QStringLiteral("NumberOfTestsPanel"));
  auto* testsLayout = new QHBoxLayout(testsPanel);
  testsLayout->setContentsMargins(0, 0, 0, 0);
  FNumberOfTestsLabel = new QLabel(testsPanel);
  FNumberOfTestsLabel->setObjectName(QStringLiteral("NumberOfTestsLabel"));
  FNumberOfTestsNumEdit = new TNumEdit(testsPanel);
  FNumberOfTestsNumEdit->setObjectName(QStringLiteral("NumberOfTestsNumEdit"));
  FNumberOfTestsNumEdit->setAccessibleName(QStringLiteral("Number of tests"));
  // The edit takes whole numbers up to 1000000, yet the controller reads it back as a double
  // through ReadNumberOfTests.
  FNumberOfTestsNumEdit->SetValueType(TValueTypeSet::AsInt);
  FNumberOfTestsNumEdit->SetMaxLength(12);
  FNumberOfTestsNumEdit->SetMaxValue(1000000);
  FNumberOfTestsNumEdit->setFixedWidth(57);
  FNumberOfTestsLabel->setBuddy(FNumberOfTestsNumEdit);
  testsLayout->addWidget(FNumberOfTestsLabel);
  testsLayout->addWidget(FNumberOfTestsNumEdit);
  bottomLayout->addWidget(testsPanel);
  bottomLayout->addStretch(1);

  TKStressCurveTableController& table = CurveTable();
  // The callbacks hold this dialog's pointer, so the destructor has to clear them again.
  table.ShowNumberOfTests = [this](int value) { FNumberOfTestsNumEdit->SetValue(value); };
  table.ReadNumberOfTests = [this] { return FNumberOfTestsNumEdit->Value(); };
  table.OnCurveChanged = [this] { RedrawChart(); };
  // The signal comes from the application and covers focus moves between any of its widgets;
  // FocusChanged sorts out those that concern this editor.
  connect(qApp, &QApplication::focusChanged, this, &TKStressCurveTableDlg::FocusChanged);
}

// Child widgets are destroyed later, by the base classes, when this class's own members are
// already gone. A focus move or a curve change at that moment would run code on a half-destroyed
// dialog, so every path back into it is cut first.
TKStressCurveTableDlg::~TKStressCurveTableDlg()
{
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  CurveTable().OnCurveChanged = nullptr;
  CurveTable().ShowNumberOfTests = nullptr;
  CurveTable().ReadNumberOfTests = nullptr;
}

void TKStressCurveTableDlg::FormCreate()
{
  TKTableDlg::FormCreate();
  SetShowClipboardButtons(true);
  SetButtonPanelVisible(false);
  ApplyFrameControlStyle(*FAreaFrame);
  ApplyChartStyle(*FCurveChart);
  TChartFont title = FCurveChart->FontTitle();
  title.Font.setPointSize(8);
  FCurveChart->SetFontTitle(title);
  TKStressCurveTableController& table = CurveTable();
  table.FirstMonotonicKind = MonotonicNone;
  table.ValueMonotonicKinds = {MonotonicNone, MonotonicNone, MonotonicNone};
  // Goes through the setter so that the columns follow the flag. As long as no keys are set, its
  // headings and redraw return at once.
  SetPseudoValues(true);
  table.PseudoValuesAvailable = true;
  table.UseNumberOfTests = false;
  FShowNumberOfTests = false;
}

void TKStressCurveTableDlg::FormShow()
{
  // The bottom panel takes no height while the base form is shown; the branches further down
  // either give it a height or hide it.
  FBottomPanel->setFixedHeight(0);
  TKTableDlg::FormShow();
  SetColumnHeadings();
  TKStressCurveTableController& table = CurveTable();
  // The columns get their formats and limits here, before FillGrid writes values into them. The
  // number edit is bound to its parameter only when the number of tests is in use and has a key.
  RunTableAction([this, &table] {
    table.SetupColumns();
    if (table.UseNumberOfTests && !table.NumberOfTestsKey.isEmpty())
      BindNumEditToParameter(table.Catalogue(), *FNumberOfTestsNumEdit, table.NumberOfTestsKey);
  });
  auto* bottomLayout = static_cast<QHBoxLayout*>(FBottomPanel->layout());
  auto* chartLayout = static_cast<QVBoxLayout*>(FChartPanel->layout());
  if (FShowNumberOfTests)
  {
    // The print toolbar moves down beside the number-of-tests edit, which leaves the chart the
    // full height of its panel.
    chartLayout->removeWidget(FPrintToolbar);
    FPrintToolbar->setParent(FBottomPanel);
    bottomLayout->addWidget(FPrintToolbar, 0, Qt::AlignRight);
    FBottomPanel->setMinimumHeight(0);
    FBottomPanel->setMaximumHeight(QWIDGETSIZE_MAX);
    // The extra 8 pixels are the layout's margins of 4 above and 4 below: an edit of 22 pixels
    // gives a panel of 30.
    FBottomPanel->setFixedHeight(FNumberOfTestsNumEdit->sizeHint().height() + 2 * 4);
    FBottomPanel->show();
  }
  else
  {
    // An earlier showing may have moved the toolbar to the bottom panel; it is taken back only in
    // that case, so repeated showings do not add it twice.
    if (FPrintToolbar->parentWidget() != FChartPanel)
    {
      bottomLayout->removeWidget(FPrintToolbar);
      FPrintToolbar->setParent(FChartPanel);
      chartLayout->addWidget(FPrintToolbar, 0, Qt::AlignRight);
    }
    // Qt hides a widget when its parent changes, so the toolbar is shown explicitly.
    FPrintToolbar->show();
    FBottomPanel->hide();
  }
  // Comes after the column set-up, and the final redraw comes after this, so that the chart is
  // drawn from the curve whose points the grid shows.
  RunTableAction([&table] { table.FillGrid(); });
  table.NumberRows();
  ColumnsChanged();
  RedrawChart();
}

void TKStressCurveTableDlg::UpdateCaptions()
{
  TKTableDlg::UpdateCaptions();
  FNumberOfTestsLabel->setText(LangText(SNumberOfTests));
  FPrintButton->setText(LangText(SPrint));
  FPrintButton->setToolTip(LangText(SPrint));
}

void TKStressCurveTableDlg::SetShowNumberOfTests(bool value)
{
  // Only stored here: the panel and the toolbar are rearranged at the next FormShow. Whether the
  // edit is bound to a parameter depends on the controller's UseNumberOfTests, a separate switch.
  FShowNumberOfTests = value;
}

void TKStressCurveTableDlg::SetPseudoValuesAvailable(bool value)
{
  // Passing true merely lifts the restriction; it neither turns pseudo values on nor refreshes the
  // headings.
  CurveTable().PseudoValuesAvailable = value;
  if (!value)
    SetPseudoValues(false);
}

void TKStressCurveTableDlg::SetPseudoValues(bool value)
{
  // The flag comes first because the three calls after it read it: the columns are shown or
  // hidden, then the panel is sized for the columns shown, then the chart is planned with or
  // without the extra series.
  CurveTable().PseudoValues = value;
  CurveTable().ApplyPseudoValueColumns();
  SetColumnHeadings();
  RedrawChart();
}

void TKStressCurveTableDlg::SetEditEnabled(bool value)
{
  TableTopGrid()->setEnabled(value);
  FPrintButton->setEnabled(value);
  FNumberOfTestsLabel->setEnabled(value);
  FNumberOfTestsNumEdit->setEnabled(value);
}

QString TKStressCurveTableDlg::GetValueParameterName(int i) const
{
  // Index 0 is tau, 1 the characteristic tau and 2 the mean tau; another index gives an empty
  // name.
  return i >= 0 && i < 3 ? CurveTable().ValueKeys[size_t(i)] : QString();
}

void TKStressCurveTableDlg::SetValueParameterName(int i, const QString& name)
{
  // The name is stored without touching the grid. Columns and headings follow when SetupColumns
  // and SetColumnHeadings run, as FormShow does.
  if (i >= 0 && i < 3)
    CurveTable().ValueKeys[size_t(i)] = name;
}

void TKStressCurveTableDlg::SetValueMonotonicKind(int i, uint8_t kind)
{
  if (i < 0 || i >= 3)
    return;
  // Unlike a parameter name, a monotonic kind reaches the column at once. An index outside 0 to 2
  // has been ignored above.
  CurveTable().ValueMonotonicKinds[size_t(i)] = kind;
  CurveTable().ApplyMonotonicKinds();
}

void TKStressCurveTableDlg::SetFirstMonotonicKind(uint8_t kind)
{
  CurveTable().FirstMonotonicKind = kind;
  CurveTable().ApplyMonotonicKinds();
}

void TKStressCurveTableDlg::SetColumnHeadings()
{
  TKStressCurveTableController& table = CurveTable();
  if (!table.HasKeys())
    return;
  const TKParameters& parameters = table.Catalogue();
  std::vector<std::pair<int, QString>> used = {{StressColumnSigma, table.FirstKey},
                                               {StressColumnTau, table.ValueKeys[0]}};
  // Tests whether pseudo values are available, not whether they are shown, so the common width and
  // line count stay the same when the user switches them on and off.
  if (table.PseudoValuesAvailable)
  {
    used.emplace_back(StressColumnCharacteristic, table.ValueKeys[1]);
    used.emplace_back(StressColumnMean, table.ValueKeys[2]);
  }
  // The largest line count is found first, because each heading is then built for that same number
  // of lines.
  int lines = 1;
  for (const auto& [col, key] : used)
    lines = std::max(lines, parameters.GetCaptionLineCount(key, InterfaceLanguage));
  TableTopGrid()->horizontalHeader()->setFixedHeight(lines * HeadingLineHeight + HeadingLineHeight);
  const auto measure = [this](const QString& text) { return TableTopGrid()->horizontalHeader()->fontMetrics().horizontalAdvance(text); };
  int width = 0;
  for (const auto& [col, key] : used)
  {
    int headingWidth = 0;
    QString heading;
    parameters.GetMultiLineCaptionWithUnit(key, InterfaceLanguage, lines, measure, headingWidth, heading);
    table.Grid().Column(col).Heading = heading;
    // The sigma column starts the common width with a minimum of 72, which a heading of 62 plus 10
    // just reaches. A sigma heading of 50 gives 72, and a tau heading of 80 then raises the width
    // to 90 for both.
    if (col == StressColumnSigma)
      width = headingWidth >= 62 ? headingWidth + 10 : 72;
    else
      width = std::max(width, headingWidth + 10);
  }
  for (const auto& [col, key] : used)
    table.Grid().Column(col).Width = width;
  table.Grid().Column(StressColumnHidden).Hidden = true;
  table.Grid().ColumnsChanged();
  ColumnsChanged();
  const int rowBar = TableToolbar()->isVisible() ? TableToolbar()->sizeHint().width() : 0;
  // The required width counts four value columns when pseudo values are available, even if two are
  // shown. With a row number column of 33, no toolbar and a width of 90, that is 33 + 360 + 8 =
  // 401, plus what the panel is wider than its grid. The panel itself is sized below for the shown
  // columns.
  FRequiredTableWidth = table.Grid().Column(1).Width + rowBar + (table.PseudoValuesAvailable ? 4 : 2) * width + 8 +
                        (FTablePanel->width() - TableTopGrid()->width());
  // The table panel keeps the width its columns need (and the shown columns' scroll bar).
  const int shown = (table.PseudoValuesAvailable && table.PseudoValues) ? 4 : 2;
  FTablePanel->setFixedWidth(table.Grid().Column(1).Width + rowBar + shown * width + 12 +
                             TableTopGrid()->verticalScrollBar()->sizeHint().width());
}

void TKStressCurveTableDlg::RedrawChart()
{
  TKStressCurveTableController& table = CurveTable();
  if (!table.HasKeys())
    return;
  // The plan is kept as a member so that ChartPlan can tell what was drawn last. Pseudo values
  // count only when they are both available and switched on.
  FPlan = PlanStressCurveChart(table.Curve(), table.Catalogue(), table.FirstKey, table.ValueKeys[0],
                               table.PseudoValuesAvailable && table.PseudoValues, ChartTitle, CurveName,
                               FCurveChart->LanguageOutput());
  TUIChart& chart = *FCurveChart;
  // The former setting is remembered and put back at the end, so the rebuild causes one explicit
  // redraw and a caller who had switched automatic drawing off keeps it off.
  const bool autoRedraw = chart.AutoRedraw();
  chart.SetAutoRedraw(false);
  chart.Clear();
  chart.SetCaption(FPlan.Caption);
  chart.SetIdAbscissa(FPlan.XTitle);
  chart.SetIdOrdinate(FPlan.YTitle);
  // The Y title stands left of the axis, ending there: the rim widens when it is longer.
  const int titleWidth = QFontMetrics(chart.FontAxisIdY().Font).horizontalAdvance(FPlan.YTitle) + 8;
  // A title 80 pixels wide needs 88 and widens the rim; one of 40 needs 48 and leaves it at 65.
  chart.SetLRim(std::max(ChartLeftRim, titleWidth));
  for (const TKChartSeriesPlan& series : FPlan.Series)
  {
    chart.SetColorData(series.Color);
    chart.SetLineStyle(series.PenStyle);
    for (size_t i = 0; i < series.Points.size(); ++i)
    {
      // The first point moves the pen without drawing, so that a series is not joined to the end
      // of the one before. A series of one point therefore gets no line.
      const auto& [x, y] = series.Points[i];
      if (i == 0)
        chart.MoveTo(x, y);
      else
        chart.LineTo(x, y);
    }
  }
  // Colour and line style are put back so that later drawing does not inherit those of the last
  // series.
  chart.SetColorData(0);
  chart.SetLineStyle(psSolid);
  if (FPlan.RangesSet)
  {
    chart.SetRangeLoX(FPlan.XLow);
    chart.SetRangeHiX(FPlan.XHigh);
    chart.SetRangeLoY(FPlan.YLow);
    chart.SetRangeHiY(FPlan.YHigh);
  }
  chart.SetAutoRedraw(autoRedraw);
  chart.Redraw();
  FPrintButton->setEnabled(true);
}

void TKStressCurveTableDlg::FillTitleBlock()
{
  TUIFrameCtrl& frame = *FAreaFrame;
  QString name1, name2, address, postal, phone, fax;
  QImage logo;
  // Without company data the texts stay empty and the logo null. They are written all the same, so
  // that values from an earlier print do not remain in the frame.
  if (HasGlobalCompanyData())
  {
    const TKCompanyData& company = GlobalCompanyData();
    name1 = company.Name1();
    name2 = company.Name2();
    address = company.Address();
    const QString code = TrimText(company.PostalCode());
    const QString city = TrimText(company.City());
    // Postal code and city are joined by one blank only if both are there; a missing part leaves
    // no stray blank.
    postal = code.isEmpty() || city.isEmpty() ? code + city : code + u' ' + city;
    phone = company.Telephone();
    fax = company.Telefax();
    logo = company.Logo();
  }
  frame.SetText(QStringLiteral("Text11a"), CellText(name1));
  frame.SetText(QStringLiteral("Text11b"), CellText(name2));
  frame.SetText(QStringLiteral("Text11c"), CellText(address));
  frame.SetText(QStringLiteral("Text11d"), CellText(postal));
  frame.SetText(QStringLiteral("Text11e2"), CellText(phone));
  frame.SetText(QStringLiteral("Text11f2"), CellText(fax));
  frame.SetLogo(logo);
  const TKVersionInfo info = HasGlobalVersionInfo() ? GlobalVersionInfo() : TKVersionInfo();
  QString program = info.GetProductName() + u' ' + info.GetMajorMinorText();
  const QString project = HasAppGlobals() ? AppGlobals().GetInputFileName() : QString();
  // An open project adds its file name without the folder, after a colon; without one the cell
  // holds just product name and version.
  if (!project.isEmpty())
    program += QStringLiteral(" : ") + QFileInfo(project).fileName();
  frame.SetText(QStringLiteral("Text21c"), CellText(program));
  frame.SetText(QStringLiteral("Text11e1"), CellText(OutputLangText(SPhone)));
  frame.SetText(QStringLiteral("Text11f1"), CellText(OutputLangText(SFax)));
  frame.SetText(QStringLiteral("Text12a"), CellText(OutputLangText(SDate)));
  frame.SetText(QStringLiteral("Text13a"), CellText(OutputLangText(SDrawn)));
  frame.SetText(QStringLiteral("Text32a"), CellText(OutputLangText(SAnnex)));
}

void TKStressCurveTableDlg::PrintButtonClick()
{
  // The title block is filled at each print, so that it carries the company data and project name
  // of that moment.
  FillTitleBlock();
  // The job and a proposed PDF file are named like the chart: title and curve.
  const QString curve = CurveName.trimmed();
  // A title "Table" and a curve "A" give "Table (A)"; a curve name of blanks leaves "Table"
  // without empty brackets.
  FAreaFrame->SetPrintTitle(curve.isEmpty() ? ChartTitle : ChartTitle + QStringLiteral(" (") + curve + u')');
  FAreaFrame->PrintWithDialog(true);
}

void TKStressCurveTableDlg::FocusChanged(QWidget* old, QWidget* now)
{
  // Qt passes null when the focus comes from or goes to another application. Such moves, and moves
  // to another window such as a message, are not reported as leaving the editor.
  if (!now || !old || now->window() != old->window() || !isVisible())
    return;
  // Both ends are tested against the whole panel, so going from cell to cell or into a cell's
  // editor does not count as leaving.
  const bool leftTable = IsInside(old, FTablePanel) && !IsInside(now, FTablePanel);
  const bool leftTests = old == FNumberOfTestsNumEdit && now != FNumberOfTestsNumEdit;
  if ((leftTable || leftTests) && OnChange)
    OnChange();
}
