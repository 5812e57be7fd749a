// Position, rotation and scale of a GameObject, and its place in the object hierarchy.
// World matrices are derived on demand and cached until the transform or an ancestor moves.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class Collider;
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
  friend class TriggerPass;
  void Rebuild() const;  // the world matrix from the local values and the parent's
  // This transform's rotation, scale or parent changed: its world matrix is rebuilt in full.
  void MarkDirty();
  // This transform's position, or anything above it, changed: its world matrix and its subtree's
  // are rebuilt when next read, in full only where the rotation-scale columns may differ.
  void MarkMoved();
  void DetachFromParent();
  // Tells the trigger pass that the colliders on this object may have moved or changed body.
  void NoteCollidersMoved() const;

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
  mutable bool fullRebuild_ = true;   // the local rotation, scale or parent changed
  mutable uint32_t offsetSigns_ = 0;  // sign bits of the offset the last rebuild used
  // Grows whenever a rebuild may have changed what a child's rotation-scale columns are made of:
  // this matrix's first three columns, or the signs of its last (times the zeros of a child's
  // columns, they give those columns' signed zeros). A child compares it with the one it saw.
  mutable uint64_t columnsVersion_ = 0;
  mutable uint64_t parentColumns_ = 0;  // the parent's columnsVersion_ at the last rebuild
  mutable uint32_t lastMark_ = 0;       // the signs and finiteness of the last column
  mutable uint32_t version_ = 0;
  uint64_t ancestryStamp_ = 0;
  // The enabled colliders on this object, linked through the colliders: the trigger pass looks
  // again only at those whose transform moved.
  Collider* colliders_ = nullptr;
};

}  // namespace engine
