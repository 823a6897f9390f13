/*
 * Holds page settings (paper, margins, and an orientation and axes choice for each tab) and lets
 * the user edit them in a modal window that writes back to the component. Execute copies the tabs,
 * builds the window, lets Prepare fill it from the component and, on OK, derives the margins and
 * paper size from the current tab and passes the paper and orientation to the print target. While
 * the window is open, StoreTab and LoadTab move one tab at a time between the controls and the
 * component, with FLoadedTab naming the tab the controls belong to. Tab margins are in
 * millimetres, while the component's own paper and margins are whole hundredths of a millimetre or
 * thousandths of an inch.
 */
#include "KnPageSetup.h"

#include "KnApplication.h"
#include "KnFormatSettings.h"
#include "KnPrinter.h"
#include "KnPrintTarget.h"
#include "KnUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>

namespace
{
// In force until InitPageSetupDefaults replaces it. GetDefaults also compares against its
// millimetre half to tell whether a value is still unset.
TKPageSetupDefaults GDefaults = MakePageSetupDefaults({8500, 11000}, {250, 250, 250, 250}, {250, 250, 250, 250});

// Thousandths of an inch to hundredths of a millimetre: 8500 becomes 21590.
int ToMm(int inches)
{
  return int(std::nearbyint(inches * 2.54));
}

// The inch unit is the coarser one, so a round trip from millimetres can shift a value: 2500 gives
// 984, and 984 gives 2499 back.
int ToInches(int mm)
{
  return int(std::nearbyint(mm / 2.54));
}

// The braces fill TPSRect in its declared order, so the four calls must stay left, top, right,
// bottom.
TPSRect MapRect(const TPSRect& r, int (*f)(int))
{
  return {f(r.Left), f(r.Top), f(r.Right), f(r.Bottom)};
}

TPSPoint MapPoint(const TPSPoint& p, int (*f)(int))
{
  return {f(p.X), f(p.Y)};
}

// Millimetres in the unit of the properties.
int MmToUnit(double mm, bool inches)
{
  // 25 mm gives 984 in inches and 2500 in millimetres.
  return int(std::nearbyint(inches ? mm / 25.4 * 1000 : mm * 100));
}

// Paper size, minimum margins and margins of the program's printer, in thousandths of an
// inch; Letter with quarter-inch margins when there is no printer.
void PrinterDefaults(TPSPoint& paper, TPSRect& minimum, TPSRect& margins)
{
  // Checked first, so that ProgramPrintTarget is asked for metrics only when there is a printer.
  if (!HasProgramPrinter())
  {
    paper = {8500, 11000};
    minimum = margins = {250, 250, 250, 250};
    return;
  }
  const TKPrintTarget& target = ProgramPrintTarget();
  // From millimetres: the page size rounds inches to two decimals.
  const QSizeF mm = target.PaperSize().size(QPageSize::Millimeter);
  // A4, 210 by 297 mm, gives 8268 by 11693; the rounded inches would give 8270 by 11690.
  paper = {int(std::nearbyint(mm.width() / 25.4 * 1000)), int(std::nearbyint(mm.height() / 25.4 * 1000))};
  const TKPageMetrics m = target.Metrics(0);
  // Device pixels to thousandths of an inch: 150 px at 600 dpi is 250. A resolution of zero gives
  // 0 instead of a division by zero.
  const auto thousandths = [](int px, int dpi) { return dpi > 0 ? int(std::nearbyint(px * 1000.0 / dpi)) : 0; };
  minimum.Left = thousandths(m.PhysicalOffsetX, m.LogPixelsX);
  minimum.Top = thousandths(m.PhysicalOffsetY, m.LogPixelsY);
  // The right and bottom rims are what the sheet has left after the printable area and the left or
  // top offset: 5100 - 4900 - 100 = 100 px, or 167 at 600 dpi.
  minimum.Right = thousandths(m.PhysicalWidth - m.HorzRes - m.PhysicalOffsetX, m.LogPixelsX);
  minimum.Bottom = thousandths(m.PhysicalHeight - m.VertRes - m.PhysicalOffsetY, m.LogPixelsY);
  // An inch all round, as the page setup proposes, never inside the printer's rim.
  margins = {std::max(1000, minimum.Left), std::max(1000, minimum.Top), std::max(1000, minimum.Right),
             std::max(1000, minimum.Bottom)};
}

// Offered by FillPapers when the printer reports no paper sizes of its own.
const QList<QPageSize::PageSizeId> StandardPapers{QPageSize::A3,     QPageSize::A4,    QPageSize::A5,
                                                  QPageSize::B5,     QPageSize::Letter, QPageSize::Legal,
                                                  QPageSize::Executive, QPageSize::Tabloid};
} // namespace

// --- Defaults and conversions ------------------------------------------------------------------

