#pragma once
// The framework's window for a text file in a read-only rich edit, with printing through
// the global print report, export to a plain text file and copy to the clipboard. It serves
// as an MDI child (inside a QMdiSubWindow that is deleted on close) and as a modal window.
// Plain files come through the program's text layer; a file that begins with "{\rtf" is
// shown formatted through our own rich text reader. A modal text window is released by its
// creator; an MDI child goes with its sub-window.

#include "KnForm.h"
#include "KnPrintTarget.h"

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTextEdit;

class TKTextView : public QDialog, public TKForm
{
  Q_OBJECT

public:
  explicit TKTextView(QWidget* parent = nullptr);
  ~TKTextView() override;

  // Puts View into a new sub-window of Area that is deleted with the view when closed.
  static QMdiSubWindow* AddToMdiArea(QMdiArea& area, TKTextView* view);

  // Clears the rich edit, then LoadTextFile(FileName, False).
  bool LoadFile(const QString& fileName);
  // Loads or appends a file; False (and nothing changed) when it does not exist. Read errors
  // raise EInOutError.
  bool LoadTextFile(const QString& fileName, bool append);
  void SetWordWrap(bool value);
  bool WordWrap() const { return FWordWrap; }
  // The rich edit's lines: the document's lines, with word wrap as laid out on screen.
  QStringList RichEditLines() const;

  // The window's commands; the main window calls them with any sender.
  virtual void PrintActionExecute(QObject* sender);
  virtual void ExportActionExecute(QObject* sender);
  virtual void ExportClipboardActionExecute(QObject* sender);

  bool CanCopyToClipboard() const override;
  bool CanPrint() const override;
  bool CanExport() const override;

  QTextEdit* RichEdit() const { return FRichEdit; }
  QMenu* PopupMenu() const { return FPopupMenu; }
  TKStandardPrintDialog& PrintDialog() { return FPrintDialog; }

  // Fields.
  bool FillOwnerArea = true;
  QString HeaderText;
  QString FooterText;
  QFont HeaderFont;
  QFont FooterFont;
  bool HeaderLine = true;
  bool FooterLine = true;
  QString FileName;

  // Cut and Copy only with a selection; Cut and Paste only when the edit is not read-only.
  void PopupMenuPopup();

protected:
  void FormCreate() override;
  void FormShow() override;
  void keyPressEvent(QKeyEvent* event) override;

  // The window centred on the program's main window.
  void CenterOnMainWindow();

private:
  void AppendLines(const QStringList& lines);
  void PrintDialogShow(QWidget& dialog);

  QTextEdit* FRichEdit;
  QMenu* FPopupMenu;
  QAction* FCutItem;
  QAction* FCopyItem;
  QAction* FPasteItem;
  QAction* FPreviewAction;
  QAction* FPrintAction;
  QAction* FExportAction;
  QAction* FExportClipboardAction;
  TKStandardPrintDialog FPrintDialog;
  bool FWordWrap = false;
};

