// Tweens: each kind moves linearly and lands exactly on its target when its duration is over,
// whether it was started between frames or inside one; Kill, KillAll and dying targets end them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/engine.h"
#include "tests/platform/engine/WorldFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// One row describes a kind of tween completely, so the same test body can run over each kind.
struct Kind {
  const char* name;
  std::function<void(Transform&)> place;  // the state before the tween
  std::function<tween::TweenId(Transform&, float duration)> start;
  // The value is read as a vector for the approximate checks on the way, while `onTarget` compares
  // exactly and, for rotations, as quaternions.
  std::function<Vec3(const Transform&)> value;
  Vec3 from, to;
  std::function<bool(const Transform&)> onTarget;  // exact comparison at the end
};

const Vec3 kRotTarget{0, 90, 0};

std::vector<Kind> Kinds() {
  return {
      {"Move",
       [](Transform& t) {
         t.SetPosition({1, 2, 3});
       },
       [](Transform& t, float d) {
         return tween::Move(t, {4, -2, 7}, d);
       },
       [](const Transform& t) { return t.position(); },
       {1, 2, 3},
       {4, -2, 7},
       [](const Transform& t) { return t.position() == Vec3(4, -2, 7); }},
      {"MoveLocalX",
       [](Transform& t) {
         t.SetLocalPosition({1, 2, 3});
       },
       [](Transform& t, float d) { return tween::MoveLocalX(t, 5, d); },
       [](const Transform& t) { return t.localPosition(); },
       {1, 2, 3},
       {5, 2, 3},
       [](const Transform& t) { return t.localPosition() == Vec3(5, 2, 3); }},
      {"RotateLocal",
       [](Transform& t) {
         t.SetLocalEulerAngles({0, 0, 0});
       },
       [](Transform& t, float d) { return tween::RotateLocal(t, kRotTarget, d); },
       [](const Transform& t) { return t.localEulerAngles(); },
       {0, 0, 0},
       kRotTarget,
       [](const Transform& t) { return t.localRotation() == QuatFromEuler(kRotTarget); }},
      {"Scale",
       [](Transform& t) {
         t.SetLocalScale({1, 1, 1});
       },
       [](Transform& t, float d) {
         return tween::Scale(t, {3, 0.5f, 2}, d);
       },
       [](const Transform& t) { return t.localScale(); },
       {1, 1, 1},
       {3, 0.5f, 2},
       [](const Transform& t) { return t.localScale() == Vec3(3, 0.5f, 2); }},
  };
}

// The limit holds for each component on its own, and a difference equal to `eps` already fails.
bool Near(Vec3 a, Vec3 b, float eps = 1e-3f) { return glm::all(glm::lessThan(glm::abs(a - b), Vec3(eps))); }

std::string Show(Vec3 v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

struct TweenTest : WorldFixture {
  // The world belongs to the base class and so exists before this member is initialised; `t` in
  // turn needs `object` and must stay below it.
  GameObject& object = world.CreateObject("moved");
  Transform& t = object.transform();
};

}  // namespace

TEST_F(TweenTest, EveryKindMovesLinearlyAndLandsExactlyAtItsDuration) {
  for (const Kind& kind : Kinds()) {
    for (float duration : {0.1f, 0.5f, 1.0f, 2.0f}) {
      for (bool insideFrame : {false, true}) {
        SCOPED_TRACE(std::string(kind.name) + " over " + std::to_string(duration) +
                     (insideFrame ? " s, started in an Update" : " s, started between frames"));
        World w;
        GameObject& go = w.CreateObject("moved");
        kind.place(go.transform());
        if (insideFrame) {
          // The lambda captures locals by reference, which works because it runs in the step right
          // below, while they are still in scope.
          go.AddComponent<OnFirstUpdate>().action = [&] { kind.start(go.transform(), duration); };
          // This step starts the tween and must not advance it: the loop below expects the first
          // movement in the next frame, just as for a tween started between frames.
          w.Step(kFrame);
        } else {
          w.Step(kFrame);
          kind.start(go.transform(), duration);
        }
        // Rounding guards against float error in the product, such as 0.1f * 60, where cutting off
        // could lose a frame.
        const int frames = static_cast<int>(std::lround(duration * 60));
        for (int k = 1; k <= frames; ++k) {
          w.Step(kFrame);
          const Vec3 v = kind.value(go.transform());
          if (k < frames) {
            // Halfway through a 0.5 s move, at k = 15 of 30, x should be 2.5 on its way from 1 to
            // 4.
            const Vec3 expected = glm::mix(kind.from, kind.to, static_cast<float>(k) / frames);
            ASSERT_TRUE(Near(v, expected)) << "frame " << k << ": " << Show(v) << " instead of " << Show(expected);
            // Landing early is an error as well, so the exact target is ruled out on each frame
            // before the last.
            ASSERT_FALSE(kind.onTarget(go.transform())) << "on target " << frames - k << " frames early";
          }
        }
        EXPECT_TRUE(kind.onTarget(go.transform())) << Show(kind.value(go.transform()));
        // The tween must be gone in the very frame it lands, without one more step to clear it
        // away.
        EXPECT_EQ(w.tweens().runningCount(), 0u);
      }
    }
  }
}

