// The group tracker: publishes every loaded variable group one frame after it loads.
#pragma once

#include "framework/remoteconfig/VariableGroup.h"
#include "platform/engine/Component.h"

namespace Velmora::GameOps {

class RemoteConfigTracker : public engine::ComponentOf<RemoteConfigTracker> {
 public:
  // Schedules the publication of v's values; nothing happens while no tracker is alive.
  static void TrackLoad(VariableGroup& v);

  static RemoteConfigTracker* _instance;
};

}  // namespace Velmora::GameOps
