/*
 * Trims, folds, converts and splits short texts by plain character rules rather than by the
 * locale. The Try conversions leave their output alone on failure, and the strict variants wrap
 * them to raise EConvertError. The name suffix functions rely on FindNameSuffix, whose position
 * their cuts depend on. The version functions go through ParseVersionText, which peels parts off
 * the front with TakeVersionPart and marks absent ones with -1.
 */
#include "KnUtils.h"

#include "KnErrors.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// --- Trimming and case --------------------------------------------------------------------

QString TrimText(const QString& text)
{
  qsizetype first = 0;
  qsizetype last = text.size();
  // The bound stops a text of nothing but blanks at its end; the second loop then does not run and
  // the result is empty.
  while (first < last && text.at(first).unicode() <= 0x20)
    ++first;
  while (last > first && text.at(last - 1).unicode() <= 0x20)
    --last;
  return text.mid(first, last - first);
}

QString TrimLeftText(const QString& text)
{
  qsizetype first = 0;
  while (first < text.size() && text.at(first).unicode() <= 0x20)
    ++first;
  return text.mid(first);
}

QString TrimRightText(const QString& text)
{
  qsizetype last = text.size();
  while (last > 0 && text.at(last - 1).unicode() <= 0x20)
    --last;
  return text.left(last);
}

namespace
{
char16_t UpperAscii(char16_t c)
{
  return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

char16_t LowerAscii(char16_t c)
{
  return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}
} // namespace

QString UpperCaseAscii(const QString& text)
{
  QString result = text;
  for (QChar& c : result)
    c = QChar(UpperAscii(c.unicode()));
  return result;
}

QString LowerCaseAscii(const QString& text)
{
  QString result = text;
  for (QChar& c : result)
    c = QChar(LowerAscii(c.unicode()));
  return result;
}

int CompareTextAscii(const QString& a, const QString& b)
{
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i)
  {
    // Folding to upper case decides where the characters between Z and a sort: '_' (0x5F) comes
    // after 'a', which is compared as 'A' (0x41).
    const char16_t ca = UpperAscii(a.at(i).unicode());
    const char16_t cb = UpperAscii(b.at(i).unicode());
    if (ca != cb)
      return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size())
    return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameTextAscii(const QString& a, const QString& b)
{
  return a.size() == b.size() && CompareTextAscii(a, b) == 0;
}

// --- Strict conversions ----------------------------------------------------------------

bool TryStrToInt(const QString& text, int& value)
{
  qsizetype i = 0;
  while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
    ++i;
  const QByteArray bytes = text.mid(i).toLatin1();
  const char* begin = bytes.constData();
  const char* end = begin + bytes.size();
  // from_chars accepts a leading minus but no plus, so the plus is stepped over here.
  if (begin != end && *begin == '+')
    ++begin;
  if (begin == end || (*begin == '-' && begin + 1 == end))
    return false;
  int parsed = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, parsed, 10);
  // Trailing characters leave ptr short of end, and a number such as 2147483648 sets ec; either
  // way value is still untouched.
  if (ec != std::errc() || ptr != end)
    return false;
  // from_chars would accept "-" followed by digits only; a second sign after '+' is refused.
  if (begin != bytes.constData() && *begin == '-')
    return false;
  value = parsed;
  return true;
}

int StrToIntStrict(const QString& text)
{
  int value = 0;
  if (!TryStrToInt(text, value))
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return value;
}

