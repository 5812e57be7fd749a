// The body a collider moves with follows its own ancestry: re-parenting above it, and a body
// added or removed on the way, are seen at the next lookup.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "tests/platform/engine/WorldFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// Builds the chain cart, crate, box, with a body on the cart and the collider on the box. Members
// are initialised in the order declared, and each line uses objects from the ones above, so the
// order must be kept.
struct AttachedBodyTest : WorldFixture {
  GameObject& cart = world.CreateObject("cart");
  Rigidbody& cartBody = cart.AddComponent<Rigidbody>();
  GameObject& crate = world.CreateObject("crate", &cart.transform());
  GameObject& box = world.CreateObject("box", &crate.transform());
  BoxCollider& collider = box.AddComponent<BoxCollider>();
};

TEST_F(AttachedBodyTest, ACollidersBodyIsTheNearestOneAtOrAboveIt) {
  EXPECT_EQ(collider.attachedRigidbody(), &cartBody);
  Rigidbody& own = box.AddComponent<Rigidbody>();
  EXPECT_EQ(collider.attachedRigidbody(), &own) << "a body on the collider's object wins";
}

TEST_F(AttachedBodyTest, ReparentingAnAncestorChangesTheBody) {
  // Looking the body up before the change gives the collider a chance to remember it; a stale
  // answer would then show in the later checks. The other tests start the same way.
  EXPECT_EQ(collider.attachedRigidbody(), &cartBody);
  GameObject& truck = world.CreateObject("truck");
  Rigidbody& truckBody = truck.AddComponent<Rigidbody>();
  crate.transform().SetParent(&truck.transform());
  EXPECT_EQ(collider.attachedRigidbody(), &truckBody);
  // With no parent the crate becomes a root, and neither it nor the box has a body, so the lookup
  // ends with null.
  crate.transform().SetParent(nullptr);
  EXPECT_EQ(collider.attachedRigidbody(), nullptr);
}

TEST_F(AttachedBodyTest, ABodyAddedOrRemovedAboveIsSeen) {
  EXPECT_EQ(collider.attachedRigidbody(), &cartBody);
  Rigidbody& crateBody = crate.AddComponent<Rigidbody>();
  EXPECT_EQ(collider.attachedRigidbody(), &crateBody);
  crate.DestroyComponent(crateBody);
  // One frame is stepped before the lookup, so the test covers the state after the frame in which
  // the body was destroyed.
  Frames(1);
  EXPECT_EQ(collider.attachedRigidbody(), &cartBody) << "a destroyed body is not kept";
}

// A hierarchy change that does not touch the collider's ancestors must leave its answer alone,
// even when the new parent has a body.
TEST_F(AttachedBodyTest, ReparentingElsewhereKeepsTheBody) {
  EXPECT_EQ(collider.attachedRigidbody(), &cartBody);
  GameObject& a = world.CreateObject("a");
  GameObject& b = world.CreateObject("b");
  b.AddComponent<Rigidbody>();
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(collider.attachedRigidbody(), &cartBody);
}

}  // namespace
