/*
 * Shows one printer page in a modal dialog whose toolbar zooms it and passes printing and page
 * setup to callbacks. FormShow and each page setup click run PrepareLayout, which turns the
 * program printer to the project's plot orientation and derives FBases from the sheet. The zoom
 * commands change FZoom, and LayoutPage places the desk, shadow, page and paint box from it.
 * Painting goes from the paint box through RepaintPage to DrawPage, which a subclass supplies. The
 * printer's orientation is shared with the rest of the program, so it is saved on show and
 * restored by ClosePreview.
 */
#include "KnPrintPreviewDlg.h"

#include "KnApplication.h"
#include "KnMessageDialog.h"
#include "KnModalRunner.h"
#include "KnPrinter.h"
#include "KnProjectSettings.h"
#include "KnShellStrings.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

// The page content: asks the preview to draw itself into its client rectangle.
class TKPreviewPaintBox : public QWidget
{
public:
  TKPreviewPaintBox(TKPrintPreviewDlg& owner, QWidget* parent) : QWidget(parent), FOwner(owner)
  {
    setObjectName(QStringLiteral("PagePaintBox"));
    // paintEvent fills the whole rectangle itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    FOwner.RepaintPage(painter, rect());
  }

private:
  TKPrintPreviewDlg& FOwner;
};

namespace
{
QFrame* MakeShape(const char* name, const QColor& fill, bool outline, QWidget* parent)
{
  auto* shape = new QFrame(parent);
  shape->setObjectName(QLatin1String(name));
  // A child widget otherwise lets its parent show through; this makes it paint its Window colour.
  shape->setAutoFillBackground(true);
  QPalette palette = shape->palette();
  palette.setColor(QPalette::Window, fill);
  // QFrame draws a plain box line in the WindowText colour.
  palette.setColor(QPalette::WindowText, Qt::black);
  shape->setPalette(palette);
  if (outline)
  {
    shape->setFrameShape(QFrame::Box);
    shape->setLineWidth(1);
  }
  return shape;
}

// The button gets no text here; UpdateCaptions sets text and tool tip in the current language.
QToolButton* MakeButton(QToolBar* bar, const char* name, QStyle::StandardPixmap icon)
{
  auto* button = new QToolButton(bar);
  button->setObjectName(QLatin1String(name));
  button->setIcon(bar->style()->standardIcon(icon));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->addWidget(button);
  return button;
}
} // namespace

TKPrintPreviewDlg::TKPrintPreviewDlg(QWidget* parent) : QDialog(parent), TKForm(this)
{
  setObjectName(QStringLiteral("PrintPreviewDlg"));
  SetHelpContext(196);
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  resize(900, 700);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FToolBar = new QToolBar(this);
  FToolBar->setObjectName(QStringLiteral("ToolBar"));
  FPrintButton = MakeButton(FToolBar, "PrintSpeedButton", QStyle::SP_DialogSaveButton);
  FPageSetupButton = MakeButton(FToolBar, "PageSetupSpeedButton", QStyle::SP_FileDialogDetailedView);
  FToolBar->addSeparator();
  FZoomInButton = MakeButton(FToolBar, "ZoomInSpeedButton", QStyle::SP_ArrowUp);
  FZoomOutButton = MakeButton(FToolBar, "ZoomOutSpeedButton", QStyle::SP_ArrowDown);
  FZoomPageButton = MakeButton(FToolBar, "ZoomPageSpeedButton", QStyle::SP_TitleBarNormalButton);
  FZoomPageWidthButton = MakeButton(FToolBar, "ZoomPageWidthSpeedButton", QStyle::SP_TitleBarMaxButton);
  layout->addWidget(FToolBar);

  FScrollBox = new QScrollArea(this);
  FScrollBox->setObjectName(QStringLiteral("PageScrollBox"));
  // LayoutPage sizes the desk itself, so the scroll area must not stretch it.
  FScrollBox->setWidgetResizable(false);
  FScrollBox->setFrameShape(QFrame::NoFrame);
  FDesk = new QWidget;
  FDesk->setObjectName(QStringLiteral("PageDesk"));
  FDesk->setAutoFillBackground(true);
  QPalette deskPalette = FDesk->palette();
  deskPalette.setColor(QPalette::Window, QColor(128, 128, 128));
  FDesk->setPalette(deskPalette);
  // Siblings stack in order of creation: background, shadow, page, paint box. Another order would
  // let the shadow or the outline cover the page content.
  FBackGround = MakeShape("BackGroundShape", palette().color(QPalette::Button), false, FDesk);
  FShadow = MakeShape("ShadowShape", Qt::black, false, FDesk);
  FPageShape = MakeShape("PageShape", Qt::white, true, FDesk);
  FPaintBox = new TKPreviewPaintBox(*this, FDesk);
  FScrollBox->setWidget(FDesk);
  // The viewport also changes size when a scroll bar comes or goes, which a resize event of the
  // dialog would not report.
  FScrollBox->viewport()->installEventFilter(this);
  layout->addWidget(FScrollBox, 1);

  connect(FPrintButton, &QToolButton::clicked, this, [this] { CallPrint(); });
  connect(FPageSetupButton, &QToolButton::clicked, this, [this] { PageSetupClick(); });
  connect(FZoomInButton, &QToolButton::clicked, this, [this] { ZoomIn(); });
  connect(FZoomOutButton, &QToolButton::clicked, this, [this] { ZoomOut(); });
  connect(FZoomPageButton, &QToolButton::clicked, this, [this] { ZoomTotalPage(); });
  connect(FZoomPageWidthButton, &QToolButton::clicked, this, [this] { ZoomPageWidth(); });
}