bool TryStrToFloat(const QString& text, double& value, QChar decimalSeparator)
{
  if (text.isEmpty())
    return false;
  std::string s;
  s.reserve(size_t(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i)
  {
    const QChar c = text.at(i);
    // from_chars knows only '.', so with ',' as separator "1,5" becomes "1.5", while a '.' in the
    // text is then refused.
    if (c == decimalSeparator)
      s.push_back('.');
    else if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E')
      s.push_back(char(c.unicode()));
    else
      return false; // blanks, letters, a foreign separator
  }
  const char* begin = s.data();
  const char* end = begin + s.size();
  if (*begin == '+')
  {
    ++begin;
    if (begin != end && *begin == '-')
      return false;
  }
  // The mantissa must start with a digit or a separator followed by a digit.
  const char* m = (begin != end && *begin == '-') ? begin + 1 : begin;
  if (m == end || !(std::isdigit(static_cast<unsigned char>(*m)) ||
                    (*m == '.' && m + 1 != end && std::isdigit(static_cast<unsigned char>(m[1])))))
    return false;
  double parsed = 0.0;
  const auto [ptr, ec] = std::from_chars(begin, end, parsed, std::chars_format::general);
  // ptr stops early at the second separator in "1.2.3" or at an exponent without digits in "1e";
  // 1e999 is out of range and sets ec.
  if (ec != std::errc() || ptr != end || !std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

double StrToFloatStrict(const QString& text, QChar decimalSeparator)
{
  double value = 0.0;
  if (!TryStrToFloat(text, value, decimalSeparator))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return value;
}

bool TryRoundToInt(double value, int& result)
{
  if (!std::isfinite(value))
    return false;
  const double rounded = std::nearbyint(value);
  // Tested before the cast, since converting an out-of-range double to int is undefined. With the
  // default rounding mode 2147483647.4 still fits, while 2147483647.5 rounds to 2147483648 and is
  // refused.
  if (rounded < double(std::numeric_limits<int>::min()) || rounded > double(std::numeric_limits<int>::max()))
    return false;
  result = int(rounded);
  return true;
}

// --- Characters and captions ----------------------------------------------------------

QString RemoveChar(const QString& text, QChar ch)
{
  QString result = text;
  result.remove(ch);
  return result;
}

QString RemoveBlanks(const QString& text)
{
  return RemoveChar(text, u' ');
}

void ReplaceChar(QString& text, QChar oldCh, QChar newCh)
{
  text.replace(oldCh, newCh);
}

QString MakeHelpKeyword(const QString& text)
{
  QString result = RemoveBlanks(text);
  ReplaceChar(result, u'-', u'.');
  ReplaceChar(result, u'/', u'.');
  return result;
}

// In Qt captions a single '&' marks the shortcut letter and "&&" shows one ampersand, so "A & B"
// must become "A && B" to read as typed.
QString DoubleAmpersands(const QString& text)
{
  QString result = text;
  result.replace(QStringLiteral("&"), QStringLiteral("&&"));
  return result;
}

TColor GetDefaultColor(int index)
{
  static constexpr TColor Palette[16] = {
    0x74B67D, 0x94FFF5, 0x5AD7DA, 0xA6FFA4, 0x8AC5FF, 0xB9B7FF, 0x8D8DEA, 0x8C8C8C,
    0xACACAC, 0x97C4BC, 0x69A599, 0x5984DD, 0x6DADED, 0xD2FD7B, 0x91A500, 0x5FAFAF};
  const int slot = index % 16; // negative for a negative index that is no multiple of 16
  // Index 17 wraps to slot 1 and -16 to slot 0, but -1 stays -1 and must not reach the array.
  if (slot < 0)
    return ColorNone;
  return Palette[slot];
}

void SplitAtBlanks(const QString& text, QStringList& list)
{
  list.clear();
  // Trimming before each search keeps rest from starting with a blank, so a run of blanks yields
  // no empty entry. A tab between two letters does not split.
  QString rest = TrimText(text);
  qsizetype blank;
  while ((blank = rest.indexOf(u' ')) >= 0)
  {
    list.append(rest.left(blank));
    rest = TrimText(rest.mid(blank + 1));
  }
  if (!rest.isEmpty())
    list.append(rest);
}

void SplitFirstField(const QString& separator, QString& text, QString& first)
{
  // text is both input and remainder: "&A;B;C" with ";" gives first "A" and leaves "B;C". Without
  // a separator first takes everything and text ends up empty.
  text = RemoveChar(TrimText(text), u'&');
  const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
  if (at < 0)
  {
    first = text;
    text.clear();
    return;
  }
  first = text.left(at);
  text = text.mid(at + 1);
}

int CountParts(const QString& separator, const QString& text)
{
  if (separator.isEmpty())
    return 1;
  // One more than the separators found: "a;;b" with ";" counts 3, the empty middle part included,
  // and an empty text counts 1.
  int count = 1;
  qsizetype from = 0;
  qsizetype at;
  while ((at = text.indexOf(separator, from)) >= 0)
  {
    ++count;
    from = at + 1;
  }
  return count;
}

QString GetWindowsErrorText(int code)
{
  QString text = QStringLiteral("An unknown error has occurred (error: %1).").arg(code);
  if (code > 0)
  {
    char buffer[512];
    // GNU strerror_r returns the text, which need not live in the buffer.
    const char* message = strerror_r(code, buffer, sizeof buffer);
    // Codes the platform cannot name keep the text above, which carries the number.
    if (message && *message && std::strncmp(message, "Unknown error", 13) != 0)
      text = QString::fromLocal8Bit(message);
  }
  return text;
}

// --- Name suffix -----------------------------------------------------------------------

void FindNameSuffix(const QString& name, int& parenPos, int& len)
{
  parenPos = -1;
  len = int(name.size());
  if (len == 0 || name.at(len - 1) != u')')
    return;
  int i = len - 2; // 0-based index of the character before ')'
  int digits = 0;
  while (i >= 0 && name.at(i) >= u'0' && name.at(i) <= u'9')
  {
    --i;
    ++digits;
  }
  // The blank before the parenthesis is part of the suffix, and i <= 0 leaves no room for it.
  // "Pump(2)" and "Pump ()" therefore have none.
  if (digits == 0 || i <= 0 || name.at(i) != u'(' || name.at(i - 1) != u' ')
    return;
  // A number that does not fit 32 bits is no suffix, so odd names never raise.
  int number = 0;
  if (!TryStrToInt(name.mid(i + 1, digits), number))
    return;
  // The 1-based place of the parenthesis is also the 0-based index of the first digit: "Pump (12)"
  // gives 6 with len 9.
  parenPos = i + 1;
}

int GetNameSuffixNumber(const QString& name)
{
  int parenPos = -1;
  int len = 0;
  FindNameSuffix(name, parenPos, len);
  if (parenPos < 0)
    return 0;
  // For "Pump (12)" this takes 9 - 6 - 1 = 2 characters from index 6. The digits already passed
  // TryStrToInt, so the conversion does not raise.
  return StrToIntStrict(name.mid(parenPos, len - parenPos - 1));
}

QString RemoveNameSuffix(const QString& name)
{
  int parenPos = -1;
  int len = 0;
  FindNameSuffix(name, parenPos, len);
  if (parenPos < 0)
    return name;
  // Two less than the 1-based position drops the blank as well: 6 - 2 = 4 characters keep "Pump".
  return name.left(parenPos - 2);
}

// --- Version texts -----------------------------------------------------------------------

int TakeVersionPart(QString& text)
{
  const qsizetype dot = text.indexOf(u'.');
  // An empty part ends the parse: text is not shortened, so later calls return -1 too. "3..1"
  // yields major 3 and nothing after it.
  if (dot <= 0)
    return -1;
  const int part = StrToIntStrict(text.left(dot));
  text.remove(0, dot + 1);
  return part;
}

void ParseVersionText(const QString& text, int& major, int& minor, int& release, int& build)
{
  // The added dot closes the last part, so "3.2" is read as "3." and "2."; parts after the fourth
  // stay unread.
  QString rest = text + u'.';
  major = TakeVersionPart(rest);
  minor = TakeVersionPart(rest);
  release = TakeVersionPart(rest);
  build = TakeVersionPart(rest);
}

TKVersionParts ParseVersionText(const QString& text)
{
  TKVersionParts parts;
  ParseVersionText(text, parts.Major, parts.Minor, parts.Release, parts.Build);
  return parts;
}

// A release or build absent from b ends the comparison: with a "3.2.7" and b "3.2" the result is
// orEqual. A part absent only from a counts as -1 and hence lower, so "3.2" is below "3.2.1".
bool IsVersionLowerEx(const QString& a, const QString& b, bool orEqual)
{
  const TKVersionParts va = ParseVersionText(a);
  const TKVersionParts vb = ParseVersionText(b);
  if (va.Major == -1 || vb.Major == -1)
    return false;
  if (va.Major != vb.Major)
    return va.Major < vb.Major;
  if (vb.Minor == -1)
    return false;
  if (va.Minor != vb.Minor)
    return va.Minor < vb.Minor;
  if (vb.Release == -1)
    return orEqual;
  if (va.Release != vb.Release)
    return va.Release < vb.Release;
  if (vb.Build == -1)
    return orEqual;
  return orEqual ? va.Build <= vb.Build : va.Build < vb.Build;
}

bool IsVersionLower(const QString& a, const QString& b)
{
  return IsVersionLowerEx(a, b, false);
}

QString GetMajorMinorText(const QString& text)
{
  const TKVersionParts v = ParseVersionText(text);
  if (v.Minor < 0)
    return QString::number(v.Major);
  return QStringLiteral("%1.%2").arg(v.Major).arg(v.Minor);
}

bool IsKnownGreater(int a, int b)
{
  // -1 marks a missing part and makes both this and IsKnownLess false, so one being false does not
  // imply the other.
  return a != -1 && b != -1 && a > b;
}

bool IsKnownLess(int a, int b)
{
  return a != -1 && b != -1 && a < b;
}
