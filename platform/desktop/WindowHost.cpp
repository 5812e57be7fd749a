/*
 * Advances a world by the real time measured between steps, and passes input, drawing and
 * presenting on to the desktop window.
 */
#include "platform/desktop/WindowHost.h"

#include "platform/desktop/DesktopHost.h"
#include "platform/engine/World.h"

namespace desktop {

WindowHost::WindowHost(DesktopHost& window, engine::World& world, double stopAfterSeconds)
    : window_(window), world_(world), stopAfterSeconds_(stopAfterSeconds), last_(std::chrono::steady_clock::now()) {
  world_.effects().SetShown(true);
}

void WindowHost::PumpInput() { window_.PumpEvents(world_); }

void WindowHost::Step() {
  const auto now = std::chrono::steady_clock::now();
  const double dt = std::chrono::duration<double>(now - last_).count();
  // Moved on before the world steps, so that the time spent inside the step counts toward the next
  // dt.
  last_ = now;
  world_.Step(dt);
}

void WindowHost::Render() { window_.Render(world_); }

void WindowHost::Present() { window_.Present(world_); }

bool WindowHost::ShouldStop() const {
  return window_.closeRequested() || (stopAfterSeconds_ >= 0 && world_.time().time >= stopAfterSeconds_);
}

}  // namespace desktop
