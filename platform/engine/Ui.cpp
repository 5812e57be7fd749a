/*
 * Gates presses on a button, runs its listeners, and notes when it turns from Locked to Ready.
 */
#include "platform/engine/Ui.h"

#include "platform/engine/CloneMap.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace engine {

bool Button::CanPress() const { return interactable && isActiveAndEnabled(); }

bool Button::Press() {
  if (!CanPress()) return false;
  // Copy: a listener may add or clear listeners.
  auto listeners = onClick_;
  for (auto& f : listeners) f();
  return true;
}

void Button::SetState(ButtonState s) {
  // Setting Ready again each frame returns here, so readySince_ keeps the time of the change.
  if (s == state_) return;
  if (s == ButtonState::Ready && state_ == ButtonState::Locked) readySince_ = Time::realtimeSinceStartup();
  state_ = s;
}

void Button::VisitRefs(CloneMap& map) { map(image); }

}  // namespace engine
