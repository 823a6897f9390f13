#pragma once
// The grid table dialog: one grid of records, one column per field, a vertical toolbar with
// the row and clipboard buttons at its left, and OK/Cancel/Help below. What it decides lives
// in its TKTableController (the descendant's own, which fills and stores the grid); the
// dialog shows the grid, sizes the form to the columns and forwards the user's actions.
// EmbedTableDlgInPanel docks a table dialog into a panel of another window.

#include "KnDialog.h"
#include "KnTableController.h"

#include <QStyledItemDelegate>
#include <QTableView>
#include <memory>

class QAction;
class QToolBar;

// The grid of the dialog: clipboard keys reach the table only while no cell editor is open.
class TKTableGridView : public QTableView
{
  Q_OBJECT

public:
  explicit TKTableGridView(QWidget* parent = nullptr);
  // Writes an open cell editor into the model and closes it.
  void CommitOpenEditor();
  bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

signals:
  void PasteRequested();
  void CopyRequested();
  void CutRequested();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Taking the focus makes no cell current: only the user's move does.
  void focusInEvent(QFocusEvent* event) override;
  // The row numbers select whole rows: a click one row, Shift+click the rows from the last
  // clicked one, Ctrl+click adds or removes a row, a drag the rows it passes.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool IsRowNumberCell(const QModelIndex& index) const;
  int DataRowAt(int y) const;
  void SelectRows(int from, int to, bool add);

  int FRowAnchor = -1;
  bool FDraggingRows = false;
  QItemSelection FSelectionBeforeDrag;
};

// Editors and painting of the cells by their column's kind: masked edits, drop-down lists
// that search as the user types, check boxes, coloured cells and the raised row numbers.
class TKTableDelegate : public QStyledItemDelegate
{
  Q_OBJECT

public:
  explicit TKTableDelegate(const TKGridModel& grid, QObject* parent = nullptr);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
  // The keypad's decimal key types the program's decimal separator.
  bool eventFilter(QObject* object, QEvent* event) override;

private:
  const TKGridModel& FGrid;
};

class TKTableDlg : public TKDialog, protected TKTableHost
{
  Q_OBJECT

public:
  // Takes the controller that holds the table's logic and data.
  explicit TKTableDlg(std::unique_ptr<TKTableController> controller, QWidget* parent = nullptr);
  ~TKTableDlg() override;

  TKTableController& Table() const { return *FTable; }
  TKTableGridView* TableTopGrid() const { return FGrid; }
  QToolBar* TableToolbar() const { return FToolbar; }
  QWidget* MainPanel() const { return FMainPanel; }
  QAction* InsertRowToolButton() const { return FInsertRow; }
  QAction* AddRowToolButton() const { return FAddRow; }
  QAction* DeleteRowToolButton() const { return FDeleteRow; }
  QAction* CutToolButton() const { return FCut; }
  QAction* CopyToolButton() const { return FCopy; }
  QAction* CopyWithHeadersToolButton() const { return FCopyWithHeaders; }
  QAction* PasteToolButton() const { return FPaste; }

  void SetShowToolbar(bool value);
  void SetShowClipboardButtons(bool value);
  void SetShowCopyWithHeaders(bool value);
  void ShowRowButtons(bool value);

  void SetButtonPanelVisible(bool value) override;
  // The first row's first data cell current and the table scrolled to its top left corner:
  // where the table of a project that was just opened starts.
  void ShowFirstCell();
  // The inherited check, then StoreGrid (an open editor is committed first); a table error
  // is shown as a warning and gives False.
  bool ValidateNumEdits() override;
  void UpdateCaptions() override;

  // Ends an open cell editor as Enter would: True when its text went into the cell (or no
  // editor was open), False when the edit was refused and the user told why.
  bool FinishCellEdit();

  // Tool-button handlers: the operation, then the button state. An open cell edit is finished
  // first; a refused one stops the operation.
  virtual void InsertRowToolButtonClick();
  virtual void AddRowToolButtonClick();
  virtual void DeleteRowToolButtonClick();
  virtual void CutToolButtonClick();
  virtual void CopyToolButtonClick();
  virtual void CopyWithHeadersToolButtonClick();
  virtual void PasteToolButtonClick();

protected:
  void FormCreate() override;
  void FormShow() override;
  void AfterShow() override;
  void OkButtonClick() override;
  void resizeEvent(QResizeEvent* event) override;

  // --- TKTableHost ---
  void SelectCell(int col, int row) override;
  void FocusGrid() override;
  void Beep() override;
  bool GridEnabled() const override;
  int TextWidth(const QString& text) const override;
  int TextHeight() const override;
  int CellPadding() const override;
  void AdjustFormWidth() override;
  void AdjustFormHeight() override;
  void StretchColumn() override;
  void ArrangeMainPanel() override;
  void ApplyButtonState(const TKTableButtonState& state) override;
  void ColumnsChanged() override;

  // Runs a table operation from a handler; an exception goes to the application's handler
  // and gives False.
  bool RunTableAction(const std::function<void()>& action);
  // A command on rows, cells or the clipboard: FinishCellEdit, then the operation unless the
  // edit was refused.
  bool RunRowCommand(const std::function<void()>& action);

private:
  void ReportViewState();
  void LeaveGridIfFocusLeft(QWidget* old, QWidget* now);
  bool IsInGrid(const QWidget* widget) const;
  int VisibleWidth() const;
  int HeadingLines() const;

  std::unique_ptr<TKTableController> FTable;
  QWidget* FMainPanel;
  QWidget* FTablePanel;
  QToolBar* FToolbar;
  TKTableGridView* FGrid;
  QAction* FInsertRow;
  QAction* FAddRow;
  QAction* FDeleteRow;
  QAction* FClipboardSpacer;
  QAction* FCut;
  QAction* FCopy;
  QAction* FCopyWithHeaders;
  QAction* FPaste;
  bool FShowClipboardButtons = false;
  bool FShowCopyWithHeaders = false;
  bool FApplyingColumns = false;
  bool FAfterShowDone = false;
  bool FEditRefused = false;
  int FFormMargin = 0;
  int FPanelMargin = 0;
};

// Docks Dlg into Panel: frameless, without its button panel, filling the panel's layout, and
// shown (which fills its grid). Esc and Enter never close it there.
void EmbedTableDlgInPanel(TKTableDlg* dlg, QWidget* panel);
