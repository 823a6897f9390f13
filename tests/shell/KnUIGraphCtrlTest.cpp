/*
 * Exercises a graph control that maps world coordinates to pixels, both on screen and on paper.
 * The fixture shows a world of 100 by 20 units in a 300 by 200 widget, giving 3 pixels per unit
 * across and 10 per unit upwards, and the expected numbers follow from that. Tests send mouse
 * events or hook the paint callback, then read back the view, the colour of pixels or the exported
 * text. Page images carry their own resolution, so printed scales can be checked in pixels.
 */
#include "KnRecordingDevice.h"
#include "KnTestUtils.h"
#include "KnUIGraphCtrl.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace
{
// sendEvent delivers at once, so the handlers have run by the time this returns.
void SendMouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
  // The button state is the one after the event, so a release reports no button held.
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}

QImage PageAt(int dpi, QSize mm = QSize(210, 297))
{
  // Adding 0.5 before the cast rounds to the nearest pixel. At 254 dots per inch A4 becomes 2100
  // by 2970 pixels, exactly 10 per millimetre.
  QImage image(int(mm.width() / 25.4 * dpi + 0.5), int(mm.height() / 25.4 * dpi + 0.5), QImage::Format_RGB32);
  image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
  image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
  image.fill(Qt::white);
  return image;
}

class KnUIGraphCtrl : public testing::Test
{
protected:
  KnUIGraphCtrl()
  {
    Graph.resize(300, 200);
    Graph.SetIsDeformOn(true);
    Graph.SetWLimitsLeft(0);
    Graph.SetWLimitsTop(10);
    Graph.SetWLimitsRight(100);
    Graph.SetWLimitsBottom(-10);
    Graph.SetIsYReversed(true);
    // Zooming to the limits comes after they are set, since it takes the view from them. It also
    // leaves an undo entry that the undo count below includes.
    Graph.ZoomLimits();
  }
  TUIGraphCtrl Graph;
};
} // namespace

TEST_F(KnUIGraphCtrl, OwnZoomsReportAfterZoomAndViewWritesDoNot)
{
  int zooms = 0;
  Graph.SetOnAfterZoom([&](TUIGraphCtrl&) { ++zooms; });
  Graph.SetWViewLeft(10);
  EXPECT_EQ(zooms, 0);
  Graph.SetZoomFactor(0.5);
  Graph.ZoomAt(50, 0);
  Graph.ZoomUndo();
  Graph.ZoomLimits();
  EXPECT_EQ(zooms, 3);
  EXPECT_EQ(Graph.ZoomUndoCount(), 2); // the fixture's zoom, then the point zoom in place of the undone one
}

TEST_F(KnUIGraphCtrl, ARubberBandZoomsToTheDraggedRectangleAndIsBusyMeanwhile)
{
  bool busyOnRelease = false;
  int zooms = 0;
  // The handler samples the busy state during the release itself: the drag must still count as
  // busy there and stop counting once the event is done.
  Graph.SetOnMouseUp([&](TUIGraphCtrl& sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    busyOnRelease = sender.IsBusy();
  });
  Graph.SetOnAfterZoom([&](TUIGraphCtrl&) { ++zooms; });
  Graph.StartZoomRectangle();
  EXPECT_FALSE(Graph.IsZoomRectangleDone());
  SendMouse(Graph, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(30, 20));
  EXPECT_TRUE(Graph.IsBusy());
  SendMouse(Graph, QEvent::MouseMove, Qt::NoButton, QPoint(150, 100));
  SendMouse(Graph, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(150, 100));
  EXPECT_TRUE(busyOnRelease);
  EXPECT_FALSE(Graph.IsBusy());
  EXPECT_TRUE(Graph.IsZoomRectangleDone());
  EXPECT_EQ(zooms, 1);
  // Pixels 30 and 150 at 3 per unit give 10 and 50 across; rows 20 and 100 at 10 per unit give 10
  // - 2 = 8 and 10 - 10 = 0.
  EXPECT_NEAR(Graph.WViewLeft(), 10, 1e-9);  // 3 units per pixel across
  EXPECT_NEAR(Graph.WViewRight(), 50, 1e-9);
  EXPECT_NEAR(Graph.WViewTop(), 8, 1e-9);    // 0.1 per pixel, Y up
  EXPECT_NEAR(Graph.WViewBottom(), 0, 1e-9);
  // Pixel 150 is world 50 in the old view. In the new view of 10 to 50 it would be 30, so this
  // tells the two apart.
  EXPECT_NEAR(Graph.MouseWorldX(), 50, 1e-9); // the release point, before the zoom
}

TEST_F(KnUIGraphCtrl, DrawingTwiceWithTheInvertingPenErases)
{
  Graph.BeginDirect();
  Graph.SetPenMode(TUIGraphCtrl::PenModeInvert);
  Graph.MoveToWorld(10, 0);
  Graph.LineToWorld(20, 5);
  EXPECT_EQ(Graph.OverlayCount(), 1);
  Graph.DrawBox(10, 10, 20, 20);
  EXPECT_EQ(Graph.OverlayCount(), 2);
  // Drawing a line moves the current point, so the start is set again; otherwise the second line
  // would differ and not cancel the first.
  Graph.MoveToWorld(10, 0);
  Graph.LineToWorld(20, 5);
  Graph.DrawBox(10, 10, 20, 20);
  EXPECT_EQ(Graph.OverlayCount(), 0);
  // Copy-mode direct drawing lasts until the next paint only.
  Graph.SetPenMode(TUIGraphCtrl::PenModeCopy);
  Graph.LineToWorld(30, 5);
  Graph.EndDirect();
  EXPECT_EQ(Graph.OverlayCount(), 0);
}

