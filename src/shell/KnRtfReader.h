#pragma once
// Reads the rich text of the program's own documents (the agreement, the status text) into
// a text document for a read-only text view: paragraphs, line breaks, tabs, bold, italic,
// underline, font size and family, text and highlight colours, paragraph alignment, "\'hh"
// (Windows-1252) and "\uN" with "\ucN". Every other destination is skipped.
//
// Input is never trusted: the reader works without recursion, caps the depth of the groups
// it follows, bounds "\bin" by what is left of the input and keeps what it read from a
// truncated or unbalanced text. Its time grows linearly with the input.

#include <QByteArray>

class QTextDocument;

class TKRtfReader
{
public:
  // Groups deeper than this take the formatting of the deepest followed group.
  static constexpr int MaxGroupDepth = 200;

  // True when the bytes begin with "{\rtf".
  static bool IsRtf(const QByteArray& bytes);
  // Clears Document and fills it with the text of Rtf in one edit block, so the document is
  // laid out once whatever the number of runs; no undo step is kept.
  static void Read(const QByteArray& rtf, QTextDocument& document);
};
