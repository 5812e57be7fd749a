// Hit testing of clicks against the laid-out widgets, then against the colliders.
#include "platform/desktop/PointerRouter.h"

#include "platform/desktop/CameraView.h"
#include "platform/desktop/UiLayout.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Render.h"
#include "platform/engine/Ui.h"
#include "platform/engine/World.h"

namespace desktop {

void PointerRouter::Route(engine::World& world, int width, int height, float x, float yFromTop) {
  // From here on y counts upwards from the bottom: at height 600, a click 100 below the top
  // becomes y 500.
  const engine::Vec2 p{x, static_cast<float>(height) - yFromTop};
  UiLayout layout;
  layout.Compute(world, width, height);
  const auto& widgets = layout.widgets();
  // Last drawn is on top.
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
    engine::Button* b = it->button;
    // A button that cannot be pressed, or whose image is not active, does not block the click: the
    // search goes on to the widgets beneath.
    if (!b || !b->CanPress() || (b->image && !b->image->isActiveAndEnabled())) continue;
    if (!it->rect.Contains(p)) continue;
    world.input().PressButton(*b);
    return;
  }
  const CameraView view = CameraView::Of(engine::Camera::main(), width, height);
  const CameraView::Ray ray = view.ScreenPointToRay(p.x, p.y);
  // Reached only when no button took the press; a ray that meets no collider queues nothing.
  if (engine::Collider* hit = world.triggers().Raycast(ray.origin, ray.direction)) world.input().PressCollider(*hit);
}

}  // namespace desktop
