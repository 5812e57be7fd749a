// The game-analytics stand-in: the first initialisation is one log line, later ones do
// nothing.
#include "platform/services/DesktopGameAnalytics.h"

#include "platform/engine/Log.h"

namespace services {

void DesktopGameAnalytics::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  engine::Log::Write("Game analytics initialized");
}

}  // namespace services
