#include "app/SimJobs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/engine/Resources.h"

namespace {
using engine::Json;

// NaN and the infinities have no JSON form and are written as null; they read back as NaN.
Json Number(double x) { return x == x && std::abs(x) <= std::numeric_limits<double>::max() ? Json(x) : Json(nullptr); }
double NumberOf(const Json& j) { return j.is_null() ? std::numeric_limits<double>::quiet_NaN() : j.get<double>(); }

Json Minute(const std::optional<double>& m) { return m ? Number(*m) : Json(nullptr); }
std::optional<double> MinuteOf(const Json& j) {
  return j.is_null() ? std::nullopt : std::optional<double>(j.get<double>());
}

Json Minutes(const std::vector<std::optional<double>>& minutes) {
  Json j = Json::array();
  for (const auto& m : minutes) j.push_back(Minute(m));
  return j;
}
// As many minutes as the content played has factories (or tiers): a line of other content is refused.
void ReadMinutes(const Json& j, std::vector<std::optional<double>>& minutes) {
  if (j.size() != minutes.size()) throw std::out_of_range("expected " + std::to_string(minutes.size()) + " minutes");
  for (size_t i = 0; i < minutes.size(); ++i) minutes[i] = MinuteOf(j.at(i));
}

Json SampleToJson(const SimSample& s) {
  Json income = Json::array();
  for (double f : s.factoryIncome) income.push_back(Number(f));
  return Json::array(
      {Number(s.minute), s.factory, Number(s.money), Number(s.incomePerSecond), income, s.activeObjects});
}
SimSample SampleFromJson(const Json& j) {
  SimSample s;
  s.minute = NumberOf(j.at(0));
  s.factory = j.at(1).get<int>();
  s.money = NumberOf(j.at(2));
  s.incomePerSecond = NumberOf(j.at(3));
  const Json& income = j.at(4);
  if (income.size() != s.factoryIncome.size()) throw std::out_of_range("expected one income per factory");
  for (size_t i = 0; i < s.factoryIncome.size(); ++i) s.factoryIncome[i] = NumberOf(income.at(i));
  s.activeObjects = j.at(5).get<int>();
  return s;
}

// ---- stopping on a signal ---------------------------------------------------------------------

constexpr int kStopSignals[] = {SIGINT, SIGTERM};
// The signal that asked for a stop, or 0. Lock-free, so that the handler may set it on whichever
// thread the signal lands while the runs' threads read it.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void AskToStop(int signal) { g_stopSignal.store(signal, std::memory_order_relaxed); }
int StopSignal() { return g_stopSignal.load(std::memory_order_relaxed); }

std::string SignalName(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  return "signal " + std::to_string(signal);
}

// ---- runs on threads --------------------------------------------------------------------------

// One run to play: a configuration and a seed.
struct Play {
  // Points into the caller's list of configurations, which has to outlive the plays.
  const SimOptions* options;
  unsigned seed;
};

// Goes configuration by configuration, seeds ascending within each. Two configurations with 3 runs
// from seed 5 give seeds 5, 6, 7, 5, 6, 7, so play 4 is the second configuration with seed 6.
// RunSimulationSets relies on this layout to split the runs again.
std::vector<Play> PlaysOf(const std::vector<SimOptions>& sets, const SimBatch& batch) {
  std::vector<Play> plays;
  for (const SimOptions& options : sets)
    for (int r = 0; r < batch.runs; ++r) plays.push_back({&options, batch.seed + static_cast<unsigned>(r)});
  return plays;
}

// Thrown out of a run's frame loop to end it early; its world goes as the exception passes.
struct RunCancelled {};

// The plays of a batch shared by its threads: each takes the next play, runs it in a world of its
// own and puts the run in its place. A failure or a stop cancels the runs still playing at their
// next game minute and leaves the plays not begun.
class Pool {
 public:
  explicit Pool(const std::vector<Play>& plays) : plays_(plays), runs_(plays.size()), failures_(plays.size()) {}

