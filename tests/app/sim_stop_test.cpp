// factory-sim stopped from outside while its runs play: SIGINT and SIGTERM cancel the runs, and the
// command says so in one line with the shell's code for the signal and writes nothing. The runs
// play on threads of the simulator itself: it starts no process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CommandRun.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;

// A process as /proc tells it.
struct Process {
  pid_t pid = 0;
  char state = '?';  // R, S, Z (ended, not yet reaped), ...
  pid_t parent = 0;
  pid_t group = 0;
};

std::vector<Process> AllProcesses() {
  std::vector<Process> out;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    Process p;
    p.pid = std::stoi(text);
    std::istringstream rest(text.substr(close + 1));
    if (rest >> p.state >> p.parent >> p.group) out.push_back(p);
  }
  return out;
}

// The processes of a group that have not ended.
std::vector<pid_t> LiveInGroup(pid_t group) {
  std::vector<pid_t> out;
  for (const Process& p : AllProcesses())
    if (p.group == group && p.state != 'Z') out.push_back(p.pid);
  return out;
}

// Threads of pid, itself included.
size_t ThreadsOf(pid_t pid) {
  std::error_code error;
  size_t n = 0;
  for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
       !error && it != fs::directory_iterator(); it.increment(error))
    ++n;
  return n;
}

size_t ChildrenOf(pid_t parent) {
  size_t n = 0;
  for (const Process& p : AllProcesses()) n += p.parent == parent && p.state != 'Z';
  return n;
}

// Whether pid has its own handler for signal (its status's SigCgt mask).
bool Catches(pid_t pid, int signal) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  return false;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// factory-sim started in a process group of its own, so that anything it started can be found by
// the group even once it is gone; whatever is left of the group ends with the test.
struct SimStop : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("sim-stop-" + std::to_string(std::random_device{}()));
  pid_t sim = -1;

  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    if (sim > 0) {
      kill(-sim, SIGKILL);
      waitpid(sim, nullptr, WNOHANG);
    }
    fs::remove_all(dir);
  }

  // Long runs, eight of them: no run ends before the stop comes.
  void Start(int jobs) {
    std::vector<std::string> args = {
        testsupport::AppExe("factory-sim"), "--minutes", "6000", "--runs", "8", "--jobs", std::to_string(jobs), "--csv",
        (dir / "runs.csv").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    ASSERT_EQ(posix_spawn(&sim, argv[0], &files, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
  }
  // Until the simulator handles the stop signals and has a thread for each job besides its own. A
  // bound for a simulator that never gets there, not a speed check.
  bool WaitUntilPlaying(int jobs) {
    const size_t threads = jobs > 1 ? 1 + static_cast<size_t>(jobs) : 1;
    for (int i = 0; i < 3000; ++i) {
      if (Catches(sim, SIGTERM) && Catches(sim, SIGINT) && ThreadsOf(sim) >= threads) return true;
      usleep(10000);
    }
    return false;
  }
};

struct StopRow {
  const char* name;
  int signal;
  int jobs;  // 1: the runs play one after another
  const char* line;
};

TEST_F(SimStop, ASignalCancelsTheRunsWithOneLineSayingSoAndNoFile) {
  const StopRow rows[] = {
      {"SIGTERM to runs on four threads", SIGTERM, 4,
       "factory-sim: stopped by SIGTERM before the runs ended (0 of 8 had finished; the others were cancelled); no "
       "report was written\n"},
      {"SIGINT to runs on four threads", SIGINT, 4,
       "factory-sim: stopped by SIGINT before the runs ended (0 of 8 had finished; the others were cancelled); no "
       "report was written\n"},
      {"SIGTERM to runs played one after another", SIGTERM, 1,
       "factory-sim: stopped by SIGTERM before the runs ended (0 of 8 had finished; the others were cancelled); no "
       "report was written\n"},
  };
  for (const StopRow& row : rows) {
    SCOPED_TRACE(row.name);
    Start(row.jobs);
    ASSERT_TRUE(WaitUntilPlaying(row.jobs)) << Read(dir / "err");
    EXPECT_EQ(ChildrenOf(sim), 0u) << "the runs play in processes of their own";
    ASSERT_EQ(kill(sim, row.signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(sim, &status, 0), sim);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 128 + row.signal);
    }
    EXPECT_EQ(LiveInGroup(sim), std::vector<pid_t>{}) << "something the simulator started plays on";
    EXPECT_EQ(Read(dir / "err"), row.line);
    EXPECT_EQ(Read(dir / "out"), "") << "a report of runs that did not end";
    EXPECT_FALSE(fs::exists(dir / "runs.csv"));
    kill(-sim, SIGKILL);  // what is left of a failing case
    sim = -1;
  }
}

}  // namespace
