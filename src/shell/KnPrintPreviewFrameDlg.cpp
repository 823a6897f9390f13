/*
 * Previews a drawing frame: the frame takes its page margins before the base dialog lays out, is
 * drawn into a kept page image when a redraw is pending, and that image is stretched into the box
 * on each paint. FormShow keeps the frame's rims and ClosePreview puts them back once.
 */
#include "KnPrintPreviewFrameDlg.h"

#include "KnPrinter.h"
#include "KnProjectSettings.h"
#include "KnUIFrameCtrl.h"

TKPrintPreviewFrameDlg::TKPrintPreviewFrameDlg(QWidget* parent) : TKPrintPreviewDlg(parent)
{
  setObjectName(QStringLiteral("PrintPreviewFrameDlg"));
  SetHelpContext(161);
}

void TKPrintPreviewFrameDlg::FormShow()
{
  if (FFrame)
  {
    // Taken before the base class runs, so margins applied from there on cannot be what is kept.
    FSavedRims = FFrame->Rims();
    FRimsSaved = true;
  }
  TKPrintPreviewDlg::FormShow();
}

void TKPrintPreviewFrameDlg::PrepareLayout()
{
  if (FFrame)
    ApplyFrameMargins(*FFrame, PageKindPlots);
  TKPrintPreviewDlg::PrepareLayout();
}

void TKPrintPreviewFrameDlg::DrawPage(QPainter& painter, const QRect& box)
{
  if (RedrawPending() && FFrame)
  {
    const QSize pixels = SheetPixels();
    const QSize mm = SheetMillimetres();
    TKPreview& preview = PreviewPage();
    preview.SetPageSize(pixels.width(), pixels.height(), mm.width(), mm.height());
    const TKSheetReference reference = preview.Reference();
    QPainter& canvas = preview.BeginDraw();
    try
    {
      FFrame->DrawTo(canvas, &reference, QRect(QPoint(0, 0), pixels), true);
    }
    catch (...)
    {
      preview.EndDraw();
      throw;
    }
    preview.EndDraw();
    // Reached only after a complete drawing; an error leaves the flag alone.
    SetRedraw(false);
  }
  Preview().StretchTo(painter, box);
}

void TKPrintPreviewFrameDlg::ClosePreview()
{
  TKPrintPreviewDlg::ClosePreview();
  if (FRimsSaved && FFrame)
  {
    FFrame->SetRimLeft(FSavedRims.Left);
    FFrame->SetRimRight(FSavedRims.Right);
    FFrame->SetRimTop(FSavedRims.Top);
    FFrame->SetRimBottom(FSavedRims.Bottom);
  }
  FRimsSaved = false;
}
