// The in-memory remote-config service (tests, and fixed values read from a file), and the slot
// that holds the default instance.
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/engine/SettingsAsset.h"
#include "platform/engine/WorldOwned.h"
#include "platform/services/StaticRemoteConfigService.h"

namespace services {
namespace {
using DefaultSlot = engine::InstalledSlot<RemoteConfigService, StaticRemoteConfigService>;
}  // namespace

RemoteConfigService& RemoteConfigService::DefaultInstance() { return DefaultSlot::Get(); }

// Ownership of service passes to the slot.
void RemoteConfigService::SetDefaultInstance(std::unique_ptr<RemoteConfigService> service) {
  DefaultSlot::Set(std::move(service));
}

// The lint cannot see the values moved out through the structured binding.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
StaticRemoteConfigService::StaticRemoteConfigService(std::vector<std::pair<std::string, std::string>> values) {
  // Pairs are applied in order through Set, so a repeated key keeps its last value.
  for (auto& [k, v] : values) Set(k, std::move(v));
}

std::unique_ptr<StaticRemoteConfigService> StaticRemoteConfigService::FromFile(const std::string& path) {
  // Created before the file is opened, so that every failure below returns an empty service and
  // never a null pointer.
  auto service = std::make_unique<StaticRemoteConfigService>();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Warn("Remote config file " + path + " could not be read; no remote values");
    return service;
  }
  std::stringstream text;
  text << in.rdbuf();
  const auto doc = engine::Json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    engine::Log::Warn("Remote config file " + path + " is not a JSON object; no remote values");
    return service;
  }
  // The number 5 becomes the text 5 and the string "true" becomes true without its quotes. A null
  // member is stored as the text null, so its key still counts as present.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    // Values are JSON literal text in a string; anything else is taken as its JSON text.
    service->Set(it.key(), it.value().is_string() ? it.value().get<std::string>() : it.value().dump());
  }
  return service;
}

void StaticRemoteConfigService::Set(const std::string& key, std::string value) { values_[key] = std::move(value); }

PendingTask<NoValue> StaticRemoteConfigService::SetConfigSettings(const ConfigSettings& settings) {
  settings_ = settings;
  return PendingTask<NoValue>::Completed({});
}

// False says that nothing new was activated; the task is already completed, and SetFailing does
// not change this answer.
PendingTask<bool> StaticRemoteConfigService::FetchAndActivate() { return PendingTask<bool>::Completed(false); }

PendingTask<NoValue> StaticRemoteConfigService::SetDefaults(const std::map<std::string, std::string>& defaults) {
  // Replaces the whole table instead of merging: defaults from an earlier call that are not in
  // this one are gone.
  defaults_ = defaults;
  return PendingTask<NoValue>::Completed({});
}

// Keys are sorted, so those sharing a prefix stand together: for "ab_" among a_x, ab_1, ab_2, b
// the walk starts at ab_1 and stops at b. The map drops a key found in both tables and keeps the
// result in order. No match gives an empty vector; nullopt means failing.
std::optional<std::vector<std::string>> StaticRemoteConfigService::KeysWithPrefix(const std::string& prefix) {
  if (failing_) return std::nullopt;
  std::map<std::string, bool> keys;
  for (const auto* table : {&values_, &defaults_})
    for (auto it = table->lower_bound(prefix); it != table->end() && it->first.rfind(prefix, 0) == 0; ++it)
      keys[it->first] = true;
  std::vector<std::string> out;
  for (const auto& [k, unused] : keys) out.push_back(k);
  return out;
}

// An active value wins over a default of the same key. An empty value gives an empty vector, while
// nullopt stands for an unknown key or the failing state.
std::optional<std::vector<uint8_t>> StaticRemoteConfigService::ValueBytes(const std::string& key) {
  if (failing_) return std::nullopt;
  for (const auto* table : {&values_, &defaults_})
    if (auto it = table->find(key); it != table->end())
      return std::vector<uint8_t>(it->second.begin(), it->second.end());
  return std::nullopt;
}

// The default stays, so ValueBytes then falls back to it. The result is false if the key had no
// active value.
bool StaticRemoteConfigService::ForgetActiveValue(const std::string& key) { return values_.erase(key) > 0; }

}  // namespace services
