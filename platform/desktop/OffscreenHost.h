// The offscreen host: runs a world on the fixed clock as fast as it goes for a number of frames,
// in a window nobody sees, and draws only the last frame (the others only move the drawn effects
// on), so that the picture shows where the run ended. Nothing is presented.
#pragma once

#include <cstdint>

#include "platform/headless/HeadlessRunner.h"
#include "platform/host.h"

namespace engine {
class World;
}

namespace desktop {

class DesktopHost;

class OffscreenHost : public engine::Host {
 public:
  // window: opened offscreen. frames: at least 1, so that there is a frame to draw.
  OffscreenHost(DesktopHost& window, engine::World& world, int64_t frames,
                double dt = engine::HeadlessRunner::kDefaultDt);

  void PumpInput() override {}  // nobody sees the window to click it
  void Step() override { clock_.Step(); }
  void Render() override;
  void Present() override {}
  bool ShouldStop() const override { return clock_.ShouldStop(); }

 private:
  DesktopHost& window_;
  engine::World& world_;
  engine::HeadlessRunner clock_;  // the fixed clock and the frame count
};

}  // namespace desktop
