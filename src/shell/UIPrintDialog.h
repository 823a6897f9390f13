#pragma once
// The print dialog with scales: the platform's print dialog on the program's printer with an
// extra tab for the scaling (fit to page, nice scales that fit, fixed X and Y scales picked
// from lists of "1 : N"), the printed axes, the raster grid and a preview button. The choices
// go to the attached graph-canvas control whenever the dialog closes, cancelled or not.
//
//   TUIPrintDialog dialog;
//   dialog.SetGraph(graph); dialog.SetFrame(frame);   // either may stay absent
//   dialog.SetAxesCaption(1, "None"); ...
//   if (dialog.Execute(parent)) frame->PrintTo(...);

#include "KnAxesCaptions.h"
#include "KnErrors.h"
#include "KnUIFrameCtrl.h"
#include "KnUIGraphCtrl.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class QPrintDialog;
class QWidget;
class TKPrintTarget;
class TUIPrintOptionsPanel;

// An axes caption index outside 1..20.
LITHOVA_DECLARE_ERROR(EUIPrintDialogError, EKError);

// The scales offered for one axis and the position of the first one that fits the page.
struct TKScaleList
{
  std::vector<double> Values;
  int FitIndex = 0; // 0-based; 0 when the list is empty
};

// Count scales from Start (or, when Start is no positive number, from FitScale) upwards,
// made of the nice numbers times powers of the decade (the smallest power of ten not below
// the last nice number). The nice numbers must be positive, ascending and at most 50, with a
// decade above 1 and above the first; the list is empty when they are not, or when neither
// Start nor FitScale is a positive number. No scale is offered twice.
TKScaleList BuildScaleList(const std::vector<double>& niceNumbers, double start, double fitScale, int count);
// "1 : 500", "1 : 5", "1 : 2.5", "1 : 0.2500".
QString FormatScale(double value);

enum class TUIPrintDialogScaleOptions
{
  soScaleNone,   // fit to the page
  soScaleNice,   // the nice scales that fit
  soScaleManual, // the fixed X and Y scales chosen
};

// The print dialog's standard choices.
enum TUIPrintDialogOption
{
  poPrintToFile = 0x01,        // offer printing to a file
  poPageNums = 0x02,           // offer a page range
  poSelection = 0x04,          // offer the selection
  poDisablePrintToFile = 0x08, // printing to a file is not offered
};
Q_DECLARE_FLAGS(TUIPrintDialogOptions, TUIPrintDialogOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TUIPrintDialogOptions)

enum class TUIPrintRange
{
  prAllPages,
  prSelection,
  prPageNums,
  prCurrentPage,
};

class TUIPrintDialog : public QObject
{
  Q_OBJECT

public:
  static constexpr int MaxScaleSelections = 50;
  static constexpr int MaxAxesCaptions = TKAxesCaptions<EUIPrintDialogError>::MaxCaptions;
  using TShowEvent = std::function<void(QPrintDialog& dialog)>;
  using TPreviewEvent = std::function<void(QPrintDialog& dialog, void* userData)>;

  explicit TUIPrintDialog(QObject* owner = nullptr);
  ~TUIPrintDialog() override;

  // --- Properties -----------------------------------------------------------------------------
  bool PrintRasterGrid() const { return FPrintRasterGrid; }
  void SetPrintRasterGrid(bool value) { FPrintRasterGrid = value; }
  // 1..50; other values are ignored.
  int NumScaleSelectionsX() const { return FNumScaleSelections[0]; }
  int NumScaleSelectionsY() const { return FNumScaleSelections[1]; }
  void SetNumScaleSelectionsX(int value) { SetNumScaleSelections(0, value); }
  void SetNumScaleSelectionsY(int value) { SetNumScaleSelections(1, value); }
  TUIPrintDialogScaleOptions ScaleOptions() const { return FScaleOptions; }
  void SetScaleOptions(TUIPrintDialogScaleOptions value) { FScaleOptions = value; }
  // The first scale offered; a negative value starts at the fit scale, values from 0 up to
  // 0.001 are ignored.
  double FirstScaleSelectionX() const { return FFirstScaleSelection[0]; }
  double FirstScaleSelectionY() const { return FFirstScaleSelection[1]; }
  void SetFirstScaleSelectionX(double value) { SetFirstScaleSelection(0, value); }
  void SetFirstScaleSelectionY(double value) { SetFirstScaleSelection(1, value); }

