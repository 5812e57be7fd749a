// The haptics stand-in: one log line per request with the values the device would have been
// given.
#include "platform/services/DesktopHaptics.h"

#include <algorithm>
#include <string>

#include "platform/engine/Log.h"

namespace services {

void DesktopHaptics::Vibrate(int64_t milliseconds, int amplitude, bool cancelRunning) {
  engine::Log::Debug("Haptics: vibrate " + std::to_string(milliseconds) + " ms at amplitude " +
                     std::to_string(std::clamp(amplitude, 1, 255)) +
                     (cancelRunning ? ", cancelling the running one" : ""));
}

}  // namespace services
