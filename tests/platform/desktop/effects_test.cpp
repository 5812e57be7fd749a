// The drawn effects on their own: animator motions by trigger, particle bursts noticed from play
// counts, trails that follow their object for their time.
#include <gtest/gtest.h>

#include "platform/desktop/AnimatorMotion.h"
#include "platform/desktop/CameraView.h"
#include "platform/desktop/ParticleBursts.h"
#include "platform/desktop/TrailTracker.h"
#include "platform/engine.h"

namespace desktoptest {
namespace {

using desktop::AnimatorMotion;

// Column 3 of the matrix holds the translation, so this is how far the current motion raises the
// object; at rest, where the matrix is the identity, it is 0.
float Lift(const engine::Animator& a) { return AnimatorMotion::Current(a)[3].y; }

struct Triggering {
  const char* what;
  std::vector<const char*> triggers;  // set in one frame, in order
  bool moves;
};

class Motions : public ::testing::TestWithParam<Triggering> {};

// All triggers are set before the single Advance, so the animator motion meets them together, as
// it would in one game frame. A closing "Idle" must not cancel the motion asked for before it:
// {"Working", "Idle"} is still moving 0.1 s in, while "Idle" alone is not.
TEST_P(Motions, PlayForTheTriggerSetLast) {
  engine::Animator a;
  for (const char* t : GetParam().triggers) a.SetTrigger(t);
  AnimatorMotion::Advance(a, 0.1f);
  EXPECT_EQ(AnimatorMotion::IsMoving(a), GetParam().moves) << GetParam().what;
  // Both sides are booleans, so this also demands no lift where none is due: "Blob" counts as
  // moving but must stay at or below 0.01. Reading triggers[0] means each case needs at least one
  // trigger.
  EXPECT_EQ(Lift(a) > 0.01f, GetParam().moves && std::string(GetParam().triggers[0]).starts_with("Working"))
      << GetParam().what;
}

// Cases are named by index because the descriptions hold spaces and commas, which GoogleTest does
// not accept in test names.
INSTANTIATE_TEST_SUITE_P(Triggers, Motions,
                         ::testing::Values(Triggering{"work", {"Working"}, true},
                                           Triggering{"work, then rest at once", {"Working", "Idle"}, true},
                                           Triggering{"faster work, then rest", {"Working2", "Idle"}, true},
                                           Triggering{"rest alone", {"Idle"}, false},
                                           Triggering{"an unknown trigger", {"Dance"}, false},
                                           Triggering{"a box taking a product", {"Blob", "Idle"}, true}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Motion, FasterWorkTriggersBounceFasterAndAllEndAtRest) {
  EXPECT_GT(AnimatorMotion::Length("Working"), AnimatorMotion::Length("Working1"));
  EXPECT_GT(AnimatorMotion::Length("Working1"), AnimatorMotion::Length("Working2"));
  EXPECT_EQ(AnimatorMotion::Length("Idle"), 0);
  for (const char* t : {"Working", "Working1", "Working2", "Blob", "Fill"}) {
    engine::Animator a;
    a.SetTrigger(t);
    a.SetTrigger("Idle");
    // The extra 0.01 s puts the clock clearly past the end, so rounding cannot leave the motion on
    // its last instant.
    AnimatorMotion::Advance(a, AnimatorMotion::Length(t) + 0.01f);
    EXPECT_FALSE(AnimatorMotion::IsMoving(a)) << t;
    // Exact equality, not nearness: a finished motion must leave no residue in the object's pose.
    EXPECT_EQ(AnimatorMotion::Current(a), engine::Mat4(1.0f)) << t;
  }
}

TEST(Motion, ANewTriggerStartsItsMotionAfresh) {
  engine::Animator a;
  a.SetTrigger("Working");
  AnimatorMotion::Advance(a, 0.4f);
  const float late = Lift(a);
  // The same trigger again must restart the clock. The comparison relies on the bounce standing
  // higher 0.2 s after its start than at 0.4 s.
  a.SetTrigger("Working");
  a.SetTrigger("Idle");
  AnimatorMotion::Advance(a, 0.2f);
  EXPECT_GT(Lift(a), late);
}

struct ParticleBurstsTest : ::testing::Test {
  engine::World world;
  desktop::ParticleBursts bursts;
  engine::ParticleSystem& System() { return world.CreateObject("Effect").AddComponent<engine::ParticleSystem>(); }
  // One frame as the bursts see it: running ones age first, then the play count is read, so a
  // burst noticed here is first aged by the next Look.
  void Look(engine::ParticleSystem& ps) {
    bursts.Advance(1.0f / 60);
    bursts.Observe(ps, {0, 0, 0});
  }
};

TEST_F(ParticleBurstsTest, EachPlaySeenStartsOneBurstThatEnds) {
  engine::ParticleSystem& ps = System();
  Look(ps);
  EXPECT_EQ(bursts.runningBursts(), 0) << "never played";
  ps.Play();
  Look(ps);
  EXPECT_EQ(bursts.runningBursts(), 1);
  Look(ps);
  EXPECT_EQ(bursts.runningBursts(), 1) << "the same play is not counted twice";
  ps.Play();
  Look(ps);
  EXPECT_EQ(bursts.runningBursts(), 2);
  // 60 looks of 1/60 s add up to one second, by which both bursts must have ended.
  for (int i = 0; i < 60; ++i) Look(ps);
  EXPECT_EQ(bursts.runningBursts(), 0);
}

// There is no Look before the play, so no earlier count exists to compare with; the first sight of
// a system must still count its play.
TEST_F(ParticleBurstsTest, ASystemThatPlaysOnTheFrameItAppearsBursts) {
  engine::ParticleSystem& ps = System();
  ps.Play();
  Look(ps);
  EXPECT_EQ(bursts.runningBursts(), 1);
}

TEST_F(ParticleBurstsTest, TheParticlesAreSizedForTheView) {
  engine::ParticleSystem& ps = System();
  ps.Play();
  Look(ps);
  std::vector<desktop::MeshInstance> near, far;
  engine::GameObject& camObject = world.CreateObject("Camera");
  auto& c5 = camObject.AddComponent<engine::Camera>();
  c5.orthographicSize = 5;
  bursts.AppendParticles(desktop::CameraView::Of(&c5, 640, 360), near);
  // Nothing advances between the two calls, so both lists show the same burst at the same age and
  // only the zoom differs: a view 10 times as tall needs particles 10 times as large.
  c5.orthographicSize = 50;
  bursts.AppendParticles(desktop::CameraView::Of(&c5, 640, 360), far);
  ASSERT_EQ(near.size(), size_t(desktop::ParticleBursts::kParticlesPerBurst));
  ASSERT_EQ(far.size(), near.size());
  EXPECT_NEAR(glm::length(far[0].model[0]) / glm::length(near[0].model[0]), 10, 0.01)
      << "a burst looks the same on screen at any zoom";
}

struct TrailTest : ::testing::Test {
  engine::World world;
  desktop::TrailTracker trails;
  engine::TrailRenderer* trail = nullptr;
  void SetUp() override {
    trail = &world.CreateObject("Product").AddComponent<engine::TrailRenderer>();
    trail->time = 0.5f;
  }
  // Moves the product one frame to x and looks at it.
  void Move(float x) {
    trails.Advance(1.0f / 60);
    trails.Observe(*trail, {x, 0, 0}, 0.4f);
  }
  // Only one trail is observed, so the strip starts and counts are dropped and the vertices are
  // read as a single run, head first and tail last.
  std::vector<desktop::TrailVertex> Ribbon() {
    std::vector<desktop::TrailVertex> v;
    std::vector<int> firsts, counts;
    trails.AppendRibbons(desktop::CameraView::Of(nullptr, 640, 360), v, firsts, counts);
    return v;
  }
};

TEST_F(TrailTest, TheRibbonReachesBackOverTheTrailsTimeAndFades) {
  for (int i = 0; i <= 60; ++i) Move(0.1f * static_cast<float>(i));  // 6 units a second for a second
  const auto v = Ribbon();
  ASSERT_GE(v.size(), 4u);
  float tail = 1e9f;
  for (const auto& p : v) tail = std::min(tail, p.x);
  // 0.5 s at 6 units a second is 3 units, so the tail lies near x = 3; the tolerance of 0.3 is
  // three frames of movement.
  EXPECT_NEAR(tail, 6 - 3, 0.3) << "half a second behind at 6 units a second";
  EXPECT_NEAR(v.front().x, 6, 1e-4) << "the head is the object";
  EXPECT_GT(v.front().a, v[v.size() - 1].a) << "the tail fades";
}

TEST_F(TrailTest, ATrailNotSeenForAFrameStartsAfresh) {
  for (int i = 0; i < 20; ++i) Move(0.1f * static_cast<float>(i));
  // With the Advance inside the next Move, only 3/60 = 0.05 s passes, far less than the trail's
  // 0.5 s. The old points, at x up to 1.9, are therefore not too old yet; it must be the missed
  // observation that drops them.
  trails.Advance(1.0f / 60);  // a frame without the object (inactive)
  trails.Advance(1.0f / 60);
  Move(10);
  // A second position gives the new ribbon a length to draw.
  Move(10.1f);
  const auto v = Ribbon();
  // Without this check an empty ribbon would pass the loop below unnoticed.
  ASSERT_FALSE(v.empty());
  for (const auto& p : v) EXPECT_GT(p.x, 9.9f) << "no ribbon back across the gap";
}

}  // namespace
}  // namespace desktoptest
