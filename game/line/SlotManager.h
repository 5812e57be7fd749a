// A placement slot on a stand: owns one worker object per tier, records which tier stands on it
// in its type code and keeps that code in the preference store under its own key.
#pragma once

#include <array>
#include <string>

#include "game/line/LineContext.h"
#include "game/line/Tier.h"
#include "platform/engine.h"

class OperatorController;

class SlotManager : public engine::ComponentOf<SlotManager> {
 public:
  // Suffixes the key with the factory number, binds the tier objects and restores the type.
  void Awake() override;
  // Stores type under typeString.
  void SaveType();
  // Stores the tier's code under typeString while type still shows the old tier: a purchase
  // records what it bought in the frame it is paid for, in the same commit as its payment, so that
  // no stop during its animation finds the one without the other.
  void SaveTypeAhead(Tier tier) const;
  // The slot's worker object of a tier (nullptr for None).
  OperatorController* TierObject(Tier tier) const;
  OperatorController*& TierObject(Tier tier);
  // The storage key in the factory with this number, also before the slot has woken (a slot wakes
  // when its stand is built).
  std::string SavedKey(int factoryNum) const;
  void VisitRefs(engine::CloneMap& map) override;

  engine::Transform* slotTransform = nullptr;  // own transform, taken on waking
  bool empty = false;                          // no behaviour
  // The slot's worker object of each tier, in the tier table's order (room for the most tiers a
  // table may list; rows past the table's count stay empty); Operator() names the first.
  std::array<OperatorController*, kMaxTiers> workers{};
  OperatorController*& Operator() { return workers[0]; }
  OperatorController* Operator() const { return workers[0]; }
  int hierarchy = 0;                                // index in the factory's Slot array; orders merges
  engine::ParticleSystem* mergeParticle = nullptr;  // played on the slot that receives a merge
  int type = 0;                                     // saved slot code of the tier placed here (SlotCode)
  std::string typeString;                           // storage key; waking appends "_" + factory number

 private:
  void BindTierObjects(const LineFloor& factory);
  void RestoreType(LineFloor& factory);

  bool keyed_ = false;  // typeString carries the factory number
};
