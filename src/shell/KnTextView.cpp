/*
 * Shows text in a read-only rich edit and sends it on to the printer, a file or the clipboard.
 * Loading picks the rich text reader or the plain text decoder by the bytes of the file, and both
 * paths fill the same document. Printing and file export take that document back as a list of
 * lines from RichEditLines, which follows the word wrap on screen; the clipboard copy works on the
 * edit's selection instead. FormCreate sets the header, footer and wrap defaults, and FormShow
 * then fits the window to its surroundings.
 */
#include "KnTextView.h"

#include "KnApplication.h"
#include "KnGlobals.h"
#include "KnMessageDialog.h"
#include "KnMessageDlg.h"
#include "KnModalRunner.h"
#include "KnPrintReport.h"
#include "KnProjectSettings.h"
#include "KnRtfReader.h"
#include "KnStrings.h"
#include "KnTextFile.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrintDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

namespace
{
const TSL STextViewHeader = {
  {"%PROGRAM%@R%COMPANY%", "%PROGRAM%@R%COMPANY%", "%PROGRAM%@R%COMPANY%", "%PROGRAM%@R%COMPANY%",
   "%PROGRAM%@R%COMPANY%"}};
const TSL STextViewFooter = {{"%REPORTDATE%@RPagina %PAGE%", "%REPORTDATE%@RPage %PAGE%",
                              "%REPORTDATE%@RSeite %PAGE%", "%REPORTDATE%@RPage %PAGE%",
                              "%REPORTDATE%@RPage %PAGE%"}};
const TSL SOutputFileWriteError = {{"Fout bij schrijven uitvoerbestand", "OutputFile Write Error",
                                    "OutputFile Write Error", "Erreur d'écriture du fichier de sortie",
                                    "OutputFile Write Error"}};

// The text of a layout line without the line separator that may end it.
QString LineText(const QString& blockText, int start, int length)
{
  QString text = blockText.mid(start, length);
  // A loop, since more than one separator may stand at the end; "abc" followed by two of them
  // still gives "abc".
  while (!text.isEmpty() && (text.endsWith(QChar::LineSeparator) || text.endsWith(QChar::ParagraphSeparator)))
    text.chop(1);
  return text;
}
} // namespace

TKTextView::TKTextView(QWidget* parent)
  : QDialog(parent)
  , TKForm(this)
{
  setObjectName(QStringLiteral("TextView"));
  SetHelpContext(184);
  resize(625, 378);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FRichEdit = new QTextEdit(this);
  FRichEdit->setObjectName(QStringLiteral("RichEdit"));
  FRichEdit->setAccessibleName(QStringLiteral("Text"));
  QFont font(QStringLiteral("Courier New"));
  // The hint makes Qt choose another fixed-width font when Courier New is not installed, so that
  // columns of text stay aligned.
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(11);
  FRichEdit->setFont(font);
  FRichEdit->setReadOnly(true);
  // The edit is filled by the program alone, so an undo history would only cost memory.
  FRichEdit->setUndoRedoEnabled(false);
  FRichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FRichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FRichEdit->setLineWrapMode(QTextEdit::NoWrap);
  // With this policy the edit sends customContextMenuRequested and doesn't open its built-in menu;
  // the handler below shows FPopupMenu instead.
  FRichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(FRichEdit, 1);
  setFocusProxy(FRichEdit);

  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  FCutItem = FPopupMenu->addAction(QStringLiteral("Cu&t"), QKeySequence::Cut, FRichEdit, &QTextEdit::cut);
  FCutItem->setObjectName(QStringLiteral("CutItem"));
  FCopyItem = FPopupMenu->addAction(QStringLiteral("&Copy"), QKeySequence::Copy, FRichEdit, &QTextEdit::copy);
  FCopyItem->setObjectName(QStringLiteral("CopyItem"));
  FPasteItem = FPopupMenu->addAction(QStringLiteral("&Paste"), QKeySequence::Paste, FRichEdit, &QTextEdit::paste);
  FPasteItem->setObjectName(QStringLiteral("PasteItem"));
  connect(FRichEdit, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // The items are brought up to date right before the menu opens, because the selection may have
    // changed since the last time. The position arrives in viewport coordinates, hence the mapping
    // through the viewport.
    PopupMenuPopup();
    FPopupMenu->popup(FRichEdit->viewport()->mapToGlobal(pos));
  });

  // TextActionList.
  auto addAction = [this](const char* name, const QString& caption) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    return action;
  };
  FPreviewAction = addAction("PreviewAction", QStringLiteral("Preview"));
  FPrintAction = addAction("PrintAction", QStringLiteral("Print"));
  FExportAction = addAction("ExportAction", QStringLiteral("Export"));
  FExportClipboardAction = addAction("ExportClipboardAction", QStringLiteral("Copy to clipboard"));
  // The command methods are virtual and are called when the action fires, so an override in a
  // derived class runs from the same action.
  connect(FPrintAction, &QAction::triggered, this, [this] { RunGuarded([this] { PrintActionExecute(FPrintAction); }); });
  connect(FExportAction, &QAction::triggered, this,
          [this] { RunGuarded([this] { ExportActionExecute(FExportAction); }); });
  connect(FExportClipboardAction, &QAction::triggered, this,
          [this] { RunGuarded([this] { ExportClipboardActionExecute(FExportClipboardAction); }); });

  FPrintDialog.SetParent(this);
  FPrintDialog.SetPrintToFile(true);
  FPrintDialog.SetOnShow([this](QPrintDialog& dialog) { PrintDialogShow(dialog); });
}

