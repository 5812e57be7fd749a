// Kills a process that saves every frame with SIGKILL at random moments, again and again on the
// same folder, and checks after every kill that the save is whole, intact and up to date.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "tests/platform/engine/prefs_fixture.h"
#include "tests/platform/engine/prefs_frame_keys.h"

extern char** environ;

namespace {
namespace fs = prefstest::fs;
using CrashingWriter = prefstest::PrefsFolder;

const char* kWriter = FACTORY_BUILD_DIR "/tests/prefs_writer_child";
constexpr unsigned kSeed = 20240611;
constexpr int kDefaultKills = 200;
constexpr int kLongestRunMicros = 30000;

// Kills; PREFS_CRASH_KILLS asks for a longer soak.
int Kills() {
  const char* asked = std::getenv("PREFS_CRASH_KILLS");
  return asked ? std::max(1, std::atoi(asked)) : kDefaultKills;
}

// The writer's run: started on a folder, killed after `micros`, with the last frame it reported.
class WriterRun {
 public:
  WriterRun(const fs::path& folder, int micros, const std::vector<std::string>& extraArgs) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    fcntl(fds[0], F_SETFL, O_NONBLOCK);  // our end only: the writer's prints must not fail
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const std::string folderText = folder.string();
    std::vector<char*> argv = {const_cast<char*>(kWriter), const_cast<char*>(folderText.c_str())};
    for (const std::string& arg : extraArgs) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    started_ = posix_spawn(&pid_, kWriter, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    DrainFor(fds[0], micros);
    if (started_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
      killed_ = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    Drain(fds[0]);  // what it wrote before dying is still in the pipe
    close(fds[0]);
  }

  bool killed() const { return killed_; }
  // The last frame the writer reported as committed, -1 when it reported none.
  int lastReported() const {
    const auto end = output_.rfind('\n');
    if (end == std::string::npos) return -1;
    const auto begin = output_.rfind('\n', end - 1);
    return std::stoi(output_.substr(begin == std::string::npos ? 0 : begin + 1, end));
  }

 private:
  // Takes what the pipe holds now; false once the writer's end is closed.
  bool Drain(int fd) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return n < 0 && errno == EAGAIN;
      output_.append(buffer, static_cast<size_t>(n));
    }
  }
  // Keeps the pipe empty for this long, so the writer never blocks on a full pipe.
  void DrainFor(int fd, int micros) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::microseconds(micros);
    while (Clock::now() < deadline && Drain(fd))
      std::this_thread::sleep_for(std::min<Clock::duration>(deadline - Clock::now(), std::chrono::microseconds(500)));
  }

  pid_t pid_ = 0;
  bool started_ = false;
  bool killed_ = false;
  std::string output_;
};

// Copies the save as the kill left it (file and WAL, not the shared-memory index) to `into`.
fs::path CopySave(const fs::path& folder, const fs::path& into) {
  fs::remove_all(into);
  fs::create_directories(into);
  for (const char* name : {"prefs.db", "prefs.db-wal"})
    if (fs::exists(folder / name)) fs::copy_file(folder / name, into / name);
  return into / "prefs.db";
}

std::string IntegrityOf(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  std::string verdict = "(no answer)";
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return verdict;
}

// What a series of kills found.
struct KillReport {
  int survived = 0, lost = 0, lastFrame = 0, unreported = 0;
  int checkpointedRuns = 0;  // runs during which a checkpoint wrote to the file itself
};

// Starts and kills the writer `kills` times on folder/save, checking the save after every kill;
// writerArgs go to the writer after the folder. Fails the test at the first bad save.
void KillRepeatedly(const fs::path& folder, const std::vector<std::string>& writerArgs, KillReport& report) {
  ASSERT_TRUE(fs::exists(kWriter)) << kWriter;
  std::mt19937 rng(kSeed);
  std::uniform_int_distribution<int> runMicros(0, kLongestRunMicros);
  const fs::path save = folder / "save";
  fs::create_directories(save);

  int previous = 0;
  const int kills = Kills();
  for (int kill = 1; kill <= kills; ++kill) {
    const std::string fileBefore = prefstest::ReadBytes(save / "prefs.db");
    WriterRun run(save, runMicros(rng), writerArgs);
    ASSERT_TRUE(run.killed()) << "kill " << kill;
    if (prefstest::ReadBytes(save / "prefs.db") != fileBefore) ++report.checkpointedRuns;
    const int reported = run.lastReported();
    const fs::path copy = CopySave(save, folder / "check");

    ASSERT_EQ(IntegrityOf(copy), "ok") << "kill " << kill;
    engine::Log::Capture log;
    auto store = engine::SqlitePreferenceStore::Open(copy.string());
    ASSERT_TRUE(log.lines().empty()) << "kill " << kill << ": " << log.lines()[0];
    const int frame = store->GetInt("frame");
    ASSERT_EQ(prefstest::FrameMismatch(*store, frame), "") << "kill " << kill << " left a mixed frame " << frame;

    const int expected = std::max(previous, reported);
    ASSERT_GE(frame, previous) << "kill " << kill << ": progress went backwards";
    if (frame < expected) ++report.lost;
    ASSERT_TRUE(frame == expected || frame == expected + 1)
        << "kill " << kill << ": saved frame " << frame << ", last reported " << reported;
    if (frame == expected + 1) ++report.unreported;  // committed, killed before printing it
    previous = frame;
    ++report.survived;
  }
  for (const auto& entry : fs::directory_iterator(save))
    EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
  report.lastFrame = previous;
}

}  // namespace

TEST_F(CrashingWriter, KillsAtRandomMomentsNeverLoseOrBreakACommittedFrame) {
  KillReport report;
  ASSERT_NO_FATAL_FAILURE(KillRepeatedly(folder, {}, report));
  std::printf("prefs crash test: %d kills survived, %d states lost, %d frames committed, %d commits not yet reported\n",
              report.survived, report.lost, report.lastFrame, report.unreported);
  EXPECT_EQ(report.lost, 0);
}

// With a checkpoint asked for every few commits the checkpointer is at work nearly all the time,
// so most kills land during one or just after it.
TEST_F(CrashingWriter, KillsWhileTheJournalIsBeingCheckpointedLoseNoCommittedFrame) {
  KillReport report;
  ASSERT_NO_FATAL_FAILURE(KillRepeatedly(folder, {"--checkpoint-pages", "8"}, report));
  std::printf("prefs crash test while checkpointing: %d kills survived, %d states lost, %d runs checkpointed\n",
              report.survived, report.lost, report.checkpointedRuns);
  EXPECT_EQ(report.lost, 0);
  EXPECT_GT(report.checkpointedRuns, 0) << "no checkpoint reached the file";
}