  void Work() {
    for (;;) {
      const size_t i = next_.fetch_add(1);
      if (i >= plays_.size() || Cancelled()) break;
      try {
        SimRun run = RunSimulation(*plays_[i].options, plays_[i].seed, [this](double) {
          if (Cancelled()) throw RunCancelled{};
        });
        const std::lock_guard lock(mutex_);
        runs_[i] = std::move(run);
        ++done_;
      } catch (const RunCancelled&) {
      } catch (...) {
        const std::lock_guard lock(mutex_);
        failures_[i] = std::current_exception();
        failed_.store(true);
      }
      changed_.notify_all();
    }
    const std::lock_guard lock(mutex_);
    ++ended_;
    changed_.notify_all();
  }

  // On the calling thread until every worker has ended: progress(done, 0) as runs finish. A stop
  // signal is seen within a few milliseconds, as the wait cannot be woken by the handler itself.
  void Tend(int workers, const std::function<void(int, double)>& progress) {
    int reported = 0;
    std::unique_lock lock(mutex_);
    while (ended_ < workers) {
      changed_.wait_for(lock, std::chrono::milliseconds(20));
      if (done_ == reported || !progress) continue;
      reported = done_;
      lock.unlock();
      progress(reported, 0);
      lock.lock();
    }
    if (progress && done_ != reported) progress(done_, 0);
  }

  // The batch's runs in play order; the first failure in that order, or SimStopped, if any.
  std::vector<SimRun> Result() {
    if (const int signal = StopSignal()) throw SimStopped(signal, done_, static_cast<int>(plays_.size()));
    for (const std::exception_ptr& failure : failures_)
      if (failure) std::rethrow_exception(failure);
    std::vector<SimRun> out;
    for (auto& r : runs_) out.push_back(std::move(*r));
    return out;
  }

 private:
  bool Cancelled() const { return failed_.load(std::memory_order_relaxed) || StopSignal() != 0; }

  const std::vector<Play>& plays_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;  // guards what follows
  std::condition_variable changed_;
  std::vector<std::optional<SimRun>> runs_;
  std::vector<std::exception_ptr> failures_;
  int done_ = 0;
  int ended_ = 0;  // workers that have ended
};

std::vector<SimRun> RunOnThreads(const std::vector<Play>& plays, int jobs,
                                 const std::function<void(int, double)>& progress) {
  Pool pool(plays);
  if (progress) progress(0, 0);
  std::vector<std::thread> workers;
  try {
    for (int j = 0; j < jobs; ++j) workers.emplace_back([&pool] { pool.Work(); });
  } catch (const std::system_error& e) {  // no thread to be had: the ones started do the work
    if (workers.empty()) throw std::runtime_error(std::string("cannot start a thread for the runs (") + e.what() + ")");
  }
  pool.Tend(static_cast<int>(workers.size()), progress);
  for (std::thread& t : workers) t.join();
  return pool.Result();
}
}  // namespace

void StopOnSignals() {
  struct sigaction stop {};
  stop.sa_handler = AskToStop;
  sigemptyset(&stop.sa_mask);
  for (int signal : kStopSignals) {
    struct sigaction start {};
    sigaction(signal, nullptr, &start);
    // Started in the background of a shell, say: an ignored interrupt is not meant for it.
    if (start.sa_handler != SIG_IGN) sigaction(signal, &stop, nullptr);
  }
}

void StopRuns(int signal) { AskToStop(signal); }

SimStopped::SimStopped(int signal, int finished, int total)
    : std::runtime_error("stopped by " + SignalName(signal) + " before the runs ended (" + std::to_string(finished) +
                         " of " + std::to_string(total) + " had finished; the others were cancelled)"),
      signal_(signal),
      finished_(finished) {}

SimBatch ShardOf(const SimBatch& whole, int index, int count) {
  const auto boundary = [&](int i) { return static_cast<int>(static_cast<int64_t>(i) * whole.runs / count); };
  const int first = boundary(index);
  return {whole.seed + static_cast<unsigned>(first), boundary(index + 1) - first, whole.jobs};
}

int JobsFor(const SimOptions& options, const SimBatch& batch) {
  if (!options.game.dataDir.empty()) return 1;
  // With 8 jobs and 3 runs this gives 3; the outer max keeps at least 1 when either is 0.
  return std::max(1, std::min(batch.jobs, batch.runs));
}

std::vector<SimRun> RunSimulations(const SimOptions& options, const SimBatch& batch,
                                   const std::function<void(int, double)>& progress) {
  return std::move(RunSimulationSets({options}, batch, progress).front());
}

