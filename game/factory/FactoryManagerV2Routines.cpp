// The alternate floor's animations: a worker placed, a stand raised, a merge of three workers
// into the next tier, and the timed product spawning.
#include <algorithm>

#include "game/factory/FactoryManagerV2.h"
#include "game/factory/FloorHost.h"
#include "game/factory/MergeAnimation.h"
#include "game/line/GameSounds.h"
#include "game/line/OperatorController.h"
#include "game/line/SlotManager.h"
#include "game/line/StandManager.h"
#include "game/line/TweenSteps.h"

namespace {
constexpr float kPopScale = 1.4f;
constexpr float kWorkerPop = 0.1f, kWorkerSettle = 0.1f;
constexpr float kStandPop = 0.2f, kStandSettle = 0.2f, kStandRest = 0.1f;
constexpr MergeTiming kMergeTiming{.walk = 0.2f, .pop = 0.2f, .settle = 0.1f};
constexpr float kSpawnHeight = 10;  // products appear this far above the entry point

// Keeps the order of the remaining slots, which taking the first free slot and picking the
// longest-standing workers both rely on.
void RemoveFrom(std::vector<SlotManager*>& list, SlotManager* slot) {
  list.erase(std::remove(list.begin(), list.end(), slot), list.end());
}

void SetButtons(bool on) {
  const FloorHost* gm = FloorHost::Current();
  if (!gm) return;
  const FloorHost::PurchaseWidgets w = gm->Widgets();
  for (engine::Button* b : {w.UpgradeButton, w.AddOpButton, w.AddStandButton}) {
    if (!b) continue;
    b->SetEnabled(on);
    if (b->image) b->image->SetEnabled(on);
  }
}
}  // namespace

engine::Routine FactoryManagerV2::AddingOperator() {
  progress = true;
  SlotManager* slot = EmptySlot.empty() ? nullptr : EmptySlot[0];
  OperatorController* worker = slot ? slot->Operator() : nullptr;
  engine::Transform* shown = worker ? &worker->transform() : nullptr;
  if (worker) {
    worker->gameObject().SetActive(true);
    sounds::Play(sounds::kWorker);
  }
  co_await ScaleThenWait(shown, engine::Vec3(kPopScale), kWorkerPop);
  co_await ScaleThenWait(shown, engine::Vec3(1), kWorkerSettle);
  // Nothing else takes a free slot while progress is set, so the slot is still entry 0.
  if (slot) {
    OpActiveSlot().push_back(slot);
    RemoveFrom(EmptySlot, slot);
  }
  progress = false;
  OpCount() += 1;
  progressCount -= 1;
  n += 1;
}

engine::Routine FactoryManagerV2::AddingStand() {
  StandManager* stand = Stand[static_cast<size_t>(StandValue)];
  progress = true;
  SetButtons(false);
  if (stand) {
    stand->gameObject().SetActive(true);
    sounds::Play(sounds::kStand);
  }
  co_await ScaleThenWait(stand ? &stand->transform() : nullptr, engine::Vec3(kPopScale), kStandPop);
  // The buttons come back while the stand is still settling.
  if (stand) tween::Scale(stand->transform(), engine::Vec3(1), kStandSettle);
  co_await engine::WaitSeconds(kStandRest);
  SetButtons(true);
  progress = false;
}

engine::Routine FactoryManagerV2::AddingMerged(Tier source) {
  SelectForMerge(source);
  SlotManager* const slot0 = CurrentSlot[2];
  SlotManager* const slot1 = CurrentSlot[1];
  SlotManager* const slot2 = CurrentSlot[0];
  progress2 = true;
  // No merge particle and no type codes on this floor.
  co_await MergeAnimation(source, slot0, slot1, slot2, kMergeTiming, nullptr);

  RecordMerge(source, slot0, slot1, slot2);
  progress2 = false;
  UpgradeCount -= 1;
  n += 1;
}

engine::Routine FactoryManagerV2::Spawning() {
  for (;;) {
    // The interval is read once per lap, so a speed change affects the next wait, not the one
    // under way.
    co_await engine::WaitSeconds(productSpeed);
    // Without a product or an entry point this lap spawns nothing, but the loop goes on and checks
    // again after the next wait.
    if (_product && _enter)
      engine::World::Current().Instantiate(*_product, _enter->position() + engine::Vec3(0, kSpawnHeight, 0),
                                           engine::Quat(1, 0, 0, 0));
  }
}
