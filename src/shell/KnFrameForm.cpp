/*
 * Builds the window that shows a drawing on a framed page with a title block, and sends that page
 * to preview, printer, clipboard, metafile or QPicture. Each output calls UpdateFrame, which
 * writes project values and then captions into the frame's cells, and takes page orientation and
 * margins from the project settings. The widgets are built in the constructor, state is reset in
 * FormCreate, and captions and group heights are set on every show. Company, project, version and
 * input file are read from program-wide objects.
 */
#include "KnFrameForm.h"

#include "KnCompanyData.h"
#include "KnDrawingControls.h"
#include "KnExportCompleteForm.h"
#include "KnExtDlgs.h"
#include "KnGlobals.h"
#include "KnPrintPreviewFrameDlg.h"
#include "KnPrinter.h"
#include "KnProjectSettings.h"
#include "KnShellStrings.h"
#include "KnSplashScreen.h"
#include "KnUIFrameCtrl.h"
#include "KnUIGraphCtrl.h"
#include "KnUtils.h"
#include "KnVersionInfo.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPainter>
#include <QResizeEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// --- The title block ---------------------------------------------------------------------------

TKTitleBlockCaptions TKTitleBlockCaptions::Output()
{
  // The captions on the page go through OutputLangText, while the window's own buttons use
  // LangText. Keep the two apart when adding a text.
  TKTitleBlockCaptions captions;
  captions.Phone = OutputLangText(SFramePhone);
  captions.Fax = OutputLangText(SFrameFax);
  captions.Date = OutputLangText(SFrameDate);
  captions.Drawn = OutputLangText(SFrameDrawn);
  captions.Checked = OutputLangText(SFrameChecked);
  captions.Annex = OutputLangText(SFrameAnnex);
  captions.Format = OutputLangText(SFrameFormat);
  return captions;
}

// The cells that are emptied when nobody is named as drawer; TitleBlockTexts and
// ApplyReducedTitleBlock both read this one list. It is static, so the returned reference stays
// valid after the call.
const QStringList& ReducedTitleBlockCells()
{
  static const QStringList cells = {QStringLiteral("Text13a"), QStringLiteral("Text13b"), QStringLiteral("Text23a"),
                                    QStringLiteral("Text33a"), QStringLiteral("Text33b")};
  return cells;
}

QMap<QString, QString> TitleBlockTexts(const TKTitleBlockCompany& company, const TKTitleBlockProject& project,
                                       const TKTitleBlockCaptions& captions, const QString& paperFormat)
{
  // The frame leaves an empty cell as it was; a blank clears it.
  const auto value = [](const QString& text) { return text.isEmpty() ? QStringLiteral(" ") : text; };
  QString place = company.PostalCode;
  // The space is added only between two present parts: "1234" and "Delft" give "1234 Delft", and
  // either one alone gives just itself.
  if (!place.isEmpty() && !company.City.isEmpty())
    place += QLatin1Char(' ');
  place += company.City;

  QMap<QString, QString> cells;
  // With a logo the cell of the first company name is blanked.
  cells[QStringLiteral("Text11a")] = company.HasLogo ? QStringLiteral(" ") : value(company.Name1);
  cells[QStringLiteral("Text11b")] = value(company.Name2);
  cells[QStringLiteral("Text11c")] = value(company.Address);
  cells[QStringLiteral("Text11d")] = value(place);
  cells[QStringLiteral("Text11e1")] = captions.Phone;
  cells[QStringLiteral("Text11e2")] = value(company.Telephone);
  cells[QStringLiteral("Text11f1")] = captions.Fax;
  cells[QStringLiteral("Text11f2")] = value(company.Telefax);
  cells[QStringLiteral("Text12a")] = captions.Date;
  cells[QStringLiteral("Text12b")] = project.DateText;
  cells[QStringLiteral("Text13a")] = captions.Drawn;
  cells[QStringLiteral("Text13b")] = project.DrawnBy;
  cells[QStringLiteral("Text21a")] = project.Title1;
  cells[QStringLiteral("Text21b")] = project.Title2;
  cells[QStringLiteral("Text21c")] = project.Title3;
  cells[QStringLiteral("Text22a")] = project.ProjectId;
  cells[QStringLiteral("Text23a")] = captions.Checked;
  cells[QStringLiteral("Text32a")] = captions.Annex;
  cells[QStringLiteral("Text32b")] = project.AnnexNum;
  cells[QStringLiteral("Text33a")] = captions.Format;
  // Without a paper format the cell is left out of the map, unless the step below adds it as an
  // empty one.
  if (!paperFormat.isEmpty())
    cells[QStringLiteral("Text33b")] = paperFormat;
  // Comes last because it overwrites cells filled above, among them the Checked and Format
  // captions.
  if (project.DrawnBy.isEmpty())
    for (const QString& cell : ReducedTitleBlockCells())
      cells[cell] = QString();
  return cells;
}

