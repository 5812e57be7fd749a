// The desktop's social-network SDK: initialisation succeeds at once and completes inside the
// call; every call is one log line.
#pragma once

#include <functional>

#include "platform/social_sdk.h"

namespace services {

class DesktopSocialSdk : public SocialSdk {
 public:
  bool IsInitialized() const override { return initialized_; }
  // Initialises and runs onInitComplete inside this call.
  void Init(std::function<void()> onInitComplete) override;
  void ActivateApp() override;

 private:
  bool initialized_ = false;
};

}  // namespace services