  // The standard choices; on OK they hold what the user chose.
  TUIPrintDialogOptions Options() const { return FOptions; }
  void SetOptions(TUIPrintDialogOptions value) { FOptions = value; }
  TUIPrintRange PrintRange() const { return FPrintRange; }
  void SetPrintRange(TUIPrintRange value) { FPrintRange = value; }
  int FromPage() const { return FFromPage; }
  void SetFromPage(int value) { FFromPage = value; }
  int ToPage() const { return FToPage; }
  void SetToPage(int value) { FToPage = value; }
  int MinPage() const { return FMinPage; }
  void SetMinPage(int value) { FMinPage = value; }
  int MaxPage() const { return FMaxPage; }
  void SetMaxPage(int value) { FMaxPage = value; }
  int Copies() const { return FCopies; }
  void SetCopies(int value) { FCopies = value; }
  bool Collate() const { return FCollate; }
  void SetCollate(bool value) { FCollate = value; }
  bool PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(bool value) { FPrintToFile = value; }

  // The controls the choices go to (not owned; either may be absent).
  void SetGraph(TUIGraphCtrl* graph) { FGraph = graph; }
  TUIGraphCtrl* Graph() const { return FGraph; }
  void SetFrame(TUIFrameCtrl* frame) { FFrame = frame; }
  TUIFrameCtrl* Frame() const { return FFrame; }

  // Captions of the printed-axes choices, 1..20 (EUIPrintDialogError otherwise); the choices
  // end at the first blank one.
  void SetAxesCaption(int index, const QString& caption);
  QString AxesCaption(int index) const;
  int AxesCount() const;
  int AxesIndex() const { return FAxesIndex; }
  void SetAxesIndex(int value) { FAxesIndex = value; }

  void SetPreview(TPreviewEvent callback, void* userData = nullptr);
  // The user's handlers; they run inside the dialog's own.
  void SetOnShow(TShowEvent handler) { FOnShow = std::move(handler); }
  void SetOnClose(TShowEvent handler) { FOnClose = std::move(handler); }

  // The printer the dialog works on (not owned; tests); nullptr: the program's printer.
  void SetPrintTarget(TKPrintTarget* target) { FTarget = target; }

  // Shows the dialog on the program's printer; True when the user chose to print.
  bool Execute(QWidget* parent = nullptr);
  // 0 after OK and after a cancel; else what went wrong.
  int ErrorCode() const { return FErrorCode; }

  // State after the last show: the scale lists and the values chosen.
  const TKScaleList& ScaleListX() const { return FScales[0]; }
  const TKScaleList& ScaleListY() const { return FScales[1]; }
  double ScaleX() const { return FScale[0]; }
  double ScaleY() const { return FScale[1]; }
  // The dialog while it is open.
  QPrintDialog* Dialog() const { return FDialog; }

private:
  void SetNumScaleSelections(int axis, int value);
  void SetFirstScaleSelection(int axis, double value);
  TKPrintTarget& Target() const;
  void DialogShow(QPrintDialog& dialog, TUIPrintOptionsPanel& panel);
  void BuildScaleLists();
  void FillScaleCombos(TUIPrintOptionsPanel& panel);
  void StoreChoices(TUIPrintOptionsPanel& panel);
  void ApplyToGraph();
  void PreviewClick(QPrintDialog& dialog, TUIPrintOptionsPanel& panel);

  TUIPrintDialogOptions FOptions;
  TUIPrintRange FPrintRange = TUIPrintRange::prAllPages;
  int FFromPage = 0;
  int FToPage = 0;
  int FMinPage = 0;
  int FMaxPage = 0;
  int FCopies = 1;
  bool FCollate = false;
  bool FPrintToFile = false;
  bool FPrintRasterGrid = true;
  std::array<int, 2> FNumScaleSelections{10, 10};
  TUIPrintDialogScaleOptions FScaleOptions = TUIPrintDialogScaleOptions::soScaleNice;
  std::array<double, 2> FFirstScaleSelection{-1.0, -1.0};
  QPointer<TUIGraphCtrl> FGraph;
  QPointer<TUIFrameCtrl> FFrame;
  TKAxesCaptions<EUIPrintDialogError> FAxesCaptions;
  int FAxesIndex = 0;
  std::array<TKScaleList, 2> FScales;
  std::array<double, 2> FScale{0.0, 0.0};
  TShowEvent FOnShow;
  TShowEvent FOnClose;
  TPreviewEvent FPreview;
  void* FPreviewData = nullptr;
  TKPrintTarget* FTarget = nullptr;
  QPrintDialog* FDialog = nullptr;
  int FErrorCode = 0;
};
