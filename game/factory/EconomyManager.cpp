// Selection of the current factory's economy group and the copy of its values into the holder.
#include "game/factory/EconomyManager.h"

#include "game/factory/FloorHost.h"

namespace {
// Gives copied held's values past the end of copied: copied is at least as long as held.
template <class T>
void KeepTail(std::vector<T>& copied, const std::vector<T>& held) {
  for (size_t i = copied.size(); i < held.size(); ++i) copied.push_back(held[i]);
}

// Gives copied the length of held, with held's values past the end of copied.
template <class T>
void KeepLength(std::vector<T>& copied, const std::vector<T>& held) {
  KeepTail(copied, held);
  copied.resize(held.size());
}
}  // namespace

// The template's lengths: one pay a tier of the tier table; the unlock prices grow to the group's
// length when it copies, one a factory.
EconomyManager::EconomyManager() { payment.assign(static_cast<size_t>(TierCount()), 0); }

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
  // The pay keeps the template's length, one a tier; the unlock prices take the group's length, or
  // the template's where it is longer. A shorter group leaves the rest alone.
  const std::vector<int> templatePayment = payment;
  const std::vector<double> templateMapPrice = newMapPrice;
  static_cast<EconomyValues&>(*this) = *economySettings;
  KeepLength(payment, templatePayment);
  KeepTail(newMapPrice, templateMapPrice);
}

// Clearing the flag repeats the selection as well as the copy, and overwrites whatever SpeedUp or
// SpeedReset changed in the holder.
void EconomyManager::Recopy() {
  copied_ = false;
  SelectAndCopy();
}

// Steps compound. From the defaults, one step gives spawn intervals 0.8 and 1.6, speeds 3 and 6
// and a turn time of 0.2664; speedUp is derived from the speedDown already raised.
void EconomyManager::SpeedUp() {
  productSpeedUp *= 0.8f;
  productSpeedDown *= 0.8f;
  speedDown += 1;
  speedUp = 2 * speedDown;
  turnTime *= 0.666f;
}

// These equal the field defaults in the header, not the chosen group's values; only Recopy brings
// those back.
void EconomyManager::SpeedReset() {
  productSpeedUp = 1;
  productSpeedDown = 2;
  speedDown = 2;
  speedUp = 4;
  turnTime = 0.4f;
}

void EconomyManager::VisitRefs(engine::CloneMap& map) { map(_speedText); }