TEST_F(TweenTest, AZeroDurationLandsAtOnce) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    kind.place(t);
    // No frame follows, so the start call itself has to place the target and return an id that is
    // no longer running.
    const tween::TweenId id = kind.start(t, 0);
    EXPECT_TRUE(kind.onTarget(t));
    EXPECT_FALSE(tween::IsRunning(id));
  }
}

TEST_F(TweenTest, MoveTargetsAWorldPositionUnderAMovedParent) {
  GameObject& parent = world.CreateObject("parent");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetLocalEulerAngles({0, 90, 0});
  t.SetParent(&parent.transform(), false);
  // The target is a world position. Taken as a local one it would end at (10, 1, 0), because the
  // parent stands at x = 10.
  tween::Move(t, {0, 1, 0}, 0.5f);
  Frames(30);
  EXPECT_TRUE(Near(t.position(), {0, 1, 0}, 1e-4f)) << Show(t.position());
}

TEST_F(TweenTest, MoveLocalXKeepsTheOtherCoordinates) {
  t.SetLocalPosition({1, 2, 3});
  tween::MoveLocalX(t, -1, 0.5f);
  Frames(10);
  // The tween has to write x alone. One that stored the whole position at its start would put 2
  // and 3 back over these values.
  t.SetLocalPosition({t.localPosition().x, 8, 9});  // the game moves Y and Z meanwhile
  Frames(20);
  EXPECT_EQ(t.localPosition(), Vec3(-1, 8, 9));
}

TEST_F(TweenTest, ATweenWhoseObjectIsDestroyedEndsQuietly) {
  GameObject& parent = world.CreateObject("parent");
  for (bool destroyParent : {false, true}) {
    SCOPED_TRACE(destroyParent ? "parent destroyed" : "object destroyed");
    GameObject& go = world.CreateObject("moved", &parent.transform());
    const tween::TweenId id = tween::Move(go.transform(), {5, 5, 5}, 1);
    Frames(10);
    // The parent is shared by both passes, so it is destroyed in the second one, taking its child
    // with it.
    Destroy(destroyParent ? parent : go);
    // Stepping on makes the tween pass run after its target is gone, which is where a stale
    // reference would be used.
    Frames(60);
    EXPECT_FALSE(tween::IsRunning(id));
    EXPECT_EQ(world.tweens().runningCount(), 0u);
  }
}

TEST_F(TweenTest, KillEndsATweenWhereItStands) {
  const tween::TweenId id = tween::Scale(t, {2, 2, 2}, 1);
  Frames(30);
  // After 30 of 60 frames the scale is about 1.5. The value is read back instead of computed, so
  // the later comparison can be exact.
  const Vec3 halfway = t.localScale();
  tween::Kill(id);
  Frames(60);
  EXPECT_EQ(t.localScale(), halfway);
  EXPECT_FALSE(tween::IsRunning(id));
  tween::Kill(id);  // harmless once ended
  tween::Kill(0);
}

TEST_F(TweenTest, KillAllEndsEveryTweenOfOneTransformOnly) {
  GameObject& other = world.CreateObject("other");
  const tween::TweenId a = tween::Scale(t, {2, 2, 2}, 1);
  const tween::TweenId b = tween::MoveLocalX(t, 3, 1);
  // A tween of the same kind and values on another transform shows that `KillAll` picks by target
  // and not by kind.
  const tween::TweenId c = tween::MoveLocalX(other.transform(), 3, 1);
  Frames(30);
  tween::KillAll(t);
  EXPECT_FALSE(tween::IsRunning(a));
  EXPECT_FALSE(tween::IsRunning(b));
  EXPECT_TRUE(tween::IsRunning(c));
  // With the 30 frames before the kill this makes the full second, so the spared tween lands on
  // its target.
  Frames(30);
  EXPECT_EQ(other.transform().localPosition().x, 3);
}

TEST_F(TweenTest, TweensFollowTheTimeScale) {
  world.time().timeScale = 0.5;
  tween::MoveLocalX(t, 1, 0.5f);
  // At half speed each frame counts for 1/120 s, so the 0.5 s tween needs 60 frames; after 59 it
  // stands near 0.983, just short of its target.
  Frames(59);
  EXPECT_LT(t.localPosition().x, 1);
  Frames(1);
  EXPECT_EQ(t.localPosition().x, 1);
}
