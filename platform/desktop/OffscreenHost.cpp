#include "platform/desktop/OffscreenHost.h"

#include <algorithm>

#include "platform/desktop/DesktopHost.h"
#include "platform/engine/World.h"

namespace desktop {

OffscreenHost::OffscreenHost(DesktopHost& window, engine::World& world, int64_t frames, double dt)
    : window_(window), world_(world), clock_(world, dt) {
  clock_.StopAfterFrames(std::max<int64_t>(1, frames));
  world_.effects().SetShown(true);
}

void OffscreenHost::Render() {
  // Every stepped frame is tracked or drawn, never both.
  if (clock_.ShouldStop())
    window_.Render(world_);
  else
    window_.Track(world_);
}

}  // namespace desktop
