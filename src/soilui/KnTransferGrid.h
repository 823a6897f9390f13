#pragma once
// Moves a rectangular area of a table to and from the clipboard as plain text: one line per
// row, cells separated by TAB, every line ending in CR LF, optionally a heading line first.
// It knows no grid: headings, cells and column flags come through callbacks, so the table
// decides how columns are numbered and how a text becomes a cell value.

#include "KnErrors.h"

#include <QString>
#include <cstdint>
#include <functional>

LITHOVA_DECLARE_ERROR(EKTransferGridError, EKError);

// Pasted text longer than this (in UTF-16 units) is refused before anything is pasted.
inline constexpr int TransferGridMaxPasteChars = 127999;
// Bit 0 of the column flags: the column is read-only and takes no pasted field.
inline constexpr uint8_t TransferGridColReadOnly = 0x01;

// The plain text of the clipboard; tests install one of their own.
class TKClipboardText
{
public:
  virtual ~TKClipboardText();
  virtual QString Text() const = 0;
  virtual void SetText(const QString& text) = 0;
};

// The installed clipboard (the system clipboard when none is installed).
TKClipboardText& ClipboardText();
// Installs a clipboard (not owned); nullptr brings the system clipboard back. Returns the
// previous one.
TKClipboardText* SetClipboardText(TKClipboardText* clipboard);

// Installs a clipboard for its own lifetime and puts the previous one back on every path.
class TKClipboardTextGuard
{
public:
  explicit TKClipboardTextGuard(TKClipboardText* clipboard);
  ~TKClipboardTextGuard();
  TKClipboardTextGuard(const TKClipboardTextGuard&) = delete;
  TKClipboardTextGuard& operator=(const TKClipboardTextGuard&) = delete;

private:
  TKClipboardText* FPrevious;
};

// A clipboard in memory, for tests and tools without a display.
class TKMemoryClipboardText : public TKClipboardText
{
public:
  QString Text() const override { return FText; }
  void SetText(const QString& text) override { FText = text; }

private:
  QString FText;
};

class TKTransferGrid
{
public:
  using TGetHeaderEvent = std::function<void(TKTransferGrid& sender, int col, QString& text)>;
  using TGetCellEvent = std::function<void(TKTransferGrid& sender, int row, int col, QString& text)>;
  using TSetCellEvent = std::function<void(TKTransferGrid& sender, int row, int col, const QString& text)>;
  using TGetColFlagsEvent = std::function<void(TKTransferGrid& sender, int col, uint8_t& flags)>;

  struct TArea
  {
    int Top = 0;
    int Bottom = 0;
    int Left = 0;
    int Right = 0;
  };

  TGetHeaderEvent OnGetHeader;
  TGetCellEvent OnGetCell;
  TSetCellEvent OnSetCell;
  TGetColFlagsEvent OnGetColFlags;

  int StartRow = 0;
  int EndRow = 0;
  int StartCol = 0;
  int EndCol = 0;
  bool UseArea = false;
  bool IncludeHeaders = true;

  // Writes the area to the clipboard as text.
  void CopyToClipboard();
  // Reads the clipboard's text into the cells from the start cell on.
  void PasteFromClipboard(bool skipFirstField);

  // The text CopyToClipboard writes.
  QString CopyText();
  // Pastes Text as PasteFromClipboard pastes the clipboard's text.
  void PasteText(const QString& text, bool skipFirstField);

  QString DoGetHeader(int col);
  QString DoGetCell(int row, int col);
  void DoSetCell(int row, int col, const QString& text);
  uint8_t DoGetColFlags(int col);

  // Rows and columns from the smaller to the larger of the start and end values.
  TArea GetCopyArea() const;
  // The first row and column of a paste, each at least 0.
  void GetPasteStart(int& row, int& col) const;
};
