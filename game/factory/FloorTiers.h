// A floor's six tier lists and counts by Tier. Both floors (FactoryManager and FactoryManagerV2)
// keep them as twelve named fields, which this view maps to the tier table's order.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "game/line/Tier.h"

class SlotManager;

template <class Floor>
class FloorTiers {
 public:
  explicit FloorTiers(Floor& floor) : floor_(floor) {}

  // The slots holding workers of a tier, in the order they were placed.
  auto& List(Tier tier) const { return floor_.*Lists()[Row(tier)]; }
  // The floor's worker count of a tier.
  auto& Count(Tier tier) const { return floor_.*Counts()[Row(tier)]; }

 private:
  using Plain = std::remove_const_t<Floor>;

  // The fields in tier order, Operator first.
  static constexpr std::array<std::vector<SlotManager*> Plain::*, kTierCount> Lists() {
    return {&Plain::OpActiveSlot,     &Plain::OpMacActiveSlot,   &Plain::OpLaserActiveSlot,
            &Plain::OpHexaActiveSlot, &Plain::OpPressActiveSlot, &Plain::OpTermalActiveSlot};
  }
  static constexpr std::array<int Plain::*, kTierCount> Counts() {
    return {&Plain::OpCount,     &Plain::OpMacCount,   &Plain::OpLaserCount,
            &Plain::OpHexaCount, &Plain::OpPressCount, &Plain::OpTermalCount};
  }
  static size_t Row(Tier tier) {
    assert(tier != Tier::None && "an empty slot is kept in EmptySlot, not in a tier list: pass a worker tier");
    // Release builds read the Operator fields for None rather than memory outside the table.
    return tier == Tier::None ? 0 : static_cast<size_t>(PayIndex(tier));
  }

  Floor& floor_;
};
