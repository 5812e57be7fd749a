// Selection of the current factory's economy group and the copy of its values into the holder.
#include "game/factory/EconomyManager.h"

#include "game/factory/FloorHost.h"

namespace {
// Gives copied the length of held, with held's values past the end of copied.
template <class T>
void KeepLength(std::vector<T>& copied, const std::vector<T>& held) {
  for (size_t i = copied.size(); i < held.size(); ++i) copied.push_back(held[i]);
  copied.resize(held.size());
}
}  // namespace

// The template's lengths: one pay a tier, one unlock price a factory.
EconomyManager::EconomyManager() {
  payment.assign(6, 0);
  newMapPrice.assign(4, 0);
}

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
  // The holder's arrays keep their template lengths; a shorter group leaves the rest alone.
  const std::vector<int> templatePayment = payment;
  const std::vector<double> templateMapPrice = newMapPrice;
  static_cast<EconomyValues&>(*this) = *economySettings;
  KeepLength(payment, templatePayment);
  KeepLength(newMapPrice, templateMapPrice);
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
