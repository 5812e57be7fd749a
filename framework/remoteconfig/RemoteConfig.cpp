// Loading remote values onto variable groups, and starting the service client: settings, the
// fetch that boot does not wait for, defaults from the attached groups.
#include "framework/remoteconfig/RemoteConfig.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "framework/remoteconfig/RemoteConfigTracker.h"
#include "platform/engine/JsonUtility.h"
#include "platform/engine/Log.h"
#include "platform/engine/Tuning.h"
#include "platform/engine/WorldOwned.h"

namespace Velmora::GameOps {

using services::NoValue;
using services::PendingTask;
using services::RemoteConfigService;

const engine::FieldTable& RemoteConfig::Fields() const {
  static const engine::FieldTable table({
      // milliseconds
      engine::Field("fetchTimeoutMs", &RemoteConfig::fetchTimeoutMs).Range(0, 10 * 60 * 1000),
      engine::Field("minimumFetchIntervalMs", &RemoteConfig::minimumFetchIntervalMs)
          .Range(0, std::numeric_limits<int>::max()),
  });
  return table;
}

namespace {
// What the service holds for one group: {"field":<value>,...}, or the keys it cannot take.
struct GroupValues {
  std::string text = "{";
  std::vector<std::string> badKeys;    // keys whose value (or name) fails the group's load
  std::vector<std::string> fieldKeys;  // keys that name a field of the group
  std::string why;                     // every reason, for one log line
  bool serviceFailed = false;

  bool ok() const { return !serviceFailed && badKeys.empty(); }
  void Refuse(const std::string& key, const std::string& reason) {
    badKeys.push_back(key);
    why += (why.empty() ? "" : "; ") + reason;
  }
};

GroupValues ReadGroupValues(VariableGroup& v) {
  GroupValues out;
  auto& service = RemoteConfigService::DefaultInstance();
  const auto keys = service.KeysWithPrefix(v.name);
  if (!keys) {
    out.serviceFailed = true;
    out.why = "the remote-config service failed";
    return out;
  }
  for (const std::string& key : *keys) {
    if (key.size() < v.name.size() + 1) {
      out.Refuse(key, "key " + key + " is shorter than the group name");
      continue;
    }
    const auto bytes = service.ValueBytes(key);
    if (!bytes) {
      out.serviceFailed = true;
      out.why = "the value of " + key + " could not be read";
      return out;
    }
    std::string value(bytes->begin(), bytes->end());
    if (value == "True" || value == "False") value = value == "True" ? "true" : "false";
    // One literal its field accepts from the remote-config service, checked on its own; a key
    // that names no field is ignored.
    std::string why;
    bool named = false;
    if (!engine::Tuning::CheckRemoteValue(v, key, value, why, &named)) {
      out.Refuse(key, why);
      continue;
    }
    if (named) out.fieldKeys.push_back(key);
    out.text += "\"" + key.substr(v.name.size() + 1) + "\":" + value + ",";
  }
  if (out.text.size() > 1) out.text.pop_back();
  out.text += "}";
  return out;
}

// Values that failed a load are dropped from what the service keeps, so that a later run (which
// would fail the same way before any new fetch could replace them) starts without them. The
// keys actually dropped, as a list for the log line.
std::string DropKeptValues(const std::vector<std::string>& keys) {
  std::string dropped;
  for (const std::string& key : keys)
    if (RemoteConfigService::DefaultInstance().ForgetActiveValue(key)) dropped += (dropped.empty() ? "" : ", ") + key;
  return dropped;
}
}  // namespace

namespace {
// What the running world has loaded, like the groups themselves.
struct GroupLoads {
  std::vector<std::string> loaded;
  // Names of the groups whose load was refused in this run; they are not read again.
  std::vector<std::string> refused;
  // Each loaded group's values before its remote values, as JSON text, for Unapply.
  std::map<std::string, std::string> authored;
};
GroupLoads& Loads() { return engine::OfWorld<GroupLoads>(); }

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

const std::vector<std::string>& RemoteConfig::LoadedGroups() { return Loads().loaded; }

void RemoteConfig::Load(VariableGroup& v, const std::function<void()>& onLoaded) {
  GroupLoads& loads = Loads();
  if (Holds(loads.loaded, v.name) || Holds(loads.refused, v.name)) {
    if (onLoaded) onLoaded();
    return;
  }
  GroupValues values = ReadGroupValues(v);
  const std::string before = engine::JsonUtility::ToJson(v);
  if (!values.ok() || !engine::JsonUtility::FromJsonOverwrite(values.text, v, &values.why)) {
    const std::string dropped = DropKeptValues(values.badKeys);
    engine::Log::Warn("Remote values for " + v.name + " were not applied (" + values.why + "); keeping its values" +
                      (dropped.empty() ? "" : " and dropping " + dropped + " from the kept remote values"));
    engine::Tuning::Instance().AfterRemoteLoad(v);
    // Refused for the whole run: read again at the next scene load, the group would take the
    // values left after the drop, and one document would play differently before and after it.
    loads.refused.push_back(v.name);
    // The caller's continuation still runs: the main scene opens its factory from it.
    if (onLoaded) onLoaded();
    return;
  }
  loads.authored[v.name] = before;
  auto& service = RemoteConfigService::DefaultInstance();
  for (const std::string& key : values.fieldKeys)
    engine::Tuning::Instance().NoteRemote(key, service.KeptFromEarlierRun(key));
  engine::Tuning::Instance().AfterRemoteLoad(v);
  RemoteConfigTracker::TrackLoad(v);
  loads.loaded.push_back(v.name);
  if (onLoaded) onLoaded();
}

void RemoteConfig::ForgetLoadedGroups() { Loads() = {}; }

bool RemoteConfig::Unapply(VariableGroup& v) {
  const GroupLoads& loads = Loads();
  const auto it = loads.authored.find(v.name);
  if (it == loads.authored.end() || !Holds(loads.loaded, v.name)) return false;
  if (engine::JsonUtility::ToJson(v) == it->second) return false;  // no remote value changed it
  return engine::JsonUtility::FromJsonOverwrite(it->second, v);
}

void RemoteConfig::Initialize(const std::function<void()>& onCompleted) {
  try {
    PendingTask<NoValue> settingsApplied = InitializeRemoteConfigSettings();
    // Runs when the settings task ends, in whatever state; the fetch's task is handed back and
    // never read: boot does not wait for the fetch.
    auto fetchStarted = settingsApplied.ContinueWithOnMainThread(
        [](const PendingTask<NoValue>&) { return RemoteConfigService::DefaultInstance().FetchAndActivate(); });
    fetchStarted.ContinueWithOnMainThread([onCompleted, fetch = _fetch](const auto& started) {
      if (!started.IsFaulted()) *fetch = started.Result();
      if (onCompleted) onCompleted();
    });
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Remote config could not be started (") + e.what() + "); going on without it");
    if (onCompleted) onCompleted();
  }
}

bool RemoteConfig::FetchPending() const { return *_fetch && !(*_fetch)->IsCompleted(); }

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
      // A default the service would hand back for a field kept from remote values fails the load.
      if (const engine::FieldInfo* f = group->Fields().Find(field); f && !f->remote) continue;
      const std::string key = group->name + "_" + field;
      if (!defaults.emplace(key, value.dump()).second) {
        engine::Log::Warn("Remote config defaults were not set: the key " + key +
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
