// What the two factory floors (FactoryManager and FactoryManagerV2) share about merges: which tier
// merges next, which three workers take part and the pick-then-animate step of each tier, so that
// the two floors cannot drift apart.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <cassert>
#include <vector>

#include "game/factory/FloorTiers.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "platform/engine.h"

namespace floor_merges {

// The lowest tier with three workers to merge, or None; the top tier never merges.
template <class Floor>
Tier MergeableTier(const Floor& f) {
  const FloorTiers tiers(f);
  const std::span<const Tier> all = WorkerTiers();
  for (size_t i = 0; i + 1 < all.size(); ++i)  // the last is the top tier
    if (tiers.Count(all[i]) >= 3) return all[i];
  return Tier::None;
}

// Fills current with the three longest-standing workers of list, highest hierarchy first
// (nullptr where the list has fewer).
template <class Slots>
void SelectForMerge(const std::vector<SlotManager*>& list, Slots& current) {
  std::vector<SlotManager*> three(list.begin(), list.begin() + std::min<size_t>(3, list.size()));
  std::sort(three.begin(), three.end(), [](const SlotManager* a, const SlotManager* b) { return a->hierarchy > b->hierarchy; });
  for (size_t i = 0; i < 3; ++i) current[i] = i < three.size() ? three[i] : nullptr;
}

// Picks the three workers of a merging tier (the floor's Hierarchy* step) and returns the
// animation that merges them into the next tier (its Adding* step). Tiers past the six the
// floors name have no steps of their own: they pick and merge the same way, by the table's row.
template <class Floor>
engine::Routine PickAndMerge(Floor& f, Tier tier) {
  struct Steps {
    void (Floor::*pick)();
    engine::Routine (Floor::*merge)(SlotManager* slot0, SlotManager* slot1, SlotManager* slot2);
  };
  // By source tier, Operator first, up to Press.
  static constexpr std::array<Steps, 5> kSteps{{{&Floor::HierarchyOp, &Floor::AddingMachine},
                                                {&Floor::HierarchyOpMac, &Floor::AddingLaser},
                                                {&Floor::HierarchyOpLaser, &Floor::AddingHexa},
                                                {&Floor::HierarchyOpHexa, &Floor::AddingPress},
                                                {&Floor::HierarchyOpPress, &Floor::AddingTermal}}};
  assert(Merges(tier) && "pick a tier with MergeableTier: only a merging tier has a merge animation");
  const size_t row = static_cast<size_t>(PayIndex(tier));
  if (row >= kSteps.size()) {
    SelectForMerge(FloorTiers(f).List(tier), f.CurrentSlot);
    return f.AddingMerged(tier, f.CurrentSlot[2], f.CurrentSlot[1], f.CurrentSlot[0]);
  }
  const Steps& steps = kSteps[row];
  (f.*steps.pick)();
  return (f.*steps.merge)(f.CurrentSlot[2], f.CurrentSlot[1], f.CurrentSlot[0]);
}

// Records a finished merge of the source tier on the floor: the two workers that walked over go
// back to their places, their slots are free again (slot0 first), the merged worker joins the next
// tier on slot2, and the counts follow.
template <class Floor>
void RecordMerge(Floor& f, Tier source, SlotManager* slot0, SlotManager* slot1, SlotManager* slot2) {
  const FloorTiers tiers(f);
  const Tier target = NextTier(source);
  for (SlotManager* walked : {slot0, slot1})
    if (OperatorController* w = walked->TierObject(source)) w->transform().SetLocalPosition(w->pFirst);
  f.EmptySlot.push_back(slot0);
  f.EmptySlot.push_back(slot1);
  tiers.List(target).push_back(slot2);
  std::vector<SlotManager*>& from = tiers.List(source);
  for (SlotManager* s : {slot0, slot1, slot2}) from.erase(std::remove(from.begin(), from.end(), s), from.end());
  tiers.Count(source) -= 3;
  tiers.Count(target) += 1;
}

}  // namespace floor_merges
