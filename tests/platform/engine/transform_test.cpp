// The transform hierarchy: world values through parents, re-parenting with or without keeping the
// world placement, ordered children, refused cycles, and activity in the hierarchy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "tests/platform/engine/WorldFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

::testing::AssertionResult Near(Vec3 a, Vec3 b, float eps = 1e-4f) {
  // Each component must differ by less than eps, an absolute bound. A NaN fails, since comparisons
  // with it are false.
  if (glm::all(glm::lessThan(glm::abs(a - b), Vec3(eps)))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

::testing::AssertionResult Same(Quat a, Quat b) {
  // q and -q are the same rotation, hence the absolute value. For unit quaternions the dot is the
  // cosine of half the angle between them, so this bound lets through about half a degree.
  if (std::abs(glm::dot(a, b)) > 1 - 1e-5f) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ";
}

// Records enable and disable steps.
class Switches : public ComponentOf<Switches> {
 public:
  // Public so that a test can hold a reference to it and clear what setup logged.
  std::vector<std::string> log;
  void OnEnable() override { log.push_back("enable"); }
  void OnDisable() override { log.push_back("disable"); }
};

struct TransformTest : WorldFixture {
  GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
    // A null parent makes a root object. Names need not be unique: some tests make several objects
    // with the same one in one world.
    return world.CreateObject(name, parent ? &parent->transform() : nullptr);
  }
  // Reads the names in the order of the child list, so comparing the result checks order as well
  // as membership.
  static std::vector<std::string> ChildNames(const GameObject& go) {
    std::vector<std::string> out;
    for (Transform* c : go.transform().children()) out.push_back(c->gameObject().name());
    return out;
  }
};

}  // namespace

TEST_F(TransformTest, WorldValuesComposeThroughEveryParent) {
  GameObject& root = Make("root");
  root.transform().SetLocalPosition({1, 2, 3});
  root.transform().SetLocalEulerAngles({0, 90, 0});
  root.transform().SetLocalScale({2, 2, 2});
  GameObject& mid = Make("mid", &root);
  mid.transform().SetLocalPosition({1, 0, 0});
  mid.transform().SetLocalScale({1, 3, 1});
  GameObject& leaf = Make("leaf", &mid);
  leaf.transform().SetLocalPosition({0, 1, 0});
  leaf.transform().SetLocalEulerAngles({0, 90, 0});

  // Turning 90 degrees about Y takes +X to -Z.
  EXPECT_TRUE(Near(mid.transform().position(), {1, 2, 1}));
  // The leaf's offset of 1 up is stretched by mid's 3 and root's 2 to 6, so y is 2 + 6 = 8. Root's
  // turn about Y leaves it alone.
  EXPECT_TRUE(Near(leaf.transform().position(), {1, 8, 1}));
  // Two quarter turns about Y, root's and the leaf's own, add up to a half turn.
  EXPECT_TRUE(Same(leaf.transform().rotation(), QuatFromEuler({0, 180, 0})));
  // Scales multiply per axis: 2 * 1, 2 * 3, 2 * 1. The turns here are about Y and x and z are
  // scaled alike, so no shear muddies the result.
  EXPECT_TRUE(Near(leaf.transform().lossyScale(), {2, 6, 2}));
  // The half turn takes +Z to -Z and the scale of 2 along that axis doubles it, giving (0, 0, -2)
  // from the leaf's position.
  EXPECT_TRUE(Near(leaf.transform().TransformPoint({0, 0, 1}), leaf.transform().position() + Vec3(0, 0, -2)));
}

