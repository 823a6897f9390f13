/*
 * Drives a framed page control through its outputs: a recording device, PDF, bitmaps, a metafile,
 * the print dialog and the clipboard. The fixture fills the title cells, hosts a fake drawing and
 * installs an after-print callback. The fake logs the rectangle it was handed, and both the fake
 * and the callback append to one event list, so a test can check where the drawing went and in
 * what order. Paper sizes and rims are worked out in pixels from the resolution of the device.
 */
#include "KnMessageDlg.h"
#include "KnMetafileWriter.h"
#include "KnModalRunner.h"
#include "KnRecordingDevice.h"
#include "KnTestUtils.h"
#include "KnUIFrameCtrl.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// A hosted drawing that records its calls and can ask for a continuation page.
class TKFakeDrawing : public QWidget, public TKDeviceDrawable
{
public:
  // The rectangle is both input and output: a left edge made negative on return asks for another
  // page. Calls stores the rectangle before that change. The test for a left edge of at least 0
  // ends the sequence, because the continuation call arrives with a negative left edge and leaves
  // it alone.
  void drawOnDevice(QPainter& painter, QRect& rect) override
  {
    Calls.append(rect);
    Events.append(QStringLiteral("draw"));
    painter.drawLine(rect.topLeft(), rect.bottomRight());
    if (AskContinuation && rect.left() >= 0)
      rect.setLeft(-1);
  }
  QList<QRect> Calls;
  QStringList Events;
  bool AskContinuation = false;
};

QStringList RecordedTexts(const TKRecordingPaintDevice& device)
{
  QStringList texts;
  for (const TKRecordedShape& shape : device.Shapes())
    if (shape.Kind == TKRecordedShape::TKind::Text)
      texts.append(shape.Text);
  return texts;
}

// Returns -1 when the file can't be opened, so a missing PDF is not mistaken for one without
// pages.
int PdfPageCount(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return -1;
  // Latin-1 turns each byte into one character, so binary streams in the PDF can't upset the
  // conversion.
  const QString text = QString::fromLatin1(file.readAll());
  // The character after "/Page" must not be an "s"; otherwise the "/Type /Pages" node of the page
  // tree would be counted as a page too.
  return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

class KnUIFrameCtrl : public testing::Test
{
protected:
  KnUIFrameCtrl()
  {
    // Rims are in tenths of a millimetre: 300 is the 30 mm binding side. Left and top differ from
    // each other and from the remaining two, so swapped sides show up in the rectangle tests.
    Frame.resize(600, 800);
    Frame.SetRimLeft(300);
    Frame.SetRimRight(100);
    Frame.SetRimTop(150);
    Frame.SetRimBottom(100);
    Frame.SetText(QStringLiteral("Text11a"), QStringLiteral("Grondbureau Oost"));
    Frame.SetText(QStringLiteral("Text21a"), QStringLiteral("Quay wall north"));
    Frame.SetText(QStringLiteral("Text12a"), QStringLiteral("date"));
    Frame.SetProgramText(QStringLiteral("Lithova 1.0 : quay.lvp"));
    // Created without a parent. SetDrawing makes the frame its parent, as the on-screen test
    // checks, so Qt deletes it with the frame and the fixture must not.
    Drawing = new TKFakeDrawing;
    Frame.SetDrawing(Drawing);
    Frame.SetOnAfterPrint([this](TUIFrameCtrl&, QPainter&, const QRect& inner) {
      AfterPrintRects.append(inner);
      Drawing->Events.append(QStringLiteral("after print"));
    });
  }

  TUIFrameCtrl Frame;
  TKFakeDrawing* Drawing = nullptr;
  QList<QRect> AfterPrintRects;
};
} // namespace

TEST_F(KnUIFrameCtrl, TitleCellsAreKnownByNameAndOthersAreRefused)
{
  for (const QString& cell : TKFramePageLayout::TextCellNames())
  {
    Frame.SetText(cell, cell + QStringLiteral(" value"));
    EXPECT_EQ(Frame.Text(cell), cell + QStringLiteral(" value"));
  }
  // An unknown cell name throws on writing as well as on reading, and so does legend window 3,
  // even with a null widget.
  EXPECT_THROW(Frame.SetText(QStringLiteral("Text99a"), QStringLiteral("x")), EUIFrameError);
  EXPECT_THROW(Frame.Text(QStringLiteral("Text31a")), EUIFrameError);
  EXPECT_THROW(Frame.SetLegendWindow(3, nullptr), EUIFrameError);
}

