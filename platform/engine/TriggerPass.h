// The trigger pass of a frame: moves falling bodies, finds the collider pairs that began or ended
// touching, and raises OnTriggerEnter on both sides once per new contact. A contact needs a body on
// one side and a trigger on one side, as the usual engines do.
//
// Only what moved is looked at. A collider whose transform moved (the transform says so) is moving
// for a few passes, the others rest. The resting colliders' ends along the axis on which they
// spread furthest (a production line runs along Z) are sorted once, when that set changes; each
// mover keeps its place among them, and while its extent on the other two axes stays as it was, a
// pair of it and a resting collider can only change where one of its ends passed one of theirs.
// Movers meet each other by a sweep; two resting colliders keep what they had.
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
  ~TriggerPass();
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
  friend class Transform;
  void MoveBodies(float dt);
  void Queue(Collider& c);  // c's box is taken again at the next pass
  void Unqueue(Collider& c);
  void CheckShapes();  // queues the colliders whose shape or trigger flag changed
  void TakeMoved();    // the boxes of the queued colliders
  void SortByX();
  void SortSets();  // the moving and the resting colliders, when either changed
  void ListMovers();
  void MoversWithResting();
  void QueryResting(uint32_t m);  // m against every resting collider, and its places among them
  void MoversWithMovers();
  void FinishContacts();
  void RaiseEnters();

  // A collider as this pass sees it, by slot, as of its last move: what the pair test needs, and
  // what its box was made from.
  struct Box {
    Bounds bounds;
    Rigidbody* body;
    const SphereCollider* sphere;  // the collider as a sphere, or nullptr
    const BoxCollider* box;        // the collider as a box, or nullptr
    uint32_t serial;
    bool trigger;
    Vec3 center, shape;
  };
  // A touching pair by slot, the lower slot first; its key, and which side is raised first, are
  // settled only for a new contact.
  struct Hit {
    uint32_t a, b;
  };
  // One end of a resting collider along the sweep axis.
  struct End {
    float at;
    uint32_t slot;
  };
  // A mover's extent along the sweep axis, for the movers' own sweep.
  struct Span {
    float lo, hi;
    uint32_t slot;
    Rigidbody* body;
  };
  // What a mover's pairs with the resting colliders were last settled against: how many resting
  // upper ends lie below its lower end and lower ends at or below its upper end, and its extent
  // on the other two axes. Valid only while `settled`.
  struct Place {
    uint32_t belowLo = 0, atOrBelowHi = 0;
    float others[4] = {0, 0, 0, 0};
    bool settled = false;
  };
  bool Touches(uint32_t a, uint32_t b) const;    // the pair test of two slots
  bool Touch(const Box& a, const Box& b) const;  // the exact test, for a pair with a sphere
  void Settle(uint32_t a, uint32_t b);           // the pair's contact, as it is now
  void OthersOf(const Bounds& b, float out[4]) const;
  void LayOutTouching();  // touching_ sized for the colliders, from contacts_
  size_t Bit(const Hit& h) const { return h.a * stride_ + h.b; }
  bool Touching(const Hit& h) const { return touching_[Bit(h) >> 6] >> (Bit(h) & 63) & 1; }
  void SetTouching(const Hit& h, bool on);
  Vec3 ShapeOf(const Collider& c, const Box& b) const;

  std::vector<Collider*> slots_;  // colliders in the order added
  std::vector<Box> boxes_;        // by slot
  // Slots by min X, kept between frames by an insertion sort: of a new pair, the collider first in
  // this order is raised first, and a ray that enters two boxes at once takes the first.
  std::vector<uint32_t> byX_;
  std::vector<uint32_t> rank_;      // by slot: its place in byX_
  bool xChanged_ = true;            // a box's min X changed: byX_ sorts again
  std::vector<Rigidbody*> bodies_;  // enabled bodies on active objects
  std::vector<Collider*> queued_;   // colliders that moved, changed or came since the last pass

  static constexpr uint32_t kRestingPasses = 8;  // passes without a move before a collider rests
  uint32_t pass_ = 0;
  std::vector<uint32_t> lastMoved_;  // by slot: the pass it last moved in
  std::vector<uint8_t> moving_;      // by slot
  std::vector<Place> places_;        // by slot, for movers
  std::vector<uint32_t> movingSlots_;
  bool restingChanged_ = true;  // the resting set changed: their ends sort again
  bool moversChanged_ = true;   // only movers came or went
  int axis_ = 0;
  std::vector<End> uppers_, lowers_;      // resting colliders' ends along axis_, sorted
  std::vector<uint32_t> restingSpheres_;  // tried with every mover in every pass
  std::vector<Span> movers_;              // sorted by lo, in the order of the pass before
  std::vector<Hit> moverContacts_;        // touching pairs of two movers as of the last pass
  std::vector<Hit> moverHits_;            // this pass's

  std::vector<Hit> contacts_;  // the pairs touching
  // The same pairs as bits, row a, column b. Laid out again only when colliders come or go.
  std::vector<uint64_t> touching_;
  size_t stride_ = 0;  // bits per row, a multiple of 64
  bool laidOut_ = false;
  bool contactsEnded_ = false;  // some pair stopped touching in this pass
  std::vector<Hit> fresh_;      // this pass's new contacts
  std::vector<std::pair<Collider*, Collider*>> enters_;
};

}  // namespace engine
