#include "platform/engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/GameObject.h"
#include "platform/engine/TriggerPass.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldOwned.h"

namespace engine {
namespace {
// Each world numbers its own colliders from 1, so that a run's contacts come in the same order
// whatever ran before it or beside it.
struct ColliderSerials {
  uint32_t next = 1;
};
uint32_t NextSerial() { return OfWorld<ColliderSerials>().next++; }

// Four lanes at once, a matrix column: the same sums in the same order as glm's, lane by lane.
typedef float F4 __attribute__((vector_size(16)));
typedef uint32_t U4 __attribute__((vector_size(16)));
F4 Column(const glm::vec4& c) {
  F4 v;
  std::memcpy(&v, &c, sizeof v);
  return v;
}
F4 Abs(F4 v) {
  constexpr U4 kMagnitude = {0x7fffffffu, 0x7fffffffu, 0x7fffffffu, 0x7fffffffu};
  return __builtin_bit_cast(F4, __builtin_bit_cast(U4, v) & kMagnitude);
}
}  // namespace

Collider::Collider() : serial_(NextSerial()) {}
Collider::Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center), serial_(NextSerial()) {}

void Collider::OnEnable() { World::Current().triggers().Add(*this); }
void Collider::OnDisable() { World::Current().triggers().Remove(*this); }

void Rigidbody::OnEnable() { World::Current().triggers().AddBody(*this); }
void Rigidbody::OnDisable() { World::Current().triggers().RemoveBody(*this); }

// gameObject().transform() rather than transform(): the trigger pass asks every collider each
// frame, and this form is inlined.
const Bounds& Collider::worldBounds() {
  const uint32_t v = gameObject().transform().worldVersion();
  const Vec3 size = ShapeSize();
  if (v != boundsVersion_ || center != boundsCenter_ || size != boundsSize_) {
    bounds_ = ComputeBounds();
    boundsVersion_ = v;
    boundsCenter_ = center;
    boundsSize_ = size;
  }
  return bounds_;
}

Rigidbody* Collider::attachedRigidbody() {
  const uint64_t stamp = gameObject().transform().ancestryStamp();
  if (stamp != bodyStamp_) {
    body_ = gameObject().GetComponentInParent<Rigidbody>();
    bodyStamp_ = stamp;
  }
  return body_;
}

Bounds BoxCollider::ComputeBounds() const {
  const Mat4& m = gameObject().transform().localToWorld();
  const F4 m0 = Column(m[0]), m1 = Column(m[1]), m2 = Column(m[2]), m3 = Column(m[3]);
  // The centre as m * (center, 1) sums it; the half extents as |m[k][axis]| * h[k] over k, from 0.
  const F4 c = (m0 * center.x + m1 * center.y) + (m2 * center.z + m3 * 1.0f);
  const Vec3 h = size * 0.5f;
  const F4 zero = {0, 0, 0, 0};
  const F4 e = ((zero + Abs(m0) * h.x) + Abs(m1) * h.y) + Abs(m2) * h.z;
  const F4 lo = c - e, hi = c + e;
  return {Vec3(lo[0], lo[1], lo[2]), Vec3(hi[0], hi[1], hi[2])};
}

Vec3 SphereCollider::worldCenter() const { return gameObject().transform().TransformPoint(center); }

float SphereCollider::worldRadius() const {
  const Vec3 s = glm::abs(gameObject().transform().lossyScale());
  return radius * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::ComputeBounds() const {
  const Vec3 c = worldCenter();
  const float r = worldRadius();
  return {c - Vec3(r), c + Vec3(r)};
}

}  // namespace engine
