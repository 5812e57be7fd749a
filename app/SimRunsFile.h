// Runs kept as lines of JSON (--emit-runs), so that the seeds of one sweep can be played on
// several machines (--shard) and reported together (--merge) as the one command playing them all
// would report them.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/Simulation.h"

// SHA-256 of the bytes, as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);

// Each run on a line of its own, in the order given: how it was played (seed, bot, minutes, the
// game's version, and its settings: where the remote values came from and their hash, the --set
// values, the ad network, the data folder), its milestones and checkpoints as the report names
// them, and under "run" every figure the report is built from. Every double is written in full,
// as the shortest text that reads back as it.
std::string SimRunLines(const SimOptions& options, const std::vector<SimRun>& runs);

// A merge that cannot make one report: a file or line that holds no run, runs played differently
// (another version, bot, play time or settings) or a seed given twice. what() says which, and where.
class SimMergeRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The runs of these files in seed order, as the command that played them wrote them; throws
// SimMergeRefused.
std::vector<SimRun> MergeRunLines(const std::vector<std::string>& paths);

// The seeds between the lowest and the highest run's that no run has, as "3..4, 9"; empty when none.
// runs are in seed order.
std::string MissingSeeds(const std::vector<SimRun>& runs);