// Translation, rotation and scale as three matrix products: the world matrix must equal it bit
// for bit (signed zeros included), since saved and simulated results are built on it.
TEST_F(TransformTest, TheWorldMatrixIsExactlyTranslationTimesRotationTimesScale) {
  struct Local {
    Vec3 p;
    Quat q;
    Vec3 s;
  };
  // Negative zero equals 0 under == but has another bit pattern, which is what the memcmp below
  // tells apart.
  const float z = -0.0f;
  // Hand-picked corners: negative zeros in each part, flips and quarter turns, very small and very
  // large values. Quaternions are written w first, so {1, 0, 0, 0} is no turn. The last row also
  // requires that a rotation is used as given, without being normalised on the way in.
  std::vector<Local> cases = {
      {{0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}},
      {{z, z, z}, {1, z, z, z}, {1, 1, 1}},
      {{z, 1, z}, {z, 1, z, z}, {z, 1, -1}},
      {{-2, z, 3}, QuatFromEuler({0, 90, 0}), {-1, -2, 0}},
      {{1, -2, 0}, QuatFromEuler({90, 0, 180}), {2, z, -3}},
      {{z, -1, -1}, {-1, z, 0, z}, {-1, -1, -1}},
      {{0.25f, -7, 1e-30f}, {0.5f, -0.5f, 0.5f, -0.5f}, {1e-30f, 1e-20f, -1e20f}},
      {{3, 3, 3}, {2, 0, -3, 0}, {1, 1, 1}},  // not of unit length
  };
  // The fixed seed makes repeated runs of one build check the same cases. The standard does not
  // pin down the distribution's output, so another library may give other numbers.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> any(-4, 4);
  for (int i = 0; i < 200; ++i) {
    // Some components zero, as in the placements a game makes.
    auto pick = [&](float v) { return rng() % 3 == 0 ? (rng() % 2 ? 0.0f : z) : v; };
    // About a third of the components become zero, half of those negative. Should all four parts
    // of a quaternion be zero, glm::normalize returns the identity, so the case stays usable.
    cases.push_back({{pick(any(rng)), pick(any(rng)), pick(any(rng))},
                     glm::normalize(Quat(pick(any(rng)), pick(any(rng)), pick(any(rng)), pick(any(rng)))),
                     {pick(any(rng)), pick(any(rng)), pick(any(rng))}});
  }
  GameObject& parent = Make("parent");
  // The parent is moved and turned, so the child's expected matrix goes through a full product
  // instead of an identity.
  parent.transform().SetLocalPosition({1, -2, 0.5f});
  parent.transform().SetLocalEulerAngles({10, 200, 0});
  GameObject& root = Make("root");
  GameObject& child = Make("child", &parent);
  // The same two objects take every case in turn, so a matrix left over from the previous case
  // would show up as a mismatch.
  for (size_t i = 0; i < cases.size(); ++i) {
    const Local& c = cases[i];
    // Read from the right: scale, then turn, then move. Float products are not associative, so
    // grouping these factors differently could change the last bits and fail the comparison.
    const Mat4 local = glm::translate(Mat4(1.0f), c.p) * glm::mat4_cast(c.q) * glm::scale(Mat4(1.0f), c.s);
    for (GameObject* go : {&root, &child}) {
      go->transform().SetLocalPosition(c.p);
      go->transform().SetLocalRotation(c.q);
      go->transform().SetLocalScale(c.s);
      // The parent's own matrix is taken as given here, so the child's check covers the local
      // matrix and its product with the parent's.
      const Mat4 want = go == &child ? parent.transform().localToWorld() * local : local;
      const Mat4& got = go->transform().localToWorld();
      // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit, so that -0 and +0 differ
      EXPECT_EQ(std::memcmp(&got, &want, sizeof(Mat4)), 0) << "case " << i << " on " << go->name();
    }
  }
}

