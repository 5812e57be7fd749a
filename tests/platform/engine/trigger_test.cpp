// The trigger pass: one enter per new contact on both sides, contacts that end and begin again,
// colliders switched off and on, falling bodies, shapes, and the nearest collider on a ray.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "tests/platform/engine/WorldFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// Records the names of the objects it touched.
class Contacts : public ComponentOf<Contacts> {
 public:
  // Enters are kept in the order they arrive, repeats included, so a test can check how many were
  // raised as well as which objects raised them.
  std::vector<std::string> others;
  void OnTriggerEnter(Collider& other) override { others.push_back(other.gameObject().name()); }
};

using Names = std::vector<std::string>;

// The objects live in the `world` that WorldFixture supplies, and that world moves on when a test
// calls `Frames`. Tests that need a clean scene for each table row build their own `World`
// instead.
struct TriggerTest : WorldFixture {
  // A unit box; with a kinematic body when `body`.
  GameObject& Box(const std::string& name, Vec3 at, bool body, Transform* parent = nullptr) {
    GameObject& go = world.CreateObject(name, parent);
    // This is a world position even under a parent: a box put at x = -4 below a cart at x = -5
    // sits 1 ahead of the cart, not at -9.
    go.transform().SetPosition(at);
    // The collider keeps its default settings, a unit cube that is a trigger. Two such boxes on
    // one axis therefore touch while their centres are less than 1 apart.
    go.AddComponent<BoxCollider>();
    go.AddComponent<Contacts>();
    if (body) go.AddComponent<Rigidbody>();
    return go;
  }
  // The reference leads to the component's live list, so each call sees what the latest frame
  // added. The pointer is used without a null check, so the object must carry a `Contacts`, as
  // those from `Box` do.
  static Names& Seen(GameObject& go) { return go.GetComponent<Contacts>()->others; }
};

}  // namespace

TEST_F(TriggerTest, ANewContactRaisesOneEnterOnBothSides) {
  GameObject& mover = Box("mover", {-5, 0, 0}, true);
  GameObject& zone = Box("zone", {0, 0, 0}, false);
  // This frame, with the boxes 5 apart, sets the baseline: it shows that the enter seen later
  // comes from the move and not from the objects being created.
  Frames(1);
  EXPECT_TRUE(Seen(mover).empty());
  // The mover now spans x from 0 to 1 and the zone from -0.5 to 0.5, an overlap of half a unit.
  mover.transform().SetPosition({0.5f, 0, 0});
  Frames(1);
  EXPECT_EQ(Seen(mover), Names{"zone"});
  EXPECT_EQ(Seen(zone), Names{"mover"});
}

TEST_F(TriggerTest, StayingInContactRaisesNothingMore) {
  GameObject& mover = Box("mover", {0, 0, 0}, true);
  GameObject& zone = Box("zone", {0, 0, 0}, false);
  Frames(1);
  for (int i = 0; i < 10; ++i) {
    // The offset grows from 0 to 0.45, well below the 1 at which the boxes would part, so one
    // contact lasts through all ten frames while the mover's position keeps changing.
    mover.transform().SetPosition({0.05f * i, 0, 0});
    Frames(1);
  }
  EXPECT_EQ(Seen(mover).size(), 1u);
  EXPECT_EQ(Seen(zone).size(), 1u);
}

