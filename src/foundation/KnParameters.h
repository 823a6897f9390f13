#pragma once
// The parameter catalogue: for each named parameter the minimum, maximum and default as
// texts, a format string (kind, width, decimals) and five-language captions, units and
// descriptions or language-repository keys. Descendants fill one catalogue at start-up;
// everything that shows, validates, formats, reads or writes a value by name asks it.

#include "KnErrors.h"
#include "KnStrings.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class TKTextWriter;

// Lookups, format strings and conversions.
LITHOVA_DECLARE_ERROR(EParameterError, EKError);
// Range and precision checks.
LITHOVA_DECLARE_ERROR(EParameters, EKError);

// Kinds, from the format string's letter.
inline constexpr int ParameterKindInteger = 0;  // d
inline constexpr int ParameterKindFixed = 1;    // f
inline constexpr int ParameterKindExponent = 2; // e
inline constexpr int ParameterKindGeneral = 3;  // g
inline constexpr int ParameterKindBoolean = 4;  // b ("1"/"0")
inline constexpr int ParameterKindString = 5;   // s
inline constexpr int ParameterKindSet = 6;      // t (one of the coded choices)

// One choice of a set parameter: the value stored for it and its five-language texts.
struct TParameterSetInfoTypeItem
{
  int Code = 0;
  TSL Captions{};
};
// The choices of a set parameter, in display order.
using TParameterSetInfoType = std::vector<TParameterSetInfoTypeItem>;
// The info text of a string parameter.
using TParameterStringInfoType = QString;

// What a parameter's info points at: a set info for kind "t", a string info for kind "s",
// nothing otherwise. The records are owned by whoever fills the catalogue and must outlive it.
class TParameterInfoPointer
{
public:
  TParameterInfoPointer() = default;
  TParameterInfoPointer(std::nullptr_t) {}
  TParameterInfoPointer(const TParameterSetInfoType* Info) : FSetInfo(Info) {}
  TParameterInfoPointer(const TParameterStringInfoType* Info) : FStringInfo(Info) {}

  const TParameterSetInfoType* SetInfo() const { return FSetInfo; }
  const TParameterStringInfoType* StringInfo() const { return FStringInfo; }
  bool IsNull() const { return !FSetInfo && !FStringInfo; }
  explicit operator bool() const { return !IsNull(); }

private:
  const TParameterSetInfoType* FSetInfo = nullptr;
  const TParameterStringInfoType* FStringInfo = nullptr;
};

struct TParameterData
{
  QString Name;          // unique in the catalogue (case-sensitive)
  QString Minimum;       // '.' decimals; empty without a range
  QString Maximum;
  QString Default;       // '.' decimals; "1"/"0" for booleans; the code for sets
  QString FormatString;  // kind, width and decimals
  bool TextsSet = false; // captions, texts or keys were given
  TSL Captions{};        // '@' marks a line break, '&' an accelerator
  TSL Units{};
  TSL Descriptions{};
  QString CaptionKey;    // language-repository keys; when set they win over the rows
  QString UnitKey;
  QString DescriptionKey;
  uint8_t Flag = 0;      // free for the owner
  TParameterInfoPointer InfoPointer;
};

// Measures the width of a text as it would be painted (a font metric), for multi-line
// captions; keeps the catalogue free of painting classes.
using TKTextWidthFunction = std::function<int(const QString&)>;

class TKParameters
{
public:
  TKParameters();
  virtual ~TKParameters();

  TKParameters(const TKParameters&) = delete;
  TKParameters& operator=(const TKParameters&) = delete;

  // Every operation that takes a Name raises EParameterError
  // "Parameter name 'Name' not found" when the name is absent.
  virtual QString GetMinText(const QString& Name) const;
  virtual QString GetMaxText(const QString& Name) const;
  // "N??Name??" without texts; the repository text of CaptionKey when set; else the row.
  virtual QString GetCaption(const QString& Name, int Language) const;
  // Kind f runs CheckRange, kind t CheckSetInfo; other kinds are not validated.
  virtual void Validate(const QString& Name) const;
  // Default inside minimum and maximum, and the precision of all three (EParameters).
  virtual void CheckRange(const QString& Name) const;
  // Nothing here; descendants require an info record.
  virtual void CheckSetInfo(const QString& Name) const;
  // Empties the catalogue; AmpersandKept := True.
  virtual void Clear();
  virtual int GetMinInt(const QString& Name) const;
  virtual int GetMaxInt(const QString& Name) const;
  virtual double GetMinFloat(const QString& Name) const;
  virtual double GetMaxFloat(const QString& Name) const;
  virtual int GetDefaultInt(const QString& Name) const;
  virtual double GetDefaultFloat(const QString& Name) const;
  virtual QString GetDefaultText(const QString& Name) const;
  virtual bool GetDefaultBool(const QString& Name) const;
  virtual int GetWidth(const QString& Name) const;
  // Kind f: width + decimals + 1; kind e: width + decimals + 3; other kinds: width.
  virtual int GetDisplayWidth(const QString& Name) const;
  virtual int GetDecimals(const QString& Name) const;
  virtual QString GetFormatString(const QString& Name) const;
  // The value by the parameter's kind with the current decimal separator ("NAN" for kinds
  // b, s and t).
  virtual QString FormatValue(const QString& Name, double X) const;
  // The same with '.' as decimal separator (files).
  virtual QString FormatValueDot(const QString& Name, double X) const;
  // X in the form of a parameter of Kind, Width and Decimals (what FormatValue writes), for
  // callers that parsed the format string once.
  static QString FormatValueOfKind(int Kind, int Width, int Decimals, double X, QChar DecimalSeparator);
  // The caption without '@' (and without '&' when AmpersandKept is False).
  virtual QString GetCaptionPlain(const QString& Name, int Language) const;
  virtual QString GetCaptionNoAmpersand(const QString& Name, int Language) const;
  // The description (repository text of DescriptionKey when set) without '@'.
  virtual QString GetDescription(const QString& Name, int Language) const;
  virtual TParameterInfoPointer GetInfoPointer(const QString& Name) const;
  virtual uint8_t GetFlag(const QString& Name) const;
  virtual void SetFlag(const QString& Name, uint8_t Value);
  // Name + "=" + the value by kind: kinds d, f, e, g FormatValueDot of Value as a number;
  // b "1"/"0"; s the text; t the value as an integer.
  virtual QString FormatNameValue(const QString& Name, const QVariant& Value) const;
  // Writes FormatNameValue as one line.
  virtual void WriteNameValue(TKTextWriter& F, const QString& Name, const QVariant& Value) const;