TKTextView::~TKTextView() = default;

// The sub-window becomes the parent of the view, so closing it deletes both; the caller must not
// delete the view itself. A view named "TextView" gets a sub-window named "TextViewWindow".
QMdiSubWindow* TKTextView::AddToMdiArea(QMdiArea& area, TKTextView* view)
{
  QMdiSubWindow* subWindow = area.addSubWindow(view);
  subWindow->setAttribute(Qt::WA_DeleteOnClose);
  subWindow->setObjectName(view->objectName() + QStringLiteral("Window"));
  return subWindow;
}

// Overwrites the header, footer and wrap settings, so a caller or derived class that wants other
// values must set them after this has run.
void TKTextView::FormCreate()
{
  TKForm::FormCreate();
  FillOwnerArea = true;
  HeaderFont = PrintFont("Arial", 10, QFont::SansSerif);
  FooterFont = PrintFont("Arial", 10, QFont::SansSerif);
  HeaderText = OutputLangText(STextViewHeader);
  FooterText = OutputLangText(STextViewFooter);
  HeaderLine = true;
  FooterLine = true;
  SetWordWrap(false);
}

// There are three cases: with FillOwnerArea off the size stays as it is, a view embedded in
// another widget fills its owner, and a window of its own copies the size of the MDI area.
void TKTextView::FormShow()
{
  TKForm::FormShow();
  if (!FillOwnerArea)
    return;
  if (!isWindow())
  {
    FillOwnerClientArea();
    return;
  }
  // A window of its own takes the size of the main window's MDI area, when that area is on
  // screen (a product may show a panel of its own in its place).
  QWidget* owner = parentWidget() ? parentWidget()->window() : ApplicationMainWindow();
  QMdiArea* area = owner ? owner->findChild<QMdiArea*>() : nullptr;
  if (area && area->isVisible())
    resize(area->viewport()->size());
}

void TKTextView::CenterOnMainWindow()
{
  CenterWindowOnWindow(ApplicationMainWindow(), this);
}

// QDialog closes on Esc and presses the default button on Enter. QWidget's handler does neither
// and lets the key go on to the parent.
void TKTextView::keyPressEvent(QKeyEvent* event)
{
  // Inside an MDI sub-window Esc and Enter must not hide the view.
  if (!isWindow())
    QWidget::keyPressEvent(event);
  else
    QDialog::keyPressEvent(event);
}

bool TKTextView::CanCopyToClipboard() const
{
  return true;
}

bool TKTextView::CanPrint() const
{
  return true;
}

bool TKTextView::CanExport() const
{
  return true;
}

// --- Loading ---------------------------------------------------------------------------------------

bool TKTextView::LoadFile(const QString& fileName)
{
  // The text is cleared before the file is looked at, so the edit ends up empty when the file
  // doesn't exist.
  FRichEdit->clear();
  return LoadTextFile(fileName, false);
}

bool TKTextView::LoadTextFile(const QString& fileName, bool append)
{
  // isFile() also turns down a folder, not just a missing name.
  if (!QFileInfo(fileName).isFile())
    return false;
  // The bytes are read before FileName or the document is touched, so an exception from reading
  // leaves both as they were on entry.
  const QByteArray bytes = ReadFileBytes(fileName);
  FileName = fileName;
  const bool wasVisible = FRichEdit->isVisible();
  FRichEdit->hide();
  QTextDocument* document = FRichEdit->document();
  if (TKRtfReader::IsRtf(bytes))
  {
    // Appending to an empty document is treated as a plain load; otherwise the new block would
    // leave a blank line at the top.
    if (append && !document->isEmpty())
    {
      QTextDocument read;
      TKRtfReader::Read(bytes, read);
      QTextCursor cursor(document);
      cursor.movePosition(QTextCursor::End);
      // The new block keeps the last old paragraph and the first new one from running together.
      // The fragment carries the formatting of the text along.
      cursor.insertBlock();
      cursor.insertFragment(QTextDocumentFragment(&read));
    }
    else
      TKRtfReader::Read(bytes, *document);
  }
  else
  {
    QStringList lines = SplitTextLines(DecodeTextBytes(bytes));
    if (append && !document->isEmpty())
      AppendLines(lines);
    else
      FRichEdit->setPlainText(lines.join(u'\n'));
  }
  if (wasVisible)
    FRichEdit->show();
  // A fresh cursor stands at position 0, so the view starts at the top, after an append too.
  QTextCursor start(document);
  FRichEdit->setTextCursor(start);
  document->setModified(false);
  return true;
}