TKPageSetupDefaults MakePageSetupDefaults(const TPSPoint& paperInches, const TPSRect& minimumInches,
                                          const TPSRect& marginsInches)
{
  // The millimetre half is derived from the inch half, so both describe the same sheet: margins of
  // 250 become 635.
  TKPageSetupDefaults d;
  d.PaperInches = paperInches;
  d.MinimumMarginsInches = minimumInches;
  d.MarginsInches = marginsInches;
  d.PaperMm = MapPoint(paperInches, &ToMm);
  d.MinimumMarginsMm = MapRect(minimumInches, &ToMm);
  d.MarginsMm = MapRect(marginsInches, &ToMm);
  return d;
}

// Replaces both units in one assignment. Dialogs made earlier keep their values, but their next
// GetDefaults in millimetres compares against the new ones.
void InitPageSetupDefaults()
{
  TPSPoint paper;
  TPSRect minimum, margins;
  PrinterDefaults(paper, minimum, margins);
  GDefaults = MakePageSetupDefaults(paper, minimum, margins);
}

// A reference to the shared defaults, so a caller that holds on to it sees the values change when
// InitPageSetupDefaults runs.
const TKPageSetupDefaults& PageSetupDefaults()
{
  return GDefaults;
}

// Never returns pmDefault. Only the metric system gives millimetres; both of Qt's imperial
// systems, US and UK, give inches.
TPSMeasurements EffectiveMeasurement(TPSMeasurements measurement)
{
  if (measurement != TPSMeasurements::pmDefault)
    return measurement;
  return QLocale::system().measurementSystem() == QLocale::MetricSystem ? TPSMeasurements::pmMillimeters
                                                                       : TPSMeasurements::pmInches;
}

QString FormatMarginText(double mm, bool inches, QChar decimalSeparator)
{
  // QString::number writes a point in every locale, so replacing that one character is enough. The
  // rounding loses precision: 12.5 mm shows as 0.49", which reads back as 12.446 mm. StoreTab
  // therefore rereads only edited boxes.
  QString text = inches ? QString::number(mm / 25.4, 'f', 2) : QString::number(mm, 'f', 1);
  text.replace(QLatin1Char('.'), decimalSeparator);
  return text + (inches ? QStringLiteral("\"") : QStringLiteral("mm"));
}

// Whatever follows the leading number is ignored, so the unit mark may stay or be missing. The
// unit comes from the inches argument, not from the text: "10mm" read in inches is 254 mm.
double ParseMarginText(const QString& text, bool inches, QChar decimalSeparator)
{
  const QString trimmed = TrimText(text);
  qsizetype end = 0;
  while (end < trimmed.size() && (trimmed[end].isDigit() || trimmed[end] == QLatin1Char('.') ||
                                  trimmed[end] == QLatin1Char(',')))
    ++end;
  double value = 0;
  // No leading digits or separators means no number. That covers an empty box and also "-5mm",
  // since a minus sign is not accepted and negative margins are refused here.
  if (end == 0 || !TryStrToFloat(trimmed.left(end), value, decimalSeparator))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return inches ? value * 25.4 : value;
}

// --- The component ------------------------------------------------------------------------------

TKPageSetupDialog::TKPageSetupDialog(QObject* owner) : QObject(owner)
{
  // Loading the defaults first matters in millimetres: GetDefaults replaces only values that still
  // equal them.
  const TKPageSetupDefaults& d = PageSetupDefaults();
  if (InInches())
  {
    FPaperSize = d.PaperInches;
    FMinimumMargins = d.MinimumMarginsInches;
    FMargins = d.MarginsInches;
  }
  else
  {
    FPaperSize = d.PaperMm;
    FMinimumMargins = d.MinimumMarginsMm;
    FMargins = d.MarginsMm;
  }
  // Virtual, but called from the constructor, so this class's version runs even when a derived
  // class overrides it.
  GetDefaults();
}

TKPageSetupDialog::~TKPageSetupDialog()
{
  // FForm is a QPointer that turns null when the window is destroyed, so after a finished Execute
  // this deletes nothing.
  delete FForm;
}

void TKPageSetupDialog::SetMeasurements(TPSMeasurements value)
{
  // The effective units are compared, not the settings: going from pmDefault to pmMillimeters
  // under a metric locale converts nothing. The old unit must be read before FMeasurements
  // changes.
  const bool wasInches = InInches();
  const bool inches = EffectiveMeasurement(value) == TPSMeasurements::pmInches;
  if (wasInches != inches)
  {
    const auto convert = inches ? &ToInches : &ToMm;
    FPaperSize = MapPoint(FPaperSize, convert);
    FMinimumMargins = MapRect(FMinimumMargins, convert);
    FMargins = MapRect(FMargins, convert);
  }
  // Set before GetDefaults, which reads the unit through InInches. In inches that call then
  // overwrites all three values with the printer's; in millimetres, values that differ from the
  // defaults survive converted.
  FMeasurements = value;
  GetDefaults();
}

