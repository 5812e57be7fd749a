// Size-limited line files: past the limit the full file moves aside to NAME.1 and only that one
// previous file is kept; no line is split between files or cut by a kill; the log and its limit.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/RotatingFile.h"
#include "tests/platform/engine/disk_full.h"
#include "tests/platform/engine/rotating_lines.h"
#include "tests/support/ChildProcess.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using engine::RotatingFile;
using rotatingtest::Line;
using rotatingtest::LinesOf;
using rotatingtest::NumberOf;
using rotatingtest::ReadAll;

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("rotating-" + std::to_string(std::random_device{}()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() {
    std::error_code ignored;  // never throw while a failed test unwinds
    fs::remove_all(path, ignored);
  }
};

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The numbers of the previous file's lines followed by the current file's; every line must be
// whole, begin with prefix and end in a newline.
std::vector<long> KeptNumbers(const fs::path& file, const std::string& prefix = "") {
  std::vector<long> numbers;
  for (const auto& f : {RotatingFile::PreviousOf(file), file}) {
    const std::string text = ReadAll(f);
    EXPECT_TRUE(text.empty() || text.back() == '\n') << f << " ends in the middle of a line";
    for (const auto& line : LinesOf(f)) {
      const bool prefixed = line.rfind(prefix, 0) == 0;
      EXPECT_TRUE(prefixed) << f << " holds a line without " << prefix << ": " << line.substr(0, 40);
      const auto n = prefixed ? NumberOf(line.substr(prefix.size())) : std::nullopt;
      EXPECT_TRUE(n.has_value()) << f << " holds a cut or glued line: " << line.substr(0, 40);
      if (n) numbers.push_back(*n);
    }
  }
  return numbers;
}

// Each number follows the one before: nothing between the first kept line and the last is lost.
bool Consecutive(const std::vector<long>& numbers) {
  for (size_t i = 1; i < numbers.size(); ++i)
    if (numbers[i] != numbers[i - 1] + 1) return false;
  return true;
}

TEST(RotatingFile, PastTheLimitTheFullFileMovesAsideAndOnlyOnePreviousFileIsKept) {
  struct Case {
    uintmax_t limit;
    long lines;
  };
  for (const Case c : {Case{128, 50}, Case{1000, 2000}, Case{4096, 5000}}) {
    SCOPED_TRACE("limit " + std::to_string(c.limit));
    TempDir dir;
    const fs::path file = dir.path / "game.log";
    RotatingFile out(file, c.limit);
    ASSERT_TRUE(out.Open());
    for (long n = 0; n < c.lines; ++n) ASSERT_TRUE(out.WriteLine(Line(n)));
    EXPECT_EQ(NamesIn(dir.path), (std::set<std::string>{"game.log", "game.log.1"}));
    EXPECT_LE(fs::file_size(file), c.limit);
    EXPECT_LE(fs::file_size(RotatingFile::PreviousOf(file)), c.limit);
    // The previous file was full: the line after it would not have fitted.
    EXPECT_GT(fs::file_size(RotatingFile::PreviousOf(file)) + Line(96).size() + 1, c.limit);
    const auto kept = KeptNumbers(file);
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(Consecutive(kept));
    EXPECT_EQ(kept.back(), c.lines - 1);
  }
}

TEST(RotatingFile, ALineLongerThanTheLimitGetsAFileOfItsOwn) {
  TempDir dir;
  const fs::path file = dir.path / "game.log";
  RotatingFile out(file, 16);
  ASSERT_TRUE(out.Open());
  out.WriteLine("short");
  out.WriteLine("a line much longer than sixteen bytes");
  EXPECT_EQ(ReadAll(RotatingFile::PreviousOf(file)), "short\n");
  EXPECT_EQ(ReadAll(file), "a line much longer than sixteen bytes\n");
  out.WriteLine("next");
  EXPECT_EQ(ReadAll(RotatingFile::PreviousOf(file)), "a line much longer than sixteen bytes\n");
  EXPECT_EQ(ReadAll(file), "next\n");
}

TEST(RotatingFile, AFileOpenedAgainCountsTheBytesAnEarlierRunLeftInIt) {
  TempDir dir;
  const fs::path file = dir.path / "game.log";
  {
    RotatingFile first(file, 32);
    ASSERT_TRUE(first.Open());
    first.WriteLine("twenty bytes of text");  // 21 with its newline
  }
  RotatingFile second(file, 32);
  ASSERT_TRUE(second.Open());
  second.WriteLine("eleven more");
  EXPECT_EQ(ReadAll(RotatingFile::PreviousOf(file)), "twenty bytes of text\n");
  EXPECT_EQ(ReadAll(file), "eleven more\n");
}

TEST(RotatingFile, ALineAKilledRunLeftCutShortIsEndedBeforeTheNextRunWrites) {
  TempDir dir;
  const fs::path file = dir.path / "game.log";
  std::ofstream(file, std::ios::binary) << "whole\ncut sho";
  RotatingFile out(file);
  ASSERT_TRUE(out.Open());
  out.WriteLine("next run");
  EXPECT_EQ(ReadAll(file), "whole\ncut sho\nnext run\n");
}

TEST(RotatingFile, WhereTheFullFileCannotMoveAsideItStartsOverInPlace) {
  TempDir dir;
  const fs::path file = dir.path / "game.log";
  fs::create_directories(RotatingFile::PreviousOf(file) / "in-the-way");  // rename onto it fails
  RotatingFile out(file, 16);
  ASSERT_TRUE(out.Open());
  out.WriteLine("first line");
  EXPECT_TRUE(out.WriteLine("second line"));
  EXPECT_EQ(ReadAll(file), "second line\n");
}

TEST(RotatingFile, AFileThatCannotBeOpenedTakesNoLines) {
  TempDir dir;
  std::ofstream(dir.path / "not-a-folder") << "x";
  RotatingFile out(dir.path / "not-a-folder" / "game.log");
  EXPECT_FALSE(out.Open());
  EXPECT_FALSE(out.WriteLine("lost"));
}

// The disk fills up in the middle of a line (a child whose files may not grow past 10 bytes more):
// the refused lines leave nothing of themselves, and the lines after the disk has room again are
// whole and start on their own line.
TEST(RotatingFile, ALineTheDiskRefusesLeavesNothingAndWritingResumesWhenThereIsRoom) {
  TempDir dir;
  const fs::path file = dir.path / "game.log";
  const auto run = testing_support::RunInChild([&] {
    RotatingFile out(file);
    if (!out.Open() || !out.WriteLine("before")) return 2;
    bool refused = true;
    {
      disktest::FileSizeLimit full(fs::file_size(file) + 10);
      refused = !out.WriteLine(std::string(100, 'x')) && !out.WriteLine("refused too");
    }
    return refused && out.WriteLine("after") ? 0 : 1;
  });
  EXPECT_EQ(run.exitCode, 0) << "a refused line is reported, and the next one with room is written";
  EXPECT_EQ(ReadAll(file), "before\nafter\n");
}

TEST(RotatingFile, AFileThatCouldNotBeOpenedIsOpenedAtALaterLine) {
  TempDir dir;
  const fs::path blocker = dir.path / "logs";
  std::ofstream(blocker) << "x";  // a file where the folder should be
  RotatingFile out(blocker / "game.log");
  EXPECT_FALSE(out.Open());
  EXPECT_FALSE(out.WriteLine("lost"));
  fs::remove(blocker);
  EXPECT_TRUE(out.WriteLine("found"));
  EXPECT_EQ(ReadAll(blocker / "game.log"), "found\n");
}

// The log's lines at a fixed time, so that a file's text can be compared whole.
struct FixedLogClock {
  static constexpr auto kAt = engine::Log::TimePoint{} + std::chrono::milliseconds(1798963200123);
  FixedLogClock() {
    engine::Log::SetClock([] { return kAt; });
  }
  ~FixedLogClock() { engine::Log::SetClock({}); }
};
constexpr const char* kInfoAt = "2027-01-03T08:00:00.123Z info ";

// The log that cannot be written has nowhere to say so at the time: once it can, its first line
// says how many are missing.
TEST(LogFile, ALogTheDiskRefusedResumesAndSaysHowManyLinesAreMissing) {
  TempDir dir;
  const fs::path file = dir.path / "factory.log";
  const auto run = testing_support::RunInChild([&] {
    const FixedLogClock clock;
    engine::Log::SetQuiet(true);
    engine::Log::SetFile(file.string());
    engine::Log::Write("before");
    {
      disktest::FileSizeLimit full(fs::file_size(file));
      for (int i = 0; i < 3; ++i) engine::Log::Write("refused");
    }
    engine::Log::Write("after");
    engine::Log::SetFile("");
    return 0;
  });
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadAll(file),
            std::string(kInfoAt) + "before\n" +
                "2027-01-03T08:00:00.123Z warn 3 log lines before this one could not be written to this file\n" +
                kInfoAt + "after\n");
}

