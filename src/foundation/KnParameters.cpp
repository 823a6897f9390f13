/*
 * Keeps a catalogue of named parameters as text records and turns those texts into numbers,
 * formatted values, captions and "name=value" lines on request. AddParameter appends a record to
 * the vector and stores its position in the hash; later calls reach the record through Find and
 * IndexOf. Kind, width and decimals are not stored but parsed from the format string when a method
 * needs them. Texts come in by a second call after adding, and until then captions and units show
 * a placeholder. EParameterError reports failed lookups and conversions, EParameters a failed
 * range check.
 */
#include "KnParameters.h"

#include "KnFormatSettings.h"
#include "KnGlobalConstants.h"
#include "KnLanguageRepository.h"
#include "KnNumUtils.h"
#include "KnTextFile.h"
#include "KnUtils.h"

#include <charconv>
#include <cmath>
#include <string>

namespace
{
constexpr int CapacityStep = 10;
constexpr int MaxFormatNumber = 255;

QString NotFoundMessage(const QString& name)
{
  return QStringLiteral("Parameter name '%1' not found").arg(name);
}

// Expects digits alone, which ParseFormatString has tested. The limit is checked after each digit,
// so value is at most 255 before the multiplication and cannot overflow however long the text:
// "300" goes 3, 30, 300 and throws.
int FormatNumber(const QString& digits)
{
  int value = 0;
  for (const QChar ch : digits)
  {
    value = value * 10 + (ch.unicode() - u'0');
    if (value > MaxFormatNumber)
      throw EParameterError(QStringLiteral("Range check error"));
  }
  return value;
}
} // namespace

// Checks the grammar by hand while copying the accepted characters, then leaves the conversion to
// std::from_chars, which does not depend on the locale. " -1.50e+2" is copied as "-1.50e+2" and
// gives -150. An empty text throws instead of counting as 0.
double ParameterTextToFloat(const QString& Text)
{
  const auto invalid = [] { return EParameterError(QStringLiteral("Invalid floating point value")); };
  qsizetype i = 0;
  const qsizetype n = Text.size();
  while (i < n && (Text[i] == u' ' || Text[i] == u'\t'))
    ++i;
  std::string number;
  if (i < n && (Text[i] == u'+' || Text[i] == u'-'))
  {
    // std::from_chars does not accept a leading plus sign, so '+' is skipped and "+5" is converted
    // as "5".
    if (Text[i] == u'-')
      number += '-';
    ++i;
  }
  const auto isDigit = [&Text](qsizetype at) { return Text[at] >= u'0' && Text[at] <= u'9'; };
  int mantissaDigits = 0;
  while (i < n && isDigit(i))
  {
    number += char(Text[i++].unicode());
    ++mantissaDigits;
  }
  if (i < n && Text[i] == u'.')
  {
    number += '.';
    ++i;
    while (i < n && isDigit(i))
    {
      number += char(Text[i++].unicode());
      ++mantissaDigits;
    }
  }
  // A digit on one side of the point is enough: ".5" and "5." pass, while "-" and "." end here.
  if (mantissaDigits == 0)
    throw invalid();
  if (i < n && (Text[i] == u'e' || Text[i] == u'E'))
  {
    number += 'e';
    ++i;
    if (i < n && (Text[i] == u'+' || Text[i] == u'-'))
      number += char(Text[i++].unicode());
    int exponentDigits = 0;
    while (i < n && isDigit(i))
    {
      number += char(Text[i++].unicode());
      ++exponentDigits;
    }
    if (exponentDigits == 0)
      throw invalid();
  }
  // Blanks are skipped in front but not behind, so "1.5 " throws, as does "1,5".
  if (i != n)
    throw invalid();
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // A text of correct form can still lie outside the range of a double: "1e999" gives an error
  // code here.
  if (result.ec != std::errc() || result.ptr != number.data() + number.size() || !std::isfinite(value))
    throw invalid();
  return value;
}

TKParameters::TKParameters()
{
  // A descendant's override of Clear cannot run while the base is being constructed, so
  // descendants must fill the catalogue in their own constructor or later.
  TKParameters::Clear();
}

TKParameters::~TKParameters() = default;

// An empty Name already throws in IndexOf, with another message. The reference points into the
// vector: do not keep it across AddParameter, which can move the records, or across Clear.
const TParameterData& TKParameters::Find(const QString& Name) const
{
  const int index = IndexOf(Name);
  if (index < 0)
    throw EParameterError(NotFoundMessage(Name));
  return FItems[size_t(index)];
}

