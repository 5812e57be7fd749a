// The game executable played by the bot for half an hour of game time on a fresh save folder,
// then started again on the same folder.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/engine.h"

namespace {
namespace fs = std::filesystem;

// The last line the command printed on stdout, parsed; a discarded value when it is no JSON.
engine::Json LastJsonLine(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return engine::Json::value_t::discarded;
  std::string line, last;
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe.get())) {
    line += buf.data();
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    if (!line.empty()) last = line;
    line.clear();
  }
  if (!line.empty()) last = line;
  return engine::Json::parse(last, nullptr, false);
}

// Workers counted as the Operators they were merged from: a merge keeps it, a purchase adds 1.
int OperatorEquivalents(const engine::Json& workers) {
  int sum = 0, weight = 1;
  for (const auto& count : workers) {
    sum += count.get<int>() * weight;
    weight *= 3;
  }
  return sum;
}

struct AutoplayRun : ::testing::Test {
  fs::path data = fs::temp_directory_path() / ("factory-autoplay-" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(data); }
  void TearDown() override { fs::remove_all(data); }
  engine::Json Play(const std::string& extra) {
    const std::string exe = std::string(FACTORY_BUILD_DIR) + "/app/factory";
    return LastJsonLine(exe + " --headless " + extra + " --data " + data.string() + " 2>/dev/null");
  }
};

TEST_F(AutoplayRun, HalfAnHourOfBotPlayBuildsStandsMergesWorkersAndFillsBoxesAndTheNextRunGoesOnFromThere) {
  const engine::Json first = Play("--autoplay --seconds 1800");
  ASSERT_TRUE(first.is_object()) << first;
  EXPECT_GE(first.at("stands").get<int>(), 2) << first;  // the first stand and at least one bought
  const auto& workers = first.at("workers");
  int merged = 0;
  for (size_t tier = 1; tier < workers.size(); ++tier) merged += workers[tier].get<int>();
  EXPECT_GT(merged, 0) << first;
  EXPECT_GT(first.at("spawned").get<int64_t>(), 0) << first;
  EXPECT_GT(first.at("boxes").get<int64_t>(), 0) << first;
  EXPECT_GT(first.at("earned").get<double>(), 0) << first;

  // Long enough to pass the boot scene and its splash into the main scene.
  const engine::Json second = Play("--seconds 10");
  ASSERT_TRUE(second.is_object()) << second;
  EXPECT_EQ(second.at("factory"), first.at("factory"));
  EXPECT_EQ(second.at("stands"), first.at("stands"));
  // A purchase still animating when the first run stopped may be saved or not.
  EXPECT_NEAR(OperatorEquivalents(second.at("workers")), OperatorEquivalents(first.at("workers")), 1);
  EXPECT_GT(second.at("money").get<double>(), 0.5 * first.at("money").get<double>()) << first << second;
  EXPECT_LT(second.at("spawned").get<int64_t>(), first.at("spawned").get<int64_t>());  // counts this run only
}

}  // namespace
