// The top-level objects of a world in creation order: where every walk of the scene starts, so
// that drawing and hit tests follow the hierarchy order.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

namespace desktop {

// Calls visit(GameObject&) for every live, active top-level object not being destroyed.
template <class Visit>
void ForEachActiveRoot(engine::World& world, Visit&& visit) {
  for (const auto& slot : world.objects().objects()) {
    engine::GameObject* go = slot.get();
    if (!go || go->destroying() || !go->activeInHierarchy()) continue;
    if (go->transform().parent()) continue;
    visit(*go);
  }
}

}  // namespace desktop
