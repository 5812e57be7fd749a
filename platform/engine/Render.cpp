/*
 * Finds the main camera by tag and advances a video clip on game time until its length is reached.
 */
#include "platform/engine/Render.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace engine {

Camera* Camera::main() {
  static const Tag kMain("MainCamera");
  for (Camera* c : World::Current().FindObjectsOfType<Camera>())
    if (c->gameObject().CompareTag(kMain)) return c;
  return nullptr;
}

void VideoPlayer::Play() {
  playing_ = true;
  played_ = 0;
}

void VideoPlayer::Update() {
  if (!playing_) return;
  played_ += Time::deltaTime();
  if (played_ < length) return;
  playing_ = false;
  if (!reportsEnd) return;
  // Iterates over a copy, so a listener that adds another cannot invalidate the loop.
  auto listeners = onEnd_;
  for (auto& f : listeners) f();
}

}  // namespace engine
