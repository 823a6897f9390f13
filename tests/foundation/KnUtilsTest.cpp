/*
 * Pins down the exact rules of the text, number, colour, name suffix and version helpers. Most
 * tests run a table of inputs through one function and print the input when a row fails, so a new
 * edge case is usually one more row. Try functions report failure through their result, while the
 * strict ones raise EConvertError. In version numbers -1 stands for a part that is not there, and
 * the parsing and comparison tests both build on that.
 */
#include "KnErrors.h"
#include "KnUtils.h"
#include "KnWinUtils.h"

#include <gtest/gtest.h>

TEST(KnUtils, TrimRemovesControlCharactersAndBlanks)
{
  // The control character 01 goes along with the blanks around it, while the blank between a and b
  // stays.
  EXPECT_EQ(TrimText(QStringLiteral("\t \x01 a b \r\n")), QStringLiteral("a b"));
  EXPECT_EQ(TrimText(QString()), QString());
  EXPECT_EQ(TrimLeftText(QStringLiteral("  a ")), QStringLiteral("a "));
  EXPECT_EQ(TrimRightText(QStringLiteral("  a \t")), QStringLiteral("  a"));
  // A non-breaking space is text, not a blank.
  EXPECT_EQ(TrimText(QStringLiteral("\u00A0a")), QStringLiteral("\u00A0a"));
}

TEST(KnUtils, CaseRulesFoldAsciiLettersOnly)
{
  EXPECT_TRUE(SameTextAscii(QStringLiteral("Clay"), QStringLiteral("cLAY")));
  // Letters outside ASCII are compared as they are, so Ä and ä differ, and the case conversions
  // below leave them unchanged.
  EXPECT_FALSE(SameTextAscii(QStringLiteral("Ä"), QStringLiteral("ä")));
  EXPECT_EQ(UpperCaseAscii(QStringLiteral("soil ä")), QStringLiteral("SOIL ä"));
  EXPECT_EQ(LowerCaseAscii(QStringLiteral("SOIL Ä")), QStringLiteral("soil Ä"));
  EXPECT_LT(CompareTextAscii(QStringLiteral("apple"), QStringLiteral("Banana")), 0);
  // The texts agree without regard to case up to the end of the shorter one, so the longer one is
  // the greater.
  EXPECT_GT(CompareTextAscii(QStringLiteral("clay2"), QStringLiteral("CLAY")), 0);
}

TEST(KnUtils, StrictIntegerConversion)
{
  struct Case
  {
    const char* text;
    bool ok;
    int value;
  };
  // Leading blanks and one sign are accepted, trailing blanks and hexadecimal forms are not.
  // 2147483647 is the largest 32-bit value, and one more fails instead of wrapping to a negative
  // number.
  const Case cases[] = {{"12", true, 12},          {"  -7", true, -7},   {"+3", true, 3},
                        {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"", false, 0},
                        {"12 ", false, 0},         {"1.5", false, 0},    {"0x1F", false, 0},
                        {"$1F", false, 0},         {"-", false, 0},      {"+-1", false, 0}};
  for (const Case& c : cases)
  {
    int value = 0;
    EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), value), c.ok) << c.text;
    // The value is compared only after success. What a failed conversion leaves in the variable is
    // not part of this check.
    if (c.ok)
    {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  EXPECT_THROW(StrToIntStrict(QStringLiteral("x")), EConvertError);
  try
  {
    StrToIntStrict(QStringLiteral("x"));
  }
  catch (const EConvertError& e)
  {
    EXPECT_EQ(e.Message(), QStringLiteral("'x' is not a valid integer value"));
    EXPECT_EQ(e.ClassName(), QStringLiteral("EConvertError"));
  }
}

TEST(KnUtils, StrictFloatConversionUsesTheGivenSeparator)
{
  struct Case
  {
    const char* text;
    char separator;
    bool ok;
    double value;
  };
  // Unlike the integer conversion, this one refuses leading blanks too. The separator must match
  // exactly, so "1,5" fails when a point is given, and 1e999 fails because it is beyond the range
  // of a double.
  const Case cases[] = {{"1.5", '.', true, 1.5},    {"1,5", ',', true, 1.5},   {"1,5", '.', false, 0},
                        {"-2.5e3", '.', true, -2500}, {"+.5", '.', true, 0.5},  {"1E-2", '.', true, 0.01},
                        {"nan", '.', false, 0},      {"inf", '.', false, 0},    {"0x10", '.', false, 0},
                        {"1.5 ", '.', false, 0},     {" 1.5", '.', false, 0},   {"", '.', false, 0},
                        {"1e999", '.', false, 0},    {"e5", '.', false, 0},     {"+-1", '.', false, 0}};
  for (const Case& c : cases)
  {
    double value = 0;
    EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), value, QChar(c.separator)), c.ok) << c.text;
    if (c.ok)
    {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
}

