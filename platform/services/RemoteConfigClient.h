// The desktop remote-config client: fetches "<group>_<field>" values from an http:// or https://
// URL or a local file off the main thread, and keeps the activated values in the preference store
// with what a polite client keeps besides: the document's validators for conditional fetches, the
// wait a busy server asked for, and the install's identity that every request carries.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/remote_config_service.h"
#include "platform/services/ClientIdentity.h"

namespace services {

class RemoteDocumentFetch;
struct FetchedDocument;

class RemoteConfigClient : public RemoteConfigService {
 public:
  // Wall-clock milliseconds since the epoch; the minimum fetch interval spans runs.
  using Clock = std::function<int64_t()>;

  // source: an http:// or https:// URL, a file, or empty for none. caFile: the PEM certificates
  // trusted for https:// in place of the system's CA store (a private CA), or empty. The values
  // activated in earlier runs and the install's identity are read from the current world's
  // preference store here, so loads see the values before any fetch.
  explicit RemoteConfigClient(std::string source, Clock clock = {}, std::string caFile = {});
  // Abandons a fetch in flight: its thread is stopped and joined, its task never ends.
  ~RemoteConfigClient() override;

  PendingTask<NoValue> SetConfigSettings(const ConfigSettings& settings) override;
  // Reads the source unless it is not yet due (NextFetchMs). A call while a fetch is in flight
  // hands back that fetch's task. True when fetched values were activated; false when no fetch
  // was due, or when the server answered that the kept values are current (HTTP 304), which
  // counts as a fetch: the kept values stay active and the minimum interval starts again.
  PendingTask<bool> FetchAndActivate() override;
  PendingTask<NoValue> SetDefaults(const std::map<std::string, std::string>& defaults) override;
  std::optional<std::vector<std::string>> KeysWithPrefix(const std::string& prefix) override;
  std::optional<std::vector<uint8_t>> ValueBytes(const std::string& key) override;
  // Also rewrites the kept values; the time and source of the last fetch stay as they are.
  bool ForgetActiveValue(const std::string& key) override;
  bool KeptFromEarlierRun(const std::string& key) const override;

  // The clock time from which FetchAndActivate reads the source again: the last successful fetch
  // from it plus the minimum interval, or later when the server asked for a longer wait (429 or
  // 503 with Retry-After, at most kLongestRetryWaitMs). 0: due at once.
  int64_t NextFetchMs() const;
  // The next due check lets a fetch through inside the minimum interval, once, and logs that it
  // did: a person who changed the served values wants them now. A server's asked wait still holds.
  void IgnoreIntervalOnce() { ignoreIntervalOnce_ = true; }
  const ClientIdentity& identity() const { return identity_; }

  // Preference keys the client owns.
  static constexpr const char* kActiveValuesKey = "services.remote_config.active_values";
  static constexpr const char* kLastFetchTimeKey = "services.remote_config.last_fetch_ms";
  static constexpr const char* kLastFetchSourceKey = "services.remote_config.last_fetch_source";
  static constexpr const char* kEtagKey = "services.remote_config.etag";
  static constexpr const char* kLastModifiedKey = "services.remote_config.last_modified";
  static constexpr const char* kRetryNotBeforeKey = "services.remote_config.retry_not_before_ms";
  static constexpr const char* kRetrySourceKey = "services.remote_config.retry_source";  // who asked
  // The largest document the client reads.
  static constexpr size_t kMaxDocumentBytes = 1024 * 1024;
  // The longest wait a server's Retry-After can impose.
  static constexpr int64_t kLongestRetryWaitMs = 24 * 3600 * 1000;

 private:
  // When the source is due again: after the minimum interval, and after a server's asked wait.
  struct Schedule {
    int64_t intervalEndMs = 0;
    int64_t retryEndMs = 0;
  };
  Schedule NextFetch() const;
  bool FetchDue();
  std::vector<std::pair<std::string, std::string>> RequestHeaders() const;
  // main thread: the three ends of a fetch
  void OnFetched(const FetchedDocument& doc);
  void OnUnchanged(const FetchedDocument& doc);
  void OnFailed(const FetchedDocument& doc, const std::string& why);
  // Where a fetch read from, for log lines: the source, and the final URL after redirects.
  std::string Where(const FetchedDocument& doc) const;
  void LoadStoredValues();
  void StoreFetch(const FetchedDocument& doc, bool withValues) const;

  // where values come from
  std::string source_;
  std::string caFile_;
  Clock clock_;
  ConfigSettings settings_;
  ClientIdentity identity_;
  // values
  std::map<std::string, std::string> active_;
  std::map<std::string, std::string> defaults_;
  bool fetchedThisRun_ = false;   // a fetch of this run activated values (or found the kept ones current)
  bool validatorsMatch_ = false;  // the kept ETag and Last-Modified describe active_
  // the fetch in flight, or the last one (kept so the main thread never waits for its thread)
  std::unique_ptr<RemoteDocumentFetch> fetch_;
  PendingTask<bool> fetchTask_;
  bool fetching_ = false;
  bool ignoreIntervalOnce_ = false;
  // Posted completions check this: a client that has gone ignores them.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Makes a RemoteConfigClient reading source (trusting caFile for https://, when given) the default
// remote-config instance; refetch: its first fetch ignores the minimum interval.
void InstallRemoteConfigClient(const std::string& source, const std::string& caFile = {}, bool refetch = false);

}  // namespace services
