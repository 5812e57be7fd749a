// The desktop remote-config client: when a fetch is due, what a request carries, reading and
// activating a document, and keeping the active values, the last fetch, its validators and a
// server's asked wait in the preference store.
#include "platform/services/RemoteConfigClient.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "platform/engine/Log.h"
#include "platform/engine/PreferenceStore.h"
#include "platform/engine/Tuning.h"
#include "platform/engine/World.h"
#include "platform/services/HttpDate.h"
#include "platform/services/HttpHeaders.h"
#include "platform/services/RemoteConfigDocument.h"
#include "platform/services/RemoteDocumentFetch.h"

namespace services {
namespace {
int64_t SystemNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<int64_t> ParseMs(const std::string& text) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

engine::PreferenceStore* Store() {
  engine::World* world = engine::World::CurrentOrNull();
  return world ? &world->prefs() : nullptr;
}

// Writes value under key, or removes the key when there is no value.
void SetOrDelete(engine::PreferenceStore& store, const char* key, const std::string& value) {
  if (value.empty())
    store.DeleteKey(key);
  else
    store.SetString(key, value);
}

// A validator as it may be kept: one that holds a control character would break the request it
// is sent back in, so it is kept as none.
std::string Keepable(const char* header, const std::string& value) {
  if (IsSafeHeaderValue(value)) return value;
  engine::Log::Warn(std::string("Remote config answer's ") + header + " holds a control character; it is not kept");
  return {};
}

std::string Seconds(int64_t ms) { return std::to_string((ms + 999) / 1000); }

// The minimum interval as a clock span that can be added to a time without overflowing.
int64_t IntervalMs(const ConfigSettings& settings) {
  return static_cast<int64_t>(std::min<uint64_t>(settings.minimumFetchIntervalInMilliseconds, INT64_MAX / 4));
}
}  // namespace

RemoteConfigClient::RemoteConfigClient(std::string source, Clock clock, std::string caFile)
    : source_(std::move(source)), caFile_(std::move(caFile)), clock_(clock ? std::move(clock) : Clock(SystemNowMs)) {
  LoadStoredValues();
  // Only requests carry the identity: a run without a server makes none.
  if (RemoteDocumentFetch::IsHttpUrl(source_)) identity_ = ClientIdentity::LoadOrCreate(Store());
}

RemoteConfigClient::~RemoteConfigClient() = default;

PendingTask<NoValue> RemoteConfigClient::SetConfigSettings(const ConfigSettings& settings) {
  settings_ = settings;
  return PendingTask<NoValue>::Completed({});
}

PendingTask<bool> RemoteConfigClient::FetchAndActivate() {
  if (fetching_) return fetchTask_;
  if (!FetchDue()) return PendingTask<bool>::Completed(false);
  engine::World* world = engine::World::CurrentOrNull();
  if (!world) return PendingTask<bool>::Failed("no engine world runs to take the fetched values");
  fetch_.reset();  // the previous fetch has reported; its thread is done or about to be
  fetching_ = true;
  fetchTask_ = PendingTask<bool>();
  const auto poster = world->mainThread().poster();
  std::weak_ptr<int> alive = alive_;
  FetchRequest request{source_, std::chrono::milliseconds(settings_.fetchTimeoutInMilliseconds), kMaxDocumentBytes,
                       caFile_, SendableHeaders(RequestHeaders())};
  fetch_ = std::make_unique<RemoteDocumentFetch>(std::move(request), [this, poster, alive](FetchedDocument doc) {
    poster.Post([this, alive, doc = std::move(doc)] {
      if (!alive.expired()) OnFetched(doc);
    });
  });
  return fetchTask_;
}

RemoteConfigClient::Schedule RemoteConfigClient::NextFetch() const {
  Schedule next;
  const engine::PreferenceStore* store = Store();
  if (!store) return next;
  const int64_t now = clock_();
  if (store->GetString(kLastFetchSourceKey) == source_) {
    const auto last = ParseMs(store->GetString(kLastFetchTimeKey));
    // A last fetch in the future means the clock was wrong then or now: fetch rather than wait.
    if (last && *last <= now) next.intervalEndMs = *last + IntervalMs(settings_);
  }
  if (store->GetString(kRetrySourceKey) == source_) {
    const auto until = ParseMs(store->GetString(kRetryNotBeforeKey));
    // A wait longer than a server may ask for means the same: the clock was wrong.
    if (until && *until > now && *until - now <= kLongestRetryWaitMs) next.retryEndMs = *until;
  }
  return next;
}

int64_t RemoteConfigClient::NextFetchMs() const {
  if (source_.empty()) return 0;
  const Schedule next = NextFetch();
  return std::max(next.intervalEndMs, next.retryEndMs);
}

bool RemoteConfigClient::FetchDue() {
  if (source_.empty()) return false;
  const int64_t now = clock_();
  const Schedule next = NextFetch();
  const int64_t interval = IntervalMs(settings_);
  const int64_t sinceLast = (now - (next.intervalEndMs - interval)) / 1000;
  if (now >= next.retryEndMs && ignoreIntervalOnce_) {
    ignoreIntervalOnce_ = false;
    if (now < next.intervalEndMs)
      engine::Log::Write("Remote config fetch asked for with --refetch: the last fetch was " +
                         std::to_string(sinceLast) + " s ago, within the minimum interval of " +
                         std::to_string(interval / 1000) + " s, and it is fetched again now");
    return true;
  }
  if (now >= next.intervalEndMs && now >= next.retryEndMs) return true;
  if (next.retryEndMs >= next.intervalEndMs) {
    engine::Log::Write("Remote config fetch skipped: the server asked for no fetch within the next " +
                       Seconds(next.retryEndMs - now) + " s");
  } else {
    // Whoever just changed the served document learns how to try it now.
    engine::Log::Write("Remote config fetch skipped: the last fetch was " + std::to_string(sinceLast) +
                       " s ago, within the minimum interval of " + std::to_string(interval / 1000) +
                       " s (--refetch fetches at once)");
  }
  return false;
}

HttpHeaders RemoteConfigClient::RequestHeaders() const {
  HttpHeaders headers{
      {"Accept-Encoding", "gzip"},
      {"User-Agent", "factory/" + identity_.appVersion + " (" + identity_.platform + ")"},
      {"X-Instance-Id", identity_.instanceId},
      {"X-Instance-Percentile", std::to_string(identity_.percentile)},
      {"X-App-Version", identity_.appVersion},
      {"X-Platform", identity_.platform},
  };
  const engine::PreferenceStore* store = Store();
  // The validators stand for the kept values of this source alone: a 304 must mean "keep them".
  if (!validatorsMatch_ || !store || store->GetString(kLastFetchSourceKey) != source_) return headers;
  if (const std::string etag = store->GetString(kEtagKey); !etag.empty()) headers.emplace_back("If-None-Match", etag);
  if (const std::string date = store->GetString(kLastModifiedKey); !date.empty())
    headers.emplace_back("If-Modified-Since", date);
  return headers;
}

void RemoteConfigClient::OnFetched(const FetchedDocument& doc) {
  fetching_ = false;
  if (doc.ok && doc.notModified) return OnUnchanged(doc);
  std::string why = doc.error;
  std::optional<RemoteConfigDocument::Values> values;
  if (doc.ok) values = RemoteConfigDocument::Parse(doc.body, why);
  if (!values) return OnFailed(doc, why);
  active_ = std::move(*values);
  fetchedThisRun_ = true;
  validatorsMatch_ = true;
  StoreFetch(doc, true);
  engine::Log::Write("Remote config fetched " + std::to_string(active_.size()) + " values from " + Where(doc) +
                     " and activated them");
  if (const std::string unread = engine::NotReadRemotelyLine(active_); !unread.empty()) engine::Log::Warn(unread);
  fetchTask_.Complete(true);
}

void RemoteConfigClient::OnUnchanged(const FetchedDocument& doc) {
  fetchedThisRun_ = true;
  StoreFetch(doc, false);
  const size_t n = active_.size();
  engine::Log::Write("Remote config from " + Where(doc) + " is unchanged since the last fetch (HTTP 304); the " +
                     std::to_string(n) + (n == 1 ? " kept value stays" : " kept values stay") + " active");
  fetchTask_.Complete(false);
}

void RemoteConfigClient::OnFailed(const FetchedDocument& doc, const std::string& why) {
  std::string line = "Remote config fetch from " + Where(doc) + " failed (" + why + "); keeping the active values";
  // A busy server's wait is honoured; any other failure leaves the next run free to try again.
  if ((doc.status == 429 || doc.status == 503) && !doc.retryAfter.empty()) {
    const int64_t now = clock_();
    if (const auto asked = RetryAfterSeconds(doc.retryAfter, doc.date, now / 1000); !asked) {
      line += "; its Retry-After cannot be read, so the next fetch is not held back";
    } else if (*asked > 0) {
      const int64_t waitMs = std::min(*asked, kLongestRetryWaitMs / 1000 + 1) * 1000;
      const bool capped = waitMs > kLongestRetryWaitMs;
      line += "; as the server asks, the next fetch waits " + Seconds(std::min(waitMs, kLongestRetryWaitMs)) + " s" +
              (capped ? " (it asked for more than a day)" : "");
      if (engine::PreferenceStore* store = Store()) {
        store->SetString(kRetryNotBeforeKey, std::to_string(now + std::min(waitMs, kLongestRetryWaitMs)));
        store->SetString(kRetrySourceKey, source_);
      }
    }
  }
  engine::Log::Warn(line);
  fetchTask_.Fail(why);
}

std::string RemoteConfigClient::Where(const FetchedDocument& doc) const {
  if (doc.url.empty() || doc.url == source_) return source_;
  return source_ + " (redirected to " + RemoteDocumentFetch::Shown(doc.url) + ")";
}

PendingTask<NoValue> RemoteConfigClient::SetDefaults(const std::map<std::string, std::string>& defaults) {
  defaults_ = defaults;
  return PendingTask<NoValue>::Completed({});
}

std::optional<std::vector<std::string>> RemoteConfigClient::KeysWithPrefix(const std::string& prefix) {
  std::vector<std::string> keys;
  auto a = active_.lower_bound(prefix), d = defaults_.lower_bound(prefix);
  auto inA = [&] { return a != active_.end() && a->first.rfind(prefix, 0) == 0; };
  auto inD = [&] { return d != defaults_.end() && d->first.rfind(prefix, 0) == 0; };
  // Both maps are sorted: merge them, a key in both once.
  while (inA() || inD()) {
    if (inA() && (!inD() || a->first <= d->first)) {
      if (inD() && a->first == d->first) ++d;
      keys.push_back((a++)->first);
    } else {
      keys.push_back((d++)->first);
    }
  }
  return keys;
}

std::optional<std::vector<uint8_t>> RemoteConfigClient::ValueBytes(const std::string& key) {
  for (const auto* table : {&active_, &defaults_})
    if (auto it = table->find(key); it != table->end())
      return std::vector<uint8_t>(it->second.begin(), it->second.end());
  return std::nullopt;
}

bool RemoteConfigClient::ForgetActiveValue(const std::string& key) {
  if (active_.erase(key) == 0) return false;
  if (engine::PreferenceStore* store = Store())
    store->SetString(kActiveValuesKey, RemoteConfigDocument::Write(active_));
  return true;
}

void RemoteConfigClient::LoadStoredValues() {
  engine::PreferenceStore* store = Store();
  if (!store || !store->HasKey(kActiveValuesKey)) return;
  std::string why;
  if (auto values = RemoteConfigDocument::Parse(store->GetString(kActiveValuesKey), why)) {
    active_ = std::move(*values);
    validatorsMatch_ = true;
  } else {
    engine::Log::Warn("Stored remote config values cannot be read (" + why + "); starting without them");
  }
}

void RemoteConfigClient::StoreFetch(const FetchedDocument& doc, bool withValues) const {
  engine::PreferenceStore* store = Store();
  if (!store) return;
  // One frame's writes commit together: the values, the validators that describe them and the
  // time of the fetch that gave or confirmed them.
  if (withValues) store->SetString(kActiveValuesKey, RemoteConfigDocument::Write(active_));
  // A new document's validators replace the old ones, even by none; a 304 may refresh them.
  const std::string etag = Keepable("ETag", doc.etag), lastModified = Keepable("Last-Modified", doc.lastModified);
  if (withValues || !etag.empty()) SetOrDelete(*store, kEtagKey, etag);
  if (withValues || !lastModified.empty()) SetOrDelete(*store, kLastModifiedKey, lastModified);
  store->SetString(kLastFetchTimeKey, std::to_string(clock_()));
  store->SetString(kLastFetchSourceKey, source_);
  store->DeleteKey(kRetryNotBeforeKey);
  store->DeleteKey(kRetrySourceKey);
}

bool RemoteConfigClient::KeptFromEarlierRun(const std::string& key) const {
  return !fetchedThisRun_ && active_.count(key) > 0;
}

void InstallRemoteConfigClient(const std::string& source, const std::string& caFile, bool refetch) {
  auto client = std::make_unique<RemoteConfigClient>(source, RemoteConfigClient::Clock{}, caFile);
  if (refetch) client->IgnoreIntervalOnce();
  RemoteConfigService::SetDefaultInstance(std::move(client));
}

}  // namespace services
