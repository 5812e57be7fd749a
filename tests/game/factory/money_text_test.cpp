// The "0.#" text of whole amounts, which the money counter shows every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "game/factory/MoneyText.h"

namespace {

// Only the digit after the tenths decides the rounding, so a quarter added to a whole amount
// (a text of its own, with decimals) must read the same: whole and fractional amounts agree.
TEST(WholeAmountText, ReadsAsTheSameAmountWithAFractionBelowTheTens) {
  std::mt19937_64 rng(11);
  for (int shift : {2, 3, 6, 9, 12}) {
    for (int digits = 1; digits <= 15; ++digits) {
      uint64_t top = 1;
      for (int i = 0; i < digits; ++i) top *= 10;
      for (int k = 0; k < 200; ++k) {
        // Random amounts, and ones just below and at a carry (..949, ..950, ..999).
        uint64_t v = rng() % top;
        if (k % 4 == 1) v = v / 1000 * 1000 + 949;
        if (k % 4 == 2) v = v / 1000 * 1000 + 950;
        if (k % 4 == 3) v = top - 1;
        if (v >= top) continue;
        const double whole = static_cast<double>(v);
        EXPECT_EQ(OneDecimalText(whole, shift), OneDecimalText(whole + 0.25, shift)) << v << " shifted " << shift;
      }
    }
  }
}

TEST(WholeAmountText, CarriesAndDropsAZeroDecimal) {
  struct Case {
    double value;
    int shift;
    const char* text;
  };
  const Case cases[] = {
      {0, 3, "0"},    {949, 3, "0.9"},  {950, 3, "1"},           {999949, 3, "999.9"},          {999950, 3, "1000"},
      {1049, 3, "1"}, {1050, 3, "1.1"}, {123456789, 6, "123.5"}, {99999999999999, 9, "100000"}, {-1250, 3, "-1.3"},
      {-49, 3, "0"}};
  for (const Case& c : cases) EXPECT_EQ(OneDecimalText(c.value, c.shift), c.text) << c.value << " shifted " << c.shift;
}

}  // namespace
