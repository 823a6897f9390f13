/*
 * Reads RTF bytes into a QTextDocument in a single pass. The main loop tells braces, control
 * sequences and characters apart, while a stack of states holds the formatting and the destination
 * of the open groups. Characters of the text collect in a pending run with one format, which Flush
 * inserts before that format can change. Font and colour tables are gathered on the way and looked
 * up when a run begins, so they have to precede the text that uses them. Malformed input raises no
 * error of its own; what could be read stays.
 */
#include "KnRtfReader.h"

#include "KnTextFile.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace
{
// What the characters of a group are: text, a font name, a colour entry, or nothing.
enum class TDestination
{
  Text,
  FontTable,
  ColorTable,
  Skip,
};

// What a group inherits from the one around it and gives up again at its closing brace. The
// initial values also serve as the state outside all groups.
struct TState
{
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int FontSize = 24; // half points
  // A negative number means the default font, which CharFormat takes from FDefaultFont.
  int Font = -1;
  // An index into FColors; 0 means that no colour is set.
  int Color = 0;
  int Highlight = 0;
  Qt::Alignment Alignment = Qt::AlignLeft;
  int UnicodeSkip = 1;
  TDestination Destination = TDestination::Text;
};

// Destinations whose content is not shown. Unknown "\*" destinations are skipped as well.
const QHash<QByteArray, TDestination>& Destinations()
{
  static const QHash<QByteArray, TDestination> destinations = [] {
    QHash<QByteArray, TDestination> d;
    d.insert("fonttbl", TDestination::FontTable);
    d.insert("colortbl", TDestination::ColorTable);
    for (const char* name :
         {"stylesheet", "info",      "pict",      "object",    "header",     "headerl",      "headerr",
          "headerf",    "footer",    "footerl",   "footerr",   "footerf",    "footnote",     "fldinst",
          "themedata",  "colorschememapping",     "latentstyles", "datastore", "xmlnstbl",  "listtable",
          "listoverridetable",       "rsidtbl",   "generator", "filetbl",    "revtbl",       "nonshppict",
          "bkmkstart",  "bkmkend",   "annotation", "atnid",    "atnauthor",  "comment",      "doccomm",
          "author",     "title",     "subject",   "keywords",  "operator",   "xe",           "tc",
          "txe",        "private",   "userprops", "pgdsctbl",  "mmathPr",    "shppict",      "pntext",
          "pntxta",     "pntxtb",    "template",  "buptim",    "creatim",    "revtim",       "printim"})
      d.insert(name, TDestination::Skip);
    return d;
  }();
  return destinations;
}

class TKRtfParser
{
public:
  TKRtfParser(const QByteArray& rtf, QTextDocument& document) : FData(rtf), FCursor(&document) {}

  void Run()
  {
    // One edit block: the document is laid out once, when the block ends, on every path.
    struct TEditBlock
    {
      QTextCursor& Cursor;
      explicit TEditBlock(QTextCursor& cursor) : Cursor(cursor) { Cursor.beginEditBlock(); }
      ~TEditBlock() { Cursor.endEditBlock(); }
    } editBlock(FCursor);
    // This bottom state belongs to no group. CloseGroup never pops it, so State has an element to
    // return even after too many closing braces.
    FStack.emplace_back();
    const qsizetype size = FData.size();
    while (FPos < size)
    {
      const char c = FData[FPos++];
      switch (c)
      {
        case '{':
          OpenGroup();
          break;
        case '}':
          CloseGroup();
          break;
        case '\\':
          ControlSequence();
          break;
        case '\r':
        case '\n':
        case '\0':
          // Bare line breaks only wrap the RTF source and are not text; a paragraph needs "\par"
          // or a backslash before the break.
          break;
        default:
          // char may be signed, and then a byte such as 0xE9 is negative and would fail the
          // comparison without the cast. Bytes from 0x80 up are read as Windows-1252, whatever
          // code page the input names.
          Character(static_cast<unsigned char>(c) >= 0x80 ? Windows1252Char(static_cast<unsigned char>(c))
                                                          : QChar::fromLatin1(c));
          break;
      }
    }
    // Truncated or unbalanced input keeps what was read.
    Flush();
    // Has to follow the last Flush, or a block whose text is still pending would look empty and be
    // removed.
    DropTrailingEmptyBlock();
  }

private:
  TState& State() { return FStack.back(); }

  void OpenGroup()
  {
    Flush();
    FSkipChars = 0;
    // Groups beyond the depth limit get no state of their own and are only counted, which bounds
    // the stack; their contents act on the deepest state kept. Two such groups raise FOverflow to
    // 2, and their two closing braces bring it back to 0 before any state is popped, so braces
    // stay paired.
    if (FOverflow > 0 || int(FStack.size()) >= TKRtfReader::MaxGroupDepth)
      ++FOverflow;
    else
      FStack.push_back(FStack.back());
  }

  void CloseGroup()
  {
    // The pending run belongs to the inner group and must be inserted while that group's state is
    // still on top, because Flush takes the alignment from there.
    Flush();
    FSkipChars = 0;
    if (FOverflow > 0)
      --FOverflow;
    else if (FStack.size() > 1)
      FStack.pop_back();
  }

  // A run of plain characters (or one from an escape) in the current destination.
  void Character(QChar ch)
  {
    // Fallback text is dropped in every destination, before the character can reach a font name or
    // the text.
    if (FSkipChars > 0)
    {
      --FSkipChars;
      return;
    }
    switch (State().Destination)
    {
      case TDestination::Text:
        if (ch.unicode() < 0x20 && ch != u'\t')
          return;
        // The format is taken once, at the first character. It holds for the whole run, because
        // FormattingWord and the group braces flush before the state changes.
        if (FPending.isEmpty())
          FPendingFormat = CharFormat();
        FPending.append(ch);
        break;
      case TDestination::FontTable:
        if (ch == u';')
        {
          // In "{\f0\fswiss Arial;}" the semicolon stores entry 0 with the name Arial and the sans
          // serif hint. A number that comes twice replaces the earlier entry, and a name stops
          // growing at 256 characters.
          FFonts.insert(FFontEntry, {FFontName.trimmed(), FFontHint});
          FFontName.clear();
        }
        else if (FFontName.size() < 256)
          FFontName.append(ch);
        break;
      case TDestination::ColorTable:
        if (ch == u';')
        {
          // An entry without components becomes an invalid colour but still takes up an index. In
          // "\colortbl;\red255\green0\blue0;" the first semicolon fills index 0 with no colour and
          // the second fills index 1 with red.
          FColors.push_back(FColorSet ? QColor(FRed, FGreen, FBlue) : QColor());
          FRed = FGreen = FBlue = 0;
          FColorSet = false;
        }
        break;
      case TDestination::Skip:
        break;
    }
  }

  void Text(const QString& text)
  {
    for (const QChar ch : text)
      Character(ch);
  }

  void ControlSequence()
  {
    const qsizetype size = FData.size();
    if (FPos >= size)
      return;
    const char c = FData[FPos];
    if (!IsLetter(c))
    {
      ++FPos;
      ControlSymbol(c);
      return;
    }
    QByteArray word;
    while (FPos < size && IsLetter(FData[FPos]))
    {
      // Letters past the 32nd are consumed but not kept, so an overlong word does not spill into
      // the text.
      if (word.size() < 32)
        word.append(FData[FPos]);
      ++FPos;
    }
    bool hasParam = false;
    bool negative = false;
    long long param = 0;
    if (FPos < size && FData[FPos] == '-')
    {
      negative = true;
      ++FPos;
    }
    while (FPos < size && FData[FPos] >= '0' && FData[FPos] <= '9')
    {
      hasParam = true;
      if (param < 1000000000)
        param = param * 10 + (FData[FPos] - '0');
      ++FPos;
    }
    if (negative)
      param = -param;
    // One space after a control word is its delimiter and not text; a second one would be shown.
    if (FPos < size && FData[FPos] == ' ')
      ++FPos;
    ControlWord(word, hasParam, int(param));
  }

  void ControlSymbol(char c)
  {
    switch (c)
    {
      case '\\':
      case '{':
      case '}':
        Character(QChar::fromLatin1(c));
        break;
      case '~':
        // A no-break space; "\_" below gives the no-break hyphen.
        Character(QChar(0x00A0));
        break;
      case '_':
        Character(QChar(0x2011));
        break;
      case '*':
        Flush();
        // The group is skipped unless the word after "\*" is in Destinations with another value,
        // which then replaces this one.
        State().Destination = TDestination::Skip;
        break;
      case '\'':
        HexCharacter();
        break;
      case '\r':
      case '\n':
        // A backslash before a line break means "\par". Going through ControlWord applies the same
        // skipping and destination rules to it.
        ControlWord("par", false, 0);
        break;
      default:
        break;
    }
  }

  void HexCharacter()
  {
    // Takes up to two hex digits and leaves the first other character to the main loop. For "\'e9"
    // the value is 14 * 16 + 9 = 233, which Windows-1252 shows as é.
    int value = 0;
    int digits = 0;
    while (digits < 2 && FPos < FData.size())
    {
      const int d = HexDigit(FData[FPos]);
      if (d < 0)
        break;
      value = value * 16 + d;
      ++digits;
      ++FPos;
    }
    if (digits > 0)
      Character(Windows1252Char(static_cast<unsigned char>(value)));
  }

  void ControlWord(const QByteArray& word, bool hasParam, int param)
  {
    TState& s = State();
    const auto destination = Destinations().constFind(word);
    if (destination != Destinations().constEnd())
    {
      Flush();
      // Lasts for the rest of the group; the closing brace pops this state and the surrounding
      // destination applies again.
      s.Destination = *destination;
      return;
    }
    if (word == "bin")
    {
      // Binary data is never shown; its length cannot reach past the input.
      const qsizetype length = hasParam && param > 0 ? qsizetype(param) : 0;
      // The bytes may contain braces and backslashes, so they are jumped over and not parsed. This
      // comes before the test for Skip because such data usually sits in skipped picture groups.
      // With "\bin500" and 20 bytes left, the position moves by 20.
      FPos += std::min(length, FData.size() - FPos);
      return;
    }
    if (word == "u")
    {
      int code = param;
      if (code < 0)
        code += 65536;
      if (code >= 0 && code <= 0xFFFF)
        Character(QChar(char16_t(code)));
      FSkipChars = s.UnicodeSkip;
      return;
    }
    if (FSkipChars > 0)
    {
      // A control word in the fallback text of "\u" stands for one character.
      --FSkipChars;
      return;
    }
    // Words in the font table describe an entry and must not reach FormattingWord, where "\f"
    // would choose the font of the text.
    if (s.Destination == TDestination::FontTable)
    {
      if (word == "f")
      {
        FFontEntry = param;
        FFontName.clear();
        // Name and hint start afresh, so an entry without a family word does not take over the
        // hint of the one before.
        FFontHint = QFont::AnyStyle;
      }
      else if (word == "fswiss")
        FFontHint = QFont::SansSerif;
      else if (word == "froman")
        FFontHint = QFont::Serif;
      else if (word == "fmodern")
        FFontHint = QFont::Monospace;
      return;
    }
    if (s.Destination == TDestination::ColorTable)
    {
      const int component = std::clamp(param, 0, 255);
      if (word == "red")
        FRed = component;
      else if (word == "green")
        FGreen = component;
      else if (word == "blue")
        FBlue = component;
      else
        return;
      // Only a component sets this, so "\red0\green0\blue0" is stored as real black and not as an
      // entry without colour.
      FColorSet = true;
      return;
    }
    if (s.Destination == TDestination::Skip)
      return;

    // "\b" and "\b1" switch bold on, "\b0" switches it off.
    const bool on = !hasParam || param != 0;
    // Section and page breaks become plain paragraph ends. Tables are flattened: a cell ends with
    // a tab and a row with a paragraph. "\line" stays within its paragraph as a line separator
    // character.
    if (word == "par" || word == "sect" || word == "page" || word == "row")
      Paragraph();
    else if (word == "line")
      Character(QChar(0x2028));
    else if (word == "tab" || word == "cell")
      Character(u'\t');
    else if (word == "emdash")
      Character(QChar(0x2014));
    else if (word == "endash")
      Character(QChar(0x2013));
    else if (word == "bullet")
      Character(QChar(0x2022));
    else if (word == "lquote")
      Character(QChar(0x2018));
    else if (word == "rquote")
      Character(QChar(0x2019));
    else if (word == "ldblquote")
      Character(QChar(0x201C));
    else if (word == "rdblquote")
      Character(QChar(0x201D));
    else if (word == "emspace" || word == "enspace" || word == "qmspace")
      Character(u' ');
    else
      FormattingWord(word, hasParam, param, on);
  }

  void FormattingWord(const QByteArray& word, bool hasParam, int param, bool on)
  {
    // Inserts the run under its old format first. An unknown word gets here too, but then merely
    // splits the run in two pieces of equal format.
    Flush();
    TState& s = State();
    if (word == "b")
      s.Bold = on;
    else if (word == "i")
      s.Italic = on;
    else if (word == "ul")
      s.Underline = on;
    else if (word == "ulnone")
      s.Underline = false;
    else if (word == "fs")
      s.FontSize = hasParam ? std::clamp(param, 2, 2000) : 24;
    else if (word == "f")
      s.Font = param;
    else if (word == "deff")
      FDefaultFont = param;
    else if (word == "cf")
      s.Color = param;
    else if (word == "highlight" || word == "cb")
      s.Highlight = param;
    else if (word == "plain")
    {
      // "\plain" resets the character formatting only. Alignment belongs to the paragraph and
      // waits for "\pard".
      s.Bold = s.Italic = s.Underline = false;
      s.FontSize = 24;
      s.Font = -1;
      s.Color = 0;
      s.Highlight = 0;
    }
    else if (word == "pard")
      s.Alignment = Qt::AlignLeft;
    else if (word == "ql")
      s.Alignment = Qt::AlignLeft;
    else if (word == "qc")
      s.Alignment = Qt::AlignHCenter;
    else if (word == "qr")
      s.Alignment = Qt::AlignRight;
    else if (word == "qj")
      s.Alignment = Qt::AlignJustify;
    else if (word == "uc")
      s.UnicodeSkip = std::clamp(param, 0, 16);
  }

  QColor TableColor(int index) const
  {
    // Index 0 and any index past the table give an invalid colour, for which CharFormat sets no
    // brush.
    return index > 0 && size_t(index) < FColors.size() ? FColors[size_t(index)] : QColor();
  }

  QTextCharFormat CharFormat() const
  {
    const TState& s = FStack.back();
    QTextCharFormat format;
    format.setFontWeight(s.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(s.Italic);
    format.setFontUnderline(s.Underline);
    // The size counts half points, and dividing by 2.0 keeps the half: "\fs21" gives 10.5 points.
    // FormattingWord holds it between 2 and 2000, so 1 to 1000 points.
    format.setFontPointSize(s.FontSize / 2.0);
    // When neither the chosen nor the default font is in the table, no family is set and the
    // document's own font shows.
    const auto font = FFonts.constFind(s.Font >= 0 ? s.Font : FDefaultFont);
    if (font != FFonts.constEnd() && !font->Name.isEmpty())
    {
      // The family's kind picks a like font where the named one is not installed.
      format.setFontFamilies(QStringList{font->Name});
      format.setFontStyleHint(font->Hint);
    }
    if (const QColor color = TableColor(s.Color); color.isValid())
      format.setForeground(color);
    if (const QColor color = TableColor(s.Highlight); color.isValid())
      format.setBackground(color);
    return format;
  }

  void ApplyAlignment()
  {
    const Qt::Alignment alignment = FStack.back().Alignment;
    // Alignment belongs to the whole block, so the last run or paragraph mark in a paragraph
    // decides it.
    if (FCursor.blockFormat().alignment() != alignment)
    {
      QTextBlockFormat format = FCursor.blockFormat();
      format.setAlignment(alignment);
      FCursor.setBlockFormat(format);
    }
  }

  void Flush()
  {
    if (FPending.isEmpty())
      return;
    ApplyAlignment();
    FCursor.insertText(FPending, FPendingFormat);
    FPending.clear();
  }

  void Paragraph()
  {
    if (State().Destination != TDestination::Text)
      return;
    Flush();
    // Needed besides the one in Flush, which does nothing without pending text: an empty
    // paragraph, or an alignment word after the last text, still has to count.
    ApplyAlignment();
    // The new block starts with the alignment of the old one, and the character format gives even
    // an empty paragraph the height of the current font.
    FCursor.insertBlock(FCursor.blockFormat(), CharFormat());
  }

  // A document that ends with a paragraph mark has no line after it.
  void DropTrailingEmptyBlock()
  {
    QTextDocument* document = FCursor.document();
    const QTextBlock last = document->lastBlock();
    // A block's length includes its separator, so 1 means empty. The sole block of a document is
    // left, as there is no mark before it to delete.
    if (document->blockCount() > 1 && last.length() <= 1)
    {
      FCursor.movePosition(QTextCursor::End);
      // Removes the separator in front of the empty block, which joins it to the block above.
      FCursor.deletePreviousChar();
    }
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static int HexDigit(char c)
  {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  }

  // A reference and not a copy: the bytes must outlive the parser.
  const QByteArray& FData;
  qsizetype FPos = 0;
  QTextCursor FCursor;
  std::vector<TState> FStack;
  // The number of open groups that have no state on the stack.
  int FOverflow = 0;
  int FSkipChars = 0;
  QString FPending;
  QTextCharFormat FPendingFormat;
  struct TFont
  {
    QString Name;
    QFont::StyleHint Hint = QFont::AnyStyle;
  };
  QHash<int, TFont> FFonts;
  QFont::StyleHint FFontHint = QFont::AnyStyle;
  // Set by "\deff"; -1 means that none was named.
  int FDefaultFont = -1;
  int FFontEntry = 0;
  QString FFontName;
  std::vector<QColor> FColors;
  int FRed = 0;
  int FGreen = 0;
  int FBlue = 0;
  bool FColorSet = false;
};
} // namespace

bool TKRtfReader::IsRtf(const QByteArray& bytes)
{
  // The brace must be the very first byte, so input with a leading blank or byte order mark does
  // not count as RTF.
  return bytes.startsWith("{\\rtf");
}

void TKRtfReader::Read(const QByteArray& rtf, QTextDocument& document)
{
  document.clear();
  // Every insert outside one edit block re-lays the document out and keeps an undo step, which
  // makes reading quadratic in the number of runs; a read-only text wants neither.
  struct TUndoGuard
  {
    QTextDocument& Document;
    // Initialised from Document and so declared after it, as members are initialised in the order
    // of their declaration. It must be read before undo is switched off below.
    const bool Enabled = Document.isUndoRedoEnabled();
    ~TUndoGuard() { Document.setUndoRedoEnabled(Enabled); }
  } undoGuard{document};
  document.setUndoRedoEnabled(false);
  TKRtfParser(rtf, document).Run();
}
