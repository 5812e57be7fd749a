// A new world (the simulator's next run, a run on another thread, a test's restart) starts from the
// values a new process has, whatever another world did or does.
#include "framework/boot/ProcessState.h"
#include "game/line/EnterMachineController.h"
#include "game/line/RunTally.h"
#include "platform/engine/Tuning.h"
#include "tests/game/MainSceneFixture.h"

namespace gametest {
namespace {

using ProcessState = MainSceneFixture;

TEST_F(ProcessState, ARunStoppedDuringBothBoostsLeavesTheNextWorldNoBoostNoTallyAndNoLoadedGroup) {
  Boot();
  gm().SpeedReward();
  gm().x2Price();
  Seconds(3);
  factory().tapSpeed = 3;  // heavy tapping
  Frames(1);
  ASSERT_TRUE(OperatorController::fast() && OperatorController::doublePay() && OperatorController::tapFast());
  ASSERT_TRUE(EnterMachineController::fast() && EnterMachineController::tapFast());
  ASSERT_GT(RunTally::spawned(), 0);
  world.reset();  // the boosts' routines end with their scene and never clear what they set

  // What the game shares across its objects went with the world.
  const engine::World next;
  EXPECT_EQ(GameManager::Instance(), nullptr);
  EXPECT_EQ(GameManager::RewardSpeedMultp(), 1);
  EXPECT_EQ(GameManager::RewardPriceMultp(), 1);
  EXPECT_FALSE(OperatorController::fast() || OperatorController::tapFast() || OperatorController::doublePay());
  EXPECT_FALSE(EnterMachineController::fast() || EnterMachineController::tapFast());
  EXPECT_EQ(RunTally::spawned(), 0);
  EXPECT_EQ(RunTally::earned(), 0);
  // And so did the framework's: the groups loaded, the settings assets, the tuning model.
  EXPECT_TRUE(Velmora::GameOps::RemoteConfig::LoadedGroups().empty());
  EXPECT_TRUE(engine::Assets::All().empty());
  EXPECT_TRUE(engine::Tuning::Instance().groups().empty());
}

// Two worlds side by side keep their own controller, boosts and tallies.
TEST_F(ProcessState, TwoWorldsShareNoGameState) {
  Boot();
  gm().SpeedReward();
  Frames(1);
  RunTally::Earned(5, RunTally::Source::Idle);
  ASSERT_TRUE(OperatorController::fast());
  {
    const engine::World other;  // current while it lives
    EXPECT_EQ(GameManager::Instance(), nullptr);
    EXPECT_FALSE(OperatorController::fast());
    EXPECT_EQ(RunTally::earned(), 0);
    EXPECT_TRUE(Velmora::GameOps::RemoteConfig::LoadedGroups().empty());
    EXPECT_EQ(engine::Assets::Find("EconomySettings0"), nullptr);
  }
  EXPECT_NE(engine::Assets::Find("EconomySettings0"), nullptr);
  EXPECT_TRUE(OperatorController::fast());
  EXPECT_NE(GameManager::Instance(), nullptr);
  EXPECT_GE(RunTally::earned(), 5);
}

}  // namespace
}  // namespace gametest
