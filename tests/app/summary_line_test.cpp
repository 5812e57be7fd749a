// The one JSON line a run of the game ends with: the open floor's money, prices and workers, on
// the main scene with the keys its readers parse, on the alternate scene from its own floor.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Setup.h"
#include "tests/game/factory/AlterSceneFixture.h"
#include "tests/support/CommandRun.h"

namespace gametest {
namespace {

std::vector<std::string> Keys(const engine::Json& line) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : line.items()) keys.push_back(key);
  return keys;
}

using MainSummary = MainSceneFixture;

TEST_F(MainSummary, KeepsItsKeysInTheirOrderAndReadsTheCurrentFactory) {
  Boot();
  Place(Tier::Operator, {1});
  factory().money = 1234.5;
  const engine::Json line = engine::Json::parse(SummaryLine(*world));
  EXPECT_EQ(Keys(line), (std::vector<std::string>{"factory", "money", "moneyPer", "stands", "workers", "prices",
                                                  "spawned", "boxes", "earned", "saved"}));
  EXPECT_EQ(line["factory"], 1);  // counted from 1, as people count
  EXPECT_EQ(line["money"], 1234.5);
  EXPECT_EQ(line["workers"], engine::Json::parse("[2,0,0,0,0,0]"));
  EXPECT_EQ(line["prices"]["worker"], factory()._currentOpPrice);
  EXPECT_EQ(line["prices"]["stand"], factory()._currentStandPrice);
  EXPECT_EQ(line["saved"], true);
}

// The line counts the stands a player sees, the first included; the save keeps the last one's index.
TEST_F(MainSummary, CountsTheBuiltStandsFromOneOnAFreshFloor) {
  Boot();
  EXPECT_EQ(engine::Json::parse(SummaryLine(*world))["stands"], 1);
  BuyStandAndWorkers(0);
  ASSERT_EQ(factory().StandValue, 1);
  EXPECT_EQ(engine::Json::parse(SummaryLine(*world))["stands"], 2);
}

using AlterSummary = AlterSceneFixture;

TEST_F(AlterSummary, CountsTheBuiltStandsFromOneOnAFreshFloor) {
  Boot();
  EXPECT_EQ(engine::Json::parse(SummaryLine(*world))["stands"], 1);
  floor().money = 1e6;
  floor().AddStand();
  Settle();
  ASSERT_EQ(floor().StandValue, 1);
  EXPECT_EQ(engine::Json::parse(SummaryLine(*world))["stands"], 2);
}

TEST_F(AlterSummary, ReadsTheAlternateFloorAndSaysSo) {
  Boot();
  floor().money = 321;
  floor()._currentUpPrice = 45;
  Place(Tier::Machine, {0});
  const engine::Json line = engine::Json::parse(SummaryLine(*world));
  EXPECT_EQ(line["floor"], "alternate");
  EXPECT_EQ(line["money"], 321);
  EXPECT_EQ(line["prices"]["worker"], floor().opPriceVar);
  EXPECT_EQ(line["prices"]["merge"], 45);
  EXPECT_EQ(line["prices"]["stand"], floor().standPriceVar);
  EXPECT_EQ(line["workers"], engine::Json::parse("[0,1,0,0,0,0]"));
}

TEST(Summary, HasNoFloorBeforeOneOpens) {
  engine::World world;
  EXPECT_EQ(SummaryLine(world), R"({"factory":null,"saved":true})");
}

// The last line the game printed on stdout, as JSON.
engine::Json GameSummary(const std::string& args) {
  const std::string text = testsupport::RunCommand(testsupport::AppExe("factory") + " " + args + " 2>/dev/null").text;
  const size_t end = text.find_last_not_of('\n');
  const size_t start = end == std::string::npos ? std::string::npos : text.rfind('\n', end);
  const std::string last = end == std::string::npos ? "" : text.substr(start == std::string::npos ? 0 : start + 1);
  return engine::Json::parse(last, nullptr, false);
}

TEST(Summary, AMinuteOfTheBotOnTheAlternateFloorShowsWhatItBoughtThere) {
  const auto data = std::filesystem::temp_directory_path() / ("factory-alter-summary-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  const engine::Json line =
      GameSummary("--headless --scene AlterScene --autoplay --seconds 60 --data " + data.string());
  std::filesystem::remove_all(data);
  ASSERT_TRUE(line.is_object()) << line;
  EXPECT_EQ(line["floor"], "alternate");
  // The scene's first prices are 10, 30 and 400; the bot pays only what it can afford.
  EXPECT_GT(line["prices"]["worker"].get<double>(), 10) << line;
  EXPECT_GE(line["prices"]["merge"].get<double>(), 30) << line;
  EXPECT_GE(line["prices"]["stand"].get<double>(), 400) << line;
  EXPECT_GE(line["money"].get<double>(), 0) << line;
  int workers = 0;
  for (const auto& count : line["workers"]) workers += count.get<int>();
  EXPECT_GT(workers, 0) << line;
}

}  // namespace
}  // namespace gametest
