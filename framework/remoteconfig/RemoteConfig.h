// Applies remote values to variable groups, once per group name and per run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/remoteconfig/VariableGroup.h"

namespace Velmora::GameOps {

class RemoteConfig : public engine::SettingsAsset {
 public:
  // Overwrites v's fields from the service's active "<name>_<field>" values, hands v to the group
  // tracker, records it as loaded, then calls onLoaded, all before returning. A group already
  // loaded in this run only gets onLoaded. On a failure the group keeps its values, is not
  // recorded, one line is logged, and onLoaded still runs so that callers go on.
  static void Load(VariableGroup& v, const std::function<void()>& onLoaded = {});

  // Names of the groups loaded so far in this process.
  static std::vector<std::string> _loaded;

  const engine::FieldTable& Fields() const override;
};

}  // namespace Velmora::GameOps
