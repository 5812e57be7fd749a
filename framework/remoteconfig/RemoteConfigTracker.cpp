// The group tracker's singleton rule and the routine that publishes a loaded group one frame
// after its load.
#include "framework/remoteconfig/RemoteConfigTracker.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/JsonUtility.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/engine/WorldOwned.h"

namespace Velmora::GameOps {

namespace {
struct HeldRemoteConfigTracker {
  RemoteConfigTracker* instance{};
};
}  // namespace

RemoteConfigTracker*& RemoteConfigTracker::_instance() { return engine::OfWorld<HeldRemoteConfigTracker>().instance; }

void RemoteConfigTracker::Awake() {
  if (_instance() && _instance() != this) {
    engine::Destroy(gameObject());
    return;
  }
  _instance() = this;
  engine::DontDestroyOnLoad(gameObject());
}

void RemoteConfigTracker::OnDestroy() {
  if (_instance() == this) _instance() = nullptr;
}

// A world that goes away frees its objects without OnDestroy; the instance must not dangle.
RemoteConfigTracker::~RemoteConfigTracker() {
  if (_instance() == this) _instance() = nullptr;
}

void RemoteConfigTracker::TrackLoad(VariableGroup& v) {
  if (_instance()) _instance()->StartRoutine(_instance()->PublishEvent(&v));
}

engine::Routine RemoteConfigTracker::PublishEvent(VariableGroup* v) {
  co_await engine::NextFrame();
  if (!variableGroupLoaded) {
    engine::Log::Warn("The group tracker has no loaded-group event; " + v->name + " was not published");
    co_return;
  }
  variableGroupLoaded->Raise(engine::JsonUtility::ToJson(*v), true, v->name);
}

}  // namespace Velmora::GameOps