std::vector<std::vector<SimRun>> RunSimulationSets(const std::vector<SimOptions>& sets, const SimBatch& batch,
                                                   const std::function<void(int, double)>& progress) {
  const std::vector<Play> plays = PlaysOf(sets, batch);
  // Runs on a data folder build on each other's save: then everything goes one after another.
  int jobs = std::max(1, std::min(batch.jobs, static_cast<int>(plays.size())));
  for (const SimOptions& options : sets)
    if (!options.game.dataDir.empty()) jobs = 1;
  std::vector<SimRun> runs;
  const int total = static_cast<int>(plays.size());
  auto throwIfStopped = [&] {
    if (const int signal = StopSignal()) throw SimStopped(signal, static_cast<int>(runs.size()), total);
  };
  if (jobs > 1) {
    runs = RunOnThreads(plays, jobs, progress);
  } else {
    for (size_t i = 0; i < plays.size(); ++i) {
      throwIfStopped();
      runs.push_back(RunSimulation(*plays[i].options, plays[i].seed, [&](double f) {
        throwIfStopped();  // once a game minute, and the run ends with its world
        if (progress) progress(static_cast<int>(i), f);
      }));
    }
    throwIfStopped();
  }
  std::vector<std::vector<SimRun>> out(sets.size());
  for (size_t i = 0; i < runs.size(); ++i) out[i / static_cast<size_t>(batch.runs)].push_back(std::move(runs[i]));
  return out;
}

Json SimRunToJson(const SimRun& run) {
  Json stands = Json::array();
  for (const auto& [name, minute] : run.stands) stands.push_back(Json::array({name, Number(minute)}));
  Json samples = Json::array();
  for (const SimSample& s : run.samples) samples.push_back(SampleToJson(s));
  return Json{{"seed", run.seed},
              {"minutes", Number(run.minutes)},
              {"factoryUnlock", Minutes(run.factoryUnlock)},
              {"firstTier", Minutes(run.firstTier)},
              {"stands", stands},
              {"purchases", run.purchases},
              {"longestWaitFirstHour", Number(run.longestWaitFirstHour)},
              {"longestWaitEndedAt", Number(run.longestWaitEndedAt)},
              {"adsShown", run.adsShown},
              {"adRevenue", Number(run.adRevenue)},
              {"earned", Json::array({Number(run.earnedWorkers), Number(run.earnedBoxes), Number(run.earnedIdle)})},
              {"spawned", run.spawned},
              {"boxes", run.boxes},
              {"wallSeconds", Number(run.wallSeconds)},
              {"remoteValues", run.remoteValues},
              {"samples", samples}};
}

SimRun SimRunFromJson(const Json& j) try {
  SimRun run;
  run.seed = j.at("seed").get<unsigned>();
  run.minutes = NumberOf(j.at("minutes"));
  ReadMinutes(j.at("factoryUnlock"), run.factoryUnlock);
  ReadMinutes(j.at("firstTier"), run.firstTier);
  for (const Json& s : j.at("stands")) run.stands.emplace_back(s.at(0).get<std::string>(), NumberOf(s.at(1)));
  run.purchases = j.at("purchases").get<std::map<std::string, int64_t>>();
  run.longestWaitFirstHour = NumberOf(j.at("longestWaitFirstHour"));
  run.longestWaitEndedAt = NumberOf(j.at("longestWaitEndedAt"));
  run.adsShown = j.at("adsShown").get<std::map<std::string, int64_t>>();
  run.adRevenue = NumberOf(j.at("adRevenue"));
  const Json& earned = j.at("earned");
  run.earnedWorkers = NumberOf(earned.at(0));
  run.earnedBoxes = NumberOf(earned.at(1));
  run.earnedIdle = NumberOf(earned.at(2));
  run.spawned = j.at("spawned").get<int64_t>();
  run.boxes = j.at("boxes").get<int64_t>();
  run.wallSeconds = NumberOf(j.at("wallSeconds"));
  run.remoteValues = j.at("remoteValues").get<std::string>();
  for (const Json& s : j.at("samples")) run.samples.push_back(SampleFromJson(s));
  return run;
} catch (const std::exception& e) {  // a wrong type, a missing key, a list of the wrong length
  throw engine::ContentError(std::string("a run's report cannot be read (") + e.what() + ")");
}
