// What the two factory floors (FactoryManager and FactoryManagerV2) share about workers and
// merges: the tier lists and counts by code, which tier merges next, which three workers take part
// and the pick-then-animate step of each tier, so that the two floors cannot drift apart.
#pragma once

#include <algorithm>
#include <vector>

#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "platform/engine.h"

namespace floor_merges {

// The floor's list of slots holding tier code 1..6 (Operator for any other code).
template <class Floor>
std::vector<SlotManager*>& TierList(Floor& f, int code) {
  switch (code) {
    case 2: return f.OpMacActiveSlot;
    case 3: return f.OpLaserActiveSlot;
    case 4: return f.OpHexaActiveSlot;
    case 5: return f.OpPressActiveSlot;
    case 6: return f.OpTermalActiveSlot;
    default: return f.OpActiveSlot;
  }
}

// The floor's worker count of tier code 1..6 (Operator for any other code).
template <class Floor>
int& TierCount(Floor& f, int code) {
  switch (code) {
    case 2: return f.OpMacCount;
    case 3: return f.OpLaserCount;
    case 4: return f.OpHexaCount;
    case 5: return f.OpPressCount;
    case 6: return f.OpTermalCount;
    default: return f.OpCount;
  }
}

// The lowest tier code with three workers to merge, or 0; Termals (6) never merge.
template <class Floor>
int MergeableTier(const Floor& f) {
  const int counts[] = {f.OpCount, f.OpMacCount, f.OpLaserCount, f.OpHexaCount, f.OpPressCount};
  for (int k = 0; k < 5; ++k)
    if (counts[k] >= 3) return k + 1;
  return 0;
}

// Fills current with the three longest-standing workers of list, highest hierarchy first
// (nullptr where the list has fewer).
template <class Slots>
void SelectForMerge(const std::vector<SlotManager*>& list, Slots& current) {
  std::vector<SlotManager*> three(list.begin(), list.begin() + std::min<size_t>(3, list.size()));
  std::sort(three.begin(), three.end(), [](const SlotManager* a, const SlotManager* b) { return a->hierarchy > b->hierarchy; });
  for (size_t i = 0; i < 3; ++i) current[i] = i < three.size() ? three[i] : nullptr;
}

// Picks the three workers of tier code 1..5 (the floor's Hierarchy* step) and returns the
// animation that merges them into the next tier (its Adding* step).
template <class Floor>
engine::Routine PickAndMerge(Floor& f, int tier) {
  switch (tier) {
    case 1: f.HierarchyOp(); break;
    case 2: f.HierarchyOpMac(); break;
    case 3: f.HierarchyOpLaser(); break;
    case 4: f.HierarchyOpHexa(); break;
    default: f.HierarchyOpPress(); break;
  }
  SlotManager* s0 = f.CurrentSlot[2];
  SlotManager* s1 = f.CurrentSlot[1];
  SlotManager* s2 = f.CurrentSlot[0];
  switch (tier) {
    case 1: return f.AddingMachine(s0, s1, s2);
    case 2: return f.AddingLaser(s0, s1, s2);
    case 3: return f.AddingHexa(s0, s1, s2);
    case 4: return f.AddingPress(s0, s1, s2);
    default: return f.AddingTermal(s0, s1, s2);
  }
}

// Records a finished merge of tier code source on the floor: the two workers that walked over go
// back to their places, their slots are free again (slot0 first), the merged worker joins the next
// tier on slot2, and the counts follow.
template <class Floor>
void RecordMerge(Floor& f, int source, SlotManager* slot0, SlotManager* slot1, SlotManager* slot2) {
  for (SlotManager* walked : {slot0, slot1})
    if (OperatorController* w = walked->TierObject(source)) w->transform().SetLocalPosition(w->pFirst);
  f.EmptySlot.push_back(slot0);
  f.EmptySlot.push_back(slot1);
  TierList(f, source + 1).push_back(slot2);
  std::vector<SlotManager*>& from = TierList(f, source);
  for (SlotManager* s : {slot0, slot1, slot2}) from.erase(std::remove(from.begin(), from.end(), s), from.end());
  TierCount(f, source) -= 3;
  TierCount(f, source + 1) += 1;
}

}  // namespace floor_merges
