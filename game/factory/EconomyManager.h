// The economy holder inside a factory template: copies the current factory's economy group once,
// before the factory starts, and is what the factory, products, taps and turns read.
#pragma once

#include <string>
#include <vector>

#include "game/factory/EconomySettings.h"
#include "game/line/LineContext.h"
#include "game/line/Tier.h"
#include "platform/engine.h"

class EconomyManager : public engine::ComponentOf<EconomyManager>, public LineEconomy, public EconomyValues {
 public:
  EconomyManager();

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

  // the values the line reads (EconomyValues: the copy of the selected group)
  const std::vector<int>& Payment() const override { return payment; }
  double PaymentMultiplier() const override { return paymentMultiplier; }
  float SpeedDown() const override { return speedDown; }
  float SpeedUp() const override { return speedUp; }
  float TurnTime() const override { return turnTime; }
  float ProductSpeedUp() const override { return productSpeedUp; }

  engine::Text* _speedText = nullptr;  // no behaviour
  // The copied values (EconomyValues) are the selected group's; the holder's payment keeps the
  // length the template gives it, one a tier, and newMapPrice grows to the group's, one a factory.
  int economyValue = 0;                             // no behaviour
  std::vector<::EconomySettings*> EconomySettings;  // one group a factory, index = factory number
  // The floor's own number: whatever place the level order gives the floor, its saved keys and its
  // prices come from this one group, so that a reordered level order keeps every floor's ledger.
  int floorGroup = -1;
  ::EconomySettings* economySettings = nullptr;  // the group chosen at start

 private:
  bool copied_ = false;  // the copy is made once per holder
};
