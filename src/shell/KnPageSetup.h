#pragma once
// The page setup dialog: paper, orientation and margins for up to ten kinds of page (a tab
// each, e.g. "Plots" and "Reports"), each with its own orientation, millimetre margins and
// printed-axes choice, plus an autofit button that raises the margins to the printer's
// minimum and a save-as-default box. The component keeps the values; Execute shows them.
//
//   TKPageSetupDialog dialog;
//   dialog.SetTabCaption(1, "Plots"); dialog.SetMarginLeft(1, 25); ...
//   if (dialog.Execute(mainWindow)) ... dialog.MarginLeft(1) ...

#include "KnAxesCaptions.h"
#include "KnDialog.h"
#include "KnErrors.h"

#include <QFlags>
#include <QPageSize>
#include <QPointer>
#include <QRect>
#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QRadioButton;
class QTabBar;
class TKPageSetupForm;
class TKPrintTarget;

// A tab or axes caption index out of range.
LITHOVA_DECLARE_ERROR(EPageSetupError, EKError);

enum class TPSMeasurements
{
  pmDefault,     // the user's locale
  pmMillimeters, // hundredths of a millimetre
  pmInches,      // thousandths of an inch
};

struct TPSPoint
{
  int X = 0;
  int Y = 0;
  bool operator==(const TPSPoint&) const = default;
};

struct TPSRect
{
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TPSRect&) const = default;
};

enum TPageSetupOption
{
  poDefaultMinMargins = 0x01,
  poDisableMargins = 0x02,
  poDisableOrientation = 0x04,
  poDisablePagePainting = 0x08,
  poDisablePaper = 0x10,
  poDisablePrinter = 0x20,
  poNoWarning = 0x40,
  poShowHelp = 0x80,
};
Q_DECLARE_FLAGS(TPageSetupOptions, TPageSetupOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPageSetupOptions)

// The parts of the sample page, drawn in this order.
enum class TPSPaintPart
{
  FullPage,
  MinimumMargins,
  Margins,
  Text,
};

// The values a new dialog starts with, in both units; taken from the default printer by
// InitPageSetupDefaults (Letter with quarter-inch margins when there is no printer).
struct TKPageSetupDefaults
{
  TPSPoint PaperInches{8500, 11000};
  TPSRect MinimumMarginsInches{250, 250, 250, 250};
  TPSRect MarginsInches{250, 250, 250, 250};
  TPSPoint PaperMm;
  TPSRect MinimumMarginsMm;
  TPSRect MarginsMm;
};

// Asks the default printer (the program's printer target) once at start-up.
void InitPageSetupDefaults();
const TKPageSetupDefaults& PageSetupDefaults();
// The millimetre values of inch values (× 2.54, to the nearest).
TKPageSetupDefaults MakePageSetupDefaults(const TPSPoint& paperInches, const TPSRect& minimumInches,
                                          const TPSRect& marginsInches);

// The effective unit of a measurement: pmDefault follows the locale's measurement system.
TPSMeasurements EffectiveMeasurement(TPSMeasurements measurement);
// A margin in millimetres as a margin box shows it: "12.5mm", or in inches 0.49".
QString FormatMarginText(double mm, bool inches, QChar decimalSeparator);
// The millimetres of a margin box's text: the number it begins with (digits, '.' and ','),
// read with the separator; inches are converted. EConvertError when it begins with no number.
double ParseMarginText(const QString& text, bool inches, QChar decimalSeparator);

class TKPageSetupDialog : public QObject
{
  Q_OBJECT

public:
  static constexpr int MaxTabs = 10;
  static constexpr int MaxAxesCaptions = TKAxesCaptions<EPageSetupError>::MaxCaptions;
  using TPrinterEvent = std::function<void(TKPageSetupDialog& sender, QDialog& dialog)>;
  using TDialogEvent = std::function<void(QDialog& dialog)>;
  // (paper, orientation 0/1, dialog) → True skips the whole sample page.
  using TInitPaintPageEvent = std::function<bool(const QPageSize& paper, int orientation, TKPageSetupDialog& sender)>;
  // (part, painter, its rectangle) → True skips that part.
  using TPaintPageEvent = std::function<bool(TPSPaintPart part, QPainter& painter, const QRect& rect)>;

