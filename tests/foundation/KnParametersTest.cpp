/*
 * Checks a catalogue of named parameters that keeps limits, default and format as text. The format
 * string is parsed into kind, width and decimals, which then steer the range check, the formatting
 * of values and the display width. Captions, units and descriptions come from rows set directly
 * or, by key, from the global language repository. The user's decimal separator, the interface
 * language and that repository are shared state, so the tests set them through scope objects or
 * free them at the end.
 */
#include "KnTestUtils.h"
#include "KnErrors.h"
#include "KnFormatSettings.h"
#include "KnGlobalConstants.h"
#include "KnLanguageRepository.h"
#include "KnParameters.h"
#include "KnTextFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The name used by tests that need a single parameter; it also appears in the expected messages.
const QString P = QStringLiteral("P");

// One text per language, with Dutch first and French fourth. An '@' marks a place where a heading
// may be broken into lines.
inline constexpr TSL CaptionRow = {{"Gamma-@droog", "Gamma-@dry", "Gamma-@dry", "Gamma-@sec", "Gamma-@dry"}};
inline constexpr TSL UnitRow = {{"kN/m3", "kN/m3", "kN/m3", "kN/m3", "kN/m3"}};
// A blank text stands for a parameter without a unit; no brackets may be put round it.
inline constexpr TSL BlankUnitRow = {{" ", " ", " ", " ", " "}};
// The blank after '@' matters: dropping the mark from the French text leaves "Poids sec" as two
// words.
inline constexpr TSL DescriptionRow = {{"Droog@gewicht", "Dry@ weight", "Dry@ weight", "Poids@ sec", "Dry@ weight"}};
inline constexpr TSL AccelRow = {{"&Kleur@x", "&Colour@x", "&Colour@x", "&Couleur@x", "&Colour@x"}};

// A catalogue that, like the soil catalogue, requires an info record for set parameters.
class TStrictParameters : public TKParameters
{
public:
  // Runs the base check first, then refuses a parameter whose info pointer tests as false. The
  // check runs while a parameter is being added, when it is already in the catalogue, so
  // GetInfoPointer can find it by name.
  void CheckSetInfo(const QString& Name) const override
  {
    TKParameters::CheckSetInfo(Name);
    if (!GetInfoPointer(Name))
      throw EParameters(QStringLiteral("Parameter %1 of type set must have an infopointer").arg(Name));
  }
};

// Runs the action and hands back the message of an exception of type E or derived from it. No
// exception gives an empty string, which is how the range table expresses acceptance; an exception
// of another type escapes and fails the test.
template <class E>
QString MessageOf(const std::function<void()>& action)
{
  try
  {
    action();
  }
  catch (const E& e)
  {
    return e.Message();
  }
  return QString();
}
} // namespace

// Blanks are skipped, digits before the dot make the width, digits after it the decimals, and
// missing parts are 0. The kind letter must be lower case and come last: f is 1, e 2, g 3, b 4, s
// 5, t 6, and d or no letter is 0. A repeated dot is accepted, so "1..2g" gives 1 and 2.
TEST(KnParameters, ParseFormatString)
{
  const struct
  {
    const char* format;
    int kind;
    int width;
    int decimals;
  } valid[] = {{"12.2f", 1, 12, 2}, {" 9 . 3 e", 2, 9, 3}, {"12", 0, 12, 0}, {"b", 4, 0, 0},
               {"", 0, 0, 0},       {"   ", 0, 0, 0},    {"25s", 5, 25, 0}, {"t", 6, 0, 0},
               {"1..2g", 3, 1, 2},  {"3.g", 3, 3, 0},    {"255.255d", 0, 255, 255}, {"6.2e", 2, 6, 2}};
  for (const auto& c : valid)
  {
    // Preset to -1 so that an expected 0 proves the output was written.
    int kind = -1, width = -1, decimals = -1;
    TKParameters::ParseFormatString(QString::fromLatin1(c.format), kind, width, decimals);
    EXPECT_EQ(kind, c.kind) << c.format;
    EXPECT_EQ(width, c.width) << c.format;
    EXPECT_EQ(decimals, c.decimals) << c.format;
  }
  // Width and decimals must fit 0 to 255: "255.255d" passes above, "256f" and "1.256f" do not. A
  // run of digits too long for an int gets the same message instead of wrapping round. Even a dot
  // after the kind letter is illegal.
  const struct
  {
    const char* format;
    const char* message;
  } refused[] = {{"12f3", "Illegal character in FormatString"}, {"12.2F", "Illegal character in FormatString"},
                 {"x", "Illegal character in FormatString"},    {"f.", "Illegal character in FormatString"},
                 {"12.2ff", "Illegal character in FormatString"}, {"-3f", "Illegal character in FormatString"},
                 {"256f", "Range check error"},                  {"1.256f", "Range check error"},
                 {"99999999999999f", "Range check error"}};
  for (const auto& c : refused)
  {
    int kind = 0, width = 0, decimals = 0;
    EXPECT_EQ(MessageOf<EParameterError>([&] { TKParameters::ParseFormatString(QString::fromLatin1(c.format), kind, width, decimals); }),
              QString::fromLatin1(c.message))
      << c.format;
  }
}

