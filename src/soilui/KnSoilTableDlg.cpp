/*
 * Shows the soil material table in a dialog, with the table logic left to the controller that
 * SoilTable() returns. A tool panel above the grid chooses the soil model whose columns show, and
 * two extra tool buttons open the material matching and stress table dialogs. User actions mostly
 * run through RunRowCommand and then reach the controller, while an event filter on the grid's
 * viewport turns mouse and drag events into row drags, colour picking and text drops. The filter
 * combo only mirrors the controller's filter items and index, so it is synchronised again after
 * steps that can change them.
 */
#include "KnSoilTableDlg.h"

#include "KnMatchMaterialDlg.h"
#include "KnModalRunner.h"
#include "KnSoilList.h"
#include "KnStressCurveListDlg.h"
#include "KnStrings.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

const TSL SMatchMaterialHint = {{"Materiaal vergelijken", "Match material", "Material abgleichen",
                                 "Comparer le matériau", "Match material"}};
const TSL SEditStressTablesHint = {{"Spanningstabellen bewerken", "Edit stress tables", "Spannungstabellen bearbeiten",
                                    "Modifier les tables de contraintes", "Edit stress tables"}};

constexpr int ToolPanelHeight = 41;

// The rectangle starts at half a pixel so that its one-pixel outline lies on pixel centres and
// stays sharp with antialiasing.
QIcon MakeLetterIcon(const QString& letter, const QColor& color)
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(color);
  p.setPen(color.darker(140));
  p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(11);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
  return QIcon(pixmap);
}

// Red sits in the lowest byte of a TColor and blue in the third: 0xFF8000 gives red 0, green 128,
// blue 255. Higher bits are dropped.
QColor ToQColor(TColor color)
{
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The inverse of ToQColor: red 0, green 128, blue 255 gives 0xFF8000. Alpha is lost.
TColor FromQColor(const QColor& color)
{
  return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

} // namespace

TKSoilTableDlg::TKSoilTableDlg(QWidget* parent) : TKTableDlg(std::make_unique<TKSoilTableController>(), parent)
{
  setObjectName(QStringLiteral("SoilTableDlg"));
  setWindowTitle(QStringLiteral("Material properties"));
  SetHelpContext(175);

  FToolPanel = new QWidget(MainPanel());
  FToolPanel->setObjectName(QStringLiteral("ToolPanel"));
  FToolPanel->setFixedHeight(ToolPanelHeight);
  auto* toolLayout = new QHBoxLayout(FToolPanel);
  toolLayout->setContentsMargins(4, 0, 4, 0);
  FFilterForLabel = new QLabel(QStringLiteral("Filter For"), FToolPanel);
  FFilterForLabel->setObjectName(QStringLiteral("FilterForLabel"));
  FSoilModuleComboBox = new QComboBox(FToolPanel);
  FSoilModuleComboBox->setObjectName(QStringLiteral("SoilModuleComboBox"));
  FSoilModuleComboBox->setAccessibleName(QStringLiteral("Filter For"));
  FSoilModuleComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  FFilterForLabel->setBuddy(FSoilModuleComboBox);
  toolLayout->addWidget(FFilterForLabel);
  toolLayout->addWidget(FSoilModuleComboBox);
  toolLayout->addStretch(1);
  // Index 0 puts the panel above what the main panel already holds. The cast relies on that panel
  // having a QVBoxLayout.
  static_cast<QVBoxLayout*>(MainPanel()->layout())->insertWidget(0, FToolPanel);
  // The signal also fires when code fills the combo or sets its index, so FSyncingCombo keeps
  // those changes from being taken as a user's choice.
  connect(FSoilModuleComboBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!FSyncingCombo)
      SoilModuleComboBoxChange(index);
  });

  TableToolbar()->addSeparator();
  // Both actions start without text; UpdateCaptions supplies it in the current language.
  FMatchMaterial = TableToolbar()->addAction(MakeLetterIcon(QStringLiteral("M"), QColor(60, 140, 70)), QString());
  FMatchMaterial->setObjectName(QStringLiteral("MatchMaterialToolButton"));
  connect(FMatchMaterial, &QAction::triggered, this, [this] { RunRowCommand([this] { MatchMaterial(); }); });
  FStressTables = TableToolbar()->addAction(MakeLetterIcon(QStringLiteral("S"), QColor(70, 100, 170)), QString());
  FStressTables->setObjectName(QStringLiteral("StressTablesToolButton"));
  connect(FStressTables, &QAction::triggered, this, [this] { RunRowCommand([this] { EditStressTables(); }); });

  // A scroll area receives its mouse and drop events on the viewport, so the filter must sit
  // there. Tracking delivers moves without a pressed button, which the hand cursor in eventFilter
  // needs.
  TableTopGrid()->viewport()->installEventFilter(this);
  TableTopGrid()->viewport()->setMouseTracking(true);
}

