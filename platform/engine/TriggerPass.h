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
  void TakeBoxes();  // also the spread of the boxes' lower corners, for SortSweep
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
  // A set of pair keys (never 0) in an open-addressed table, rebuilt whole rather than erased from.
  class PairSet {
   public:
    void Reset(size_t count);  // empties it, with room for count keys
    void Insert(uint64_t key);
    bool Contains(uint64_t key) const;

   private:
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
    std::vector<uint64_t> table_;
    uint64_t mask_ = 0;
    int shift_ = 64;
  };
  bool Touch(const Box& a, const Box& b) const;  // the exact test, for a pair with a sphere
  void IndexContacts();  // contactSet_ from contacts_
  // A touching pair by slot; which side is raised first is settled only for a new contact.
  struct Hit {
    uint64_t key;
    uint32_t a, b;
  };
  std::vector<Collider*> slots_;  // colliders in the order added
  // Slots by min X, kept between frames by an insertion sort: of a new pair, the collider first in
  // this order is raised first, and a ray that enters two boxes at once takes the first.
  std::vector<uint32_t> byX_;
  std::vector<uint32_t> sweep_;  // slots by min along axis_, kept between frames
  int axis_ = 0;
  Vec3 spread_{0};  // of the boxes' lower corners, this pass
  std::vector<Box> boxes_;    // by slot, filled each pass
  std::vector<Span> spans_;   // this pass's spans, in sweep order
  std::vector<Hit> hits_;     // touching pairs of this pass
  std::vector<Rigidbody*> bodies_;  // enabled bodies on active objects
  std::vector<uint64_t> contacts_, found_;  // pair keys, in the order the sweep found them
  PairSet contactSet_, foundSet_;           // the same keys, for lookups
  std::vector<Hit> fresh_;  // this frame's new contacts
  std::vector<std::pair<Collider*, Collider*>> enters_;
};

}  // namespace engine
