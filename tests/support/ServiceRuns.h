// Helpers for tests of outside-service clients: a preference store that outlives its world, so
// that one test can play several runs of the game, and frame stepping against real time for
// work done on other threads.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/PreferenceStore.h"

namespace engine {
class World;
}

namespace testing_support {

// Forwards to a store shared by every run of a test: what one run commits, the next one reads.
class SharedPreferenceStore : public engine::PreferenceStore {
 public:
  explicit SharedPreferenceStore(std::shared_ptr<engine::PreferenceStore> store) : store_(std::move(store)) {}
  int GetInt(const std::string& k, int f = 0) const override { return store_->GetInt(k, f); }
  double GetFloat(const std::string& k, double f = 0) const override { return store_->GetFloat(k, f); }
  std::string GetString(const std::string& k, const std::string& f = "") const override {
    return store_->GetString(k, f);
  }
  void SetInt(const std::string& k, int v) override { store_->SetInt(k, v); }
  void SetFloat(const std::string& k, double v) override { store_->SetFloat(k, v); }
  void SetString(const std::string& k, const std::string& v) override { store_->SetString(k, v); }
  bool HasKey(const std::string& k) const override { return store_->HasKey(k); }
  void DeleteKey(const std::string& k) override { store_->DeleteKey(k); }
  void DeleteAll() override { store_->DeleteAll(); }
  bool CommitFrame() override { return store_->CommitFrame(); }

 private:
  std::shared_ptr<engine::PreferenceStore> store_;
};

// Steps the world at 1/60 s, with a short real pause per frame, until done() holds or limit of
// real time has passed; true when done() held.
bool StepUntil(engine::World& world, const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace testing_support
