// The largest amount of money and the largest counter the game keeps, and the arithmetic that
// stays within them, so that no income, price or saved counter can overflow.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The most money the wallet holds and the highest price: a thousand trillion. Income beyond it is
// dropped. It lies far above every price of the four economies (the last unlock costs 80 million),
// whole amounts below it stay exact in double precision (up to 2^53), it fits a single-precision
// float, and its money text stays short ("1000000B").
inline constexpr double kMoneyMax = 1e15;

// The largest saved counter (purchases, box capacity, box step): no play reaches it (a billion
// purchases of one kind, or a box of a billion products), and two of them add up within an int.
inline constexpr int kCountMax = 1'000'000'000;

// An amount within 0..kMoneyMax; an amount that is not a number is 0.
inline double CapMoney(double amount) { return std::isnan(amount) ? 0 : std::clamp(amount, 0.0, kMoneyMax); }

// amount + add within 0..kMoneyMax: income and price growth saturate at the maximum, and an add
// that is not a number (or infinities that cancel) changes nothing.
inline double AddMoney(double amount, double add) {
  const double sum = amount + add;
  return std::isnan(sum) ? CapMoney(amount) : CapMoney(sum);
}

// count + add within 0..kCountMax, without overflowing on the way.
inline int AddCount(int count, int add) {
  return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(count) + add, 0, kCountMax));
}
