#include "platform/engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/TriggerPass.h"
#include "platform/engine/World.h"

namespace engine {
namespace {
uint32_t g_nextSerial = 1;
}

Collider::Collider() : serial_(g_nextSerial++) {}
Collider::Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center), serial_(g_nextSerial++) {}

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
  const Vec3 c = Vec3(m * glm::vec4(center, 1));
  const Vec3 h = size * 0.5f;
  Vec3 e(0);
  for (int axis = 0; axis < 3; ++axis)
    for (int k = 0; k < 3; ++k) e[axis] += std::abs(m[k][axis]) * h[k];
  return {c - e, c + e};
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
