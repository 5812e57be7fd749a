/*
 * Queues input and applies it once per frame. Press and Post calls only fill the vectors;
 * BeginFrame then rebuilds down_ and runs the posted work, the buttons and the colliders, in that
 * order. Those three queues are each emptied before their handlers run, so what a handler adds to
 * its own queue waits for the next BeginFrame.
 */
#include "platform/engine/Input.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Ui.h"
#include "platform/engine/World.h"

namespace engine {

bool Input::GetKeyDown(Key key) { return World::Current().input().KeyDownThisFrame(key); }

void Input::PressKey(Key key) { keys_.push_back(key); }
void Input::PressCollider(Collider& collider) { colliders_.emplace_back(&collider); }
void Input::PressButton(Button& button) { buttons_.emplace_back(&button); }
void Input::Post(std::function<void()> work) { work_.push_back(std::move(work)); }

void Input::BeginFrame() {
  for (bool& d : down_) d = false;
  for (Key k : keys_) down_[static_cast<int>(k)] = true;
  keys_.clear();
  // Presses run in this frame, before the trigger pass; copies, since handlers may queue more.
  auto work = std::move(work_);
  work_.clear();
  for (auto& w : work) w();
  // Taken only after the work has run, so a button press queued by posted work still happens in
  // this frame.
  auto buttons = std::move(buttons_);
  buttons_.clear();
  for (auto& b : buttons)
    if (Button* btn = b.get()) btn->Press();
  auto colliders = std::move(colliders_);
  colliders_.clear();
  for (auto& c : colliders) {
    Collider* col = c.get();
    // The collider may have been destroyed or disabled since it was queued, even by an earlier
    // press in this loop.
    if (!col || !col->isActiveAndEnabled()) continue;
    GameObject& go = col->gameObject();
    const size_t n = go.components().size();
    for (size_t i = 0; i < n && i < go.components().size(); ++i)
      if (go.components()[i]->enabled()) go.components()[i]->OnPointerDown();
  }
}

}  // namespace engine
