/*
 * Checks the print preview at two levels. The layout functions are fed plain numbers and turn a
 * sheet size, a zoom and a window size into pixel rectangles. The frame preview runs as a modal
 * window under a scripted runner: the fixture sets up project settings, an A4 target and a frame,
 * a test makes a preview around that frame, and the step acts while ShowModal is running. What the
 * window leaves behind is read after ShowModal returns.
 */
#include "KnA4TestPrinter.h"
#include "KnModalRunner.h"
#include "KnPreviewLayout.h"
#include "KnPrintPreviewFrameDlg.h"
#include "KnPrinter.h"
#include "KnProjectSettings.h"
#include "KnUIFrameCtrl.h"

#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

// --- Layout model -------------------------------------------------------------------------------

TEST(PreviewLayout, BasesFollowTheSheetsShape)
{
  // Portrait keeps 100 wide and takes 100 × 7016 / 4960 = 141 as its height. Landscape narrows to
  // 71, which with the sheet's shape gives 50. An empty sheet has no shape to divide by and falls
  // back to a square.
  struct TCase
  {
    const char* Name;
    int Width;
    int Height;
    int BaseWidth;
    int BaseHeight;
  } cases[] = {
    {"A4 portrait", 4960, 7016, 100, 141},
    {"A4 landscape", 7016, 4960, 71, 50},
    {"square", 500, 500, 100, 100},
    {"empty sheet", 0, 0, 100, 100},
  };
  for (const TCase& c : cases)
  {
    const TKPreviewBases bases = PreviewBases(c.Width, c.Height);
    EXPECT_EQ(bases.Width, c.BaseWidth) << c.Name;
    EXPECT_EQ(bases.Height, c.BaseHeight) << c.Name;
  }
}

TEST(PreviewLayout, PlacesTheOutlineWithDeskShadowAndPaintBox)
{
  const TKPreviewBases bases{100, 141};
  // Zoom 2 makes the page 200 × 282, centred at (600 - 200) / 2 = 200 and (500 - 282) / 2 = 109.
  // The desk adds 20 pixels on each side, and the paint box loses one.
  const TKPreviewLayout centred = LayoutPreview(bases, 2.0, QSize(600, 500));
  EXPECT_EQ(centred.Page, QRect(200, 109, 200, 282));
  EXPECT_EQ(centred.Shadow, centred.Page.translated(5, 5));
  EXPECT_EQ(centred.Desk, QRect(180, 89, 240, 322));
  EXPECT_EQ(centred.PaintBox, QRect(201, 110, 198, 280));
  EXPECT_EQ(centred.Content, QSize(600, 500));

  // The 800 × 1128 page outgrows the window, so it starts at the desk's rim and the content is 40
  // larger both ways.
  const TKPreviewLayout large = LayoutPreview(bases, 8.0, QSize(600, 500));
  EXPECT_EQ(large.Page.topLeft(), QPoint(20, 20));
  EXPECT_EQ(large.Content, QSize(840, 1168));
}

TEST(PreviewLayout, ZoomStepsAndFitsStayWithinTheOutlineLimits)
{
  const TKPreviewBases bases{100, 141};
  double zoom = 1.0;
  for (int i = 0; i < 3; ++i)
    zoom = PreviewZoomIn(bases, zoom);
  EXPECT_DOUBLE_EQ(zoom, 8.0);
  // The desk's rim takes 40 pixels first: 282 / 141 = 2 is smaller than 600 / 100 = 6, so the
  // height decides.
  EXPECT_DOUBLE_EQ(PreviewFitPageZoom(bases, QSize(640, 322)), 2.0);
  EXPECT_DOUBLE_EQ(PreviewFitWidthZoom(bases, 440), 4.0);
  EXPECT_DOUBLE_EQ(PreviewFitWidthZoom(bases, 423), 3.83);

  // The longer side stays within 20 and 20,000 pixels.
  EXPECT_DOUBLE_EQ(PreviewZoomIn(bases, 100.0), 100.0);
  // At zoom 64 the longer side doubles from 9024 to 18048, within the limit; at 100 it would reach
  // 28200, so that step is refused.
  EXPECT_DOUBLE_EQ(PreviewZoomIn(bases, 64.0), 128.0);
  EXPECT_DOUBLE_EQ(PreviewZoomOut(bases, 0.16), 0.16);
  EXPECT_DOUBLE_EQ(PreviewFitPageZoom(bases, QSize(30, 30)), 20.0 / 141);
  EXPECT_DOUBLE_EQ(PreviewFitPageZoom(bases, QSize(100000, 1000000)), 20000.0 / 141);
  const TKPreviewLayout tiny = LayoutPreview(bases, -3.0, QSize(10, 10));
  EXPECT_EQ(tiny.Page.height(), 20);
  EXPECT_EQ(tiny.Page.topLeft(), QPoint(20, 20));
}

