// The log's lines: a UTC time to the millisecond and a level before the text, a threshold the
// file and stderr obey while captures see every line, stderr showing only what went wrong unless
// verbose, and whole lines in time order from many threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"
#include "tests/platform/engine/rotating_lines.h"

namespace {
namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using std::chrono::milliseconds;

constexpr Log::TimePoint At(int64_t msSinceEpoch) { return Log::TimePoint{} + milliseconds(msSinceEpoch); }
constexpr Log::TimePoint kFixed = At(1798963200123);  // 2027-01-03T08:00:00.123Z

// A log file in a folder of its own, at the fixed time; the log's settings are put back after.
struct LogFixture : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("log-" + std::to_string(std::random_device{}()));
  fs::path file = dir / "factory.log";
  void SetUp() override {
    fs::create_directories(dir);
    Log::SetClock([] { return kFixed; });
    Log::SetFile(file.string());
  }
  void TearDown() override {
    Log::SetFile("");
    Log::SetClock({});
    Log::SetThreshold(LogLevel::Info);
    Log::SetVerbose(false);
    Log::SetQuiet(false);
    fs::remove_all(dir);
  }
  // One line at each level, least first.
  static void OneOfEach() {
    Log::Debug("a debug line");
    Log::Write("an info line");
    Log::Warn("a warning");
    Log::Error("an error");
  }
  // What OneOfEach writes to stderr.
  static std::string StderrOfOneOfEach() {
    testing::internal::CaptureStderr();
    OneOfEach();
    return testing::internal::GetCapturedStderr();
  }
};

TEST(LogLine, StartsWithTheUtcTimeToTheMillisecondAndTheLevel) {
  struct Case {
    Log::TimePoint time;
    LogLevel level;
    const char* line;
  };
  const Case cases[] = {
      {kFixed, LogLevel::Info, "2027-01-03T08:00:00.123Z info FactoryValue; 0"},
      {At(0), LogLevel::Debug, "1970-01-01T00:00:00.000Z debug FactoryValue; 0"},
      {At(1830297599999), LogLevel::Warn, "2027-12-31T23:59:59.999Z warn FactoryValue; 0"},
      {At(1835481599999), LogLevel::Error, "2028-02-29T23:59:59.999Z error FactoryValue; 0"},  // a leap day
      {At(-1), LogLevel::Info, "1969-12-31T23:59:59.999Z info FactoryValue; 0"},  // a clock set before 1970
      // Parts of a millisecond are cut, never rounded up into the next second.
      {At(1798963199999) + std::chrono::microseconds(999), LogLevel::Info,
       "2027-01-03T07:59:59.999Z info FactoryValue; 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Log::Stamped(c.time, c.level, "FactoryValue; 0"), c.line);
  EXPECT_EQ(Log::Stamped(kFixed, LogLevel::Info, ""), "2027-01-03T08:00:00.123Z info ")
      << "an empty text keeps its place";
}

TEST(LogLine, LevelNamesGoBothWaysAndNothingElseIsALevel) {
  EXPECT_EQ(Log::LevelNames(), (std::vector<std::string>{"debug", "info", "warn", "error"}));
  for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error})
    EXPECT_EQ(Log::LevelNamed(Log::NameOf(level)), level);
  for (const char* name : {"", "Info", "warning", "err", "info "})
    EXPECT_EQ(Log::LevelNamed(name), std::nullopt) << name;
}

TEST_F(LogFixture, TheFileHoldsEveryLineFromInfoUpWithItsTimeAndLevel) {
  OneOfEach();
  EXPECT_EQ(rotatingtest::ReadAll(file),
            "2027-01-03T08:00:00.123Z info an info line\n"
            "2027-01-03T08:00:00.123Z warn a warning\n"
            "2027-01-03T08:00:00.123Z error an error\n");
}

TEST_F(LogFixture, TheThresholdKeepsLinesBelowItOutOfTheFileButNotOutOfACapture) {
  struct Case {
    LogLevel threshold;
    std::vector<std::string> levelsInFile;
  };
  const Case cases[] = {
      {LogLevel::Debug, {"debug", "info", "warn", "error"}},
      {LogLevel::Warn, {"warn", "error"}},
      {LogLevel::Error, {"error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Log::NameOf(c.threshold));
    Log::SetFile("");
    fs::remove(file);
    Log::SetFile(file.string());
    Log::SetThreshold(c.threshold);
    Log::SetQuiet(true);
    const Log::Capture capture;
    OneOfEach();
    std::vector<std::string> levels;
    for (const std::string& line : rotatingtest::LinesOf(file))
      levels.push_back(line.substr(25, line.find(' ', 25) - 25));
    EXPECT_EQ(levels, c.levelsInFile);
    // Tests check the text the game wrote, whatever this run's threshold.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"a debug line", "an info line", "a warning", "an error"}));
    EXPECT_EQ(capture.levels(),
              (std::vector<LogLevel>{LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error}));
    EXPECT_EQ(capture.LevelOf("warning"), LogLevel::Warn);
    EXPECT_EQ(capture.LevelOf("not written"), std::nullopt);
  }
}

TEST_F(LogFixture, StderrShowsOnlyWarningsAndErrorsUnlessVerbose) {
  EXPECT_EQ(StderrOfOneOfEach(),
            "2027-01-03T08:00:00.123Z warn a warning\n"
            "2027-01-03T08:00:00.123Z error an error\n");
  Log::SetVerbose(true);
  EXPECT_EQ(StderrOfOneOfEach(),
            "2027-01-03T08:00:00.123Z info an info line\n"
            "2027-01-03T08:00:00.123Z warn a warning\n"
            "2027-01-03T08:00:00.123Z error an error\n")
      << "verbose shows what the threshold lets through, no more";
  Log::SetThreshold(LogLevel::Debug);
  EXPECT_EQ(StderrOfOneOfEach().rfind("2027-01-03T08:00:00.123Z debug a debug line\n", 0), 0u);
  Log::SetThreshold(LogLevel::Error);
  Log::SetVerbose(false);
  EXPECT_EQ(StderrOfOneOfEach(), "2027-01-03T08:00:00.123Z error an error\n")
      << "a threshold above warn holds warnings back";
  Log::SetQuiet(true);
  EXPECT_EQ(StderrOfOneOfEach(), "");
}

// Threads write at once: each line arrives whole, and the file's times never go back.
TEST_F(LogFixture, LinesFromManyThreadsAreWholeAndInTimeOrder) {
  Log::SetClock({});
  Log::SetQuiet(true);
  constexpr int kThreads = 8, kLines = 500;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([t] {
      for (long n = 0; n < kLines; ++n) Log::Write(rotatingtest::Line(t * kLines + n));
    });
  for (auto& w : writers) w.join();
  Log::SetFile("");
  const auto lines = rotatingtest::LinesOf(file);
  ASSERT_EQ(lines.size(), size_t{kThreads * kLines});
  std::vector<bool> seen(kThreads * kLines);
  std::string last;
  for (const std::string& line : lines) {
    const std::string stamp = line.substr(0, 24);
    EXPECT_GE(stamp, last) << "the time went back at " << line.substr(0, 40);
    last = stamp;
    ASSERT_EQ(line.compare(24, 6, " info "), 0) << line.substr(0, 40);
    const auto n = rotatingtest::NumberOf(line.substr(30));
    ASSERT_TRUE(n.has_value()) << "a cut or glued line: " << line.substr(0, 60);
    seen[static_cast<size_t>(*n)] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0);
}

}  // namespace