TEST_F(KnUIFrameCtrl, PrintingDrawsTheCellsThenTheDrawingThenCallsAfterPrintWithTheSameRect)
{
  // A4 at 300 dots per inch: 210 mm / 25.4 * 300 gives 2480 pixels and 297 mm gives 3508.
  TKRecordingPaintDevice device(QSize(2480, 3508), 300, 300);
  {
    QPainter painter(&device);
    Frame.PrintTo(painter);
  }
  const QStringList texts = RecordedTexts(device);
  EXPECT_TRUE(texts.contains(QStringLiteral("Grondbureau Oost")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Quay wall north")));
  EXPECT_TRUE(texts.contains(QStringLiteral("date")));
  // QStringList::contains compares whole entries, so the texts are joined to look for just a part
  // of the program line.
  EXPECT_TRUE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("quay.lvp")));

  QRect expected;
  // Asked of the same device after printing, so both sides of the comparison use one size and
  // resolution.
  Frame.GetDrawingRect(&device, expected);
  ASSERT_EQ(Drawing->Calls.size(), 1);
  EXPECT_EQ(Drawing->Calls[0], expected);
  EXPECT_EQ(AfterPrintRects, QList<QRect>({expected}));
  EXPECT_EQ(Drawing->Events, QStringList({QStringLiteral("draw"), QStringLiteral("after print")}));
}

TEST_F(KnUIFrameCtrl, ADrawingThatOverflowsGetsAContinuationPage)
{
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("frame.pdf"));
  Drawing->AskContinuation = true;
  {
    // The inner scope matters: the painter ends first and then the writer goes, which completes
    // the PDF before its pages are counted.
    QPdfWriter writer(fileName);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter painter(&writer);
    Frame.PrintTo(painter);
  }
  ASSERT_EQ(Drawing->Calls.size(), 2);
  EXPECT_GT(Drawing->Calls[0].left(), 0);
  // A continuation page is announced by the same left edge with its sign turned, which is how a
  // drawing can tell it from a first page.
  EXPECT_EQ(Drawing->Calls[1].left(), -Drawing->Calls[0].left());
  EXPECT_EQ(AfterPrintRects.size(), 2);
  EXPECT_EQ(PdfPageCount(fileName), 2);
}

TEST_F(KnUIFrameCtrl, TheDrawingRectFollowsTheRimsAndTheOrientation)
{
  QImage portrait(2480, 3508, QImage::Format_RGB32);
  // 11811 dots per metre is 300 dots per inch, so the 30 mm rim is 354 pixels and the 10 mm right
  // rim is 118.
  portrait.setDotsPerMeterX(11811);
  portrait.setDotsPerMeterY(11811);
  QRect rect;
  Frame.GetDrawingRect(&portrait, rect);
  EXPECT_GT(rect.left(), 354); // inside the 30 mm left rim
  EXPECT_LT(rect.right(), 2480 - 118);

  // Orientation 1 is landscape. The rims turn with the page, so the 30 mm rim is now measured from
  // the top edge.
  Frame.SetOrientation(1);
  QImage landscape(3508, 2480, QImage::Format_RGB32);
  landscape.setDotsPerMeterX(11811);
  landscape.setDotsPerMeterY(11811);
  Frame.GetDrawingRect(&landscape, rect);
  EXPECT_GT(rect.top(), 354); // the left rim lies at the top
}

TEST_F(KnUIFrameCtrl, DrawToScalesThePageIntoTheTargetRect)
{
  QImage image(420, 594, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    // The target has nearly the proportions of A4 (566 / 400 = 1.415) and is offset from the image
    // corner, so a missing shift or scale would put the drawing outside it.
    Frame.DrawTo(painter, nullptr, QRect(10, 20, 400, 566), true);
  }
  ASSERT_EQ(Drawing->Calls.size(), 1);
  EXPECT_TRUE(QRect(10, 20, 400, 566).contains(Drawing->Calls[0]));
  // Pixel (5, 5) lies outside the target and must keep its background.
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));

  // Without the flag the hosted drawing stays out; the page and OnAfterPrint do not.
  Drawing->Calls.clear();
  // The first painter had to be closed by its scope, since an image takes one active painter at a
  // time.
  QPainter painter(&image);
  Frame.DrawTo(painter, nullptr, image.rect(), false);
  EXPECT_TRUE(Drawing->Calls.isEmpty());
  // One call from each DrawTo, the second without a hosted drawing.
  EXPECT_EQ(AfterPrintRects.size(), 2);
}

TEST_F(KnUIFrameCtrl, TheWmfExportWritesAPlaceableMetafileOrNothing)
{
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("frame.wmf"));
  EXPECT_EQ(Frame.ExportWMF(nullptr, fileName, true), 0);
  const QByteArray bytes = ReadTestFile(fileName);
  // A placeable header of 22 bytes and a metafile header of 18 make 40, so a longer file also
  // holds records.
  ASSERT_GT(bytes.size(), 40);
  // These are the four bytes that open a placeable metafile. fromRawData doesn't copy, so the
  // array it points into must stay alive, as it does here.
  EXPECT_EQ(QByteArray::fromRawData(bytes.constData(), 4), QByteArray::fromHex("d7cdc69a"));

  const QString unwritable = dir.filePath(QStringLiteral("missing/folder/frame.wmf"));
  // Failure is reported as a negative number, not an exception, and must leave no file behind.
  EXPECT_LT(Frame.ExportWMF(nullptr, unwritable, true), 0);
  EXPECT_FALSE(QFile::exists(unwritable));
}