// A transform that only moved, or whose ancestors only moved, rebuilds just its last column: after
// each step below every world matrix must equal bit for bit that of the same chain built afresh
// (NaN included, where an infinite offset meets a zero).
TEST_F(TransformTest, AMoveAloneKeepsTheWorldMatrixExactThroughChangesAbove) {
  const float z = -0.0f;
  GameObject& top = Make("top");
  GameObject& mid = Make("mid", &top);
  GameObject& leaf = Make("leaf", &mid);
  // A turn at the top, a scale with -0 and -1 in the middle and a half turn on the leaf put signed
  // zeros and negative factors into the matrices that the moves below must keep exact.
  top.transform().SetLocalEulerAngles({10, 200, 0});
  mid.transform().SetLocalScale({2, z, -1});
  leaf.transform().SetLocalRotation({z, 1, z, z});
  // The same chain built afresh, each matrix computed once from its local values.
  const auto fresh = [&](const GameObject& go, Transform* parent) -> GameObject& {
    GameObject& copy = world.CreateObject(go.name() + " afresh", parent);
    copy.transform().SetLocalPosition(go.transform().localPosition());
    copy.transform().SetLocalRotation(go.transform().localRotation());
    copy.transform().SetLocalScale(go.transform().localScale());
    return copy;
  };
  struct Step {
    const char* what;
    std::function<void()> apply;
  };
  // The steps build on each other: each starts from the state the one before left, so reordering
  // or removing one changes what later ones test.
  const std::vector<Step> steps = {
      {"leaf moves",
       [&] {
         leaf.transform().SetLocalPosition({1, 2, 3});
       }},
      {"leaf moves again",
       [&] {
         leaf.transform().SetLocalPosition({1.5f, 2, 3.25f});
       }},
      {"leaf's offset turns negative",
       [&] {
         leaf.transform().SetLocalPosition({-1, 2, 3});
       }},
      {"leaf's offset becomes -0",
       [&] {
         leaf.transform().SetLocalPosition({z, z, 3});
       }},
      {"leaf's offset becomes +0",
       [&] {
         // +0 and -0 compare equal, so a setter that skipped "unchanged" positions could leave the
         // old sign in the matrix.
         leaf.transform().SetLocalPosition({0, 0, 3});
       }},
      {"mid moves",
       [&] {
         mid.transform().SetLocalPosition({0, 4, -1});
       }},
      {"mid moves, then leaf",
       [&] {
         // Two moves are pending before the next read, one above the leaf and one on it, and a
         // single refresh has to take in both.
         mid.transform().SetLocalPosition({0, 5, -1});
         leaf.transform().SetLocalPosition({2, 2, 2});
       }},
      {"top moves",
       [&] {
         top.transform().SetLocalPosition({3, 1, 2});
       }},
      {"top's offset turns negative",
       [&] {
         top.transform().SetLocalPosition({-3, -1, 2});
       }},
      {"top's offset becomes -0",
       [&] {
         top.transform().SetLocalPosition({z, -1, z});
       }},
      {"top goes to infinity",
       [&] {
         // Infinity times zero is NaN, and NaN is unequal to itself under ==. Comparing bytes
         // still lets two equally built NaNs match.
         top.transform().SetLocalPosition({INFINITY, -1, 0});
       }},
      {"top comes back",
       [&] {
         // Once the offset is finite again nothing of the NaN may remain, as it would if the new
         // matrix were worked out from the old one.
         top.transform().SetLocalPosition({1, -1, 0});
       }},
      {"top turns, then leaf moves",
       [&] {
         // The leaf only moved, but the turn above it changes its other columns too, so refreshing
         // the last column alone would leave them stale.
         top.transform().SetLocalEulerAngles({0, 90, 0});
         leaf.transform().SetLocalPosition({2, 3, 2});
       }},
      {"leaf moves, then mid scales",
       [&] {
         // The opposite order: the leaf is already waiting for a cheap refresh when the scale
         // above it calls for a full one, and the full one must win.
         leaf.transform().SetLocalPosition({2, 3, 4});
         mid.transform().SetLocalScale({1, 3, 1});
       }},
      {"leaf turns",
       [&] {
         leaf.transform().SetLocalEulerAngles({0, 0, 90});
       }},
      {"leaf moves under a new parent",
       [&] {
         // Passing false keeps the leaf's local values, so its world matrix changes with the new,
         // shorter chain. The move that follows must not reduce this to a refresh of the last
         // column.
         leaf.transform().SetParent(&top.transform(), false);
         leaf.transform().SetLocalPosition({-3, 1, 0});
       }},
  };
  for (const Step& step : steps) {
    // The matrices are read after every step, so each next step starts from a clean cache.
    step.apply();
    GameObject& top2 = fresh(top, nullptr);
    GameObject& mid2 = fresh(mid, &top2.transform());
    // The copy has to hang where the leaf hangs now: under mid until the last step, under top
    // after it.
    GameObject& leaf2 =
        fresh(leaf, leaf.transform().parent() == &mid.transform() ? &mid2.transform() : &top2.transform());
    // Goes from the top down, so each object is read after its ancestors have been brought up to
    // date.
    for (auto [go, copy] : {std::pair{&top, &top2}, std::pair{&mid, &mid2}, std::pair{&leaf, &leaf2}}) {
      const Mat4& got = go->transform().localToWorld();
      const Mat4& want = copy->transform().localToWorld();
      // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): bit for bit, so that -0 and +0 differ
      EXPECT_EQ(std::memcmp(&got, &want, sizeof(Mat4)), 0) << step.what << ", " << go->name();
    }
  }
}

