/*
 * Objects sit in one flat vector and remember their slot, so Free finds one without a search. Free
 * only empties the slot, which keeps the other indices valid until Compact closes the gaps and
 * renumbers.
 */
#include "platform/engine/ObjectSpace.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace engine {

ObjectSpace::ObjectSpace(World* world, bool live) : world_(world), live_(live) {}

ObjectSpace::~ObjectSpace() {
  // Children before parents is not needed: transforms only hold raw links.
  for (auto& o : objects_)
    if (o) o->components_.clear();
  // Objects go only after every component list is cleared, while all of them still existed.
  objects_.clear();
}

GameObject& ObjectSpace::Create(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(std::move(name), *this);
  GameObject& ref = *obj;
  obj->live_ = live_;
  obj->spaceIndex_ = objects_.size();
  objects_.push_back(std::move(obj));
  if (parent) {
    ref.transform_.parent_ = parent;
    parent->children_.push_back(&ref.transform_);
    ref.activeInHierarchy_ = parent->gameObject().activeInHierarchy();
  }
  return ref;
}

void ObjectSpace::Free(GameObject& object) {
  const size_t i = object.spaceIndex_;
  if (i < objects_.size() && objects_[i].get() == &object) {
    objects_[i].reset();
    holes_ = true;
  }
}

void ObjectSpace::Compact() {
  if (!holes_) return;
  size_t w = 0;
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (!objects_[i]) continue;
    objects_[i]->spaceIndex_ = w;
    // Order is kept: slots [A, null, C] become [A, C], with C renumbered from 2 to 1.
    objects_[w++] = std::move(objects_[i]);
  }
  objects_.resize(w);
  holes_ = false;
}

}  // namespace engine