void TKPageSetupDialog::GetDefaults()
{
  TPSPoint paper;
  TPSRect minimum, margins;
  PrinterDefaults(paper, minimum, margins);
  // In inches the printer's values replace everything, including what the caller has set, so
  // setters must be called after GetDefaults or SetMeasurements.
  if (InInches())
  {
    FPaperSize = paper;
    FMinimumMargins = minimum;
    FMargins = margins;
    return;
  }
  // In millimetres only what the caller has not set yet.
  const TKPageSetupDefaults& d = PageSetupDefaults();
  // Equality with the default is the only sign of "not set": a caller who sets exactly the default
  // value gets the printer's value too. Each of the three is judged on its own.
  if (FPaperSize == d.PaperMm)
    FPaperSize = MapPoint(paper, &ToMm);
  if (FMinimumMargins == d.MinimumMarginsMm)
    FMinimumMargins = MapRect(minimum, &ToMm);
  if (FMargins == d.MarginsMm)
    FMargins = MapRect(margins, &ToMm);
}

bool TKPageSetupDialog::DoPrinter(QDialog& dialog)
{
  if (!FOnPrinter)
    return false;
  FOnPrinter(*this, dialog);
  return true;
}

TKPageSetupDialog::TTab& TKPageSetupDialog::Tab(int tab)
{
  // Tab numbers start at 1 and the array at 0. The accessors that take a tab number rely on this
  // check, so 0 and 11 throw before the array is touched.
  if (tab < 1 || tab > MaxTabs)
    throw EPageSetupError(QStringLiteral("Page kind %1 out of range 1..%2").arg(tab).arg(MaxTabs));
  return FTabs[tab - 1];
}

const TKPageSetupDialog::TTab& TKPageSetupDialog::Tab(int tab) const
{
  // Shares the range check of the other overload, which modifies nothing itself; the result is
  // const again for the caller.
  return const_cast<TKPageSetupDialog*>(this)->Tab(tab);
}

void TKPageSetupDialog::SetTabCaption(int tab, const QString& caption)
{
  Tab(tab).Caption = caption;
}

QString TKPageSetupDialog::TabCaption(int tab) const
{
  return Tab(tab).Caption;
}

int TKPageSetupDialog::TabCount() const
{
  int count = 0;
  // The limit is tested before the array is read, so ten filled captions end the loop at 10.
  // Captions on tabs 1 and 3 alone count as 1, and a caption of spaces counts as blank.
  while (count < MaxTabs && !TrimText(FTabs[count].Caption).isEmpty())
    ++count;
  return count;
}

void TKPageSetupDialog::SetAxesCaption(int index, const QString& caption)
{
  FAxesCaptions.Set(index, caption);
}

QString TKPageSetupDialog::AxesCaption(int index) const
{
  return FAxesCaptions.Get(index);
}

int TKPageSetupDialog::AxesCount() const
{
  return FAxesCaptions.Count();
}

void TKPageSetupDialog::SetAxesVisible(int tab, bool value)
{
  Tab(tab).AxesVisible = value;
}

bool TKPageSetupDialog::AxesVisible(int tab) const
{
  return Tab(tab).AxesVisible;
}

int TKPageSetupDialog::Orientation(int tab) const
{
  return Tab(tab).Orientation;
}

void TKPageSetupDialog::SetOrientation(int tab, int value)
{
  // Anything but 1 is stored as portrait, so the field holds only 0 or 1.
  Tab(tab).Orientation = value == 1 ? 1 : 0;
}

int TKPageSetupDialog::AxesIndex(int tab) const
{
  return Tab(tab).AxesIndex;
}

void TKPageSetupDialog::SetAxesIndex(int tab, int value)
{
  // A position in the axes box, counted from 0, while axes captions are numbered from 1: index 0
  // is caption 1. It is not checked here; LoadTab ignores an index beyond the end of the box.
  Tab(tab).AxesIndex = value;
}

void TKPageSetupDialog::SetCurrentTab(int tab)
{
  // Called only for its range check, which throws before FCurrentTab changes; Execute can then use
  // FCurrentTab without checking it.
  Tab(tab);
  FCurrentTab = tab;
}

TKPrintTarget& TKPageSetupDialog::Target() const
{
  return FTarget ? *FTarget : ProgramPrintTarget();
}

