// The squash curve and the boosted tint.
#include "platform/desktop/EffectMotion.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace desktop {
namespace {
constexpr float kSquashDepth = 0.28f;  // the deepest flattening, as a share of the height
const engine::Color kBoostGlow{1.0f, 0.78f, 0.25f, 1};
constexpr float kBoostMix = 0.45f;
const engine::Color kSpeedLine{1.0f, 0.95f, 0.7f, 1};
}  // namespace

engine::Mat4 SquashScale(const engine::Effects::Squash& squash) {
  const float p = engine::Effects::Progress(squash.age, squash.life);
  // One and a half swings, damped: down, up past rest, and back.
  const float k = kSquashDepth * std::sin(3 * 3.14159265f * p) * (1 - p);
  return glm::scale(engine::Mat4(1.0f), engine::Vec3(1 + 0.5f * k, 1 - k, 1 + 0.5f * k));
}

void AddSpeedLines(const engine::Mat4& beltModel, std::vector<MeshInstance>& out) {
  // In the belt's unit cube: two lanes, staggered so they read as motion rather than a pattern.
  struct Streak {
    float x, z, length;
  };
  constexpr Streak kStreaks[] = {
      {-0.3f, -0.28f, 0.22f}, {-0.3f, 0.22f, 0.14f}, {0.3f, -0.05f, 0.26f}, {0.3f, 0.38f, 0.1f}};
  for (const Streak& s : kStreaks) {
    MeshInstance& m = out.emplace_back();
    m.model =
        glm::scale(glm::translate(beltModel, engine::Vec3(s.x, 0.51f, s.z)), engine::Vec3(0.07f, 0.02f, s.length));
    m.color = kSpeedLine;
    m.glow = 1;
  }
}

engine::Color BoostedColor(engine::Color c) {
  auto mix = [](float a, float b) { return a + (b - a) * kBoostMix; };
  return {mix(c.r, kBoostGlow.r), mix(c.g, kBoostGlow.g), mix(c.b, kBoostGlow.b), c.a};
}

}  // namespace desktop