TParameterData& TKParameters::Find(const QString& Name)
{
  return const_cast<TParameterData&>(std::as_const(*this).Find(Name));
}

const TParameterData& TKParameters::Data(int Index) const
{
  if (Index < 0 || Index >= Count())
    throw EParameterError(QStringLiteral("Parameter index out of range (%1)").arg(Index));
  return FItems[size_t(Index)];
}

QString TKParameters::GetMinText(const QString& Name) const
{
  return Find(Name).Minimum;
}

QString TKParameters::GetMaxText(const QString& Name) const
{
  return Find(Name).Maximum;
}

QString TKParameters::GetCaption(const QString& Name, int Language) const
{
  const TParameterData& data = Find(Name);
  if (!data.TextsSet)
    return QStringLiteral("N??%1??").arg(Name);
  if (!data.CaptionKey.isEmpty())
    return GlobalLanguageRepository().GetTextOfName(data.CaptionKey, Language);
  return data.Captions.Text(Language);
}

// GetKind parses the format string first, so a malformed one throws even for the kinds that have
// no further check.
void TKParameters::Validate(const QString& Name) const
{
  switch (GetKind(Name))
  {
  case ParameterKindFixed:
    CheckRange(Name);
    break;
  case ParameterKindSet:
    CheckSetInfo(Name);
    break;
  default:
    break;
  }
}

// The texts of both bounds and the default are converted first. A kind f parameter added through
// AddValue has empty bounds and so fails with EParameterError, not EParameters.
void TKParameters::CheckRange(const QString& Name) const
{
  const double minimum = GetMinFloat(Name);
  const double maximum = GetMaxFloat(Name);
  const double defaultValue = GetDefaultFloat(Name);
  const double step = std::pow(10.0, -GetDecimals(Name));
  // A thousandth of the last decimal absorbs binary rounding. With two decimals step is 0.01 and
  // tolerance 0.00001, so against a maximum of 10 a default of 10.000005 passes and 10.01 does
  // not.
  const double tolerance = step / 1000.0;
  if (minimum - tolerance > defaultValue || defaultValue > maximum + tolerance)
    throw EParameters(QStringLiteral("Default value of parameter %1 is out of range").arg(Name));
  const struct
  {
    double Value;
    const char* What;
  } checks[] = {{minimum, "minimum"}, {maximum, "maximum"}, {defaultValue, "default"}};
  for (const auto& check : checks)
  {
    // The fraction keeps the sign of the value, hence fabs below. With two decimals 3.005 leaves
    // about 0.005, less than 0.00999, and throws; 3.01 leaves slightly less than 0.01 in binary
    // and passes thanks to the tolerance.
    const double fraction = check.Value - std::trunc(check.Value);
    if (fraction != 0.0 && std::fabs(fraction) < step - tolerance)
      throw EParameters(QStringLiteral("Precision of %1 value of parameter %2 is too high")
                          .arg(QLatin1String(check.What), Name));
  }
}

void TKParameters::CheckSetInfo(const QString& Name) const
{
  (void)Name;
}

// Records and name positions must be emptied together, since a position left in the hash would
// point past the end of the vector.
void TKParameters::Clear()
{
  FItems.clear();
  FIndexOfName.clear();
  FCapacity = 0;
  FCapacity += CapacityStep;
  FItems.reserve(size_t(FCapacity));
  FAmpersandKept = true;
}

int TKParameters::GetMinInt(const QString& Name) const
{
  return StrToIntStrict(Find(Name).Minimum);
}

int TKParameters::GetMaxInt(const QString& Name) const
{
  return StrToIntStrict(Find(Name).Maximum);
}

double TKParameters::GetMinFloat(const QString& Name) const
{
  return ParameterTextToFloat(Find(Name).Minimum);
}

double TKParameters::GetMaxFloat(const QString& Name) const
{
  return ParameterTextToFloat(Find(Name).Maximum);
}

int TKParameters::GetDefaultInt(const QString& Name) const
{
  return StrToIntStrict(Find(Name).Default);
}

double TKParameters::GetDefaultFloat(const QString& Name) const
{
  return ParameterTextToFloat(Find(Name).Default);
}

QString TKParameters::GetDefaultText(const QString& Name) const
{
  return Find(Name).Default;
}

bool TKParameters::GetDefaultBool(const QString& Name) const
{
  return GetDefaultInt(Name) != 0;
}

