/*
 * Runs the platform's print dialog with an added tab for scaling, rulers and raster grid, and
 * passes the choices to the attached graph. Execute prepares the printer, wires the tab's signals
 * and runs the dialog. DialogShow builds the scale lists and fills the tab, and StoreChoices
 * followed by ApplyToGraph carries the tab's state into the members and from there to the graph,
 * on closing and on preview alike. FScales links the steps: a combo row is an index into it, so
 * the lists must be built before the combos are filled and stay unchanged until the choices are
 * stored.
 */
#include "UIPrintDialog.h"

#include "KnMessageDialog.h"
#include "KnModalRunner.h"
#include "KnPrinter.h"
#include "KnUIFrameCtrl.h"
#include "KnUIGraphCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

// --- Scale lists ---------------------------------------------------------------------------------

TKScaleList BuildScaleList(const std::vector<double>& niceNumbers, double start, double fitScale, int count)
{
  // Worked example: nice numbers 1, 2, 5 with start 50, fit scale 130 and count 4 give the decade
  // 10 and the values 50, 100, 200, 500. FitIndex is 2, because 200 is the first value that
  // reaches 130.
  TKScaleList list;
  const auto usable = [](double value) { return std::isfinite(value) && value > 0; };
  if (count <= 0 || niceNumbers.empty() || niceNumbers.size() > 50)
    return list;
  // Strict ascent matters because the search below takes the first nice number that reaches the
  // start. NaN and infinity are turned away here too.
  for (size_t i = 0; i < niceNumbers.size(); ++i)
    if (!usable(niceNumbers[i]) || (i > 0 && niceNumbers[i] <= niceNumbers[i - 1]))
      return list;
  const double first = niceNumbers.front();
  const double last = niceNumbers.back();
  // The decade: the smallest power of ten not below the last nice number.
  double decade = 1;
  // A last nice number of 5 gives 10, and 10 itself also gives 10. The second loop handles last
  // numbers below 1, which end at a decade of 1 or less and are rejected just below.
  while (decade < last)
    decade *= 10;
  while (decade / 10 >= last)
    decade /= 10;
  // A decade of 1 (or one nice number on a power of ten) never leaves its start.
  if (decade <= 1 || decade <= first)
    return list;
  // A negative first selection arrives here as the request to start at the fit scale.
  if (!usable(start))
    start = fitScale;
  if (!usable(start))
    return list;

  // Bring the start into the first decade, [first, first × decade).
  double scaled = start;
  double multiplier = 1;
  // Only the multiplier is used afterwards; scaled merely counts the decades. With first 1 and
  // decade 10, a start of 300 goes to 30 and then 3, leaving a multiplier of 100.
  while (scaled >= first * decade)
  {
    scaled /= decade;
    multiplier *= decade;
  }
  while (scaled < first)
  {
    scaled *= decade;
    multiplier /= decade;
  }
  // Repeated multiplying or dividing can run to infinity or down to zero for extreme starts, and a
  // zero multiplier would make every candidate zero.
  if (!usable(multiplier))
    return list;
  // The first nice number that reaches the start; past the last, the next decade's first.
  size_t index = 0;
  while (index < niceNumbers.size() && niceNumbers[index] * multiplier < start)
    ++index;
  // With 1, 2, 5 and a start of 700, even 5 × 100 falls short, so the list begins at 1 × 1000.
  if (index == niceNumbers.size())
  {
    index = 0;
    multiplier *= decade;
  }
  // A value equal to the one before (a nice number on the decade) is offered once.
  while (int(list.Values.size()) < count)
  {
    // The multiplier grows by a decade above 1 on each round, so the loop ends either at the count
    // or when a value overflows. The list can therefore be shorter than requested.
    const double value = niceNumbers[index] * multiplier;
    if (!std::isfinite(value))
      break;
    // With 1, 2, 5, 10 the value 10 × 1 is followed by 1 × 10; the second is skipped and doesn't
    // use up a place in the count.
    if (list.Values.empty() || value > list.Values.back())
      list.Values.push_back(value);
    if (++index == niceNumbers.size())
    {
      index = 0;
      multiplier *= decade;
    }
  }
  list.FitIndex = 0;
  if (usable(fitScale))
  {
    // The last value is preselected when none reaches the fit scale. For an empty list this gives
    // -1, which the check below turns back into 0.
    list.FitIndex = int(list.Values.size()) - 1;
    for (size_t i = 0; i < list.Values.size(); ++i)
      if (list.Values[i] >= fitScale)
      {
        list.FitIndex = int(i);
        break;
      }
  }
  if (list.FitIndex < 0)
    list.FitIndex = 0;
  return list;
}