// What the folder's files look like now, to see the writer start.
std::string Sizes(const fs::path& folder) {
  std::string sizes;
  // The writer renames files while we look: a file gone between listing and size is no error.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sizeError;
    const auto size = it->file_size(sizeError);
    sizes += it->path().filename().string() + std::to_string(sizeError ? 0 : size) + " ";
  }
  return sizes;
}

// Starts the writer on the folder, lets it write for `micros` once it has begun (a sanitized
// build takes a while to start), and kills it with SIGKILL.
bool RunAndKill(const fs::path& folder, uintmax_t limit, int micros) {
  static const std::string writer = FACTORY_BUILD_DIR "/tests/rotating_writer_child";
  const std::string folderText = folder.string(), limitText = std::to_string(limit);
  char* argv[] = {const_cast<char*>(writer.c_str()), const_cast<char*>(folderText.c_str()),
                  const_cast<char*>(limitText.c_str()), nullptr};
  const std::string before = Sizes(folder);
  pid_t pid = 0;
  if (posix_spawn(&pid, writer.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // Whatever happens below, the writer must not outlive the test: it never stops by itself.
  struct KillOnExit {
    pid_t pid;
    ~KillOnExit() {
      if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
  } guard{pid};
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Sizes(folder) == before && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  guard.pid = 0;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(RotatingFile, AKillAtAnyMomentLeavesWholeLinesInAtMostTwoFilesUnderTheLimit) {
  constexpr uintmax_t kLimit = 2048;
  TempDir dir;
  const fs::path file = dir.path / "lines.log";
  std::mt19937 random(20240612);
  long last = -1;
  for (int kill = 0; kill < 100; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    ASSERT_TRUE(RunAndKill(dir.path, kLimit, std::uniform_int_distribution(0, 5000)(random)));
    const auto names = NamesIn(dir.path);
    const std::set<std::string> allowed{"lines.log", "lines.log.1"};
    EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), names.begin(), names.end()));
    for (const auto& f : {file, RotatingFile::PreviousOf(file)})
      if (fs::exists(f)) {
        EXPECT_LE(fs::file_size(f), kLimit);
      }
    const auto kept = KeptNumbers(file);
    EXPECT_TRUE(Consecutive(kept));
    // The runs go on from each other: what the last one wrote is still there.
    if (!kept.empty()) {
      EXPECT_GE(kept.back(), last);
      last = kept.back();
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(last, 1000) << "the writer hardly wrote; the kills tested little";
}

TEST(LogFile, TheLogMovesAsideAtItsLimitAndKeepsEveryLineWhole) {
  TempDir dir;
  const fs::path file = dir.path / "factory.log";
  const FixedLogClock clock;
  engine::Log::SetQuiet(true);
  engine::Log::SetFileLimit(1024);
  engine::Log::SetFile(file.string());
  for (long n = 0; n < 500; ++n) engine::Log::Write(Line(n));
  engine::Log::SetFile("");
  engine::Log::SetFileLimit(RotatingFile::kDefaultLimit);
  engine::Log::SetQuiet(false);
  EXPECT_LE(fs::file_size(file), 1024u);
  EXPECT_LE(fs::file_size(RotatingFile::PreviousOf(file)), 1024u);
  const auto kept = KeptNumbers(file, kInfoAt);
  EXPECT_TRUE(Consecutive(kept));
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(kept.back(), 499);
}

}  // namespace
