/*
 * Turns object names into single lines of text and back, hands out change stamps, and implements
 * the base object that stores a name and reports changes to the list holding it. Writing passes
 * the name through NameToLine; reading trims the line, and NameFromLine undoes the quoting. Both
 * directions rely on NameNeedsQuotes, so a change to its rules alters how existing lines are read
 * as well as how new ones are written.
 */
#include "KnObject.h"

#include "KnList.h"
#include "KnStrings.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <atomic>
#include <optional>

namespace
{

int HexValue(QChar c)
{
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9')
    return u - u'0';
  if (u >= u'a' && u <= u'f')
    return u - u'a' + 10;
  if (u >= u'A' && u <= u'F')
    return u - u'A' + 10;
  return -1;
}

// The text between the quotes of a well-formed quoted line; nothing for any other line.
std::optional<QString> Unquote(const QString& line)
{
  if (line.size() < 2 || !line.startsWith(u'"') || !line.endsWith(u'"'))
    return std::nullopt;
  QString name;
  const qsizetype end = line.size() - 1;
  for (qsizetype i = 1; i < end; ++i)
  {
    const QChar c = line.at(i);
    if (c == u'"')
      return std::nullopt;
    if (c != u'\\')
    {
      name.append(c);
      continue;
    }
    // A backslash directly before the closing quote has nothing to escape: for "a\" the index
    // reaches end and the line counts as unquoted.
    if (++i >= end)
      return std::nullopt;
    const QChar escaped = line.at(i);
    if (escaped == u'\\' || escaped == u'"')
      name.append(escaped);
    else if (escaped == u'u' && i + 4 < end)
    {
      int code = 0;
      for (int k = 1; k <= 4; ++k)
      {
        const int digit = HexValue(line.at(i + k));
        if (digit < 0)
          return std::nullopt;
        // Four hex digits build one UTF-16 unit: 000A gives 10, a line feed.
        code = code * 16 + digit;
      }
      name.append(QChar(char16_t(code)));
      i += 4;
    }
    else
      return std::nullopt;
  }
  return name;
}

} // namespace

constexpr QChar ByteOrderMark(0xFEFF);

bool NameNeedsQuotes(const QString& Name)
{
  // A leading U+FEFF would be taken for a byte-order mark by a reader of the first line.
  if (Name.isEmpty() || TrimText(Name) != Name || Name.contains(u'\r') || Name.contains(u'\n') ||
      !Name.isValidUtf16() || Name.startsWith(ByteOrderMark))
    return true;
  // A name that reads as a quoted line must be quoted itself. The text between the quotes is
  // shorter than the name, so this ends.
  const std::optional<QString> unquoted = Unquote(Name);
  // The name "a" with its quotes holds a plain a, so it stays as it stands; a name of just two
  // quotes holds the empty name, so it is quoted again.
  return unquoted && NameNeedsQuotes(*unquoted);
}

QString NameToLine(const QString& Name)
{
  if (!NameNeedsQuotes(Name))
    return Name;
  QString line;
  line.reserve(Name.size() + 2);
  line.append(u'"');
  for (qsizetype i = 0; i < Name.size(); ++i)
  {
    const QChar c = Name.at(i);
    const char16_t u = c.unicode();
    if (c.isHighSurrogate() && i + 1 < Name.size() && Name.at(i + 1).isLowSurrogate())
      line.append(c).append(Name.at(++i));
    else if (c == u'\\' || c == u'"')
      line.append(u'\\').append(c);
    else if (u < 0x20 || u == 0x7F || c.isSurrogate() || c == ByteOrderMark)
      line.append(QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')));
    else
      line.append(c);
  }
  line.append(u'"');
  return line;
}

QString NameFromLine(const QString& Line)
{
  const std::optional<QString> unquoted = Unquote(Line);
  // Quotes round a name that needs none belong to the name, because NameToLine would have written
  // it without adding them.
  return unquoted && NameNeedsQuotes(*unquoted) ? *unquoted : Line;
}

namespace
{
std::atomic<uint64_t> ChangeCounter{0};
}

uint64_t NextChangeStamp()
{
  // The atomic increment returns the new value, so concurrent callers get different stamps and the
  // first is 1.
  return ++ChangeCounter;
}

uint64_t CurrentChangeStamp()
{
  return ChangeCounter.load();
}

TKObject::TKObject() = default;

TKObject::~TKObject() = default;

void TKObject::NoteChangeToOwner()
{
  // FOwner must be set here; NoteChange tests it first.
  FOwner->NoteItemChange(*this);
}

void TKObject::SetName(const QString& Value)
{
  FName = Value;
  NoteChange();
}

void TKObject::Assign(const TKObject& Source)
{
  FName = Source.FName;
  NoteChange();
}

void TKObject::Read(TKTextReader& F, int& Version)
{
  (void)Version;
  // Trimming comes before unquoting, so blanks inside the quotes survive.
  if (!FSkipName)
    SetName(NameFromLine(TrimText(F.ReadLine())));
}

void TKObject::Write(TKTextWriter& F, int Version)
{
  (void)Version;
  if (!FSkipName)
    F.WriteLine(NameToLine(FName));
}

double TKObject::GetValue() const
{
  return 0.0;
}

void TKObject::SetValue(double Value)
{
  (void)Value;
}

bool ReadObjectChecked(TKObject& Obj, TKTextReader& F, int& Version)
{
  try
  {
    Obj.Read(F, Version);
  }
  catch (const EInOutError&)
  {
    // Nothing is rolled back: Obj keeps whatever it had read before the failure.
    throw EKError(EnglishText(SInputFileReadError));
  }
  return true;
}

bool WriteObjectChecked(TKObject& Obj, TKTextWriter& F, int Version)
{
  try
  {
    Obj.Write(F, Version);
  }
  catch (const EInOutError&)
  {
    throw EKError(EnglishText(SInputFileWriteError));
  }
  return true;
}