int TKParameters::GetWidth(const QString& Name) const
{
  int kind = 0, width = 0, decimals = 0;
  ParseFormatString(Find(Name).FormatString, kind, width, decimals);
  return width;
}

// "12.2f" gives 12 + 2 + 1 = 15 and "9.3e" gives 9 + 3 + 3 = 15, while "9.3g" gives 9.
int TKParameters::GetDisplayWidth(const QString& Name) const
{
  int kind = 0, width = 0, decimals = 0;
  ParseFormatString(Find(Name).FormatString, kind, width, decimals);
  switch (kind)
  {
  case ParameterKindFixed:
    return width + decimals + 1;
  case ParameterKindExponent:
    return width + decimals + 3;
  default:
    return width;
  }
}

int TKParameters::GetDecimals(const QString& Name) const
{
  int kind = 0, width = 0, decimals = 0;
  ParseFormatString(Find(Name).FormatString, kind, width, decimals);
  return decimals;
}

QString TKParameters::GetFormatString(const QString& Name) const
{
  return Find(Name).FormatString;
}

QString TKParameters::FormatValueWith(const QString& Name, double X, QChar DecimalSeparator) const
{
  int kind = 0, width = 0, decimals = 0;
  ParseFormatString(Find(Name).FormatString, kind, width, decimals);
  return FormatValueOfKind(kind, width, decimals, X, DecimalSeparator);
}

QString TKParameters::FormatValueOfKind(int Kind, int Width, int Decimals, double X, QChar DecimalSeparator)
{
  switch (Kind)
  {
  case ParameterKindInteger:
    return FormatIntegerValue(X);
  case ParameterKindFixed:
    return FloatToStrF(TKFloatFormat::Fixed, Width, Decimals, X, DecimalSeparator);
  case ParameterKindExponent:
    return FloatToStrF(TKFloatFormat::Exponent, Width, Decimals, X, DecimalSeparator);
  case ParameterKindGeneral:
    return FloatToStrF(TKFloatFormat::General, Width, Decimals, X, DecimalSeparator);
  default:
    return QStringLiteral("NAN");
  }
}

QString TKParameters::FormatValue(const QString& Name, double X) const
{
  return FormatValueWith(Name, X, DecimalSeparator());
}

QString TKParameters::FormatValueDot(const QString& Name, double X) const
{
  return FormatValueWith(Name, X, u'.');
}

QString TKParameters::GetCaptionPlain(const QString& Name, int Language) const
{
  QString caption = RemoveChar(GetCaption(Name, Language), u'@');
  if (!FAmpersandKept)
    caption = RemoveChar(caption, u'&');
  return caption;
}

QString TKParameters::GetCaptionNoAmpersand(const QString& Name, int Language) const
{
  return RemoveChar(GetCaptionPlain(Name, Language), u'&');
}

// TextsSet is not consulted, so unlike GetCaption and GetUnit there is no placeholder for a
// parameter without texts.
QString TKParameters::GetDescription(const QString& Name, int Language) const
{
  const TParameterData& data = Find(Name);
  const QString text = data.DescriptionKey.isEmpty()
                         ? data.Descriptions.Text(Language)
                         : GlobalLanguageRepository().GetTextOfName(data.DescriptionKey, Language);
  return RemoveChar(text, u'@');
}

TParameterInfoPointer TKParameters::GetInfoPointer(const QString& Name) const
{
  return Find(Name).InfoPointer;
}

uint8_t TKParameters::GetFlag(const QString& Name) const
{
  return Find(Name).Flag;
}

void TKParameters::SetFlag(const QString& Name, uint8_t Value)
{
  Find(Name).Flag = Value;
}

// The kind of the parameter decides the form, not the type held in Value. SplitNameValue cuts at
// the first '=', so a Name containing '=' would not come back whole.
QString TKParameters::FormatNameValue(const QString& Name, const QVariant& Value) const
{
  const int kind = GetKind(Name);
  QString text;
  switch (kind)
  {
  case ParameterKindInteger:
  case ParameterKindFixed:
  case ParameterKindExponent:
  case ParameterKindGeneral:
  {
    bool ok = false;
    const double number = Value.toDouble(&ok);
    if (!ok)
      throw EParameterError(QStringLiteral("Value of parameter %1 is not a number").arg(Name));
    text = FormatValueDot(Name, number);
    break;
  }
  case ParameterKindBoolean:
    text = Value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    break;
  case ParameterKindSet:
  {
    int code = 0;
    bool ok = false;
    // Floating values go through TryRoundToInt, whose result becomes ok; other types use
    // QVariant::toInt, so the text "2" is written as 2 and "abc" throws.
    if (Value.typeId() == QMetaType::Double || Value.typeId() == QMetaType::Float)
      ok = TryRoundToInt(Value.toDouble(), code);
    else
      code = Value.toInt(&ok);
    if (!ok)
      throw EParameterError(QStringLiteral("Value of parameter %1 is not an integer").arg(Name));
    text = QString::number(code);
    break;
  }
  default:
    text = Value.toString();
    break;
  }
  return Name + u'=' + text;
}

