#pragma once
// The drawing-frame control: a printable page with rims and a title block (company and
// logo, date, drawer, titles, project id, program line, annex, paper format) around a
// hosted drawing, with an optional title and subtitle legend above it. On screen it shows
// the current printer's paper (A4 without a printer) scaled to fit, with the hosted widget
// over the inner drawing area; on output it draws the same page, the hosted drawing through
// its TKDeviceDrawable side, and then calls OnAfterPrint.

#include "KnDeviceDrawable.h"
#include "KnErrors.h"
#include "KnFramePageLayout.h"
#include "KnPageReference.h"

#include <QFont>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>

class QPaintDevice;

// A title-block cell that does not exist, or an output that cannot be made.
LITHOVA_DECLARE_ERROR(EUIFrameError, EKError);

class TUIFrameCtrl : public QWidget
{
  Q_OBJECT

public:
  // (frame, painter, inner drawing rect in the painter's device pixels): after the page
  // was drawn onto an output.
  using TAfterPrintHandler = std::function<void(TUIFrameCtrl& sender, QPainter& painter, const QRect& inner)>;

  explicit TUIFrameCtrl(QWidget* parent = nullptr);
  ~TUIFrameCtrl() override;

  // --- Page ----------------------------------------------------------------------------------
  // Rims in tenths of a millimetre, named by the sheet's portrait edges.
  int RimLeft() const { return FRims.Left; }
  int RimTop() const { return FRims.Top; }
  int RimRight() const { return FRims.Right; }
  int RimBottom() const { return FRims.Bottom; }
  void SetRimLeft(int value);
  void SetRimTop(int value);
  void SetRimRight(int value);
  void SetRimBottom(int value);
  const TKFrameRims& Rims() const { return FRims; }
  // 0 portrait, 1 landscape.
  int Orientation() const { return FOrientation; }
  void SetOrientation(int value);

  // --- Title block -----------------------------------------------------------------------------
  // The cells by name ("Text11a" ... "Text33b", TKFramePageLayout::TextCellNames); another
  // name raises EUIFrameError.
  void SetText(const QString& cell, const QString& text);
  QString Text(const QString& cell) const;
  QFont TextFont() const { return FTextFont; }
  void SetTextFont(const QFont& font);
  QImage Logo() const { return FLogo; }
  void SetLogo(const QImage& logo);
  // True: the cells are written in TextFont; False: in the font object.
  void SetStyleFlag(bool value);
  bool StyleFlag() const { return FStyleFlag; }
  void SetTextFontObject(const QFont& font);
  QFont TextFontObject() const { return FTextFontObject; }
  void SetProgramText(const QString& text);
  QString ProgramText() const { return FProgramText; }

  // --- Legends and drawing ---------------------------------------------------------------------
  // Index 1 title, 2 subtitle; nullptr removes the legend. The drawable is not owned.
  void SetLegendWindow(int index, TKDeviceDrawable* legend);
  TKDeviceDrawable* LegendWindow(int index) const;
  // Mode 0 leaves a set legend out; any other mode draws it (1 after setting a legend).
  void SetLegendMode(int index, int mode);
  int LegendMode(int index) const;
  // Kept for the callers; the page prints the same way either way.
  void SetPrintFlag(bool value) { FPrintFlag = value; }
  bool PrintFlag() const { return FPrintFlag; }
  // The hosted drawing: becomes a child laid over the inner drawing area. On output it is
  // drawn through its TKDeviceDrawable side, or rendered when it has none.
  void SetDrawing(QWidget* drawing);
  QWidget* Drawing() const { return FDrawing; }
  void SetOnAfterPrint(TAfterPrintHandler handler) { FOnAfterPrint = std::move(handler); }

  // --- Output ------------------------------------------------------------------------------------
  // Draws the page onto the painter's device in full-page coordinates; the caller begins and
  // ends the document. When the hosted drawing asks for a continuation page and the device
  // has pages, a second page follows with the rest.
  void PrintTo(QPainter& painter);
  // Draws the page laid out for Reference (nullptr: the current printer's paper) into Rect
  // of the target painter; Flag includes the hosted drawing.
  void DrawTo(QPainter& target, const QPaintDevice* reference, const QRect& rect, bool flag);
  // The inner drawing area on Reference's full page, in its pixels.
  void GetDrawingRect(const QPaintDevice* reference, QRect& rect) const;
  // Writes the page as a placeable Windows metafile; 0 when written, negative when not.
  short ExportWMF(const QPaintDevice* reference, const QString& fileName, bool flag);
  // The page as an image at Dpi (at most Reference's resolution).
  QImage PageImage(const QPaintDevice* reference, bool flag, int dpi = 150);
  // Puts PageImage on the clipboard.
  void CopyToClipboard(const QPaintDevice* reference, bool flag);
  // Asks for the printer (through the modal runner) on the current printer in the frame's
  // orientation and prints; True when printed.
  // Without a current printer the dialog proposes a PDF file named after PrintTitle; a
  // printout to a file is reported with its place.
  bool PrintWithDialog(bool flag);
  // The name of the print job, and of the file a printout to PDF is proposed as.
  QString PrintTitle() const { return FPrintTitle; }
  void SetPrintTitle(const QString& title) { FPrintTitle = title; }

  // The layout of the page as the screen shows it, in widget pixels from the page's corner,
  // and where that page lies in the widget.
  TKFramePageLayout ScreenLayout() const;
  QRect ScreenPageRect() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // PrintTo, with or without the hosted drawing.
  void PrintPages(QPainter& painter, bool withDrawing);
  TKFramePageInput LayoutInput(const QSizeF& pageMm, const QSize& pagePx) const;
  // The page: frame lines, title block, legends, and on output the hosted drawing and
  // OnAfterPrint. A continuation page passes its inner rect with a negative left to the
  // drawing. Returns True when the drawing asked for a continuation page.
  bool PaintPage(QPainter& painter, const TKFramePageLayout& layout, bool output, bool withDrawing,
                 bool continuation);
  void PaintTitleBlock(QPainter& painter, const TKFramePageLayout& layout);
  void PaintLegends(QPainter& painter, const TKFramePageLayout& layout);
  bool PaintDrawing(QPainter& painter, const QRect& inner, bool continuation);
  QFont CellFont(const TKFramePageLayout& layout) const;
  void PageChanged();

  TKFrameRims FRims;
  int FOrientation = 0;
  QString FPrintTitle;
  QMap<QString, QString> FTexts;
  QFont FTextFont;
  QFont FTextFontObject;
  QImage FLogo;
  bool FStyleFlag = false;
  QString FProgramText;
  TKDeviceDrawable* FLegends[2] = {nullptr, nullptr};
  int FLegendModes[2] = {1, 1};
  bool FPrintFlag = true;
  QPointer<QWidget> FDrawing;
  TAfterPrintHandler FOnAfterPrint;
};
