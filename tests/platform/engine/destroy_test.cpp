// Destroy takes effect at the end of the frame, takes the children along, calls OnDestroy once and
// kills weak handles; FindObjectOfType sees only live, active objects unless asked otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "tests/platform/engine/WorldFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// Names in the order OnDestroy ran. The list outlives each test, so SetUp clears it;
// Mortal::g_survivors also outlives them but is cleared only by the test that reads it.
std::vector<std::string> g_destroyed;

class Mortal : public ComponentOf<Mortal> {
 public:
  GameObject* alsoDestroy = nullptr;  // destroyed from this one's OnDestroy
  void OnDestroy() override {
    g_destroyed.push_back(gameObject().name());
    if (alsoDestroy) Destroy(*alsoDestroy);
    // The search asks for inactive objects too, so an object missing from the result is missing
    // because it is being destroyed, not because it is switched off.
    for (Mortal* m : World::Current().FindObjectsOfType<Mortal>(true)) g_survivors.push_back(m->gameObject().name());
  }
  static inline std::vector<std::string> g_survivors;
};

// Naming Mortal as the base lets a search for Mortal find a Special, while a search for Special
// passes over a plain Mortal.
class Special : public ComponentOf<Special, Mortal> {};

// Looks for a Mortal in every Update.
class Seeker : public ComponentOf<Seeker> {
 public:
  std::vector<bool> found;
  Ref<GameObject> watched;
  // One entry for each Update run, so the length of found is the number of frames in which this
  // component updated.
  void Update() override { found.push_back(static_cast<bool>(watched)); }
};

struct DestroyTest : WorldFixture {
  void SetUp() override { g_destroyed.clear(); }
  // Each object made here carries a Mortal, so its end shows up in g_destroyed under its own name.
  GameObject& Make(const std::string& name, GameObject* parent = nullptr) {
    GameObject& g = world.CreateObject(name, parent ? &parent->transform() : nullptr);
    g.AddComponent<Mortal>();
    return g;
  }
};

}  // namespace

TEST_F(DestroyTest, AnObjectLivesUntilTheEndOfTheFrameItWasDestroyedIn) {
  GameObject& victim = Make("victim");
  Seeker& seeker = world.CreateObject("seeker").AddComponent<Seeker>();
  seeker.watched = &victim;
  Frames(1);
  // Called between frames, so the victim lasts through the whole next one: found gets true in
  // frame 1, true in frame 2, at whose end the victim goes, and false in frame 3.
  world.Destroy(victim);
  EXPECT_TRUE(seeker.watched);
  EXPECT_TRUE(victim.destroying());
  Frames(2);
  EXPECT_EQ(seeker.found, (std::vector<bool>{true, true, false}));
}

TEST_F(DestroyTest, ChildrenGoWithTheirParentAndEveryHandleDies) {
  GameObject& root = Make("root");
  GameObject& child = Make("child", &root);
  GameObject& grandchild = Make("grandchild", &child);
  GameObject& keeper = Make("keeper");
  Ref<GameObject> refs[] = {&root, &child, &grandchild};
  // A handle to a component rather than to an object; it must die as well, although the destroyed
  // object is two levels above.
  Ref<Mortal> part = grandchild.GetComponent<Mortal>();
  world.Destroy(root);
  Frames(1);
  for (auto& r : refs) EXPECT_FALSE(r);
  EXPECT_FALSE(part);
  EXPECT_EQ(g_destroyed.size(), 3u);
  EXPECT_TRUE(Ref<GameObject>(&keeper));
}

TEST_F(DestroyTest, OnDestroyRunsOnceHoweverOftenTheObjectIsDestroyed) {
  GameObject& root = Make("root");
  GameObject& child = Make("child", &root);
  // The child is reached twice directly and twice through its parent, yet each name may appear
  // just once. The second frame would expose a late repeat.
  world.Destroy(child);
  world.Destroy(root);
  world.Destroy(child);
  world.Destroy(root);
  Frames(2);
  // Sorted because whether parent or child goes first is not what this test fixes.
  std::sort(g_destroyed.begin(), g_destroyed.end());
  EXPECT_EQ(g_destroyed, (std::vector<std::string>{"child", "root"}));
}

