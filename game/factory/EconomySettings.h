// One factory's economy as a remotely tunable group: first prices, price formulas, earnings,
// speeds, unlock prices and the storage keys of its prices and income. One asset per factory
// shares the class.
#pragma once

#include <string>
#include <vector>

#include "framework/remoteconfig/VariableGroup.h"

// The most factories the content may list: a level order, a list of unlock prices and the
// simulator's report hold at most this many.
inline constexpr int kMaxFactories = 16;

// The values of one economy group, as the game reads them: the group holds them, the factory's
// economy holder keeps its copy of the selected group's, and the floor, its line and its price
// rules read them from there. A new tunable is one field here, its line in the group's field table
// and its value in every group's content.
struct EconomyValues {
  // starting values (money amounts are held in double precision)
  double opPriceVar = 0;     // first worker price when none is saved
  double upgradeVar = 0;     // first merge price when none is saved
  double standPriceVar = 0;  // first stand price when none is saved
  // worker and merge price formulas of the first factory
  int opVar1 = 0;  // base of the worker price
  int opVar2 = 0;  // step of the worker price
  int upVar1 = 0;  // base of the merge price step
  int upVar2 = 0;  // growth of the merge price step
  // product earnings
  std::vector<int> payment;      // pay per processing, one a tier of the tier table, Operator first
  double paymentMultiplier = 1;  // multiplier on product earnings
  // click capacities of the alternate factory
  int opClickCapacity = 0;
  int upClickCapacity = 0;
  // production speeds
  float speedDown = 2;    // normal product travel speed
  float speedUp = 4;      // product travel speed while tapping
  float turnTime = 0.4f;  // slide onto a stand piece's centre line
  // product output speed
  float productSpeed = 1;      // output multiplier of the income display
  float productSpeedUp = 1;    // spawn interval right after a tap
  float productSpeedDown = 2;  // resting spawn interval
  // per-purchase price growth on factories 1 to 3
  double yuzdeOp = 0;
  double yuzdeMerge = 0;
  double yuzdeStand = 0;
  // level unlock prices: element i moves on from factory i to i + 1
  std::vector<double> newMapPrice;
  // storage keys
  std::string _keyMoneyPer;
  std::string _keyCurrentOpPrice;
  std::string _keyCurrentUpPrice;
  std::string _keyCurrentStandPrice;
};

class EconomySettings : public Velmora::GameOps::VariableGroup, public EconomyValues {
 public:
  const engine::FieldTable& Fields() const override;
};
