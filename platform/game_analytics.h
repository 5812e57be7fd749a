// The game-analytics SDK: initialised with no arguments, it reads its own configuration. The
// desktop stand-in only logs.
#pragma once

#include <memory>

namespace services {

class GameAnalytics {
 public:
  virtual ~GameAnalytics() = default;

  // The SDK the framework talks to. Until one is set, the desktop stand-in.
  static GameAnalytics& Instance();
  static void SetInstance(std::unique_ptr<GameAnalytics> sdk);

  // Initialises the SDK; a second call does nothing.
  virtual void Initialize() = 0;
};

}  // namespace services
