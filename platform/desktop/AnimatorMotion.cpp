// The motion table and the shapes of the motions, as functions of the time since the trigger.
#include "platform/desktop/AnimatorMotion.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Render.h"

namespace desktop {
namespace {

enum class Shape { Rest, Bounce, Squash, Swell };

struct Motion {
  std::string_view trigger;
  Shape shape;
  float length;  // seconds
  float amount;  // lift in local units (bounce) or relative size change (squash, swell)
};

constexpr Motion kMotions[] = {
    {"Idle", Shape::Rest, 0, 0},
    {"Working", Shape::Bounce, 0.45f, 0.22f},
    {"Working1", Shape::Bounce, 0.30f, 0.18f},
    {"Working2", Shape::Bounce, 0.20f, 0.15f},
    {"Blob", Shape::Squash, 0.25f, 0.15f},
    {"Fill", Shape::Swell, 0.35f, 0.25f},
};
constexpr float kPi = 3.14159265f;
constexpr float kLongAgo = 1e6f;  // clocks stop here so they never lose precision

const Motion* Find(std::string_view trigger) {
  for (const Motion& m : kMotions)
    if (m.trigger == trigger) return &m;
  return nullptr;
}

// The motion playing now and the seconds since it began, or nullptr at rest.
const Motion* Playing(const engine::Animator& a, float& t) {
  const Motion* m = Find(a.lastTrigger);
  t = a.triggerTime;
  if (m && m->shape == Shape::Rest) {
    m = Find(a.previousTrigger);
    t = a.previousTriggerTime;
  }
  if (!m || m->shape == Shape::Rest || t >= m->length || t < 0) return nullptr;
  return m;
}

engine::Mat4 Shaped(const Motion& m, float t) {
  const float u = t / m.length, arc = std::sin(kPi * u);
  engine::Mat4 out(1.0f);
  switch (m.shape) {
    case Shape::Bounce: {
      // Up and down once, squashed on the way up and stretched at the top.
      const float stretch = 1 + 0.12f * std::sin(2 * kPi * u);
      const float side = 1 / std::sqrt(stretch);
      out = glm::translate(out, engine::Vec3(0, m.amount * arc, 0));
      out = glm::scale(out, engine::Vec3(side, stretch, side));
      break;
    }
    case Shape::Squash: {
      const float down = 1 - m.amount * arc, side = 1 + 0.5f * m.amount * arc;
      out = glm::scale(out, engine::Vec3(side, down, side));
      break;
    }
    case Shape::Swell: out = glm::scale(out, engine::Vec3(1 + m.amount * arc)); break;
    case Shape::Rest: break;
  }
  return out;
}

}  // namespace

engine::Mat4 AnimatorMotion::Current(const engine::Animator& animator) {
  float t = 0;
  const Motion* m = Playing(animator, t);
  return m ? Shaped(*m, t) : engine::Mat4(1.0f);
}

bool AnimatorMotion::IsMoving(const engine::Animator& animator) {
  float t = 0;
  return Playing(animator, t) != nullptr;
}

void AnimatorMotion::Advance(engine::Animator& animator, float dt) {
  animator.triggerTime = std::min(animator.triggerTime + dt, kLongAgo);
  animator.previousTriggerTime = std::min(animator.previousTriggerTime + dt, kLongAgo);
}

float AnimatorMotion::Length(std::string_view trigger) {
  const Motion* m = Find(trigger);
  return m ? m->length : 0;
}

}  // namespace desktop
