// The simulator's progression report: milestones, checkpoints, purchases, ads and income sources
// of one run, the median and spread over several runs, and its table, JSON, CSV and SVG forms.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/line/Tier.h"
#include "platform/engine/SettingsAsset.h"

struct SimSample {
  double minute = 0;
  int factory = 0;
  double money = 0;
  double incomePerSecond = 0;            // money earned over the last minute, per second
  std::array<double, 4> factoryIncome{};  // each factory's income figure (live for the open one)
  int activeObjects = 0;                  // objects active in the scene, for the cost per object
};

struct SimRun {
  unsigned seed = 1;
  double minutes = 0;
  std::array<std::optional<double>, 4> factoryUnlock{};  // minute factory i was first opened
  std::array<std::optional<double>, kTierCount> firstTier{};  // by pay index: minute the tier's first worker stood
  std::vector<std::pair<std::string, double>> stands;    // "f<i>s<k>" -> minute stand k of factory i
  std::map<std::string, int64_t> purchases;              // worker, merge, stand bought with money
  double longestWaitFirstHour = 0;                       // minutes between two purchases, first hour
  double longestWaitEndedAt = 0;                         // minute of the purchase that ended it
  std::map<std::string, int64_t> adsShown;               // by format
  double adRevenue = 0;
  double earnedWorkers = 0, earnedBoxes = 0, earnedIdle = 0;
  int64_t spawned = 0, boxes = 0;
  double wallSeconds = 0;  // how long the run took, in the process that played it
  std::vector<SimSample> samples;
};

class SimReport {
 public:
  static std::string Table(const std::vector<SimRun>& runs);
  static engine::Json ToJson(const std::vector<SimRun>& runs);
  static std::string Csv(const SimRun& run);
  static std::string Svg(const SimRun& run);
};
