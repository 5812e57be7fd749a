#include "platform/engine/Transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"

namespace engine {
namespace {
// Four lanes at once (a matrix column): the sign logic below runs on whole columns.
typedef float F4 __attribute__((vector_size(16)));
typedef uint32_t U4 __attribute__((vector_size(16)));
constexpr U4 kSign = {0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u};

F4 Lanes(float x, float y, float z) { return F4{x, y, z, 0.0f}; }
F4 Load(const glm::vec4& c) { return F4{c.x, c.y, c.z, c.w}; }
U4 SignOf(F4 v) { return __builtin_bit_cast(U4, v) & kSign; }
F4 ZeroWithSign(U4 sign) { return __builtin_bit_cast(F4, sign & kSign); }

// The sign bits of an offset, on which the signed zeros of LocalTrs's columns depend.
uint32_t OffsetSigns(Vec3 t) {
  return (__builtin_bit_cast(uint32_t, t.x) >> 31) | (__builtin_bit_cast(uint32_t, t.y) >> 31) << 1 |
         (__builtin_bit_cast(uint32_t, t.z) >> 31) << 2;
}

// What a child's rotation-scale columns take from its parent's last column: the sign bits of its
// four lanes, and whether they are all finite (a lane that is not gives no signed zero).
uint32_t LastColumnMark(glm::vec4 c) {
  const bool finite = std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(c.w);
  return OffsetSigns(Vec3(c)) | (__builtin_bit_cast(uint32_t, c.w) >> 31) << 3 | (finite ? 0u : 16u);
}

// translate(p) * mat4_cast(q) * scale(s), column by column, without the two 4x4 products. Every
// float equals the one of the three-matrix product, signed zeros included: an entry of the
// product is its one non-zero term plus terms that are products with zero, and those only
// matter when the entry is zero, where the sum is -0 exactly when every term is -0. So each
// entry is its main term plus a zero carrying the AND of the zero terms' signs.
// (Only infinite or NaN inputs, which the product smears over whole columns, differ.)
Mat4 LocalTrs(Vec3 p, Quat q, Vec3 s) {
  const glm::mat3 r = glm::mat3_cast(q);
  const Vec3 tv = p + 0.0f;  // translate() ends with + 0: a -0 offset becomes +0
  const F4 t = Lanes(tv.x, tv.y, tv.z);
  const U4 tSign = SignOf(t);
  // translate * rotate: entry k of column j gets 0 * r[j][i] for i != k and t[k] * 0.
  F4 m[3];
  for (int j = 0; j < 3; ++j) {
    const F4 c = Lanes(r[j][0], r[j][1], r[j][2]);
    const U4 cs = SignOf(c);
    m[j] = c + ZeroWithSign(__builtin_shufflevector(cs, cs, 1, 2, 0, 3) & __builtin_shufflevector(cs, cs, 2, 0, 1, 3) &
                            tSign);
  }
  // times scale: entry k of column j gets m[i][k] * (0 * s[j]) for i != j and t[k] * (0 * s[j]).
  // The fourth lane comes out as the product's signed zero of s[j] by the same rule.
  Mat4 out;
  for (int j = 0; j < 3; ++j) {
    const uint32_t sj = __builtin_bit_cast(uint32_t, s[j]) & 0x80000000u;
    const U4 S = {sj, sj, sj, sj};
    const F4 col =
        m[j] * s[j] + ZeroWithSign((SignOf(m[(j + 1) % 3]) ^ S) & (SignOf(m[(j + 2) % 3]) ^ S) & (tSign ^ S));
    out[j] = glm::vec4(col[0], col[1], col[2], col[3]);
  }
  out[3] = glm::vec4(tv, 1.0f);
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
  // One counter for all transforms of every world: a stamp is never reused, so a cache never
  // mistakes a new ancestry for the one it saw. Atomic: worlds run side by side on their threads.
  static std::atomic<uint64_t> nextStamp{0};
  const uint64_t stamp = nextStamp.fetch_add(1, std::memory_order_relaxed) + 1;
  std::vector<Transform*> stack{this};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->ancestryStamp_ = stamp;
    if (t->colliders_) t->NoteCollidersMoved();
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
  MarkMoved();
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

void Transform::SetRotation(Quat q) { SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::Rebuild() const {
  const Vec3 offset = localPosition_ + 0.0f;  // as LocalTrs takes it
  const uint32_t signs = OffsetSigns(offset);
  const Mat4* parentWorld = parent_ ? &parent_->localToWorld() : nullptr;
  const uint64_t parentColumns = parent_ ? parent_->columnsVersion_ : 0;
  if (!fullRebuild_ && signs == offsetSigns_ && parentColumns == parentColumns_) {
    // The rotation-scale columns stay: their own part (whose signed zeros follow the offset's
    // signs) and the parent's are the same. The last column is the product's own sum, term by term.
    if (parentWorld) {
      const Mat4& p = *parentWorld;
      const F4 col = ((Load(p[0]) * offset.x + Load(p[1]) * offset.y) + Load(p[2]) * offset.z) + Load(p[3]) * 1.0f;
      world_[3] = glm::vec4(col[0], col[1], col[2], col[3]);
    } else {
      world_[3] = glm::vec4(offset, 1.0f);
    }
    // Children rebuild in full after a change of the mark, and after every rebuild that is not finite.
    const uint32_t mark = LastColumnMark(world_[3]);
    if (mark != lastMark_ || (mark & 16u)) ++columnsVersion_;
    lastMark_ = mark;
  } else {
    const Mat4 local = LocalTrs(localPosition_, localRotation_, localScale_);
    world_ = parentWorld ? *parentWorld * local : local;
    offsetSigns_ = signs;
    parentColumns_ = parentColumns;
    fullRebuild_ = false;
    lastMark_ = LastColumnMark(world_[3]);
    ++columnsVersion_;
  }
  dirty_ = false;
  ++version_;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(localToWorld() * glm::vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * glm::vec4(world, 1)); }

void Transform::MarkDirty() {
  fullRebuild_ = true;
  MarkMoved();
}

void Transform::MarkMoved() {
  // A clean child never sits under a dirty parent, so a dirty node's subtree is dirty already.
  if (dirty_) return;
  dirty_ = true;
  if (colliders_) NoteCollidersMoved();
  for (Transform* c : children_) c->MarkMoved();
}

}  // namespace engine
