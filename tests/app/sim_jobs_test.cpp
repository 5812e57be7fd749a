// Runs played side by side on threads report what the same seeds report played one after another,
// a run that fails fails the whole batch with its reason, and a stop cancels the runs still to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/SimJobs.h"
#include "app/SimReport.h"
#include "platform/engine/Resources.h"

namespace {
// Plays real simulations and compares their reports as text, taking a batch played on one job as
// the reference for the same seeds on several jobs. Wall time is stripped before comparing, as it
// differs between equal runs. Other tests cover how a batch is split into jobs and shards, how a
// failure or a stop reaches the caller as an exception, and how a run survives the trip through
// JSON. The stop request is shared state that outlives a batch, so the test that raises it also
// clears it.
SimOptions ShortTapperPlay() {
  SimOptions o;
  o.minutes = 20;  // long enough for the tapper to open factory 2 and buy stands
  o.style = AutoPlayPolicy::Style::Tapper;
  return o;
}

// Everything a run reports except how long it took.
std::string Figures(SimRun run) {
  // The run is taken by value, so zeroing the time leaves the caller's copy intact for its own
  // check of wallSeconds.
  run.wallSeconds = 0;
  return SimRunToJson(run).dump();
}

// Joins every form of the report into one string after dropping the speed figures. The table must
// contain "; simulated at": everything from there on is cut, and erase throws std::out_of_range if
// the text is not found.
std::string ReportWithoutSpeed(const std::vector<SimRun>& runs) {
  engine::Json j = SimReport::ToJson(runs);
  j.erase("speedup");
  std::string table = SimReport::Table(runs);
  table.erase(table.rfind("; simulated at"));
  return j.dump() + "\n" + table + "\n" + SimReport::Csv(runs) + SimReport::Svg(runs);
}

// Turns the outcome into a string so that two failures can be compared directly; a batch that
// succeeds gives "no failure".
std::string ReasonOf(const SimOptions& options, const SimBatch& batch) {
  try {
    RunSimulations(options, batch, {});
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}
}  // namespace

TEST(SimJobs, AnyNumberOfJobsGivesTheReportOfTheSeedsPlayedOneByOne) {
  const SimOptions options = ShortTapperPlay();
  const unsigned seed = 11;
  const std::vector<SimRun> oneByOne = RunSimulations(options, {seed, 5, 1}, {});
  ASSERT_EQ(oneByOne.size(), 5u);
  ASSERT_TRUE(oneByOne.front().factoryUnlock[1]) << "the fixture should reach factory 2";
  // Covers more jobs than runs, as many jobs as runs, a single job, and splits that do not come
  // out even, such as 5 runs on 3 jobs.
  const struct { int runs, jobs; } cases[] = {{1, 8}, {2, 2}, {3, 2}, {4, 1}, {5, 3}, {5, 8}, {5, 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE("--runs " + std::to_string(c.runs) + " --jobs " + std::to_string(c.jobs));
    // Seeds count up from the batch's first, so a shorter batch must equal the start of the
    // five-run reference: 3 runs are seeds 11, 12 and 13.
    const std::vector<SimRun> expected(oneByOne.begin(), oneByOne.begin() + c.runs);
    int lastDone = 0;
    const std::vector<SimRun> runs = RunSimulations(options, {seed, c.runs, c.jobs}, [&](int done, double) {
      EXPECT_GE(done, lastDone) << "the runs done only count up";
      lastDone = done;
    });
    ASSERT_EQ(runs.size(), expected.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].seed, seed + i) << "the runs come back in seed order";
      EXPECT_EQ(Figures(runs[i]), Figures(expected[i])) << "run " << i;
      EXPECT_GT(runs[i].wallSeconds, 0) << "each run keeps its own time, measured where it ran";
    }
    EXPECT_EQ(ReportWithoutSpeed(runs), ReportWithoutSpeed(expected));
    // The final count is checked only where more than one job is really used; {1, 8} comes down to
    // one job and is left out, as is {4, 1}.
    if (JobsFor(options, {seed, c.runs, c.jobs}) > 1) {
      EXPECT_EQ(lastDone, c.runs);
    }
  }
}

TEST(SimJobs, TwoConfigurationsOnOnePoolGiveEachTheRunsItGivesAlone) {
  SimOptions dear = ShortTapperPlay(), cheap = ShortTapperPlay();
  cheap.minutes = dear.minutes = 6;
  const auto file = std::filesystem::temp_directory_path() / ("sim-jobs-cheap-" + std::to_string(::getpid()) + ".json");
  // The temporary stream closes at the end of this statement, so the file is complete before a run
  // reads it.
  std::ofstream(file) << R"({"EconomySettings0_opPriceVar": "2"})";
  cheap.game.remoteConfig = file.string();
  const unsigned seed = 3;
  for (int jobs : {1, 3, 8}) {
    SCOPED_TRACE("--jobs " + std::to_string(jobs));
    const auto sets = RunSimulationSets({dear, cheap}, {seed, 2, jobs}, {});
    ASSERT_EQ(sets.size(), 2u);
    // Same order as the sets passed above, since the results are matched to their options by
    // index.
    const SimOptions* alone[] = {&dear, &cheap};
    for (size_t s = 0; s < 2; ++s) {
      const auto expected = RunSimulations(*alone[s], {seed, 2, 1}, {});
      ASSERT_EQ(sets[s].size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Figures(sets[s][i]), Figures(expected[i])) << s << "/" << i;
    }
    // Guards the comparisons above: if the remote config had no effect, both sets would be equal
    // and a mix-up between them would go unseen.
    EXPECT_NE(Figures(sets[0][0]), Figures(sets[1][0])) << "the two configurations play differently";
  }
  std::filesystem::remove(file);
}

