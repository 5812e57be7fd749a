// The simulator's progression report: milestones, checkpoints, purchases, ads and income sources
// of one run, the median and spread over several runs, and its table, JSON, CSV and SVG forms.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/line/Tier.h"
#include "platform/engine/SettingsAsset.h"

// The number of factories of the content played: the level group's order. The report's rows, the
// chart's lines and the CSV's columns are one a factory.
int ContentFactories();

struct SimSample {
  double minute = 0;
  int factory = 0;
  double money = 0;
  double incomePerSecond = 0;  // money earned over the last minute, per second
  // each factory's income figure (live for the open one), one a factory of the content
  std::vector<double> factoryIncome = std::vector<double>(static_cast<size_t>(ContentFactories()), 0);
  int activeObjects = 0;  // objects active in the scene, for the cost per object
};

struct SimRun {
  unsigned seed = 1;
  double minutes = 0;
  // minute factory i was first opened, one a factory of the content
  std::vector<std::optional<double>> factoryUnlock =
      std::vector<std::optional<double>>(static_cast<size_t>(ContentFactories()));
  // by pay index: minute the tier's first worker stood, one a tier of the tier table
  std::vector<std::optional<double>> firstTier = std::vector<std::optional<double>>(static_cast<size_t>(TierCount()));
  std::vector<std::pair<std::string, double>> stands;  // "f<i>s<k>" -> minute stand k of factory i
  std::map<std::string, int64_t> purchases;            // worker, merge, stand bought with money
  double longestWaitFirstHour = 0;                     // minutes between two purchases, first hour
  double longestWaitEndedAt = 0;                       // minute of the purchase that ended it
  std::map<std::string, int64_t> adsShown;             // by format
  double adRevenue = 0;
  double earnedWorkers = 0, earnedBoxes = 0, earnedIdle = 0;
  int64_t spawned = 0, boxes = 0;
  double wallSeconds = 0;  // how long the run took, in the process that played it
  // SHA-256 (hex) of the remote values active when play began, so that runs of one document can
  // be told from another's whatever path or URL served it; empty when none were (the authored settings).
  std::string remoteValues;
  std::vector<SimSample> samples;
};

// A figure over the runs that have it: its median and its spread (min..max).
struct SimSpread {
  std::optional<double> median, lo, hi;
  int reached = 0;  // runs that have the figure (a milestone reached in the play time)

  static SimSpread Of(std::vector<double> values);
  double width() const { return lo && hi ? *hi - *lo : 0; }
};

// One row a comparison lines up: a milestone (minutes, earlier is better) or a checkpoint's
// income (money per second, more is better).
struct SimRow {
  std::string name;
  SimSpread spread;
  bool lowerIsBetter = true;
};

// The checkpoints of a report, in minutes of play.
inline constexpr double kSimCheckpoints[] = {1, 5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 360, 480, 600};

class SimReport {
 public:
  // The table of a single run reads as the run; over several runs every figure is its median
  // with min..max.
  static std::string Table(const std::vector<SimRun>& runs);
  // The same schema for one run and for several: every figure is {"median", "min", "max",
  // "reached"} over the runs.
  static engine::Json ToJson(const std::vector<SimRun>& runs);
  // Every run's samples, one row a sample, under the same header whatever the runs: side, seed,
  // minute, factory, money, income per second and each factory's income. side is the
  // comparison's "A" or "B" and empty outside one; numbers are written in full.
  static std::string Csv(const std::vector<SimRun>& runs, const std::string& side = "");
  // The rows without the header.
  static std::string CsvRows(const std::vector<SimRun>& runs, const std::string& side);
  // Each factory's income over time on a log scale, with unlock markers; over several runs the
  // median line with a band from the lowest to the highest run.
  static std::string Svg(const std::vector<SimRun>& runs);

  // Every milestone and checkpoint as the table shows them, in the table's order.
  static std::vector<SimRow> Rows(const std::vector<SimRun>& runs);
  // The sample taken at this minute, or none when the run did not last that long.
  static const SimSample* SampleAt(const SimRun& run, double minute);
  // {"median", "min", "max", "reached"}; null where no run has the figure.
  static engine::Json SpreadJson(const SimSpread& s);
  // The same for a count, its figures as integers where they are whole.
  static engine::Json CountJson(const SimSpread& s);
  // The minute factory (from 0) was first opened, over the runs that opened it.
  static SimSpread UnlockOf(const std::vector<SimRun>& runs, int factory);
};
