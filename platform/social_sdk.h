// The social-network SDK as the game uses it: whether it is initialised, initialisation with a
// completion, and telling it the app was activated.
#pragma once

#include <functional>
#include <memory>

namespace services {

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;

  // The SDK the game talks to. Until one is set, the desktop stand-in.
  static SocialSdk& Instance();
  static void SetInstance(std::unique_ptr<SocialSdk> sdk);

  virtual bool IsInitialized() const = 0;
  // Starts initialising; onInitComplete runs on the main thread once it has ended (possibly inside
  // this call), whether or not it succeeded (ask IsInitialized).
  virtual void Init(std::function<void()> onInitComplete) = 0;
  // Tells the SDK the app came to the foreground; does nothing before it is initialised.
  virtual void ActivateApp() = 0;
};

}  // namespace services
