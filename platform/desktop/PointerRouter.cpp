// Hit testing of clicks against the laid-out widgets, then against the colliders.
#include "platform/desktop/PointerRouter.h"

#include "platform/desktop/CameraView.h"
#include "platform/desktop/UiLayout.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Render.h"
#include "platform/engine/Ui.h"
#include "platform/engine/World.h"

namespace desktop {

namespace {

// The topmost button under pixel p (from the bottom left): one that can be pressed and shows, or
// with pressable false any laid-out one (a greyed button is still the HUD's, not the scene's).
engine::Button* ButtonUnder(engine::World& world, int width, int height, engine::Vec2 p, bool pressable) {
  UiLayout layout;
  layout.Compute(world, width, height);
  const auto& widgets = layout.widgets();
  // Last drawn is on top.
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
    engine::Button* b = it->button;
    if (!b) continue;
    if (pressable && (!b->CanPress() || (b->image && !b->image->isActiveAndEnabled()))) continue;
    if (it->rect.Contains(p)) return b;
  }
  return nullptr;
}

}  // namespace

bool PointerRouter::OverButton(engine::World& world, int width, int height, float x, float yFromTop) {
  return ButtonUnder(world, width, height, {x, static_cast<float>(height) - yFromTop}, false) != nullptr;
}

void PointerRouter::Route(engine::World& world, int width, int height, float x, float yFromTop) {
  const engine::Vec2 p{x, static_cast<float>(height) - yFromTop};
  if (engine::Button* b = ButtonUnder(world, width, height, p, true)) {
    world.input().PressButton(*b);
    return;
  }
  const CameraView view = CameraView::Of(engine::Camera::main(), width, height);
  const CameraView::Ray ray = view.ScreenPointToRay(p.x, p.y);
  if (engine::Collider* hit = world.triggers().Raycast(ray.origin, ray.direction)) world.input().PressCollider(*hit);
}

}  // namespace desktop
