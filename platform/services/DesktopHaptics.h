// The desktop's haptics: a desktop has no vibrator, so each request is one log line and the
// caller goes on.
#pragma once

#include <cstdint>

#include "platform/haptics.h"

namespace services {

class DesktopHaptics : public Haptics {
 public:
  void Vibrate(int64_t milliseconds, int amplitude, bool cancelRunning) override;
};

}  // namespace services