bool TKPageSetupDialog::Execute(QWidget* parent)
{
  // With poDefaultMinMargins, which is on by default, the margins stay as set. Without it each
  // side is raised to its minimum: a left margin of 200 with a minimum of 250 becomes 250. This
  // concerns the component's margins, not those of the tabs.
  if (!FOptions.testFlag(poDefaultMinMargins))
  {
    FMargins.Left = std::max(FMargins.Left, FMinimumMargins.Left);
    FMargins.Top = std::max(FMargins.Top, FMinimumMargins.Top);
    FMargins.Right = std::max(FMargins.Right, FMinimumMargins.Right);
    FMargins.Bottom = std::max(FMargins.Bottom, FMinimumMargins.Bottom);
  }
  // The tabs' values change only on OK.
  const std::array<TTab, MaxTabs> tabs = FTabs;
  // Saved along with the tabs because the open window writes to the component directly: StoreTab
  // sets the save flag and TabChanged the current tab.
  const bool saveAsDefault = FSaveAsDefault;
  const int currentTab = FCurrentTab;
  delete FForm;
  FForm = TKForm::CreateForm<TKPageSetupForm>(*this, parent);
  // Owns the window until Execute returns, also by an exception. Its destruction clears FForm, so
  // Form() is null again afterwards.
  const std::unique_ptr<TKPageSetupForm> form(FForm.data());
  form->Prepare();
  const bool accepted = form->ShowModal() == QDialog::Accepted;
  // Runs on OK and on Cancel, while the window still exists and before a cancelled edit is rolled
  // back.
  if (FOnClose)
    FOnClose(*form);
  if (!accepted)
  {
    FTabs = tabs;
    FSaveAsDefault = saveAsDefault;
    FCurrentTab = currentTab;
    return false;
  }
  const bool inches = InInches();
  const TTab& tab = Tab(FCurrentTab);
  // Tabs keep left, right, top, bottom, but TPSRect wants left, top, right, bottom, hence the
  // indices 0, 2, 1, 3.
  FMargins = {MmToUnit(tab.Margins[0], inches), MmToUnit(tab.Margins[2], inches), MmToUnit(tab.Margins[1], inches),
              MmToUnit(tab.Margins[3], inches)};
  const QPageSize paper = form->SelectedPaper();
  QSizeF size = paper.size(inches ? QPageSize::Inch : QPageSize::Millimeter);
  // The component's paper size follows the orientation: A4 landscape in millimetres becomes 29700
  // by 21000. FillPapers undoes this when it looks for the entry.
  if (tab.Orientation == 1)
    size.transpose();
  const double factor = inches ? 1000 : 100;
  FPaperSize = {int(std::nearbyint(size.width() * factor)), int(std::nearbyint(size.height() * factor))};
  TKPrintTarget& target = Target();
  // The target gets the paper as chosen, not the swapped size, because the orientation is handed
  // over separately.
  target.SetPaperSize(paper);
  target.SetOrientation(tab.Orientation);
  return true;
}

// --- The window --------------------------------------------------------------------------------

namespace
{
// The sample page: the paper in its orientation with its margins.
class TKPageSample : public QWidget
{
public:
  TKPageSample(TKPageSetupForm& form, QWidget* parent) : QWidget(parent), FForm(form)
  {
    setObjectName(QStringLiteral("SamplePage"));
    setAccessibleName(QStringLiteral("Sample page"));
    setMinimumSize(180, 200);
  }

protected:
  // Draws from the form's live controls, so an update() is enough to show a change that has not
  // been stored yet.
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    FForm.PaintSample(painter, rect());
  }

private:
  TKPageSetupForm& FForm;
};
} // namespace

