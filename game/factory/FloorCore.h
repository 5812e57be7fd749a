// What both factory floors are made of (FactoryManager, the main floor, and FactoryManagerV2, the
// alternate one): the stands and their slots, the workers by tier, the wallet, the box the line
// fills, the purchases that wait for the running one, and the merge bookkeeping. Each floor is the
// floor its line runs on (LineFloor) and adds its own price rule (PriceLadder on the main floor,
// AlternatePrices on the alternate one), its timings and what it keeps between runs.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "game/factory/TierWorkers.h"
#include "game/line/LineContext.h"
#include "game/line/Tier.h"
#include "platform/engine.h"

class EconomyManager;
struct EconomyValues;
class SlotManager;
class StandManager;

class FloorCore : public LineFloor, public FloorWorkerLists {
 public:
  FloorCore();

  // stands and slots
  std::vector<StandManager*> Stand;       // in build order
  std::vector<SlotManager*> Slot;         // the 28 slots; index = hierarchy
  std::vector<SlotManager*> CurrentSlot;  // the three slots of the next merge
  std::vector<SlotManager*> EmptySlot;    // free slots on built stands; a new worker takes entry 0
  int StandValue = 0;                     // index of the last built stand
  std::vector<int> SlotValue;             // per stand: index in Slot of its first slot
  // the wallet (double precision: pay must not round away at billions)
  double money = 0;
  // the box at the end of the line (the box components change it)
  int boxCapacity = 0;
  int x = 0;  // growth step of the box capacity
  int boxMultp = 0;
  float productBoxCount = 0;
  bool storesBox = true;  // false on a floor whose box keeps nothing between runs

  // the floor's economy holder
  EconomyManager* economy = nullptr;

  // The floor's economy values where they live: its holder's copy of the selected group (first
  // prices, price rules, price keys, queue capacities); empty values while it has no holder.
  const EconomyValues& Settings() const;
  const LineEconomy* Economy() const override;
  // A slot of the template's Operators that an earlier run emptied: it counts as free.
  void SlotFoundEmpty(SlotManager& slot) override;

  // The lowest tier with three workers to merge, or None; the top tier of the tier table never
  // merges. Any tier the content lists merges the same way: AddingMerged(tier) on either floor
  // picks its three workers (SelectForMerge), animates them into NextTier(tier) and records it.
  Tier MergeableTier() const;
  // CurrentSlot = the tier's three longest-standing workers, highest hierarchy first (nullptr
  // where the tier has fewer).
  void SelectForMerge(Tier tier);
  // Records a finished merge of the source tier: the two workers that walked over go back to their
  // places, their slots are free again (slot0 first), the merged worker joins the next tier on
  // slot2, and the counts follow.
  void RecordMerge(Tier source, SlotManager* slot0, SlotManager* slot1, SlotManager* slot2);

  // A purchase animation runs or is queued behind the running one.
  bool purchaseBusy() const { return purchaseRunning_; }

 protected:
  // Runs the purchase now, or after the running one and those queued before it: purchases share
  // EmptySlot[0], CurrentSlot and the floor's flags, so they go one at a time.
  void RunOrQueue(std::function<void()> purchase);
  void PurchaseStarted(bool running) { purchaseRunning_ = running; }
  // The running purchase is over: the queued ones run, in order, until one starts an animation.
  void PurchaseEnded();

  void VisitCoreRefs(engine::CloneMap& map);

  // The floor as its line sees it: the core's wallet and box with the floor's own tap speed and
  // the spawn interval its taps write.
  State CoreLineState(float& tapSpeed, float& productSpeed) {
    return {.tapSpeed = tapSpeed,
            .productSpeed = productSpeed,
            .money = money,
            .productBoxCount = productBoxCount,
            .boxCapacity = boxCapacity,
            .x = x,
            .boxMultp = boxMultp,
            .storesBox = storesBox};
  }

 private:
  bool purchaseRunning_ = false;                       // a purchase animation is under way
  std::deque<std::function<void()>> queuedPurchases_;  // started while one ran
};
