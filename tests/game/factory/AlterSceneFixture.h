// A headless world running the real alternate scene from content on an in-memory preference
// store that records every write, with the process-wide state reset per test.
#pragma once

#include "game/control/AlterSceneBuilder.h"
#include "game/factory/FactoryManagerV2.h"
#include "tests/game/MainSceneFixture.h"

namespace gametest {

// Counts the writes that reach the store.
class WriteCountingStore : public SharedStore {
 public:
  WriteCountingStore(std::shared_ptr<engine::PreferenceStore> s, int* writes)
      : SharedStore(std::move(s)), writes_(writes) {}
  void SetInt(const std::string& k, int v) override { ++*writes_, SharedStore::SetInt(k, v); }
  void SetFloat(const std::string& k, double v) override { ++*writes_, SharedStore::SetFloat(k, v); }
  void SetString(const std::string& k, const std::string& v) override { ++*writes_, SharedStore::SetString(k, v); }

 private:
  int* writes_;
};

struct AlterSceneFixture : ::testing::Test {
  std::shared_ptr<engine::PreferenceStore> store = engine::MakeMemoryPreferenceStore();
  int writes = 0;
  std::unique_ptr<engine::World> world;

  AlterSceneFixture() { ResetProcess(); }
  ~AlterSceneFixture() override {
    world.reset();
    ResetProcess();
  }

  // Opens the alternate scene and runs its first frame (the floor's start).
  void Boot() {
    world = std::make_unique<engine::World>();
    world->SetPrefs(std::make_unique<WriteCountingStore>(store, &writes));
    AlterSceneBuilder::Register(world->scenes(), 3);
    world->scenes().LoadSceneNow(AlterSceneBuilder::kName);
    Frames(1);
  }
  void Frames(int n, double dt = kFrame) { testing_support::StepFrames(*world, n, dt); }
  void Seconds(double s) { testing_support::StepSeconds(*world, s); }
  // Runs until no animation runs and nothing waits in the queues that could be carried out.
  void Settle() {
    for (int i = 0; i < 600 && (floor().progress || floor().progress2 || CanPlace() || CanMerge()); ++i) Frames(1);
  }

  FactoryManagerV2& floor() { return *engine::FindObjectOfType<FactoryManagerV2>(); }
  GameManager& gm() { return *GameManager::Instance(); }

  // Puts workers of a tier on the given slots directly, off the free list.
  void Place(Tier tier, std::initializer_list<int> slots) {
    FactoryManagerV2& f = floor();
    for (int s : slots) {
      SlotManager* slot = f.Slot[static_cast<size_t>(s)];
      f.EmptySlot.erase(std::remove(f.EmptySlot.begin(), f.EmptySlot.end(), slot), f.EmptySlot.end());
      slot->TierObject(tier)->gameObject().SetActive(true);
      slot->TierObject(tier)->transform().SetLocalScale(engine::Vec3(1));
      f.Of(tier).slots.push_back(slot);
      f.Of(tier).count = static_cast<int>(f.Of(tier).slots.size());
    }
  }

 private:
  bool CanPlace() { return floor().progressCount > 0 && !floor().EmptySlot.empty(); }
  bool CanMerge() { return floor().UpgradeCount > 0 && floor().MergeableTier() != Tier::None; }
};

}  // namespace gametest
