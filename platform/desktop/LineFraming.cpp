// The easing is a smoothstep both ways: it leaves and arrives at rest, so the view neither jumps
// at the start of a move nor passes its mark at the end.
#include "platform/desktop/LineFraming.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

namespace desktop {
namespace {

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// A quaternion and its negative stand for the same rotation, hence the absolute dot product.
// LineView::Track aims on every call, so an unmoved stand has to compare equal here, or the easing
// would restart each time.
bool Same(const engine::ViewBox& a, const engine::ViewBox& b) {
  constexpr float kNear = 1e-3f;
  return glm::length(a.centre - b.centre) < kNear && glm::length(a.halfSize - b.halfSize) < kNear &&
         std::abs(a.floorHalfWidth - b.floorHalfWidth) < kNear &&
         std::abs(glm::dot(a.rotation, b.rotation)) > 1 - 1e-6f;
}

}  // namespace

void LineFraming::Aim(const engine::ViewBox& box, engine::Vec3 along, float back, float ahead) {
  const bool first = !to_.set;
  if (!first && !Same(box, to_)) {
    // Framed reads from_, to_, ease_, look_ and along_, so it has to run before any of them
    // changes. The look is baked into from_, which lets look_ drop to 0 without a jump.
    from_ = Framed();
    to_ = box;
    ease_ = 0;
    look_ = 0;
    returned_ = -1;
    rest_ = 0;
  } else if (first) {
    from_ = to_ = box;
    ease_ = 1;
    look_ = 0;
  }
  to_.set = from_.set = true;
  along_ = along;
  back_ = std::min(back, 0.0f);
  ahead_ = std::max(ahead, 0.0f);
  // The range may have shrunk since the last aim, so a look that is kept is clamped again.
  SetLook(look_);
}

void LineFraming::Reset() { *this = LineFraming(); }

void LineFraming::Grab() {
  held_ = true;
  returned_ = -1;
}

void LineFraming::Drag(float units) {
  if (held_) SetLook(look_ + units);
}

void LineFraming::Release() {
  if (!held_) return;
  held_ = false;
  rest_ = kRestSeconds;
}

void LineFraming::Scroll(float units) {
  SetLook(look_ + units);
  returned_ = -1;
  if (!held_) rest_ = kRestSeconds;
}

void LineFraming::Step(float seconds) {
  seconds = std::max(seconds, 0.0f);
  ease_ = std::min(1.0f, ease_ + seconds / kReframeSeconds);
  // The aim goes on easing while the view is held; only the way back waits.
  if (held_ || look_ == 0) {
    if (look_ == 0) returned_ = -1;
    return;
  }
  if (returned_ < 0) {
    rest_ -= seconds;
    if (rest_ > 0) return;
    // The way back starts within this step, with what is left of it.
    returnFrom_ = look_;
    // rest_ is 0 or below here, and the overshoot counts as time already spent returning: 0.01 s
    // of rest less a step of 0.03 s leaves -0.02, so returned_ starts at 0.02.
    returned_ = -rest_ / kReturnSeconds;
  } else {
    returned_ += seconds / kReturnSeconds;
  }
  if (returned_ >= 1) {
    look_ = 0;
    returned_ = -1;
    return;
  }
  look_ = returnFrom_ * (1 - Smooth(returned_));
}

engine::ViewBox LineFraming::Framed() const {
  if (!to_.set) return {};
  const float t = Smooth(ease_);
  engine::ViewBox b;
  b.set = true;
  b.centre = glm::mix(from_.centre, to_.centre, t) + along_ * look_;
  b.halfSize = glm::mix(from_.halfSize, to_.halfSize, t);
  b.rotation = glm::slerp(from_.rotation, to_.rotation, t);
  b.floorHalfWidth = glm::mix(from_.floorHalfWidth, to_.floorHalfWidth, t);
  return b;
}

void LineFraming::SetLook(float look) { look_ = std::clamp(look, back_, ahead_); }

}  // namespace desktop
