// A floor's tier lists and counts by Tier, for either floor (FactoryManager and FactoryManagerV2
// both keep their workers as FloorWorkerLists): the one way code asks for a tier's workers.
#pragma once

#include <cassert>
#include <type_traits>
#include <vector>

#include "game/factory/TierWorkers.h"
#include "game/line/Tier.h"

template <class Floor>
class FloorTiers {
 public:
  explicit FloorTiers(Floor& floor) : floor_(floor) {}

  // The slots holding workers of a tier, in the order they were placed.
  auto& List(Tier tier) const { return Row(tier).slots; }
  // The floor's worker count of a tier.
  auto& Count(Tier tier) const { return Row(tier).count; }

 private:
  auto& Row(Tier tier) const {
    assert(tier != Tier::None && "an empty slot is kept in EmptySlot, not in a tier list: pass a worker tier");
    return floor_.Of(tier);
  }

  Floor& floor_;
};
