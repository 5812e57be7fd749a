// The in-memory remote-config service: the stand-in the tests install, and the fixed values a
// run can read from a file. It also serves as the default instance until another is set.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/remote_config_service.h"

namespace services {

// Active values held in memory, set directly (tests) or from a JSON file of
// "<group>_<field>": "<JSON literal text>" pairs. Fetching activates nothing new.
class StaticRemoteConfigService : public RemoteConfigService {
 public:
  StaticRemoteConfigService() = default;
  explicit StaticRemoteConfigService(std::vector<std::pair<std::string, std::string>> values);
  // Reads the file; on a missing or malformed file logs one line and holds no values.
  static std::unique_ptr<StaticRemoteConfigService> FromFile(const std::string& path);

  void Set(const std::string& key, std::string value);
  void SetFailing(bool failing) { failing_ = failing; }

  PendingTask<NoValue> SetConfigSettings(const ConfigSettings& settings) override;
  PendingTask<bool> FetchAndActivate() override;
  PendingTask<NoValue> SetDefaults(const std::map<std::string, std::string>& defaults) override;
  std::optional<std::vector<std::string>> KeysWithPrefix(const std::string& prefix) override;
  std::optional<std::vector<uint8_t>> ValueBytes(const std::string& key) override;
  bool ForgetActiveValue(const std::string& key) override;

  const ConfigSettings& settings() const { return settings_; }

 private:
  std::map<std::string, std::string> values_;  // active values
  std::map<std::string, std::string> defaults_;
  ConfigSettings settings_;
  bool failing_ = false;
};

}  // namespace services
