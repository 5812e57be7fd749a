#include "app/SimJobs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/Resources.h"

namespace {
using engine::Json;

// NaN and the infinities have no JSON form and are written as null; they read back as NaN.
Json Number(double x) { return x == x && std::abs(x) <= std::numeric_limits<double>::max() ? Json(x) : Json(nullptr); }
double NumberOf(const Json& j) { return j.is_null() ? std::numeric_limits<double>::quiet_NaN() : j.get<double>(); }

Json Minute(const std::optional<double>& m) { return m ? Number(*m) : Json(nullptr); }
std::optional<double> MinuteOf(const Json& j) { return j.is_null() ? std::nullopt : std::optional<double>(j.get<double>()); }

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
  return Json::array({Number(s.minute), s.factory, Number(s.money), Number(s.incomePerSecond), income, s.activeObjects});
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
volatile std::sig_atomic_t g_stopSignal = 0;  // the signal that asked for a stop, or 0
bool g_stopsOnSignals = false;                // StopOnSignals has replaced the two actions
struct sigaction g_startActions[2];           // their actions as the process started

void AskToStop(int signal) { g_stopSignal = signal; }

void ThrowIfStopped() {
  if (g_stopSignal) throw SimStopped(g_stopSignal);
}

std::string SignalName(int signal) {
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  return "signal " + std::to_string(signal);
}

// While the pool is tended the stop signals are held back, and let through only while it waits
// for its workers: a stop can then not come between the last look at the flag and the wait.
class HeldStopSignals {
 public:
  HeldStopSignals() {
    sigset_t stop;
    sigemptyset(&stop);
    for (int signal : kStopSignals) sigaddset(&stop, signal);
    sigprocmask(SIG_BLOCK, &stop, &open_);
  }
  ~HeldStopSignals() { sigprocmask(SIG_SETMASK, &open_, nullptr); }
  HeldStopSignals(const HeldStopSignals&) = delete;
  HeldStopSignals& operator=(const HeldStopSignals&) = delete;
  const sigset_t& open() const { return open_; }  // the mask from before

 private:
  sigset_t open_;
};

// ---- worker processes -------------------------------------------------------------------------

struct Worker {
  pid_t pid = -1;
  int fd = -1;  // the read end of its pipe
  int index = 0;
  std::string text;  // what it sent so far
};

void WriteAll(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = write(fd, text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the parent has gone; nobody is left to tell
    sent += static_cast<size_t>(n);
  }
}

// The child's side: plays its seed and sends the run, or {"error": reason} with exit code 1. It
// leaves through _exit, so that nothing the parent set up (buffers, static destructors) runs twice.
[[noreturn]] void PlayInChild(const SimOptions& options, unsigned seed, int fd) {
  std::string text;
  int rc = 0;
  try {
    text = SimRunToJson(RunSimulation(options, seed, {})).dump();
  } catch (const std::exception& e) {
    text = Json{{"error", e.what()}}.dump(), rc = 1;
  } catch (...) {
    text = Json{{"error", "stopped by an unknown error"}}.dump(), rc = 1;
  }
  WriteAll(fd, text);
  close(fd);
  _exit(rc);
}

// In a new worker, before it plays: the stop signals act on it as they did on the process at its
// start (a worker has nothing to tidy), it dies with the parent however the parent ends, and a
// parent that died before that took hold is noticed. A signal held back since the fork arrives
// once the mask is opened again.
void BecomeWorker(pid_t parent, const sigset_t& open) {
  if (g_stopsOnSignals)
    for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &g_startActions[i], nullptr);
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
  sigprocmask(SIG_SETMASK, &open, nullptr);
}

Worker Start(const SimOptions& options, unsigned seed, int index, const std::vector<Worker>& others,
             const sigset_t& open) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("cannot start a worker for seed " + std::to_string(seed) + " (no pipe)");
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]), close(fds[1]);
    throw std::runtime_error("cannot start a worker for seed " + std::to_string(seed) + " (fork failed)");
  }
  if (pid == 0) {
    BecomeWorker(parent, open);
    close(fds[0]);
    for (const Worker& w : others) close(w.fd);
    PlayInChild(options, seed, fds[1]);
  }
  close(fds[1]);
  return Worker{pid, fds[0], index, {}};
}

// Reaps a worker whose pipe has closed; its run, or the reason it has none.
SimRun Finish(Worker& w, unsigned seed) {
  close(w.fd);
  int status = 0;
  while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
  }
  const std::string run = "the run with seed " + std::to_string(seed);
  const Json j = Json::parse(w.text, nullptr, false);
  if (WIFSIGNALED(status)) throw std::runtime_error(run + " was ended by signal " + std::to_string(WTERMSIG(status)));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (j.is_object() && j.contains("error") && j["error"].is_string())
      throw std::runtime_error(j["error"].get<std::string>());  // as the run would say it in one process
    throw std::runtime_error(run + " stopped with exit code " + std::to_string(WEXITSTATUS(status)));
  }
  if (j.is_discarded()) throw std::runtime_error(run + " sent a report that is not JSON");
  SimRun r = SimRunFromJson(j);
  if (r.seed != seed) throw std::runtime_error(run + " sent the report of seed " + std::to_string(r.seed));
  return r;
}