// The number of decimals depends on the size: none from 10 up, one from 1 up unless the fraction
// is below 0.01, and four below 1. So 5.004 reads "1 : 5". The text can be rounded, which is why
// the chosen scale is read from the list and not from the combo's text.
QString FormatScale(double value)
{
  QString number;
  if (value >= 10)
    number = QString::number(value, 'f', 0);
  else if (value >= 1)
    number = QString::number(value, 'f', std::fabs(value - std::trunc(value)) < 0.01 ? 0 : 1);
  else
    number = QString::number(value, 'f', 4);
  return QStringLiteral("1 : ") + number;
}

// --- The option tab -----------------------------------------------------------------------------

class TUIPrintOptionsPanel : public QWidget
{
public:
  TUIPrintOptionsPanel()
  {
    setObjectName(QStringLiteral("PrintOptionsTab"));
    // The print dialog uses the window title as the caption of the tab.
    setWindowTitle(QStringLiteral("Scaling"));
    auto* layout = new QVBoxLayout(this);

    ScalingGroup = new QGroupBox(QStringLiteral("Scaling"), this);
    ScalingGroup->setObjectName(QStringLiteral("ScalingGroup"));
    auto* scaling = new QGridLayout(ScalingGroup);
    // AddRadio parents the buttons to ScalingGroup, so the group must exist first. Sharing that
    // parent is also what makes the three buttons exclude one another.
    PageFitRadio = AddRadio("PageFitRadio", QStringLiteral("Page &Fit"));
    NiceScalesRadio = AddRadio("NiceScalesRadio", QStringLiteral("Nice S&cales Fit"));
    ManualRadio = AddRadio("ManualRadio", QStringLiteral("&Manual"));
    scaling->addWidget(PageFitRadio, 0, 0, 1, 2);
    scaling->addWidget(NiceScalesRadio, 1, 0, 1, 2);
    scaling->addWidget(ManualRadio, 2, 0, 1, 2);
    ScaleXLabel = new QLabel(QStringLiteral("X:"), ScalingGroup);
    ScaleYLabel = new QLabel(QStringLiteral("Y:"), ScalingGroup);
    ScaleXCombo = AddCombo(ScalingGroup, "ScaleXCombo", QStringLiteral("X scale"));
    ScaleYCombo = AddCombo(ScalingGroup, "ScaleYCombo", QStringLiteral("Y scale"));
    ScaleXLabel->setBuddy(ScaleXCombo);
    ScaleYLabel->setBuddy(ScaleYCombo);
    scaling->addWidget(ScaleXLabel, 3, 0);
    scaling->addWidget(ScaleXCombo, 3, 1);
    scaling->addWidget(ScaleYLabel, 4, 0);
    scaling->addWidget(ScaleYCombo, 4, 1);
    scaling->setColumnStretch(1, 1);
    layout->addWidget(ScalingGroup);

    auto* items = new QGroupBox(QStringLiteral("Printable items"), this);
    items->setObjectName(QStringLiteral("PrintableItemsGroup"));
    auto* itemsLayout = new QGridLayout(items);
    RulersLabel = new QLabel(QStringLiteral("Rulers"), items);
    RulersLabel->setObjectName(QStringLiteral("RulersLabel"));
    RulersCombo = AddCombo(items, "RulersCombo", QStringLiteral("Rulers"));
    RulersLabel->setBuddy(RulersCombo);
    GridCheck = new QCheckBox(QStringLiteral("&Disable rastergrid printing"), items);
    GridCheck->setObjectName(QStringLiteral("DisableGridCheck"));
    itemsLayout->addWidget(RulersLabel, 0, 0);
    itemsLayout->addWidget(RulersCombo, 0, 1);
    itemsLayout->addWidget(GridCheck, 1, 0, 1, 2);
    itemsLayout->setColumnStretch(1, 1);
    layout->addWidget(items);

    auto* buttons = new QHBoxLayout;
    PreviewButton = new QPushButton(QStringLiteral("Pre&view"), this);
    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    buttons->addStretch();
    buttons->addWidget(PreviewButton);
    layout->addLayout(buttons);
    layout->addStretch();
  }

