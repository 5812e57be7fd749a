// Instantiate: a deep copy of an object tree with its component state, references inside the tree
// pointing at the copies, inactive parts copied inactive, and Awake/OnEnable on the copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "tests/platform/engine/WorldFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// Builds a small object tree, copies it with World::Instantiate and compares the copies with the
// originals. Part is the probe: it holds plain state and several kinds of reference, hands the
// references to the copier in VisitRefs, and records in Awake what it could see at that moment.
// InstantiateTest sets up the tree plus one object outside it, so references can point either way.
// Lifecycle counters are copied like other fields, so tests that count steps clear them before
// copying. The closing tests copy from a prefab and load an unknown path.
class Part : public ComponentOf<Part> {
 public:
  int count = 0;
  std::string label;
  GameObject* object = nullptr;
  Transform* anchor = nullptr;
  Part* peer = nullptr;
  Ref<Part> peerRef;
  Ref<GameObject> objectRef;
  std::vector<Part*> parts;
  // filled by the lifecycle steps
  int awakes = 0, enables = 0;
  std::string peerSeenInAwake;
  Vec3 positionSeenInAwake{-1};

  void Awake() override {
    ++awakes;
    peerSeenInAwake = peer ? peer->gameObject().name() : "";
    positionSeenInAwake = transform().position();
  }
  void OnEnable() override { ++enables; }
  // A reference field left out here would keep its copied value, so a copy's part would still
  // point into the original tree. The map changes a reference in place when its target was copied
  // and leaves null and outside targets alone.
  void VisitRefs(CloneMap& map) override {
    map(object);
    map(anchor);
    map(peer);
    map(peerRef);
    map(objectRef);
    map(parts);
  }
};

struct InstantiateTest : WorldFixture {
  // product
  //   body (tag "Box", local (0, 1, 0))
  //     lid
  //   handle (inactive)
  GameObject& product = world.CreateObject("product");
  // Members are built in declaration order, so a parent has to stand above the children that take
  // its transform.
  GameObject& body = world.CreateObject("body", &product.transform());
  GameObject& lid = world.CreateObject("lid", &body.transform());
  GameObject& handle = world.CreateObject("handle", &product.transform());
  GameObject& outside = world.CreateObject("outside");
  Part& outsidePart = outside.AddComponent<Part>();

  void SetUp() override {
    body.SetTag("Box");
    body.transform().SetLocalPosition({0, 1, 0});
    body.transform().SetLocalScale({2, 2, 2});
    lid.transform().SetLocalEulerAngles({0, 0, 45});
    // Switched off before the loop, so handle's Part is added to an object that is already
    // inactive.
    handle.SetActive(false);
    for (GameObject* g : {&product, &body, &lid, &handle}) {
      Part& p = g->AddComponent<Part>();
      p.label = g->name();
      p.count = static_cast<int>(g->name().size());
    }
  }
  static Part& P(GameObject& g) { return *g.GetComponent<Part>(); }
  // Copies carry every field, counters too: zero them so the copies' own steps show.
  void ZeroCounts() {
    for (Part* p : world.FindObjectsOfType<Part>(true)) p->awakes = p->enables = 0;
  }
  static GameObject& Child(GameObject& g, const char* name) { return g.transform().Find(name)->gameObject(); }
};

}  // namespace

TEST_F(InstantiateTest, CopiesTheWholeTreeWithItsState) {
  // SetUp gave this part 3, so finding 42 in the copy shows that the state at the time of the call
  // is taken.
  P(lid).count = 42;
  GameObject& copy = world.Instantiate(product);
  EXPECT_EQ(copy.name(), "product(Clone)");
  ASSERT_EQ(copy.transform().childCount(), 2);
  GameObject& cbody = Child(copy, "body");
  GameObject& clid = Child(cbody, "lid");
  EXPECT_EQ(copy.transform().GetChild(1)->gameObject().name(), "handle");
  EXPECT_NE(&cbody, &body);
  EXPECT_TRUE(cbody.CompareTag(Tag("Box")));
  EXPECT_EQ(cbody.transform().localPosition(), Vec3(0, 1, 0));
  EXPECT_EQ(cbody.transform().localScale(), Vec3(2, 2, 2));
  EXPECT_EQ(clid.transform().localRotation(), lid.transform().localRotation());
  EXPECT_EQ(P(clid).count, 42);
  EXPECT_EQ(P(clid).label, "lid");
  P(clid).count = 7;
  EXPECT_EQ(P(lid).count, 42) << "the copy is independent";
}

