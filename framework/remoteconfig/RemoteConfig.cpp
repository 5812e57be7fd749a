// Loading remote values onto variable groups, and starting the service client: settings, the
// fetch that boot does not wait for, defaults from the attached groups.
#include "framework/remoteconfig/RemoteConfig.h"

#include <algorithm>
#include <exception>

#include "framework/remoteconfig/RemoteConfigTracker.h"
#include "platform/engine/JsonUtility.h"
#include "platform/engine/Log.h"

namespace Velmora::GameOps {

using services::NoValue;
using services::PendingTask;
using services::RemoteConfigService;

std::vector<std::string> RemoteConfig::_loaded;

const engine::FieldTable& RemoteConfig::Fields() const {
  static const engine::FieldTable table({
      engine::Field("fetchTimeoutMs", &RemoteConfig::fetchTimeoutMs),
      engine::Field("minimumFetchIntervalMs", &RemoteConfig::minimumFetchIntervalMs),
  });
  return table;
}

namespace {
// Checks one value text on its own, so that no value can add members of its own to the text
// the group is overwritten from (a value like 1,"other":2 would set another field).
bool ValueIsOneLiteral(const std::string& key, const std::string& value, std::string& why) {
  if (value.size() > services::kMaxRemoteValueBytes)
    return why = "the value of " + key + " is longer than " + std::to_string(services::kMaxRemoteValueBytes) + " bytes",
           false;
  if (!engine::Json::accept(value)) return why = "the value of " + key + " is not a JSON literal", false;
  return true;
}

// Builds {"field":<value>,...} from the service's keys for this group; false on a failure.
bool AssembleText(const std::string& name, std::string& text, std::string& why) {
  auto& service = RemoteConfigService::DefaultInstance();
  const auto keys = service.KeysWithPrefix(name);
  if (!keys) return why = "the remote-config service failed", false;
  text = "{";
  for (const std::string& key : *keys) {
    if (key.size() < name.size() + 1) return why = "key " + key + " is shorter than the group name", false;
    const auto bytes = service.ValueBytes(key);
    if (!bytes) return why = "the value of " + key + " could not be read", false;
    std::string value(bytes->begin(), bytes->end());
    if (value == "True" || value == "False") value = value == "True" ? "true" : "false";
    if (!ValueIsOneLiteral(key, value, why)) return false;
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

void RemoteConfig::Initialize(std::function<void()> onCompleted) {
  try {
    PendingTask<NoValue> settingsApplied = InitializeRemoteConfigSettings();
    // Runs when the settings task ends, in whatever state; the fetch's task is handed back and
    // never read: boot does not wait for the fetch.
    auto fetchStarted = settingsApplied.ContinueWithOnMainThread(
        [](const PendingTask<NoValue>&) { return RemoteConfigService::DefaultInstance().FetchAndActivate(); });
    fetchStarted.ContinueWithOnMainThread([onCompleted](const auto&) {
      if (onCompleted) onCompleted();
    });
  } catch (const std::exception& e) {
    engine::Log::Write(std::string("Remote config could not be started (") + e.what() + "); going on without it");
    if (onCompleted) onCompleted();
  }
}

PendingTask<NoValue> RemoteConfig::InitializeRemoteConfigSettings() {
  services::ConfigSettings settings;
  settings.fetchTimeoutInMilliseconds = static_cast<uint64_t>(std::max(0, fetchTimeoutMs));
  settings.minimumFetchIntervalInMilliseconds = static_cast<uint64_t>(std::max(0, minimumFetchIntervalMs));
  return RemoteConfigService::DefaultInstance().SetConfigSettings(settings);
}

PendingTask<NoValue> RemoteConfig::SetDefaults() {
  std::map<std::string, std::string> defaults;
  for (const VariableGroup* group : variableGroups) {
    if (!group) continue;
    for (const auto& [field, value] : group->Defaults()) {
      const std::string key = group->name + "_" + field;
      if (!defaults.emplace(key, value.dump()).second) {
        engine::Log::Write("Remote config defaults were not set: the key " + key +
                           " appears twice (two attached groups are named " + group->name + ")");
        return PendingTask<NoValue>::Failed("duplicate key " + key);
      }
    }
  }
  return RemoteConfigService::DefaultInstance().SetDefaults(defaults);
}

void RemoteConfig::AttachVariableGroups() {
  variableGroups.clear();
  for (engine::SettingsAsset* asset : engine::Assets::All())
    if (auto* group = dynamic_cast<VariableGroup*>(asset)) variableGroups.push_back(group);
}

}  // namespace Velmora::GameOps
