// Taps in the alternate scene: they raise the alternate floor's tap speed, which its line's belts
// and products read, for a moment; they never shorten its spawn interval, which only relaxes, so
// it spawns as often as without taps.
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
  // value after this many frames of Lerp(value, to, dt) at the test's frame length.
  static float Relaxed(float value, float to, int frames) {
    for (int i = 0; i < frames; ++i) value = engine::Lerp(value, to, static_cast<float>(kFrame));
    return value;
  }
};

TEST_F(AlterTaps, TwoTapsSpeedUpTheBeltsForAMomentThroughTheFloorsTapSpeed) {
  Boot();
  const BandController& belt = *engine::FindObjectOfType<BandController>();
  Tap();
  Tap();
  const float raised = floor().tapSpeed;
  EXPECT_GT(raised, 1.9f) << "each tap adds one to the floor's tap speed while it is below two";
  EXPECT_LT(raised, 2);
  Frames(1);
  EXPECT_EQ(belt.multp, 2);

  Seconds(3);
  EXPECT_NEAR(floor().tapSpeed, Relaxed(raised, 0, 181), 1e-4f) << "the boost relaxes by Lerp(speed, 0, dt)";
  EXPECT_EQ(belt.multp, 1) << "the boost wore off";
}

// A floor caught with a short spawn interval keeps relaxing it under a stream of taps.
TEST_F(AlterTaps, UnderTapsTheSpawnIntervalFollowsOnlyItsDecay) {
  Boot();
  const float resting = floor().productSpeedDown;
  const float fast = 0.5f;
  ASSERT_GT(resting, fast);
  floor().productSpeed = fast;
  for (int i = 0; i < 30; ++i) Tap();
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
