#include "framework/remoteconfig/RemoteConfig.h"

#include <algorithm>

#include "framework/remoteconfig/RemoteConfigTracker.h"
#include "platform/engine/JsonUtility.h"
#include "platform/engine/Log.h"
#include "platform/remote_config_service.h"

namespace Velmora::GameOps {

std::vector<std::string> RemoteConfig::_loaded;

const engine::FieldTable& RemoteConfig::Fields() const {
  static const engine::FieldTable table;
  return table;
}

namespace {
// Builds {"field":<value>,...} from the service's keys for this group; false on a failure.
bool AssembleText(const std::string& name, std::string& text, std::string& why) {
  auto& service = services::RemoteConfigService::DefaultInstance();
  const auto keys = service.KeysWithPrefix(name);
  if (!keys) return why = "the remote-config service failed", false;
  text = "{";
  for (const std::string& key : *keys) {
    if (key.size() < name.size() + 1) return why = "key " + key + " is shorter than the group name", false;
    const auto bytes = service.ValueBytes(key);
    if (!bytes) return why = "the value of " + key + " could not be read", false;
    std::string value(bytes->begin(), bytes->end());
    if (value == "True" || value == "False") value = value == "True" ? "true" : "false";
    text += "\"" + key.substr(name.size() + 1) + "\":" + value + ",";
  }
  if (text.size() > 1) text.pop_back();
  text += "}";
  return true;
}
}  // namespace

void RemoteConfig::Load(VariableGroup& v, const std::function<void()>& onLoaded) {
  if (std::find(_loaded.begin(), _loaded.end(), v.name) != _loaded.end()) {
    if (onLoaded) onLoaded();
    return;
  }
  std::string text, why;
  if (!AssembleText(v.name, text, why) || !engine::JsonUtility::FromJsonOverwrite(text, v, &why)) {
    engine::Log::Write("Remote values for " + v.name + " were not applied (" + why + "); keeping its values");
    // The caller's continuation still runs: the main scene opens its factory from it.
    if (onLoaded) onLoaded();
    return;
  }
  RemoteConfigTracker::TrackLoad(v);
  _loaded.push_back(v.name);
  if (onLoaded) onLoaded();
}

}  // namespace Velmora::GameOps
