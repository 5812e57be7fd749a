// The short procedural motions the renderer plays for animator triggers: a bounce for the work
// triggers (faster when the line is sped up), a squash for a box taking a product, a swell for a
// filled box. The motion changes only the drawing matrix, never the object's transform.
#pragma once

#include <string_view>

#include "platform/engine/Math.h"

namespace engine {
class Animator;
}

namespace desktop {

class AnimatorMotion {
 public:
  // The local matrix to draw the animator's object (and its children) with right now; identity at
  // rest. "Idle" right after a motion trigger lets that motion play out, as an animation state
  // machine returns to rest at the end of its clip.
  static engine::Mat4 Current(const engine::Animator& animator);
  // Whether Current differs from identity (lets the renderer skip the matrix work).
  static bool IsMoving(const engine::Animator& animator);
  // Moves the animator's clocks on by dt seconds of game time.
  static void Advance(engine::Animator& animator, float dt);
  // Seconds a trigger's motion lasts; 0 for rest and unknown triggers.
  static float Length(std::string_view trigger);
};

}  // namespace desktop
