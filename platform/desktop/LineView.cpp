// The sections' boxes in the world, the line through them, and the player's pixels turned into
// world units along it through the view as it is drawn.
#include "platform/desktop/LineView.h"

#include <algorithm>
#include <cmath>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/PointerRouter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace desktop {
namespace {

// A section's box in the world, grown by the camera's padding across and along the line. The
// object's own scale is left out on purpose (see ViewSection).
engine::ViewBox BoxOf(const engine::ViewSection& s, const engine::Camera& camera) {
  const engine::Transform& t = s.gameObject().transform();
  engine::ViewBox b;
  b.set = true;
  b.rotation = t.rotation();
  b.centre = t.position() + b.rotation * s.center;
  b.halfSize = 0.5f * glm::abs(s.size) *
               engine::Vec3(std::max(camera.sectionPaddingAcross, 0.1f), 1, std::max(camera.sectionPaddingAlong, 0.1f));
  b.floorHalfWidth = 0.5f * std::max(s.floorWidth, 0.0f);
  return b;
}

}  // namespace

void LineView::Track(engine::World& world) { Track(world, static_cast<float>(world.time().unscaledDeltaTime)); }

void LineView::Track(engine::World& world, float seconds) {
  engine::Camera* camera = engine::Camera::main();
  if (world.scenes().loadCount() != loads_) {
    loads_ = world.scenes().loadCount();
    framing_.Reset();
    pressed_ = dragging_ = false;
  }
  if (!camera) return;
  const engine::ViewSection* first = nullptr;
  const engine::ViewSection* newest = nullptr;
  for (const engine::ViewSection* s : world.FindObjectsOfType<engine::ViewSection>()) {
    if (!s->enabled()) continue;
    if (!first || s->order < first->order) first = s;
    if (!newest || s->order > newest->order) newest = s;
  }
  if (!newest || !camera->orthographic) {
    camera->framedBox = {};
    framing_.Reset();
    return;
  }
  const engine::ViewBox aim = BoxOf(*newest, *camera);
  const engine::Vec3 back = BoxOf(*first, *camera).centre - aim.centre;
  const float length = glm::length(back);
  // The line runs from its first section to its newest; a line of one section has nowhere to look.
  const engine::Vec3 along = length > 1e-3f ? -back / length : framing_.along();
  framing_.Aim(aim, along, -length, 0);
  framing_.Step(seconds);
  camera->framedBox = framing_.Framed();
}

bool LineView::Press(engine::World& world, int width, int height, float x, float yFromTop) {
  pressed_ = !PointerRouter::OverButton(world, width, height, x, yFromTop);
  dragging_ = false;
  travelX_ = travelY_ = 0;
  if (pressed_) framing_.Grab();
  return pressed_;
}

void LineView::Move(int width, int height, float dx, float dyDown) {
  if (!pressed_) return;
  travelX_ += dx;
  travelY_ -= dyDown;
  if (!dragging_) {
    if (std::hypot(travelX_, travelY_) < kDragStartPixels) return;
    // The travel so far counts: the scene stays under the finger from the press on.
    dragging_ = true;
    dx = travelX_, dyDown = -travelY_;
  }
  framing_.Drag(UnitsAlong(width, height, dx, -dyDown));
}

void LineView::Release() {
  if (pressed_) framing_.Release();
  pressed_ = dragging_ = false;
}

void LineView::Wheel(int width, int height, float notches) {
  const float pixels = notches * kWheelShare * static_cast<float>(std::min(width, height));
  const float perUnit = glm::length(LineOnScreen(width, height));
  if (perUnit > 1e-3f) framing_.Scroll(pixels / perUnit);
}

float LineView::UnitsAlong(int width, int height, float dx, float dyUp) const {
  const engine::Vec2 d = LineOnScreen(width, height);
  const float d2 = glm::dot(d, d);
  // Dragging the scene with the finger moves the view the other way.
  return d2 > 1e-6f ? -glm::dot(engine::Vec2(dx, dyUp), d) / d2 : 0;
}

engine::Vec2 LineView::LineOnScreen(int width, int height) const {
  const engine::Camera* camera = engine::Camera::main();
  if (!camera || !camera->framedBox.set) return {0, 0};
  const CameraView view = CameraView::Of(camera, width, height);
  engine::Vec2 p0, p1;
  const engine::Vec3 c = camera->framedBox.centre;
  if (!view.WorldToScreen(c, p0) || !view.WorldToScreen(c + framing_.along(), p1)) return {0, 0};
  return p1 - p0;
}

}  // namespace desktop