TEST_F(TransformTest, MovingAParentMovesItsChildren) {
  GameObject& root = Make("root");
  GameObject& child = Make("child", &root);
  child.transform().SetLocalPosition({0, 1, 0});
  // Reading the position before the parent moves gives any cached value a chance to go stale,
  // which the next checks would catch.
  EXPECT_TRUE(Near(child.transform().position(), {0, 1, 0}));
  root.transform().SetPosition({5, 0, 0});
  EXPECT_TRUE(Near(child.transform().position(), {5, 1, 0}));
  root.transform().SetLocalEulerAngles({0, 0, 90});
  // A quarter turn about Z takes +Y to -X, so the child's offset becomes (-1, 0, 0) from (5, 0,
  // 0).
  EXPECT_TRUE(Near(child.transform().position(), {4, 0, 0}));
}

TEST_F(TransformTest, SettingAWorldPositionUnderAParentLandsThere) {
  GameObject& root = Make("root");
  root.transform().SetLocalPosition({3, 0, 0});
  root.transform().SetLocalEulerAngles({30, 45, 0});
  // With an offset, a turn on two axes and an uneven scale above it, the child lands on the target
  // only if the setter undoes all three in the right order.
  root.transform().SetLocalScale({2, 1, 0.5f});
  GameObject& child = Make("child", &root);
  child.transform().SetPosition({-1, 4, 2});
  EXPECT_TRUE(Near(child.transform().position(), {-1, 4, 2}));
  child.transform().SetRotation(QuatFromEuler({0, 10, 0}));
  EXPECT_TRUE(Same(child.transform().rotation(), QuatFromEuler({0, 10, 0})));
}

TEST_F(TransformTest, EulerAnglesTurnAboutZThenXThenY) {
  // 90 about X takes up to forward, then 90 about Y takes forward to right.
  EXPECT_TRUE(Near(QuatFromEuler({90, 90, 0}) * Vec3(0, 1, 0), {1, 0, 0}));
  GameObject& go = Make("go");
  go.transform().SetLocalEulerAngles({10, 20, 30});
  // The angles are in degrees and come back through a quaternion, so the tolerance is ten times
  // the default.
  EXPECT_TRUE(Near(go.transform().localEulerAngles(), {10, 20, 30}, 1e-3f));
  go.transform().SetLocalEulerAngles({0, -90, 0});
  // -90 and 270 are the same turn; the getter gives the positive one.
  EXPECT_TRUE(Near(go.transform().localEulerAngles(), {0, 270, 0}, 1e-3f));
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPlacementOrTheLocalValuesAsAsked) {
  for (bool keepWorld : {true, false}) {
    SCOPED_TRACE(keepWorld ? "keeping the world placement" : "keeping the local values");
    GameObject& parent = Make("parent");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetLocalEulerAngles({0, 90, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& go = Make("go");
    go.transform().SetPosition({1, 2, 3});
    go.transform().SetLocalEulerAngles({0, 45, 0});
    // Both objects are placed before the move, so the two passes differ in nothing but the flag.
    go.transform().SetParent(&parent.transform(), keepWorld);
    if (keepWorld) {
      EXPECT_TRUE(Near(go.transform().position(), {1, 2, 3}));
      EXPECT_TRUE(Same(go.transform().rotation(), QuatFromEuler({0, 45, 0})));
      // The parent scales by 2, so keeping a world scale of 1 means the local scale has to drop to
      // 0.5.
      EXPECT_TRUE(Near(go.transform().lossyScale(), {1, 1, 1}));
    } else {
      EXPECT_TRUE(Near(go.transform().localPosition(), {1, 2, 3}));
      // With local values kept, (1, 2, 3) is doubled to (2, 4, 6), turned to (6, 4, -2) and
      // shifted by 10, so the object jumps to (16, 4, -2).
      EXPECT_TRUE(Near(go.transform().position(), parent.transform().TransformPoint({1, 2, 3})));
    }
    // Detaching keeps the world placement in both passes; the position is checked again in the
    // pass where it should still be the first one.
    go.transform().SetParent(nullptr, true);
    EXPECT_EQ(go.transform().parent(), nullptr);
    if (keepWorld) {
      EXPECT_TRUE(Near(go.transform().position(), {1, 2, 3}));
    }
  }
}

TEST_F(TransformTest, ChildrenKeepTheOrderTheyCameIn) {
  GameObject& root = Make("root");
  GameObject& a = Make("a", &root);
  Make("b", &root);
  GameObject& c = Make("c");
  c.transform().SetParent(&root.transform());
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "b", "c"}));
  // Indices count from 0, so the third child has 2. An object that is re-parented goes to the end
  // of the list, like a newly made one.
  EXPECT_EQ(c.transform().GetSiblingIndex(), 2);
  EXPECT_EQ(root.transform().GetChild(1)->gameObject().name(), "b");
  EXPECT_EQ(root.transform().Find("c"), &c.transform());
  EXPECT_EQ(root.transform().Find("nobody"), nullptr);
  // Leaving and coming back does not restore the old place: a was first and is now last.
  a.transform().SetParent(nullptr);
  a.transform().SetParent(&root.transform());
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b", "c", "a"}));
}

