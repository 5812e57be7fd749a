// The trigger pass of a frame: moves falling bodies, finds overlapping collider pairs by a sweep
// along X, and raises OnTriggerEnter on both sides once per new contact. A contact needs a body
// on one side and a trigger on one side, as the usual engines do.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Physics.h"

namespace engine {

class Collider;
class Rigidbody;

class TriggerPass {
 public:
  TriggerPass() = default;
  TriggerPass(const TriggerPass&) = delete;
  TriggerPass& operator=(const TriggerPass&) = delete;

  void Add(Collider& c);
  void Remove(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  // Falling bodies, contact search and enter events.
  void Step(float dt);
  // Bumped by any re-parenting, so colliders re-find their body.
  static void HierarchyChanged();
  static uint64_t hierarchyEpoch();

  // The nearest collider whose world box the ray enters, or nullptr.
  Collider* Raycast(Vec3 origin, Vec3 direction) const;

  Vec3 gravity{0, -9.81f, 0};
  size_t colliderCount() const { return colliders_.size(); }
  size_t contactCount() const { return contacts_.size(); }

 private:
  void MoveBodies(float dt);
  void FindContacts();
  void RaiseEnters();

  struct Box {
    Collider* collider;
    Bounds bounds;
    Rigidbody* body;
  };
  std::vector<Collider*> colliders_;  // kept sorted by min X between frames (insertion sort)
  std::vector<Box> boxes_;            // this pass's view of colliders_, in the same order
  std::vector<Rigidbody*> bodies_;    // enabled bodies on active objects
  std::vector<uint64_t> contacts_, found_;
  std::vector<std::pair<Collider*, Collider*>> enters_;
};

}  // namespace engine