// Only builds and connects the controls; Prepare fills them, and must run before the window is
// shown.
TKPageSetupForm::TKPageSetupForm(TKPageSetupDialog& owner, QWidget* parent) : TKDialog(parent), FOwner(owner)
{
  setObjectName(QStringLiteral("PageSetupDlg"));
  auto* layout = new QVBoxLayout(ClientArea());
  FTabs = new QTabBar(ClientArea());
  FTabs->setObjectName(QStringLiteral("TabControl"));
  FTabs->setAccessibleName(QStringLiteral("Page kind"));
  layout->addWidget(FTabs);

  auto* columns = new QHBoxLayout;
  layout->addLayout(columns);
  auto* left = new QVBoxLayout;
  columns->addLayout(left);

  auto* paperGroup = new QGroupBox(QStringLiteral("Paper"), ClientArea());
  paperGroup->setObjectName(QStringLiteral("PaperGroup"));
  auto* paper = new QGridLayout(paperGroup);
  FPaperSize = new QComboBox(paperGroup);
  FPaperSize->setObjectName(QStringLiteral("PaperSizeCombo"));
  FPaperSource = new QComboBox(paperGroup);
  FPaperSource->setObjectName(QStringLiteral("PaperSourceCombo"));
  auto* sizeLabel = new QLabel(QStringLiteral("Si&ze:"), paperGroup);
  auto* sourceLabel = new QLabel(QStringLiteral("&Source:"), paperGroup);
  sizeLabel->setBuddy(FPaperSize);
  sourceLabel->setBuddy(FPaperSource);
  FPaperSize->setAccessibleName(QStringLiteral("Size"));
  FPaperSource->setAccessibleName(QStringLiteral("Source"));
  paper->addWidget(sizeLabel, 0, 0);
  paper->addWidget(FPaperSize, 0, 1);
  paper->addWidget(sourceLabel, 1, 0);
  paper->addWidget(FPaperSource, 1, 1);
  paper->setColumnStretch(1, 1);
  left->addWidget(paperGroup);

  auto* middle = new QHBoxLayout;
  auto* orientationGroup = new QGroupBox(QStringLiteral("Orientation"), ClientArea());
  orientationGroup->setObjectName(QStringLiteral("OrientationGroup"));
  auto* orientation = new QVBoxLayout(orientationGroup);
  FPortrait = new QRadioButton(QStringLiteral("P&ortrait"), orientationGroup);
  FPortrait->setObjectName(QStringLiteral("PortraitRadio"));
  FLandscape = new QRadioButton(QStringLiteral("L&andscape"), orientationGroup);
  FLandscape->setObjectName(QStringLiteral("LandscapeRadio"));
  orientation->addWidget(FPortrait);
  orientation->addWidget(FLandscape);
  orientation->addStretch();
  middle->addWidget(orientationGroup);

  auto* marginsGroup = new QGroupBox(QStringLiteral("Margins"), ClientArea());
  marginsGroup->setObjectName(QStringLiteral("MarginsGroup"));
  auto* margins = new QGridLayout(marginsGroup);
  // The same side order as TTab::Margins, since one index serves the boxes and the stored margins
  // alike.
  const std::array<const char*, 4> names{"MarginLeftEdit", "MarginRightEdit", "MarginTopEdit", "MarginBottomEdit"};
  const std::array<QString, 4> captions{QStringLiteral("&Left:"), QStringLiteral("&Right:"), QStringLiteral("&Top:"),
                                        QStringLiteral("&Bottom:")};
  for (int side = 0; side < 4; ++side)
  {
    auto* edit = new QLineEdit(marginsGroup);
    edit->setObjectName(QLatin1String(names[side]));
    // Turns "&Left:" into "Left", so that screen readers get neither the shortcut mark nor the
    // colon.
    edit->setAccessibleName(QString(captions[side]).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    edit->setMinimumWidth(72);
    edit->setMaximumWidth(96);
    auto* label = new QLabel(captions[side], marginsGroup);
    label->setBuddy(edit);
    // Two label and box pairs to a row: side 2 (top) lands in row 1, columns 0 and 1, and side 3
    // (bottom) in row 1, columns 2 and 3.
    margins->addWidget(label, side / 2, (side % 2) * 2);
    margins->addWidget(edit, side / 2, (side % 2) * 2 + 1);
    FMarginEdits[side] = edit;
    // FSample does not exist yet, but the lambda reads it only when the user types. textEdited
    // stays silent on setText, so LoadTab and Autofit ask for the repaint themselves.
    connect(edit, &QLineEdit::textEdited, this, [this] { FSample->update(); });
  }
  FAutofit = new QPushButton(QStringLiteral("A&utofit"), marginsGroup);
  FAutofit->setObjectName(QStringLiteral("AutofitButton"));
  margins->addWidget(FAutofit, 2, 3);
  middle->addWidget(marginsGroup, 1);
  left->addLayout(middle);

  auto* axes = new QHBoxLayout;
  FAxesLabel = new QLabel(QStringLiteral("Print a&xes:"), ClientArea());
  FAxesLabel->setObjectName(QStringLiteral("AxesLabel"));
  FAxesCombo = new QComboBox(ClientArea());
  FAxesCombo->setObjectName(QStringLiteral("AxesCombo"));
  FAxesCombo->setAccessibleName(QStringLiteral("Print axes"));
  FAxesLabel->setBuddy(FAxesCombo);
  axes->addWidget(FAxesLabel);
  axes->addWidget(FAxesCombo, 1);
  left->addLayout(axes);

  auto* bottom = new QHBoxLayout;
  FSaveAsDefault = new QCheckBox(QStringLiteral("Sa&ve as default"), ClientArea());
  FSaveAsDefault->setObjectName(QStringLiteral("SaveAsDefaultCheck"));
  FPrinterButton = new QPushButton(QStringLiteral("&Printer..."), ClientArea());
  FPrinterButton->setObjectName(QStringLiteral("PrinterButton"));
  bottom->addWidget(FSaveAsDefault);
  bottom->addStretch();
  bottom->addWidget(FPrinterButton);
  left->addLayout(bottom);
  left->addStretch();

  FSample = new TKPageSample(*this, ClientArea());
  columns->addWidget(FSample);

  connect(FTabs, &QTabBar::currentChanged, this, [this](int index) { TabChanged(index); });
  // Autofit stores the tab first and throws on a margin that is no number, so it runs guarded.
  connect(FAutofit, &QPushButton::clicked, this, [this] { RunGuarded([this] { Autofit(); }); });
  connect(FPrinterButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrinterClick(); }); });
  for (QRadioButton* radio : {FPortrait, FLandscape})
    connect(radio, &QRadioButton::toggled, this, [this] { FSample->update(); });
  connect(FPaperSize, &QComboBox::currentIndexChanged, this, [this] { FSample->update(); });
}