TEST_F(TransformTest, AParentCannotBecomeTheChildOfItsOwnDescendant) {
  GameObject& root = Make("root");
  GameObject& mid = Make("mid", &root);
  GameObject& leaf = Make("leaf", &mid);
  // Accepting this would close the ring root, mid, leaf, root, and a walk up the parents would
  // have no end. The call is refused without an error and changes nothing.
  root.transform().SetParent(&leaf.transform());
  // An object is refused as its own parent too, the shortest ring there is.
  mid.transform().SetParent(&mid.transform());
  EXPECT_EQ(root.transform().parent(), nullptr);
  EXPECT_EQ(mid.transform().parent(), &root.transform());
  EXPECT_EQ(leaf.transform().parent(), &mid.transform());
  // The child lists must be untouched as well, so a refused call may not stop halfway, with one
  // side of the link already changed.
  EXPECT_EQ(ChildNames(mid), std::vector<std::string>{"leaf"});
  EXPECT_TRUE(leaf.transform().IsChildOf(root.transform()));
  EXPECT_EQ(&leaf.transform().root(), &root.transform());
}

TEST_F(TransformTest, ActiveInHierarchyIsTheOwnFlagAndEveryAncestors) {
  struct Case {
    const char* name;
    // act gets a chain of three active objects and a separate inactive one to move things under.
    std::function<void(GameObject& root, GameObject& mid, GameObject& leaf, GameObject& off)> act;
    bool leafActive;
    // The whole list is compared, so a repeated enable or disable fails as surely as a missing
    // one.
    std::vector<std::string> leafSteps;  // after its first enable
  };
  const Case cases[] = {
      {"all on", [](auto&, auto&, auto&, auto&) {}, true, {}},
      {"own flag off", [](auto&, auto&, GameObject& l, auto&) { l.SetActive(false); }, false, {"disable"}},
      {"grandparent off", [](GameObject& r, auto&, auto&, auto&) { r.SetActive(false); }, false, {"disable"}},
      {"grandparent off and on",
       [](GameObject& r, auto&, auto&, auto&) { r.SetActive(false), r.SetActive(true); },
       true,
       {"disable", "enable"}},
      {"moved under an inactive object",
       [](auto&, auto&, GameObject& l, GameObject& off) { l.transform().SetParent(&off.transform()); },
       false,
       {"disable"}},
      {"moved under an inactive object and out again",
       [](auto&, auto&, GameObject& l, GameObject& off) {
         // The leaf's own flag stays on throughout, so leaving the inactive parent is enough to
         // enable it again, even with no parent at all.
         l.transform().SetParent(&off.transform());
         l.transform().SetParent(nullptr);
       },
       true,
       {"disable", "enable"}},
      {"own flag off while the parent is off, parent back on",
       [](auto&, GameObject& m, GameObject& l, auto&) { m.SetActive(false), l.SetActive(false), m.SetActive(true); },
       false,
       {"disable"}},
  };
  // In the last case, turning mid off logs one "disable". Clearing the leaf's own flag while it is
  // already inactive logs nothing, and mid coming back cannot enable it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& root = w.CreateObject("root");
    GameObject& mid = w.CreateObject("mid", &root.transform());
    GameObject& leaf = w.CreateObject("leaf", &mid.transform());
    GameObject& off = w.CreateObject("off");
    off.SetActive(false);
    auto& steps = leaf.AddComponent<Switches>().log;
    // Adding the component to an active object already logged an "enable", which is not part of
    // what the case does.
    steps.clear();
    c.act(root, mid, leaf, off);
    EXPECT_EQ(leaf.activeInHierarchy(), c.leafActive);
    EXPECT_EQ(steps, c.leafSteps);
  }
}

TEST_F(TransformTest, ACreatedChildOfAnInactiveParentIsInactive) {
  GameObject& root = Make("root");
  root.SetActive(false);
  GameObject& child = Make("child", &root);
  // The child's own flag is on by default and is not overwritten by the parent's state; activity
  // in the hierarchy combines the two.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
}
