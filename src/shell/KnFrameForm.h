#pragma once
// The window of a printable drawing: a drawing frame fills the window and draws the page
// with its rims and title block round the drawing; a collapsible tool column lies on the
// left. It prints, previews, copies to the clipboard and exports to a Windows metafile.
// Windows of particular drawings derive from it:
//
//   class TKSoilGraphForm : public TKFrameForm
//   {
//   protected:
//     void InitFrame() override { ...put the drawing in DrawingFrame()->SetDrawing(...)... }
//     void UpdateHook1() override { ...texts of the drawing... }
//   };
//   auto* form = TKForm::CreateForm<TKSoilGraphForm>();
//   mainForm->MdiArea()->addSubWindow(form)->show();
//
// The virtual operations (stable; derived windows override them and call the inherited one
// unless said otherwise):
//   PreviewActionExecute, PrintActionExecute, ExportClipboardActionExecute,
//   ExportWMFActionExecute - the four actions;
//   SetProgramLine, SetCompanyBlock, SetProjectTexts - the title block from the program,
//     the company data and the project settings;
//   SetTitle, SetSubTitle - the legend texts; SetTabbed - the drawing panel in a tab control;
//   UpdateHook1, UpdateHook2, InitFrame - empty hooks for derived windows;
//   PrepareOutput - printer orientation, margins and paper format before an output;
//   UpdateFrame - everything the page shows, before each output;
//   ArrangeGroups, ExpandGroups, CollapseGroups - the tool column.

#include "KnErrors.h"
#include "KnForm.h"
#include "KnPrintPreviewDlg.h"
#include "UIPrintDialog.h"

#include <QMap>
#include <QPicture>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TKSaveDialog;
class TUIFrameCtrl;
class TUIGraphCtrl;

// An output of the frame window that cannot be made (no printer, a file not written).
LITHOVA_DECLARE_ERROR(EKFrameFormError, EKError);

// --- The title block ---------------------------------------------------------------------------

struct TKTitleBlockCompany
{
  QString Name1;
  QString Name2;
  QString Address;
  QString PostalCode;
  QString City;
  QString Telephone;
  QString Telefax;
  bool HasLogo = false; // a logo with a width and a height takes the place of name 1
};

struct TKTitleBlockProject
{
  QString DateText;
  QString DrawnBy;
  QString Title1;
  QString Title2;
  QString Title3;
  QString ProjectId;
  QString AnnexNum;
};

// The captions in the output language.
struct TKTitleBlockCaptions
{
  QString Phone;
  QString Fax;
  QString Date;
  QString Drawn;
  QString Checked;
  QString Annex;
  QString Format;
  static TKTitleBlockCaptions Output();
};

// The cells of the title block ("Text11a" ... "Text33b"). An empty company value is a single
// blank. PaperFormat empty leaves "Text33b" out. Without a drawer the drawer, check and
// format cells are empty (the reduced block).
QMap<QString, QString> TitleBlockTexts(const TKTitleBlockCompany& company, const TKTitleBlockProject& project,
                                       const TKTitleBlockCaptions& captions, const QString& paperFormat = QString());
// "A4" for a printable area within 215 × 300 mm either way, else "A3".
QString PaperFormatText(int horzSizeMm, int vertSizeMm);
// The cells the reduced block empties.
const QStringList& ReducedTitleBlockCells();

// --- The tool column ---------------------------------------------------------------------------

// A group of the tool column: a caption button that opens and closes the group's toolbar.
class TKToolGroup : public QWidget
{
  Q_OBJECT

public:
  TKToolGroup(const QString& name, QWidget* parent = nullptr);
  QToolButton* CaptionButton() const { return FCaption; }
  QToolBar* Toolbar() const { return FToolbar; }
  void SetCaption(const QString& caption);
  bool IsOpen() const { return FOpen; }
  void SetOpen(bool open);
  int CaptionHeight() const;
  // The height of the open group.
  int OpenedHeight() const { return FOpenedHeight; }
  void SetOpenedHeight(int height);

private:
  QToolButton* FCaption;
  QToolBar* FToolbar;
  bool FOpen = true;
  int FOpenedHeight = 0;
};

// The tool column: its groups one below the other.
class TKToolGroupBar : public QWidget
{
  Q_OBJECT

public:
  explicit TKToolGroupBar(QWidget* parent = nullptr);
  TKToolGroup* AddGroup(const QString& name);
  const QList<TKToolGroup*>& Groups() const { return FGroups; }
  // Runs when the column's width changes.
  void SetOnWidthChanged(std::function<void()> handler) { FOnWidthChanged = std::move(handler); }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QVBoxLayout* FLayout;
  QList<TKToolGroup*> FGroups;
  std::function<void()> FOnWidthChanged;
};