void TKPageSetupForm::UpdateCaptions()
{
  TKDialog::UpdateCaptions();
  setWindowTitle(QStringLiteral("Page Setup"));
}

void TKPageSetupForm::FillPapers()
{
  // Clearing and refilling move the current index several times; blocked, these steps do not each
  // ask for a repaint.
  const QSignalBlocker blocker(FPaperSize);
  FPaperSize->clear();
  QList<QPageSize> papers;
  TKPrintTarget& target = FOwner.Target();
  // Only a native printer is looked up by name for its papers. Other output formats, and a name
  // that is not found, leave the list empty and lead to the standard papers.
  if (target.Printer() && target.Printer()->outputFormat() == QPrinter::NativeFormat)
    papers = QPrinterInfo::printerInfo(target.Printer()->printerName()).supportedPageSizes();
  if (papers.isEmpty())
    for (QPageSize::PageSizeId id : StandardPapers)
      papers << QPageSize(id);
  // The component's paper, portrait, to pick the entry.
  const bool inches = Inches();
  const TPSPoint p = FOwner.PaperSize();
  // The component's size may be landscape after an earlier Execute: 29700 by 21000 becomes 21000
  // by 29700, then 210 by 297 mm.
  QSizeF wanted(std::min(p.X, p.Y), std::max(p.X, p.Y));
  wanted /= inches ? 1000.0 : 100.0;
  const QPageSize::Unit unit = inches ? QPageSize::Inch : QPageSize::Millimeter;
  // Both tolerances are about a millimetre, enough to absorb the rounding of paper sizes between
  // units.
  const double tolerance = inches ? 0.04 : 1.0;
  int selected = -1;
  for (const QPageSize& paper : papers)
  {
    // The entry carries its QPageSize as data, which SelectedPaper reads back. When several papers
    // match, the first one is selected.
    FPaperSize->addItem(paper.name(), QVariant::fromValue(paper));
    const QSizeF size = paper.size(unit);
    if (selected < 0 && std::fabs(size.width() - wanted.width()) <= tolerance &&
        std::fabs(size.height() - wanted.height()) <= tolerance)
      selected = FPaperSize->count() - 1;
  }
  // A paper that is not in the list gets an entry of its own, so OK does not silently swap it for
  // another. An empty size adds nothing and the first entry is selected.
  if (selected < 0 && !wanted.isEmpty())
  {
    const QPageSize custom(wanted, unit, QString(), QPageSize::FuzzyMatch);
    FPaperSize->addItem(custom.name(), QVariant::fromValue(custom));
    selected = FPaperSize->count() - 1;
  }
  FPaperSize->setCurrentIndex(std::max(0, selected));
  FPaperSource->clear();
  FPaperSource->addItem(QStringLiteral("Automatically Select"));
}

QPageSize TKPageSetupForm::SelectedPaper() const
{
  const QVariant data = FPaperSize->currentData();
  // An empty box has no data; A4 then stands in.
  return data.isValid() ? data.value<QPageSize>() : QPageSize(QPageSize::A4);
}

void TKPageSetupForm::Prepare()
{
  FillPapers();
  FAxesCombo->clear();
  for (int i = 1; i <= FOwner.AxesCount(); ++i)
    FAxesCombo->addItem(FOwner.AxesCaption(i));
  {
    // Adding the first tab makes it current and would call TabChanged, which would store the still
    // unfilled radio buttons and save box over the component's values.
    const QSignalBlocker blocker(FTabs);
    while (FTabs->count() > 0)
      FTabs->removeTab(0);
    for (int i = 1; i <= FOwner.TabCount(); ++i)
      FTabs->addTab(FOwner.TabCaption(i));
    // Without captions the bar is hidden and the window edits the component's current tab,
    // normally 1.
    FTabs->setVisible(FTabs->count() > 0);
    if (FOwner.CurrentTab() <= FTabs->count())
      FTabs->setCurrentIndex(FOwner.CurrentTab() - 1);
  }
  FLoadedTab = FOwner.CurrentTab();
  // Needs the axes box filled, to check the index against its count, and must precede the
  // disabling below: LoadTab sets the orientation with click(), which a disabled button ignores.
  LoadTab();

  const TPageSetupOptions options = FOwner.Options();
  for (QLineEdit* edit : FMarginEdits)
    edit->setEnabled(!options.testFlag(poDisableMargins));
  // Follows the margin boxes, since its whole effect is to write into them.
  FAutofit->setEnabled(!options.testFlag(poDisableMargins));
  FPortrait->setEnabled(!options.testFlag(poDisableOrientation));
  FLandscape->setEnabled(!options.testFlag(poDisableOrientation));
  FPaperSize->setEnabled(!options.testFlag(poDisablePaper));
  FPaperSource->setEnabled(!options.testFlag(poDisablePaper));
  FPrinterButton->setEnabled(!options.testFlag(poDisablePrinter));
  HelpButton()->setVisible(options.testFlag(poShowHelp));
}

