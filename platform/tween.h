// Tweens on transforms: linear, over a duration in game time. A tween whose transform is
// destroyed ends quietly. Each call starts a tween on the current world and returns its id.
#pragma once

#include <cstdint>

#include "platform/engine/Math.h"

namespace engine {
class Transform;
}

namespace tween {

using TweenId = uint64_t;

// Moves the transform's world position to target.
TweenId Move(engine::Transform& t, engine::Vec3 target, float duration);
// Moves the local X coordinate to x.
TweenId MoveLocalX(engine::Transform& t, float x, float duration);
// Rotates to the local Euler angles (degrees).
TweenId RotateLocal(engine::Transform& t, engine::Vec3 eulerDegrees, float duration);
// Scales the local scale to target.
TweenId Scale(engine::Transform& t, engine::Vec3 target, float duration);
// Ends a tween where it stands; harmless if it already ended.
void Kill(TweenId id);
// Ends every tween on this transform.
void KillAll(engine::Transform& t);
bool IsRunning(TweenId id);

}  // namespace tween