TEST_F(KnUIGraphCtrl, OnPaintDrawsThroughTheCanvasOnScreenAndOnOutput)
{
  QList<bool> printing;
  // Red sits in the lowest byte of the colour number, with green and blue above it.
  Graph.SetColorCanvasForeground(0x0000FF); // red
  Graph.SetLineWidth(3);
  Graph.SetOnPaint([&](TUIGraphCtrl& g) {
    printing.append(g.IsPrinting());
    // World height 0 is midway between 10 and -10, hence pixel row 100 of the 200 on screen.
    g.MoveToWorld(0, 0);
    g.LineToWorld(100, 0);
  });
  const QImage screen = Graph.grab().toImage();
  EXPECT_EQ(screen.pixelColor(150, 100), QColor(Qt::red));
  EXPECT_EQ(screen.pixelColor(150, 50), QColor(Qt::white));

  QImage page = PageAt(100);
  QRect rect(100, 100, 400, 400);
  {
    QPainter painter(&page);
    Graph.drawOnDevice(painter, rect);
  }
  EXPECT_EQ(printing, QList<bool>({false, true}));
  EXPECT_FALSE(Graph.IsPrinting());
  // An unchanged rectangle means that no continuation page is asked for.
  EXPECT_EQ(rect, QRect(100, 100, 400, 400));
  // The rectangle covers 100 to 499 both ways, so height 0 falls on row 300.
  EXPECT_EQ(page.pixelColor(300, 300), QColor(Qt::red)); // fit to the page, Y centred
  EXPECT_EQ(page.pixelColor(50, 300), QColor(Qt::white));
}

TEST_F(KnUIGraphCtrl, FitScalesFitTheLimitsIntoTheRect)
{
  const QImage page = PageAt(254); // 10 pixels per mm
  EXPECT_DOUBLE_EQ(Graph.GetFitScaleX(&page, QRect(0, 0, 2000, 1000)), 500); // 100 m on 200 mm
  EXPECT_DOUBLE_EQ(Graph.GetFitScaleY(&page, QRect(0, 0, 2000, 1000)), 200); // 20 m on 100 mm
  EXPECT_EQ(Graph.GetNiceScales(), std::vector<double>({1, 2, 5}));
  QRect drawing;
  Graph.GetDrawingRect(&page, drawing);
  EXPECT_TRUE(page.rect().contains(drawing));
}

TEST_F(KnUIGraphCtrl, ScaleModesPlaceTheWorldOnPaper)
{
  // A 1 m line at 1 : 100 is 10 mm long, 100 pixels at 254 dpi.
  int lineLength = 0;
  Graph.SetWLimitsLeft(0);
  Graph.SetWLimitsRight(1);
  // Measures one world unit in pixels while painting, when the mapping for the page is in force.
  Graph.SetOnPaint([&](TUIGraphCtrl& g) { lineLength = g.WorldToPixelX(1) - g.WorldToPixelX(0); });
  QImage page = PageAt(254);
  QRect rect(0, 0, 2000, 1000);
  QPainter painter(&page);
  Graph.SetScaleMode(3);
  Graph.SetScaleX(100);
  Graph.SetScaleY(100);
  Graph.drawOnDevice(painter, rect);
  EXPECT_EQ(lineLength, 100);
  Graph.SetScaleMode(0); // deforming: each direction fits on its own
  Graph.drawOnDevice(painter, rect);
  // One metre fills the whole 200 mm width, 2000 pixels.
  EXPECT_EQ(lineLength, 2000);
  Graph.SetScaleMode(1); // the fit is 1 : 0.5, nice scales give 1 : 0.5 too; 1 : 1 for 0.8
  Graph.SetWLimitsRight(1.6);
  Graph.drawOnDevice(painter, rect);
  // Now 1.6 m on 200 mm fits at 1 : 8, the next nice scale is 1 : 10, and one metre takes 100 mm
  // or 1000 pixels.
  EXPECT_EQ(lineLength, 1000);
}

TEST_F(KnUIGraphCtrl, TheDxfExportKeepsWorldCoordinates)
{
  Graph.SetOnPaint([](TUIGraphCtrl& g) {
    g.MoveToWorld(0, 0);
    g.LineToWorld(3, 4);
  });
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("graph.dxf"));
  EXPECT_EQ(Graph.ExportDXF(nullptr, fileName), 0);
  const QString text = QString::fromUtf8(ReadTestFile(fileName));
  // Group codes 10, 20 and 30 hold the start point, 11 and 21 the end. The height stays 4: neither
  // scaled to pixels nor turned upside down.
  EXPECT_TRUE(text.contains(QStringLiteral(" 10\r\n0.000000\r\n 20\r\n0.000000\r\n 30\r\n0.000000\r\n"
                                           " 11\r\n3.000000\r\n 21\r\n4.000000\r\n")))
    << qPrintable(text);

  const QString unwritable = dir.filePath(QStringLiteral("gone/graph.dxf"));
  EXPECT_LT(Graph.ExportDXF(nullptr, unwritable), 0);
  EXPECT_FALSE(QFile::exists(unwritable));
}

TEST_F(KnUIGraphCtrl, RulersMoveTheCanvasOrigin)
{
  EXPECT_EQ(Graph.RulerOffsetX(), 0);
  Graph.SetHasHRuler(true);
  Graph.SetHasVRuler(true);
  EXPECT_GT(Graph.RulerOffsetY(), 0);
  // The vertical ruler takes more room across than the horizontal one takes in height.
  EXPECT_GT(Graph.RulerOffsetX(), Graph.RulerOffsetY());
  // The left edge of the view starts beside the ruler, not beneath it at pixel 0.
  EXPECT_EQ(Graph.WorldToPixelX(Graph.WViewLeft()), Graph.RulerOffsetX());
}
