// A headless world running the real main scene from content, on an in-memory preference store
// that outlives scene reloads and "restarts" (a new world on the same store), with the
// process-wide state (statics, loaded groups, settings assets, built templates) reset per test;
// most of it lives in the world and goes with it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "framework/boot/ProcessState.h"
#include "framework/remoteconfig/RemoteConfig.h"
#include "game/control/GameManager.h"
#include "game/control/LevelSettings.h"
#include "game/control/MainSceneBuilder.h"
#include "game/factory/EconomyManager.h"
#include "game/factory/EconomySettings.h"
#include "game/factory/FactoryManager.h"
#include "game/guidance/TutorialManager.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/StandManager.h"
#include "platform/engine.h"
#include "platform/services/StaticRemoteConfigService.h"
#include "tests/support/FrameSteps.h"

namespace gametest {

using testing_support::kFrame;

// Forwards to a store the test keeps, so that saved progress survives the world.
class SharedStore : public engine::PreferenceStore {
 public:
  explicit SharedStore(std::shared_ptr<engine::PreferenceStore> s) : s_(std::move(s)) {}
  int GetInt(const std::string& k, int f) const override { return s_->GetInt(k, f); }
  double GetFloat(const std::string& k, double f) const override { return s_->GetFloat(k, f); }
  std::string GetString(const std::string& k, const std::string& f) const override { return s_->GetString(k, f); }
  void SetInt(const std::string& k, int v) override { s_->SetInt(k, v); }
  void SetFloat(const std::string& k, double v) override { s_->SetFloat(k, v); }
  void SetString(const std::string& k, const std::string& v) override { s_->SetString(k, v); }
  bool HasKey(const std::string& k) const override { return s_->HasKey(k); }
  void DeleteKey(const std::string& k) override { s_->DeleteKey(k); }
  void DeleteAll() override { s_->DeleteAll(); }
  bool CommitFrame() override { return s_->CommitFrame(); }

 private:
  std::shared_ptr<engine::PreferenceStore> s_;
};

// Statics and process-wide registries go back to a fresh process, with no remote values.
inline void ResetProcess() {
  Velmora::ResetProcessState();
  TierTable::Reload();  // read from the content folder again, which a test may have changed
  services::RemoteConfigService::SetDefaultInstance(std::make_unique<services::StaticRemoteConfigService>());
}

struct MainSceneFixture : ::testing::Test {
  std::shared_ptr<engine::PreferenceStore> store = engine::MakeMemoryPreferenceStore();
  std::unique_ptr<engine::World> world;
  bool drawn = false;  // as under a renderer: the world keeps the presentation effects raised

  MainSceneFixture() { ResetProcess(); }
  ~MainSceneFixture() override {
    world.reset();
    ResetProcess();
  }

  // Seeds before Boot: the values a saved game left.
  void SeedInt(const std::string& key, int v) { store->SetInt(key, v); }
  void SeedFloat(const std::string& key, double v) { store->SetFloat(key, v); }
  // A save that reached the factories up to place `last`: "LastFactory" and what proves it, an
  // income figure of each floor reached (as the move that unlocks a factory writes it).
  void SeedReached(int last) {
    SeedInt("LastFactory", last);
    for (int place = 1; place <= last; ++place)
      if (!store->HasKey("MoneyPer_" + std::to_string(place))) SeedFloat("MoneyPer_" + std::to_string(place), 0);
  }
  void Remote(const std::string& key, const std::string& value) {
    remote_.emplace_back(key, value);
    services::RemoteConfigService::SetDefaultInstance(std::make_unique<services::StaticRemoteConfigService>(remote_));
  }

  // Starts the game in the main scene and runs its first frame (start-up and the factory's start);
  // beforeLoad runs in the new world before the scene loads, as a run's set-up does.
  void Boot(const std::function<void()>& beforeLoad = {}) {
    world = std::make_unique<engine::World>();
    world->SetPrefs(std::make_unique<SharedStore>(store));
    world->effects().SetShown(drawn);
    if (beforeLoad) beforeLoad();
    MainSceneBuilder::Register(world->scenes(), 2);
    world->scenes().LoadSceneNow(MainSceneBuilder::kName);
    Frames(1);
  }
  // Quits (nothing is saved on quitting) and starts again on the same store, in a new process.
  void Restart() {
    world.reset();
    ResetProcess();
    Boot();
  }

  void Frames(int n, double dt = kFrame) { testing_support::StepFrames(*world, n, dt); }
  void Seconds(double s, double dt = kFrame) { testing_support::StepSeconds(*world, s, dt); }
  // Runs until the purchase animation in progress (and any queued behind it) has ended.
  void SettlePurchases() {
    for (int i = 0; i < 600 && (factory().purchaseBusy() || factory().progress); ++i) Frames(1);
  }

  // With money to spare, buys the first stand and then this many workers, each purchase played out.
  void BuyStandAndWorkers(int workers) {
    factory().money = 1e6;
    gm().AddStand();
    SettlePurchases();
    for (int i = 0; i < workers; ++i) {
      gm().AddOperator();
      SettlePurchases();
    }
  }

  GameManager& gm() { return *GameManager::Instance(); }
  FactoryManager& factory() { return *gm()._currentFactory; }
  // The scene's boost saved under key ("x4" the speed boost, "x2" double pay).
  Boost& boost(const std::string& key) {
    const size_t i = gm().BoostSavedAs(key);
    if (i >= gm().boosts.size()) throw std::out_of_range("the scene has no boost saved as " + key);
    return gm().boosts[i];
  }
  TutorialManager& tutorial() { return *gm().tutorial; }
  bool TutorialShown() { return gm()._tutorial->activeSelf(); }

  // Puts workers of a tier on the given slots directly, as a restored game would have them.
  void Place(Tier tier, std::initializer_list<int> slots) {
    FactoryManager& f = factory();
    for (int s : slots) {
      SlotManager* slot = f.Slot[static_cast<size_t>(s)];
      f.EmptySlot.erase(std::remove(f.EmptySlot.begin(), f.EmptySlot.end(), slot), f.EmptySlot.end());
      slot->type = SlotCode(tier);
      slot->TierObject(tier)->gameObject().SetActive(true);
      slot->TierObject(tier)->transform().SetLocalScale(engine::Vec3(1));
      f.Of(tier).slots.push_back(slot);
      f.Of(tier).count = static_cast<int>(f.Of(tier).slots.size());
    }
  }
  // Empties every slot list and count, leaving the factory with no worker at all.
  void ClearWorkers() {
    for (Tier tier : WorkerTiers()) {
      for (SlotManager* s : factory().Of(tier).slots) {
        s->type = SlotCode(Tier::None);
        s->TierObject(tier)->gameObject().SetActive(false);
      }
      factory().Of(tier).slots.clear();
      factory().Of(tier).count = 0;
    }
  }

 private:
  std::vector<std::pair<std::string, std::string>> remote_;
};

}  // namespace gametest
