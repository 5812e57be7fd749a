// A named, tagged object with a transform and components. Live objects belong to the World;
// prefab objects (resources) belong to their Prefab and run no lifecycle steps.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Tag.h"
#include "platform/engine/Transform.h"

namespace engine {

class World;
class ObjectSpace;

class GameObject : public Object {
 public:
  GameObject(std::string name, ObjectSpace& space);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  Tag tag() const { return tag_; }
  void SetTag(std::string_view t) { tag_ = Tag(t); }
  void SetTag(Tag t) { tag_ = t; }
  bool CompareTag(Tag t) const { return tag_ == t; }

  // Own flag, and own flag plus every ancestor's.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // Adds a component; on a live active object its Awake and OnEnable run inside this call.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    c->wantsUpdate_ = OverridesUpdate<T>();
    Attach(std::move(c));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // First T on this object or a descendant, depth first; inactive ones only if asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.children())
      if (T* t = c->gameObject().template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().template GetComponent<T>()) return c;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* c : transform_.children())
      c->gameObject().template GetComponentsInChildren<T>(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Removes a component at the end of the frame.
  void DestroyComponent(Component& c);

  // Live: part of the running world. False for prefab (resource) objects.
  bool live() const { return live_; }
  ObjectSpace& space() const { return *space_; }
  // Marked for destruction at the end of this frame.
  bool destroying() const { return destroying_; }
  // Survives scene changes (set on the root by DontDestroyOnLoad).
  bool persistent() const;

 private:
  friend class World;
  friend class Transform;
  friend class ObjectSpace;
  friend class RoutineScheduler;
  void Attach(std::unique_ptr<Component> c);
  void OnHierarchyChanged(bool wasActiveInHierarchy);
  void RefreshActive(bool notify);
  void ActivationStep(bool nowActive);

  std::string name_;
  Tag tag_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool live_ = false;
  bool destroying_ = false;
  bool persistent_ = false;
  ObjectSpace* space_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<uint32_t> routines_;  // scheduler slots of routines running on this object
  size_t spaceIndex_ = 0;
};

}  // namespace engine
