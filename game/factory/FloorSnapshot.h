// What a floor shows of itself to readers outside the game's own rules (the headless summary, the
// simulator's report, the autoplay bot), so that they never read a floor's fields. A copy, made
// fresh when asked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/line/Tier.h"

// A count for each tier of the tier table, Operator first. Held in place: the bot and the
// simulator take a snapshot every frame.
class TierCounts {
 public:
  void push_back(int count) { counts_[size_++] = count; }
  size_t size() const { return size_; }
  int operator[](size_t i) const { return counts_[i]; }
  const int* begin() const { return counts_.data(); }
  const int* end() const { return counts_.data() + size_; }
  std::vector<int> list() const { return {begin(), end()}; }
  bool operator==(const TierCounts& o) const { return list() == o.list(); }

 private:
  std::array<int, kMaxTiers> counts_;  // the first size_ hold counts
  size_t size_ = 0;
};

struct FloorSnapshot {
  enum class Kind { Main, Alternate };  // FactoryManager, or the alternate scene's FactoryManagerV2

  struct Prices {
    double worker = 0, merge = 0, stand = 0;
    bool operator==(const Prices&) const = default;
  };
  // Purchases of each kind since the floor started (a scene load starts a new floor).
  struct Tally {
    int64_t workers = 0, merges = 0, stands = 0;
    bool operator==(const Tally&) const = default;
  };

  Kind kind = Kind::Main;
  int factory = 0;       // the game controller's current factory, 0 to 3
  double money = 0;      // the floor's wallet
  int64_t moneyPer = 0;  // the floor's moneyPer: the income estimate (the alternate floor's
                         // is its workers weighted by powers of 5)
  Prices prices;         // of the next worker, merge and stand
  TierCounts workers;    // per tier of the tier table, Operator first
  int stands = 0;        // index of the last built stand
  Tally paid;            // bought with money
  Tally granted;         // given free: rewarded offers, unpaid placements
};
