// A preference store that serves reads from memory and hands the writes of each frame to a
// backend as one batch. The memory store has no backend; the SQLite store writes the batch in
// one transaction.
//
// A saved value is read key by key: a key whose saved row could not be read is still present and
// reads as the fallback; a number read as the other number kind is converted (an integer exactly,
// a float rounded to the nearest int within the int range); text read as a number, a number read
// as text and a float that is not a number read as an int give the fallback. Each of these writes
// one log line naming the key, once until the key is written again.
#pragma once

#include <map>
#include <set>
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
  bool HasKey(const std::string& key) const override { return values_.count(key) > 0 || unreadable_.count(key) > 0; }
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  bool CommitFrame() override;

  size_t pendingCount() const { return pending_.size(); }

 protected:
  // Writes one frame's changes atomically; false keeps them pending for the next commit.
  virtual bool WriteBatch(const std::vector<Change>& /*changes*/) { return true; }
  // Fills the cache from the backend (no pending changes). `unreadable` names the keys whose saved
  // value could not be read, each with the reason.
  void Seed(std::map<std::string, Value> values, std::map<std::string, std::string> unreadable = {});

 private:
  void Put(const std::string& key, Value v);
  // The key is being written or deleted: its old fault no longer applies.
  void Forget(const std::string& key);
  // The fallback for a key that is absent, or present but unreadable (logged once).
  template <class T>
  T Missing(const std::string& key, const T& fallback) const;
  // Writes "Saved value of <key> <what>" the first time the key's read goes wrong.
  void Report(const std::string& key, const std::string& what) const;

  std::map<std::string, Value> values_;
  std::map<std::string, std::string> unreadable_;  // key -> why its saved row cannot be read
  mutable std::set<std::string> reported_;         // keys whose faulty read is logged already
  std::map<std::string, size_t> pendingIndex_;     // key -> index in pending_
  std::vector<Change> pending_;
};

}  // namespace engine