// Only the job count is worked out here and no run is played, so the data folder need not exist.
// In memory it is the smaller of runs and jobs, as 3 runs on 16 jobs give 3; with a data folder it
// is 1.
TEST(SimJobs, RunsOnADataFolderGoOneAfterAnotherAndNeverMoreJobsThanRuns) {
  SimOptions memory, saved;
  saved.game.dataDir = "/tmp/any";
  const struct {
    const SimOptions* options;
    int runs, jobs, expected;
  } cases[] = {{&memory, 8, 4, 4}, {&memory, 3, 16, 3}, {&memory, 1, 16, 1},
               {&memory, 8, 1, 1}, {&saved, 8, 4, 1},   {&saved, 1, 1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(JobsFor(*c.options, {1, c.runs, c.jobs}), c.expected)
        << c.runs << " runs, " << c.jobs << " jobs, data folder '" << c.options->game.dataDir << "'";
}

TEST(SimJobs, TheShardsOfABatchAreContiguousBlocksThatTogetherHoldEachSeedOnce) {
  // Seven runs from seed 5 in three shards become seeds 5-6, 7-8 and 9-11.
  EXPECT_EQ(ShardOf({5, 7, 3}, 0, 3).seed, 5u);
  EXPECT_EQ(ShardOf({5, 7, 3}, 0, 3).runs, 2);
  EXPECT_EQ(ShardOf({5, 7, 3}, 1, 3).seed, 7u);
  EXPECT_EQ(ShardOf({5, 7, 3}, 2, 3).runs, 3);
  EXPECT_EQ(ShardOf({5, 7, 3}, 2, 3).jobs, 3) << "each shard plays on the jobs it is given";
  for (int runs : {1, 2, 3, 7, 10, 999, 1000})
    for (int count = 1; count <= std::min(runs, 12); ++count) {
      SCOPED_TRACE(std::to_string(runs) + " runs in " + std::to_string(count));
      // Holds the seed the next shard must start with; a gap or an overlap between neighbours
      // shows up as a mismatch.
      unsigned next = 11;
      int fewest = runs, most = 0;
      for (int i = 0; i < count; ++i) {
        const SimBatch shard = ShardOf({11, runs, 8}, i, count);
        EXPECT_EQ(shard.seed, next) << "shard " << i << " starts where the one before ended";
        next = shard.seed + static_cast<unsigned>(shard.runs);
        fewest = std::min(fewest, shard.runs), most = std::max(most, shard.runs);
      }
      EXPECT_EQ(next, 11u + static_cast<unsigned>(runs)) << "the last shard ends with the batch";
      EXPECT_GE(fewest, 1);
      // Shard sizes may differ by one at most: 10 runs in 4 shards can only be twos and threes.
      EXPECT_LE(most - fewest, 1);
    }
}

TEST(SimJobs, AWorkerThatFailsFailsTheBatchWithTheReasonOneProcessWouldGive) {
  SimOptions options;
  options.minutes = 1;
  options.game.remoteConfig =
      (std::filesystem::temp_directory_path() / ("absent-remote-" + std::to_string(getpid()) + ".json")).string();
  const std::string inOneProcess = ReasonOf(options, {1, 3, 1});
  // Has to hold first: if the missing file caused no failure, all three calls would return "no
  // failure" and the comparisons below would pass for nothing.
  ASSERT_NE(inOneProcess.find("remote config " + options.game.remoteConfig), std::string::npos) << inOneProcess;
  EXPECT_EQ(ReasonOf(options, {1, 3, 2}), inOneProcess);
  EXPECT_EQ(ReasonOf(options, {1, 6, 6}), inOneProcess);
}

// A stop asked for while a batch plays (as the signal handler asks) cancels the runs playing and
// those not begun, and says how many had finished; the runs that are cancelled end at their next
// game minute, long before their end.
TEST(SimJobs, AStopCancelsTheRunsNotFinishedAndCountsTheOnesThatWere) {
  SimOptions options;
  options.minutes = 6000;  // hours of wall time if a cancelled run played on
  for (int jobs : {1, 3}) {
    SCOPED_TRACE("--jobs " + std::to_string(jobs));
    // Stays at -1 if no SimStopped is thrown, which tells a missed stop from a stop with 0 runs
    // finished.
    int finished = -1;
    std::string what;
    // From another thread, as a signal may land on any: once the runs are well under way.
    std::thread stopper([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      StopRuns(SIGTERM);
    });
    try {
      RunSimulations(options, {1, 6, jobs}, {});
    } catch (const SimStopped& e) {
      finished = e.finished();
      what = e.what();
    }
    // Joined before the stop is cleared, so the SIGTERM request cannot land after StopRuns(0) and
    // cancel the next batch. A std::thread destroyed while still joinable would also end the
    // process.
    stopper.join();
    StopRuns(0);
    EXPECT_EQ(finished, 0) << "a run ended before the stop, or the stop was not seen";
    EXPECT_EQ(what, "stopped by SIGTERM before the runs ended (0 of 6 had finished; the others were cancelled)");
  }
  // And the stop is taken back: the next batch plays.
  options.minutes = 1;
  EXPECT_EQ(RunSimulations(options, {1, 2, 2}, {}).size(), 2u);
}

// The values sit at the edges of what number formatting can lose: the largest 32-bit seed, 2^53 +
// 1, which a double cannot hold, a third, a negative zero, and a factory never unlocked.
TEST(SimJobs, ARunReadsBackFromItsJsonExactly) {
  SimRun run;
  run.seed = 4294967295u;
  run.minutes = 0.1;
  run.factoryUnlock = {0.0, 18.116666666666667, std::nullopt, 1e300};
  run.firstTier[2] = 5e-324;  // the smallest double
  run.stands = {{"f1s2", 3.25}, {"f4s9", 600}};
  run.purchases = {{"merge", 308}, {"worker", 9007199254740993}};
  run.adsShown = {{"banner", 459}};
  run.longestWaitFirstHour = 3.3, run.longestWaitEndedAt = 21.7, run.adRevenue = 4.0512345678901234;
  run.earnedWorkers = 1.0 / 3, run.earnedBoxes = 2e15 + 0.5, run.earnedIdle = -0.0;
  run.spawned = 123456789012, run.boxes = 7, run.wallSeconds = 0.59;
  run.remoteValues = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
  run.samples = {{1, 0, 58000.123, 10.3, {1, 2, 3, 4}, 140}, {2, 3, 2.68e7, 2.11e6, {0, 0, 0, 2.11e6}, 0}};
  const engine::Json sent = SimRunToJson(run);
  // Goes through text and a fresh parse, so the printed digits are tested and not just the JSON
  // object in memory.
  const SimRun back = SimRunFromJson(engine::Json::parse(sent.dump()));
  EXPECT_EQ(SimRunToJson(back).dump(), sent.dump());
  // Compared directly as well, because a field that the writer drops would be absent from both
  // dumps and they would still agree.
  EXPECT_EQ(back.factoryUnlock, run.factoryUnlock);
  EXPECT_EQ(back.earnedWorkers, run.earnedWorkers);
  EXPECT_EQ(back.purchases, run.purchases);
  EXPECT_EQ(back.remoteValues, run.remoteValues);
  EXPECT_EQ(back.samples.back().factoryIncome, run.samples.back().factoryIncome);
  EXPECT_EQ(ReportWithoutSpeed({back}), ReportWithoutSpeed({run}));

  // A figure with no JSON form travels as null and reads back as not a number.
  run.adRevenue = std::numeric_limits<double>::quiet_NaN();
  // Needs isnan, as NaN never equals itself.
  EXPECT_TRUE(std::isnan(SimRunFromJson(SimRunToJson(run)).adRevenue));
}

TEST(SimJobs, AMalformedRunReportIsRefusedWithTheReason) {
  const engine::Json good = SimRunToJson(SimRun{});
  // Copies the good report and spoils one key, so each case has a single fault. A discarded value
  // is the signal to remove the key instead of replacing it.
  auto with = [&good](const char* key, engine::Json value) {
    engine::Json j = good;
    if (value.is_discarded())
      j.erase(key);
    else
      j[key] = std::move(value);
    return j;
  };
  const engine::Json cases[] = {
      engine::Json::array(),
      with("samples", engine::Json(engine::Json::value_t::discarded)),
      with("seed", "one"),
      with("factoryUnlock", engine::Json::array({1, 2, 3})),
      with("samples", engine::Json::array({engine::Json::array({1, 0, 5})})),
      with("purchases", engine::Json::array({1})),
      with("stands", engine::Json::array({engine::Json::array({7, 1})})),
  };
  for (const auto& j : cases) {
    try {
      SimRunFromJson(j);
      ADD_FAILURE() << "accepted " << j.dump();
    } catch (const engine::ContentError& e) {
      // Only ContentError is caught, so a raw JSON library exception escaping the reader fails the
      // test too.
      EXPECT_NE(std::string(e.what()).find("a run's report cannot be read"), std::string::npos) << e.what();
    }
  }
}
