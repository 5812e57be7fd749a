/*
 * Keeps an object's components and its cached active state, and passes changes of either to the
 * world. A change of activeSelf_ or of the hierarchy goes through RefreshActive, which recomputes
 * activeInHierarchy_ here and then below, while ActivationStep carries the change to the
 * components. Calls to the world are made only for a live object.
 */
#include "platform/engine/GameObject.h"

#include "platform/engine/ObjectSpace.h"
#include "platform/engine/Physics.h"
#include "platform/engine/World.h"

namespace engine {

GameObject::GameObject(std::string name, ObjectSpace& space)
    : name_(std::move(name)), space_(&space), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::persistent() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->gameObject().persistent_;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  // Colliders at and below this object may now move with this body.
  if (dynamic_cast<Rigidbody*>(&ref)) transform_.AncestryChanged();
  if (live_) space_->world()->OnAttached(ref);
}

void GameObject::DestroyComponent(Component& c) {
  if (live_) space_->world()->Destroy(c);
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  RefreshActive(true);
}

void GameObject::OnHierarchyChanged(bool wasActiveInHierarchy) {
  (void)wasActiveInHierarchy;
  RefreshActive(true);
}

void GameObject::RefreshActive(bool notify) {
  const Transform* p = transform_.parent();
  // Uses the parent's cached flag, so a parent must be refreshed before its children; the
  // recursion below keeps that order.
  const bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    if (notify && live_) ActivationStep(now);
  }
  // Copy: a handler may re-parent children.
  const std::vector<Transform*> kids = transform_.children();
  for (Transform* c : kids) c->gameObject().RefreshActive(notify);
}

void GameObject::ActivationStep(bool nowActive) {
  World& w = *space_->world();
  if (!nowActive) w.routines().StopAllOf(*this);
  const size_t n = components_.size();
  // The index stays usable if a handler makes the vector grow, and components appended past n are
  // not visited.
  for (size_t i = 0; i < n && i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (nowActive)
      w.Activate(c);
    else
      w.Deactivate(c);
  }
}

}  // namespace engine
