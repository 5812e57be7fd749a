// Vector, rotation and colour types shared by the engine and the game.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Red, green, blue, alpha, each 0 to 1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// a + (b - a) * t with t clamped to 0..1.
inline float Lerp(float a, float b, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return a + (b - a) * t;
}
inline double Lerp(double a, double b, double t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return a + (b - a) * t;
}

// Rotation from Euler angles in degrees, applied Z, then X, then Y (the usual game-engine order).
Quat QuatFromEuler(Vec3 degrees);
// Euler angles in degrees of a rotation, in the same convention.
Vec3 EulerFromQuat(Quat q);

}  // namespace engine
