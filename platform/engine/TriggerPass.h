// The trigger pass of a frame: moves falling bodies, finds overlapping collider pairs by a sweep
// along the axis on which the colliders spread furthest (a production line runs along Z), and
// raises OnTriggerEnter on both sides once per new contact. A contact needs a body on one side
// and a trigger on one side, as the usual engines do.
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
  // The nearest collider whose world box the ray enters, or nullptr.
  Collider* Raycast(Vec3 origin, Vec3 direction) const;

  Vec3 gravity{0, -9.81f, 0};
  size_t colliderCount() const { return slots_.size(); }
  size_t contactCount() const { return contacts_.size(); }

 private:
  void MoveBodies(float dt);
  void TakeBoxes();
  void SortSweep();
  template <int A>
  void SortAlong(bool turned);  // sweep order and spans along axis A
  void Sweep();
  void MergeContacts();
  void RaiseEnters();

  // A collider as this pass sees it, by slot: what the sweep needs without going back to it.
  struct Box {
    Bounds bounds;
    Rigidbody* body;
    const SphereCollider* sphere;  // the collider as a sphere, or nullptr
    uint32_t serial;
    uint32_t rank;  // place in the X order
    bool trigger;
  };
  // A collider's extent along the sweep axis, with what the pair filter and the box test need,
  // in sweep order.
  struct Span {
    float lo, hi;
    Rigidbody* body;
    uint32_t slot;
    bool trigger;
    Bounds bounds;
  };
  bool Touch(const Box& a, const Box& b) const;  // the exact test, for a pair with a sphere
  // A touching pair by slot, the lower slot first; its key, and which side is raised first, are
  // settled only for a new contact.
  struct Hit {
    uint32_t a, b;
  };
  void LayOutTouching();  // touching_ sized for the colliders, from contacts_
  size_t Bit(const Hit& h) const { return h.a * stride_ + h.b; }
  std::vector<Collider*> slots_;  // colliders in the order added
  // Slots by min X, kept between frames by an insertion sort: of a new pair, the collider first in
  // this order is raised first, and a ray that enters two boxes at once takes the first.
  std::vector<uint32_t> byX_;
  std::vector<uint32_t> sweep_;  // slots by min along axis_, kept between frames
  int axis_ = 0;
  std::vector<Box> boxes_;    // by slot, filled each pass
  std::vector<Span> spans_;   // this pass's spans, in sweep order
  std::vector<Hit> hits_;     // touching pairs of this pass
  std::vector<Rigidbody*> bodies_;  // enabled bodies on active objects
  std::vector<Hit> contacts_;  // the pairs touching as of the last pass
  // The same pairs as bits, row a, column b: a hit asks whether it touched the pass before in
  // one load. Laid out again only when colliders come or go.
  std::vector<uint64_t> touching_;
  size_t stride_ = 0;  // bits per row, a multiple of 64
  bool laidOut_ = false;
  std::vector<Hit> fresh_;  // this frame's new contacts
  std::vector<std::pair<Collider*, Collider*>> enters_;
};

}  // namespace engine