TEST_F(KnUIFrameCtrl, ThePrintDialogPrintsInTheFramesOrientationOrNothingWhenCancelled)
{
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("printed.pdf"));
  Frame.SetOrientation(1);
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  QPageLayout::Orientation offered = QPageLayout::Portrait;
  runner.AddStep([&](QDialog& dialog) {
    // A cast to a reference throws when another kind of dialog is opened, instead of going on with
    // a null pointer.
    auto& printDialog = dynamic_cast<QPrintDialog&>(dialog);
    offered = printDialog.printer()->pageLayout().orientation();
    printDialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    printDialog.printer()->setOutputFileName(fileName);
    // Plays a user who turns the page to portrait. The frame's own orientation must win, which the
    // wide drawing rectangle below shows.
    printDialog.printer()->setPageOrientation(QPageLayout::Portrait);
    dialog.done(QDialog::Accepted);
  });
  EXPECT_TRUE(Frame.PrintWithDialog(true));
  EXPECT_EQ(offered, QPageLayout::Landscape);
  EXPECT_EQ(runner.DialogsRun(), QStringList({QStringLiteral("PrintDialog")}));
  EXPECT_EQ(PdfPageCount(fileName), 1);
  ASSERT_EQ(Drawing->Calls.size(), 1);
  EXPECT_GT(Drawing->Calls[0].width(), Drawing->Calls[0].height()); // landscape page

  Drawing->Calls.clear();
  EXPECT_FALSE(Frame.PrintWithDialog(true)); // the runner cancels the next one
  EXPECT_TRUE(Drawing->Calls.isEmpty());
}

TEST_F(KnUIFrameCtrl, WithoutAPrinterAPdfNamedAfterTheJobIsProposedAndItsPlaceReported)
{
  // A fresh home without a documents folder: the platform names one, so it is made.
  QTemporaryDir home;
  // qgetenv returns a null array for an unset variable; the restore step uses that to unset it
  // again rather than leave it empty.
  const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
  // A scope guard, because a failing ASSERT returns early and the changed environment would
  // otherwise leak into later tests.
  const auto restore = qScopeGuard([&] {
    qputenv("HOME", oldHome);
    if (oldConfig.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", oldConfig);
  });
  qputenv("HOME", QFile::encodeName(home.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Stops before anything is printed if the redirection had no effect, so the PDF can't land in
  // the real documents folder.
  ASSERT_TRUE(documents.startsWith(home.path()));

  Frame.SetPrintTitle(QStringLiteral("Stress table (Table 0)"));
  TKScriptedModalRunner runner;
  TKModalRunnerGuard guard(&runner);
  QString proposed;
  runner.AddStep([&](QDialog& dialog) {
    auto& printDialog = dynamic_cast<QPrintDialog&>(dialog);
    // With a printer present the output is switched to PDF, so the test uses no paper.
    if (!printDialog.printer()->printerName().isEmpty())
      printDialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    proposed = printDialog.printer()->outputFileName();
    if (proposed.isEmpty())
      printDialog.printer()->setOutputFileName(home.filePath(QStringLiteral("fallback.pdf")));
    dialog.done(QDialog::Accepted);
  });
  TKScriptedResponder responder;
  TKMessageResponderGuard messages(&responder);
  ASSERT_TRUE(Frame.PrintWithDialog(true));
  if (!proposed.isEmpty()) // a machine with a printer proposes nothing of its own
  {
    EXPECT_EQ(proposed, QDir(documents).filePath(QStringLiteral("Stress table (Table 0).pdf")));
    EXPECT_EQ(PdfPageCount(proposed), 1);
  }
  ASSERT_EQ(responder.Requests().size(), 1u);
  EXPECT_TRUE(responder.Requests()[0].Msg.contains(proposed.isEmpty() ? QStringLiteral("fallback.pdf") : proposed));
}

TEST_F(KnUIFrameCtrl, OnScreenTheHostedDrawingLiesOverTheInnerArea)
{
  // The inner rectangle is relative to the page, so it is shifted by the page's corner to get
  // widget coordinates.
  const QRect expected = Frame.ScreenLayout().InnerRect().translated(Frame.ScreenPageRect().topLeft());
  EXPECT_EQ(Drawing->geometry(), expected);
  EXPECT_EQ(Drawing->parentWidget(), &Frame);
  Frame.SetOrientation(1);
  // No events are processed in between: the setter itself must lay out the hosted drawing again.
  EXPECT_GT(Drawing->width(), Drawing->height());
}

TEST_F(KnUIFrameCtrl, TheClipboardGetsAnImageOfTheWholePage)
{
  Frame.SetOrientation(1);
  Frame.CopyToClipboard(nullptr, true);
  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(image.isNull());
  // 297 / 210 is about 1.414; the tolerance takes up rounding to whole pixels.
  EXPECT_NEAR(double(image.width()) / image.height(), 297.0 / 210.0, 0.01); // A4 without a printer
  EXPECT_EQ(Drawing->Calls.size(), 1);
}