  explicit TKPageSetupDialog(QObject* owner = nullptr);
  ~TKPageSetupDialog() override;

  // --- Properties -----------------------------------------------------------------------------
  TPSMeasurements Measurements() const { return FMeasurements; }
  // Converts the three values below to the new effective unit, then asks GetDefaults.
  void SetMeasurements(TPSMeasurements value);
  bool InInches() const { return EffectiveMeasurement(FMeasurements) == TPSMeasurements::pmInches; }
  // In hundredths of a millimetre or thousandths of an inch.
  TPSPoint PaperSize() const { return FPaperSize; }
  void SetPaperSize(const TPSPoint& value) { FPaperSize = value; }
  TPSRect MinimumMargins() const { return FMinimumMargins; }
  void SetMinimumMargins(const TPSRect& value) { FMinimumMargins = value; }
  TPSRect Margins() const { return FMargins; }
  void SetMargins(const TPSRect& value) { FMargins = value; }
  bool Centered() const { return FCentered; }
  void SetCentered(bool value) { FCentered = value; }
  TPageSetupOptions Options() const { return FOptions; }
  void SetOptions(TPageSetupOptions value) { FOptions = value; }
  bool SaveAsDefault() const { return FSaveAsDefault; }
  void SetSaveAsDefault(bool value) { FSaveAsDefault = value; }
  QString Version() const { return QStringLiteral("TKPageSetupDialog v1.00"); }
  void SetVersion(const QString&) {}

  void SetOnPrinter(TPrinterEvent handler) { FOnPrinter = std::move(handler); }
  void SetOnInitPaintPage(TInitPaintPageEvent handler) { FOnInitPaintPage = std::move(handler); }
  void SetOnPaintPage(TPaintPageEvent handler) { FOnPaintPage = std::move(handler); }
  void SetOnShow(TDialogEvent handler) { FOnShow = std::move(handler); }
  void SetOnClose(TDialogEvent handler) { FOnClose = std::move(handler); }
  const TInitPaintPageEvent& OnInitPaintPage() const { return FOnInitPaintPage; }
  const TPaintPageEvent& OnPaintPage() const { return FOnPaintPage; }

  // --- Page kinds, 1..10 (EPageSetupError otherwise) -----------------------------------------
  void SetTabCaption(int tab, const QString& caption);
  QString TabCaption(int tab) const;
  // Tabs up to the first blank caption.
  int TabCount() const;
  void SetAxesCaption(int index, const QString& caption); // 1..20
  QString AxesCaption(int index) const;
  int AxesCount() const;
  void SetAxesVisible(int tab, bool value);
  bool AxesVisible(int tab) const;
  int Orientation(int tab) const;
  void SetOrientation(int tab, int value);
  int AxesIndex(int tab) const;
  void SetAxesIndex(int tab, int value);
  // Millimetres.
  double MarginLeft(int tab) const { return Tab(tab).Margins[0]; }
  double MarginRight(int tab) const { return Tab(tab).Margins[1]; }
  double MarginTop(int tab) const { return Tab(tab).Margins[2]; }
  double MarginBottom(int tab) const { return Tab(tab).Margins[3]; }
  void SetMarginLeft(int tab, double value) { Tab(tab).Margins[0] = value; }
  void SetMarginRight(int tab, double value) { Tab(tab).Margins[1] = value; }
  void SetMarginTop(int tab, double value) { Tab(tab).Margins[2] = value; }
  void SetMarginBottom(int tab, double value) { Tab(tab).Margins[3] = value; }
  int CurrentTab() const { return FCurrentTab; }
  void SetCurrentTab(int tab);

  // The printer the dialog works on (not owned; tests); nullptr: the program's printer.
  void SetPrintTarget(TKPrintTarget* target) { FTarget = target; }
  TKPrintTarget& Target() const;

