/*
 * Draws on small white images through TChartPainterCanvas and checks single pixels, which pins
 * down the exact edges of shapes and text. The drawing tests end the painter's scope before they
 * read the image. The colour conversion is tested apart from drawing, in both directions.
 */
#include "UIChartCanvas.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace
{
QImage WhiteImage()
{
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The match is exact, so a grey pixel from smoothed edges counts as not black.
bool IsBlack(const QImage& image, int x, int y)
{
  return image.pixelColor(x, y) == QColor(Qt::black);
}
} // namespace

TEST(UIChartCanvas, ColoursAreStoredBlueGreenRed)
{
  // The lowest byte is red: 0xFF8000 splits into blue 255, green 128 and red 0.
  EXPECT_EQ(ChartQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(ChartQColor(0xFF8000), QColor(0, 128, 255));
  EXPECT_EQ(ChartColorOf(QColor(0, 128, 255)), 0xFF8000u);
}

TEST(UIChartCanvas, RectanglesAndLinesLeaveOutTheirLastPixels)
{
  QImage image = WhiteImage();
  {
    QPainter painter(&image);
    TChartPainterCanvas canvas(painter);
    canvas.SetPen(0, 1, psSolid);
    canvas.SetBrush(0x00FF00, true);
    // Right and bottom are exclusive, so the outline covers columns 2 to 7 and rows 2 to 5.
    canvas.Rectangle(2, 2, 8, 6);
    canvas.Polyline({QPoint(0, 20), QPoint(10, 20)});
    canvas.Polyline({QPoint(30, 0), QPoint(30, 10)});
  }
  EXPECT_TRUE(IsBlack(image, 2, 2));
  EXPECT_TRUE(IsBlack(image, 7, 5));  // outline on the last column and row inside
  EXPECT_EQ(image.pixelColor(8, 6), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(4, 4), QColor(0, 255, 0));
  EXPECT_TRUE(IsBlack(image, 9, 20));
  EXPECT_FALSE(IsBlack(image, 10, 20));
  EXPECT_TRUE(IsBlack(image, 30, 9));
  EXPECT_FALSE(IsBlack(image, 30, 10));
}

TEST(UIChartCanvas, BottomAlignedTextEndsAboveItsPoint)
{
  QImage image = WhiteImage();
  TChartFont font;
  font.Font.setPixelSize(14);
  const int descent = QFontMetrics(font.Font).descent();
  {
    QPainter painter(&image);
    TChartPainterCanvas canvas(painter);
    canvas.SetFont(font);
    canvas.SetTextAlign(taLeft, taBottom);
    canvas.TextOut(2, 30, QStringLiteral("HH"));
  }
  // Capitals sit on the baseline, descent pixels above the point.
  bool inkOnBaselineRow = false;
  for (int x = 0; x < 40; ++x)
  {
    EXPECT_FALSE(IsBlack(image, x, 30 - descent + 1)) << x;
    // Smoothed text may leave grey instead of black, so anything but white counts as ink here.
    inkOnBaselineRow = inkOnBaselineRow || image.pixelColor(x, 30 - descent - 1) != QColor(Qt::white);
  }
  EXPECT_TRUE(inkOnBaselineRow);
}
