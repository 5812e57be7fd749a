// The view's aim along a line, stepped by hand: the first aim is taken at once, a new one is eased
// to without a jump or an overshoot, a drag looks along the line within its ends and stays while
// held, and a look comes back by itself a few seconds after the player lets go.
#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/LineFraming.h"

namespace {

using desktop::LineFraming;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60;
const Vec3 kAlong{0, 0, -1};  // the line runs toward -Z, as the factories lay it out

engine::ViewBox Box(float z, float halfLength = 3) {
  engine::ViewBox b;
  b.set = true;
  b.centre = {0, 0.8f, z};
  b.halfSize = {2.5f, 1, halfLength};
  b.floorHalfWidth = 4.6f;
  return b;
}

// How far along the line the framed box's centre is.
float Along(const LineFraming& f) { return glm::dot(f.Framed().centre, kAlong); }

void Step(LineFraming& f, float seconds) {
  for (float t = 0; t < seconds - 1e-4f; t += kFrame) f.Step(kFrame);
}

TEST(LineFraming, FramesNothingBeforeItsFirstAimAndTakesThatAimAtOnce) {
  LineFraming f;
  EXPECT_FALSE(f.Framed().set);
  f.Aim(Box(-10), kAlong, -10, 0);
  EXPECT_TRUE(f.Framed().set);
  EXPECT_FLOAT_EQ(Along(f), 10);
  EXPECT_EQ(f.Framed().halfSize, Box(-10).halfSize);
}

TEST(LineFraming, EasesToANewAimFromRestToRestWithoutPassingIt) {
  LineFraming f;
  f.Aim(Box(-10, 3), kAlong, -10, 0);
  f.Aim(Box(-20, 5), kAlong, -20, 0);
  EXPECT_FLOAT_EQ(Along(f), 10) << "a new aim moved the view before any time passed";
  std::vector<float> at{Along(f)};
  for (int i = 0; i < 120; ++i) {
    f.Step(kFrame);
    at.push_back(Along(f));
  }
  const float most = 10.0f * 1.5f / (LineFraming::kReframeSeconds * 60);  // a smoothstep's steepest frame
  for (size_t i = 1; i < at.size(); ++i) {
    EXPECT_GE(at[i], at[i - 1]) << "frame " << i << " moved back";
    EXPECT_LE(at[i], 20.0f + 1e-4f) << "frame " << i << " passed the new aim";
    EXPECT_LE(at[i] - at[i - 1], most + 1e-4f) << "frame " << i << " jumped";
  }
  EXPECT_LT(at[1] - at[0], 0.05f) << "the move did not start from rest";
  EXPECT_FLOAT_EQ(at.back(), 20);
  EXPECT_EQ(f.Framed().halfSize, Box(-20, 5).halfSize) << "the framing did not grow to the new stand";
  // Halfway through, the size is between the two.
  LineFraming g;
  g.Aim(Box(-10, 3), kAlong, -10, 0);
  g.Aim(Box(-20, 5), kAlong, -20, 0);
  Step(g, LineFraming::kReframeSeconds / 2);
  EXPECT_NEAR(g.Framed().halfSize.z, 4, 0.1f);
}

TEST(LineFraming, TheSameAimAgainChangesNothing) {
  LineFraming f;
  f.Aim(Box(-10), kAlong, -10, 0);
  f.Grab();
  f.Drag(-3);
  f.Aim(Box(-10), kAlong, -10, 0);
  EXPECT_FLOAT_EQ(f.look(), -3) << "an unchanged aim undid the player's look";
}

// A drag looks along the line between its first section and the newest, in world units.
struct Look {
  const char* what;
  std::vector<float> drags;  // in one hold
  float look;                // where it ends
};

class LineFramingDrag : public ::testing::TestWithParam<Look> {};

TEST_P(LineFramingDrag, LooksAlongTheLineWithinItsEnds) {
  LineFraming f;
  f.Aim(Box(-20), kAlong, -20, 0);
  f.Grab();
  for (float d : GetParam().drags) f.Drag(d);
  EXPECT_FLOAT_EQ(f.look(), GetParam().look) << GetParam().what;
  EXPECT_FLOAT_EQ(Along(f), 20 + GetParam().look) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Drags, LineFramingDrag,
                         ::testing::Values(Look{"back toward the entry", {-4, -3}, -7},
                                           Look{"back and forth", {-8, 5}, -3},
                                           Look{"past the entry stops there", {-15, -15}, -20},
                                           Look{"past the newest stand stops there", {6}, 0},
                                           Look{"to the entry and back past the newest", {-30, 50}, 0}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(LineFraming, ADragWithoutAHoldDoesNothing) {
  LineFraming f;
  f.Aim(Box(-20), kAlong, -20, 0);
  f.Drag(-5);
  EXPECT_FLOAT_EQ(f.look(), 0);
  f.Grab();
  f.Release();
  f.Drag(-5);
  EXPECT_FLOAT_EQ(f.look(), 0) << "a drag after the release still moved the view";
}

TEST(LineFraming, ALookStaysWhileHeldAndComesBackSmoothlyAFewSecondsAfterTheRelease) {
  LineFraming f;
  f.Aim(Box(-20), kAlong, -20, 0);
  f.Grab();
  f.Drag(-8);
  Step(f, 10);
  EXPECT_FLOAT_EQ(f.look(), -8) << "the look eased back while the player held it";
  f.Release();
  Step(f, LineFraming::kRestSeconds - 0.05f);
  EXPECT_FLOAT_EQ(f.look(), -8) << "the look came back before the rest was over";
  std::vector<float> looks{f.look()};
  for (int i = 0; i < 90; ++i) {
    f.Step(kFrame);
    looks.push_back(f.look());
  }
  for (size_t i = 1; i < looks.size(); ++i) {
    EXPECT_GE(looks[i], looks[i - 1]) << "frame " << i << " went the wrong way";
    EXPECT_LE(looks[i], 0) << "frame " << i << " passed the newest stand";
  }
  EXPECT_LT(looks[5] - looks[0], 0.1f) << "the way back did not start from rest";
  EXPECT_FLOAT_EQ(looks.back(), 0) << "the look is not back on the newest stand";
}

TEST(LineFraming, AGrabOnTheWayBackStopsTheViewWhereItIs) {
  LineFraming f;
  f.Aim(Box(-20), kAlong, -20, 0);
  f.Grab();
  f.Drag(-8);
  f.Release();
  Step(f, LineFraming::kRestSeconds + LineFraming::kReturnSeconds / 2);
  const float caught = f.look();
  EXPECT_GT(caught, -8);
  EXPECT_LT(caught, 0);
  f.Grab();
  Step(f, 5);
  EXPECT_FLOAT_EQ(f.look(), caught);
  // Let go again: the rest starts over.
  f.Release();
  Step(f, LineFraming::kRestSeconds - 0.05f);
  EXPECT_FLOAT_EQ(f.look(), caught);
  Step(f, 0.1f + LineFraming::kReturnSeconds);
  EXPECT_FLOAT_EQ(f.look(), 0);
}

TEST(LineFraming, AWheelTurnLooksAtOnceAndComesBackLikeARelease) {
  LineFraming f;
  f.Aim(Box(-20), kAlong, -20, 0);
  f.Scroll(-4);
  f.Scroll(-4);
  EXPECT_FLOAT_EQ(f.look(), -8);
  Step(f, LineFraming::kRestSeconds - 0.05f);
  EXPECT_FLOAT_EQ(f.look(), -8);
  Step(f, 0.1f + LineFraming::kReturnSeconds);
  EXPECT_FLOAT_EQ(f.look(), 0);
}

TEST(LineFraming, ANewAimWhileLookingAwayEasesFromWhatIsShownToTheNewStand) {
  LineFraming f;
  f.Aim(Box(-20), kAlong, -20, 0);
  f.Grab();
  f.Drag(-12);
  f.Release();
  ASSERT_FLOAT_EQ(Along(f), 8);
  f.Aim(Box(-30), kAlong, -30, 0);
  EXPECT_FLOAT_EQ(Along(f), 8) << "the view jumped when the new stand came";
  EXPECT_FLOAT_EQ(f.look(), 0);
  Step(f, LineFraming::kReframeSeconds);
  EXPECT_FLOAT_EQ(Along(f), 30);
}

TEST(LineFraming, AResetTakesTheNextAimAtOnce) {
  LineFraming f;
  f.Aim(Box(-20), kAlong, -20, 0);
  f.Reset();
  EXPECT_FALSE(f.Framed().set);
  f.Aim(Box(-5), kAlong, -5, 0);
  EXPECT_FLOAT_EQ(Along(f), 5);
}

}  // namespace
