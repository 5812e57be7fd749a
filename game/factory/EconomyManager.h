// The economy holder inside a factory template: copies the current factory's economy group once,
// before the factory starts, and is what the factory, products, taps and turns read.
#pragma once

#include <string>
#include <vector>

#include "game/line/LineContext.h"
#include "game/line/Tier.h"
#include "platform/engine.h"

class EconomySettings;

class EconomyManager : public engine::ComponentOf<EconomyManager>, public LineEconomy {
 public:
  // Selection and copy; runs at start, or earlier when the factory asks for it first.
  void Start() override;
  // Picks the group of the floor it serves (floorGroup, its template's factory number; the open
  // factory's index when not set) and copies it; does the work once per holder.
  void SelectAndCopy();
  // Copies the group again, so that a value tuned while the factory runs reaches its line.
  void Recopy();
  // Speeds the line up one step (bound in the scene).
  void SpeedUp();
  // Puts the speed fields back to their fixed resting values (bound in the scene).
  void SpeedReset();
  void VisitRefs(engine::CloneMap& map) override;

  // the values the line reads
  const std::vector<int>& Payment() const override { return payment; }
  double PaymentMultiplier() const override { return paymentMultiplier; }
  float SpeedDown() const override { return speedDown; }
  float SpeedUp() const override { return speedUp; }
  float TurnTime() const override { return turnTime; }
  float ProductSpeedUp() const override { return productSpeedUp; }

  engine::Text* _speedText = nullptr;  // no behaviour
  // copied values, the same as the group's
  double opPriceVar = 0;
  double upgradeVar = 0;
  double standPriceVar = 0;
  int opVar1 = 0;
  int opVar2 = 0;
  int upVar1 = 0;
  int upVar2 = 0;
  std::vector<int> payment = std::vector<int>(static_cast<size_t>(TierCount()), 0);  // one a tier
  double paymentMultiplier = 1;
  int opClickCapacity = 0;
  int upClickCapacity = 0;
  float speedDown = 2;
  float speedUp = 4;
  float turnTime = 0.4f;
  float productSpeed = 1;
  float productSpeedUp = 1;
  float productSpeedDown = 2;
  double yuzdeOp = 0;
  double yuzdeMerge = 0;
  double yuzdeStand = 0;
  std::vector<double> newMapPrice;  // one a factory: grows to the group's length when it copies
  int economyValue = 0;  // no behaviour
  std::vector<::EconomySettings*> EconomySettings;  // one group a factory, index = factory number
  // The floor's own number: whatever place the level order gives the floor, its saved keys and its
  // prices come from this one group, so that a reordered level order keeps every floor's ledger.
  int floorGroup = -1;
  ::EconomySettings* economySettings = nullptr;     // the group chosen at start
  std::string _keyMoneyPer;
  std::string _keyCurrentOpPrice;
  std::string _keyCurrentUpPrice;
  std::string _keyCurrentStandPrice;

 private:
  bool copied_ = false;  // the copy is made once per holder
};
