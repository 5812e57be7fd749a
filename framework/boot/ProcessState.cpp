#include "framework/boot/ProcessState.h"

#include "framework/remoteconfig/RemoteConfig.h"
#include "platform/engine.h"
#include "platform/engine/Tuning.h"

namespace Velmora {

void ResetProcessState() {
  GameOps::RemoteConfig::ForgetLoadedGroups();
  engine::Tuning::Clear();  // it points into the assets
  engine::Assets::Clear();
  engine::Resources::Clear();
}

}  // namespace Velmora
