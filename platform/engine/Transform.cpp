#include "platform/engine/Transform.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"

namespace engine {
namespace {
constexpr uint32_t kSign = 0x80000000u;
uint32_t SignOf(float f) { return std::bit_cast<uint32_t>(f) & kSign; }
float ZeroWithSign(uint32_t sign) { return std::bit_cast<float>(sign & kSign); }

// translate(p) * mat4_cast(q) * scale(s), entry by entry, without the two 4x4 products. Every
// float equals the one of the three-matrix product, signed zeros included: an entry of the
// product is its one non-zero term plus terms that are products with zero, and those only
// matter when the entry is zero, where the sum is -0 exactly when every term is -0. So each
// entry is its main term plus a zero carrying the AND of the zero terms' signs.
// (Only infinite or NaN inputs, which the product smears over whole columns, differ.)
Mat4 LocalTrs(Vec3 p, Quat q, Vec3 s) {
  const glm::mat3 r = glm::mat3_cast(q);
  const Vec3 t = p + 0.0f;  // translate() ends with + 0: a -0 offset becomes +0
  // r * [I | t]-product: entry (j, k) gets 0 * r[j][i] for i != k and t[k] * 0.
  glm::mat3 m;
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) {
      const uint32_t zs = SignOf(r[j][(k + 1) % 3]) & SignOf(r[j][(k + 2) % 3]) & SignOf(t[k]);
      m[j][k] = r[j][k] + ZeroWithSign(zs);
    }
  // times scale(s): entry (j, k) gets m[i][k] * (0 * s[j]) for i != j and t[k] * (0 * s[j]).
  Mat4 out;
  for (int j = 0; j < 3; ++j) {
    const uint32_t sj = SignOf(s[j]);
    for (int k = 0; k < 3; ++k) {
      const uint32_t zs = (SignOf(m[(j + 1) % 3][k]) ^ sj) & (SignOf(m[(j + 2) % 3][k]) ^ sj) & (SignOf(t[k]) ^ sj);
      out[j][k] = m[j][k] * s[j] + ZeroWithSign(zs);
    }
    out[j][3] = ZeroWithSign(sj);
  }
  out[3] = glm::vec4(t, 1.0f);
  return out;
}
}  // namespace

Quat QuatFromEuler(Vec3 d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 EulerFromQuat(Quat q) {
  // Inverse of Y * X * Z.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float sx = -m[2][1];
  float x, y, z;
  if (std::abs(sx) < 0.99999f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  Vec3 deg = glm::degrees(Vec3(x, y, z));
  for (int i = 0; i < 3; ++i)
    if (deg[i] < 0) deg[i] += 360.0f;
  return deg;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) return;
  if (p && (p == this || p->IsChildOf(*this))) return;  // a cycle would orphan the subtree
  const Mat4 oldWorld = localToWorld();
  const bool wasActive = owner_->activeInHierarchy();
  DetachFromParent();
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (worldPositionStays) {
    const Mat4 local = p ? glm::inverse(p->localToWorld()) * oldWorld : oldWorld;
    localPosition_ = Vec3(local[3]);
    Vec3 sc(glm::length(Vec3(local[0])), glm::length(Vec3(local[1])), glm::length(Vec3(local[2])));
    localScale_ = sc;
    const glm::mat3 rot(Vec3(local[0]) / (sc.x == 0 ? 1 : sc.x), Vec3(local[1]) / (sc.y == 0 ? 1 : sc.y),
                        Vec3(local[2]) / (sc.z == 0 ? 1 : sc.z));
    localRotation_ = glm::normalize(glm::quat_cast(rot));
  }
  MarkDirty();
  AncestryChanged();
  owner_->OnHierarchyChanged(wasActive);
}

void Transform::AncestryChanged() {
  // One counter for all transforms: a stamp is never reused, so a cache never mistakes a new
  // ancestry for the one it saw.
  static uint64_t nextStamp = 0;
  const uint64_t stamp = ++nextStamp;
  std::vector<Transform*> stack{this};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->ancestryStamp_ = stamp;
    stack.insert(stack.end(), t->children_.begin(), t->children_.end());
  }
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

Transform* Transform::Find(std::string_view name) const {
  for (Transform* c : children_)
    if (c->owner_->name() == name) return c;
  return nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = parent_; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(Quat q) {
  localRotation_ = q;
  MarkDirty();
}

Vec3 Transform::localEulerAngles() const { return EulerFromQuat(localRotation_); }

void Transform::SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkDirty();
}

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

void Transform::SetPosition(Vec3 p) {
  SetLocalPosition(parent_ ? Vec3(glm::inverse(parent_->localToWorld()) * glm::vec4(p, 1)) : p);
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quat q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

const Mat4& Transform::localToWorld() const {
  if (dirty_) {
    const Mat4 local = LocalTrs(localPosition_, localRotation_, localScale_);
    world_ = parent_ ? parent_->localToWorld() * local : local;
    dirty_ = false;
    ++version_;
  }
  return world_;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(localToWorld() * glm::vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  return Vec3(worldToLocal() * glm::vec4(world, 1));
}

void Transform::MarkDirty() {
  // A clean child never sits under a dirty parent, so a dirty node's subtree is dirty already.
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

}  // namespace engine
