/*
 * Clears static state shared by successive runs.
 */
#include "framework/boot/ProcessState.h"

#include "framework/remoteconfig/RemoteConfig.h"
#include "platform/engine.h"

namespace Velmora {

void ResetProcessState() {
  // Otherwise Load would skip group names already recorded, applying no remote values.
  GameOps::RemoteConfig::ForgetLoadedGroups();
  engine::Assets::Clear();
  engine::Resources::Clear();
}

}  // namespace Velmora
