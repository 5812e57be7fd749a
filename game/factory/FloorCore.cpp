/*
 * Keeps a floor's workers in per-tier slot lists with counts beside them, and moves slots between
 * those lists and the free list. A merge goes through MergeableTier, SelectForMerge, the floor's
 * animation and then RecordMerge. Purchases share this state, so RunOrQueue holds one back while
 * another runs and PurchaseEnded releases it.
 */
#include "game/factory/FloorCore.h"

#include <algorithm>
#include <span>
#include <utility>

#include "game/factory/EconomyManager.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/StandManager.h"

FloorCore::FloorCore() : CurrentSlot(3, nullptr) {}

Tier FloorCore::MergeableTier() const {
  const std::span<const Tier> all = WorkerTiers();
  for (size_t i = 0; i + 1 < all.size(); ++i)  // the last is the top tier
    if (Of(all[i]).count >= 3) return all[i];
  return Tier::None;
}

void FloorCore::SelectForMerge(Tier tier) {
  const std::vector<SlotManager*>& list = Of(tier).slots;
  std::vector<SlotManager*> three(list.begin(), list.begin() + std::min<size_t>(3, list.size()));
  // Hierarchies 4, 9, 2 become 9, 4, 2. The alternate floor's AddingMerged passes them on
  // reversed, so the merged worker stands on 9 and slots 2 and 4 come free.
  std::sort(three.begin(), three.end(),
            [](const SlotManager* a, const SlotManager* b) { return a->hierarchy > b->hierarchy; });
  for (size_t i = 0; i < 3; ++i) CurrentSlot[i] = i < three.size() ? three[i] : nullptr;
}

// Needs three non-null slots, and runs after the animation, which leaves the walkers at the
// meeting point.
void FloorCore::RecordMerge(Tier source, SlotManager* slot0, SlotManager* slot1, SlotManager* slot2) {
  const Tier target = NextTier(source);
  for (SlotManager* walked : {slot0, slot1})
    if (OperatorController* w = walked->TierObject(source)) w->transform().SetLocalPosition(w->pFirst);
  EmptySlot.push_back(slot0);
  EmptySlot.push_back(slot1);
  Of(target).slots.push_back(slot2);
  std::vector<SlotManager*>& from = Of(source).slots;
  for (SlotManager* s : {slot0, slot1, slot2}) from.erase(std::remove(from.begin(), from.end(), s), from.end());
  Of(source).count -= 3;
  Of(target).count += 1;
}

const EconomyValues& FloorCore::Settings() const {
  // Static, so the returned reference outlives the call.
  static const EconomyValues kNone;
  return economy ? *economy : kNone;
}

const LineEconomy* FloorCore::Economy() const { return economy; }

void FloorCore::SlotFoundEmpty(SlotManager& slot) {
  OpActiveSlot().erase(std::remove(OpActiveSlot().begin(), OpActiveSlot().end(), &slot), OpActiveSlot().end());
  EmptySlot.push_back(&slot);
  --OpCount();
}

void FloorCore::RunOrQueue(std::function<void()> purchase) {
  if (purchaseRunning_) {
    queuedPurchases_.push_back(std::move(purchase));
    return;
  }
  purchase();
}

void FloorCore::PurchaseEnded() {
  purchaseRunning_ = false;
  while (!purchaseRunning_ && !queuedPurchases_.empty()) {
    // Moved out and popped before the call, so the queue is already consistent if the purchase
    // reaches back into it.
    auto next = std::move(queuedPurchases_.front());
    queuedPurchases_.pop_front();
    next();
  }
}

void FloorCore::VisitCoreRefs(engine::CloneMap& map) {
  map(Stand);
  map(Slot);
  map(CurrentSlot);
  map(EmptySlot);
  for (TierWorkers& t : tierWorkers) map(t.slots);
  map(economy);
}
