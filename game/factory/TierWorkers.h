// A floor's workers by tier, as data: for each tier of the tier table the slots holding its
// workers, in the order they were placed, and their count. Both floors keep them this way; the
// names they have always had (OpActiveSlot() … OpTermalCount()) are accessors of the table's rows.
#pragma once

#include <array>
#include <vector>

#include "game/line/Tier.h"

class SlotManager;

struct TierWorkers {
  std::vector<SlotManager*> slots;
  int count = 0;
};

class FloorWorkerLists {
 public:
  std::array<TierWorkers, kMaxTiers> tierWorkers;  // rows past the tier table's count stay empty

  // By the tier table's row: Operator first.
  TierWorkers& Of(Tier tier) { return tierWorkers[Row(tier)]; }
  const TierWorkers& Of(Tier tier) const { return tierWorkers[Row(tier)]; }

  std::vector<SlotManager*>& OpActiveSlot() { return tierWorkers[0].slots; }
  std::vector<SlotManager*>& OpMacActiveSlot() { return tierWorkers[1].slots; }
  std::vector<SlotManager*>& OpLaserActiveSlot() { return tierWorkers[2].slots; }
  std::vector<SlotManager*>& OpHexaActiveSlot() { return tierWorkers[3].slots; }
  std::vector<SlotManager*>& OpPressActiveSlot() { return tierWorkers[4].slots; }
  std::vector<SlotManager*>& OpTermalActiveSlot() { return tierWorkers[5].slots; }
  const std::vector<SlotManager*>& OpActiveSlot() const { return tierWorkers[0].slots; }
  const std::vector<SlotManager*>& OpMacActiveSlot() const { return tierWorkers[1].slots; }
  const std::vector<SlotManager*>& OpLaserActiveSlot() const { return tierWorkers[2].slots; }
  const std::vector<SlotManager*>& OpHexaActiveSlot() const { return tierWorkers[3].slots; }
  const std::vector<SlotManager*>& OpPressActiveSlot() const { return tierWorkers[4].slots; }
  const std::vector<SlotManager*>& OpTermalActiveSlot() const { return tierWorkers[5].slots; }
  int& OpCount() { return tierWorkers[0].count; }
  int& OpMacCount() { return tierWorkers[1].count; }
  int& OpLaserCount() { return tierWorkers[2].count; }
  int& OpHexaCount() { return tierWorkers[3].count; }
  int& OpPressCount() { return tierWorkers[4].count; }
  int& OpTermalCount() { return tierWorkers[5].count; }
  int OpCount() const { return tierWorkers[0].count; }
  int OpMacCount() const { return tierWorkers[1].count; }
  int OpLaserCount() const { return tierWorkers[2].count; }
  int OpHexaCount() const { return tierWorkers[3].count; }
  int OpPressCount() const { return tierWorkers[4].count; }
  int OpTermalCount() const { return tierWorkers[5].count; }

 private:
  static size_t Row(Tier tier) {
    // Release builds read the Operator row for None rather than memory outside the table.
    return tier == Tier::None ? 0 : static_cast<size_t>(PayIndex(tier));
  }
};
