// What this run of the game has produced, for the headless summary: products spawned, boxes
// closed and money earned by products, boxes and idle income. Counts from the world's start.
#pragma once

#include <cstdint>

#include "platform/engine.h"

class RunTally {
 public:
  // Where earned money came from: processing workers, full boxes, or the other factories' idle income.
  enum class Source { Workers, Boxes, Idle };

  static void ProductSpawned() { ++Of().spawned_; }
  static void BoxClosed() { ++Of().boxes_; }
  // Money paid into the wallet by the line or by idle income (never by purchases or debug keys).
  static void Earned(double amount, Source source) {
    RunTally& t = Of();
    t.earned_ += amount;
    t.bySource_[static_cast<int>(source)] += amount;
  }
  // Back to zero (tests: a fresh count in the same world).
  static void Reset() { Of() = RunTally(); }

  static int64_t spawned() { return Of().spawned_; }
  static int64_t boxes() { return Of().boxes_; }
  static double earned() { return Of().earned_; }
  static double earnedBy(Source source) { return Of().bySource_[static_cast<int>(source)]; }

 private:
  // One tally per world: a new world (a new run) counts from zero.
  static RunTally& Of() { return engine::Shared<RunTally>(); }

  int64_t spawned_ = 0;
  int64_t boxes_ = 0;
  double earned_ = 0;
  double bySource_[3] = {0, 0, 0};
};
