// Taps on the line: tap speed, spawn interval, the income text pulse and paced vibration; and
// the belts that scroll faster while the player taps.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <vector>

#include "LineFixture.h"
#include "game/control/LevelSettings.h"
#include "game/line/BandController.h"
#include "game/line/TapController.h"
#include "platform/haptics.h"

namespace {
using linetest::kFrame;
using linetest::LineFixture;

struct Vibration {
  int64_t ms;
  int amplitude;
  bool cancel;
};

// out_ refers to the test's own vector, so the records stay readable after the recorder is handed
// over to Haptics. The vector has to outlive the recorder.
class RecordingHaptics : public services::Haptics {
 public:
  explicit RecordingHaptics(std::vector<Vibration>& out) : out_(out) {}
  void Vibrate(int64_t ms, int amplitude, bool cancel) override { out_.push_back({ms, amplitude, cancel}); }

 private:
  std::vector<Vibration>& out_;
};

struct TapTest : LineFixture {
  TapController* tap = nullptr;
  LevelSettings level;
  std::vector<Vibration> vibrations;
  engine::Transform* income = nullptr;

  // The controller's references are wired by hand. productSpeed starts at 2, away from the 0.7 of
  // productSpeedUp, so the change made by a tap shows.
  void SetUp() override {
    services::Haptics::SetInstance(std::make_unique<RecordingHaptics>(vibrations));
    engine::GameObject& area = world.CreateObject("TapArea");
    area.AddComponent<engine::BoxCollider>();
    tap = &area.AddComponent<TapController>();
    tap->levelSettings = &level;
    income = &world.CreateObject("Income").transform();
    tap->perImage = income;
    economy->productSpeedUp = 0.7f;
    factory->productSpeed = 2;
    Frames(1);
  }
  // Takes the recorder out while vibrations still exists; that member is destroyed with the
  // fixture, after TearDown.
  void TearDown() override { services::Haptics::SetInstance(nullptr); }
  void Tap() {
    world.input().PressCollider(*tap->gameObject().GetComponent<engine::Collider>());
    world.Step(kFrame);
  }
};

TEST_F(TapTest, ATapRaisesTheTapSpeedByOneWhileItIsBelowTwo) {
  const float expected[] = {1, 2, 2};
  for (float e : expected) {
    tap->OnPointerDown();
    EXPECT_FLOAT_EQ(factory->tapSpeed, e);
  }
  // The limit is checked before the step is added, and the sum is not cut back to 2: 1.9 is below
  // 2, so it becomes 2.9.
  factory->tapSpeed = 1.9f;
  tap->OnPointerDown();
  EXPECT_FLOAT_EQ(factory->tapSpeed, 2.9f);
}

TEST_F(TapTest, ATapSetsTheSpawnIntervalToTheEconomysTapInterval) {
  Tap();
  EXPECT_FLOAT_EQ(factory->productSpeed, 0.7f);
  economy->productSpeedUp = 0.5f;
  Frames(1);
  Tap();
  EXPECT_FLOAT_EQ(factory->productSpeed, 0.5f);
}

TEST_F(TapTest, VibratesOnTheThirdTapAndThenOnEverySixth) {
  engine::Log::Capture log;
  std::vector<size_t> vibratedAfter;
  for (size_t i = 1; i <= 15; ++i) {
    Tap();
    if (vibrations.size() > vibratedAfter.size()) vibratedAfter.push_back(i);
  }
  // The counter starts at 3 and wraps after 5: taps 1 to 3 give 4, 5 and 0, and reaching 0
  // vibrates. From there a full round takes six taps, hence 9 and 15.
  EXPECT_EQ(vibratedAfter, (std::vector<size_t>{3, 9, 15}));
  EXPECT_EQ(vibrations[0].ms, 45);
  EXPECT_EQ(vibrations[0].amplitude, 60);
  EXPECT_TRUE(vibrations[0].cancel);
  EXPECT_EQ(log.lines()[0], "Vib: 4");
  EXPECT_EQ(log.lines()[1], "Vib: 5");
  EXPECT_EQ(log.lines()[2], "Vib: 0");
  EXPECT_EQ(log.LevelOf("Vib: "), engine::LogLevel::Debug) << "a trace of play, written only when asked for";
}

TEST_F(TapTest, WithVibrationOffThereIsNoVibrationNoLogLineAndTheCounterStays) {
  level.vibrationOn = false;
  engine::Log::Capture log;
  for (int i = 0; i < 4; ++i) Tap();
  EXPECT_TRUE(vibrations.empty());
  EXPECT_FALSE(log.Contains("Vib:"));
  // 3 is the starting value; with vibration on, four taps would have taken it through 4, 5 and 0
  // to 1.
  EXPECT_EQ(tap->_vibValue, 3);
  EXPECT_GT(factory->tapSpeed, 1);  // the line still sped up
}

TEST_F(TapTest, EachTapPulsesTheIncomeText) {
  Tap();
  Frames(5);
  EXPECT_GT(income->localScale().x, 1.05f);
  // With the frame inside Tap this makes 18 frames, by which the pulse has to be back at exactly
  // 1.
  Frames(12);
  EXPECT_EQ(income->localScale(), engine::Vec3(1));
}

struct BeltCase {
  const char* name;
  bool rotX;
  float tapSpeed;
  engine::Vec2 offsetAfterOneSecond;
};
inline void PrintTo(const BeltCase& c, std::ostream* os) { *os << c.name; }

class Belt : public LineFixture, public testing::WithParamInterface<BeltCase> {};

TEST_P(Belt, ScrollsAlongItsAxisTwiceAsFastWhileTapping) {
  engine::GameObject& o = world.CreateObject("Belt");
  auto& belt = o.AddComponent<BandController>();
  belt.mesh = &o.AddComponent<engine::MeshRenderer>();
  belt.speed = 0.5f;
  belt.rotX = GetParam().rotX;
  factory->tapSpeed = GetParam().tapSpeed;
  GameManager::RewardSpeedMultp() = 2;  // the speed boost leaves belts alone
  Frames(1);
  // The start offset is read after one frame has run, and the 60 frames that follow make up the
  // measured second.
  const engine::Vec2 start = belt.mesh->textureOffset;
  Frames(60);
  const engine::Vec2 moved = belt.mesh->textureOffset - start;
  EXPECT_NEAR(moved.x, GetParam().offsetAfterOneSecond.x, 1e-3);
  EXPECT_NEAR(moved.y, GetParam().offsetAfterOneSecond.y, 1e-3);
  EXPECT_EQ(belt.multp, GetParam().tapSpeed > 1 ? 2 : 1);
}

// The belt runs at 0.5 per second along V, or along U with rotX. Doubling needs a tap speed above
// 1: at exactly 1 it still moves 0.5, at 1.5 it moves 0.5 * 2 = 1. The case names become part of
// the test names, so they must keep to letters and digits.
INSTANTIATE_TEST_SUITE_P(Axes, Belt,
                         testing::Values(BeltCase{"AlongV", false, 0, {0, 0.5f}},
                                         BeltCase{"AlongU", true, 0, {0.5f, 0}},
                                         BeltCase{"TapOneIsNotYetFast", false, 1, {0, 0.5f}},
                                         BeltCase{"TappingAlongU", true, 1.5f, {1, 0}}),
                         [](const testing::TestParamInfo<BeltCase>& i) { return i.param.name; });

}  // namespace