// A long zone holding many bodies at once, as the tap area holds the products: the contacts
// that last are raised once, whatever their number or the order the sweep finds them in, and the
// ones that end and begin again are raised again.
TEST_F(TriggerTest, ManyLastingContactsAreRaisedOnceEachWhileTheyLast) {
  GameObject& zone = Box("zone", {0, 0, 0}, false);
  // The zone reaches from z = -100 to 100. The products start between -90 and 87 and drift by at
  // most 8 in the loop below, so none slips out of an end by accident.
  zone.GetComponent<BoxCollider>()->size = {1, 1, 200};
  std::vector<GameObject*> products;
  // The fixed seed gives the same sequence of numbers on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (int i = 0; i < 60; ++i) {
    // Colliders far off in between, so the pairs' keys are not a plain run.
    for (unsigned k = rng() % 9; k > 0; --k) Box("far", {1000.0f + 3.0f * static_cast<float>(k), 0, 0}, false);
    products.push_back(&Box("p" + std::to_string(i), {0, 0, -90.0f + 3.0f * i}, true));
    // With triggers on both sides, two products passing each other would raise enters of their
    // own. Solid against solid raises nothing, which leaves the zone as their one contact.
    products.back()->GetComponent<BoxCollider>()->isTrigger = false;  // they touch the zone only
  }
  Frames(1);
  EXPECT_EQ(Seen(zone).size(), 60u);
  for (int frame = 0; frame < 20; ++frame) {
    // They pass one another along the line, so the sweep's order changes every frame.
    for (size_t i = 0; i < products.size(); ++i) {
      Transform& t = products[i]->transform();
      // Even products move back and odd ones forward, so p1 at -87 and p2 at -84 close their gap
      // of 3 by 0.8 a frame and have passed each other after four frames.
      t.SetPosition(t.position() + Vec3(0, 0, i % 2 ? 0.4f : -0.4f));
    }
    Frames(1);
  }
  EXPECT_EQ(Seen(zone).size(), 60u);
  for (GameObject* p : products) EXPECT_EQ(Seen(*p), Names{"zone"}) << p->name();
  // Every third one leaves and comes back.
  for (size_t i = 0; i < products.size(); i += 3) products[i]->transform().SetPosition({5, 0, 0});
  // The pass has to see the products outside the zone before they return; this frame is what ends
  // their contacts.
  Frames(1);
  // Coming back to the same spot is harmless: the products are solid to one another, so piling up
  // at the origin adds no contacts between them.
  for (size_t i = 0; i < products.size(); i += 3) products[i]->transform().SetPosition({0, 0, 0});
  Frames(1);
  // Indices 0, 3, up to 57 make 20 products that entered twice: 60 + 20 = 80.
  EXPECT_EQ(Seen(zone).size(), 80u);
  // Product 3 is among those that left and product 4 is not, so the pair shows that a fresh enter
  // goes to the returning bodies and leaves their neighbours alone.
  EXPECT_EQ(Seen(*products[3]), (Names{"zone", "zone"}));
  EXPECT_EQ(Seen(*products[4]), Names{"zone"});
}

TEST_F(TriggerTest, LeavingAndEnteringAgainRaisesAgain) {
  GameObject& mover = Box("mover", {0, 0, 0}, true);
  GameObject& zone = Box("zone", {0, 0, 0}, false);
  Frames(1);
  mover.transform().SetPosition({5, 0, 0});
  // Without a frame at x = 5 the pass would not find the boxes apart, and the return would not
  // count as a new contact.
  Frames(1);
  mover.transform().SetPosition({0, 0, 0});
  Frames(1);
  EXPECT_EQ(Seen(mover), (Names{"zone", "zone"}));
  EXPECT_EQ(Seen(zone), (Names{"mover", "mover"}));
}

TEST_F(TriggerTest, ASwitchedOffColliderRaisesNothingAndComesBackAsANewContact) {
  struct Switch {
    const char* name;
    // Each way of switching gets the zone itself; the last one climbs from there to the holder,
    // which is why the zone is created under a parent in all the cases.
    std::function<void(GameObject& zone, bool on)> set;
  };
  const Switch switches[] = {
      {"collider disabled", [](GameObject& z, bool on) { z.GetComponent<BoxCollider>()->SetEnabled(on); }},
      {"object inactive", [](GameObject& z, bool on) { z.SetActive(on); }},
      {"parent inactive", [](GameObject& z, bool on) { z.transform().parent()->gameObject().SetActive(on); }},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.name);
    // A new world for each case keeps the enters and switched-off objects of one case out of the
    // next.
    World w;
    GameObject& holder = w.CreateObject("holder");
    GameObject& zone = w.CreateObject("zone", &holder.transform());
    zone.AddComponent<BoxCollider>();
    zone.AddComponent<Contacts>();
    GameObject& mover = w.CreateObject("mover");
    mover.AddComponent<BoxCollider>();
    mover.AddComponent<Rigidbody>();
    // The reference is taken once and read after later steps, so it must point into the component
    // and not to a copy of the list.
    auto& moverSeen = mover.AddComponent<Contacts>().others;
    w.Step(kFrame);
    ASSERT_EQ(moverSeen.size(), 1u);
    s.set(zone, false);
    // Several steps are run while the zone is off, so a late enter or one repeated each frame
    // would show up in the count.
    for (int i = 0; i < 3; ++i) w.Step(kFrame);
    EXPECT_EQ(moverSeen.size(), 1u) << "nothing while switched off";
    s.set(zone, true);
    w.Step(kFrame);
    // The first step gives the contact its chance to begin again and the second would reveal a
    // repeat, so a count of exactly 2 rules out both a missing and a doubled enter.
    w.Step(kFrame);
    EXPECT_EQ(moverSeen.size(), 2u) << "switched on again, the contact is new";
    // The zone's own list outlives the switching, so it holds the first enter and the one after
    // the return.
    EXPECT_EQ(zone.GetComponent<Contacts>()->others.size(), 2u);
  }
}

