// Selection of the current factory's economy group and the copy of its values into the holder.
#include "game/factory/EconomyManager.h"

#include "game/factory/EconomySettings.h"
#include "game/factory/FloorHost.h"

void EconomyManager::Start() { SelectAndCopy(); }

void EconomyManager::SelectAndCopy() {
  if (copied_) return;
  const FloorHost* gm = floorGroup >= 0 ? nullptr : FloorHost::Current();
  const int factory = floorGroup >= 0 ? floorGroup : gm ? gm->FactoryIndex() : 0;
  if (factory < 0 || factory >= static_cast<int>(EconomySettings.size()) || !EconomySettings[factory]) {
    engine::Log::Warn("No economy group for factory " + std::to_string(factory + 1) + "; keeping the template values");
    copied_ = true;
    return;
  }
  copied_ = true;
  economySettings = EconomySettings[factory];
  const ::EconomySettings& g = *economySettings;
  opPriceVar = g.opPriceVar;
  upgradeVar = g.upgradeVar;
  standPriceVar = g.standPriceVar;
  opVar1 = g.opVar1;
  opVar2 = g.opVar2;
  upVar1 = g.upVar1;
  upVar2 = g.upVar2;
  // The holder's arrays keep their template lengths; a shorter group leaves the rest alone.
  for (size_t i = 0; i < payment.size() && i < g.payment.size(); ++i) payment[i] = g.payment[i];
  if (newMapPrice.size() < g.newMapPrice.size()) newMapPrice.resize(g.newMapPrice.size(), 0);
  for (size_t i = 0; i < newMapPrice.size() && i < g.newMapPrice.size(); ++i) newMapPrice[i] = g.newMapPrice[i];
  paymentMultiplier = g.paymentMultiplier;
  opClickCapacity = g.opClickCapacity;
  upClickCapacity = g.upClickCapacity;
  speedDown = g.speedDown;
  speedUp = g.speedUp;
  turnTime = g.turnTime;
  productSpeed = g.productSpeed;
  productSpeedUp = g.productSpeedUp;
  productSpeedDown = g.productSpeedDown;
  yuzdeOp = g.yuzdeOp;
  yuzdeMerge = g.yuzdeMerge;
  yuzdeStand = g.yuzdeStand;
  _keyMoneyPer = g._keyMoneyPer;
  _keyCurrentOpPrice = g._keyCurrentOpPrice;
  _keyCurrentUpPrice = g._keyCurrentUpPrice;
  _keyCurrentStandPrice = g._keyCurrentStandPrice;
}

void EconomyManager::Recopy() {
  copied_ = false;
  SelectAndCopy();
}

void EconomyManager::SpeedUp() {
  productSpeedUp *= 0.8f;
  productSpeedDown *= 0.8f;
  speedDown += 1;
  speedUp = 2 * speedDown;
  turnTime *= 0.666f;
}

void EconomyManager::SpeedReset() {
  productSpeedUp = 1;
  productSpeedDown = 2;
  speedDown = 2;
  speedUp = 4;
  turnTime = 0.4f;
}

void EconomyManager::VisitRefs(engine::CloneMap& map) { map(_speedText); }