// Each line is put in after a new block: "a" with "b" and "c" appended becomes three paragraphs.
// The document must already hold text, which LoadTextFile checks, or the result would begin with a
// blank paragraph.
void TKTextView::AppendLines(const QStringList& lines)
{
  QTextCursor cursor(FRichEdit->document());
  cursor.movePosition(QTextCursor::End);
  for (const QString& line : lines)
  {
    cursor.insertBlock();
    cursor.insertText(line);
  }
}

void TKTextView::SetWordWrap(bool value)
{
  // RichEditLines reads this flag to choose between screen rows and whole paragraphs, so the wrap
  // mode must be changed through this method and not on the edit directly.
  FWordWrap = value;
  FRichEdit->setLineWrapMode(value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

QStringList TKTextView::RichEditLines() const
{
  QStringList lines;
  QTextDocument* document = FRichEdit->document();
  // An empty QTextDocument still has one block; without this test it would give one blank line
  // instead of none.
  if (document->isEmpty())
    return lines;
  // Qt lays a long document out bit by bit. Asking for the full size forces the rest, so that
  // blocks further down have their rows too.
  if (FWordWrap)
    document->documentLayout()->documentSize(); // lays the whole document out
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
  {
    const QString text = block.text();
    const QTextLayout* layout = block.layout();
    // A paragraph shown in three rows gives three lines. Without wrap, or for a block with no
    // rows, the text is split at its line separators only, and an empty paragraph gives one empty
    // line.
    if (FWordWrap && layout && layout->lineCount() > 0)
    {
      for (int i = 0; i < layout->lineCount(); ++i)
      {
        const QTextLine line = layout->lineAt(i);
        lines << LineText(text, line.textStart(), line.textLength());
      }
    }
    else
      lines << text.split(QChar::LineSeparator);
  }
  return lines;
}

// --- Commands ----------------------------------------------------------------------------------------

void TKTextView::PrintActionExecute(QObject* sender)
{
  // The report object is shared by the whole program, so the values this view needs are set again
  // on each call, before PrintLines starts the work.
  TKPrintReport& report = GlobalPrintReport();
  report.ApplyPageSettings(GlobalProjectSettings(), PageKindReports);
  report.Title = FileName;
  report.PrintDialog = &FPrintDialog;
  report.ShowPrintDialog = true;
  report.HeaderFont = HeaderFont;
  report.FooterFont = FooterFont;
  report.HeaderText = HeaderText;
  report.FooterText = FooterText;
  report.HeaderLine = HeaderLine;
  report.FooterLine = FooterLine;
  report.PrintLines(sender, RichEditLines());
}

void TKTextView::PrintDialogShow(QWidget& dialog)
{
  // The dialog must have its final size before it is centred, because its position is worked out
  // from that size.
  dialog.adjustSize();
  CenterWindowOnWindow(ApplicationMainWindow(), &dialog);
}

void TKTextView::ExportActionExecute(QObject* sender)
{
  Q_UNUSED(sender);
  TKFilePrompt prompt;
  prompt.Kind = TKFilePromptKind::Save;
  prompt.Parent = this;
  prompt.Caption = QStringLiteral("Save Text As");
  prompt.Directory = HasAppGlobals() ? AppGlobals().GetInputFileBaseName() : QString();
  prompt.Filter = QStringLiteral("Text file (*.txt)");
  prompt.DefaultSuffix = QStringLiteral("txt");
  prompt.ConfirmOverwrite = true;
  const TKFilePromptResult answer = ModalRunner().PromptForFiles(prompt);
  // A cancelled prompt and an accepted one without a file name both end the command with nothing
  // written.
  if (!answer.Accepted || answer.File().isEmpty())
    return;
  try
  {
    // Written to a temporary file and renamed: a failure leaves the old file as it was.
    WriteTextFileLines(answer.File(), RichEditLines());
  }
  catch (const EInOutError&)
  {
    ShowCenteredMessageDlg(LangText(SOutputFileWriteError), TKMsgDlgType::Error, TKMsgButton::OK, 0);
  }
}

void TKTextView::ExportClipboardActionExecute(QObject* sender)
{
  Q_UNUSED(sender);
  // QTextEdit copies only what is selected, so the whole text is selected first. The user's own
  // selection is lost; clearing it afterwards keeps the text from staying highlighted.
  FRichEdit->selectAll();
  FRichEdit->copy();
  QTextCursor cursor = FRichEdit->textCursor();
  cursor.clearSelection();
  FRichEdit->setTextCursor(cursor);
}

// Needs a selection for Cut and Copy to be enabled, while Cut and Paste disappear altogether in a
// read-only edit.
void TKTextView::PopupMenuPopup()
{
  const bool hasSelection = FRichEdit->textCursor().hasSelection();
  FCutItem->setEnabled(hasSelection);
  FCopyItem->setEnabled(hasSelection);
  FCutItem->setVisible(!FRichEdit->isReadOnly());
  FPasteItem->setVisible(!FRichEdit->isReadOnly());
}