void TKParameters::WriteNameValue(TKTextWriter& F, const QString& Name, const QVariant& Value) const
{
  F.WriteLine(FormatNameValue(Name, Value));
}

int TKParameters::IndexOf(const QString& Name) const
{
  if (Name.isEmpty())
    throw EParameterError(QStringLiteral("Empty search string"));
  return FIndexOfName.value(Name, -1);
}

// "12.2f" collects "012" and "02" and gives width 12, decimals 2 and kind f. An empty text leaves
// the three outputs at 0, which is kind d, and "12" is kind d with width 12. After an exception
// Kind may already have been set.
void TKParameters::ParseFormatString(const QString& FormatString, int& Kind, int& Width, int& Decimals)
{
  const QString text = TrimText(RemoveBlanks(FormatString));
  Kind = 0;
  Width = 0;
  Decimals = 0;
  if (text.isEmpty())
    return;
  // A letter's position here is its ParameterKind number, from 0 for 'd' to 6 for 't', so letters
  // and constants must change together. Capitals are not accepted.
  static const QString kindLetters = QStringLiteral("dfegbst");
  QString widthText = QStringLiteral("0");
  QString decimalsText = QStringLiteral("0");
  enum
  {
    BeforePoint,
    AfterPoint,
    LetterSeen
  } state = BeforePoint;
  for (const QChar ch : text)
  {
    // The kind letter must come last: in "2f3" the '3' finds LetterSeen and throws.
    if (state == LetterSeen)
      throw EParameterError(QStringLiteral("Illegal character in FormatString"));
    if (ch == u'.')
      state = AfterPoint;
    else if (kindLetters.contains(ch))
    {
      Kind = int(kindLetters.indexOf(ch));
      state = LetterSeen;
    }
    else if (ch >= u'0' && ch <= u'9')
      (state == BeforePoint ? widthText : decimalsText) += ch;
    else
      throw EParameterError(QStringLiteral("Illegal character in FormatString"));
  }
  Width = FormatNumber(widthText);
  Decimals = FormatNumber(decimalsText);
}

int TKParameters::GetKind(const QString& Name) const
{
  int kind = 0, width = 0, decimals = 0;
  ParseFormatString(Find(Name).FormatString, kind, width, decimals);
  return kind;
}

// The blank test precedes IndexOf, which has a different message for an empty name. The name is
// stored untrimmed, so a lookup must give the same blanks.
void TKParameters::AddParameter(const QString& Name, const QString& Min, const QString& Max,
                                const QString& Default, const QString& FormatString, uint8_t Flag,
                                TParameterInfoPointer InfoPointer)
{
  if (TrimText(Name).isEmpty())
    throw EParameterError(NotFoundMessage(Name));
  if (IndexOf(Name) >= 0)
    throw EParameterError(QStringLiteral("Parameter already exists"));
  // Capacity grows in steps of 10: with 10 records and capacity 10, the eleventh raises it to 20.
  while (FCapacity < Count() + 1)
    FCapacity += CapacityStep;
  FItems.reserve(size_t(FCapacity));
  TParameterData data;
  data.Name = Name;
  data.Minimum = Min;
  data.Maximum = Max;
  data.Default = Default;
  data.FormatString = FormatString;
  data.Flag = Flag;
  data.InfoPointer = InfoPointer;
  // Count() is the position the new record is about to get, so this must come before push_back.
  // Validate must come after both, because it finds the record by name.
  FIndexOfName.insert(Name, Count());
  FItems.push_back(std::move(data));
  Validate(Name);
}

void TKParameters::AddRange(const QString& Name, const QString& Min, const QString& Max,
                            const QString& Default, const QString& FormatString)
{
  AddParameter(Name, Min, Max, Default, FormatString, 0, nullptr);
}

void TKParameters::AddValue(const QString& Name, const QString& Default, const QString& FormatString)
{
  AddParameter(Name, QString(), QString(), Default, FormatString, 0, nullptr);
}

