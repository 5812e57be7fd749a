// The social-network stand-in: initialisation succeeds inside the call and activation is one
// log line.
#include "platform/services/DesktopSocialSdk.h"

#include "platform/engine/Log.h"

namespace services {

void DesktopSocialSdk::Init(std::function<void()> onInitComplete) {
  initialized_ = true;
  engine::Log::Write("Social SDK initialized");
  if (onInitComplete) onInitComplete();
}

void DesktopSocialSdk::ActivateApp() {
  if (!initialized_) return;
  engine::Log::Write("Social SDK app activated");
}

}  // namespace services
