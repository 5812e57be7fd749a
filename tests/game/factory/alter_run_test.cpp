// The alternate scene run headless: products flow and pay, a player pressing the purchase
// buttons buys and merges workers, and nothing is ever written to the preference store.
#include "game/control/RunTally.h"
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
  RunTally::Reset();
  Boot();
  FactoryManagerV2& f = floor();
  PlayFor(*this, 60);
  EXPECT_GT(RunTally::spawned(), 10);
  EXPECT_GT(RunTally::earned(), 0) << "the workers processed products";
  EXPECT_GE(f.OpMacCount, 1) << "three bought workers were merged";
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

TEST_F(AlterRun, ALoadedSceneStartsFreshAgain) {
  Boot();
  floor().money = 1000;
  floor().AddOperator();
  Settle();
  world->scenes().LoadSceneNow(AlterSceneBuilder::kName);
  Frames(1);
  EXPECT_FLOAT_EQ(floor().money, 20);
  EXPECT_EQ(floor().OpCount, 0);
  EXPECT_EQ(floor().EmptySlot.size(), 3u);
}

}  // namespace
}  // namespace gametest
