// The remote-configuration asset: starts the service client during boot, registers its groups'
// values as defaults, and applies remote values to variable groups once per group name and run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/remoteconfig/VariableGroup.h"
#include "platform/remote_config_service.h"

namespace Velmora::GameOps {

class RemoteConfig : public engine::SettingsAsset {
 public:
  // Overwrites v's fields from the service's active "<name>_<field>" values, hands v to the group
  // tracker, records it as loaded, then calls onLoaded, all before returning. Each value must be
  // one JSON literal that its field accepts (FieldInfo::Accepts) and may not name a field kept
  // from remote values. On a failure the group keeps its values, is neither recorded as loaded
  // nor tracked, the service forgets the kept values that failed (the next run starts without
  // them), one line names the keys, the reasons and what was dropped, and onLoaded still runs so
  // that callers go on. Either way a group is read once per run: a later Load of a group loaded
  // or refused in this run only gets onLoaded, so a refused group keeps its values until the run
  // ends rather than taking what is left of its values at the next scene load.
  static void Load(VariableGroup& v, const std::function<void()>& onLoaded = {});
  // Puts back the values v had before this run's remote values were applied, for a caller that
  // cannot go on with them; v stays recorded as loaded, so the run keeps its authored values.
  // False when no remote value changed v in this run.
  static bool Unapply(VariableGroup& v);

  // Applies the client settings, then starts a fetch-and-activate, and calls onCompleted on the
  // main thread as soon as the fetch has been started; its end is not awaited and its outcome not
  // read, so onCompleted comes whether or not the device is online. Call once, early in boot.
  void Initialize(const std::function<void()>& onCompleted = {});
  // True once Initialize has started a fetch and until that fetch has ended, in whatever state.
  // Nobody needs to wait for it, but a boot on a clock faster than real time may choose to.
  bool FetchPending() const;
  // Applies the client settings alone.
  services::PendingTask<services::NoValue> InitializeRemoteConfigSettings();
  // Registers every attached group's values as the service's defaults under "<name>_<field>".
  // Fails, registering nothing, when two attached groups share a name.
  services::PendingTask<services::NoValue> SetDefaults();
  // Rebuilds variableGroups from every variable group held in memory.
  void AttachVariableGroups();

  const engine::FieldTable& Fields() const override;

  // groups whose values SetDefaults registers; filled only by AttachVariableGroups
  std::vector<VariableGroup*> variableGroups;
  // client settings that Initialize applies
  int fetchTimeoutMs = 3000;                    // a fetch that takes longer fails
  int minimumFetchIntervalMs = 30 * 60 * 1000;  // fetches closer together, across runs, are skipped

  // Names of the groups loaded so far in this run (the running world).
  static const std::vector<std::string>& LoadedGroups();
  // Forgets every load of this run, loaded and refused, as a new run starts (tests).
  static void ForgetLoadedGroups();

 private:
  // The fetch Initialize started, once its continuation has run; shared with that continuation.
  std::shared_ptr<std::optional<services::PendingTask<bool>>> _fetch =
      std::make_shared<std::optional<services::PendingTask<bool>>>();
};

}  // namespace Velmora::GameOps