TKSoilTableDlg::~TKSoilTableDlg()
{
  if (TableTopGrid())
    TableTopGrid()->viewport()->removeEventFilter(this);
}

void TKSoilTableDlg::FormCreate()
{
  TKTableDlg::FormCreate();
  SoilTable().Initialize();
  SetShowClipboardButtons(true);
  SetShowCopyWithHeaders(true);
  // The combo can be filled only after Initialize has run, because it copies the controller's
  // filter items.
  SyncFilterCombo();
}

void TKSoilTableDlg::FormShow()
{
  TKTableDlg::FormShow();
  // No row is current before the owner hears that nothing changed.
  TableTopGrid()->selectionModel()->clearCurrentIndex();
  RunTableAction([this] { SoilTable().Show(); });
  // Show selects the first filter item in the controller, which the combo does not notice by
  // itself.
  SyncFilterCombo();
}

void TKSoilTableDlg::AfterShow()
{
  TKTableDlg::AfterShow();
  TableTopGrid()->viewport()->setAcceptDrops(true);
}

void TKSoilTableDlg::UpdateCaptions()
{
  TKTableDlg::UpdateCaptions();
  for (const auto& [action, hint] :
       {std::pair{FMatchMaterial, &SMatchMaterialHint}, std::pair{FStressTables, &SEditStressTablesHint}})
  {
    action->setText(LangText(*hint));
    action->setToolTip(LangText(*hint));
    action->setStatusTip(LangText(*hint));
  }
}

void TKSoilTableDlg::ApplyButtonState(const TKTableButtonState& state)
{
  TKTableDlg::ApplyButtonState(state);
  FStressTables->setVisible(SoilTable().StressTablesButtonVisible());
}

void TKSoilTableDlg::SyncFilterCombo()
{
  FSyncingCombo = true;
  FSoilModuleComboBox->clear();
  for (const TKSoilTableController::TFilterItem& item : SoilTable().FilterItems())
    FSoilModuleComboBox->addItem(item.Caption, item.Model);
  // An index of -1, when there are no items, leaves the combo without a selection.
  FSoilModuleComboBox->setCurrentIndex(SoilTable().FilterIndex());
  FSyncingCombo = false;
}

void TKSoilTableDlg::SoilModuleComboBoxChange(int index)
{
  RunRowCommand([this, index] { SoilTable().SelectFilter(index); });
  // The other model's columns start at the left again, the names in view.
  QScrollBar* sideways = TableTopGrid()->horizontalScrollBar();
  sideways->setValue(sideways->minimum());
  // A refused switch leaves the filter on the model whose columns are shown.
  FSyncingCombo = true;
  FSoilModuleComboBox->setCurrentIndex(SoilTable().FilterIndex());
  FSyncingCombo = false;
}

void TKSoilTableDlg::SetSoilModels(TSoilModuleSet mask)
{
  RunTableAction([this, mask] { SoilTable().SetSoilModels(mask); });
  SyncFilterCombo();
}

