/*
 * Pins down how the numeric edit model takes typed text, fits its limits and shows its value, with
 * no widget involved. The larger checks are tables that build a fresh model for each row: it gets
 * a type, lengths and limits, then perhaps a text, and CheckRange settles what Value and Text give
 * back. Tests that read or show decimal fractions as text set the decimal separator first, so
 * their results do not hang on the machine's settings.
 */
#include "KnFormatSettings.h"
#include "KnNumEditModel.h"
#include "KnTestUtils.h"

#include <gtest/gtest.h>
#include <cfloat>

namespace
{
using V = TValueTypeSet;

// Hands the limits over as given; fitting them to the lengths waits for CheckRange, so a row can
// pass limits far wider than the field can show.
TKNumEditModel Model(V type, int maxLength, int maxDigit, double minValue, double maxValue)
{
  TKNumEditModel model;
  model.SetValueType(type);
  model.SetMaxLength(maxLength);
  model.SetMaxDigit(maxDigit);
  model.SetMinValue(minValue);
  model.SetMaxValue(maxValue);
  return model;
}
} // namespace

TEST(KnNumEditModel, StartsAsAnExponentFieldHoldingZero)
{
  TKNumEditModel model;
  EXPECT_EQ(model.ValueType(), V::AsExpo);
  EXPECT_EQ(model.MaxLength(), 12);
  EXPECT_EQ(model.MaxDigit(), 2);
  EXPECT_EQ(model.Text(), QStringLiteral("0"));
  EXPECT_EQ(model.Value(), 0.0);
  EXPECT_FALSE(model.LimitsAdjusted());
}

TEST(KnNumEditModel, LimitsAreFittedToThePrecisionOnce)
{
  // Limits too wide for the field are cut to the widest number it can show. Fixed with 12 and 2
  // gives ten digits, a point and two decimals, so the length grows to 13; the sign costs the
  // minimum one digit. An exponent field with two exponent digits ends at 1e99, and with none at
  // 1.
  struct Case
  {
    V type;
    int maxLength, maxDigit;
    double minIn, maxIn;
    double minOut, maxOut;
    int maxLengthOut;
  };
  const Case cases[] = {
    {V::AsFixed, 12, 2, -1e20, 1e20, -999999999.99, 9999999999.99, 13},
    {V::AsExpo, 12, 2, -1e300, 1e300, -1e99, 1e99, 12},
    {V::AsGeneral, 12, 0, -5, 5, -1, 1, 12},
    {V::AsInt, 4, 0, 1, 1e9, 1, 9999, 4},
    {V::AsInt, 1, 0, -50, 50, -9, 50, 2},
    {V::AsInt, 12, 0, -1e12, 1e12, -99999999, 999999999, 9},
    {V::AsExpo, 30, 2, -1, 1, -1, 1, 20},
    {V::AsFixed, 3, 5, 0, 1000, 0, 9.99, 4},
  };
  for (const Case& c : cases)
  {
    TKNumEditModel model = Model(c.type, c.maxLength, c.maxDigit, c.minIn, c.maxIn);
    model.CheckRange();
    EXPECT_DOUBLE_EQ(model.MinValue(), c.minOut) << int(c.type) << " " << c.maxLength;
    EXPECT_DOUBLE_EQ(model.MaxValue(), c.maxOut) << int(c.type) << " " << c.maxLength;
    EXPECT_EQ(model.MaxLength(), c.maxLengthOut) << int(c.type) << " " << c.maxLength;
    // A second check leaves the adjusted limits alone.
    model.CheckRange();
    // The length tells a second fit apart: it would start from 13 in the first row instead of 12.
    EXPECT_EQ(model.MaxLength(), c.maxLengthOut);
  }
}

TEST(KnNumEditModel, TextTests)
{
  const TKDecimalSeparatorGuard separator(u'.');
  struct Case
  {
    V type;
    const char* text;
    bool valid;
  };
  // Text is judged as typing in progress, so beginnings such as a lone sign, E or 1E+ pass. 1E1234
  // passes too, although a new model starts with MaxDigit 2.
  const Case cases[] = {
    {V::AsInt, "", true},
    {V::AsInt, "-", true},
    {V::AsInt, "+12", true},
    {V::AsInt, "2147483647", true},
    {V::AsInt, "2147483648", false},
    {V::AsInt, "99999999999999999999999999", false},
    {V::AsInt, "-99999999999", true}, // no lower bound while typing; the range check clamps
    {V::AsInt, "1-", false},
    {V::AsInt, "1.5", false},
    {V::AsInt, " 12 ", true},
    {V::AsFixed, "1.5", true},
    {V::AsFixed, "1.5.", false},
    {V::AsFixed, "1,5", false},
    {V::AsFixed, "-.5", true},
    {V::AsFixed, "1e5", false},
    {V::AsExpo, "1.5E-12", true},
    {V::AsExpo, "1.5e12", true},
    {V::AsExpo, "1.5E1.2", false},
    {V::AsGeneral, "E", true},
    {V::AsGeneral, "1E+", true},
    {V::AsGeneral, "1E1234", true},
    {V::AsGeneral, "1EE", false},
  };
  for (const Case& c : cases)
  {
    TKNumEditModel model;
    model.SetValueType(c.type);
    EXPECT_EQ(model.IsValidText(QLatin1String(c.text)), c.valid) << c.text;
  }
}