  // Reads the mode from the radio buttons; nice scales is the answer when neither of the other two
  // is checked.
  TUIPrintDialogScaleOptions Mode() const
  {
    if (PageFitRadio->isChecked())
      return TUIPrintDialogScaleOptions::soScaleNone;
    if (ManualRadio->isChecked())
      return TUIPrintDialogScaleOptions::soScaleManual;
    return TUIPrintDialogScaleOptions::soScaleNice;
  }

  QGroupBox* ScalingGroup;
  QRadioButton* PageFitRadio;
  QRadioButton* NiceScalesRadio;
  QRadioButton* ManualRadio;
  QLabel* ScaleXLabel;
  QLabel* ScaleYLabel;
  QComboBox* ScaleXCombo;
  QComboBox* ScaleYCombo;
  QLabel* RulersLabel;
  QComboBox* RulersCombo;
  QCheckBox* GridCheck;
  QPushButton* PreviewButton;

private:
  QRadioButton* AddRadio(const char* name, const QString& caption)
  {
    auto* radio = new QRadioButton(caption, ScalingGroup);
    radio->setObjectName(QLatin1String(name));
    return radio;
  }

  static QComboBox* AddCombo(QWidget* parent, const char* name, const QString& accessible)
  {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setAccessibleName(accessible);
    return combo;
  }
};

// --- The dialog ---------------------------------------------------------------------------------

TUIPrintDialog::TUIPrintDialog(QObject* owner) : QObject(owner)
{
}

TUIPrintDialog::~TUIPrintDialog() = default;

// A value out of range leaves the earlier count in place, so BuildScaleList is given at least 1
// and at most MaxScaleSelections.
void TUIPrintDialog::SetNumScaleSelections(int axis, int value)
{
  if (value >= 1 && value <= MaxScaleSelections)
    FNumScaleSelections[axis] = value;
}

void TUIPrintDialog::SetFirstScaleSelection(int axis, double value)
{
  // Negative values must get through, since they select the fit scale as the start. NaN needs its
  // own test because it fails both comparisons.
  if (std::isnan(value) || (value >= 0 && value < 0.001))
    return;
  FFirstScaleSelection[axis] = value;
}

void TUIPrintDialog::SetAxesCaption(int index, const QString& caption)
{
  FAxesCaptions.Set(index, caption);
}

QString TUIPrintDialog::AxesCaption(int index) const
{
  return FAxesCaptions.Get(index);
}

int TUIPrintDialog::AxesCount() const
{
  return FAxesCaptions.Count();
}

void TUIPrintDialog::SetPreview(TPreviewEvent callback, void* userData)
{
  FPreview = std::move(callback);
  FPreviewData = userData;
}

TKPrintTarget& TUIPrintDialog::Target() const
{
  return FTarget ? *FTarget : ProgramPrintTarget();
}