// Ends every worker at once and reaps it; what they sent so far is dropped.
void EndWorkers(std::vector<Worker>& workers) {
  for (const Worker& w : workers) kill(w.pid, SIGKILL);
  for (Worker& w : workers) {
    close(w.fd);
    while (waitpid(w.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  workers.clear();
}

// One run to play: a configuration and a seed.
struct Play {
  const SimOptions* options;
  unsigned seed;
};

std::vector<Play> PlaysOf(const std::vector<SimOptions>& sets, const SimBatch& batch) {
  std::vector<Play> plays;
  for (const SimOptions& options : sets)
    for (int r = 0; r < batch.runs; ++r) plays.push_back({&options, batch.seed + static_cast<unsigned>(r)});
  return plays;
}

std::vector<SimRun> RunInWorkers(const std::vector<Play>& plays, int jobs, const std::function<void(int, double)>& progress) {
  const int count = static_cast<int>(plays.size());
  std::vector<std::optional<SimRun>> runs(plays.size());
  std::vector<Worker> active;
  std::optional<std::string> failure;  // the first reason; the other workers are stopped then
  int next = 0, done = 0;
  auto seedOf = [&](int index) { return plays[static_cast<size_t>(index)].seed; };
  const HeldStopSignals held;
  if (progress) progress(0, 0);
  while ((!failure && next < count) || !active.empty()) {
    if (g_stopSignal) {
      EndWorkers(active);
      ThrowIfStopped();
    }
    try {
      while (!failure && next < count && static_cast<int>(active.size()) < jobs) {
        active.push_back(Start(*plays[static_cast<size_t>(next)].options, seedOf(next), next, active, held.open()));
        ++next;
      }
    } catch (const std::exception& e) {
      failure = e.what();
      for (const Worker& w : active) kill(w.pid, SIGTERM);
    }
    if (active.empty()) break;
    std::vector<pollfd> fds;
    for (const Worker& w : active) fds.push_back({w.fd, POLLIN, 0});
    if (ppoll(fds.data(), fds.size(), nullptr, &held.open()) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot wait for the workers");
    }
    for (size_t i = fds.size(); i-- > 0;) {
      if (!fds[i].revents) continue;
      Worker& w = active[i];
      char buffer[1 << 16];
      const ssize_t n = read(w.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        w.text.append(buffer, static_cast<size_t>(n));
        continue;
      }
      try {
        runs[static_cast<size_t>(w.index)] = Finish(w, seedOf(w.index));
        if (progress) progress(++done, 0);
      } catch (const std::exception& e) {
        if (!failure) {
          failure = e.what();
          for (const Worker& other : active)
            if (other.pid != w.pid) kill(other.pid, SIGTERM);
        }
      }
      active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  ThrowIfStopped();  // workers ended by the same signal (a Ctrl-C reaches them all) are no failure
  if (failure) throw std::runtime_error(*failure);
  std::vector<SimRun> out;
  for (auto& r : runs) out.push_back(std::move(*r));
  return out;
}
}  // namespace

void StopOnSignals() {
  struct sigaction stop {};
  stop.sa_handler = AskToStop;
  sigemptyset(&stop.sa_mask);
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], nullptr, &g_startActions[i]);
    // Started in the background of a shell, say: an ignored interrupt is not meant for it.
    if (g_startActions[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &stop, nullptr);
  }
  g_stopsOnSignals = true;
}

SimStopped::SimStopped(int signal) : std::runtime_error("stopped by " + SignalName(signal)), signal_(signal) {}

SimBatch ShardOf(const SimBatch& whole, int index, int count) {
  const auto boundary = [&](int i) { return static_cast<int>(static_cast<int64_t>(i) * whole.runs / count); };
  const int first = boundary(index);
  return {whole.seed + static_cast<unsigned>(first), boundary(index + 1) - first, whole.jobs};
}

int JobsFor(const SimOptions& options, const SimBatch& batch) {
  if (!options.game.dataDir.empty()) return 1;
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
  if (jobs > 1) {
    runs = RunInWorkers(plays, jobs, progress);
  } else {
    for (size_t i = 0; i < plays.size(); ++i)
      runs.push_back(RunSimulation(*plays[i].options, plays[i].seed, [&](double f) {
        ThrowIfStopped();  // once a game minute, and the run ends with its world
        if (progress) progress(static_cast<int>(i), f);
      }));
    ThrowIfStopped();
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
