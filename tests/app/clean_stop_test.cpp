// The built game stopped cleanly (as a closed window or the end of --seconds stops it: the frame
// ends, its writes are committed, the summary is printed) at many moments of a first minute of
// autoplay: every stop must leave a save whose floor and ledger add up, that a restart restores
// exactly, and whose payments are all the money the run spent.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/SaveAudit.h"
#include "tests/support/CommandRun.h"

namespace {
using namespace saveaudit;

constexpr int kFramesPerSecond = 60;  // the headless clock's fixed step
constexpr int kFirstMinute = 60 * kFramesPerSecond;
// Every fifth frame: a worker's purchase animation lasts 12 frames, a merge's 54 and a stand's 18
// (at a tenth of the speed), so each purchase of the minute is stopped in the middle at least twice.
constexpr int kFrameStep = 5;
constexpr double kFreshMoney = 20;  // what a first game starts with

// Runs the game on a fresh folder for frames frames and returns its summary line.
nlohmann::json RunFor(const std::string& args, int frames, const std::filesystem::path& dir) {
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%.17g", static_cast<double>(frames) / kFramesPerSecond);
  const std::string command =
      "'" + GameExe() + "' --headless " + args + " --seconds " + seconds + " --data '" + dir.string() + "' 2>/dev/null";
  const std::string text = testsupport::RunCommand(command).text;
  const size_t line = text.rfind("\n{");
  return nlohmann::json::parse(line == std::string::npos ? text : text.substr(line + 1), nullptr, false);
}

// What a stop after some frames left: every fault of its save (empty when it is consistent) and
// whether the save holds a purchase granted by a rewarded ad.
struct Stop {
  std::string faults;
  bool granted = false;
};

// Saves already restarted from: a save met again restores the same (most moments of a minute
// find the save of the moment before), so only a new one is worth a restart.
class Restarted {
 public:
  bool FirstTime(const Saved& saved) {
    std::string text;
    for (const auto& [key, value] : saved)
      text += key + "=" + std::visit([](auto v) { return Text(static_cast<double>(v)); }, value) + ";";
    const std::lock_guard<std::mutex> lock(m_);
    return seen_.insert(text).second;
  }
  size_t count() {
    const std::lock_guard<std::mutex> lock(m_);
    return seen_.size();
  }

 private:
  std::mutex m_;
  std::set<std::string> seen_;
};

Stop StopAfter(const std::string& args, int frames, const std::filesystem::path& dir, Restarted& restarted) {
  const nlohmann::json summary = RunFor(args, frames, dir);
  if (!summary.is_object()) return {"the run ended without its summary line"};
  Saved saved;
  if (std::string error = ReadSave((dir / "prefs.db").string(), saved); !error.empty()) return {error};
  bool granted = false;
  for (const auto& [key, value] : saved) granted = granted || (StartsWith(key, "Free") && Number(saved, key) > 0);
  std::string faults = FloorFaults(saved);
  if (restarted.FirstTime(saved)) faults += RestoreFaults(saved, RestoredState(dir));
  // Within the first factory the run's spending is what it started with and earned, less what it
  // holds; the save must have paid for exactly that.
  if (summary["factory"] == 1 && Number(saved, "LastFactory") == 0 && faults.empty()) {
    const double spent = kFreshMoney + summary["earned"].get<double>() - summary["money"].get<double>();
    if (!SamePrice(SpentOn(saved, 0), spent))
      faults += "the save paid " + Text(SpentOn(saved, 0)) + " for the floor, the run spent " + Text(spent) + "; ";
  }
  return {faults, granted};
}

struct Series {
  const char* name;
  const char* args;
  bool takesGrants;  // the bot takes free purchases from rewarded ads in its first minute
};
}  // namespace

TEST(CleanStops, EveryStopInTheFirstMinuteOfAutoplayLeavesASaveThatAddsUp) {
  const Series series[] = {
      {"the greedy bot in the main scene", "--autoplay --scene MainScene", false},
      {"the bot that takes rewarded offers, from the boot scene", "--bot ads", true},
  };
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  for (const Series& s : series) {
    SCOPED_TRACE(s.name);
    std::atomic<int> next{kFrameStep};
    std::mutex m;
    Restarted restarted;
    std::vector<std::pair<int, std::string>> inconsistent;
    std::atomic<int> granted{0};
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
      pool.emplace_back([&, w] {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("factory-stop-" + std::to_string(getpid()) + "-" + std::to_string(w));
        for (int frames = next.fetch_add(kFrameStep); frames <= kFirstMinute; frames = next.fetch_add(kFrameStep))
          if (const Stop stop = StopAfter(s.args, frames, dir, restarted); !stop.faults.empty()) {
            const std::lock_guard<std::mutex> lock(m);
            inconsistent.emplace_back(frames, stop.faults);
          } else if (stop.granted) {
            granted += 1;
          }
        std::filesystem::remove_all(dir);
      });
    for (std::thread& t : pool) t.join();
    std::sort(inconsistent.begin(), inconsistent.end());
    for (const auto& [frames, faults] : inconsistent)
      ADD_FAILURE() << "stopped after frame " << frames << ": " << faults;
    if (s.takesGrants) {
      EXPECT_GT(granted.load(), 0) << "no stop found a granted purchase to account for";
    }
    std::printf("clean stops (%s): %d moments, %zu inconsistent saves, %d with a granted purchase, %zu restarts\n",
                s.name, kFirstMinute / kFrameStep, inconsistent.size(), granted.load(), restarted.count());
  }
}

// Whatever ends a run cleanly (its --seconds, SIGTERM from a session or service manager, Ctrl-C),
// the save holds the wallet the summary shows, not the one the last product or purchase left.
TEST(CleanStops, EveryKindOfStopSavesTheWalletTheSummaryShows) {
  struct Stop {
    const char* name;
    int signal;  // 0: the run ends at its --seconds
  };
  for (const Stop stop : {Stop{"--seconds", 0}, Stop{"SIGTERM", SIGTERM}, Stop{"SIGINT", SIGINT}}) {
    SCOPED_TRACE(stop.name);
    const std::filesystem::path dir = testing::TempDir() + "stop-" + std::to_string(getpid()) + "-" + stop.name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "summary.txt").string();
    const std::string seconds = stop.signal ? "36000" : "600";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::freopen(out.c_str(), "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execl(GameExe().c_str(), GameExe().c_str(), "--headless", "--autoplay", "--seconds", seconds.c_str(), "--data",
            dir.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (stop.signal) {
      // Once the game plays (its save exists: a slow start, under a sanitizer or a loaded machine,
      // is waited for, for at most half a minute), late enough for the bot to have bought and
      // earned since the game's last own save point.
      for (int i = 0; i < 600 && !std::filesystem::exists(dir / "prefs.db"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      kill(pid, stop.signal);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t line = text.rfind("\n{");
    const nlohmann::json summary =
        nlohmann::json::parse(line == std::string::npos ? text : text.substr(line + 1), nullptr, false);
    ASSERT_TRUE(summary.is_object()) << text;
    Saved saved;
    ASSERT_EQ(ReadSave((dir / "prefs.db").string(), saved), "");
    EXPECT_EQ(Number(saved, "MainMoney"), summary["money"].get<double>());
  }
}
