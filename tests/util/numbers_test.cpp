/*
 * Pins down how doubles are rounded, written as text and read back. Rounding goes by the exact
 * binary value, money texts use a point for thousands and a comma for decimals, and the other
 * formats use a plain point. Parsing accepts either decimal mark, refuses overflow and turns
 * underflow into the nearest double.
 */
#include "util/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qorvel::util;

// 2.675 is stored slightly below its decimal text and so gives 2.67. 0.125 and 0.375 are exact
// ties and go to the even digit, 0.12 and 0.38.
TEST(RoundTo, NearestToExactBinaryValueTiesToEven) {
  struct Case { double v; int n; double want; };
  const Case cases[] = {
      {2.675, 2, 2.67},  {0.125, 2, 0.12},   {0.375, 2, 0.38}, {-2.5, 0, -2.0},
      {2.5, 0, 2.0},     {3.5, 0, 4.0},      {1.005, 2, 1.0},  {-0.0049, 2, 0.0},
      {1e20, 2, 1e20}, {0.1234565, 6, 0.123456},
  };
  for (const auto& c : cases) EXPECT_EQ(round_to(c.v, c.n), c.want) << c.v << " @" << c.n;
  // -0.0 compares equal to 0.0, so only the sign bit shows that no minus sign is left.
  EXPECT_FALSE(std::signbit(round_to(-0.001, 2)));
  EXPECT_TRUE(std::isnan(round_to(std::nan(""), 2)));
}

TEST(Formats, MoneyQuantityRate) {
  EXPECT_EQ(format_money(1240.5), "1.240,50");
  EXPECT_EQ(format_money(-5), "-5,00");
  EXPECT_EQ(format_money(0), "0,00");
  EXPECT_EQ(format_money(-0.001), "0,00");
  EXPECT_EQ(format_money(2500000.455), "2.500.000,46");
  // Rounding carries into a new digit, so the thousands point must be placed after rounding.
  EXPECT_EQ(format_money(999.999), "1.000,00");
  EXPECT_EQ(format_qty(1.5), "1.5");
  EXPECT_EQ(format_qty(2), "2");
  EXPECT_EQ(format_qty(0.125), "0.125");
  EXPECT_EQ(format_qty(3.0000000001), "3");
  EXPECT_EQ(format_qty(-1.25), "-1.25");
  EXPECT_EQ(format_rate(18), "18");
  EXPECT_EQ(format_rate(12.5), "12.5");
  EXPECT_EQ(format_rate(0.5), "0.5");
  EXPECT_EQ(float_text(0.1), "0.1");
  EXPECT_EQ(decimal_text(1e-6), "0.000001");
  EXPECT_EQ(decimal_text(1e15, 2), "1000000000000000");
}

TEST(ParseNumber, AcceptsCommaSignExponentRejectsOverflowAndNan) {
  EXPECT_EQ(parse_number(" 12,5 "), 12.5);
  EXPECT_EQ(parse_number("-3"), -3.0);
  EXPECT_EQ(parse_number("+4.25"), 4.25);
  EXPECT_EQ(parse_number("1e3"), 1000.0);
  // "1.234,50" has both marks and is refused, so text from format_money with a thousands point
  // does not read back.
  for (const char* bad : {"", "  ", "1.234,50", "abc", "1e999", "nan", "inf", "-inf", "+-1", "12x",
                          "1000000000000000000000000000000e300", "1e-400x"})
    EXPECT_FALSE(parse_number(bad).has_value()) << bad;
}

TEST(ParseNumber, UnderflowReadsAsTheNearestDouble) {
  struct Case {
    const char* text;
    double want;
  } cases[] = {
      {"1e-400", 0.0},          {"2e-324", 0.0},
      {"3e-324", 4.9406564584124654e-324},  // the smallest subnormal
      {"1e-310", 1e-310},       {"+0,001e-400", 0.0},
      {"0.00000000001e-310", 1e-321}, {"0.00000000001e-320", 0.0},
      {"123456789e-99999999999999999999", 0.0},
      {"\u20091e-400\u3000", 0.0},  // Unicode white space around it
  };
  for (const Case& c : cases) {
    std::optional<double> v = parse_number(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.want) << c.text;
  }
  std::optional<double> negative = parse_number("-1e-400");
  ASSERT_TRUE(negative.has_value());
  EXPECT_EQ(*negative, 0.0);
  // Underflow keeps the sign, which the comparison above cannot see.
  EXPECT_TRUE(std::signbit(*negative));
}

TEST(FloatText, ShortestPlainDecimalThatReadsBack) {
  struct Case {
    double v;
    const char* want;
  } cases[] = {
      {100000, "100000"}, {12.5, "12.5"}, {0.1, "0.1"}, {0.0001, "0.0001"}, {1e-7, "0.0000001"},
      {-2.75, "-2.75"},   {0, "0"},       {1e21, "1000000000000000000000"},
      {123456789012.25, "123456789012.25"},
  };
  for (const Case& c : cases) EXPECT_EQ(float_text(c.v), c.want) << c.want;
  // The extremes stay plain and read back exactly.
  for (double v : {1.7976931348623157e308, 4.9406564584124654e-324, 2.2250738585072014e-308, 1e300 / 3}) {
    std::string t = float_text(v);
    EXPECT_EQ(t.find_first_of("eE"), std::string::npos) << t;
    EXPECT_EQ(parse_number(t), v) << t;
  }
  EXPECT_EQ(fixed_text(2.675, 2), "2.67");
  // fixed_text keeps the trailing zero that float_text would leave out.
  EXPECT_EQ(fixed_text(12.5, 2), "12.50");
}
