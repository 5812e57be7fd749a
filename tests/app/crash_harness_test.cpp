// The built game killed with SIGKILL at random moments and restarted on the same data folder: after
// every kill the save must be an intact database holding a consistent floor whose ledger adds up
// (every worker, merge and stand paid for or granted, every payment with its goods), that a restart
// restores exactly, and no progress lost.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "tests/app/SaveAudit.h"

namespace {
using namespace saveaudit;

// Kills per run; FACTORY_CRASH_KILLS sets more for long runs (./dev crash-test N).
int KillCount() {
  const char* n = std::getenv("FACTORY_CRASH_KILLS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 200;
}

pid_t StartGame(const std::string& dataDir) {
  const std::string& exe = GameExe();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(exe.c_str(), exe.c_str(), "--headless", "--autoplay", "--scene", "MainScene", "--seconds", "100000", "--data",
          dataDir.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Progress that only ever grows: the furthest factory reached and every purchase made.
struct Progress {
  double lastFactory = 0;
  double purchases = 0;
};

Progress ProgressOf(const Saved& saved) {
  Progress p{Number(saved, "LastFactory"), 0};
  for (const auto& [key, value] : saved)
    if (StartsWith(key, "N_") || StartsWith(key, "N1_") || StartsWith(key, "Free")) p.purchases += Number(saved, key);
  return p;
}
}  // namespace

TEST(CrashHarness, EveryKillLeavesAnIntactConsistentSaveThatNeverLosesProgress) {
  const auto dir = std::filesystem::temp_directory_path() / ("factory-crash-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string db = (dir / "prefs.db").string();
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> delayMs(5, 200);

  const int kills = KillCount();
  int survived = 0, lost = 0;
  Progress best;
  for (int i = 0; i < kills; ++i) {
    const pid_t pid = StartGame(dir.string());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended on its own before kill " << i;
    if (!std::filesystem::exists(db)) continue;  // killed before its first save

    Saved saved;
    const std::string error = ReadSave(db, saved);
    const std::string faults = error.empty() ? FloorFaults(saved) + RestoreFaults(saved, RestoredState(dir)) : error;
    const Progress now = ProgressOf(saved);
    const bool wentBack = now.lastFactory < best.lastFactory || now.purchases < best.purchases;
    EXPECT_EQ(faults, "") << "after kill " << i;
    EXPECT_FALSE(wentBack) << "after kill " << i << ": LastFactory " << now.lastFactory << " (was " << best.lastFactory
                           << "), purchases " << now.purchases << " (was " << best.purchases << ")";
    if (!faults.empty() || wentBack) {
      ++lost;
    } else {
      ++survived;
      best = now;
    }
  }
  std::printf("crash harness: %d kills survived, %d states lost\n", survived, lost);
  EXPECT_EQ(lost, 0);
  std::filesystem::remove_all(dir);
}
