#include "framework/remoteconfig/RemoteConfigTracker.h"

namespace Velmora::GameOps {

RemoteConfigTracker* RemoteConfigTracker::_instance = nullptr;

void RemoteConfigTracker::TrackLoad(VariableGroup& /*v*/) {}

}  // namespace Velmora::GameOps
