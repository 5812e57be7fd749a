// How a floor's three prices grow, written once for the purchases and for the load that rebuilds
// them: every price follows from the base price, the growth rules of the floor's economy group and
// the number of paid purchases, so a saved price is never the only witness of itself.
#pragma once

#include <cstdint>
#include <optional>

struct PriceLadder {
  // The first factory's formulas (worker price from the counter, merge price by a growing step,
  // stand price doubled plus an addend); every other floor grows each price by a fraction.
  bool firstFactoryRules = true;
  double opBase = 0, upBase = 0, standBase = 0;
  int opVar1 = 0, opVar2 = 0, upVar1 = 0, upVar2 = 0, z1 = 0;
  double yuzdeOp = 0, yuzdeMerge = 0, yuzdeStand = 0;

  // One step: the price after one more paid purchase. n is the worker counter after the purchase,
  // n1 the merge counter before it.
  double NextOp(double price, int n) const;
  double NextUp(double price, int n1) const;
  double NextStand(double price) const;

  // The price after `paid` purchases, the counters starting at `start` (1 on the floor a new game
  // opens, 0 on a floor first opened later).
  double OpAfter(int start, int paid) const;
  double UpAfter(int start, int paid) const;
  double StandAfter(int paid) const;

  // The number of paid purchases, up to most, that leads to exactly this price; none when no number does.
  std::optional<int> OpPaidFor(double price, int start, int most) const;
  std::optional<int> UpPaidFor(double price, int start, int most) const;
  std::optional<int> StandPaidFor(double price, int most) const;
};

// Equal as prices: the same to within rounding of their decimal form.
bool SamePrice(double a, double b);