TEST(KnUtils, RoundToIntChecksRangeFirst)
{
  int v = 0;
  EXPECT_TRUE(TryRoundToInt(2.5, v));
  EXPECT_EQ(v, 2); // half to even
  EXPECT_TRUE(TryRoundToInt(-3.5, v));
  // The tie between -3 and -4 goes to the even -4, just as 2.5 goes to 2.
  EXPECT_EQ(v, -4);
  // 3e9 lies above 2147483647, and converting such a value or NaN to int is undefined in C++. The
  // range test therefore has to come before the conversion.
  EXPECT_FALSE(TryRoundToInt(3e9, v));
  EXPECT_FALSE(TryRoundToInt(std::numeric_limits<double>::quiet_NaN(), v));
}

TEST(KnUtils, CaptionHelpers)
{
  // Blanks disappear, while the hyphen and the slash each turn into a dot.
  EXPECT_EQ(MakeHelpKeyword(QStringLiteral("Save as - copy/new")), QStringLiteral("Saveas.copy.new"));
  // Qt captions take a single ampersand as the mark of a shortcut key, so a literal one has to be
  // doubled.
  EXPECT_EQ(DoubleAmpersands(QStringLiteral("R&D")), QStringLiteral("R&&D"));
  EXPECT_EQ(RemoveChar(QStringLiteral("&File@x"), u'&'), QStringLiteral("File@x"));
  QString text = QStringLiteral("a-b-c");
  ReplaceChar(text, u'-', u'+');
  EXPECT_EQ(text, QStringLiteral("a+b+c"));

  QStringList words;
  SplitAtBlanks(QStringLiteral("  a   b "), words);
  EXPECT_EQ(words, QStringList({QStringLiteral("a"), QStringLiteral("b")}));

  QString rest = QStringLiteral(" &Gamma-@unsat ");
  QString first;
  // The second argument is both input and output: the first field is cut off and the remainder
  // stays in it. Blanks around the parts and the ampersand are removed, so " &Gamma-@unsat " gives
  // "Gamma-" and leaves "unsat".
  SplitFirstField(QStringLiteral("@"), rest, first);
  EXPECT_EQ(first, QStringLiteral("Gamma-"));
  EXPECT_EQ(rest, QStringLiteral("unsat"));
  // Without a separator the whole text is the field and the remainder becomes empty, which lets a
  // caller loop until nothing is left.
  SplitFirstField(QStringLiteral("@"), rest, first);
  EXPECT_EQ(first, QStringLiteral("unsat"));
  EXPECT_TRUE(rest.isEmpty());

  EXPECT_EQ(CountParts(QStringLiteral("@"), QStringLiteral("a@b@c")), 3);
  // An empty text still counts as one part, so the count is the number of separators plus one.
  EXPECT_EQ(CountParts(QStringLiteral("@"), QString()), 1);
}

TEST(KnUtils, DefaultColorPalette)
{
  EXPECT_EQ(GetDefaultColor(0), 0x74B67Du);
  EXPECT_EQ(GetDefaultColor(15), 0x5FAFAFu);
  // The colours repeat after 16 entries. Negative indexes do not count back from the end: -16
  // lands on entry 0 again, but -1 gives ColorNone and not entry 15.
  EXPECT_EQ(GetDefaultColor(16), GetDefaultColor(0));
  EXPECT_EQ(GetDefaultColor(-16), 0x74B67Du);
  EXPECT_EQ(GetDefaultColor(-1), ColorNone);
  EXPECT_EQ(GetDefaultColor(-17), 0x1FFFFFFFu);
}

TEST(KnUtils, WindowsErrorText)
{
  EXPECT_EQ(GetWindowsErrorText(-5), QStringLiteral("An unknown error has occurred (error: -5)."));
  EXPECT_FALSE(GetWindowsErrorText(2).isEmpty());
}

TEST(KnUtils, NameSuffixRules)
{
  struct Case
  {
    const char* name;
    int number;
    const char* withoutSuffix;
  };
  // A suffix is a blank and then a number in parentheses at the very end, with a name before it.
  // Only the last one counts, so "Clay (1) (2)" has number 2 and shortens to "Clay (1)". Anything
  // else gives 0 and the name unchanged.
  const Case cases[] = {{"Clay (12)", 12, "Clay"},
                        {"Clay(12)", 0, "Clay(12)"},
                        {"(12)", 0, "(12)"},
                        {"Clay ()", 0, "Clay ()"},
                        {"12)", 0, "12)"},
                        {"Clay (a1)", 0, "Clay (a1)"},
                        {"Clay (1) (2)", 2, "Clay (1)"},
                        {"", 0, ""},
                        // Too large for 32 bits: no suffix, and never an exception.
                        {"Clay (99999999999)", 0, "Clay (99999999999)"}};
  for (const Case& c : cases)
  {
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(GetNameSuffixNumber(name), c.number) << c.name;
    EXPECT_EQ(RemoveNameSuffix(name), QString::fromUtf8(c.withoutSuffix)) << c.name;
  }
  int parenPos = 0;
  int len = 0;
  FindNameSuffix(QStringLiteral("Clay (3)"), parenPos, len);
  // Positions count from 1: the parenthesis is the sixth character of "Clay (3)". The length is
  // that of the whole name, 8, not that of the suffix.
  EXPECT_EQ(parenPos, 6);
  EXPECT_EQ(len, 8);
}