// --- The window -------------------------------------------------------------------------------

// The output the main window is about to ask of a frame window.
enum class TKFrameOutputMark
{
  None,
  Preview,
  Print,
};

// What becomes of a window asked to close.
enum class TKCloseAction
{
  caNone,     // stays open
  caHide,     // hidden
  caFree,     // closed and freed
  caMinimize, // minimised
};

class TKFrameForm : public QWidget, public TKForm
{
  Q_OBJECT

public:
  // (form, in-out action): may the window close? The action starts as caNone.
  using TCloseRequestHandler = std::function<void(TKFrameForm& form, TKCloseAction& action)>;
  using TPageSetupCallback = TKPrintPreviewDlg::TPreviewCallback;
  using TPrintPreviewCallback = TUIPrintDialog::TPreviewEvent;

  explicit TKFrameForm(QWidget* parent = nullptr);
  ~TKFrameForm() override;

  // --- Components -------------------------------------------------------------------------------
  TUIFrameCtrl* DrawingFrame() const { return FDrawingFrame; }
  TUIGraphCtrl* TitleLegend() const { return FTitleLegend; }
  TUIGraphCtrl* SubTitleLegend() const { return FSubTitleLegend; }
  QTabWidget* DrawingTabControl() const { return FDrawingTabControl; }
  QWidget* DrawingPanel() const { return FDrawingPanel; }
  QSplitter* MainRzSplitter() const { return FMainSplitter; }
  TKToolGroupBar* ToolRzGroupBar() const { return FGroupBar; }
  TKToolGroup* EditRzGroup() const { return FEditGroup; }
  TKToolGroup* ToolsRzGroup() const { return FToolsGroup; }
  QToolBar* EditRzToolbar() const;
  QToolBar* ToolsRzToolbar() const;
  QToolBar* GroupRzToolbar() const { return FGroupToolbar; }
  QToolButton* CollapseButton() const { return FCollapseButton; }
  QToolButton* ExpandButton() const { return FExpandButton; }
  QAction* PreviewAction() const { return FPreviewAction; }
  QAction* PrintAction() const { return FPrintAction; }
  QAction* ExportClipboardAction() const { return FExportClipboardAction; }
  QAction* ExportWMFAction() const { return FExportWMFAction; }
  TKSaveDialog* WMFSaveDialog() const { return FWMFSaveDialog; }
  TUIPrintDialog* PrintDialog() const { return FPrintDialog; }
  TKSaveDialog* ExportSaveDialog() const { return FExportSaveDialog; }

  // --- Fields -----------------------------------------------------------------------------------
  void SetOnCloseRequest(TCloseRequestHandler handler) { FOnCloseRequest = std::move(handler); }
  bool AllowPrintFromPreview() const { return FAllowPrintFromPreview; }
  void SetAllowPrintFromPreview(bool value) { FAllowPrintFromPreview = value; }
  bool OfferPreviewInPrintDialog() const { return FOfferPreviewInPrintDialog; }
  void SetOfferPreviewInPrintDialog(bool value) { FOfferPreviewInPrintDialog = value; }
  // Given to the preview's Page setup button (the main window sets it).
  void SetPageSetupCallback(TPageSetupCallback callback) { FPageSetupCallback = std::move(callback); }
  const TPageSetupCallback& PageSetupCallback() const { return FPageSetupCallback; }
  // Given to the print dialog's preview button (the main window sets it).
  void SetPrintPreviewCallback(TPrintPreviewCallback callback) { FPrintPreviewCallback = std::move(callback); }
  const TPrintPreviewCallback& PrintPreviewCallback() const { return FPrintPreviewCallback; }
  QString Title() const { return FTitle; }
  QString SubTitle() const { return FSubTitle; }
  bool Tabbed() const { return FTabbed; }
  QString WMFFileName() const { return FWMFFileName; }
  void SetWMFFileName(const QString& value) { FWMFFileName = value; }
  bool AskWMFFileName() const { return FAskWMFFileName; }
  void SetAskWMFFileName(bool value) { FAskWMFFileName = value; }
  bool WMFFlag() const { return FWMFFlag; }
  void SetWMFFlag(bool value) { FWMFFlag = value; }
  bool Closing() const { return FClosing; }
  // Set by the main window's preview and print commands before they run the output.
  TKFrameOutputMark OutputMark() const { return FOutputMark; }
  void SetOutputMark(TKFrameOutputMark value) { FOutputMark = value; }

