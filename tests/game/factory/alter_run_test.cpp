// The alternate scene run headless: products flow and pay, boxes fill and pay, a player pressing
// the purchase buttons buys and merges workers, and nothing is ever written to the preference store.
#include "game/line/BoxController.h"
#include "game/line/RunTally.h"
#include "tests/game/factory/AlterSceneFixture.h"

namespace gametest {
namespace {

using AlterRun = AlterSceneFixture;

// Presses every enabled purchase button once per second, as an eager player would.
void PlayFor(AlterSceneFixture& t, double seconds) {
  for (double s = 0; s < seconds; s += 1) {
    for (engine::Button* b : {t.gm().AddOpButton, t.gm().UpgradeButton, t.gm().AddStandButton})
      if (b->enabled()) t.world->input().PressButton(*b);
    t.Seconds(1);
  }
}

TEST_F(AlterRun, InSixtySecondsProductsFlowAndPayAndPurchasesHappen) {
  Boot();  // a new world: its tally starts at zero
  FactoryManagerV2& f = floor();
  PlayFor(*this, 60);
  EXPECT_GT(RunTally::spawned(), 10);
  EXPECT_GT(RunTally::earned(), 0) << "the workers processed products";
  EXPECT_GE(f.OpMacCount(), 1) << "three bought workers were merged";
  EXPECT_GE(f.n, 3) << "workers were placed";
  EXPECT_GT(f._currentOpPrice, f.opPriceVar);
}

TEST_F(AlterRun, NoSaveIsWrittenWhilePlayingAndTheMainFloorsProgressStaysUntouched) {
  store->SetInt("S0_0_0", 3);
  store->SetFloat("Money_0", 777);
  writes = 0;
  Boot();
  PlayFor(*this, 30);
  ASSERT_GT(floor().n, 0) << "the run bought something";
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(store->GetInt("S0_0_0", 0), 3);
  EXPECT_DOUBLE_EQ(store->GetFloat("Money_0", 0), 777);
}

// The label of the box being filled: the box's visual root, child 4, its child 0.
std::string BoxLabel() {
  const auto* box = engine::FindObjectOfType<BoxController>();
  return box->transform().GetChild(0)->GetChild(4)->GetChild(0)->gameObject().GetComponent<engine::Text>()->text;
}

TEST_F(AlterRun, TheLinesBoxFillsClosesAndPaysTheFloorFromAFreshBoxButStoresNothing) {
  Boot();  // a new world: its tally starts at zero
  EXPECT_EQ(BoxLabel(), "0/10");
  Place(Tier::Operator, {0});  // one Operator, so that every product sets the box multiplier to 1
  for (int frame = 0; frame < 120 * 60 && RunTally::boxes() == 0; ++frame) Frames(1);
  ASSERT_EQ(RunTally::boxes(), 1) << "the eleventh product closed the box";
  EXPECT_EQ(BoxLabel(), "0/30");
  const double before = floor().money;
  const double workersBefore = RunTally::earnedBy(RunTally::Source::Workers);
  Seconds(1.5);
  EXPECT_DOUBLE_EQ(RunTally::earnedBy(RunTally::Source::Boxes), 30) << "capacity 30 x multiplier 1";
  EXPECT_DOUBLE_EQ(floor().money - before, 30 + RunTally::earnedBy(RunTally::Source::Workers) - workersBefore)
      << "the payout reaches the floor's money";
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(store->HasKey("X"));
  EXPECT_FALSE(store->HasKey("BoxCapacity"));
}

TEST_F(AlterRun, ALoadedSceneStartsFreshAgain) {
  Boot();
  floor().money = 1000;
  floor().AddOperator();
  Settle();
  world->scenes().LoadSceneNow(AlterSceneBuilder::kName);
  Frames(1);
  EXPECT_FLOAT_EQ(floor().money, 20);
  EXPECT_EQ(floor().OpCount(), 0);
  EXPECT_EQ(floor().EmptySlot.size(), 3u);
}

}  // namespace
}  // namespace gametest
