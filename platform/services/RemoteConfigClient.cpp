// The desktop remote-config client: when a fetch is due, reading and activating a document, and
// keeping the active values and the last fetch in the preference store.
#include "platform/services/RemoteConfigClient.h"

#include <charconv>
#include <chrono>

#include "platform/engine/Log.h"
#include "platform/engine/PreferenceStore.h"
#include "platform/engine/World.h"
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
}  // namespace

RemoteConfigClient::RemoteConfigClient(std::string source, Clock clock, std::string caFile)
    : source_(std::move(source)), caFile_(std::move(caFile)), clock_(clock ? std::move(clock) : Clock(SystemNowMs)) {
  LoadStoredValues();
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
                       caFile_};
  fetch_ = std::make_unique<RemoteDocumentFetch>(
      std::move(request), [this, poster, alive](FetchedDocument doc) {
        poster.Post([this, alive, doc = std::move(doc)]() mutable {
          if (!alive.expired()) OnFetched(std::move(doc));
        });
      });
  return fetchTask_;
}

bool RemoteConfigClient::FetchDue() {
  if (source_.empty()) return false;
  engine::PreferenceStore* store = Store();
  if (!store || store->GetString(kLastFetchSourceKey) != source_) return true;
  const auto last = ParseMs(store->GetString(kLastFetchTimeKey));
  if (!last) return true;
  const int64_t elapsed = clock_() - *last;
  // A last fetch in the future means the clock was wrong then or now: fetch rather than wait.
  if (elapsed < 0 || elapsed >= static_cast<int64_t>(settings_.minimumFetchIntervalInMilliseconds)) return true;
  engine::Log::Write("Remote config fetch skipped: the last fetch was " + std::to_string(elapsed / 1000) +
                     " s ago, within the minimum interval of " +
                     std::to_string(settings_.minimumFetchIntervalInMilliseconds / 1000) + " s");
  return false;
}

void RemoteConfigClient::OnFetched(FetchedDocument doc) {
  fetching_ = false;
  std::string why = doc.error;
  std::optional<RemoteConfigDocument::Values> values;
  if (doc.ok) values = RemoteConfigDocument::Parse(doc.body, why);
  if (!values) {
    engine::Log::Write("Remote config fetch from " + source_ + " failed (" + why + "); keeping the active values");
    fetchTask_.Fail(why);
    return;
  }
  active_ = std::move(*values);
  StoreValues();
  engine::Log::Write("Remote config fetched " + std::to_string(active_.size()) + " values from " + source_ +
                     " and activated them");
  fetchTask_.Complete(true);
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

void RemoteConfigClient::LoadStoredValues() {
  engine::PreferenceStore* store = Store();
  if (!store || !store->HasKey(kActiveValuesKey)) return;
  std::string why;
  if (auto values = RemoteConfigDocument::Parse(store->GetString(kActiveValuesKey), why))
    active_ = std::move(*values);
  else
    engine::Log::Write("Stored remote config values cannot be read (" + why + "); starting without them");
}

void RemoteConfigClient::StoreValues() const {
  engine::PreferenceStore* store = Store();
  if (!store) return;
  // One frame's writes commit together: the values and the time of the fetch that gave them.
  store->SetString(kActiveValuesKey, RemoteConfigDocument::Write(active_));
  store->SetString(kLastFetchTimeKey, std::to_string(clock_()));
  store->SetString(kLastFetchSourceKey, source_);
}

void InstallRemoteConfigClient(const std::string& source, const std::string& caFile) {
  RemoteConfigService::SetDefaultInstance(
      std::make_unique<RemoteConfigClient>(source, RemoteConfigClient::Clock{}, caFile));
}

}  // namespace services