TEST_F(TriggerTest, ContactsNeedABodyOnOneSideAndATriggerOnOneSide) {
  struct Pair {
    const char* name;
    // The two body flags say which object gets a Rigidbody. `sameBody` puts b under a, so that a's
    // body carries both colliders.
    bool bodyA, bodyB, triggerA, triggerB, sameBody;
    bool raises;
  };
  const Pair pairs[] = {
      {"two static triggers", false, false, true, true, false, false},
      {"a body and a static trigger", true, false, true, true, false, true},
      {"two bodies", true, true, true, true, false, true},
      {"a body and a solid static collider", true, false, false, true, false, true},
      {"two solid colliders", true, true, false, false, false, false},
      {"two colliders of one body", true, false, true, true, true, false},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    World w;
    GameObject& a = w.CreateObject("a");
    // No position is set, so both boxes lie at the origin and overlap fully. Whether an enter is
    // raised then depends on the flags alone.
    GameObject& b = w.CreateObject("b", p.sameBody ? &a.transform() : nullptr);
    a.AddComponent<BoxCollider>().isTrigger = p.triggerA;
    // The flag is written on both sides, because a collider left at its default would be a trigger
    // and the row of two solid colliders would raise an enter.
    b.AddComponent<BoxCollider>().isTrigger = p.triggerB;
    if (p.bodyA) a.AddComponent<Rigidbody>();
    if (p.bodyB) b.AddComponent<Rigidbody>();
    // Listening on one side is enough here, as the tests above already show that both sides hear
    // of a contact.
    auto& seen = a.AddComponent<Contacts>().others;
    w.Step(kFrame);
    EXPECT_EQ(seen.size(), p.raises ? 1u : 0u);
  }
}

TEST_F(TriggerTest, BodiesThatAreNotKinematicFallUnderGravity) {
  struct Fall {
    const char* name;
    // `ownCollider` and `childColliders` vary how the body is built, while `kinematic` and
    // `gravity` decide whether it may fall at all.
    bool kinematic, gravity, ownCollider, childColliders;
    bool falls;
  };
  const Fall cases[] = {
      {"a falling body with its own collider", false, true, true, false, true},
      {"a falling body with two colliders on children", false, true, false, true, true},
      {"a falling body with its own and a child's collider", false, true, true, true, true},
      {"a falling body without a collider", false, true, false, false, true},
      {"a kinematic body", true, true, true, false, false},
      {"a body without gravity", false, false, true, false, false},
  };
  for (const Fall& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    GameObject& go = w.CreateObject("body");
    auto& body = go.AddComponent<Rigidbody>();
    body.isKinematic = c.kinematic;
    body.useGravity = c.gravity;
    if (c.ownCollider) go.AddComponent<BoxCollider>();
    // The expected fall is the same with none, one or three colliders. A step that moved the body
    // once for each collider would make it drop twice as far with the two children.
    if (c.childColliders)
      for (const char* name : {"left", "right"}) w.CreateObject(name, &go.transform()).AddComponent<SphereCollider>();
    for (int i = 0; i < 60; ++i) w.Step(kFrame);
    if (!c.falls) {
      // Exact equality is meant: a body that must not fall is not to drift even by a rounding
      // error.
      EXPECT_EQ(go.transform().position().y, 0);
      continue;
    }
    // One second of semi-implicit steps: v = g t, y = g dt^2 n(n+1)/2.
    EXPECT_NEAR(body.velocity.y, -9.81, 1e-3);
    // With n = 60 this gives 9.81 / 3600 * 1830 = 4.987 downwards. The smooth formula g t^2 / 2
    // gives 4.905, far outside the tolerance, so the velocity has to be updated before the
    // position in each step.
    EXPECT_NEAR(go.transform().position().y, -9.81 * kFrame * kFrame * 60 * 61 / 2, 1e-3);
  }
}