// Both ways round are tested, and the limits leave some room above 210 by 297: a sheet of 297 by
// 210 is A4, while 420 by 297 fails both tests and is A3. Whatever does not fit the A4 limits is
// called A3, larger sheets too.
QString PaperFormatText(int horzSizeMm, int vertSizeMm)
{
  const bool a4 = (horzSizeMm < 215 && vertSizeMm < 300) || (vertSizeMm < 215 && horzSizeMm < 300);
  return a4 ? QStringLiteral("A4") : QStringLiteral("A3");
}

// --- The tool column ---------------------------------------------------------------------------

TKToolGroup::TKToolGroup(const QString& name, QWidget* parent) : QWidget(parent)
{
  setObjectName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  FCaption = new QToolButton(this);
  FCaption->setObjectName(name + QStringLiteral("Caption"));
  FCaption->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FCaption->setArrowType(Qt::DownArrow);
  FCaption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FCaption->setAutoRaise(true);
  layout->addWidget(FCaption);
  FToolbar = new QToolBar(this);
  FToolbar->setOrientation(Qt::Vertical);
  // A vertical toolbar cuts texts beside icons short: icons with their hints.
  FToolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  layout->addWidget(FToolbar);
  connect(FCaption, &QToolButton::clicked, this, [this] { SetOpen(!FOpen); });
}

void TKToolGroup::SetCaption(const QString& caption)
{
  FCaption->setText(caption);
  FCaption->setAccessibleName(caption);
}

void TKToolGroup::SetOpen(bool open)
{
  FOpen = open;
  FCaption->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
  FToolbar->setVisible(open);
  // Open, the group takes at least its arranged height; closed, only its caption.
  if (open)
  {
    setMinimumHeight(std::max(0, FOpenedHeight));
    // Lifts the maximum that setFixedHeight left behind when the group was last closed; without
    // this the group could not grow again.
    setMaximumHeight(QWIDGETSIZE_MAX);
  }
  else
    setFixedHeight(CaptionHeight());
}

int TKToolGroup::CaptionHeight() const
{
  return FCaption->sizeHint().height();
}

void TKToolGroup::SetOpenedHeight(int height)
{
  FOpenedHeight = height;
  // Goes through SetOpen with the present state, so a closed group only remembers the height and
  // stays closed.
  SetOpen(FOpen);
}

TKToolGroupBar::TKToolGroupBar(QWidget* parent) : QWidget(parent)
{
  FLayout = new QVBoxLayout(this);
  FLayout->setContentsMargins(2, 2, 2, 2);
  FLayout->setSpacing(4);
  // The stretch stays the last item and keeps the groups at the top.
  FLayout->addStretch(1);
}

TKToolGroup* TKToolGroupBar::AddGroup(const QString& name)
{
  auto* group = new TKToolGroup(name, this);
  // The index is the place just before the stretch: the first group goes in at 0 with one item
  // present, the second at 1 with two.
  FLayout->insertWidget(FLayout->count() - 1, group);
  FGroups.append(group);
  return group;
}

void TKToolGroupBar::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // Only a change of width is reported. The form answers it by setting group heights, which may
  // resize the bar again, and reacting to height as well could feed back.
  if (event->size().width() != event->oldSize().width() && FOnWidthChanged)
    FOnWidthChanged();
}

// --- The window -------------------------------------------------------------------------------

TKFrameForm::TKFrameForm(QWidget* parent) : QWidget(parent), TKForm(this)
{
  setObjectName(QStringLiteral("FrameForm"));
  SetHelpContext(126);
  BuildWidgets();
}

TKFrameForm::~TKFrameForm() = default;

QToolBar* TKFrameForm::EditRzToolbar() const
{
  return FEditGroup->Toolbar();
}

QToolBar* TKFrameForm::ToolsRzToolbar() const
{
  return FToolsGroup->Toolbar();
}