// One step is a unit of the last decimal, 0.01 for "12.2f". The default may pass a bound by a
// thousandth of that, 0.00001, so with maximum 99.99 a default of 99.990001 is accepted and
// 99.99002 refused. The range is judged before the precision: 0.005 with minimum 0.01 is reported
// as out of range although it is also too fine.
TEST(KnParameters, CheckRangeMessages)
{
  const struct
  {
    const char* min;
    const char* max;
    const char* def;
    const char* format;
    const char* message; // empty: accepted
  } cases[] = {
    {"0.01", "100.00", "0.01", "12.2f", ""},
    {"0.01", "100.00", "0.005", "12.2f", "Default value of parameter P is out of range"},
    {"0.01", "100.00", "100.02", "12.2f", "Default value of parameter P is out of range"},
    {"0.001", "100.00", "0.01", "12.2f", "Precision of minimum value of parameter P is too high"},
    {"0", "100.001", "1", "12.2f", "Precision of maximum value of parameter P is too high"},
    {"0", "100", "0.005", "12.2f", "Precision of default value of parameter P is too high"},
    {"0", "100", "0.015", "12.2f", ""},       // only fractions below one unit are caught
    {"0", "99.99", "99.990001", "12.2f", ""}, // bounds widened by a thousandth of a step
    {"0", "99.99", "99.99002", "12.2f", "Default value of parameter P is out of range"},
    {"1.50", "2", "1.499995", "12.2f", ""},
    {"-5", "-1", "-2.5", "6.1f", ""},
    {"0", "1", "5", "6.2e", ""}, // kinds e, g and d are not range-validated
    {"0", "1", "5", "6.2g", ""},
    {"0", "1", "5", "6", ""},
  };
  for (const auto& c : cases)
  {
    // A new catalogue per row, since the same name cannot be added twice.
    TKParameters parameters;
    const QString message = MessageOf<EParameters>([&] {
      parameters.AddRange(P, QString::fromLatin1(c.min), QString::fromLatin1(c.max), QString::fromLatin1(c.def),
                          QString::fromLatin1(c.format));
    });
    EXPECT_EQ(message, QString::fromLatin1(c.message)) << c.min << " " << c.max << " " << c.def << " " << c.format;
    EXPECT_EQ(parameters.IndexOf(P), 0); // the parameter stays even when the check fails
  }
  TKParameters parameters;
  // A limit that is no number fails with EParameterError while its text is read, unlike the
  // EParameters messages of the table.
  EXPECT_EQ(MessageOf<EParameterError>([&] { parameters.AddRange(P, QStringLiteral("abc"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("12.2f")); }),
            QStringLiteral("Invalid floating point value"));
  try
  {
    parameters.CheckRange(P);
  }
  catch (const EKError& e)
  {
    EXPECT_EQ(e.ClassName(), QStringLiteral("EParameterError"));
  }
  try
  {
    TKParameters other;
    other.AddRange(P, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4.1f"));
  }
  catch (const EKError& e)
  {
    EXPECT_EQ(e.ClassName(), QStringLiteral("EParameters"));
  }
}

// Leading blanks, a sign and an exponent are accepted, and a dot may open or close the digits. A
// comma, trailing blanks, an exponent without digits, hexadecimal, "nan" and values beyond the
// double range such as 1e400 are refused, all with one message.
TEST(KnParameters, NumberTextsUseDotOnly)
{
  TKDecimalSeparatorGuard user(u','); // the user's separator plays no part
  const struct
  {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"1e8", true, 1e8},  {"1E10", true, 1e10}, {"  -0.5", true, -0.5}, {"+.5", true, 0.5},
               {"1.", true, 1.0},   {"0.0", true, 0.0},   {"2.5e-3", true, 0.0025}, {"", false, 0},
               {"-", false, 0},     {".", false, 0},      {"1.5x", false, 0},     {"1,5", false, 0},
               {"1e", false, 0},    {"1e+", false, 0},    {"1e400", false, 0},    {"1.5 ", false, 0},
               {"nan", false, 0},   {"0x10", false, 0}};
  for (const auto& c : cases)
  {
    const QString text = QString::fromLatin1(c.text);
    if (c.ok)
      EXPECT_DOUBLE_EQ(ParameterTextToFloat(text), c.value) << c.text;
    else
      EXPECT_EQ(MessageOf<EParameterError>([&] { ParameterTextToFloat(text); }),
                QStringLiteral("Invalid floating point value"))
        << c.text;
  }
}

TEST(KnParameters, LookupsAndAddRules)
{
  TKParameters parameters;
  EXPECT_EQ(parameters.Count(), 0);
  EXPECT_EQ(parameters.Capacity(), 10);
  EXPECT_TRUE(parameters.AmpersandKept());
  parameters.AddRange(QStringLiteral("SoilGamDry"), QStringLiteral("0.01"), QStringLiteral("100.00"),
                      QStringLiteral("0.01"), QStringLiteral("12.2f"));
  EXPECT_EQ(MessageOf<EParameterError>([&] { parameters.GetMinText(QStringLiteral("SoilGamWet")); }),
            QStringLiteral("Parameter name 'SoilGamWet' not found"));
  EXPECT_EQ(MessageOf<EParameterError>([&] { parameters.IndexOf(QString()); }), QStringLiteral("Empty search string"));
  EXPECT_EQ(MessageOf<EParameterError>([&] { parameters.AddValue(QStringLiteral("SoilGamDry"), QStringLiteral("1"), QStringLiteral("b")); }),
            QStringLiteral("Parameter already exists"));
  // A name of blanks alone is reported as not found, with the blanks quoted as given, while the
  // empty name has a message of its own.
  EXPECT_EQ(MessageOf<EParameterError>([&] { parameters.AddValue(QStringLiteral(" \t"), QStringLiteral("1"), QStringLiteral("b")); }),
            QStringLiteral("Parameter name ' \t' not found"));
  // Names are case-sensitive.
  parameters.AddValue(QStringLiteral("soilgamdry"), QStringLiteral("1"), QStringLiteral("b"));
  EXPECT_EQ(parameters.IndexOf(QStringLiteral("soilgamdry")), 1);
  EXPECT_EQ(parameters.Count(), 2);
  // Nine more after the first two make 11, one past the initial capacity of 10, so the room grows
  // to 20. The order of adding is kept: B0 lands at index 2 and B8 at 10.
  for (int i = 0; i < 9; ++i)
    parameters.AddValue(QStringLiteral("B%1").arg(i), QStringLiteral("0"), QStringLiteral("b"));
  EXPECT_EQ(parameters.Count(), 11);
  EXPECT_EQ(parameters.Capacity(), 20);
  EXPECT_EQ(parameters.Data(10).Name, QStringLiteral("B8"));
  EXPECT_THROW(parameters.Data(11), EParameterError);
  EXPECT_THROW(parameters.TextsSet(-1), EParameterError);
  // Switched off first, so that the check after Clear shows the flag being restored along with the
  // capacity.
  parameters.SetAmpersandKept(false);
  parameters.Clear();
  EXPECT_EQ(parameters.Count(), 0);
  EXPECT_EQ(parameters.Capacity(), 10);
  EXPECT_TRUE(parameters.AmpersandKept());
}

TEST(KnParameters, Accessors)
{
  TKParameters parameters;
  // The catalogue hands back the addresses of these two records, as the pointer comparisons below
  // show, so a record must live as long as it may be asked for.
  TParameterSetInfoType choices = {{1, {{"Geen", "None", "None", "Aucune", "None"}}}, {3, {{"Normaal", "Normal", "Normal", "Normale", "Normal"}}}};
  TParameterStringInfoType stringInfo = QStringLiteral("table name");
  parameters.AddRange(QStringLiteral("F"), QStringLiteral("0.01"), QStringLiteral("100.00"), QStringLiteral("17.50"), QStringLiteral("12.2f"));
  parameters.AddRange(QStringLiteral("E"), QStringLiteral("1e-12"), QStringLiteral("1"), QStringLiteral("1E-3"), QStringLiteral("9.3e"));
  parameters.AddRange(QStringLiteral("D"), QStringLiteral("-3"), QStringLiteral("250"), QStringLiteral("12"), QStringLiteral("12"));
  parameters.AddValue(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("b"));
  parameters.AddWithInfo(QStringLiteral("T"), QStringLiteral("2"), QStringLiteral("t"), &choices);
  parameters.AddWithInfo(QStringLiteral("S"), QString(), QStringLiteral("25s"), &stringInfo);
  parameters.AddParameter(QStringLiteral("H"), QString(), QString(), QStringLiteral("0"), QStringLiteral("b"), 1, nullptr);

  EXPECT_EQ(parameters.GetMinText(QStringLiteral("F")), QStringLiteral("0.01"));
  EXPECT_EQ(parameters.GetMaxText(QStringLiteral("F")), QStringLiteral("100.00"));
  EXPECT_DOUBLE_EQ(parameters.GetMinFloat(QStringLiteral("E")), 1e-12);
  EXPECT_DOUBLE_EQ(parameters.GetMaxFloat(QStringLiteral("F")), 100.0);
  EXPECT_DOUBLE_EQ(parameters.GetDefaultFloat(QStringLiteral("F")), 17.5);
  EXPECT_EQ(parameters.GetMinInt(QStringLiteral("D")), -3);
  EXPECT_EQ(parameters.GetMaxInt(QStringLiteral("D")), 250);
  EXPECT_EQ(parameters.GetDefaultInt(QStringLiteral("T")), 2);
  // The stored minimum "0.01" is not a whole number. The integer getter then throws EConvertError,
  // not the EParameterError used for an unknown name.
  EXPECT_THROW(parameters.GetMinInt(QStringLiteral("F")), EConvertError);
  EXPECT_TRUE(parameters.GetDefaultBool(QStringLiteral("B")));
  EXPECT_FALSE(parameters.GetDefaultBool(QStringLiteral("H")));
  EXPECT_EQ(parameters.GetDefaultText(QStringLiteral("S")), QString());
  EXPECT_EQ(parameters.GetFormatString(QStringLiteral("E")), QStringLiteral("9.3e"));
  // The display width is 15 for the f and e parameters, whatever their format says (12 and 9
  // here); the other rows show the width itself.
  const struct
  {
    const char* name;
    int kind;
    int width;
    int decimals;
    int displayWidth;
  } shapes[] = {{"F", 1, 12, 2, 15}, {"E", 2, 9, 3, 15}, {"D", 0, 12, 0, 12}, {"B", 4, 0, 0, 0},
                {"T", 6, 0, 0, 0},   {"S", 5, 25, 0, 25}};
  for (const auto& s : shapes)
  {
    const QString name = QString::fromLatin1(s.name);
    EXPECT_EQ(parameters.GetKind(name), s.kind) << s.name;
    EXPECT_EQ(parameters.GetWidth(name), s.width) << s.name;
    EXPECT_EQ(parameters.GetDecimals(name), s.decimals) << s.name;
    EXPECT_EQ(parameters.GetDisplayWidth(name), s.displayWidth) << s.name;
  }
  EXPECT_EQ(parameters.GetFlag(QStringLiteral("H")), 1);
  EXPECT_EQ(parameters.GetFlag(QStringLiteral("F")), 0);
  parameters.SetFlag(QStringLiteral("F"), 1);
  EXPECT_EQ(parameters.GetFlag(QStringLiteral("F")), 1);
  EXPECT_EQ(parameters.GetInfoPointer(QStringLiteral("T")).SetInfo(), &choices);
  EXPECT_EQ(parameters.GetInfoPointer(QStringLiteral("S")).StringInfo(), &stringInfo);
  EXPECT_FALSE(parameters.GetInfoPointer(QStringLiteral("F")));
  // The index counts positions, so 1 picks the second record, the one numbered 3.
  EXPECT_EQ(parameters.GetInfoPointer(QStringLiteral("T")).SetInfo()->at(1).Captions.Text(LanguageDutch),
            QStringLiteral("Normaal"));
}

TEST(KnParameters, SetParametersCanRequireAnInfoRecord)
{
  TStrictParameters parameters;
  TParameterSetInfoType choices = {{1, {{"a", "a", "a", "a", "a"}}}};
  parameters.AddWithInfo(QStringLiteral("WithInfo"), QStringLiteral("0"), QStringLiteral("t"), &choices);
  EXPECT_EQ(MessageOf<EParameters>([&] { parameters.AddWithInfo(QStringLiteral("Bare"), QStringLiteral("0"), QStringLiteral("t"), nullptr); }),
            QStringLiteral("Parameter Bare of type set must have an infopointer"));
  // Both are counted: a refused parameter stays in the catalogue, and a caller that catches the
  // error still finds it there.
  EXPECT_EQ(parameters.Count(), 2);
}

TEST(KnParameters, FormatValueByKind)
{
  const struct
  {
    const char* format;
    double value;
    char16_t separator;
    const char* expected;
    const char* expectedDot;
  } cases[] = {
    {"12.2f", 17.5, u'.', "17.50", "17.50"},
    {"12.2f", 17.5, u',', "17,50", "17.50"},
    {"12.2f", 0.125, u',', "0,13", "0.13"},
    {"12.2f", -0.001, u'.', "0.00", "0.00"},
    // Too wide for the width: the exponent form with its sign and digits.
    {"12.2f", 1e15, u'.', "1.00000000000E+15", "1.00000000000E+15"},
    {"5.2f", 123456.0, u',', "1,2346E+05", "1.2346E+05"},
    {"5.3f", -1e15, u'.', "-1.0000E+015", "-1.0000E+015"},
    {"12.2f", -1e-300, u'.', "0.00", "0.00"},
    {"6.2e", 0.001, u',', "1,00000E-03", "1.00000E-03"},
    {"6.2e", -123456789.0, u'.', "-1.23457E+08", "-1.23457E+08"},
    {"9.3e", 1e300, u'.', "1.00000000E+300", "1.00000000E+300"},
    {"12", 2.5, u'.', "2", "2"},
    {"12", 3.5, u'.', "4", "4"},
    {"d", -7.49, u'.', "-7", "-7"},
    {"15.2g", 1e20, u'.', "1E20", "1E20"},
    {"15.2g", 2.5, u',', "2,5", "2.5"},
    {"b", 1, u'.', "NAN", "NAN"},
    {"s", 1, u'.', "NAN", "NAN"},
    {"t", 1, u'.', "NAN", "NAN"},
  };
  for (const auto& c : cases)
  {
    TKParameters parameters;
    parameters.AddRange(P, QStringLiteral("-1e300"), QStringLiteral("1e300"), QStringLiteral("0"), QString::fromLatin1(c.format));
    TKDecimalSeparatorGuard user{QChar(c.separator)};
    EXPECT_EQ(parameters.FormatValue(P, c.value), QString::fromLatin1(c.expected)) << c.format << " " << c.value;
    EXPECT_EQ(parameters.FormatValueDot(P, c.value), QString::fromLatin1(c.expectedDot)) << c.format << " " << c.value;
  }
}

TEST(KnParameters, NameValueLines)
{
  TKParameters parameters;
  parameters.AddRange(QStringLiteral("SoilGamDry"), QStringLiteral("0.01"), QStringLiteral("100.00"), QStringLiteral("0.01"), QStringLiteral("12.2f"));
  parameters.AddRange(QStringLiteral("SoilPermeabKx"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0.001"), QStringLiteral("6.2e"));
  parameters.AddRange(QStringLiteral("SoilLam1"), QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("d"));
  parameters.AddValue(QStringLiteral("SoilSelected"), QStringLiteral("1"), QStringLiteral("b"));
  parameters.AddValue(QStringLiteral("SoilStressTableName"), QString(), QStringLiteral("25s"));
  parameters.AddWithInfo(QStringLiteral("SoilSoilType"), QStringLiteral("2"), QStringLiteral("t"), nullptr);
  // With a comma in force, the dots in the expected lines show that these lines do not follow the
  // user's setting.
  TKDecimalSeparatorGuard user(u',');
  // The kind decides how the variant is written: 2.5 for kind d becomes 2 by rounding half to
  // even, 2.6 for kind t becomes 3, and true becomes 1. A string goes through unchanged, an '='
  // included.
  const struct
  {
    const char* name;
    QVariant value;
    const char* expected;
  } cases[] = {
    {"SoilGamDry", 17.5, "SoilGamDry=17.50"},
    {"SoilGamDry", 0.01, "SoilGamDry=0.01"},
    {"SoilPermeabKx", 0.001, "SoilPermeabKx=1.00000E-03"},
    {"SoilLam1", 2.5, "SoilLam1=2"},
    {"SoilLam1", 4, "SoilLam1=4"},
    {"SoilSelected", true, "SoilSelected=1"},
    {"SoilSelected", false, "SoilSelected=0"},
    {"SoilStressTableName", QStringLiteral("Table = A"), "SoilStressTableName=Table = A"},
    {"SoilSoilType", 3, "SoilSoilType=3"},
    {"SoilSoilType", 2.6, "SoilSoilType=3"},
  };
  TKTextWriter writer;
  for (const auto& c : cases)
  {
    EXPECT_EQ(parameters.FormatNameValue(QString::fromLatin1(c.name), c.value), QString::fromLatin1(c.expected)) << c.name;
    parameters.WriteNameValue(writer, QString::fromLatin1(c.name), c.value);
  }
  EXPECT_EQ(writer.Lines().size(), qsizetype(std::size(cases)));
  EXPECT_EQ(writer.Lines().first(), QStringLiteral("SoilGamDry=17.50"));
  // Text that is no number, and NaN for a set parameter, throw instead of producing a line that
  // could not be read back as a value.
  EXPECT_THROW(parameters.FormatNameValue(QStringLiteral("SoilGamDry"), QStringLiteral("abc")), EParameterError);
  EXPECT_THROW(parameters.FormatNameValue(QStringLiteral("SoilSoilType"), std::nan("")), EParameterError);

  // The line is split at the first '=', so "a=b=c" gives the value "b=c" and a string value may
  // hold that sign. Without an '=' the whole line is the value and the name is empty, which the
  // caller cannot tell from a line such as "=x". Blanks are kept on both sides.
  const struct
  {
    const char* line;
    const char* name;
    const char* value;
  } splits[] = {{"a=b", "a", "b"}, {"a=b=c", "a", "b=c"}, {"abc", "", "abc"}, {"=x", "", "x"}, {" a =b", " a ", "b"}, {"a=", "a", ""}};
  for (const auto& s : splits)
  {
    QString name = QStringLiteral("old"), value = QStringLiteral("old");
    TKParameters::SplitNameValue(QString::fromLatin1(s.line), name, value);
    EXPECT_EQ(name, QString::fromLatin1(s.name)) << s.line;
    EXPECT_EQ(value, QString::fromLatin1(s.value)) << s.line;
  }
}

TEST(KnParameters, CaptionsUnitsAndDescriptions)
{
  TKParameters parameters;
  parameters.AddValue(QStringLiteral("Bare"), QStringLiteral("0"), QStringLiteral("b"));
  parameters.AddValue(QStringLiteral("G"), QStringLiteral("0"), QStringLiteral("b"));
  parameters.AddValue(QStringLiteral("Blank"), QStringLiteral("0"), QStringLiteral("b"));
  parameters.AddValue(QStringLiteral("Accel"), QStringLiteral("0"), QStringLiteral("b"));
  parameters.SetTexts(QStringLiteral("G"), CaptionRow, UnitRow, DescriptionRow);
  parameters.SetTexts(QStringLiteral("Blank"), CaptionRow, BlankUnitRow, DescriptionRow);
  parameters.SetCaptions(QStringLiteral("Accel"), AccelRow);

  EXPECT_FALSE(parameters.TextsSet(0));
  EXPECT_TRUE(parameters.TextsSet(1));
  // Without texts the caption and the unit become placeholders built from the name, but the
  // description stays empty.
  EXPECT_EQ(parameters.GetCaption(QStringLiteral("Bare"), LanguageEnglish), QStringLiteral("N??Bare??"));
  EXPECT_EQ(parameters.GetUnit(QStringLiteral("Bare"), LanguageEnglish), QStringLiteral("U??Bare??"));
  EXPECT_EQ(parameters.GetUnitInBrackets(QStringLiteral("Bare"), LanguageEnglish), QStringLiteral("[U??Bare??]"));
  EXPECT_EQ(parameters.GetDescription(QStringLiteral("Bare"), LanguageEnglish), QString());

  EXPECT_EQ(parameters.GetCaption(QStringLiteral("G"), LanguageEnglish), QStringLiteral("Gamma-@dry"));
  EXPECT_EQ(parameters.ParameterCaption(QStringLiteral("G"), LanguageDutch), QStringLiteral("Gamma-@droog"));
  EXPECT_EQ(parameters.GetCaptionPlain(QStringLiteral("G"), LanguageEnglish), QStringLiteral("Gamma-dry"));
  EXPECT_EQ(parameters.GetCaptionLineCount(QStringLiteral("G"), LanguageEnglish), 2);
  EXPECT_EQ(parameters.GetUnitInBrackets(QStringLiteral("G"), LanguageEnglish), QStringLiteral("[kN/m3]"));
  EXPECT_EQ(parameters.GetUnitInBrackets(QStringLiteral("Blank"), LanguageEnglish), QString());
  EXPECT_EQ(parameters.GetDescription(QStringLiteral("G"), LanguageFrench), QStringLiteral("Poids sec"));

  // GetCaptionPlain removes the '@' and follows the AmpersandKept switch for '&', while
  // GetCaptionNoAmpersand drops the '&' even with the switch on.
  EXPECT_EQ(parameters.GetCaptionPlain(QStringLiteral("Accel"), LanguageEnglish), QStringLiteral("&Colourx"));
  EXPECT_EQ(parameters.GetCaptionNoAmpersand(QStringLiteral("Accel"), LanguageEnglish), QStringLiteral("Colourx"));
  parameters.SetAmpersandKept(false);
  EXPECT_EQ(parameters.GetCaptionPlain(QStringLiteral("Accel"), LanguageEnglish), QStringLiteral("Colourx"));
  EXPECT_EQ(parameters.GetUnit(QStringLiteral("Accel"), LanguageEnglish), QString());
}

TEST(KnParameters, TextKeysReadTheLanguageRepository)
{
  // The repository is global and has to exist before a text key is looked up; freeing it at the
  // end keeps these entries out of later tests.
  CreateGlobalLanguageRepository();
  // An entry is a key line followed by its texts in language order, Dutch first and English
  // second. The '@' in "Elas@tic" is returned by GetCaption but dropped by GetDescription.
  GlobalLanguageRepository().Store() = QStringList({MakeLanguageKey(QStringLiteral("Elastic")), QStringLiteral("Elastisch"),
                                                    QStringLiteral("Elas@tic"), QStringLiteral("Elastisch"), QStringLiteral("Elastique"),
                                                    QStringLiteral("Elastic")});
  TKParameters parameters;
  parameters.AddValue(QStringLiteral("K"), QStringLiteral("0"), QStringLiteral("b"));
  parameters.AddValue(QStringLiteral("M"), QStringLiteral("0"), QStringLiteral("b"));
  parameters.SetTextKeys(QStringLiteral("K"), QStringLiteral("Elastic"), QStringLiteral("Elastic"), QStringLiteral("Elastic"));
  parameters.SetTextKeys(QStringLiteral("M"), QStringLiteral("Missing"), QStringLiteral("Missing"), QStringLiteral("Missing"));
  parameters.SetTexts(QStringLiteral("K"), CaptionRow, UnitRow, DescriptionRow); // keys still win
  EXPECT_EQ(parameters.GetCaption(QStringLiteral("K"), LanguageEnglish), QStringLiteral("Elas@tic"));
  EXPECT_EQ(parameters.GetUnit(QStringLiteral("K"), LanguageDutch), QStringLiteral("Elastisch"));
  EXPECT_EQ(parameters.GetDescription(QStringLiteral("K"), LanguageEnglish), QStringLiteral("Elastic"));
  // A key that is not in the store gives "---" instead of an error.
  EXPECT_EQ(parameters.GetCaption(QStringLiteral("M"), LanguageEnglish), QStringLiteral("---"));
  EXPECT_EQ(parameters.GetDescription(QStringLiteral("M"), LanguageFrench), QStringLiteral("---"));
  FreeGlobalLanguageRepository();
}

TEST(KnParameters, MultiLineCaptions)
{
  TKParameters parameters;
  parameters.AddValue(QStringLiteral("G"), QStringLiteral("0"), QStringLiteral("b"));
  parameters.SetTexts(QStringLiteral("G"), CaptionRow, UnitRow, DescriptionRow);
  // Ten units per character make the widths easy to check: "Gamma-" is 60 and "[kN/m3]" is 70. The
  // width returned is that of the widest line.
  const TKTextWidthFunction width = [](const QString& text) { return int(text.size()) * 10; };
  // The line count is forced: a caption with fewer lines is padded with empty ones, one with more
  // is cut, and 0 leaves it empty. The unit follows as one line more, so a count of 3 puts an
  // empty line between "dry" and the unit.
  const struct
  {
    int language;
    int lineCount;
    const char* text;
    int width;
    const char* textWithUnit;
    int widthWithUnit;
  } cases[] = {
    {LanguageEnglish, 2, "Gamma-\rdry", 60, "Gamma-\rdry\r[kN/m3]", 70},
    {LanguageEnglish, 1, "Gamma-", 60, "Gamma-\r[kN/m3]", 70},
    {LanguageEnglish, 3, "Gamma-\rdry\r", 60, "Gamma-\rdry\r\r[kN/m3]", 70},
    {LanguageEnglish, 0, "", 0, "\r[kN/m3]", 70},
    {LanguageDutch, 2, "Gamma-\rdroog", 60, "Gamma-\rdroog\r[kN/m3]", 70},
  };
  for (const auto& c : cases)
  {
    // The interface language of the row decides between "dry" and "droog", since both calls below
    // pass French.
    TKTestLanguageScope language(c.language);
    int w = -1;
    QString text;
    // The Language argument is not consulted: headings follow the interface language.
    parameters.GetMultiLineCaption(QStringLiteral("G"), LanguageFrench, c.lineCount, width, w, text);
    EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.lineCount;
    EXPECT_EQ(w, c.width) << c.lineCount;
    parameters.GetMultiLineCaptionWithUnit(QStringLiteral("G"), LanguageFrench, c.lineCount, width, w, text);
    EXPECT_EQ(text, QString::fromLatin1(c.textWithUnit)) << c.lineCount;
    EXPECT_EQ(w, c.widthWithUnit) << c.lineCount;
  }
  QString caption = QStringLiteral(" A&b@c@d");
  QString line;
  // Moves the text before the first '@' out of caption and into line, dropping the leading blank
  // and the '&'. The caption is shortened in place, so repeated calls walk through its lines.
  TKParameters::NextCaptionLine(caption, line);
  EXPECT_EQ(line, QStringLiteral("Ab"));
  EXPECT_EQ(caption, QStringLiteral("c@d"));
}
