#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/engine/SettingsAsset.h"
#include "platform/remote_config_service.h"

namespace services {
namespace {
std::unique_ptr<RemoteConfigService>& DefaultSlot() {
  static std::unique_ptr<RemoteConfigService> s = std::make_unique<StaticRemoteConfigService>();
  return s;
}
}  // namespace

RemoteConfigService& RemoteConfigService::DefaultInstance() { return *DefaultSlot(); }

void RemoteConfigService::SetDefaultInstance(std::unique_ptr<RemoteConfigService> service) {
  DefaultSlot() = service ? std::move(service) : std::make_unique<StaticRemoteConfigService>();
}

StaticRemoteConfigService::StaticRemoteConfigService(std::vector<std::pair<std::string, std::string>> values) {
  for (auto& [k, v] : values) Set(k, std::move(v));
}

std::unique_ptr<StaticRemoteConfigService> StaticRemoteConfigService::FromFile(const std::string& path) {
  auto service = std::make_unique<StaticRemoteConfigService>();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Write("Remote config file " + path + " could not be read; no remote values");
    return service;
  }
  std::stringstream text;
  text << in.rdbuf();
  const auto doc = engine::Json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    engine::Log::Write("Remote config file " + path + " is not a JSON object; no remote values");
    return service;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    // Values are JSON literal text in a string; anything else is taken as its JSON text.
    service->Set(it.key(), it.value().is_string() ? it.value().get<std::string>() : it.value().dump());
  }
  return service;
}

void StaticRemoteConfigService::Set(const std::string& key, std::string value) {
  auto it = std::lower_bound(values_.begin(), values_.end(), key,
                             [](const auto& p, const std::string& k) { return p.first < k; });
  if (it != values_.end() && it->first == key)
    it->second = std::move(value);
  else
    values_.insert(it, {key, std::move(value)});
}

std::optional<std::vector<std::string>> StaticRemoteConfigService::KeysWithPrefix(const std::string& prefix) {
  if (failing_) return std::nullopt;
  std::vector<std::string> keys;
  for (const auto& [k, v] : values_)
    if (k.rfind(prefix, 0) == 0) keys.push_back(k);
  return keys;
}

std::optional<std::vector<uint8_t>> StaticRemoteConfigService::ValueBytes(const std::string& key) {
  if (failing_) return std::nullopt;
  for (const auto& [k, v] : values_)
    if (k == key) return std::vector<uint8_t>(v.begin(), v.end());
  return std::nullopt;
}

}  // namespace services