TKPrintPreviewDlg::~TKPrintPreviewDlg() = default;

QWidget* TKPrintPreviewDlg::PagePaintBox() const
{
  return FPaintBox;
}

void TKPrintPreviewDlg::FormCreate()
{
  TKForm::FormCreate();
  // Callbacks set before FormCreate runs are dropped here, so they have to be set on the created
  // form.
  FOnPrint = nullptr;
  FOnPageSetup = nullptr;
}

void TKPrintPreviewDlg::UpdateCaptions()
{
  TKForm::UpdateCaptions();
  setWindowTitle(LangText(SPreviewCaption));
  const std::pair<QToolButton*, const TSL*> buttons[] = {
    {FPrintButton, &SPreviewPrint},        {FPageSetupButton, &SPreviewPageSetup},
    {FZoomInButton, &SPreviewZoomIn},      {FZoomOutButton, &SPreviewZoomOut},
    {FZoomPageButton, &SPreviewTotalPage}, {FZoomPageWidthButton, &SPreviewPageWidth}};
  for (const auto& [button, text] : buttons)
  {
    button->setText(LangText(*text));
    button->setToolTip(LangText(*text));
  }
}

void TKPrintPreviewDlg::FormShow()
{
  TKForm::FormShow();
  // The buttons follow the callbacks as they are at this moment; one set later takes effect on its
  // button at the next show.
  FPrintButton->setEnabled(bool(FOnPrint));
  FPageSetupButton->setEnabled(bool(FOnPageSetup));
  // This class only raises the flag; a subclass lowers it through SetRedraw once its picture is
  // drawn.
  FRedraw = true;
  // The orientation to give back is the one before this show, whatever page setup does.
  FOrientationSaved = false;
  if (QWidget* main = ApplicationMainWindow())
    CenterWindowOnWindow(main, this);
  // The fit below is computed from the bases that PrepareLayout sets, so the order matters.
  PrepareLayout();
  ZoomTotalPage();
}

int TKPrintPreviewDlg::ShowModal()
{
  const int result = ModalRunner().RunDialog(*this);
  // When the dialog closed through done, the orientation is already back and this call does
  // nothing; it covers a run that ended another way.
  ClosePreview();
  return result;
}

void TKPrintPreviewDlg::done(int result)
{
  // The orientation is restored before the dialog finishes, so code reacting to its end sees the
  // printer as it was.
  ClosePreview();
  QDialog::done(result);
}

void TKPrintPreviewDlg::ClosePreview()
{
  // The flag makes repeated calls harmless: only the first one after a save writes to the printer.
  if (!FOrientationSaved)
    return;
  ProgramPrintTarget().SetOrientation(FSavedOrientation);
  FOrientationSaved = false;
}

QSize TKPrintPreviewDlg::SheetPixels()
{
  const TKPrintTarget& target = ProgramPrintTarget();
  const TKPageMetrics metrics = target.Metrics(target.Orientation());
  return QSize(metrics.PhysicalWidth, metrics.PhysicalHeight);
}

QSize TKPrintPreviewDlg::SheetMillimetres()
{
  const TKPrintTarget& target = ProgramPrintTarget();
  const TKPageMetrics metrics = target.Metrics(target.Orientation());
  // At 600 dpi, 4960 px gives 209.97, rounded to 210 mm. A resolution of 0 or less gives 0 instead
  // of a division by zero.
  const auto mm = [](int px, int dpi) { return dpi > 0 ? int(std::lround(px * 25.4 / dpi)) : 0; };
  return QSize(mm(metrics.PhysicalWidth, metrics.LogPixelsX), mm(metrics.PhysicalHeight, metrics.LogPixelsY));
}

