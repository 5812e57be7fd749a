/*
 * Keeps a component's enabled flag and passes its switches and routine calls on to the world,
 * reached through the owner's space. Without a live owner the world is never called: the flag or
 * handle still changes, and a routine start logs a warning.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is already stored, so a switch made while inactive or before Awake is kept without
  // Activate or Deactivate running.
  if (!owner_ || !owner_->live() || !owner_->activeInHierarchy() || !awoken_) return;
  World& w = *owner_->space().world();
  if (on)
    w.Activate(*this);
  else
    w.Deactivate(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!owner_ || !owner_->live() || !owner_->activeInHierarchy()) {
    Log::Warn("Routine not started: object " + (owner_ ? owner_->name() : std::string("?")) + " is inactive");
    return {};
  }
  World& w = *owner_->space().world();
  const auto& t = w.time();
  return w.routines().Start(*this, std::move(routine), t.time, t.realtime, t.frameCount);
}

void Component::StopRoutine(RoutineHandle& handle) {
  if (owner_ && owner_->live()) owner_->space().world()->routines().Stop(handle);
  handle = {};
}

void Component::StopAllRoutines() {
  if (owner_ && owner_->live()) owner_->space().world()->routines().StopAllOf(*this);
}

}  // namespace engine
