// Taps on the alternate floor: each raises the floor's own tap speed and shortens its spawn
// interval, both relax again at the floor's rates, and the line's belts and products follow.
#include "game/line/BandController.h"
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
  // What the line's parts read their speeds from.
  FactoryManager& line() { return *gm()._currentFactory; }
  // value after this many frames of Lerp(value, to, dt) at the test's frame length.
  static float Relaxed(float value, float to, int frames) {
    for (int i = 0; i < frames; ++i) value = engine::Lerp(value, to, static_cast<float>(kFrame));
    return value;
  }
};

TEST_F(AlterTaps, TwoTapsRaiseTheFloorsTapSpeedWhichThenDecaysAndTheBeltsSlowDownAgain) {
  Boot();
  const BandController& belt = *engine::FindObjectOfType<BandController>();
  Tap();
  Tap();
  const float raised = floor().tapSpeed;
  EXPECT_GT(raised, 1.9f) << "each tap adds one while the tap speed is below two";
  EXPECT_LT(raised, 2);
  EXPECT_FLOAT_EQ(line().tapSpeed, raised) << "the line sees the floor's tap speed";
  Frames(1);
  EXPECT_EQ(belt.multp, 2);

  Seconds(3);
  EXPECT_NEAR(floor().tapSpeed, Relaxed(raised, 0, 181), 1e-4f) << "it decays by Lerp(speed, 0, dt) every frame";
  EXPECT_FLOAT_EQ(line().tapSpeed, floor().tapSpeed);
  EXPECT_EQ(belt.multp, 1) << "the boost wore off";
}

TEST_F(AlterTaps, ATapShortensTheFloorsSpawnIntervalUntilItRelaxesToTheRestingOne) {
  Boot();
  const float resting = floor().productSpeedDown;
  const float tapping = floor().economy->productSpeedUp;
  ASSERT_LT(tapping, resting);
  Tap();
  EXPECT_NEAR(floor().productSpeed, Relaxed(tapping, resting, 1), 1e-4f);
  Seconds(5);
  EXPECT_NEAR(floor().productSpeed, Relaxed(tapping, resting, 301), 1e-4f);
}

}  // namespace
}  // namespace gametest
