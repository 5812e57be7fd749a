// Taps in the alternate scene: they speed up the line's belts and products for a moment, through
// the switched-off template floor the line reads, but never reach the alternate floor itself: its
// tap speed and spawn interval only relax, and it spawns as often as without taps.
#include "game/line/BandController.h"
#include "game/line/RunTally.h"
#include "game/line/TapController.h"
#include "tests/game/factory/AlterSceneFixture.h"

namespace gametest {
namespace {

struct AlterTaps : AlterSceneFixture {
  void Tap() {
    auto* area = engine::FindObjectOfType<TapController>();
    ASSERT_NE(area, nullptr);
    world->input().PressCollider(*area->gameObject().GetComponent<engine::Collider>());
    Frames(1);
  }
  // What the line's parts read their tap speed from.
  FactoryManager& line() { return *gm()._currentFactory; }
  // value after this many frames of Lerp(value, to, dt) at the test's frame length.
  static float Relaxed(float value, float to, int frames) {
    for (int i = 0; i < frames; ++i) value = engine::Lerp(value, to, static_cast<float>(kFrame));
    return value;
  }
};

TEST_F(AlterTaps, TwoTapsSpeedUpTheBeltsForAMomentButNotTheFloorsOwnTapSpeed) {
  Boot();
  const BandController& belt = *engine::FindObjectOfType<BandController>();
  Tap();
  Tap();
  const float raised = line().tapSpeed;
  EXPECT_GT(raised, 1.9f) << "each tap adds one to the line's tap speed while it is below two";
  EXPECT_LT(raised, 2);
  EXPECT_EQ(floor().tapSpeed, 0) << "the floor's own tap speed only decays";
  Frames(1);
  EXPECT_EQ(belt.multp, 2);

  Seconds(3);
  EXPECT_NEAR(line().tapSpeed, Relaxed(raised, 0, 181), 1e-4f) << "the line's boost relaxes by Lerp(speed, 0, dt)";
  EXPECT_EQ(belt.multp, 1) << "the boost wore off";
  EXPECT_EQ(floor().tapSpeed, 0);
}

// A floor caught mid-boost keeps relaxing at its rates under a stream of taps.
TEST_F(AlterTaps, UnderTapsTheFloorsSpeedsFollowOnlyTheirDecay) {
  Boot();
  const float resting = floor().productSpeedDown;
  const float fast = 0.5f;
  ASSERT_GT(resting, fast);
  floor().tapSpeed = 2;
  floor().productSpeed = fast;
  for (int i = 0; i < 30; ++i) Tap();
  EXPECT_NEAR(floor().tapSpeed, Relaxed(2, 0, 30), 1e-4f);
  EXPECT_NEAR(floor().productSpeed, Relaxed(fast, resting, 30), 1e-4f);
}

TEST_F(AlterTaps, TappingDoesNotMakeTheFloorSpawnMoreOften) {
  Boot();
  RunTally::Reset();
  Seconds(20);
  const int64_t untapped = RunTally::spawned();
  ASSERT_GE(untapped, 9) << "one product every two seconds";

  world->scenes().LoadSceneNow(AlterSceneBuilder::kName);
  Frames(1);
  RunTally::Reset();
  for (int i = 0; i < 20 * 6; ++i) {
    Tap();
    Frames(9);
  }
  EXPECT_EQ(RunTally::spawned(), untapped);
}

}  // namespace
}  // namespace gametest
