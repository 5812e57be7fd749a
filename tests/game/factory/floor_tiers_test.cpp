// The tier view of a floor: each tier's list and count are the floor's own row of workers, on both
// floors and under their old names, so that code going through the view changes what the floor
// shows and saves.
#include <gtest/gtest.h>

#include <ostream>

#include "game/factory/FactoryManager.h"
#include "game/factory/FactoryManagerV2.h"
#include "game/factory/FloorMerges.h"
#include "game/factory/FloorTiers.h"

// Failures name the tier.
static void PrintTo(Tier tier, std::ostream* os) { *os << InfoOf(tier).name; }

namespace {

// The names the floors have always had, by tier.
template <class Floor>
struct NamedRow {
  Tier tier;
  std::vector<SlotManager*>& (Floor::*list)();
  int& (Floor::*count)();
};

template <class Floor>
std::vector<NamedRow<Floor>> Names() {
  return {{Tier::Operator, &Floor::OpActiveSlot, &Floor::OpCount},
          {Tier::Machine, &Floor::OpMacActiveSlot, &Floor::OpMacCount},
          {Tier::Laser, &Floor::OpLaserActiveSlot, &Floor::OpLaserCount},
          {Tier::Hexa, &Floor::OpHexaActiveSlot, &Floor::OpHexaCount},
          {Tier::Press, &Floor::OpPressActiveSlot, &Floor::OpPressCount},
          {Tier::Termal, &Floor::OpTermalActiveSlot, &Floor::OpTermalCount}};
}

template <class Floor>
struct FloorTierView : ::testing::Test {};
using Floors = ::testing::Types<FactoryManager, FactoryManagerV2>;
TYPED_TEST_SUITE(FloorTierView, Floors);

TYPED_TEST(FloorTierView, EachTierReadsAndWritesTheFloorsOwnListAndCount) {
  TypeParam floor;
  const FloorTiers tiers(floor);
  const FloorTiers readOnly(static_cast<const TypeParam&>(floor));
  for (const auto& row : Names<TypeParam>()) {
    SCOPED_TRACE(InfoOf(row.tier).name);
    EXPECT_EQ(&tiers.List(row.tier), &(floor.*row.list)());
    EXPECT_EQ(&tiers.Count(row.tier), &(floor.*row.count)());
    EXPECT_EQ(&readOnly.List(row.tier), &(floor.*row.list)());
    EXPECT_EQ(&readOnly.Count(row.tier), &(floor.*row.count)());
    EXPECT_EQ(&tiers.List(row.tier), &floor.tierWorkers[static_cast<size_t>(PayIndex(row.tier))].slots)
        << "the tier table's row";
  }
}

TYPED_TEST(FloorTierView, TheLowestTierWithThreeWorkersMergesAndThreeTermalsDoNot) {
  struct Case {
    const char* name;
    int counts[kTierCount];  // Operator .. Termal
    Tier merges;
  };
  const Case cases[] = {
      {"no workers", {0, 0, 0, 0, 0, 0}, Tier::None},
      {"two of each", {2, 2, 2, 2, 2, 2}, Tier::None},
      {"three Operators", {3, 0, 0, 0, 0, 0}, Tier::Operator},
      {"three Lasers and four Presses", {1, 2, 3, 0, 4, 0}, Tier::Laser},
      {"three Presses", {0, 0, 0, 0, 3, 0}, Tier::Press},
      {"only Termals", {0, 0, 0, 0, 0, 9}, Tier::None},
  };
  for (const Case& c : cases) {
    TypeParam floor;
    const FloorTiers tiers(floor);
    for (Tier t : kTiers) tiers.Count(t) = c.counts[PayIndex(t)];
    EXPECT_EQ(floor_merges::MergeableTier(floor), c.merges) << c.name;
  }
}

}  // namespace
