// The workers by tier of the floor core: each tier's list and count are the floor's own row of
// workers, on both floors and under their old names, so that code going through the rows changes
// what the floor shows and saves.
#include <gtest/gtest.h>

#include <ostream>

#include "game/factory/FactoryManager.h"
#include "game/factory/FactoryManagerV2.h"

// Failures name the tier.
static void PrintTo(Tier tier, std::ostream* os) { *os << InfoOf(tier).name; }

namespace {

// The names the floors have always had, by tier.
template <class Floor>
struct NamedRow {
  Tier tier;
  std::vector<SlotManager*>& (*list)(Floor&);
  int& (*count)(Floor&);
};

template <class Floor>
std::vector<NamedRow<Floor>> Names() {
  return {{Tier::Operator, [](Floor & f) -> auto& {return f.OpActiveSlot();
}
, [](Floor& f) -> auto& { return f.OpCount(); }
}  // namespace
, {Tier::Machine, [](Floor& f) -> auto& {return f.OpMacActiveSlot();
}
, [](Floor& f) -> auto& { return f.OpMacCount(); }
}
, {Tier::Laser, [](Floor& f) -> auto& {return f.OpLaserActiveSlot();
}
, [](Floor& f) -> auto& { return f.OpLaserCount(); }
}
, {Tier::Hexa, [](Floor& f) -> auto& {return f.OpHexaActiveSlot();
}
, [](Floor& f) -> auto& { return f.OpHexaCount(); }
}
, {Tier::Press, [](Floor& f) -> auto& {return f.OpPressActiveSlot();
}
, [](Floor& f) -> auto& { return f.OpPressCount(); }
}
, {
  Tier::Termal, [](Floor & f) -> auto& { return f.OpTermalActiveSlot(); }
  , [](Floor & f) -> auto& { return f.OpTermalCount(); }
}
}
;
}

template <class Floor>
struct FloorTierView : ::testing::Test {};
using Floors = ::testing::Types<FactoryManager, FactoryManagerV2>;
TYPED_TEST_SUITE(FloorTierView, Floors);

TYPED_TEST(FloorTierView, EachTierReadsAndWritesTheFloorsOwnListAndCount) {
  TypeParam floor;
  const TypeParam& readOnly = floor;
  for (const auto& row : Names<TypeParam>()) {
    SCOPED_TRACE(InfoOf(row.tier).name);
    EXPECT_EQ(&floor.Of(row.tier).slots, &row.list(floor));
    EXPECT_EQ(&floor.Of(row.tier).count, &row.count(floor));
    EXPECT_EQ(&readOnly.Of(row.tier).slots, &row.list(floor));
    EXPECT_EQ(&readOnly.Of(row.tier).count, &row.count(floor));
    EXPECT_EQ(&floor.Of(row.tier).slots, &floor.tierWorkers[static_cast<size_t>(PayIndex(row.tier))].slots)
        << "the tier table's row";
  }
}

TYPED_TEST(FloorTierView, TheLowestTierWithThreeWorkersMergesAndThreeTermalsDoNot) {
  struct Case {
    const char* name;
    int counts[kMaxTiers];  // Operator .. Termal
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
    for (Tier t : WorkerTiers()) floor.Of(t).count = c.counts[PayIndex(t)];
    EXPECT_EQ(floor.MergeableTier(), c.merges) << c.name;
  }
}

}  // namespace
