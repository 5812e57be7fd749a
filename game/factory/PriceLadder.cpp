/*
 * Computes a floor's worker, merge and stand prices by stepping from a base price, and works
 * backwards from a price to the number of paid purchases. The Next methods hold the growth rules,
 * and the After and PaidFor methods both go through them, so the two directions agree. Both must
 * feed the same counter values: the worker step takes the counter after a purchase, the merge step
 * the counter before it. No state changes here; the fields must be set before the first call.
 */
#include "game/factory/PriceLadder.h"

#include <algorithm>
#include <cmath>

#include "game/line/Limits.h"

namespace {
constexpr double kStandPriceAddend = 3500;  // first factory: next stand = 2 x price + this

// Climbs a ladder from its first price until it reaches price (prices only grow) or most steps.
template <class Step>
std::optional<int> StepsTo(double price, double first, int most, Step step) {
  double p = first;
  for (int k = 0; k <= most; ++k) {
    // The match comes before the growth test, so a flat ladder still recognises its first price
    // with 0 steps.
    if (SamePrice(p, price)) return k;
    const double next = step(p, k);
    if (!(next > p) || p > price) return std::nullopt;  // flat, or already past it
    p = next;
  }
  return std::nullopt;
}
}  // namespace

// The tolerance is relative with a floor of 1: near 1,000,000 a gap of 0.001 still passes, below 1
// the limit stays 1e-9.
bool SamePrice(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

double PriceLadder::NextOp(double price, int n) const {
  if (!firstFactoryRules) return AddMoney(price, price * yuzdeOp);
  return CapMoney(static_cast<double>(static_cast<int64_t>(opVar1) + static_cast<int64_t>(n) * opVar2));
}

double PriceLadder::NextUp(double price, int n1) const {
  if (!firstFactoryRules) return AddMoney(price, price * yuzdeMerge);
  // Widened to 64 bits before multiplying, so the product cannot overflow int. With upVar1 100, z1
  // 10, upVar2 40 and n1 3 the price rises by 100 + 3 x 50 = 250.
  return AddMoney(price, static_cast<double>(static_cast<int64_t>(upVar1) +
                                             static_cast<int64_t>(n1) * (static_cast<int64_t>(z1) + upVar2)));
}

double PriceLadder::NextStand(double price) const {
  if (!firstFactoryRules) return AddMoney(price, price * yuzdeStand);
  return CapMoney(price + price + kStandPriceAddend);
}

double PriceLadder::OpAfter(int start, int paid) const {
  double p = opBase;
  for (int k = 1; k <= paid; ++k) p = NextOp(p, AddCount(start, k));
  return p;
}

double PriceLadder::UpAfter(int start, int paid) const {
  double p = upBase;
  for (int k = 0; k < paid; ++k) p = NextUp(p, AddCount(start, k));
  return p;
}

double PriceLadder::StandAfter(int paid) const {
  double p = standBase;
  for (int k = 0; k < paid; ++k) p = NextStand(p);
  return p;
}

std::optional<int> PriceLadder::OpPaidFor(double price, int start, int most) const {
  if (SamePrice(price, opBase)) return 0;
  if (firstFactoryRules) {
    // The worker price does not climb: it is the counter's own line, so it is solved, not climbed.
    if (opVar2 == 0) return std::nullopt;
    // Inverts opVar1 + n x opVar2: with 100, 50 and start 1, a price of 250 gives n = 3, so 2
    // paid.
    const double n = std::round((price - opVar1) / opVar2);
    const double paid = n - start;
    // Rounding also finds a counter for prices between two steps, so the price is recomputed: 260
    // gives n = 3, whose price is 250, and is refused.
    if (paid < 1 || paid > most || !SamePrice(NextOp(0, static_cast<int>(n)), price)) return std::nullopt;
    return static_cast<int>(paid);
  }
  return StepsTo(price, opBase, most, [&](double p, int k) { return NextOp(p, AddCount(start, k + 1)); });
}

std::optional<int> PriceLadder::UpPaidFor(double price, int start, int most) const {
  return StepsTo(price, upBase, most, [&](double p, int k) { return NextUp(p, AddCount(start, k)); });
}

std::optional<int> PriceLadder::StandPaidFor(double price, int most) const {
  return StepsTo(price, standBase, most, [&](double p, int) { return NextStand(p); });
}