TEST_F(DestroyTest, AnObjectThatNeverWokeGetsNoOnDestroy) {
  GameObject& sleeper = world.CreateObject("sleeper");
  // The order matters: on an active object AddComponent would run Awake, and the component would
  // then be owed an OnDestroy.
  sleeper.SetActive(false);
  sleeper.AddComponent<Mortal>();
  world.Destroy(sleeper);
  Frames(1);
  EXPECT_TRUE(g_destroyed.empty());
}

TEST_F(DestroyTest, WhatOnDestroyDestroysGoesInTheSameFrame) {
  GameObject& first = Make("first");
  GameObject& second = Make("second");
  // The second object is destroyed from inside the first one's OnDestroy, when the removal at the
  // end of the frame is already under way. It must still go in that pass and not wait for another
  // frame.
  first.GetComponent<Mortal>()->alsoDestroy = &second;
  Ref<GameObject> ref(&second);
  world.Destroy(first);
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(g_destroyed, (std::vector<std::string>{"first", "second"}));
}

TEST_F(DestroyTest, DestroyingAComponentRemovesOnlyItAtTheEndOfTheFrame) {
  GameObject& go = Make("go");
  Mortal& m = *go.GetComponent<Mortal>();
  Host& other = go.AddComponent<Host>();
  world.Destroy(m);
  // The component stays attached until the frame ends; after that m dangles, so the later checks
  // compare with nullptr and no longer use it.
  EXPECT_EQ(go.GetComponent<Mortal>(), &m);
  Frames(1);
  EXPECT_EQ(go.GetComponent<Mortal>(), nullptr);
  EXPECT_EQ(go.GetComponent<Host>(), &other);
  // The entry is the object's name because OnDestroy logs its owner; the object itself lives on
  // with its Host.
  EXPECT_EQ(g_destroyed, std::vector<std::string>{"go"});
  EXPECT_EQ(world.FindObjectOfType<Mortal>(), nullptr);
}

TEST_F(DestroyTest, FindObjectOfTypeSkipsInactiveAndDestroyedObjects) {
  GameObject& parent = world.CreateObject("parent");
  GameObject& hidden = Make("hidden", &parent);
  // Switching off the parent leaves the child's own flag on, so the child is skipped for its
  // parent's sake.
  parent.SetActive(false);
  GameObject& dying = Make("dying");
  world.Destroy(dying);
  EXPECT_EQ(world.FindObjectOfType<Mortal>(), nullptr);
  // Asking for inactive objects brings back the hidden one but not the dying one, which drops out
  // of searches as soon as Destroy is called, before any frame has run.
  EXPECT_EQ(world.FindObjectOfType<Mortal>(true), hidden.GetComponent<Mortal>());
  EXPECT_EQ(world.FindObjectsOfType<Mortal>(true).size(), 1u);
  GameObject& alive = Make("alive");
  EXPECT_EQ(world.FindObjectOfType<Mortal>(), alive.GetComponent<Mortal>());
  EXPECT_EQ(FindObjectOfType<Mortal>(), alive.GetComponent<Mortal>());
}

TEST_F(DestroyTest, FindObjectOfTypeFindsDerivedTypes) {
  GameObject& go = world.CreateObject("special");
  Special& s = go.AddComponent<Special>();
  EXPECT_EQ(world.FindObjectOfType<Mortal>(), &s);
  EXPECT_EQ(world.FindObjectOfType<Special>(), &s);
  EXPECT_EQ(world.FindObjectOfType<Seeker>(), nullptr);
  Make("plain");
  EXPECT_EQ(world.FindObjectsOfType<Mortal>().size(), 2u);
  EXPECT_EQ(world.FindObjectsOfType<Special>().size(), 1u);
}

TEST_F(DestroyTest, WhileObjectsGoTheSearchSeesOnlyThoseThatStay) {
  GameObject& a = Make("a");
  GameObject& b = Make("b");
  Make("stays");
  world.Destroy(a);
  world.Destroy(b);
  // Every OnDestroy of a Mortal in earlier tests may have added names here, so the list starts
  // afresh just before the frame under test.
  Mortal::g_survivors.clear();
  Frames(1);
  // One entry from each of the two OnDestroy calls: neither sees itself nor the other, whichever
  // goes first.
  EXPECT_EQ(Mortal::g_survivors, (std::vector<std::string>{"stays", "stays"}));
  EXPECT_EQ(world.FindObjectsOfType<Mortal>().size(), 1u);
  Make("new");
  EXPECT_EQ(world.FindObjectsOfType<Mortal>().size(), 2u);
}
