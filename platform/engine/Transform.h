// Position, rotation and scale of a GameObject, and its place in the object hierarchy.
// World matrices are derived on demand and cached until the transform or an ancestor moves.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // hierarchy
  Transform* parent() const { return parent_; }
  // Re-parents under p (nullptr: the top of the scene). With worldPositionStays the world
  // position, rotation and scale are kept; otherwise the local values are kept.
  void SetParent(Transform* p, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  // The direct child with this name, or nullptr.
  Transform* Find(std::string_view name) const;
  int GetSiblingIndex() const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform& root();

  // local values
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q);
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(Vec3 degrees);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);

  // world values
  Vec3 position() const;
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  Vec3 lossyScale() const;
  const Mat4& localToWorld() const {
    if (dirty_) Rebuild();
    return world_;
  }
  Mat4 worldToLocal() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  // Changes whenever this transform or one of its ancestors is re-parented, or a body joins or
  // leaves one of them: a collider re-finds its body only then.
  uint64_t ancestryStamp() const { return ancestryStamp_; }
  // Gives this transform and its whole subtree a new ancestry stamp.
  void AncestryChanged();

  // Grows each time the world matrix is recomputed; lets caches (colliders) skip work.
  uint32_t worldVersion() const {
    localToWorld();
    return version_;
  }

 private:
  friend class GameObject;
  friend class ObjectSpace;
  friend class World;
  // The world matrix must be rebuilt in full: rotation, scale, parent or an ancestor changed.
  void Rebuild() const;  // the world matrix from the local values and the parent's
  void MarkDirty();
  // Only the local position changed: the world matrix keeps its rotation-scale columns.
  void MarkMoved();
  void DetachFromParent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  // local state
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};

  // derived
  mutable Mat4 world_{1.0f};
  mutable bool dirty_ = true;
  // While set, dirty_ also covers more than a move of this transform's own position. A dirty
  // parent always leaves its children dirty with this set, so a move alone means the parent's
  // world is the one the last rebuild used.
  mutable bool fullRebuild_ = true;
  mutable uint32_t offsetSigns_ = 0;  // sign bits of the offset the last rebuild used
  mutable uint32_t version_ = 0;
  uint64_t ancestryStamp_ = 0;
};

}  // namespace engine
