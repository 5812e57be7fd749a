// Tweens on transforms: linear, over a duration in game time. A tween whose transform is
// destroyed ends quietly. Each call starts a tween on the current world and returns it; a
// routine may co_await it to go on once it has ended:
//
//   co_await tween::Move(worker.transform(), slot.position(), 0.3f);  // worker is now on the slot
#pragma once

#include <cstdint>

#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"

namespace engine {
class Transform;
}

namespace tween {

using TweenId = uint64_t;

// False once the tween has landed, was killed or lost its transform.
bool IsRunning(TweenId id);

// A started tween. It reads as its id, so it can be kept and killed, and it can be awaited: the
// routine goes on in the frame the tween ends, right after that frame's tweens have moved, so
// the transform stands at its target; at once if the tween has already ended (a zero duration).
// A tween that ends early ends the wait too: killed, it leaves the transform where it stood;
// when its transform is destroyed the routine still goes on, since a tween is not its owner
// (the routine must not assume the transform is alive then). Only when the routine's own
// object or component goes does the routine end with it, without resuming.
class Tween {
 public:
  // From a kept id, to await a tween started earlier.
  explicit Tween(TweenId id) : id_(id) {}
  // Reads as its id, so that the callers that keep ids need not change.
  operator TweenId() const { return id_; }

  struct Awaiter {
    TweenId id;
    bool await_ready() const { return !IsRunning(id); }
    void await_suspend(engine::Routine::Handle h) const noexcept {
      engine::Wait& w = h.promise().root->wait;
      w.kind = engine::Wait::Kind::Tween;
      w.holds = nullptr;
      w.tween = id;
    }
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return {id_}; }

 private:
  TweenId id_;
};

// Moves the transform's world position to target.
Tween Move(engine::Transform& t, engine::Vec3 target, float duration);
// Moves the local X coordinate to x.
Tween MoveLocalX(engine::Transform& t, float x, float duration);
// Rotates to the local Euler angles (degrees).
Tween RotateLocal(engine::Transform& t, engine::Vec3 eulerDegrees, float duration);
// Scales the local scale to target.
Tween Scale(engine::Transform& t, engine::Vec3 target, float duration);
// Ends a tween where it stands; harmless if it already ended.
void Kill(TweenId id);
// Ends every tween on this transform.
void KillAll(engine::Transform& t);

}  // namespace tween
