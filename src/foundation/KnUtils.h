#pragma once
// Small text operations shared by the whole program: trimming and ASCII case rules,
// strict number conversion, caption helpers, the default colour palette, the " (n)"
// name suffix and version texts.

#include <QString>
#include <QStringList>
#include <cstdint>

// Colours are 0x00BBGGRR everywhere in the model, in files and in the database.
using TColor = uint32_t;
inline constexpr TColor ColorNone = 0x1FFFFFFF;

// --- Trimming and case (ASCII letters only, never the locale) -------------------------
// Trim removes every character <= 0x20 (blanks and control characters).
QString TrimText(const QString& text);
QString TrimLeftText(const QString& text);
QString TrimRightText(const QString& text);
QString UpperCaseAscii(const QString& text);
QString LowerCaseAscii(const QString& text);
bool SameTextAscii(const QString& a, const QString& b);
// <0, 0, >0 like strcmp after folding ASCII letters to upper case.
int CompareTextAscii(const QString& a, const QString& b);

// --- Strict conversions ----------------------------------------------------------------
// Decimal 32-bit integer: optional blanks before, optional sign, digits, nothing after.
bool TryStrToInt(const QString& text, int& value);
// Raises EConvertError "'<text>' is not a valid integer value".
int StrToIntStrict(const QString& text);
// Decimal number with the given separator: optional sign, digits, optional fraction,
// optional exponent. No blanks, "nan", "inf", hex or trailing text.
bool TryStrToFloat(const QString& text, double& value, QChar decimalSeparator);
// Raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloatStrict(const QString& text, QChar decimalSeparator);
// Round half to even; False when the value is not finite or does not fit 32 bits.
bool TryRoundToInt(double value, int& result);

// --- Characters and captions ----------------------------------------------------------
QString RemoveChar(const QString& text, QChar ch);
QString RemoveBlanks(const QString& text);
void ReplaceChar(QString& text, QChar oldCh, QChar newCh);
QString MakeHelpKeyword(const QString& text);
QString DoubleAmpersands(const QString& text);
TColor GetDefaultColor(int index);
void SplitAtBlanks(const QString& text, QStringList& list);
void SplitFirstField(const QString& separator, QString& text, QString& first);
int CountParts(const QString& separator, const QString& text);
QString GetWindowsErrorText(int code);

// --- Name suffix " (n)" -----------------------------------------------------------------
// ParenPos is 1-based, -1 when there is no suffix. A number that does not fit 32 bits
// is no suffix.
void FindNameSuffix(const QString& name, int& parenPos, int& len);
int GetNameSuffixNumber(const QString& name);
QString RemoveNameSuffix(const QString& name);

// --- Version texts ("major.minor.release.build", -1 for a missing part) -------------------
struct TKVersionParts
{
  int Major = -1;
  int Minor = -1;
  int Release = -1;
  int Build = -1;
};

// Raises EConvertError when a part is not an integer.
void ParseVersionText(const QString& text, int& major, int& minor, int& release, int& build);
TKVersionParts ParseVersionText(const QString& text);
int TakeVersionPart(QString& text);
bool IsVersionLowerEx(const QString& a, const QString& b, bool orEqual);
// True when B is newer than A.
bool IsVersionLower(const QString& a, const QString& b);
QString GetMajorMinorText(const QString& text);
bool IsKnownGreater(int a, int b);
bool IsKnownLess(int a, int b);
