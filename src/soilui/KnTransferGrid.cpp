/*
 * Turns a rectangle of cells into TAB-separated lines and spreads such lines over cells again,
 * touching the table only through the On... callbacks. A copy goes from CopyToClipboard through
 * CopyText, which asks for headings and cells, to the clipboard in use; a paste goes from
 * PasteFromClipboard to PasteText, which asks for each column's flags before it sets a cell. The
 * start and end fields steer both ways: a copy reads all four, while a paste starts at the start
 * fields and rewrites the end fields.
 */
#include "KnTransferGrid.h"

#include "KnApplication.h"
#include "KnStrings.h"
#include "KnTextFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>

namespace
{

const TSL SCopyBufferTooSmall = {{"Kopieerbuffer te klein", "Copy buffer too small", "Kopierpuffer zu klein",
                                  "Tampon de copie trop petit", "Copy buffer too small"}};

class TKSystemClipboardText : public TKClipboardText
{
public:
  QString Text() const override
  {
    // Qt's clipboard needs a QGuiApplication; without one a read gives an empty text and a write
    // does nothing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      return QString();
    return QGuiApplication::clipboard()->text();
  }
  void SetText(const QString& text) override
  {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      QGuiApplication::clipboard()->setText(text);
  }
};

// Shared by the whole program and not owned, so an installed object must outlive its installation.
TKClipboardText* InstalledClipboard = nullptr;

TKClipboardText& SystemClipboard()
{
  static TKSystemClipboardText clipboard;
  return clipboard;
}

} // namespace

TKClipboardText::~TKClipboardText() = default;

TKClipboardText& ClipboardText()
{
  return InstalledClipboard ? *InstalledClipboard : SystemClipboard();
}

TKClipboardText* SetClipboardText(TKClipboardText* clipboard)
{
  TKClipboardText* previous = InstalledClipboard;
  InstalledClipboard = clipboard;
  return previous;
}

// The initializer installs and remembers in one step. Nested guards must end in reverse order, or
// an older pointer comes back.
TKClipboardTextGuard::TKClipboardTextGuard(TKClipboardText* clipboard) : FPrevious(SetClipboardText(clipboard))
{
}

TKClipboardTextGuard::~TKClipboardTextGuard()
{
  SetClipboardText(FPrevious);
}

QString TKTransferGrid::DoGetHeader(int col)
{
  QString text;
  if (OnGetHeader)
    OnGetHeader(*this, col, text);
  return text;
}

QString TKTransferGrid::DoGetCell(int row, int col)
{
  QString text;
  if (OnGetCell)
    OnGetCell(*this, row, col, text);
  return text;
}

void TKTransferGrid::DoSetCell(int row, int col, const QString& text)
{
  if (OnSetCell)
    OnSetCell(*this, row, col, text);
}

uint8_t TKTransferGrid::DoGetColFlags(int col)
{
  // With no callback the flags stay 0, so every column takes pasted text.
  uint8_t flags = 0;
  if (OnGetColFlags)
    OnGetColFlags(*this, col, flags);
  return flags;
}

// Both ends belong to the area: StartRow 5 and EndRow 2 give Top 2 and Bottom 5, four rows.
TKTransferGrid::TArea TKTransferGrid::GetCopyArea() const
{
  TArea area;
  area.Top = std::min(StartRow, EndRow);
  area.Bottom = std::max(StartRow, EndRow);
  area.Left = std::min(StartCol, EndCol);
  area.Right = std::max(StartCol, EndCol);
  return area;
}

void TKTransferGrid::GetPasteStart(int& row, int& col) const
{
  row = std::max(StartRow, 0);
  col = std::max(StartCol, 0);
}

QString TKTransferGrid::CopyText()
{
  const TArea area = GetCopyArea();
  QString text;
  if (IncludeHeaders)
  {
    for (int col = area.Left; col <= area.Right; ++col)
    {
      if (col > area.Left)
        text += u'\t';
      // Headings hold line breaks (caption and unit); the heading line must stay one line.
      QString heading = DoGetHeader(col);
      heading.replace(u'\r', u' ');
      heading.replace(u'\n', u' ');
      text += heading;
    }
    text += QStringLiteral("\r\n");
  }
  for (int row = area.Top; row <= area.Bottom; ++row)
  {
    for (int col = area.Left; col <= area.Right; ++col)
    {
      if (col > area.Left)
        text += u'\t';
      text += DoGetCell(row, col);
    }
    text += QStringLiteral("\r\n");
  }
  return text;
}

void TKTransferGrid::CopyToClipboard()
{
  const TKWaitCursor waitCursor;
  const QString text = CopyText();
  ClipboardText().SetText(text);
}

void TKTransferGrid::PasteFromClipboard(bool skipFirstField)
{
  const TKWaitCursor waitCursor;
  PasteText(ClipboardText().Text(), skipFirstField);
}

void TKTransferGrid::PasteText(const QString& text, bool skipFirstField)
{
  // Tested before any cell is set: 127999 characters pass, 128000 throw with the table untouched.
  if (text.size() > TransferGridMaxPasteChars)
    throw EKTransferGridError(LangText(SCopyBufferTooSmall));

  int row = 0;
  int startCol = 0;
  GetPasteStart(row, startCol);
  int maxRow = row;
  int maxCol = startCol;
  EndRow = maxRow;
  EndCol = maxCol;
  // Lines end at CR LF, a lone LF or a lone CR (text from programs of any platform).
  for (const QString& line : SplitTextLines(text))
  {
    // An empty line sets no cell but still uses up a row.
    if (!line.isEmpty())
    {
      QString rest = line;
      if (skipFirstField)
      {
        // "1 TAB A TAB B" becomes "A TAB B"; a line without a TAB keeps its only field.
        const qsizetype tab = rest.indexOf(u'\t');
        if (tab >= 0)
          rest.remove(0, tab + 1);
      }
      const QStringList fields = rest.split(u'\t');
      int col = startCol;
      for (const QString& field : fields)
      {
        // A read-only column drops its field but still counts: a, b, c from column 1 with column 2
        // read-only puts a in 1 and c in 3.
        if ((DoGetColFlags(col) & TransferGridColReadOnly) == 0)
          DoSetCell(row, col, field);
        maxCol = std::max(maxCol, col);
        EndCol = maxCol;
        ++col;
      }
    }
    maxRow = std::max(maxRow, row);
    EndRow = maxRow;
    ++row;
  }
}