  // --- Virtual operations -------------------------------------------------------------------------
  virtual void PreviewActionExecute();
  virtual void PrintActionExecute();
  virtual void ExportClipboardActionExecute();
  virtual void ExportWMFActionExecute();
  // The program line: product, major.minor version and the input file's name.
  virtual void SetProgramLine();
  // The company cells and the logo.
  virtual void SetCompanyBlock();
  // A blank text removes the legend.
  virtual void SetTitle(const QString& text);
  virtual void SetSubTitle(const QString& text);
  virtual void SetTabbed(bool value);
  virtual void UpdateHook1();
  virtual void UpdateHook2();
  // Raises EKFrameFormError without a printer; turns the printer to page kind 1, applies its
  // margins and, with a drawer, sets the paper format.
  virtual void PrepareOutput();
  virtual void UpdateFrame();
  virtual void InitFrame();
  virtual void ArrangeGroups();
  // The program line, the company block and the project's texts; the main window calls it
  // on every frame window after the project properties changed.
  virtual void SetProjectTexts();
  virtual void ExpandGroups();
  virtual void CollapseGroups();

  bool CanCopyToClipboard() const override { return true; }
  bool CanPrint() const override { return true; }
  bool CanPreview() const override { return true; }
  bool CanExport() const override { return true; }

  // Draws the page into Picture in the printer's pixels, whether the window was ever shown
  // or not. Raises EKFrameFormError without a printer.
  void MakePictureWMF(QPicture& picture, bool flag);

protected:
  void FormCreate() override;
  void FormShow() override;
  void UpdateCaptions() override;
  void closeEvent(QCloseEvent* event) override;
  // Decides what closing does: freed without a handler (or while already closing), else
  // what the handler says.
  virtual TKCloseAction FormCloseAction();

private:
  void BuildWidgets();
  void PutPanelOnWindow();
  // Captions, hooks and the reduced block: the part of UpdateFrame after the project texts.
  void UpdateFrameTexts();
  void ApplyReducedTitleBlock();
  void TurnPrinterToPlots();
  void DrawingFrameAfterPrint(QPainter& painter, const QRect& inner);
  void PaintLegend(TUIGraphCtrl& legend, const QString& text, int points);
  void SetLegend(int index, TUIGraphCtrl* legend, const QString& text);

  TUIFrameCtrl* FDrawingFrame = nullptr;
  TUIGraphCtrl* FTitleLegend = nullptr;
  TUIGraphCtrl* FSubTitleLegend = nullptr;
  QTabWidget* FDrawingTabControl = nullptr;
  QWidget* FDrawingPanel = nullptr;
  QVBoxLayout* FWindowLayout = nullptr;
  QSplitter* FMainSplitter = nullptr;
  QWidget* FToolColumn = nullptr;
  TKToolGroupBar* FGroupBar = nullptr;
  TKToolGroup* FEditGroup = nullptr;
  TKToolGroup* FToolsGroup = nullptr;
  QToolBar* FGroupToolbar = nullptr;
  QToolButton* FCollapseButton = nullptr;
  QToolButton* FExpandButton = nullptr;
  QAction* FPreviewAction = nullptr;
  QAction* FPrintAction = nullptr;
  QAction* FExportClipboardAction = nullptr;
  QAction* FExportWMFAction = nullptr;
  TKSaveDialog* FWMFSaveDialog = nullptr;
  TUIPrintDialog* FPrintDialog = nullptr;
  TKSaveDialog* FExportSaveDialog = nullptr;

  TCloseRequestHandler FOnCloseRequest;
  bool FClosing = false;
  TKFrameOutputMark FOutputMark = TKFrameOutputMark::None;
  bool FAllowPrintFromPreview = true;
  bool FOfferPreviewInPrintDialog = true;
  TPageSetupCallback FPageSetupCallback;
  TPrintPreviewCallback FPrintPreviewCallback;
  QString FTitle;
  QString FSubTitle;
  bool FTabbed = false;
  QString FWMFFileName;
  bool FAskWMFFileName = true;
  bool FWMFFlag = true;
  int FGroupCaptionHeight = 0;
  int FGroupBarWidth = 160;
  bool FGroupToolbarVisible = false;
};