TEST_F(InstantiateTest, ReferencesInsideTheTreePointAtTheCopiesAndOthersStay) {
  Part& root = P(product);
  root.object = &lid;
  root.anchor = &body.transform();
  root.peer = &P(body);
  root.peerRef = &P(handle);
  root.objectRef = &outside;
  // One target inside the tree, one outside and a null: the copy must keep the length and order
  // and change the first alone.
  root.parts = {&P(lid), &outsidePart, nullptr};
  P(lid).peer = &outsidePart;

  GameObject& copy = world.Instantiate(product);
  Part& c = P(copy);
  GameObject& cbody = Child(copy, "body");
  GameObject& clid = Child(cbody, "lid");
  EXPECT_EQ(c.object, &clid);
  EXPECT_EQ(c.anchor, &cbody.transform());
  EXPECT_EQ(c.peer, &P(cbody));
  EXPECT_EQ(c.peerRef.get(), &P(Child(copy, "handle")));
  EXPECT_EQ(c.objectRef.get(), &outside);
  EXPECT_EQ(c.parts, (std::vector<Part*>{&P(clid), &outsidePart, nullptr}));
  EXPECT_EQ(P(clid).peer, &outsidePart);
  EXPECT_EQ(root.peer, &P(body)) << "the original keeps its own references";
}

TEST_F(InstantiateTest, ALookIsCopiedWithItsKindAndItsStandInIsTheCopys) {
  Look& worker = body.AddComponent<Look>();
  worker.kind = Look::Kind::Worker;
  worker.index = 4;
  worker.flipped = true;
  // handle sits in another branch than body, so the rewrite has to look across the whole copied
  // tree.
  worker.replacedBy = &handle;
  Look& pinned = lid.AddComponent<Look>();
  pinned.pinned = true;
  pinned.replacedBy = &outside;

  GameObject& copy = world.Instantiate(product);
  GameObject& cbody = Child(copy, "body");
  const Look* c = cbody.GetComponent<Look>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, Look::Kind::Worker);
  EXPECT_EQ(c->index, 4);
  EXPECT_TRUE(c->flipped);
  EXPECT_FALSE(c->pinned);
  EXPECT_EQ(c->replacedBy.get(), &Child(copy, "handle")) << "the copy's stand-in is in the copy";
  const Look* clid = Child(cbody, "lid").GetComponent<Look>();
  ASSERT_NE(clid, nullptr);
  EXPECT_TRUE(clid->pinned);
  EXPECT_EQ(clid->replacedBy.get(), &outside);
  EXPECT_EQ(worker.replacedBy.get(), &handle) << "the original keeps its own";
}

TEST_F(InstantiateTest, CopiesRunAwakeAndOnEnableAfterTheirReferencesAreRewritten) {
  P(product).peer = &P(body);
  // Runs before the copy is made: a copied counter of 0 plus one Awake gives exactly 1.
  ZeroCounts();
  GameObject& copy = world.Instantiate(product);
  EXPECT_EQ(P(copy).awakes, 1);
  EXPECT_EQ(P(copy).enables, 1);
  EXPECT_EQ(P(copy).peerSeenInAwake, "body");
  EXPECT_EQ(P(Child(copy, "body")).awakes, 1);
}

TEST_F(InstantiateTest, InactivePartsAreCopiedInactiveAndWakeWhenActivated) {
  ZeroCounts();
  GameObject& copy = world.Instantiate(product);
  GameObject& chandle = Child(copy, "handle");
  EXPECT_FALSE(chandle.activeSelf());
  EXPECT_EQ(P(chandle).awakes, 0);
  // No frame is stepped after this, so Awake and OnEnable must run within the call.
  chandle.SetActive(true);
  EXPECT_EQ(P(chandle).awakes, 1);
  EXPECT_EQ(P(chandle).enables, 1);
}

TEST_F(InstantiateTest, AnInactiveRootIsCopiedInactive) {
  product.SetActive(false);
  ZeroCounts();
  GameObject& copy = world.Instantiate(product);
  EXPECT_FALSE(copy.activeSelf());
  // body was not switched off itself; its copy stays asleep because the root above it is inactive.
  EXPECT_EQ(P(Child(copy, "body")).awakes, 0);
}

