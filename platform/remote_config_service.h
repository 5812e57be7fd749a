// The remote-configuration service client, as the framework needs it: a default instance, keys
// by prefix in a stable order, and a key's active value as raw bytes. Starting the client
// (settings, fetch and activate, defaults) is added by the framework's start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace services {

class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;

  // The instance the framework talks to. Until one is set, an empty service (no keys).
  static RemoteConfigService& DefaultInstance();
  static void SetDefaultInstance(std::unique_ptr<RemoteConfigService> service);

  // The active keys that begin with prefix, sorted; nullopt when the service fails.
  virtual std::optional<std::vector<std::string>> KeysWithPrefix(const std::string& prefix) = 0;
  // The active value of key as raw bytes; nullopt when the key is unknown or the service fails.
  virtual std::optional<std::vector<uint8_t>> ValueBytes(const std::string& key) = 0;
};

// Active values held in memory, set directly (tests) or from a JSON file of
// "<group>_<field>": "<JSON literal text>" pairs.
class StaticRemoteConfigService : public RemoteConfigService {
 public:
  StaticRemoteConfigService() = default;
  explicit StaticRemoteConfigService(std::vector<std::pair<std::string, std::string>> values);
  // Reads the file; on a missing or malformed file logs one line and holds no values.
  static std::unique_ptr<StaticRemoteConfigService> FromFile(const std::string& path);

  void Set(const std::string& key, std::string value);
  void SetFailing(bool failing) { failing_ = failing; }

  std::optional<std::vector<std::string>> KeysWithPrefix(const std::string& prefix) override;
  std::optional<std::vector<uint8_t>> ValueBytes(const std::string& key) override;

 private:
  std::vector<std::pair<std::string, std::string>> values_;  // kept sorted by key
  bool failing_ = false;
};

}  // namespace services