TEST_F(TriggerTest, ShapesTouchByTheirTrueForm) {
  struct Shape {
    bool sphere;
    Vec3 at;
    // One number serves both forms, so a sphere and a box of equal size have the same extent along
    // the axes, and rows can swap one for the other.
    float size = 1;  // box edge or sphere diameter
    Vec3 scale{1, 1, 1};
    Vec3 center{0, 0, 0};
  };
  struct Case {
    const char* name;
    Shape a, b;
    bool touch;
  };
  // The rows stay close to the limit. Spheres at (0.75, 0.75) have overlapping bounds but centres
  // 1.06 apart, more than their radii's sum of 1. A sphere at (0.9, 0.9) is 0.57 from the box's
  // corner, more than its radius of 0.5.
  const Case cases[] = {
      {"boxes that overlap", {false, {0, 0, 0}}, {false, {0.9f, 0, 0}}, true},
      {"boxes apart", {false, {0, 0, 0}}, {false, {1.1f, 0, 0}}, false},
      {"boxes apart on another axis", {false, {0, 0, 0}}, {false, {0.5f, 0, 1.2f}}, false},
      {"spheres that overlap", {true, {0, 0, 0}}, {true, {0.9f, 0, 0}}, true},
      {"spheres whose boxes overlap but not they", {true, {0, 0, 0}}, {true, {0.75f, 0.75f, 0}}, false},
      {"a sphere on a box's face", {true, {0.9f, 0, 0}}, {false, {0, 0, 0}}, true},
      {"a sphere off a box's corner", {true, {0.9f, 0.9f, 0}}, {false, {0, 0, 0}}, false},
      {"a scaled box reaches further", {false, {0, 0, 0}, 1, {3, 1, 1}}, {false, {1.8f, 0, 0}}, true},
      {"a scaled sphere reaches further", {true, {0, 0, 0}, 1, {2, 2, 2}}, {false, {1.4f, 0, 0}}, true},
      {"an offset centre moves the box", {false, {0, 0, 0}, 1, {1, 1, 1}, {2, 0, 0}}, {false, {2.5f, 0, 0}}, true},
      {"a larger box", {false, {0, 0, 0}, 4}, {false, {2.2f, 0, 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    std::vector<std::string>* seen = nullptr;
    // Walking over the addresses lets the loop tell the first shape from the second by pointer, so
    // two rows with equal values are still told apart.
    for (const Shape* s : {&c.a, &c.b}) {
      GameObject& go = w.CreateObject(s == &c.a ? "a" : "b");
      go.transform().SetPosition(s->at);
      // Scale has to widen the collider too: a box of edge 1 scaled by 3 reaches x = 1.5, past the
      // left side of its neighbour at 1.3.
      go.transform().SetLocalScale(s->scale);
      // The size is set through the concrete type, while the centre belongs to the shared base, so
      // this pointer lets one line below set it for both forms.
      Collider* col;
      if (s->sphere) {
        auto& sc = go.AddComponent<SphereCollider>();
        sc.radius = s->size / 2;
        col = &sc;
      } else {
        auto& bc = go.AddComponent<BoxCollider>();
        bc.size = Vec3(s->size);
        col = &bc;
      }
      // An offset of 2 makes the box span 1.5 to 2.5, though its object stays at the origin, and
      // so it meets the box that begins at 2.
      col->center = s->center;
      if (s == &c.a) {
        // One body is enough to let the pair raise an enter, and the list is taken on that same
        // side, so `seen` is set before the step below.
        go.AddComponent<Rigidbody>();
        seen = &go.AddComponent<Contacts>().others;
      }
    }
    w.Step(kFrame);
    EXPECT_EQ(seen->size(), c.touch ? 1u : 0u);
  }
}

TEST_F(TriggerTest, AColliderOnAChildMovesWithItsParentsBody) {
  GameObject& cart = world.CreateObject("cart");
  cart.transform().SetPosition({-5, 0, 0});
  auto& body = cart.AddComponent<Rigidbody>();
  // The bumper gets no body of its own. It counts as moving through the cart's body, and its world
  // offset of 1 ahead of the cart is kept when the cart moves.
  GameObject& bumper = Box("bumper", {-4, 0, 0}, false, &cart.transform());
  GameObject& zone = Box("zone", {0, 0, 0}, false);
  Frames(1);
  // The addresses are compared, so the collider must find exactly the body on its parent.
  EXPECT_EQ(bumper.GetComponent<BoxCollider>()->attachedRigidbody(), &body);
  EXPECT_TRUE(Seen(zone).empty()) << "a static bumper and a static zone";
  // The cart at -1 carries the bumper to x = 0, right onto the zone. The bumper itself is not
  // touched by the test, so its collider has to follow the parent's transform.
  cart.transform().SetPosition({-1, 0, 0});
  Frames(1);
  EXPECT_EQ(Seen(bumper), Names{"zone"});
  // The zone hears the name of the object that holds the collider, not that of the cart holding
  // the body.
  EXPECT_EQ(Seen(zone), Names{"bumper"});
}

TEST_F(TriggerTest, ResizingAColliderChangesWhatItTouches) {
  GameObject& mover = Box("mover", {0, 0, 0}, true);
  Box("zone", {3, 0, 0}, false);
  Frames(1);
  ASSERT_TRUE(Seen(mover).empty());
  // At width 6 the box reaches x = 3 and enters the zone, which begins at 2.5; before, it ended at
  // 0.5. No transform changes, so a pass that refreshed colliders after movement alone would miss
  // this.
  mover.GetComponent<BoxCollider>()->size = {6, 1, 1};
  Frames(1);
  EXPECT_EQ(Seen(mover), Names{"zone"});
}

TEST_F(TriggerTest, RaycastFindsTheNearestColliderOnTheRay) {
  // The farther box is made first, so returning the first hit in creation order would give the
  // wrong answer.
  Box("far", {0, 0, 10}, false);
  Box("near", {0, 0, 5}, false);
  Box("behind", {0, 0, -5}, false);
  // This box is nearer along z than the expected hit, but it spans x from 2.5 to 3.5 and the ray
  // runs along x = 0.
  Box("aside", {3, 0, 2}, false);
  GameObject& off = Box("off", {0, 0, 2}, false);
  // At z = 2 this box would be the nearest hit, so just its being disabled lets the ray go on to
  // the one at 5.
  off.GetComponent<BoxCollider>()->SetEnabled(false);
  // No frame has run yet, so the ray must find the colliders as they stand now, without waiting
  // for a trigger pass.
  Collider* hit = world.triggers().Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->gameObject().name(), "near");
  EXPECT_EQ(world.triggers().Raycast({0, 5, 0}, {0, 0, 1}), nullptr);
  // Cast from z = 20 backwards, the ray meets the box at 10 first, which shows that nearness is
  // measured from the ray's origin along its direction.
  Collider* back = world.triggers().Raycast({0, 0, 20}, {0, 0, -1});
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->gameObject().name(), "far");
}

namespace {
// Writes "self>other" into one log shared by all, so tests see the order across objects.
class EnterLog : public ComponentOf<EnterLog> {
 public:
  // The component does not own the log, and it must be set before the first contact because the
  // handler uses it unchecked.
  Names* log = nullptr;
  void OnTriggerEnter(Collider& other) override {
    log->push_back(gameObject().name() + ">" + other.gameObject().name());
  }
};
}  // namespace

TEST_F(TriggerTest, NewContactsAreRaisedInCreationOrderAndTheSideFurtherLeftFirst) {
  // Static stands far along Z, as on a production line; they touch nothing.
  for (int i = -5; i <= 5; ++i) {
    // The eleven stands form a closed row from z = -16.5 to 16.5. They are 0.2 high and the parts
    // meet at y = 5, so they fill the world without joining in any contact.
    GameObject& stand = world.CreateObject("stand");
    stand.transform().SetPosition({0, 0, 3.0f * static_cast<float>(i)});
    stand.AddComponent<BoxCollider>().size = {1, 0.2f, 3};
  }
  Names log;
  struct Part {
    const char* name;
    Vec3 at, size;
    bool body;
  };
  // m1 comes before the zone along Z but starts right of it; m2 reaches further left than both.
  const Part parts[] = {
      {"zone", {0, 5, 0}, {3, 1, 1}, false},
      {"m1", {0.5f, 5, -0.5f}, {1, 1, 1}, true},
      {"m2", {0, 5, 0.3f}, {4, 1, 1}, true},
  };
  std::vector<GameObject*> made;
  for (const Part& p : parts) {
    GameObject& go = world.CreateObject(p.name);
    made.push_back(&go);
    // The object is added to `made` first, so the offsets are 110, 120 and 130, and the parts
    // start about 10 apart.
    go.transform().SetPosition(p.at + Vec3(0, 0, 100 + 10 * static_cast<float>(made.size())));
    go.AddComponent<BoxCollider>().size = p.size;
    go.AddComponent<EnterLog>().log = &log;
    if (p.body) go.AddComponent<Rigidbody>();
  }
  Frames(1);
  ASSERT_TRUE(log.empty());
  // All three parts are moved before the next frame, so their three contacts begin in the same
  // pass and the log shows the order within it.
  for (size_t i = 0; i < made.size(); ++i) made[i]->transform().SetPosition(parts[i].at);
  Frames(1);
  // The pairs follow creation: zone with m1, zone with m2, m1 with m2. Within a pair the smaller
  // left edge goes first: m2 starts at x = -2, the zone at -1.5 and m1 at 0, so the zone precedes
  // m1 but follows m2.
  EXPECT_EQ(log, (Names{"zone>m1", "m1>zone", "m2>zone", "zone>m2", "m2>m1", "m1>m2"}));
}

TEST_F(TriggerTest, AColliderSwitchedOffAndOnWithinOneFrameEntersAgain) {
  GameObject& mover = Box("mover", {0, 0, 0}, true);
  GameObject& zone = Box("zone", {0, 0, 0}, false);
  Frames(3);
  ASSERT_EQ(Seen(mover).size(), 1u);
  auto* collider = zone.GetComponent<BoxCollider>();
  collider->SetEnabled(false);
  // No frame runs between the two calls, so the collider looks the same at both frame ends. The
  // switching itself has to end the old contact.
  collider->SetEnabled(true);
  Frames(2);
  EXPECT_EQ(Seen(mover), (Names{"zone", "zone"}));
  EXPECT_EQ(Seen(zone), (Names{"mover", "mover"}));
}

// Colliders that come and go elsewhere (before the touching ones, or enough of them to need a
// wider bookkeeping) leave lasting contacts lasting: nothing is raised again, and a contact that
// ends and begins again afterwards is still new.
TEST_F(TriggerTest, LastingContactsStayLastingWhileOtherCollidersComeAndGo) {
  struct Change {
    const char* name;
    // A change receives the fixture, to make boxes or run frames, and the boxes created ahead of
    // the zone and movers.
    std::function<void(TriggerTest&, std::vector<GameObject*>& earlier)> apply;
  };
  const Change changes[] = {
      {"one made before them switched off", [](TriggerTest&, auto& e) { e[1]->SetActive(false); }},
      {"all made before them switched off",
       [](TriggerTest&, auto& e) {
         for (GameObject* g : e) g->SetActive(false);
       }},
      {"one made before them switched off and on",
       [](TriggerTest& t, auto& e) {
         e[0]->SetActive(false);
         // The frame lets the pass work without this collider before it returns, so its removal
         // and its return are handled in separate frames.
         t.Frames(1);
         e[0]->SetActive(true);
       }},
      {"seventy more made",
       [](TriggerTest& t, auto&) {
         for (int i = 0; i < 70; ++i) t.Box("extra", {-500, 0, 3.0f * static_cast<float>(i)}, false);
       }},
  };
  float x = 0;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // The cases share one world and leave their objects behind, so each is set up 100 further
    // along x, out of reach of the earlier ones.
    x += 100;
    std::vector<GameObject*> earlier;
    for (int i = 0; i < 4; ++i) earlier.push_back(&Box("earlier", {x, 50, 3.0f * static_cast<float>(i)}, false));
    GameObject& zone = Box("zone", {x, 0, 0}, false);
    // The zone covers z from -10 to 10, and the movers between -3 and 3 shift by 0.3 in all, so
    // their contacts last through the change.
    zone.GetComponent<BoxCollider>()->size = {1, 1, 20};
    std::vector<GameObject*> movers;
    for (int i = 0; i < 3; ++i) movers.push_back(&Box("m", {x, 0, -3.0f + 3.0f * static_cast<float>(i)}, true));
    Frames(1);
    ASSERT_EQ(Seen(zone).size(), 3u);
    change.apply(*this, earlier);
    for (int frame = 0; frame < 3; ++frame) {
      for (GameObject* m : movers) m->transform().SetPosition(m->transform().position() + Vec3(0, 0, 0.1f));
      Frames(1);
    }
    EXPECT_EQ(Seen(zone).size(), 3u) << "lasting contacts raised again";
    for (GameObject* m : movers) EXPECT_EQ(Seen(*m), Names{"zone"});
    const Vec3 at = movers[2]->transform().position();
    // Ten units up is clear of the zone and still far below the earlier boxes at y = 50, so the
    // move ends one contact and starts none.
    movers[2]->transform().SetPosition(at + Vec3(0, 10, 0));
    Frames(1);
    movers[2]->transform().SetPosition(at);
    Frames(1);
    EXPECT_EQ(Seen(*movers[2]), (Names{"zone", "zone"})) << "a contact begun again is new";
    EXPECT_EQ(Seen(zone).size(), 4u);
  }
}
