// The remote-configuration service client, as the framework needs it: a default instance, client
// settings, fetch-and-activate, defaults, keys by prefix in a stable order, and a key's value as
// raw bytes. Long calls hand back a PendingTask whose continuations run on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pending_task.h"

namespace services {

// Longest value text a service hands out; longer remote values are refused as bad input.
inline constexpr size_t kMaxRemoteValueBytes = 64 * 1024;

// Client settings; Initialize applies its own values over these.
struct ConfigSettings {
  uint64_t fetchTimeoutInMilliseconds = 60000;
  uint64_t minimumFetchIntervalInMilliseconds = 12 * 3600 * 1000;
};

class RemoteConfigService {
 public:
  virtual ~RemoteConfigService() = default;

  // The instance the framework talks to. Until one is set, an empty service (no keys).
  static RemoteConfigService& DefaultInstance();
  static void SetDefaultInstance(std::unique_ptr<RemoteConfigService> service);

  // Applies the settings used by later fetches.
  virtual PendingTask<NoValue> SetConfigSettings(const ConfigSettings& settings) = 0;
  // Fetches the remote values and makes them the active ones. True when fetched values were
  // activated; false when no fetch was due (minimum interval) or there is nothing to fetch from.
  // Fails on any bad input, and the active values then stay as they were. Main thread only.
  virtual PendingTask<bool> FetchAndActivate() = 0;
  // Replaces the defaults: key to JSON literal text, served for keys that have no active value.
  virtual PendingTask<NoValue> SetDefaults(const std::map<std::string, std::string>& defaults) = 0;

  // The active and default keys that begin with prefix, sorted; nullopt when the service fails.
  virtual std::optional<std::vector<std::string>> KeysWithPrefix(const std::string& prefix) = 0;
  // The value of key (active, else default) as raw bytes; nullopt when unknown or on a failure.
  virtual std::optional<std::vector<uint8_t>> ValueBytes(const std::string& key) = 0;
  // Drops key's active value, also from what is kept for later runs; defaults stay. For a value
  // the framework cannot use. False when key has no active value.
  virtual bool ForgetActiveValue(const std::string& key) = 0;
  // True when key's active value was kept from a fetch of an earlier run (no fetch of this run has
  // activated values yet), so a tool can tell a designer which values are stale.
  virtual bool KeptFromEarlierRun(const std::string& key) const {
    (void)key;
    return false;
  }
};

}  // namespace services
