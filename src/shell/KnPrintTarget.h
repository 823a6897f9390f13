#pragma once
// Where a printout goes, and the dialog that chooses the printer. The text report prints
// through TKPrintTarget: a real printer (TKPrinterTarget, a PDF file when there is no
// printer) or page images with chosen metrics (TKImagePrintTarget, for tests). Metrics are
// device pixels, as a printer driver gives them: the printable area (HorzRes × VertRes),
// its offset on the sheet and the resolution.

#include "KnErrors.h"

#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPrintDialog;
class QWidget;

// Printing could not begin, go on or end.
LITHOVA_DECLARE_ERROR(EPrinterError, EKError);

// The sheet and its printable area as a printer driver reports them, in one orientation:
// device pixels, and the printable area also in whole millimetres (truncated).
struct TKPageMetrics
{
  int LogPixelsX = 0;
  int LogPixelsY = 0;
  int PhysicalWidth = 0;   // the sheet
  int PhysicalHeight = 0;
  int PhysicalOffsetX = 0; // the printable area's top left on the sheet
  int PhysicalOffsetY = 0;
  int HorzRes = 0;         // the printable area
  int VertRes = 0;
  int HorzSize = 0;
  int VertSize = 0;
};

class TKPrintTarget
{
public:
  virtual ~TKPrintTarget();

  // 0 portrait, 1 landscape; before BeginDoc.
  virtual void SetOrientation(int orientation) = 0;
  virtual int Orientation() const = 0;
  // Starts the document with its job title; the first page is open afterwards.
  virtual void BeginDoc(const QString& title) = 0;
  virtual void NewPage() = 0;
  virtual void EndDoc() = 0;
  // Ends a started document without finishing it; nothing when none is running. Never raises.
  virtual void Abort() noexcept = 0;
  // The painter of the running document; origin at the top left of the printable area.
  virtual QPainter& Painter() = 0;
  // The device fonts are measured on.
  virtual QPaintDevice* Device() = 0;
  // The printer behind the target, for the print dialog; nullptr when there is none.
  virtual QPrinter* Printer() { return nullptr; }

  virtual int LogPixelsX() const = 0;
  virtual int LogPixelsY() const = 0;
  virtual int HorzRes() const = 0;
  virtual int VertRes() const = 0;
  virtual int PhysicalOffsetX() const = 0;
  virtual int PhysicalOffsetY() const = 0;
  // The sheet; without a driver's word a sheet with equal margins round the printable area.
  virtual int PhysicalWidth() const { return HorzRes() + 2 * PhysicalOffsetX(); }
  virtual int PhysicalHeight() const { return VertRes() + 2 * PhysicalOffsetY(); }
  // The printable area in whole millimetres.
  int HorzSize() const;
  int VertSize() const;
  // All metrics in Orientation (0 portrait, 1 landscape): the current ones, turned when the
  // target lies the other way.
  virtual TKPageMetrics Metrics(int orientation) const;
  // The metrics as they are now, and the same sheet turned a quarter.
  TKPageMetrics CurrentMetrics() const;
  static void TurnMetrics(TKPageMetrics& metrics);

  // The paper; before BeginDoc. A target that cannot choose keeps A4.
  virtual void SetPaperSize(const QPageSize& size) { Q_UNUSED(size); }
  virtual QPageSize PaperSize() const { return QPageSize(QPageSize::A4); }

  // Draws Text in the painter's font with its top at Top.
  virtual void TextOut(int x, int top, const QString& text);
  virtual void Line(int x1, int y1, int x2, int y2);
  // Height of a line of the font on the device, and the width of Text in it.
  int TextHeight(const QFont& font);
  int TextWidth(const QFont& font, const QString& text);
};

// A printer: the program's current printer, or a PDF file when there is none. Its margins
// are the printer's minimum, so the painter's area is the whole printable area.
class TKPrinterTarget : public TKPrintTarget
{
public:
  // An empty name prints to a PDF file (OutputFileName).
  explicit TKPrinterTarget(const QString& printerName);
  ~TKPrinterTarget() override;

  void SetOutputFileName(const QString& fileName) { FPrinter.setOutputFileName(fileName); }
  QString OutputFileName() const { return FPrinter.outputFileName(); }

  void SetOrientation(int orientation) override;
  int Orientation() const override;
  void BeginDoc(const QString& title) override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() noexcept override;
  QPainter& Painter() override { return FPainter; }
  QPaintDevice* Device() override { return &FPrinter; }
  QPrinter* Printer() override { return &FPrinter; }
  int LogPixelsX() const override;
  int LogPixelsY() const override;
  int HorzRes() const override;
  int VertRes() const override;
  int PhysicalOffsetX() const override;
  int PhysicalOffsetY() const override;
  int PhysicalWidth() const override;
  int PhysicalHeight() const override;
  void SetPaperSize(const QPageSize& size) override { FPrinter.setPageSize(size); }
  QPageSize PaperSize() const override { return FPrinter.pageLayout().pageSize(); }

private:
  // The layout with the printer's minimum margins.
  QPageLayout MinimumMarginLayout() const;
  QRect PaintRect() const;

  QPrinter FPrinter;
  QPainter FPainter;
};

