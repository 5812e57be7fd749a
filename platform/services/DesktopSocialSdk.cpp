// The social-network stand-in: logs and completes at once.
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
