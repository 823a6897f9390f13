#pragma once
// The print preview: one printer page on a grey desk with outline and shadow, zoomed in
// steps, to the whole page or to its width. It draws the page once per show (and after each
// page setup) into a TKPreview and stretches that picture on every paint. It does not print
// itself: its Print and Page setup buttons call back the window that opened it.
//
//   auto* preview = TKForm::CreateForm<TKPrintPreviewFrameDlg>(parent);
//   preview->SetFrame(frame);
//   preview->SetOnPrint([this](TKPrintPreviewDlg&) { Print(); });   // optional
//   preview->ShowModal();
//   delete preview;

#include "KnForm.h"
#include "KnPreview.h"
#include "KnPreviewLayout.h"

#include <QDialog>
#include <functional>
#include <memory>

class QFrame;
class QScrollArea;
class QToolBar;
class QToolButton;
class TKPreviewPaintBox;

class TKPrintPreviewDlg : public QDialog, public TKForm
{
  Q_OBJECT

public:
  using TPreviewCallback = std::function<void(TKPrintPreviewDlg& preview)>;

  explicit TKPrintPreviewDlg(QWidget* parent = nullptr);
  ~TKPrintPreviewDlg() override;

  // Either may stay empty: its button is then disabled.
  void SetOnPrint(TPreviewCallback callback) { FOnPrint = std::move(callback); }
  void SetOnPageSetup(TPreviewCallback callback) { FOnPageSetup = std::move(callback); }

  // Shows the preview through the modal runner; the result code of the run.
  int ShowModal();

  double Zoom() const { return FZoom; }
  const TKPreviewBases& Bases() const { return FBases; }
  const TKPreviewLayout& Layout() const { return FLayout; }
  const TKPreview& Preview() const { return FPreview; }
  bool RedrawPending() const { return FRedraw; }
  // The printer's orientation before the preview (valid while shown).
  int SavedOrientation() const { return FSavedOrientation; }

  // The commands of the toolbar.
  void ZoomIn();
  void ZoomOut();
  void ZoomTotalPage();
  void ZoomPageWidth();

  QToolButton* PrintButton() const { return FPrintButton; }
  QToolButton* PageSetupButton() const { return FPageSetupButton; }
  QScrollArea* PageScrollBox() const { return FScrollBox; }
  QWidget* PagePaintBox() const;

  // --- Overridable operations ------------------------------------------------------------------
  // Shows the wait cursor while DrawPage runs.
  virtual void RepaintPage(QPainter& painter, const QRect& box);
  // Draws the page into Box of Painter (the paint box's client rectangle).
  virtual void DrawPage(QPainter& painter, const QRect& box) = 0;
  // Turns the printer to page kind 1's orientation (remembering the first orientation of a
  // show), reads the page, sets the bases and lays out at zoom 1.
  virtual void PrepareLayout();
  virtual void CallPageSetup();
  virtual void CallPrint();

  void done(int result) override;

protected:
  void FormCreate() override;
  void FormShow() override;
  void UpdateCaptions() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Runs when the preview closes: puts the printer's orientation back.
  virtual void ClosePreview();

  // The preview's picture, drawn again on the next paint.
  TKPreview& PreviewPage() { return FPreview; }
  void SetRedraw(bool value) { FRedraw = value; }
  // The sheet of the program printer now: pixels and whole millimetres.
  static QSize SheetPixels();
  static QSize SheetMillimetres();

private:
  void LayoutPage();
  void ScrollHome();
  QSize ClientSize() const;
  void PageSetupClick();

  QToolBar* FToolBar = nullptr;
  QToolButton* FPrintButton = nullptr;
  QToolButton* FPageSetupButton = nullptr;
  QToolButton* FZoomInButton = nullptr;
  QToolButton* FZoomOutButton = nullptr;
  QToolButton* FZoomPageButton = nullptr;
  QToolButton* FZoomPageWidthButton = nullptr;
  QScrollArea* FScrollBox = nullptr;
  QWidget* FDesk = nullptr;
  QFrame* FBackGround = nullptr;
  QFrame* FShadow = nullptr;
  QFrame* FPageShape = nullptr;
  TKPreviewPaintBox* FPaintBox = nullptr;

  TPreviewCallback FOnPrint;
  TPreviewCallback FOnPageSetup;
  TKPreview FPreview;
  TKPreviewBases FBases;
  TKPreviewLayout FLayout;
  double FZoom = 1.0;
  bool FRedraw = true;
  bool FOrientationSaved = false;
  int FSavedOrientation = 0;
};
