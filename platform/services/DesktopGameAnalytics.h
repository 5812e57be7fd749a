// The desktop's game-analytics SDK: there is nothing to send to, so initialising it writes one
// log line.
#pragma once

#include "platform/game_analytics.h"

namespace services {

class DesktopGameAnalytics : public GameAnalytics {
 public:
  void Initialize() override;

 private:
  bool initialized_ = false;
};

}  // namespace services
