#include "platform/engine/CachedPreferenceStore.h"

#include <memory>

#include "platform/engine/World.h"

namespace engine {

int CachedPreferenceStore::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}

double CachedPreferenceStore::GetFloat(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* d = std::get_if<double>(&it->second)) return *d;
  return fallback;
}

std::string CachedPreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

void CachedPreferenceStore::Put(const std::string& key, Value v) {
  auto cur = values_.find(key);
  if (cur != values_.end() && cur->second == v && !pendingIndex_.count(key)) return;  // nothing to write
  values_[key] = v;
  auto it = pendingIndex_.find(key);
  if (it != pendingIndex_.end()) {
    pending_[it->second] = {key, false, std::move(v)};
    return;
  }
  pendingIndex_[key] = pending_.size();
  pending_.push_back({key, false, std::move(v)});
}

void CachedPreferenceStore::DeleteKey(const std::string& key) {
  if (!values_.erase(key) && !pendingIndex_.count(key)) return;
  auto it = pendingIndex_.find(key);
  if (it != pendingIndex_.end()) {
    pending_[it->second] = {key, true, 0};
    return;
  }
  pendingIndex_[key] = pending_.size();
  pending_.push_back({key, true, 0});
}

void CachedPreferenceStore::DeleteAll() {
  std::vector<std::string> keys;
  for (auto& [k, v] : values_) keys.push_back(k);
  for (auto& k : keys) DeleteKey(k);
}

bool CachedPreferenceStore::CommitFrame() {
  if (pending_.empty()) return true;
  if (!WriteBatch(pending_)) return false;
  pending_.clear();
  pendingIndex_.clear();
  return true;
}

std::unique_ptr<PreferenceStore> MakeMemoryPreferenceStore() { return std::make_unique<CachedPreferenceStore>(); }

// PlayerPrefs: the current world's store.
int PlayerPrefs::GetInt(const std::string& k, int f) { return World::Current().prefs().GetInt(k, f); }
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