void TKPrintPreviewDlg::PrepareLayout()
{
  TKPrintTarget& target = ProgramPrintTarget();
  // Page setup calls this again with the printer already turned; saving then would overwrite the
  // orientation to give back.
  if (!FOrientationSaved)
  {
    FSavedOrientation = target.Orientation();
    FOrientationSaved = true;
  }
  // The orientation must be set before SheetPixels, which reads the metrics for the current one.
  target.SetOrientation(GlobalProjectSettings().PageOrientation(PageKindPlots));
  // The whole sheet, not only its printable part: the page is drawn edge to edge.
  const QSize sheet = SheetPixels();
  FBases = PreviewBases(sheet.width(), sheet.height());
  FZoom = 1.0;
  LayoutPage();
}

QSize TKPrintPreviewDlg::ClientSize() const
{
  return FScrollBox->viewport()->size();
}

void TKPrintPreviewDlg::LayoutPage()
{
  // The zoom is kept when the viewport is resized: the page is placed anew but not fitted again.
  FZoom = ClampPreviewZoom(FBases, FZoom);
  FLayout = LayoutPreview(FBases, FZoom, ClientSize());
  // Resizing the desk can toggle scroll bars and so re-enter LayoutPage through eventFilter. The
  // lines below read the FLayout member, so they use the newest layout.
  FDesk->resize(FLayout.Content);
  FBackGround->setGeometry(FLayout.Desk);
  FShadow->setGeometry(FLayout.Shadow);
  FPageShape->setGeometry(FLayout.Page);
  FPaintBox->setGeometry(FLayout.PaintBox);
  // Asks for a repaint even when the geometry is unchanged, as it can be after a page setup.
  FPaintBox->update();
}

// Each zoom command starts from the top left corner instead of keeping the visible spot.
void TKPrintPreviewDlg::ScrollHome()
{
  FScrollBox->horizontalScrollBar()->setValue(0);
  FScrollBox->verticalScrollBar()->setValue(0);
}

void TKPrintPreviewDlg::ZoomIn()
{
  ScrollHome();
  FZoom = PreviewZoomIn(FBases, FZoom);
  LayoutPage();
}

void TKPrintPreviewDlg::ZoomOut()
{
  ScrollHome();
  FZoom = PreviewZoomOut(FBases, FZoom);
  LayoutPage();
}

void TKPrintPreviewDlg::ZoomTotalPage()
{
  ScrollHome();
  FZoom = PreviewFitPageZoom(FBases, ClientSize());
  LayoutPage();
}

void TKPrintPreviewDlg::ZoomPageWidth()
{
  ScrollHome();
  // A client 840 wide with base width 100 gives (840 - 40) / 100 = 8.
  FZoom = PreviewFitWidthZoom(FBases, ClientSize().width());
  LayoutPage();
  // A scroll bar that appeared narrows the client: fit once more.
  FZoom = PreviewFitWidthZoom(FBases, ClientSize().width());
  LayoutPage();
}

bool TKPrintPreviewDlg::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FScrollBox->viewport() && event->type() == QEvent::Resize)
    LayoutPage();
  return QDialog::eventFilter(watched, event);
}

void TKPrintPreviewDlg::RepaintPage(QPainter& painter, const QRect& box)
{
  TKWaitCursor wait;
  DrawPage(painter, box);
}

void TKPrintPreviewDlg::CallPageSetup()
{
  if (FOnPageSetup)
    FOnPageSetup(*this);
}

void TKPrintPreviewDlg::CallPrint()
{
  if (!FOnPrint)
    return;
  // Enabled again on every path, also when the print raises.
  struct TEnableAgain
  {
    // QPointer becomes null if the callback deletes the preview, so the destructor does not touch
    // a dead window.
    QPointer<QWidget> Window;
    ~TEnableAgain()
    {
      if (Window)
        Window->setEnabled(true);
    }
  } enableAgain{this};
  // Keeps a second click from starting another print while the callback processes events.
  setEnabled(false);
  FOnPrint(*this);
}

void TKPrintPreviewDlg::PageSetupClick()
{
  CallPageSetup();
  // The callback may have changed the sheet, so the recorded picture is marked stale and the bases
  // are read again before fitting.
  FRedraw = true;
  PrepareLayout();
  ZoomTotalPage();
}