TEST_F(InstantiateTest, APlacedCopyIsInPlaceBeforeItsAwake) {
  GameObject& parent = world.CreateObject("parent");
  parent.transform().SetPosition({100, 0, 0});
  GameObject& copy = world.Instantiate(product, {1, 2, 3}, QuatFromEuler({0, 90, 0}), &parent.transform());
  EXPECT_EQ(copy.transform().parent(), &parent.transform());
  EXPECT_EQ(P(copy).positionSeenInAwake, copy.transform().position());
  // The position given is in world space: read as local to the parent at x 100, it would put the
  // copy at x 101.
  EXPECT_NEAR(copy.transform().position().x, 1, 1e-4);
  // The quarter turn about y leaves heights alone, so body's local y of 1 adds to the root's 2.
  EXPECT_NEAR(Child(copy, "body").transform().position().y, 3, 1e-4);
}

TEST_F(InstantiateTest, CopyingATreeUnderItselfCopiesItOnce) {
  GameObject& copy = world.Instantiate(product, &product.transform());
  EXPECT_EQ(copy.transform().parent(), &product.transform());
  // The copy becomes a child of the tree being copied. Two children show that it did not take in
  // itself, while product goes from 2 to 3.
  EXPECT_EQ(copy.transform().childCount(), 2);
  EXPECT_EQ(product.transform().childCount(), 3);
  EXPECT_EQ(world.FindObjectsOfType<Part>(true).size(), 1u + 4u + 4u);
}

TEST_F(InstantiateTest, DestroyingACopyLeavesTheOriginal) {
  GameObject& copy = world.Instantiate(product);
  world.Destroy(copy);
  Frames(1);
  EXPECT_EQ(product.transform().childCount(), 2);
  EXPECT_EQ(P(lid).label, "lid");
  EXPECT_EQ(world.FindObjectsOfType<Part>(true).size(), 1u + 4u);
}

namespace {
// Tells a fresh build from a cached one; the test resets it, since it outlives a single test.
int g_builds = 0;
void BuildCrate(Prefab& prefab, const std::string& path) {
  ++g_builds;
  // Takes what follows the first slash: "TestCrates/Oak" has it at index 10, so the name is "Oak".
  // Without a slash, npos + 1 wraps to 0 and the whole path is used.
  GameObject& root = prefab.Create(path.substr(path.find('/') + 1));
  GameObject& slat = prefab.Create("slat", &root.transform());
  slat.transform().SetLocalPosition({0, 0.5f, 0});
  Part& p = root.AddComponent<Part>();
  p.peer = &slat.AddComponent<Part>();
  p.count = 3;
}
}  // namespace

TEST_F(InstantiateTest, APrefabIsBuiltOnceAndCopiedIntoTheWorld) {
  Resources::RegisterPrefab("TestCrates/", BuildCrate);
  g_builds = 0;
  GameObject* prefab = Resources::Load("TestCrates/Oak");
  ASSERT_NE(prefab, nullptr);
  EXPECT_EQ(Resources::Load("TestCrates/Oak"), prefab);
  EXPECT_EQ(g_builds, 1);
  EXPECT_FALSE(prefab->live());
  EXPECT_EQ(P(*prefab).awakes, 0) << "prefabs run no lifecycle steps";
  EXPECT_EQ(world.FindObjectOfType<Part>(true), &outsidePart) << "prefabs are not in the world";

  GameObject& crate = world.Instantiate(*prefab);
  EXPECT_TRUE(crate.live());
  EXPECT_EQ(crate.name(), "Oak(Clone)");
  EXPECT_EQ(P(crate).awakes, 1);
  EXPECT_EQ(P(crate).count, 3);
  EXPECT_EQ(P(crate).peer, &P(Child(crate, "slat")));
  Frames(1);
  EXPECT_EQ(P(crate).peer->gameObject().transform().position(), Vec3(0, 0.5f, 0));
  // Resources is reached through static calls rather than the fixture, so the test clears it
  // itself.
  Resources::Clear();
}

TEST_F(InstantiateTest, AnUnknownResourceIsLoggedAndNull) {
  // Must exist before the load, or the line would not be captured.
  Log::Capture log;
  EXPECT_EQ(Resources::Load("Nowhere/thing"), nullptr);
  EXPECT_TRUE(log.Contains("Resource not found: Nowhere/thing"));
}
