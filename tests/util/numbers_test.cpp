#include "util/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qorvel::util;

TEST(RoundTo, NearestToExactBinaryValueTiesToEven) {
  struct Case { double v; int n; double want; };
  const Case cases[] = {
      {2.675, 2, 2.67},  {0.125, 2, 0.12},   {0.375, 2, 0.38}, {-2.5, 0, -2.0},
      {2.5, 0, 2.0},     {3.5, 0, 4.0},      {1.005, 2, 1.0},  {-0.0049, 2, 0.0},
      {1e20, 2, 1e20}, {0.1234565, 6, 0.123456},
  };
  for (const auto& c : cases) EXPECT_EQ(round_to(c.v, c.n), c.want) << c.v << " @" << c.n;
  EXPECT_FALSE(std::signbit(round_to(-0.001, 2)));
  EXPECT_TRUE(std::isnan(round_to(std::nan(""), 2)));
}

TEST(Formats, MoneyQuantityRate) {
  EXPECT_EQ(format_money(1240.5), "1.240,50");
  EXPECT_EQ(format_money(-5), "-5,00");
  EXPECT_EQ(format_money(0), "0,00");
  EXPECT_EQ(format_money(-0.001), "0,00");
  EXPECT_EQ(format_money(2500000.455), "2.500.000,46");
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
  for (const char* bad : {"", "  ", "1.234,50", "abc", "1e999", "nan", "inf", "-inf", "+-1", "12x"})
    EXPECT_FALSE(parse_number(bad).has_value()) << bad;
}