void TKFrameForm::BuildWidgets()
{
  resize(800, 600);
  FWindowLayout = new QVBoxLayout(this);
  FWindowLayout->setContentsMargins(0, 0, 0, 0);
  FWindowLayout->setSpacing(0);

  FMainSplitter = new QSplitter(Qt::Horizontal, this);
  FMainSplitter->setObjectName(QStringLiteral("MainRzSplitter"));
  FMainSplitter->setChildrenCollapsible(true);
  FWindowLayout->addWidget(FMainSplitter, 1);

  FToolColumn = new QWidget(FMainSplitter);
  FToolColumn->setObjectName(QStringLiteral("ToolColumn"));
  auto* columnLayout = new QVBoxLayout(FToolColumn);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(0);
  FGroupToolbar = new QToolBar(FToolColumn);
  FGroupToolbar->setObjectName(QStringLiteral("GroupRzToolbar"));
  FCollapseButton = new QToolButton(FGroupToolbar);
  FCollapseButton->setObjectName(QStringLiteral("CollapseButton"));
  FCollapseButton->setArrowType(Qt::UpArrow);
  FGroupToolbar->addWidget(FCollapseButton);
  FExpandButton = new QToolButton(FGroupToolbar);
  FExpandButton->setObjectName(QStringLiteral("ExpandButton"));
  FExpandButton->setArrowType(Qt::DownArrow);
  FGroupToolbar->addWidget(FExpandButton);
  columnLayout->addWidget(FGroupToolbar);
  FGroupBar = new TKToolGroupBar(FToolColumn);
  FGroupBar->setObjectName(QStringLiteral("ToolRzGroupBar"));
  FEditGroup = FGroupBar->AddGroup(QStringLiteral("EditRzGroup"));
  FEditGroup->Toolbar()->setObjectName(QStringLiteral("EditRzToolbar"));
  FToolsGroup = FGroupBar->AddGroup(QStringLiteral("ToolsRzGroup"));
  FToolsGroup->Toolbar()->setObjectName(QStringLiteral("ToolsRzToolbar"));
  columnLayout->addWidget(FGroupBar, 1);
  FMainSplitter->addWidget(FToolColumn);

  FDrawingPanel = new QWidget(FMainSplitter);
  FDrawingPanel->setObjectName(QStringLiteral("DrawingPanel"));
  auto* panelLayout = new QVBoxLayout(FDrawingPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  FDrawingFrame = new TUIFrameCtrl(FDrawingPanel);
  FDrawingFrame->setObjectName(QStringLiteral("DrawingFrame"));
  panelLayout->addWidget(FDrawingFrame);
  FMainSplitter->addWidget(FDrawingPanel);
  // Index 1 is the drawing panel, so both widgets must be in the splitter by now. The panel takes
  // the extra width of a larger window, while the tool column keeps about its own.
  FMainSplitter->setStretchFactor(1, 1);
  FMainSplitter->setSizes({FGroupBarWidth, 640});

  FDrawingTabControl = new QTabWidget(this);
  FDrawingTabControl->setObjectName(QStringLiteral("DrawingTabControl"));
  FDrawingTabControl->hide();

  // The legends are never shown: the frame draws them on its page.
  FTitleLegend = new TUIGraphCtrl(this);
  FTitleLegend->setObjectName(QStringLiteral("TitleLegend"));
  FTitleLegend->hide();
  FSubTitleLegend = new TUIGraphCtrl(this);
  FSubTitleLegend->setObjectName(QStringLiteral("SubTitleLegend"));
  FSubTitleLegend->hide();
  FTitleLegend->SetOnPaint([this](TUIGraphCtrl& legend) { PaintLegend(legend, FTitle, 14); });
  FSubTitleLegend->SetOnPaint([this](TUIGraphCtrl& legend) { PaintLegend(legend, FSubTitle, 12); });
  FDrawingFrame->SetOnAfterPrint(
    [this](TUIFrameCtrl&, QPainter& painter, const QRect& inner) { DrawingFrameAfterPrint(painter, inner); });

  const auto makeAction = [this](const char* name, QStyle::StandardPixmap icon) {
    auto* action = new QAction(style()->standardIcon(icon), QString(), this);
    action->setObjectName(QLatin1String(name));
    addAction(action);
    return action;
  };
  FPreviewAction = makeAction("PreviewAction", QStyle::SP_FileDialogContentsView);
  FPrintAction = makeAction("PrintAction", QStyle::SP_DialogSaveButton);
  FExportClipboardAction = makeAction("ExportClipboardAction", QStyle::SP_FileLinkIcon);
  FExportWMFAction = makeAction("ExportWMFAction", QStyle::SP_DriveFDIcon);
  connect(FPreviewAction, &QAction::triggered, this, [this] { PreviewActionExecute(); });
  connect(FPrintAction, &QAction::triggered, this, [this] { PrintActionExecute(); });
  connect(FExportClipboardAction, &QAction::triggered, this, [this] { ExportClipboardActionExecute(); });
  connect(FExportWMFAction, &QAction::triggered, this, [this] { ExportWMFActionExecute(); });
  connect(FCollapseButton, &QToolButton::clicked, this, [this] { CollapseGroups(); });
  connect(FExpandButton, &QToolButton::clicked, this, [this] { ExpandGroups(); });
  FGroupBar->SetOnWidthChanged([this] { ArrangeGroups(); });

  FWMFSaveDialog = new TKSaveDialog(this);
  FWMFSaveDialog->setObjectName(QStringLiteral("WMFSaveDialog"));
  FWMFSaveDialog->SetTitle(QStringLiteral("Export To"));
  FWMFSaveDialog->SetFilter(QStringLiteral("Windows Meta Files|*.wmf"));
  FWMFSaveDialog->SetDefaultExt(QStringLiteral("wmf"));
  FWMFSaveDialog->SetOverwritePrompt(true);
  FPrintDialog = new TUIPrintDialog(this);
  FPrintDialog->setObjectName(QStringLiteral("UIPrintDialog"));
  FExportSaveDialog = new TKSaveDialog(this);
  FExportSaveDialog->setObjectName(QStringLiteral("ExportSaveDialog"));
}

void TKFrameForm::FormCreate()
{
  TKForm::FormCreate();
  // InitFrame runs before the resets below, so a value given there to one of these fields does not
  // last. Set them after the inherited FormCreate or after CreateForm has returned.
  InitFrame();
  setProperty("Tag", 5);
  FOnCloseRequest = nullptr;
  FClosing = false;
  FAllowPrintFromPreview = true;
  FOfferPreviewInPrintDialog = true;
  FPageSetupCallback = nullptr;
  FPrintPreviewCallback = nullptr;
  FTitle.clear();
  FSubTitle.clear();
  FTabbed = false;
  FWMFFileName.clear();
  FAskWMFFileName = true;
  FWMFFlag = true;
}

void TKFrameForm::FormShow()
{
  ApplyFrameControlStyle(*FDrawingFrame);
  FPrintDialog->SetScaleOptions(TUIPrintDialogScaleOptions::soScaleNone);
  // The inherited handler runs UpdateCaptions, so the caption height below is measured with the
  // current texts in place.
  TKForm::FormShow();
  FGroupCaptionHeight = FEditGroup->CaptionHeight();
  FGroupToolbar->setVisible(FGroupToolbarVisible);
  SetProjectTexts();
  ArrangeGroups();
  if (!FTabbed)
    PutPanelOnWindow();
}

void TKFrameForm::UpdateCaptions()
{
  TKForm::UpdateCaptions();
  FPreviewAction->setText(LangText(SPreviewCaption));
  FPreviewAction->setToolTip(LangText(SPreviewCaption));
  FPrintAction->setText(LangText(SPreviewPrint));
  FPrintAction->setToolTip(LangText(SPreviewPrint));
  FExportClipboardAction->setText(QStringLiteral("Clipboard"));
  FExportWMFAction->setText(QStringLiteral("WMF"));
  FEditGroup->SetCaption(LangText(SFrameEditGroup));
  FToolsGroup->SetCaption(LangText(SFrameToolsGroup));
  FCollapseButton->setToolTip(LangText(SFrameCollapse));
  FCollapseButton->setAccessibleName(LangText(SFrameCollapse));
  FExpandButton->setToolTip(LangText(SFrameExpand));
  FExpandButton->setAccessibleName(LangText(SFrameExpand));
}

void TKFrameForm::PutPanelOnWindow()
{
  // Index 1 puts the panel to the right of the tool column. When it is already in the splitter
  // nothing is moved, so a repeated show leaves the arrangement alone.
  if (FDrawingPanel->parentWidget() != FMainSplitter)
    FMainSplitter->insertWidget(1, FDrawingPanel);
  FDrawingTabControl->hide();
  FMainSplitter->show();
}

void TKFrameForm::SetTabbed(bool value)
{
  FTabbed = value;
  if (value)
  {
    FWindowLayout->removeWidget(FMainSplitter);
    FWindowLayout->addWidget(FDrawingTabControl, 1);
    // addTab takes the panel out of the splitter, since a widget has one parent. The count test
    // keeps a second call from adding the page again.
    if (FDrawingTabControl->count() == 0)
      FDrawingTabControl->addTab(FDrawingPanel, windowTitle());
    FDrawingTabControl->show();
    // The tool column stays beside the tabs.
    FWindowLayout->insertWidget(0, FMainSplitter);
    FMainSplitter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    FMainSplitter->hide();
  }
  else
  {
    // removeTab drops the page without deleting it, so the panel still exists for PutPanelOnWindow
    // to move back into the splitter. A negative index means it was not on a tab.
    const int index = FDrawingTabControl->indexOf(FDrawingPanel);
    if (index >= 0)
      FDrawingTabControl->removeTab(index);
    FWindowLayout->removeWidget(FDrawingTabControl);
    FMainSplitter->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    FWindowLayout->addWidget(FMainSplitter, 1);
    PutPanelOnWindow();
  }
}

void TKFrameForm::ArrangeGroups()
{
  // A width change can arrive before FormShow has measured the caption.
  if (FGroupCaptionHeight <= 0)
    FGroupCaptionHeight = FEditGroup->CaptionHeight();
  // The opened height is the toolbar's preferred height, the caption and the 1 pixel of layout
  // spacing between them: 120 and 22 give 143.
  for (TKToolGroup* group : FGroupBar->Groups())
    group->SetOpenedHeight(group->Toolbar()->sizeHint().height() + FGroupCaptionHeight + 1);
  FGroupBar->updateGeometry();
}

void TKFrameForm::CollapseGroups()
{
  for (TKToolGroup* group : FGroupBar->Groups())
    group->SetOpen(false);
}

void TKFrameForm::ExpandGroups()
{
  for (TKToolGroup* group : FGroupBar->Groups())
    group->SetOpen(true);
}

void TKFrameForm::InitFrame() {}
void TKFrameForm::UpdateHook1() {}
void TKFrameForm::UpdateHook2() {}

namespace
{
QString ProductName()
{
  return HasGlobalVersionInfo() ? GlobalVersionInfo().GetProductName() : QString();
}
} // namespace

// Joins product, version and, when an input file is set, its name without the folder: product "P",
// version text "2.1" and input "C:/w/a.mdb" give "P 2.1 : a.mdb".
void TKFrameForm::SetProgramLine()
{
  QString line = ProductName() + QLatin1Char(' ') + (HasGlobalVersionInfo() ? GlobalVersionInfo().GetMajorMinorText() : QString());
  const QString input = HasAppGlobals() ? AppGlobals().GetInputFileName() : QString();
  if (!input.isEmpty())
    line += QStringLiteral(" : ") + QFileInfo(input).fileName();
  FDrawingFrame->SetProgramText(line);
}

namespace
{
TKTitleBlockCompany CompanyOfProgram()
{
  TKTitleBlockCompany company;
  if (!HasGlobalCompanyData())
    return company;
  const TKCompanyData& data = GlobalCompanyData();
  company.Name1 = data.Name1();
  company.Name2 = data.Name2();
  company.Address = data.Address();
  company.PostalCode = data.PostalCode();
  company.City = data.City();
  company.Telephone = data.Telephone();
  company.Telefax = data.Telefax();
  // An image counts as a logo only when it has an area; otherwise the first company name is
  // written.
  company.HasLogo = !data.Logo().isNull() && data.Logo().width() > 0 && data.Logo().height() > 0;
  return company;
}

TKTitleBlockProject ProjectOfProgram()
{
  TKTitleBlockProject project;
  if (!HasGlobalProjectSettings())
    return project;
  const TKProjectSettings& settings = GlobalProjectSettings();
  project.DateText = settings.GetDateText();
  project.DrawnBy = settings.DrawnBy;
  project.Title1 = settings.Title1;
  project.Title2 = settings.Title2;
  project.Title3 = settings.Title3;
  project.ProjectId = settings.ProjectId;
  project.AnnexNum = settings.AnnexNum;
  return project;
}

// Matches the company cells, "Text11a" to "Text11f2"; others such as "Text12a" hold project values
// or their captions.
bool IsCompanyCell(const QString& cell)
{
  return cell.startsWith(QLatin1String("Text11"));
}
} // namespace

void TKFrameForm::SetCompanyBlock()
{
  // TitleBlockTexts is used here for its blank rule. The empty project passed in does not matter,
  // because only the Text11 cells are taken from the result.
  const QMap<QString, QString> cells =
    TitleBlockTexts(CompanyOfProgram(), TKTitleBlockProject(), TKTitleBlockCaptions::Output());
  // The cells ending in e1 and f1 hold the phone and fax captions, which UpdateFrameTexts writes.
  for (auto it = cells.cbegin(); it != cells.cend(); ++it)
    if (IsCompanyCell(it.key()) && !it.key().endsWith(QLatin1String("e1")) && !it.key().endsWith(QLatin1String("f1")))
      FDrawingFrame->SetText(it.key(), it.value());
  FDrawingFrame->SetLogo(HasGlobalCompanyData() ? GlobalCompanyData().Logo() : QImage());
}

void TKFrameForm::SetProjectTexts()
{
  SetProgramLine();
  SetCompanyBlock();
  const TKTitleBlockProject project = ProjectOfProgram();
  FDrawingFrame->SetText(QStringLiteral("Text12b"), project.DateText);
  FDrawingFrame->SetText(QStringLiteral("Text13b"), project.DrawnBy);
  FDrawingFrame->SetText(QStringLiteral("Text21a"), project.Title1);
  FDrawingFrame->SetText(QStringLiteral("Text21b"), project.Title2);
  FDrawingFrame->SetText(QStringLiteral("Text21c"), project.Title3);
  FDrawingFrame->SetText(QStringLiteral("Text22a"), project.ProjectId);
  FDrawingFrame->SetText(QStringLiteral("Text32b"), project.AnnexNum);
}

void TKFrameForm::UpdateFrameTexts()
{
  // The array below points into this object, so it has to stay alive until the loop has finished.
  const TKTitleBlockCaptions captions = TKTitleBlockCaptions::Output();
  const std::pair<const char*, const QString*> cells[] = {
    {"Text11e1", &captions.Phone},  {"Text11f1", &captions.Fax},      {"Text12a", &captions.Date},
    {"Text13a", &captions.Drawn},   {"Text23a", &captions.Checked},   {"Text32a", &captions.Annex},
    {"Text33a", &captions.Format}};
  for (const auto& [cell, text] : cells)
    FDrawingFrame->SetText(QLatin1String(cell), *text);
  UpdateHook1();
  UpdateHook2();
  // Has to follow the caption loop, which has just refilled Text13a, Text23a and Text33a; all
  // three are in the reduced list.
  ApplyReducedTitleBlock();
}

void TKFrameForm::ApplyReducedTitleBlock()
{
  if (!ProjectOfProgram().DrawnBy.isEmpty())
    return;
  for (const QString& cell : ReducedTitleBlockCells())
    FDrawingFrame->SetText(cell, QString());
}

void TKFrameForm::UpdateFrame()
{
  SetProjectTexts();
  UpdateFrameTexts();
}

void TKFrameForm::SetLegend(int index, TUIGraphCtrl* legend, const QString& text)
{
  // Text made of spaces alone counts as none and detaches the legend, so the page carries nothing
  // in that place.
  if (text.trimmed().isEmpty())
  {
    FDrawingFrame->SetLegendWindow(index, nullptr);
    return;
  }
  FDrawingFrame->SetLegendWindow(index, legend);
  FDrawingFrame->SetLegendMode(index, 1);
  legend->Redraw();
  legend->SetIsDeformOn(true);
}

void TKFrameForm::SetTitle(const QString& text)
{
  FTitle = text;
  SetLegend(1, FTitleLegend, text);
}

void TKFrameForm::SetSubTitle(const QString& text)
{
  FSubTitle = text;
  SetLegend(2, FSubTitleLegend, text);
}

void TKFrameForm::PaintLegend(TUIGraphCtrl& legend, const QString& text, int points)
{
  // Only a paint made for output draws the text; other paint calls return at once.
  if (!legend.IsPrinting())
    return;
  QFont font(QStringLiteral("Arial"), points);
  font.setBold(true);
  legend.SetTextAlign(6);
  legend.SetFontDraw(font);
  legend.SetTextFontObject(font);
  legend.DrawText((legend.WLimitsLeft() + legend.WLimitsRight()) / 2.0, 4.0, text);
}

// Callers check HasProgramPrinter first. The project settings must exist as well, since they are
// read here without a test.
void TKFrameForm::TurnPrinterToPlots()
{
  ProgramPrintTarget().SetOrientation(GlobalProjectSettings().PageOrientation(PageKindPlots));
}

void TKFrameForm::PrepareOutput()
{
  if (!HasProgramPrinter())
    throw EKFrameFormError(LangText(SNoPrinterAttached));
  // Comes before the metrics, which are asked for the orientation set here; the other way round,
  // the sheet would be measured in its previous orientation.
  TurnPrinterToPlots();
  ApplyFrameMargins(*FDrawingFrame, PageKindPlots);
  // With no drawer named, Text33b is one of the emptied cells, and writing the format would fill
  // it again.
  if (!GlobalProjectSettings().DrawnBy.isEmpty())
  {
    const TKPrintTarget& target = ProgramPrintTarget();
    const TKPageMetrics metrics = target.Metrics(target.Orientation());
    FDrawingFrame->SetText(QStringLiteral("Text33b"), PaperFormatText(metrics.HorzSize, metrics.VertSize));
  }
}

void TKFrameForm::PreviewActionExecute()
{
  UpdateFrame();
  PrepareOutput();
  // The print dialog opened from the preview offers no second preview.
  const bool offer = FOfferPreviewInPrintDialog;
  FOfferPreviewInPrintDialog = false;
  // The destructor puts the flag back on a normal return and on an exception alike.
  struct TRestoreOffer
  {
    TKFrameForm* Form;
    bool Value;
    ~TRestoreOffer() { Form->FOfferPreviewInPrintDialog = Value; }
  } restoreOffer{this, offer};
  // This window is the preview's parent, but the pointer deletes the preview when the action ends,
  // so previews do not pile up until the window goes.
  std::unique_ptr<TKPrintPreviewFrameDlg> preview(TKForm::CreateForm<TKPrintPreviewFrameDlg>(this));
  preview->SetFrame(FDrawingFrame);
  // Printing from the preview runs PrintActionExecute while the preview is still up; it finds the
  // flag false and passes on an empty preview callback.
  if (FAllowPrintFromPreview)
    preview->SetOnPrint([this](TKPrintPreviewDlg&) { PrintActionExecute(); });
  preview->SetOnPageSetup(FPageSetupCallback);
  preview->ShowModal();
}

void TKFrameForm::PrintActionExecute()
{
  UpdateFrame();
  PrepareOutput();
  FPrintDialog->SetFrame(FDrawingFrame);
  FPrintDialog->SetPreview(FOfferPreviewInPrintDialog ? FPrintPreviewCallback : TPrintPreviewCallback());
  const QString input = HasAppGlobals() ? AppGlobals().GetInputFileName() : QString();
  PrintFrame(this, *FDrawingFrame, ProductName() + QStringLiteral(" - ") + input, FPrintDialog);
}

void TKFrameForm::ExportClipboardActionExecute()
{
  UpdateFrame();
  // A printer is optional here. Without one the orientation step is left out and the margins are
  // still applied, whereas preview and print throw.
  if (HasProgramPrinter())
    TurnPrinterToPlots();
  ApplyFrameMargins(*FDrawingFrame, PageKindPlots);
  FDrawingFrame->CopyToClipboard(nullptr, true);
}

void TKFrameForm::ExportWMFActionExecute()
{
  UpdateFrame();
  if (HasProgramPrinter())
    TurnPrinterToPlots();
  ApplyFrameMargins(*FDrawingFrame, PageKindPlots);
  // With asking turned off, FWMFFileName is the target as it stands and no closing notice appears.
  // With asking on it is only the proposal, and the chosen name is not stored back.
  QString fileName = FWMFFileName;
  if (FAskWMFFileName)
  {
    if (fileName.isEmpty() && HasAppGlobals())
      fileName = AppGlobals().GetInputFileBaseName();
    FWMFSaveDialog->SetFileName(fileName);
    if (HasAppGlobals())
      AppGlobals().SetLastHelpKeyword(MakeHelpKeyword(FWMFSaveDialog->Title()));
    if (!FWMFSaveDialog->Execute(this))
      return;
    fileName = FWMFSaveDialog->FileName();
  }
  // A negative result is the failure case and becomes an exception, so the notice below is reached
  // only when the export reported no error.
  if (FDrawingFrame->ExportWMF(nullptr, fileName, FWMFFlag) < 0)
    throw EKFrameFormError(LangText(SCouldNotCreateFile).arg(fileName));
  if (FAskWMFFileName)
  {
    std::unique_ptr<TKExportCompleteForm> notice(TKForm::CreateForm<TKExportCompleteForm>(this));
    notice->SetFileName(fileName);
    notice->ShowModal();
  }
}

void TKFrameForm::MakePictureWMF(QPicture& picture, bool flag)
{
  // No waiting for the window to be shown: the page lays itself out from the printer's sheet.
  if (!HasProgramPrinter())
    throw EKFrameFormError(LangText(SNoPrinterAttached));
  UpdateFrame();
  TurnPrinterToPlots();
  const TKPrintTarget& target = ProgramPrintTarget();
  const TKPageMetrics metrics = target.Metrics(target.Orientation());
  const QSize pixels(metrics.PhysicalWidth, metrics.PhysicalHeight);
  // Converts device pixels to millimetres: 4960 pixels at 600 dots per inch are 4960 * 25.4 / 600,
  // about 210 mm. A resolution of 0 gives 0.0 instead of a division by zero.
  const auto mm = [](int px, int dpi) { return dpi > 0 ? px * 25.4 / dpi : 0.0; };
  const TKSheetReference reference(pixels, QSizeF(mm(pixels.width(), metrics.LogPixelsX),
                                                  mm(pixels.height(), metrics.LogPixelsY)));
  UpdateFrameTexts();
  ApplyFrameMargins(*FDrawingFrame, PageKindPlots);
  picture = QPicture();
  picture.setBoundingRect(QRect(QPoint(0, 0), pixels));
  QPainter painter(&picture);
  FDrawingFrame->DrawTo(painter, &reference, QRect(QPoint(0, 0), pixels), flag);
  painter.end();
  // States the whole sheet as the picture's extent, whatever part of it the drawing covered.
  picture.setBoundingRect(QRect(QPoint(0, 0), pixels));
}

namespace
{
// The watermark of a release kind: its name across the drawing, light and transparent.
QImage WatermarkPicture(const QString& text)
{
  QImage image(800, 400, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(110);
  font.setBold(true);
  painter.setFont(font);
  // An alpha of 90 out of 255 is about 35 percent, so the drawing shows through the text.
  painter.setPen(QColor(160, 160, 160, 90));
  // The origin moves to the middle of the 800 by 400 image, so that the turn is about its centre;
  // the text rectangle therefore starts at -400, -200. Minus 20 degrees makes the text rise to the
  // right.
  painter.translate(400, 200);
  painter.rotate(-20);
  painter.drawText(QRect(-400, -200, 800, 400), Qt::AlignCenter, text);
  return image;
}
} // namespace

void TKFrameForm::DrawingFrameAfterPrint(QPainter& painter, const QRect& inner)
{
  if (!HasGlobalVersionInfo())
    return;
  const QString kind = ReleaseKindText(GlobalVersionInfo());
  if (!kind.isEmpty())
    DrawWatermark(painter, inner, WatermarkPicture(kind.toUpper()));
}

// Asks the close handler what to do. With no handler the answer is caFree, and a close that
// arrives while the handler is still running gets caFree too, without a second question.
TKCloseAction TKFrameForm::FormCloseAction()
{
  if (FClosing || !FOnCloseRequest)
    return TKCloseAction::caFree;
  // The guard is cleared on every path, also when the handler raises.
  struct TGuard
  {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } guard{FClosing};
  FClosing = true;
  // The handler starts from caNone, so one that sets nothing keeps the window open.
  TKCloseAction action = TKCloseAction::caNone;
  FOnCloseRequest(*this, action);
  return action;
}

void TKFrameForm::closeEvent(QCloseEvent* event)
{
  // This value stays in force when the handler throws, so the window then remains open. The
  // exception must not pass through Qt's event delivery, so it is handed to the application object
  // instead.
  TKCloseAction action = TKCloseAction::caNone;
  try
  {
    action = FormCloseAction();
  }
  catch (const std::exception& e)
  {
    if (TKApplication* app = Application())
      app->HandleException(e);
  }
  switch (action)
  {
    case TKCloseAction::caFree:
      event->accept();
      // deleteLater is used because the close event is still being delivered to this form. Inside
      // an MDI sub-window the form is not deleted here.
      if (!qobject_cast<QMdiSubWindow*>(parentWidget()))
        deleteLater();
      return;
    case TKCloseAction::caHide:
      // The event is ignored so that the close goes no further. In an MDI area the sub-window is
      // hidden, as hiding the form alone would leave its empty frame.
      event->ignore();
      (qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : static_cast<QWidget*>(this))->hide();
      return;
    case TKCloseAction::caMinimize:
      event->ignore();
      (qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : static_cast<QWidget*>(this))->showMinimized();
      return;
    case TKCloseAction::caNone:
      event->ignore();
      return;
  }
}
