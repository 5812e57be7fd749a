// Keys pressed this frame and presses on colliders and buttons. Windows, headless scripts and
// tests all feed the same queue; the queue is applied at the start of the next frame.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/engine/Object.h"

namespace engine {

class Collider;
class Button;

enum class Key { Space, M, Escape, Left, Right, Return, Count };

class Input {
 public:
  // True during the frame in which the key was pressed.
  static bool GetKeyDown(Key key);

  // Queue a key press for the next frame.
  void PressKey(Key key);
  // Queue a pointer press on a collider (the tap area): its object's components get OnPointerDown.
  void PressCollider(Collider& collider);
  // Queue a click on a button: its listeners run if it is interactable and active.
  void PressButton(Button& button);
  // Queue any other input work (a desktop hit test that needs the frame's state).
  void Post(std::function<void()> work);

  // Applies the queued presses; called by the frame loop.
  void BeginFrame();
  bool KeyDownThisFrame(Key key) const { return down_[static_cast<int>(key)]; }

 private:
  bool down_[static_cast<int>(Key::Count)] = {};
  std::vector<Key> keys_;
  std::vector<Ref<Collider>> colliders_;
  std::vector<Ref<Button>> buttons_;
  std::vector<std::function<void()>> work_;
};

}  // namespace engine
