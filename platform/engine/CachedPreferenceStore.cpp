// Reads served from memory (a saved value that cannot be read as asked falls back with one log
// line), writes batched per frame, and PlayerPrefs, the game's access to the world's store.
#include "platform/engine/CachedPreferenceStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/engine/Log.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/World.h"

namespace engine {
namespace {
// Overloaded by type so that the Missing template can spell any fallback; text is quoted so that
// an empty string still shows in the log.
std::string Text(int v) { return std::to_string(v); }
std::string Text(double v) { return ShortestText(v); }
std::string Text(const std::string& v) { return "\"" + v + "\""; }

// The nearest int to a finite float, within the int range.
int NearestInt(double v) {
  // Clamped before the cast, since converting a double outside the int range is undefined. Halves
  // round away from zero: 2.5 gives 3, -2.5 gives -3, and 1e12 gives 2147483647. NaN would pass
  // through the clamp, so the caller tests for finite first.
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::round(std::clamp(v, lo, hi)));
}

// What a cached value is, for the line that reports a read of another kind.
const char* KindOf(const CachedPreferenceStore::Value& v) {
  if (std::holds_alternative<int>(v)) return "an integer";
  if (std::holds_alternative<double>(v)) return "a float";
  return "text";
}
}  // namespace

// Replaces what reads see without queuing a write: pending_ stays as it was. Clearing reported_
// lets each key be reported again for its new value.
void CachedPreferenceStore::Seed(std::map<std::string, Value> values, std::map<std::string, std::string> unreadable) {
  values_ = std::move(values);
  unreadable_ = std::move(unreadable);
  reported_.clear();
}

void CachedPreferenceStore::Report(const std::string& key, const std::string& what) const {
  // The insert succeeds only the first time, which limits a key to one line until Forget or Seed
  // clears its mark.
  if (reported_.insert(key).second) Log::Warn("Saved value of " + key + " " + what);
}

template <class T>
T CachedPreferenceStore::Missing(const std::string& key, const T& fallback) const {
  auto it = unreadable_.find(key);
  // A key that is in neither map was not saved, so its fallback is returned without a log line.
  if (it != unreadable_.end()) Report(key, "cannot be read (" + it->second + "); using " + Text(fallback));
  return fallback;
}

int CachedPreferenceStore::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return Missing(key, fallback);
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  // An infinite or NaN value fails this test and drops to the fallback below, where only text and
  // non-finite floats arrive.
  if (auto* d = std::get_if<double>(&it->second); d && std::isfinite(*d)) {
    const int v = NearestInt(*d);
    Report(key, "is a float, not an integer; reading it as " + Text(v));
    return v;
  }
  const bool text = std::holds_alternative<std::string>(it->second);
  Report(key, std::string(text ? "is text, not an integer" : "is not a finite number") + "; using " + Text(fallback));
  return fallback;
}

double CachedPreferenceStore::GetFloat(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return Missing(key, fallback);
  if (auto* d = std::get_if<double>(&it->second)) return *d;
  if (auto* i = std::get_if<int>(&it->second)) {
    Report(key, "is an integer, not a float; reading it as " + Text(*i));
    return *i;
  }
  Report(key, "is text, not a float; using " + Text(fallback));
  return fallback;
}

std::string CachedPreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return Missing(key, fallback);
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  Report(key, std::string("is ") + KindOf(it->second) + ", not text; using " + Text(fallback));
  return fallback;
}

void CachedPreferenceStore::Forget(const std::string& key) {
  // Once a key is written or deleted, its old read failure no longer applies, and a later mismatch
  // deserves a new line.
  unreadable_.erase(key);
  reported_.erase(key);
}

void CachedPreferenceStore::Put(const std::string& key, Value v) {
  auto cur = values_.find(key);
  // The comparison includes the kind, so integer 1 over float 1.0 is still written.
  if (cur != values_.end() && cur->second == v && !pendingIndex_.count(key)) return;  // nothing to write
  Forget(key);
  values_[key] = v;
  auto it = pendingIndex_.find(key);
  // A key holds one place in the batch and its last change wins: setting 1, 2, then 3 before a
  // commit writes only 3.
  if (it != pendingIndex_.end()) {
    pending_[it->second] = {key, false, std::move(v)};
    return;
  }
  pendingIndex_[key] = pending_.size();
  pending_.push_back({key, false, std::move(v)});
}

void CachedPreferenceStore::DeleteKey(const std::string& key) {
  // Read before Forget erases the mark: an unreadable key has a stored entry to delete even when
  // values_ lacks it.
  const bool wasUnreadable = unreadable_.count(key) > 0;
  Forget(key);
  // The erase comes first in the condition so that it always runs; the return is for a key with
  // nothing cached, unreadable or pending.
  if (!values_.erase(key) && !wasUnreadable && !pendingIndex_.count(key)) return;
  auto it = pendingIndex_.find(key);
  if (it != pendingIndex_.end()) {
    // The flag true marks a deletion, and the 0 merely fills the value. A queued write is replaced
    // rather than dropped, because storage may hold an older value.
    pending_[it->second] = {key, true, 0};
    return;
  }
  pendingIndex_[key] = pending_.size();
  pending_.push_back({key, true, 0});
}

void CachedPreferenceStore::DeleteAll() {
  // Keys are copied first because DeleteKey erases from both maps, which would invalidate the
  // loops' iterators.
  std::vector<std::string> keys;
  for (auto& [k, v] : values_) keys.push_back(k);
  for (auto& [k, why] : unreadable_) keys.push_back(k);
  for (auto& k : keys) DeleteKey(k);
}

bool CachedPreferenceStore::CommitFrame() {
  if (pending_.empty()) return true;
  // On failure the batch and its index stay, so the next call tries again with any later changes
  // merged in.
  if (!WriteBatch(pending_)) return false;
  // Cleared together, since pendingIndex_ holds positions in pending_.
  pending_.clear();
  pendingIndex_.clear();
  return true;
}

std::unique_ptr<PreferenceStore> MakeMemoryPreferenceStore() { return std::make_unique<CachedPreferenceStore>(); }

// PlayerPrefs: the current world's store.
int PlayerPrefs::GetInt(const std::string& k, int f) { return World::Current().prefs().GetInt(k, f); }
// The world is looked up on each call, so a read or write goes to whichever one is current at that
// moment.
double PlayerPrefs::GetFloat(const std::string& k, double f) { return World::Current().prefs().GetFloat(k, f); }
std::string PlayerPrefs::GetString(const std::string& k, const std::string& f) {
  return World::Current().prefs().GetString(k, f);
}
void PlayerPrefs::SetInt(const std::string& k, int v) { World::Current().prefs().SetInt(k, v); }
void PlayerPrefs::SetFloat(const std::string& k, double v) { World::Current().prefs().SetFloat(k, v); }
void PlayerPrefs::SetString(const std::string& k, const std::string& v) { World::Current().prefs().SetString(k, v); }
bool PlayerPrefs::HasKey(const std::string& k) { return World::Current().prefs().HasKey(k); }
void PlayerPrefs::DeleteKey(const std::string& k) { World::Current().prefs().DeleteKey(k); }
void PlayerPrefs::Save() { World::Current().prefs().Save(); }

}  // namespace engine
