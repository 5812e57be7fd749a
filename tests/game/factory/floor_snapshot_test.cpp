// Both floors count their purchases into their snapshot as they make them: bought with money or
// given free, and nothing for a purchase that was turned down or has not happened yet.
#include <functional>
#include <ostream>

#include "tests/game/factory/AlterSceneFixture.h"

// Plays tables of purchases, each on a newly booted floor, and compares the paid and granted
// tallies of the floor's snapshot with the expected ones. A case's action sets the money and makes
// the purchase, the fixture lets it settle, and only then is the snapshot taken. One case template
// serves both scenes, with the fixture as its parameter. This printer sits outside the test
// namespace, beside the type it prints, so that GoogleTest can find it.
inline void PrintTo(const FloorSnapshot::Tally& t, std::ostream* os) {
  *os << "{workers " << t.workers << ", merges " << t.merges << ", stands " << t.stands << "}";
}

namespace gametest {
namespace {

constexpr FloorSnapshot::Tally kNone{};
// The values are positional: workers, merges, stands.
constexpr FloorSnapshot::Tally kWorker{1, 0, 0};
constexpr FloorSnapshot::Tally kMerge{0, 1, 0};
constexpr FloorSnapshot::Tally kStand{0, 0, 1};

template <class Fixture>
struct TallyCase {
  const char* what;
  // Sets the money itself, since every case boots a new floor just before this runs.
  std::function<void(Fixture&)> act;
  // At most one of the two is non-zero in a case, so a purchase booked on the wrong side fails
  // both checks.
  FloorSnapshot::Tally paid, granted;
};

using MainTallies = MainSceneFixture;

TEST_F(MainTallies, EachPurchaseCountsOnceAsPaidOrGrantedAndARefusedOneNotAtAll) {
  const TallyCase<MainSceneFixture> cases[] = {
      {"a bought worker", [](auto& t) { t.factory().money = 1000, t.factory().AddOperator(); }, kWorker, kNone},
      {"a worker granted by an ad", [](auto& t) { t.factory().money = 0, t.factory().AddFreeOperator(); }, kNone,
       kWorker},
      {"a worker the money does not reach", [](auto& t) { t.factory().money = 0, t.factory().AddOperator(); }, kNone,
       kNone},
      {"a bought merge",
       [](auto& t) {
         // Two are enough here: a fresh floor already has one Operator, which makes three.
         t.Place(Tier::Operator, {1, 2}), t.factory().money = 1000, t.factory().Upgrade();
       },
       kMerge, kNone},
      {"a merge granted by an ad",
       [](auto& t) {
         t.Place(Tier::Operator, {1, 2}), t.factory().UpgradeFree();
       },
       kNone, kMerge},
      {"a merge with no three workers alike", [](auto& t) { t.factory().money = 1000, t.factory().Upgrade(); }, kNone,
       kNone},
      {"a bought stand", [](auto& t) { t.factory().money = 1e6, t.factory().AddStand(); }, kStand, kNone},
      {"a stand granted by an ad", [](auto& t) { t.factory().AddFreeStand(); }, kNone, kStand},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied before the restart, or workers saved by earlier cases would load again and the case
    // without three alike could find three.
    store->DeleteAll();
    Restart();
    c.act(*this);
    SettlePurchases();
    const FloorSnapshot s = factory().Snapshot();
    EXPECT_EQ(s.paid, c.paid);
    EXPECT_EQ(s.granted, c.granted);
  }
}

using AlterTallies = AlterSceneFixture;

TEST_F(AlterTallies, AWorkerCountsWhenPaidForAMergeWhenCarriedOutAndAFreePlacementAsGranted) {
  const TallyCase<AlterSceneFixture> cases[] = {
      {"a worker paid for and queued", [](auto& t) { t.floor().money = 1000, t.floor().AddOperator(); }, kWorker,
       kNone},
      {"a worker placed unpaid", [](auto& t) { t.floor().AddOperator2(); }, kNone, kWorker},
      {"a worker the money does not reach", [](auto& t) { t.floor().money = 0, t.floor().AddOperator(); }, kNone,
       kNone},
      {"a merge request carried out",
       [](auto& t) {
         t.Place(Tier::Operator, {0, 1, 2}), t.floor().money = 1000, t.floor().Upgrade();
       },
       kMerge, kNone},
      {"a merge request still waiting for three workers", [](auto& t) { t.floor().money = 1000, t.floor().Upgrade(); },
       kNone, kNone},
      {"a bought stand", [](auto& t) { t.floor().money = 1e6, t.floor().AddStand(); }, kStand, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world per case starts the tallies from zero, so each expectation covers one action
    // only.
    world.reset();
    ResetProcess();
    Boot();
    c.act(*this);
    Settle();
    const FloorSnapshot s = floor().Snapshot();
    EXPECT_EQ(s.paid, c.paid);
    EXPECT_EQ(s.granted, c.granted);
  }
}

}  // namespace
}  // namespace gametest