void TKPageSetupForm::FormShow()
{
  TKDialog::FormShow();
  // Placed before OnShow is called, so a handler can still move the window.
  if (FOwner.Centered())
    PlacePrintingDialog(*this, screen());
  if (FOwner.FOnShow)
    FOwner.FOnShow(*this);
  if (FAxesCombo->isVisible())
    FAxesCombo->setFocus();
}

void TKPageSetupForm::LoadTab()
{
  const int tab = FLoadedTab;
  (FOwner.Orientation(tab) == 1 ? FLandscape : FPortrait)->click();
  // setText below also clears each box's modified flag, which StoreTab uses to tell typed values
  // from loaded ones.
  const QChar separator = DecimalSeparator();
  for (int side = 0; side < 4; ++side)
    FMarginEdits[side]->setText(FormatMarginText(FOwner.Tab(tab).Margins[side], Inches(), separator));
  const bool axes = FOwner.AxesVisible(tab);
  FAxesLabel->setVisible(axes);
  FAxesCombo->setVisible(axes);
  if (axes && FOwner.AxesIndex(tab) < FAxesCombo->count())
    FAxesCombo->setCurrentIndex(FOwner.AxesIndex(tab));
  // One flag for the whole component, not one for each tab.
  FSaveAsDefault->setChecked(FOwner.SaveAsDefault());
  FSample->update();
}

void TKPageSetupForm::StoreTab()
{
  // Parse first: a refused box changes nothing.
  const QChar separator = DecimalSeparator();
  // Works on a copy, so that an exception from the third box does not leave the first two stored.
  // An untouched box loaded with 12.5 mm keeps 12.5 instead of the 12.446 its text 0.49" would
  // give.
  std::array<double, 4> margins = FOwner.Tab(FLoadedTab).Margins;
  for (int side = 0; side < 4; ++side)
    // A box the user left alone keeps the exact value it was loaded with.
    if (FMarginEdits[side]->isModified())
      margins[side] = ParseMarginText(FMarginEdits[side]->text(), Inches(), separator);
  auto& tab = FOwner.Tab(FLoadedTab);
  tab.Margins = margins;
  tab.Orientation = FLandscape->isChecked() ? 1 : 0;
  // When the tab hides the axes box, its stored index stays as it was.
  if (FAxesCombo->isVisible() && FAxesCombo->currentIndex() >= 0)
    tab.AxesIndex = FAxesCombo->currentIndex();
  FOwner.SetSaveAsDefault(FSaveAsDefault->isChecked());
}

void TKPageSetupForm::TabChanged(int index)
{
  // The bar has already moved, but FLoadedTab still names the tab whose values are in the
  // controls, so they are stored there.
  const bool stored = RunGuarded([this] { StoreTab(); });
  if (!stored)
  {
    // The refused value stays before the user's eyes.
    const QSignalBlocker blocker(FTabs);
    // Blocked, since moving the bar back would otherwise call TabChanged again and report the same
    // bad value twice.
    FTabs->setCurrentIndex(FLoadedTab - 1);
    return;
  }
  // The bar counts from 0, tabs from 1. This must change after the store and before LoadTab, which
  // reads it.
  FLoadedTab = index + 1;
  FOwner.SetCurrentTab(FLoadedTab);
  LoadTab();
}

void TKPageSetupForm::OkButtonClick()
{
  // The base handler is reached only when the tab has been stored; after a refused margin the user
  // can correct the box.
  if (RunGuarded([this] { StoreTab(); }))
    TKDialog::OkButtonClick();
}

void TKPageSetupForm::Autofit()
{
  // Brings typed values into the tab first, so the comparison below uses what the boxes show.
  StoreTab();
  const auto& tab = FOwner.Tab(FLoadedTab);
  // The minimums of the paper as this tab lays it, whatever the printer is set to.
  const TKMinMargins minimum = GetPrinterMinMargins(FOwner.Target(), tab.Orientation);
  // Reordered to left, right, top, bottom to match the tab's margins.
  const std::array<int, 4> sides{minimum.Left, minimum.Right, minimum.Top, minimum.Bottom};
  const QChar separator = DecimalSeparator();
  for (int side = 0; side < 4; ++side)
    if (tab.Margins[side] < sides[side])
    {
      // Margins are only raised: with a minimum of 6 mm, 4 becomes 6.0mm and 8 stays. setText
      // clears the modified flag, so it is set again; otherwise StoreTab would keep the old
      // margin.
      FMarginEdits[side]->setText(FormatMarginText(sides[side], Inches(), separator));
      FMarginEdits[side]->setModified(true);
    }
  FSample->update();
}