void TKSoilTableDlg::ControlsToData()
{
  TKTableDlg::ControlsToData();
  // The cell edit is finished before the controller takes the data, so that a value still in the
  // editor is not left out.
  FinishCellEdit();
  SoilTable().ControlsToData();
}

void TKSoilTableDlg::DataToControls()
{
  TKTableDlg::DataToControls();
  SoilTable().DataToControls();
}

void TKSoilTableDlg::MatchMaterial()
{
  // A value still being typed counts for the match.
  TableTopGrid()->CommitOpenEditor();
  // Ownership of the soil moves into the dialog, and the soil that comes back is handed to the
  // controller; a null result leaves the row as it was.
  SoilTable().MatchMaterial(
    [this](std::unique_ptr<TKSoil> soil) { return RunMatchMaterialDlg(std::move(soil), this); });
}

void TKSoilTableDlg::EditStressTables()
{
  TKSoilTableController& table = SoilTable();
  if (!table.StressCurveList)
    return;
  // Storing first lets the marking below see the stress tables the rows refer to now, and keeps
  // grid edits from being lost in the refill at the end. It has happened even if the dialog is
  // then cancelled.
  table.StoreGrid();
  if (table.SoilList)
    table.SoilList->MarkUsedStressCurves(*table.StressCurveList);
  const std::unique_ptr<TKStressCurveListDlg> dlg(TKForm::CreateForm<TKStressCurveListDlg>(this));
  dlg->LoadStressCurves(*table.StressCurveList);
  if (dlg->ShowModal() != QDialog::Accepted)
    return;
  // The order matters from here: the new curves, then the soils' references to them, then the
  // choices in the combo, and last the grid, which is filled from the updated soils.
  table.StressCurveList->AssignList(&dlg->GetStressCurveList());
  // Renamed tables take the soils that refer to them along.
  if (table.SoilList)
    RenameStressTableReferences(*table.SoilList, dlg->Renames());
  table.FillStressCurveCombo(table.StressCurveList);
  // The position is read before the refill so that it can be restored afterwards. The row is
  // limited to the last one: row 7 in a grid that now has 5 rows becomes row 5.
  const int col = table.CurrentCol();
  const int row = table.CurrentRow();
  table.FillGrid();
  if (col > 0 && row > 0)
    table.SelectCell(col, std::min(row, table.Grid().Rows()));
  table.DoDataChanged(true);
}

void TKSoilTableDlg::InsertRowToolButtonClick()
{
  // The store follows at once, so the list has a soil for the new row before anything else reads
  // it. Adding and deleting rows work the same way.
  RunRowCommand([this] {
    SoilTable().InsertRow();
    SoilTable().StoreGrid();
  });
}

void TKSoilTableDlg::AddRowToolButtonClick()
{
  RunRowCommand([this] {
    SoilTable().AddRow();
    SoilTable().StoreGrid();
  });
}

void TKSoilTableDlg::DeleteRowToolButtonClick()
{
  RunRowCommand([this] {
    SoilTable().DeleteRows();
    SoilTable().StoreGrid();
  });
}

void TKSoilTableDlg::PickColor(int row)
{
  TKSoilTableController& table = SoilTable();
  const int col = table.ColorColumn();
  // ColorColumn() is -1 when there is no colour column, and the row may have gone since the click
  // that queued this call.
  if (col < 1 || !table.Grid().IsCell(col, row))
    return;
  QColorDialog dialog(ToQColor(table.Grid().CellColor(col, row)), this);
  dialog.setObjectName(QStringLiteral("ColorDialog"));
  if (ModalRunner().RunDialog(dialog) == QDialog::Accepted)
  {
    // Only the grid cell changes here; the soil takes the colour at the next StoreGrid.
    table.Grid().SetCellColor(col, row, FromQColor(dialog.selectedColor()));
    table.DoDataChanged(true);
  }
}