TEST(KnUtils, ParseVersionText)
{
  struct Case
  {
    const char* text;
    int major, minor, release, build;
  };
  // Parsing stops at the first empty part, so the 3 in "1..3" is not read and three parts stay -1.
  // A fifth part is ignored.
  const Case cases[] = {{"21.1", 21, 1, -1, -1},     {"3.1.2.1002", 3, 1, 2, 1002}, {"", -1, -1, -1, -1},
                        {"7", 7, -1, -1, -1},        {"1..3", 1, -1, -1, -1},       {"1.2.3.4.5", 1, 2, 3, 4}};
  for (const Case& c : cases)
  {
    const TKVersionParts v = ParseVersionText(QString::fromUtf8(c.text));
    EXPECT_EQ(v.Major, c.major) << c.text;
    EXPECT_EQ(v.Minor, c.minor) << c.text;
    EXPECT_EQ(v.Release, c.release) << c.text;
    EXPECT_EQ(v.Build, c.build) << c.text;
  }
  EXPECT_THROW(ParseVersionText(QStringLiteral("1.x.3")), EConvertError);
  EXPECT_EQ(GetMajorMinorText(QStringLiteral("3.1.2.1002")), QStringLiteral("3.1"));
  EXPECT_EQ(GetMajorMinorText(QStringLiteral("7")), QStringLiteral("7"));
  // An empty text has no major number, and its -1 is written out as it stands.
  EXPECT_EQ(GetMajorMinorText(QString()), QStringLiteral("-1"));
}

TEST(KnUtils, VersionComparisons)
{
  struct Case
  {
    const char* a;
    const char* b;
    bool lower;
  };
  // Parts compare as numbers, so 1.2 is below 1.10. A missing part is -1 and thus below any given
  // one, which puts "3.1" under "3.1.2.1002". An empty text on either side is never lower.
  const Case cases[] = {{"1.0.0.0", "1.0.0.1", true}, {"1.0.0.1", "1.0.0.0", false}, {"1.0", "1.0", false},
                        {"3.1", "3.1.2.1002", true},  {"3.1.2.1002", "3.1", false},   {"", "1.0", false},
                        {"1.0", "", false},           {"2", "3.1", true},             {"3", "3.1", true},
                        {"3.1", "3", false},          {"1.0.5", "1.1", true},         {"1.2.0.0", "1.10", true}};
  for (const Case& c : cases)
    EXPECT_EQ(IsVersionLower(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.lower) << c.a << " < " << c.b;
  // The last argument lets equal versions count as lower too.
  EXPECT_TRUE(IsVersionLowerEx(QStringLiteral("1.0"), QStringLiteral("1.0"), true));
  EXPECT_TRUE(IsVersionLowerEx(QStringLiteral("1.0.0.3"), QStringLiteral("1.0.0.3"), true));
  EXPECT_FALSE(IsVersionLowerEx(QStringLiteral("1.0.0.4"), QStringLiteral("1.0.0.3"), true));

  EXPECT_EQ(CompareVersions(QStringLiteral("21.1"), QStringLiteral("21.1.0.5"), false), 0);
  EXPECT_EQ(CompareVersions(QStringLiteral("21.1"), QStringLiteral("21.1.0.5"), true), -1);
  // With true, release and build take part, and a missing release (-1) is less than 0, so 21.1 is
  // below 21.1.0.0. With false they are left out and the result is 0.
  EXPECT_EQ(CompareVersions(QStringLiteral("21.1"), QStringLiteral("21.1.0.0"), true), -1);
  // An empty version cannot be ordered and is reported as equal, so 0 does not prove that two
  // versions are the same.
  EXPECT_EQ(CompareVersions(QString(), QStringLiteral("1"), true), 0);
  EXPECT_EQ(CompareVersions(QStringLiteral("2.0"), QStringLiteral("1.9"), false), 1);

  EXPECT_TRUE(IsKnownGreater(2, 1));
  // The number -1 means unknown, and an unknown number is neither greater nor less than another.
  EXPECT_FALSE(IsKnownGreater(2, -1));
  EXPECT_TRUE(IsKnownLess(1, 2));
  EXPECT_FALSE(IsKnownLess(-1, 2));
}