TEST(KnNumEditModel, RangeCheckClampsAndShowsTheValue)
{
  const TKDecimalSeparatorGuard separator(u'.');
  struct Case
  {
    V type;
    int maxLength, maxDigit;
    double minValue, maxValue;
    const char* text;
    bool inRange;
    double value;
    const char* shown;
  };
  // A lone sign and an unfinished 1E read as 0. The value keeps its typed precision while the
  // shown text is rounded: 3.14159 stays as it is and shows 3.14.
  const Case cases[] = {
    // Leaving 0 in an integer field from 1 to 9999 gives 1.
    {V::AsInt, 4, 0, 1, 9999, "0", false, 1, "1"},
    {V::AsInt, 4, 0, 1, 9999, "-", false, 1, "1"},
    {V::AsInt, 4, 0, 1, 9999, "17", true, 17, "17"},
    // A too-negative integer saturates and is clamped like any other value.
    {V::AsInt, 4, 0, -100, 100, "-99999999999", false, -100, "-100"},
    // A fixed field never holds more than its precision can show.
    {V::AsFixed, 12, 2, 0, 1e30, "123456789012", false, 9999999999.99, "9999999999.99"},
    {V::AsFixed, 12, 2, 0, 10, "3.14159", true, 3.14159, "3.14"},
    // Just outside a bound, but shown as the bound: in range.
    {V::AsFixed, 12, 2, 0, 10, "10.001", true, 10.001, "10.00"},
    // Float texts beyond the double range saturate, then clamp.
    {V::AsExpo, 12, 2, -1e50, 1e50, "1E400", false, 1e50, "1.00000000000E+50"},
    {V::AsExpo, 12, 2, -1e50, 1e50, "-1E400", false, -1e50, "-1.00000000000E+50"},
    {V::AsExpo, 12, 2, -1e50, 1e50, "1E-400", true, 0, "0.00000000000E+00"},
    {V::AsGeneral, 12, 2, -100, 100, "1E", true, 0, "0"},
  };
  for (const Case& c : cases)
  {
    TKNumEditModel model = Model(c.type, c.maxLength, c.maxDigit, c.minValue, c.maxValue);
    model.SetText(QLatin1String(c.text));
    // CheckRange comes before the two reads below because it writes the clamped value and its
    // formatted text back into the model.
    EXPECT_EQ(model.CheckRange(), c.inRange) << c.text;
    EXPECT_DOUBLE_EQ(model.Value(), c.value) << c.text;
    EXPECT_EQ(model.Text(), QLatin1String(c.shown)) << c.text;
  }
}

TEST(KnNumEditModel, ValidateTurnsAnEmptyTextIntoZeroUnlessItMeansSeveralValues)
{
  TKNumEditModel model = Model(V::AsInt, 4, 0, 0, 10);
  model.SetText(QString());
  EXPECT_TRUE(model.Validate());
  EXPECT_EQ(model.Text(), QStringLiteral("0"));

  // With a minimum of 5, a blank taken as 0 would end as 5; here the blank has to survive as the
  // sign for several values.
  TKNumEditModel several = Model(V::AsInt, 4, 0, 5, 10);
  several.SetMultipleValuesAllowed(true);
  several.SetText(QString());
  EXPECT_TRUE(several.Validate());
  EXPECT_TRUE(several.MultipleValues());
  EXPECT_TRUE(several.IsBlanked(true));
  EXPECT_FALSE(several.LimitsAdjusted()); // no range check
}

TEST(KnNumEditModel, FixedFieldsUseTheProgramsDecimalSeparator)
{
  const TKDecimalSeparatorGuard separator(u',');
  TKNumEditModel model = Model(V::AsFixed, 12, 2, 0, 100);
  // The point is refused once the comma is the separator; there is no fallback to the other sign.
  EXPECT_TRUE(model.IsValidText(QStringLiteral("2,5")));
  EXPECT_FALSE(model.IsValidText(QStringLiteral("2.5")));
  model.SetText(QStringLiteral("2,5"));
  EXPECT_DOUBLE_EQ(model.Value(), 2.5);
  EXPECT_TRUE(model.CheckRange());
  EXPECT_EQ(model.Text(), QStringLiteral("2,50"));
}

TEST(KnNumEditModel, BlankingAndParameterName)
{
  TKNumEditModel model;
  // The argument says whether the field is enabled: hiding works when it is false and has no
  // effect when it is true.
  EXPECT_FALSE(model.IsBlanked(false));
  model.SetHideValueWhenDisabled(true);
  EXPECT_TRUE(model.IsBlanked(false));
  EXPECT_FALSE(model.IsBlanked(true));

  // The name is cut before a NumEdit ending. Text after that ending, as in NumEdit1, or other
  // capitals, as in Numedit, give an empty name.
  EXPECT_EQ(TKNumEditModel::GetParameterName(QStringLiteral("TestPhiNumEdit")), QStringLiteral("TestPhi"));
  EXPECT_EQ(TKNumEditModel::GetParameterName(QStringLiteral("NumEdit1")), QString());
  EXPECT_EQ(TKNumEditModel::GetParameterName(QStringLiteral("PhiNumedit")), QString());
}
