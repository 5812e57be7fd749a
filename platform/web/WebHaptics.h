// Vibration in a browser: navigator.vibrate, where the browser has it (phones; desktop browsers
// and iOS ignore it). The amplitude has no equivalent there and is dropped.
#pragma once

#include "platform/haptics.h"

namespace web {

class WebHaptics : public services::Haptics {
 public:
  void Vibrate(int64_t milliseconds, int amplitude, bool cancelRunning) override;
};

}  // namespace web
