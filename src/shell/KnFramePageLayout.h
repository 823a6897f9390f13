#pragma once
// Where everything of a drawing-frame page lies: the frame inside the rims, the title block
// at the bottom of the frame with its 3 x 3 blocks and cells, the title and subtitle legend
// strips at the top of the frame and the inner drawing area between them. Pure geometry in
// the page's pixels (origin at the sheet's top-left corner), shared by the screen and every
// output.
//
// Rims are tenths of a millimetre and name the sheet's edges as seen in portrait. A
// landscape page is the portrait sheet turned a quarter clockwise, so RimLeft lies at the
// top, RimRight at the bottom, RimTop at the right and RimBottom at the left.
//
// Blocks are named by the first two digits of their cells: the first digit is the column,
// the second the row. Row 1 (tall): 11 company and logo, 21 titles, 31 program line; row 2:
// 12 date, 22 project id, 32 annex; row 3: 13 drawer, 23, 33 paper format.

#include <QMap>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct TKFrameRims
{
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
};

struct TKFramePageInput
{
  QSizeF PageMm;        // the sheet as it lies (landscape: wider than high)
  QSize PagePx;
  int Orientation = 0;  // 0 portrait, 1 landscape
  TKFrameRims Rims;     // tenths of mm, portrait edges
  double FontPoints = 10;
  bool HasTitleLegend = false;
  bool HasSubtitleLegend = false;
  bool HasLogo = false;
};

// The margins of the sheet as it lies, in tenths of mm.
TKFrameRims SheetMargins(const TKFrameRims& rims, int orientation);
// The rims of the sheet's margins as it lies (the inverse of SheetMargins).
TKFrameRims RimsFromSheetMargins(const TKFrameRims& margins, int orientation);

class TKFramePageLayout
{
public:
  explicit TKFramePageLayout(const TKFramePageInput& input);

  // The cells callers fill, by name ("Text11a" ... "Text33b").
  static const QStringList& TextCellNames();
  // Names of the further boxes: the program line and the logo.
  static QString ProgramCell() { return QStringLiteral("Program"); }
  static QString LogoCell() { return QStringLiteral("Logo"); }

  QRect FrameRect() const { return FFrame; }
  QRect TitleBlockRect() const { return FTitleBlock; }
  // Block 11 ... 33; empty for another number.
  QRect BlockRect(int block) const { return FBlocks.value(block); }
  // A text cell, the program line or the logo box; empty when unknown (the logo box is
  // empty without a logo).
  QRect CellRect(const QString& cell) const { return FCells.value(cell); }
  QStringList CellNames() const { return FCells.keys(); }
  // 1 title, 2 subtitle; empty when that legend is absent.
  QRect LegendRect(int index) const { return index == 1 ? FTitleLegend : index == 2 ? FSubtitleLegend : QRect(); }
  QRect InnerRect() const { return FInner; }

  double PixelsPerMmX() const { return FPxPerMmX; }
  double PixelsPerMmY() const { return FPxPerMmY; }
  // Pixel height of the title block font and of one text line.
  int FontPixelHeight() const { return FFontPx; }
  int LineHeight() const { return FLine; }

private:
  void LayOutBlocks();
  void LayOutCells();
  void PlaceLine(const QRect& block, int line, const QString& cell);
  void PlacePair(const QRect& block, int line, const QString& caption, const QString& value, double captionShare);

  double FPxPerMmX = 1;
  double FPxPerMmY = 1;
  int FFontPx = 1;
  int FLine = 1;
  int FPad = 1;
  bool FHasLogo = false;
  QRect FFrame;
  QRect FTitleBlock;
  QRect FTitleLegend;
  QRect FSubtitleLegend;
  QRect FInner;
  QMap<int, QRect> FBlocks;
  QMap<QString, QRect> FCells;
};