void TKSoilTableDlg::StartRowDrag(int row)
{
  TKSoilTableController& table = SoilTable();
  const QString text = table.DragRow(row);
  auto* mime = new QMimeData;
  mime->setText(text);
  auto* drag = new QDrag(TableTopGrid());
  drag->setMimeData(mime);
  // exec returns only when the drag has ended. Until then the flag makes eventFilter refuse the
  // drag over this same table.
  table.OwnDrag = true;
  drag->exec(Qt::CopyAction);
  table.OwnDrag = false;
  // The drag takes the mouse release, so the start point is cleared here; otherwise a later move
  // could begin another drag from it.
  table.DragStart = QPoint(-1, -1);
}

bool TKSoilTableDlg::eventFilter(QObject* object, QEvent* event)
{
  // Without a grid the viewport is null, no object matches it, and the event goes to the base
  // class.
  QWidget* viewport = TableTopGrid() ? TableTopGrid()->viewport() : nullptr;
  if (object != viewport)
    return TKTableDlg::eventFilter(object, event);
  TKSoilTableController& table = SoilTable();
  switch (event->type())
  {
  case QEvent::MouseButtonPress:
  {
    auto* mouse = static_cast<QMouseEvent*>(event);
    table.DragStart = mouse->position().toPoint();
    // The pressed cell is kept so that the release can tell a click from a press that ended on
    // another cell.
    FPressedIndex = TableTopGrid()->indexAt(table.DragStart);
    break;
  }
  case QEvent::MouseMove:
  {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    // View indexes count from 0 and grid cells from 1, hence the + 1. With a first data column of
    // 2, view column 0 gives 1 and starts no drag, while view column 1 gives 2 and does. The row
    // test leaves out view rows past the grid's own rows.
    const QModelIndex start = TableTopGrid()->indexAt(table.DragStart);
    // A drag over the row numbers selects rows; one from a cell carries its row out.
    if (table.AllowDrag && table.DragStart != QPoint(-1, -1) && mouse->buttons().testFlag(Qt::LeftButton) &&
        start.isValid() && start.row() < table.Grid().Rows() && start.column() + 1 >= table.FirstDataCol() &&
        TKSoilTableController::IsDragMove(table.DragStart, pos))
    {
      StartRowDrag(start.row() + 1);
      // The move is consumed, so the view does not also handle it as a selection.
      return true;
    }
    const QModelIndex over = TableTopGrid()->indexAt(pos);
    if (over.isValid() && over.column() == 0)
      viewport->setCursor(Qt::PointingHandCursor);
    else
      viewport->unsetCursor();
    break;
  }
  case QEvent::MouseButtonRelease:
  {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex released = TableTopGrid()->indexAt(mouse->position().toPoint());
    const bool click = released.isValid() && released == FPressedIndex;
    table.DragStart = QPoint(-1, -1);
    FPressedIndex = QPersistentModelIndex();
    // Without a colour column the comparison with -1 fails, since a valid column plus one is at
    // least 1.
    if (click && released.column() + 1 == table.ColorColumn() && released.row() < table.Grid().Rows())
    {
      const int row = released.row() + 1;
      // The call is queued so that the view finishes handling the release before the modal colour
      // dialog opens. The row is captured by value because the index is gone by then.
      QMetaObject::invokeMethod(this, [this, row] { PickColor(row); }, Qt::QueuedConnection);
    }
    break;
  }
  case QEvent::Leave:
    viewport->unsetCursor();
    break;
  case QEvent::DragEnter:
  case QEvent::DragMove:
  {
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
    auto* drag = static_cast<QDragMoveEvent*>(event);
    if (drag->mimeData()->hasText() && !table.OwnDrag)
    {
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
    }
    else
      drag->ignore();
    return true;
  }
  case QEvent::Drop:
  {
    auto* drop = static_cast<QDropEvent*>(event);
    const QString text = drop->mimeData()->text();
    // A copy action tells the source to keep its text, whatever action it proposed.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    RunRowCommand([this, text] { SoilTable().DropText(text); });
    return true;
  }
  default:
    break;
  }
  // Cases that break out still reach the base class, so ordinary selection and editing go on;
  // those that return true end here.
  return TKTableDlg::eventFilter(object, event);
}
