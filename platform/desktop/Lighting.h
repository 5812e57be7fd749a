// The one light of every scene: a sun high over the line's left shoulder, and the sky and the
// floor's bounce that tint what the sun does not reach. The mesh shader and the shadow fit read
// these, so the shadows fall where the shading says the sun is.
#pragma once

#include "platform/engine/Math.h"

namespace desktop {

struct Lighting {
  // From a surface towards the sun.
  static engine::Vec3 TowardSun() { return glm::normalize(engine::Vec3(-0.4f, 1.0f, -0.55f)); }
  static constexpr engine::Vec3 kSun{0.56f, 0.53f, 0.48f};     // warm sunlight on a face turned to it
  static constexpr engine::Vec3 kSky{0.58f, 0.62f, 0.70f};     // cool light from above
  static constexpr engine::Vec3 kGround{0.44f, 0.41f, 0.38f};  // warm bounce from the floor below
};

}  // namespace desktop
