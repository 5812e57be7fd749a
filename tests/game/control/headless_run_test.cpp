// The game executable run headless twice on one data folder: the summary line, and the second
// run continuing from what the first one saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/engine.h"

namespace {

// Reads the output to its end and keeps the last line that isn't empty. fgets takes at most 4095
// characters at a time, so a longer line would come back only as its last piece.
std::string LastLineOf(const std::string& command) {
  std::string out, line;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "";
  char buf[4096];
  while (fgets(buf, sizeof buf, p)) {
    line = buf;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty()) out = line;
  }
  // The prefix keeps a failed run from parsing as JSON, so the caller's check fails and prints
  // this text.
  return pclose(p) == 0 ? out : "exit status not 0: " + out;
}

struct HeadlessRun : ::testing::Test {
  // The process id keeps test processes running side by side apart, while both runs of one test
  // share the folder.
  std::filesystem::path data = std::filesystem::temp_directory_path() / ("factory-run-" + std::to_string(::getpid()));
  HeadlessRun() { std::filesystem::remove_all(data); }
  ~HeadlessRun() override { std::filesystem::remove_all(data); }
  engine::Json Run(int seconds) {
    const std::string cmd = std::string(FACTORY_BUILD_DIR) + "/app/factory --headless --seconds " +
                            std::to_string(seconds) + " --data " + data.string() + " 2>/dev/null";
    const std::string line = LastLineOf(cmd);
    // With exceptions off, bad text gives a discarded value, which the next check reports along
    // with the line.
    engine::Json j = engine::Json::parse(line, nullptr, false);
    EXPECT_TRUE(j.is_object()) << line;
    return j;
  }
};

TEST_F(HeadlessRun, PrintsTheSummaryLineAndASecondRunRestoresTheSavedGame) {
  const engine::Json first = Run(20);
  for (const char* key : {"factory", "money", "moneyPer", "stands", "workers", "prices"})
    EXPECT_TRUE(first.contains(key)) << key;
  EXPECT_EQ(first["factory"], 1);
  EXPECT_EQ(first["workers"].size(), 6u);
  for (const char* key : {"worker", "merge", "stand"}) EXPECT_TRUE(first["prices"].contains(key)) << key;
  const engine::Json second = Run(20);
  EXPECT_EQ(second["factory"], first["factory"]);
  EXPECT_EQ(second["stands"], first["stands"]);
  EXPECT_EQ(second["workers"], first["workers"]);
  EXPECT_EQ(second["prices"], first["prices"]);
  // Money may grow during the second run, so it only has a lower bound, with 0.1% of slack: after
  // 1000, 999 still passes.
  EXPECT_GE(second["money"].get<double>(), first["money"].get<double>() * 0.999);
}

}  // namespace