// Returns whether the user accepted. The standard settings are read back from the printer on
// acceptance alone, while the scaling, rulers and grid choices are stored by the finished handler
// after a cancel too.
bool TUIPrintDialog::Execute(QWidget* parent)
{
  TKPrintTarget& target = Target();
  // Gives the dialog a printer to work on when the target has none.
  QPrinter standIn(QPrinter::HighResolution);
  QPrinter* printer = target.Printer() ? target.Printer() : &standIn;
  // A frame prints in its own orientation, whatever the printer's properties say.
  const auto takeFrameOrientation = [&] {
    if (!FFrame)
      return;
    // Any frame orientation other than 1 counts as portrait. Target and printer are set together
    // so that they agree.
    const int orientation = FFrame->Orientation() == 1 ? 1 : 0;
    target.SetOrientation(orientation);
    printer->setPageOrientation(orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  };
  takeFrameOrientation();

  QPrintDialog dialog(printer, parent);
  dialog.setObjectName(QStringLiteral("UIPrintDialog"));
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
  // poDisablePrintToFile wins when both file options are set.
  options.setFlag(QAbstractPrintDialog::PrintToFile,
                  FOptions.testFlag(poPrintToFile) && !FOptions.testFlag(poDisablePrintToFile));
  options.setFlag(QAbstractPrintDialog::PrintPageRange, FOptions.testFlag(poPageNums));
  options.setFlag(QAbstractPrintDialog::PrintSelection, FOptions.testFlag(poSelection));
  options.setFlag(QAbstractPrintDialog::PrintCollateCopies, true);
  dialog.setOptions(options);
  if (FMinPage > 0 || FMaxPage > 0)
    dialog.setMinMax(FMinPage, FMaxPage);
  printer->setFromTo(FFromPage, FToPage);
  printer->setPrintRange(QPrinter::PrintRange(int(FPrintRange == TUIPrintRange::prPageNums    ? QPrinter::PageRange
                                                  : FPrintRange == TUIPrintRange::prSelection ? QPrinter::Selection
                                                  : FPrintRange == TUIPrintRange::prCurrentPage ? QPrinter::CurrentPage
                                                                                               : QPrinter::AllPages)));
  // A copy count of zero or less is raised to one.
  printer->setCopyCount(std::max(1, FCopies));
  printer->setCollateCopies(FCollate);
  auto* panel = new TUIPrintOptionsPanel;
  dialog.setOptionTabs({panel});
  FDialog = &dialog;
  // Clears FDialog on every way out of Execute, an exception included. It is declared after the
  // dialog and so destroyed before it, which keeps Dialog() from returning a pointer to a
  // destroyed object.
  struct TDialogReset
  {
    QPrintDialog*& Dialog;
    ~TDialogReset() { Dialog = nullptr; }
  } reset{FDialog};

  // A switch toggles two buttons, the one going off and the one coming on. Reacting to the checked
  // one fills the combos once, after the new mode is in effect.
  for (QRadioButton* radio : {panel->PageFitRadio, panel->NiceScalesRadio, panel->ManualRadio})
    connect(radio, &QRadioButton::toggled, panel, [this, panel](bool checked) {
      if (checked)
        FillScaleCombos(*panel);
    });
  connect(panel->PreviewButton, &QPushButton::clicked, panel, [this, &dialog, panel] { PreviewClick(dialog, *panel); });
  // Every closing, a cancel included, keeps the choices and gives them to the graph.
  connect(&dialog, &QDialog::finished, panel, [this, &dialog, panel] {
    // The order counts: ApplyToGraph reads the members that StoreChoices writes, and the FOnClose
    // handler then finds both the dialog object and the graph up to date.
    StoreChoices(*panel);
    ApplyToGraph();
    if (FOnClose)
      FOnClose(dialog);
  });

  // On the main window's screen; the owner's OnShow may place it otherwise.
  const QWidget* main = ApplicationMainWindow();
  PlacePrintingDialog(dialog, main ? main->screen() : nullptr);
  DialogShow(dialog, *panel);
  const bool accepted = ModalRunner().RunDialog(dialog) == QDialog::Accepted;
  FErrorCode = 0;
  if (accepted)
  {
    // The user may have changed the orientation in the dialog, so the frame's own is put back
    // before printing.
    takeFrameOrientation();
    FCollate = printer->collateCopies();
    // An output file name on the printer is what shows that printing to a file was chosen.
    FPrintToFile = !printer->outputFileName().isEmpty();
    const QPrinter::PrintRange range = printer->printRange();
    FPrintRange = range == QPrinter::PageRange     ? TUIPrintRange::prPageNums
                  : range == QPrinter::Selection   ? TUIPrintRange::prSelection
                  : range == QPrinter::CurrentPage ? TUIPrintRange::prCurrentPage
                                                   : TUIPrintRange::prAllPages;
    FFromPage = printer->fromPage();
    FToPage = printer->toPage();
    FCopies = printer->copyCount();
  }
  return accepted;
}

// Brings the tab in line with the members before the dialog runs. The radio button must be checked
// before FillScaleCombos, which asks the panel for its mode.
void TUIPrintDialog::DialogShow(QPrintDialog& dialog, TUIPrintOptionsPanel& panel)
{
  panel.PreviewButton->setEnabled(bool(FPreview));

  panel.RulersCombo->clear();
  // Captions count from 1 and combo rows from 0, so FAxesIndex 0 selects caption 1. An index
  // outside the rows leaves the combo's own selection.
  for (int i = 1; i <= AxesCount(); ++i)
    panel.RulersCombo->addItem(FAxesCaptions.Get(i));
  if (FAxesIndex >= 0 && FAxesIndex < panel.RulersCombo->count())
    panel.RulersCombo->setCurrentIndex(FAxesIndex);
  panel.GridCheck->setChecked(!FPrintRasterGrid);

  const bool hasGraph = FGraph != nullptr;
  // Lists from an earlier show must not survive when the graph has since gone; empty lists keep
  // the scale combos disabled.
  FScales = {};
  if (hasGraph)
    BuildScaleLists();
  panel.ScalingGroup->setEnabled(hasGraph);
  panel.RulersCombo->setEnabled(hasGraph);
  panel.RulersLabel->setEnabled(hasGraph);
  panel.GridCheck->setEnabled(hasGraph);

  QRadioButton* radio = FScaleOptions == TUIPrintDialogScaleOptions::soScaleNone     ? panel.PageFitRadio
                        : FScaleOptions == TUIPrintDialogScaleOptions::soScaleManual ? panel.ManualRadio
                                                                                     : panel.NiceScalesRadio;
  {
    // Without the blocker the toggled handler would fill the combos here and the call below would
    // do it again.
    const QSignalBlocker blocker(radio);
    radio->setChecked(true);
  }
  FillScaleCombos(panel);
  if (FOnShow)
    FOnShow(dialog);
}

// Needs a graph, which DialogShow checks before calling. The drawing rectangle comes from the
// frame if there is one, otherwise from the graph, and both fit scales are measured against that
// rectangle on the same device.
void TUIPrintDialog::BuildScaleLists()
{
  QPrinter standIn(QPrinter::HighResolution);
  TKPrintTarget& target = Target();
  const QPaintDevice* printer = target.Printer() ? static_cast<QPaintDevice*>(target.Printer()) : &standIn;
  QRect rect;
  if (FFrame)
    FFrame->GetDrawingRect(printer, rect);
  else
    FGraph->GetDrawingRect(printer, rect);
  const std::vector<double> nice = FGraph->GetNiceScales();
  const std::array<double, 2> fit{FGraph->GetFitScaleX(printer, rect), FGraph->GetFitScaleY(printer, rect)};
  for (int axis = 0; axis < 2; ++axis)
  {
    FScales[axis] = BuildScaleList(nice, FFirstScaleSelection[axis], fit[axis], FNumScaleSelections[axis]);
    // A provisional value until StoreChoices writes the chosen one; 0 means there is no scale for
    // this axis.
    FScale[axis] = FScales[axis].Values.empty() ? 0.0 : FScales[axis].Values.front();
  }
}

// Shows the lists in manual mode and leaves the combos empty and disabled otherwise. Rows are
// added in list order because StoreChoices uses the row number as an index into Values.
void TUIPrintDialog::FillScaleCombos(TUIPrintOptionsPanel& panel)
{
  const bool manual = panel.Mode() == TUIPrintDialogScaleOptions::soScaleManual;
  const std::array<QComboBox*, 2> combos{panel.ScaleXCombo, panel.ScaleYCombo};
  const std::array<QLabel*, 2> labels{panel.ScaleXLabel, panel.ScaleYLabel};
  for (int axis = 0; axis < 2; ++axis)
  {
    QComboBox* combo = combos[axis];
    combo->clear();
    const bool filled = manual && !FScales[axis].Values.empty();
    if (filled)
    {
      for (double value : FScales[axis].Values)
        combo->addItem(FormatScale(value));
      combo->setCurrentIndex(FScales[axis].FitIndex);
    }
    combo->setEnabled(filled);
    labels[axis]->setEnabled(filled);
  }
}

void TUIPrintDialog::StoreChoices(TUIPrintOptionsPanel& panel)
{
  // An empty rulers combo reports -1, and the earlier index is then kept.
  if (panel.RulersCombo->currentIndex() >= 0)
    FAxesIndex = panel.RulersCombo->currentIndex();
  FPrintRasterGrid = !panel.GridCheck->isChecked();
  const std::array<QComboBox*, 2> combos{panel.ScaleXCombo, panel.ScaleYCombo};
  for (int axis = 0; axis < 2; ++axis)
  {
    const std::vector<double>& values = FScales[axis].Values;
    // Outside manual mode the combos are empty and report -1, so the first scale of the list is
    // stored, or 0 when the list is empty too.
    const int index = std::max(0, combos[axis]->currentIndex());
    FScale[axis] = index < int(values.size()) ? values[index] : 0.0;
  }
  FScaleOptions = panel.Mode();
}

// Hands the stored choices to the graph. FGraph is a QPointer and turns null when the control is
// destroyed, so the test also covers a graph deleted after SetGraph.
void TUIPrintDialog::ApplyToGraph()
{
  if (!FGraph)
    return;
  FGraph->SetPrintAxes(FAxesIndex);
  FGraph->SetPrintGrid(FPrintRasterGrid);
  switch (FScaleOptions)
  {
    case TUIPrintDialogScaleOptions::soScaleNone:
      FGraph->SetScaleMode(0);
      break;
    case TUIPrintDialogScaleOptions::soScaleNice:
      FGraph->SetScaleMode(1);
      break;
    case TUIPrintDialogScaleOptions::soScaleManual:
      // Without scales to choose from the nice scales stand in.
      if (FScales[0].Values.empty() || FScales[1].Values.empty())
      {
        FGraph->SetScaleMode(1);
        break;
      }
      FGraph->SetScaleMode(3);
      FGraph->SetScaleX(FScale[0]);
      FGraph->SetScaleY(FScale[1]);
      break;
  }
}

// Takes the same two steps as closing, so the callback finds the graph with the choices now on
// screen. A later cancel doesn't undo what was applied here.
void TUIPrintDialog::PreviewClick(QPrintDialog& dialog, TUIPrintOptionsPanel& panel)
{
  StoreChoices(panel);
  ApplyToGraph();
  if (FPreview)
    FPreview(dialog, FPreviewData);
}
