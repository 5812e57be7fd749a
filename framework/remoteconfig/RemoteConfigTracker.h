// The group tracker: publishes every loaded variable group one frame after it loads, on the
// loaded-group event with the group's name as suffix. One lives for the whole run.
#pragma once

#include "framework/analytics/VariableGroupLoadedEvent.h"
#include "framework/remoteconfig/VariableGroup.h"
#include "platform/engine/Component.h"

namespace Velmora::GameOps {

class RemoteConfigTracker : public engine::ComponentOf<RemoteConfigTracker> {
 public:
  // Created while a tracker lives, it destroys its own object; otherwise it becomes the instance
  // and survives scene changes.
  void Awake() override;
  void OnDestroy() override;
  ~RemoteConfigTracker() override;

  // Schedules the publication of v's values; nothing happens while no tracker is alive.
  static void TrackLoad(VariableGroup& v);
  // Waits one frame, then raises variableGroupLoaded with v's JSON text and v's name as suffix.
  engine::Routine PublishEvent(VariableGroup* v);

  // The running world's: every world has its own.
  static RemoteConfigTracker*& _instance();
  Analytics::VariableGroupLoadedEvent* variableGroupLoaded = nullptr;  // set in the boot scene
};

}  // namespace Velmora::GameOps
