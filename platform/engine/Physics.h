// Colliders and bodies. Colliders only raise trigger contacts (no solid response); a body that is
// not kinematic falls under gravity.
#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Rigidbody;
class SphereCollider;
class TriggerPass;

// World-space axis-aligned box.
struct Bounds {
  Vec3 min{0}, max{0};
  bool Overlaps(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
};

class Collider : public Component {
 public:
  Collider();
  Collider(const Collider& o);

  bool isTrigger = true;  // at least one side of a contact must be a trigger
  Vec3 center{0, 0, 0};   // local offset

  // The world box of this collider, recomputed only when its transform moved or its shape changed.
  const Bounds& worldBounds();
  // The body this collider moves with: on its object or the nearest ancestor. Cached until this
  // object's own ancestry changes (a re-parenting above it, a body added or removed on the way).
  Rigidbody* attachedRigidbody();
  uint32_t serial() const { return serial_; }
  // This collider as a sphere, or nullptr: spares the trigger pass a type test per touching pair.
  virtual const SphereCollider* AsSphere() const { return nullptr; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  virtual Bounds ComputeBounds() const = 0;
  // The shape's own measure (a box's size, a sphere's radius): a change of it renews the box.
  virtual Vec3 ShapeSize() const = 0;

 private:
  friend class TriggerPass;
  friend class Transform;
  uint32_t serial_;
  Bounds bounds_;
  uint32_t boundsVersion_ = UINT32_MAX;
  Vec3 boundsCenter_{0}, boundsSize_{0};  // the shape the cached box was made from
  Rigidbody* body_ = nullptr;
  uint64_t bodyStamp_ = UINT64_MAX;
  // While enabled: the pass that holds it, its slot there, the next collider on the same object,
  // and whether the pass has it among those to look at again.
  TriggerPass* pass_ = nullptr;
  uint32_t slot_ = 0;
  Collider* nextOnObject_ = nullptr;
  bool queued_ = false;
};

class BoxCollider : public ComponentOf<BoxCollider, Collider> {
 public:
  Vec3 size{1, 1, 1};  // local size, scaled by the transform

 protected:
  Bounds ComputeBounds() const override;
  Vec3 ShapeSize() const override { return size; }
};

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
 public:
  float radius = 0.5f;  // scaled by the largest axis of the transform's scale

  // World centre and radius, for exact sphere tests.
  Vec3 worldCenter() const;
  float worldRadius() const;
  const SphereCollider* AsSphere() const override { return this; }

 protected:
  Bounds ComputeBounds() const override;
  Vec3 ShapeSize() const override { return Vec3(radius); }
};

// Falls under gravity unless kinematic, whether or not it has colliders.
class Rigidbody : public ComponentOf<Rigidbody> {
 public:
  bool isKinematic = true;  // kinematic bodies move only when the game moves them
  bool useGravity = true;
  Vec3 velocity{0, 0, 0};

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