  // Index of the parameter named Name exactly, -1 when none; an empty Name raises
  // EParameterError "Empty search string".
  int IndexOf(const QString& Name) const;
  // Kind, width and decimals of a format string such as "12.2f", " 9 . 3 e", "12" or "b".
  // Raises EParameterError "Illegal character in FormatString", or for a width or decimals
  // above 255 "Range check error".
  static void ParseFormatString(const QString& FormatString, int& Kind, int& Width, int& Decimals);
  int GetKind(const QString& Name) const;

  // The full form of adding. Raises EParameterError for a blank name or a name already
  // present; then validates (a failed validation leaves the parameter in the catalogue).
  void AddParameter(const QString& Name, const QString& Min, const QString& Max,
                    const QString& Default, const QString& FormatString, uint8_t Flag,
                    TParameterInfoPointer InfoPointer);
  // Numeric parameters.
  void AddRange(const QString& Name, const QString& Min, const QString& Max,
                const QString& Default, const QString& FormatString);
  // Booleans and plain strings.
  void AddValue(const QString& Name, const QString& Default, const QString& FormatString);
  // Set and string parameters.
  void AddWithInfo(const QString& Name, const QString& Default, const QString& FormatString,
                   TParameterInfoPointer InfoPointer);

  void SetCaptions(const QString& Name, const TSL& Captions);
  void SetTexts(const QString& Name, const TSL& Captions, const TSL& Units, const TSL& Descriptions);
  void SetTextKeys(const QString& Name, const QString& CaptionKey, const QString& UnitKey,
                   const QString& DescriptionKey);

  QString ParameterCaption(const QString& Name, int Language) const;
  // "U??Name??" without texts; the repository text of UnitKey when set; else the row.
  QString GetUnit(const QString& Name, int Language) const;
  // "[" + unit + "]", or empty when the unit is blank.
  QString GetUnitInBrackets(const QString& Name, int Language) const;
  // The TextsSet flag of the record at Index (EParameterError outside 0..Count-1).
  bool TextsSet(int Index) const;

  // Name = the text before the first '=', Value = the text after it; without '=' an empty
  // Name and the whole line as Value.
  static void SplitNameValue(const QString& Line, QString& Name, QString& Value);
  // Cuts the first line (before the first '@', trimmed, without '&') off Caption.
  static void NextCaptionLine(QString& Caption, QString& Line);
  int GetCaptionLineCount(const QString& Name, int Language) const;
  // LineCount lines of the caption in the interface language, joined with CR; Width is the
  // widest line as measured by TextWidth.
  void GetMultiLineCaption(const QString& Name, int Language, int LineCount,
                           const TKTextWidthFunction& TextWidth, int& Width, QString& Text) const;
  // The same with a last line "[unit]".
  void GetMultiLineCaptionWithUnit(const QString& Name, int Language, int LineCount,
                                   const TKTextWidthFunction& TextWidth, int& Width,
                                   QString& Text) const;

  int Count() const { return int(FItems.size()); }
  int Capacity() const { return FCapacity; }
  // The record at Index, in the order of adding (EParameterError outside 0..Count-1).
  const TParameterData& Data(int Index) const;
  bool AmpersandKept() const { return FAmpersandKept; }
  void SetAmpersandKept(bool Value) { FAmpersandKept = Value; }

protected:
  // The record of Name; raises "Parameter name 'Name' not found".
  const TParameterData& Find(const QString& Name) const;
  TParameterData& Find(const QString& Name);

private:
  QString FormatValueWith(const QString& Name, double X, QChar DecimalSeparator) const;

  std::vector<TParameterData> FItems;
  // The position of each name: callers look names up by the hundred.
  QHash<QString, int> FIndexOfName;
  int FCapacity = 0;
  bool FAmpersandKept = true;
};

// A Minimum, Maximum or Default text as a number: leading blanks, optional sign, digits,
// optional '.' and fraction, optional exponent; '.' only; nothing may follow. Raises
// EParameterError "Invalid floating point value".
double ParameterTextToFloat(const QString& Text);
