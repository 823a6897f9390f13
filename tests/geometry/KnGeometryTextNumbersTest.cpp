/*
 * Pins the exact text of the number formatters, padding included: minimum widths, rounding, the
 * sign of zero and the scientific layout.
 */
#include "KnGeometryTextNumbers.h"

#include <gtest/gtest.h>

namespace
{
TEST(KnGeometryTextNumbers, FieldsAreRightAlignedAndWiderNumbersWrittenInFull)
{
  EXPECT_EQ(IntegerField(5, 4), "   5");
  EXPECT_EQ(IntegerField(-12345, 3), "-12345");
  EXPECT_EQ(FixedField(-1.5, 13, 3), "       -1.500");
  EXPECT_EQ(FixedField(2.0005, 8, 2), "    2.00");
  // The width is only a minimum: 14 characters come out for a width of 5.
  EXPECT_EQ(FixedField(123456789012.34, 5, 1), "123456789012.3");
}

TEST(KnGeometryTextNumbers, NoNegativeZero)
{
  // The sign has to go after rounding, since -0.0001 becomes zero only at three decimals.
  EXPECT_EQ(FixedField(-0.0001, 13, 3), "        0.000");
  EXPECT_EQ(FixedField(-0.0, 6, 1), "   0.0");
  EXPECT_EQ(ScientificField(-0.0), " 0.00000000000000E+0000");
}

TEST(KnGeometryTextNumbers, TheScientificFormHasTwentyThreeCharacters)
{
  EXPECT_EQ(ScientificField(1.0), " 1.00000000000000E+0000");
  EXPECT_EQ(ScientificField(-2.5), "-2.50000000000000E+0000");
  EXPECT_EQ(ScientificField(0.00001), " 1.00000000000000E-0005");
  EXPECT_EQ(ScientificField(-1.5e300), "-1.50000000000000E+0300");
  EXPECT_EQ(ScientificField(123.456).size(), 23);
}
} // namespace
