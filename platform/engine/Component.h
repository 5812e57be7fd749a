// A piece of behaviour or data attached to a GameObject. Every lifecycle step is optional;
// the engine calls them in the order of World::Step. Only components that override Update
// join the update list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class CloneMap;

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& o) : Object(o), enabled_(o.enabled_), wantsUpdate_(o.wantsUpdate_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;

  // Disabled components get no Update, Start waits until they are enabled.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  // lifecycle, all optional
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnPointerDown() {}
  // The run is about to stop, or the app to go where it may be stopped unseen (a hidden page):
  // write now whatever must outlive the process. Called on started components only.
  virtual void OnSuspend() {}

  // Timed routines run on this component's object: they end when it is deactivated or destroyed.
  // The routine's first step runs inside this call.
  RoutineHandle StartRoutine(Routine routine);
  // Ends the routine if it is still running, otherwise does nothing.
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  // cloning: a copy of this component for Instantiate; references into the cloned tree are
  // rewritten afterwards through VisitRefs.
  virtual std::unique_ptr<Component> Clone() const = 0;
  // Lists every pointer or Ref field that may point at objects or components of the same tree.
  virtual void VisitRefs(CloneMap& /*map*/) {}

 private:
  friend class GameObject;
  friend class World;
  friend class RoutineScheduler;  // reads destroyed_: a routine ends with its component
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool wantsUpdate_ = false;  // set from the static type at AddComponent
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledCalled_ = false;  // OnEnable has run without a matching OnDisable
  bool destroyed_ = false;
  bool awaitingBatch_ = false;  // made inside a World::Batch: Awake waits for its end
  int32_t updateIndex_ = -1;
  std::vector<Component*>* typeList_ = nullptr;  // the world's list of live components of this type
  uint32_t typeSlot_ = 0;                        // this one's index in typeList_
};

// Gives a component class its Clone by copy construction: `class Foo : public ComponentOf<Foo>`.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

// True when T (or a base below Component) declares its own Update.
template <class T>
constexpr bool OverridesUpdate() {
  return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
}

}  // namespace engine