// --- The frame preview ----------------------------------------------------------------------------

namespace
{
class PrintPreview : public ::testing::Test
{
protected:
  PrintPreview() : Target(A4TestMetrics())
  {
    CreateGlobalProjectSettings();
    GlobalProjectSettings().SetPageOrientation(PageKindPlots, 0);
    Previous = SetProgramPrintTarget(&Target);
    Runner = std::make_unique<TKModalRunnerGuard>(&ScriptedRunner);
    Frame.resize(400, 300);
  }
  // Undoes the set-up in reverse: the guard goes while the scripted runner still exists, and the
  // settings are freed last.
  ~PrintPreview() override
  {
    Runner.reset();
    SetProgramPrintTarget(Previous);
    FreeGlobalProjectSettings();
  }

  // The preview works on Frame, a fixture member, which outlives the preview a test body holds.
  std::unique_ptr<TKPrintPreviewFrameDlg> MakePreview()
  {
    std::unique_ptr<TKPrintPreviewFrameDlg> preview(TKForm::CreateForm<TKPrintPreviewFrameDlg>());
    preview->SetFrame(&Frame);
    return preview;
  }

  TKImagePrintTarget Target;
  TKPrintTarget* Previous = nullptr;
  TKScriptedModalRunner ScriptedRunner;
  std::unique_ptr<TKModalRunnerGuard> Runner;
  TUIFrameCtrl Frame;
};
} // namespace

TEST_F(PrintPreview, DrawsTheWholeSheetIntoItsPicture)
{
  auto preview = MakePreview();
  // Grabbing paints the box at once; afterwards no redraw may be pending.
  ScriptedRunner.AddStep([&](QDialog&) { preview->PagePaintBox()->grab(); });
  preview->ShowModal();
  // The picture counts hundredths of an inch: 210 mm / 25.4 = 8.27 inches gives 827.
  EXPECT_EQ(preview->Preview().PageWidth(), 827);
  EXPECT_EQ(preview->Preview().PageHeight(), 1169);
  EXPECT_EQ(preview->Preview().PageWidthMm100(), 21000);
  EXPECT_EQ(preview->Preview().PageHeightMm100(), 29700);
  EXPECT_EQ(preview->Preview().Picture().boundingRect(), QRect(0, 0, 827, 1169));
  EXPECT_FALSE(preview->RedrawPending());
  EXPECT_EQ(preview->Bases().Width, 100);
  EXPECT_EQ(preview->Bases().Height, 141);
  EXPECT_EQ(ScriptedRunner.DialogsRun(), QStringList{QStringLiteral("PrintPreviewFrameDlg")});
}

