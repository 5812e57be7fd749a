// The desktop remote-config client: fetches "<group>_<field>" values from an http:// or https://
// URL or a local file off the main thread, and keeps the activated values in the preference store.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/remote_config_service.h"

namespace services {

class RemoteDocumentFetch;
struct FetchedDocument;

class RemoteConfigClient : public RemoteConfigService {
 public:
  // Wall-clock milliseconds since the epoch; the minimum fetch interval spans runs.
  using Clock = std::function<int64_t()>;

  // source: an http:// or https:// URL, a file, or empty for none. caFile: the PEM certificates
  // trusted for https:// in place of the system's CA store (a private CA), or empty. The values
  // activated in earlier runs are read from the current world's preference store here, so loads
  // see them before any fetch.
  explicit RemoteConfigClient(std::string source, Clock clock = {}, std::string caFile = {});
  // Abandons a fetch in flight: its thread is stopped and joined, its task never ends.
  ~RemoteConfigClient() override;

  PendingTask<NoValue> SetConfigSettings(const ConfigSettings& settings) override;
  // Reads the source unless the last fetch from it was within the minimum interval. A call while
  // a fetch is in flight hands back that fetch's task.
  PendingTask<bool> FetchAndActivate() override;
  PendingTask<NoValue> SetDefaults(const std::map<std::string, std::string>& defaults) override;
  std::optional<std::vector<std::string>> KeysWithPrefix(const std::string& prefix) override;
  std::optional<std::vector<uint8_t>> ValueBytes(const std::string& key) override;

  // Preference keys the client owns.
  static constexpr const char* kActiveValuesKey = "services.remote_config.active_values";
  static constexpr const char* kLastFetchTimeKey = "services.remote_config.last_fetch_ms";
  static constexpr const char* kLastFetchSourceKey = "services.remote_config.last_fetch_source";
  // The largest document the client reads.
  static constexpr size_t kMaxDocumentBytes = 1024 * 1024;

 private:
  bool FetchDue();
  void OnFetched(FetchedDocument doc);  // main thread
  void LoadStoredValues();
  void StoreValues() const;

  // where values come from
  std::string source_;
  std::string caFile_;
  Clock clock_;
  ConfigSettings settings_;
  // values
  std::map<std::string, std::string> active_;
  std::map<std::string, std::string> defaults_;
  // the fetch in flight, or the last one (kept so the main thread never waits for its thread)
  std::unique_ptr<RemoteDocumentFetch> fetch_;
  PendingTask<bool> fetchTask_;
  bool fetching_ = false;
  // Posted completions check this: a client that has gone ignores them.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Makes a RemoteConfigClient reading source (trusting caFile for https://, when given) the default
// remote-config instance.
void InstallRemoteConfigClient(const std::string& source, const std::string& caFile = {});

}  // namespace services