void TKPageSetupForm::PrinterClick()
{
  // A handler that takes over the button also ends the click: the paper list is not refilled after
  // it.
  if (FOwner.DoPrinter(*this))
    return;
  if (ExecutePrinterSetupDialog(this))
    FillPapers();
}

void TKPageSetupForm::PaintSample(QPainter& painter, const QRect& rect)
{
  if (FOwner.Options().testFlag(poDisablePagePainting))
    return;
  const int orientation = FLandscape->isChecked() ? 1 : 0;
  const QPageSize paper = SelectedPaper();
  if (FOwner.OnInitPaintPage() && FOwner.OnInitPaintPage()(paper, orientation, FOwner))
    return;
  QSizeF mm = paper.size(QPageSize::Millimeter);
  // Swaps the sides when the paper's shape disagrees with the orientation, so a sheet defined wide
  // also shows upright in portrait.
  if ((orientation == 1) != (mm.width() > mm.height()))
    mm.transpose();
  // Guards the divisions by width and height that follow.
  if (mm.isEmpty())
    return;
  // Pixels per millimetre, the smaller of the two ratios so the whole sheet fits with 8 px around
  // it. A4 in a 180 by 200 area: 164 / 210 = 0.78 and 184 / 297 = 0.62, so 0.62 is used and the
  // page is about 130 px wide.
  const double scale = std::min((rect.width() - 16) / mm.width(), (rect.height() - 16) / mm.height());
  const QSize size(int(mm.width() * scale), int(mm.height() * scale));
  const QRect page(rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
  // The page rectangle less the given millimetres on each side. The order is left, top, right,
  // bottom, unlike that of the stored margins.
  const auto inset = [&](double left, double top, double right, double bottom) {
    return QRect(page.left() + int(left * scale), page.top() + int(top * scale),
                 page.width() - int((left + right) * scale), page.height() - int((top + bottom) * scale));
  };
  // The built-in drawing runs unless a handler returns true. The painter's state is not restored
  // between parts, so a pen or brush set by a handler carries over.
  const auto part = [&](TPSPaintPart which, const QRect& area, const std::function<void()>& draw) {
    if (!(FOwner.OnPaintPage() && FOwner.OnPaintPage()(which, painter, area)))
      draw();
  };

  part(TPSPaintPart::FullPage, page, [&] {
    painter.fillRect(page.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(page, Qt::white);
    painter.setPen(Qt::black);
    // drawRect paints one pixel beyond the width and height, so the frame is drawn one smaller to
    // stay on the white page.
    painter.drawRect(page.adjusted(0, 0, -1, -1));
  });
  const TKMinMargins min = GetPrinterMinMargins(FOwner.Target(), orientation);
  const QRect minimum = inset(min.Left, min.Top, min.Right, min.Bottom);
  part(TPSPaintPart::MinimumMargins, minimum, [&] {
    painter.setPen(QPen(Qt::lightGray, 1, Qt::DotLine));
    painter.drawRect(minimum);
  });
  // The margins as the boxes show them; a box that is no number yet keeps the stored value.
  std::array<double, 4> margins = FOwner.Tab(FLoadedTab).Margins;
  for (int side = 0; side < 4; ++side)
  {
    // Half-typed text is normal here, since the sample repaints while the user types; the error is
    // swallowed and nothing is written to the component.
    try
    {
      margins[side] = ParseMarginText(FMarginEdits[side]->text(), Inches(), DecimalSeparator());
    }
    catch (const EConvertError&)
    {
    }
  }
  const QRect inner = inset(margins[0], margins[2], margins[1], margins[3]);
  part(TPSPaintPart::Margins, inner, [&] {
    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    painter.drawRect(inner);
  });
  // Drawn last also because its gray brush would otherwise fill the outline rectangles of the
  // margins.
  part(TPSPaintPart::Text, inner, [&] {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::lightGray);
    // At least 4, so the loop always advances on a small page. A height of 240 gives a step of 10
    // and bars 5 px high.
    const int step = std::max(4, inner.height() / 24);
    // Each fifth bar has 6/10 of the width, like the short last line of a paragraph. Margins that
    // leave no height draw no bars.
    for (int y = inner.top() + 2, line = 0; y + 2 < inner.bottom(); y += step, ++line)
      painter.drawRect(inner.left() + 2, y, (inner.width() - 4) * (line % 5 == 4 ? 6 : 10) / 10, std::max(1, step / 2));
  });
}