void TKParameters::AddWithInfo(const QString& Name, const QString& Default,
                               const QString& FormatString, TParameterInfoPointer InfoPointer)
{
  AddParameter(Name, QString(), QString(), Default, FormatString, 0, InfoPointer);
}

// Units, descriptions and keys stay as they were: a caption key set earlier still wins over these
// captions, and GetUnit now returns the unit row, even an empty one, instead of its placeholder.
void TKParameters::SetCaptions(const QString& Name, const TSL& Captions)
{
  TParameterData& data = Find(Name);
  data.Captions = Captions;
  data.TextsSet = true;
}

void TKParameters::SetTexts(const QString& Name, const TSL& Captions, const TSL& Units,
                            const TSL& Descriptions)
{
  TParameterData& data = Find(Name);
  data.Captions = Captions;
  data.Units = Units;
  data.Descriptions = Descriptions;
  data.TextsSet = true;
}

// The rows are kept, so an empty key falls back to the row of that text.
void TKParameters::SetTextKeys(const QString& Name, const QString& CaptionKey,
                               const QString& UnitKey, const QString& DescriptionKey)
{
  TParameterData& data = Find(Name);
  data.CaptionKey = CaptionKey;
  data.UnitKey = UnitKey;
  data.DescriptionKey = DescriptionKey;
  data.TextsSet = true;
}

QString TKParameters::ParameterCaption(const QString& Name, int Language) const
{
  return GetCaption(Name, Language);
}

QString TKParameters::GetUnit(const QString& Name, int Language) const
{
  const TParameterData& data = Find(Name);
  if (!data.TextsSet)
    return QStringLiteral("U??%1??").arg(Name);
  if (!data.UnitKey.isEmpty())
    return GlobalLanguageRepository().GetTextOfName(data.UnitKey, Language);
  return data.Units.Text(Language);
}

QString TKParameters::GetUnitInBrackets(const QString& Name, int Language) const
{
  const QString unit = GetUnit(Name, Language);
  if (TrimText(unit).isEmpty())
    return QString();
  return u'[' + unit + u']';
}

bool TKParameters::TextsSet(int Index) const
{
  return Data(Index).TextsSet;
}

// Nothing is trimmed, and later '=' signs stay in the value: "a = 1=2" gives "a " and " 1=2".
void TKParameters::SplitNameValue(const QString& Line, QString& Name, QString& Value)
{
  const qsizetype at = Line.indexOf(u'=');
  if (at < 0)
  {
    Name.clear();
    Value = Line;
    return;
  }
  Name = Line.left(at);
  Value = Line.mid(at + 1);
}

void TKParameters::NextCaptionLine(QString& Caption, QString& Line)
{
  SplitFirstField(QStringLiteral("@"), Caption, Line);
}

int TKParameters::GetCaptionLineCount(const QString& Name, int Language) const
{
  return CountParts(QStringLiteral("@"), ParameterCaption(Name, Language));
}

void TKParameters::GetMultiLineCaption(const QString& Name, int Language, int LineCount,
                                       const TKTextWidthFunction& TextWidth, int& Width,
                                       QString& Text) const
{
  (void)Language; // column headings follow the interface language
  QString caption = ParameterCaption(Name, InterfaceLanguage);
  Width = 0;
  QStringList lines;
  // The list gets LineCount entries whatever the caption holds, so headings made with the same
  // LineCount have equally many lines. Without a TextWidth function Width stays 0.
  for (int i = 0; i < LineCount; ++i)
  {
    QString line;
    NextCaptionLine(caption, line);
    lines.append(line);
    if (TextWidth)
      Width = std::max(Width, TextWidth(line));
  }
  Text = lines.join(u'\r');
}

void TKParameters::GetMultiLineCaptionWithUnit(const QString& Name, int Language, int LineCount,
                                               const TKTextWidthFunction& TextWidth, int& Width,
                                               QString& Text) const
{
  // Unlike GetUnitInBrackets, a blank unit still gives a bracketed line, which keeps the total at
  // LineCount + 1.
  const QString unit = u'[' + GetUnit(Name, InterfaceLanguage) + u']';
  // Must run before the unit is measured, because it sets Width and Text anew.
  GetMultiLineCaption(Name, Language, LineCount, TextWidth, Width, Text);
  Text += u'\r' + unit;
  if (TextWidth)
    Width = std::max(Width, TextWidth(unit));
}