// Pages as images with chosen metrics; every text and line drawn is recorded too.
struct TKImagePrintMetrics
{
  int LogPixelsX = 96;
  int LogPixelsY = 96;
  int HorzRes = 760;
  int VertRes = 1080;
  int PhysicalOffsetX = 0;
  int PhysicalOffsetY = 0;
  // The sheet; 0: the printable area with its offset on both sides.
  int PhysicalWidth = 0;
  int PhysicalHeight = 0;
};

struct TKPrintedText
{
  int Page;
  int X;
  int Top;
  QString Text;
};

struct TKPrintedLine
{
  int Page;
  QLine Line;
};

class TKImagePrintTarget : public TKPrintTarget
{
public:
  explicit TKImagePrintTarget(const TKImagePrintMetrics& metrics = {});
  ~TKImagePrintTarget() override;

  // Another printer chosen (a print dialog does this).
  void SetMetrics(const TKImagePrintMetrics& metrics) { FMetrics = metrics; }
  // NewPage raises EPrinterError instead of starting this page (1-based); 0 never.
  void SetFailAtPage(int page) { FFailAtPage = page; }

  void SetOrientation(int orientation) override { FOrientation = orientation; }
  int Orientation() const override { return FOrientation; }
  void BeginDoc(const QString& title) override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() noexcept override;
  QPainter& Painter() override { return FPainter; }
  QPaintDevice* Device() override { return &FMeasure; }
  int LogPixelsX() const override { return FMetrics.LogPixelsX; }
  int LogPixelsY() const override { return FMetrics.LogPixelsY; }
  int HorzRes() const override { return FMetrics.HorzRes; }
  int VertRes() const override { return FMetrics.VertRes; }
  int PhysicalOffsetX() const override { return FMetrics.PhysicalOffsetX; }
  int PhysicalOffsetY() const override { return FMetrics.PhysicalOffsetY; }
  int PhysicalWidth() const override;
  int PhysicalHeight() const override;
  // The metrics set are those of the portrait sheet, whatever the orientation.
  TKPageMetrics Metrics(int orientation) const override;
  void SetPaperSize(const QPageSize& size) override { FPaperSize = size; }
  QPageSize PaperSize() const override { return FPaperSize; }
  void TextOut(int x, int top, const QString& text) override;
  void Line(int x1, int y1, int x2, int y2) override;

  const std::vector<QImage>& Pages() const { return FPages; }
  const std::vector<TKPrintedText>& Texts() const { return FTexts; }
  const std::vector<TKPrintedLine>& Lines() const { return FLines; }
  // The texts of one page, in drawing order.
  std::vector<TKPrintedText> TextsOnPage(int page) const;
  QString DocTitle() const { return FDocTitle; }
  bool Began() const { return FBegan; }
  bool Ended() const { return FEnded; }
  bool Aborted() const { return FAborted; }

private:
  void StartImage();

  TKImagePrintMetrics FMetrics;
  int FOrientation = 0;
  int FFailAtPage = 0;
  QPageSize FPaperSize{QPageSize::A4};
  QImage FMeasure; // a tiny image with the metrics' resolution, for font measures
  QPainter FPainter;
  std::vector<QImage> FPages;
  std::vector<TKPrintedText> FTexts;
  std::vector<TKPrintedLine> FLines;
  QString FDocTitle;
  bool FBegan = false;
  bool FEnded = false;
  bool FAborted = false;
};

// Asks which printer to print on before a job.
class TKPrintDialog
{
public:
  virtual ~TKPrintDialog();
  // False when the user cancelled. A chosen printer changes the target's metrics.
  virtual bool Execute(TKPrintTarget& target) = 0;
};

// The platform's print dialog for the target's printer (a stand-in printer for targets
// without one), run by the modal runner.
class TKStandardPrintDialog : public TKPrintDialog
{
public:
  explicit TKStandardPrintDialog(QWidget* parent = nullptr);
  bool Execute(TKPrintTarget& target) override;

  QWidget* Parent() const { return FParent; }
  void SetParent(QWidget* parent) { FParent = parent; }
  // Shows the print-to-file choice.
  bool PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(bool value) { FPrintToFile = value; }
  // Called with the dialog before it is shown.
  void SetOnShow(std::function<void(QPrintDialog&)> handler) { FOnShow = std::move(handler); }

private:
  QWidget* FParent;
  bool FPrintToFile = false;
  std::function<void(QPrintDialog&)> FOnShow;
};

// --- Printing to a file ---------------------------------------------------------------------

// The file a printout to PDF is proposed as: What (a title, or an absolute path whose base
// name is taken) made a file name, ".pdf", in the documents folder (created when the platform
// names one and it is missing) or else in the home folder. A name already taken gets " (2)",
// " (3)", ... so that no earlier printout is overwritten. Empty What gives Fallback.
QString ProposedPrintFileName(const QString& what, const QString& fallback = QStringLiteral("Printout"));
// The same with the two folders given; an empty documents folder is none.
QString ProposedPrintFileName(const QString& what, const QString& fallback, const QString& documentsFolder,
                              const QString& homeFolder);
// Tells the user where a printout to a file went.
void ReportPrintedToFile(const QString& fileName);
// The file a printer writes to, or empty when it prints on paper.
QString PrintedFileOf(const QPrinter& printer);