  // --- Operations -----------------------------------------------------------------------------
  // True on OK: Margins from the current tab, PaperSize from the paper chosen; the printer
  // takes that paper and the tab's orientation. Cancel changes nothing.
  bool Execute(QWidget* parent = nullptr);
  // Paper size and margins of the current printer, without showing anything.
  virtual void GetDefaults();
  // The printer button: OnPrinter when assigned (True), else False and the print-setup
  // dialog opens.
  virtual bool DoPrinter(QDialog& dialog);
  // The dialog while it is open.
  TKPageSetupForm* Form() const { return FForm; }

private:
  friend class TKPageSetupForm;
  struct TTab
  {
    QString Caption;
    int Orientation = 0;
    std::array<double, 4> Margins{25, 25, 25, 25}; // left, right, top, bottom
    int AxesIndex = 0;
    bool AxesVisible = false;
  };
  TTab& Tab(int tab);
  const TTab& Tab(int tab) const;

  TPSMeasurements FMeasurements = TPSMeasurements::pmDefault;
  TPSPoint FPaperSize;
  TPSRect FMinimumMargins;
  TPSRect FMargins;
  bool FCentered = true;
  TPageSetupOptions FOptions = TPageSetupOptions(poDefaultMinMargins | poShowHelp);
  bool FSaveAsDefault = false;
  std::array<TTab, MaxTabs> FTabs;
  TKAxesCaptions<EPageSetupError> FAxesCaptions;
  int FCurrentTab = 1;
  TPrinterEvent FOnPrinter;
  TInitPaintPageEvent FOnInitPaintPage;
  TPaintPageEvent FOnPaintPage;
  TDialogEvent FOnShow;
  TDialogEvent FOnClose;
  TKPrintTarget* FTarget = nullptr;
  QPointer<TKPageSetupForm> FForm;
};

// The window of the page setup dialog.
class TKPageSetupForm : public TKDialog
{
  Q_OBJECT

public:
  TKPageSetupForm(TKPageSetupDialog& owner, QWidget* parent = nullptr);

  QTabBar* TabControl() const { return FTabs; }
  QComboBox* PaperSizeCombo() const { return FPaperSize; }
  QComboBox* PaperSourceCombo() const { return FPaperSource; }
  QWidget* SamplePage() const { return FSample; }
  QRadioButton* PortraitRadio() const { return FPortrait; }
  QRadioButton* LandscapeRadio() const { return FLandscape; }
  QPushButton* PrinterButton() const { return FPrinterButton; }
  QLabel* AxesLabel() const { return FAxesLabel; }
  QComboBox* AxesCombo() const { return FAxesCombo; }
  // Left, right, top, bottom.
  QLineEdit* MarginEdit(int side) const { return FMarginEdits[side]; }
  QPushButton* AutofitButton() const { return FAutofit; }
  QCheckBox* SaveAsDefaultCheck() const { return FSaveAsDefault; }
  // The paper chosen.
  QPageSize SelectedPaper() const;

  // Fills the controls from the component.
  void Prepare();
  void LoadTab();
  void StoreTab();
  void Autofit();
  // The sample page: its parts, painted into Rect.
  void PaintSample(QPainter& painter, const QRect& rect);

protected:
  void UpdateCaptions() override;
  void FormShow() override;
  void OkButtonClick() override;

private:
  bool Inches() const { return FOwner.InInches(); }
  void FillPapers();
  void TabChanged(int index);
  void PrinterClick();

  TKPageSetupDialog& FOwner;
  QTabBar* FTabs;
  QComboBox* FPaperSize;
  QComboBox* FPaperSource;
  QWidget* FSample;
  QRadioButton* FPortrait;
  QRadioButton* FLandscape;
  QPushButton* FPrinterButton;
  QLabel* FAxesLabel;
  QComboBox* FAxesCombo;
  std::array<QLineEdit*, 4> FMarginEdits;
  QPushButton* FAutofit;
  QCheckBox* FSaveAsDefault;
  int FLoadedTab = 1;
};