TEST_F(PrintPreview, PrintIsOfferedOnlyWithACallbackAndEnablesTheWindowAgain)
{
  auto preview = MakePreview();
  bool printEnabled = true;
  bool setupEnabled = true;
  ScriptedRunner.AddStep([&](QDialog&) {
    printEnabled = preview->PrintButton()->isEnabled();
    setupEnabled = preview->PageSetupButton()->isEnabled();
  });
  preview->ShowModal();
  EXPECT_FALSE(printEnabled);
  EXPECT_FALSE(setupEnabled);

  auto printing = MakePreview();
  bool disabledWhilePrinting = false;
  printing->SetOnPrint([&](TKPrintPreviewDlg& dlg) {
    disabledWhilePrinting = !dlg.isEnabled();
    throw EPrinterError(QStringLiteral("paper jam"));
  });
  bool raised = false;
  ScriptedRunner.AddStep([&](QDialog&) {
    try
    {
      // CallPrint runs directly and not through a click, because an exception must not pass
      // through a Qt signal. With a disabled button nothing runs and raised stays false.
      printing->PrintButton()->isEnabled() ? printing->CallPrint() : void();
    }
    catch (const EPrinterError&)
    {
      raised = true;
    }
  });
  printing->ShowModal();
  EXPECT_TRUE(disabledWhilePrinting);
  EXPECT_TRUE(raised);
  EXPECT_TRUE(printing->isEnabled());
}

TEST_F(PrintPreview, ZoomsInStepsAndFitsTheWholePageAgain)
{
  auto preview = MakePreview();
  double fitted = 0;
  double zoomed = 0;
  double refitted = 0;
  ScriptedRunner.AddStep([&](QDialog&) {
    fitted = preview->Zoom();
    for (int i = 0; i < 3; ++i)
      preview->ZoomIn();
    // The ratio makes the check independent of the window's size: three doublings give 8.
    zoomed = preview->Zoom() / fitted;
    preview->ZoomTotalPage();
    refitted = preview->Zoom();
  });
  preview->ShowModal();
  EXPECT_GT(fitted, 0);
  EXPECT_DOUBLE_EQ(zoomed, 8.0);
  EXPECT_DOUBLE_EQ(refitted, fitted);
}

TEST_F(PrintPreview, PageSetupTurningLandscapeReshapesTheOutline)
{
  auto preview = MakePreview();
  preview->SetOnPageSetup([](TKPrintPreviewDlg&) { GlobalProjectSettings().SetPageOrientation(PageKindPlots, 1); });
  TKPreviewBases before;
  ScriptedRunner.AddStep([&](QDialog&) {
    before = preview->Bases();
    // The click calls the handler, and the preview then lays itself out from the changed settings.
    preview->PageSetupButton()->click();
  });
  preview->ShowModal();
  EXPECT_EQ(before.Width, 100);
  EXPECT_EQ(before.Height, 141);
  EXPECT_EQ(preview->Bases().Width, 71);
  EXPECT_EQ(preview->Bases().Height, 50);
}

TEST_F(PrintPreview, ClosingRestoresTheFramesRimsAndThePrintersOrientation)
{
  Target.SetOrientation(1);
  GlobalProjectSettings().SetPageOrientation(PageKindPlots, 0);
  // 30 mm arrive in the frame as 300, so rims count tenths of a millimetre.
  GlobalProjectSettings().SetPageMarginLeft(PageKindPlots, 30);
  Frame.SetRimLeft(11);
  Frame.SetRimRight(12);
  Frame.SetRimTop(13);
  Frame.SetRimBottom(14);
  auto preview = MakePreview();
  // Page setup runs the layout again: the orientation given back is still the first one.
  preview->SetOnPageSetup([](TKPrintPreviewDlg&) {});
  int appliedLeft = 0;
  int orientationWhileShown = -1;
  ScriptedRunner.AddStep([&](QDialog&) {
    appliedLeft = Frame.RimLeft();
    orientationWhileShown = Target.Orientation();
    preview->PageSetupButton()->click();
  });
  preview->ShowModal();
  EXPECT_EQ(appliedLeft, 300);
  EXPECT_EQ(orientationWhileShown, 0);
  EXPECT_EQ(Target.Orientation(), 1);
  EXPECT_EQ(Frame.RimLeft(), 11);
  EXPECT_EQ(Frame.RimRight(), 12);
  EXPECT_EQ(Frame.RimTop(), 13);
  EXPECT_EQ(Frame.RimBottom(), 14);
}
