// What this run of the game has produced, for the headless summary: products spawned, boxes
// closed and money earned by products, boxes and idle income. Counts from process start.
#pragma once

#include <cstdint>

class RunTally {
 public:
  // Where earned money came from: processing workers, full boxes, or the other factories' idle income.
  enum class Source { Workers, Boxes, Idle };

  static void ProductSpawned() { ++spawned_; }
  static void BoxClosed() { ++boxes_; }
  // Money paid into the wallet by the line or by idle income (never by purchases or debug keys).
  static void Earned(double amount, Source source) {
    earned_ += amount;
    bySource_[static_cast<int>(source)] += amount;
  }
  // Back to zero (tests; a fresh run in the same process).
  static void Reset() {
    spawned_ = 0;
    boxes_ = 0;
    earned_ = 0;
    for (double& e : bySource_) e = 0;
  }

  static int64_t spawned() { return spawned_; }
  static int64_t boxes() { return boxes_; }
  static double earned() { return earned_; }
  static double earnedBy(Source source) { return bySource_[static_cast<int>(source)]; }

 private:
  static inline int64_t spawned_ = 0;
  static inline int64_t boxes_ = 0;
  static inline double earned_ = 0;
  static inline double bySource_[3] = {0, 0, 0};
};
