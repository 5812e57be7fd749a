// A preference store that serves reads from memory and hands the writes of each frame to a
// backend as one batch. The memory store has no backend; the SQLite store writes the batch in
// one transaction.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/PreferenceStore.h"

namespace engine {

class CachedPreferenceStore : public PreferenceStore {
 public:
  using Value = std::variant<int, double, std::string>;
  // One change of a frame: a value, or a deletion (no value).
  struct Change {
    std::string key;
    bool erase = false;
    Value value;
  };

  int GetInt(const std::string& key, int fallback = 0) const override;
  double GetFloat(const std::string& key, double fallback = 0) const override;
  std::string GetString(const std::string& key, const std::string& fallback = "") const override;
  void SetInt(const std::string& key, int value) override { Put(key, value); }
  void SetFloat(const std::string& key, double value) override { Put(key, value); }
  void SetString(const std::string& key, const std::string& value) override { Put(key, value); }
  bool HasKey(const std::string& key) const override { return values_.count(key) > 0; }
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  bool CommitFrame() override;

  size_t pendingCount() const { return pending_.size(); }

 protected:
  // Writes one frame's changes atomically; false keeps them pending for the next commit.
  virtual bool WriteBatch(const std::vector<Change>& /*changes*/) { return true; }
  // Fills the cache from the backend (no pending changes).
  void Seed(std::map<std::string, Value> values) { values_ = std::move(values); }

 private:
  void Put(const std::string& key, Value v);
  std::map<std::string, Value> values_;
  std::map<std::string, size_t> pendingIndex_;  // key -> index in pending_
  std::vector<Change> pending_;
};

}  // namespace engine
