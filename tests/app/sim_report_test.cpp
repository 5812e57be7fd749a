// The report of several runs gives each figure as its median and spread, and one run is the
// same report over a single run: one JSON schema, one CSV header, every number in full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SimReport.h"
#include "tests/app/SimRunsFixture.h"

using simtest::Runs;

namespace {
// The report's keys and kinds of value, without the values: a number and a null (a figure no
// run reached) are both a figure's place, and an array is the shape of its first element.
engine::Json Shape(const engine::Json& j) {
  if (j.is_object()) {
    engine::Json out = engine::Json::object();
    for (const auto& [key, value] : j.items()) out[key] = Shape(value);
    return out;
  }
  if (j.is_array()) return engine::Json::array({j.empty() ? engine::Json() : Shape(j.front())});
  return j.is_string() ? "string" : "figure";
}
}  // namespace

TEST(SimReportMedians, EveryFigureIsItsMedianAndSpreadForSeveralRunsAndForOne) {
  auto runs = Runs({10, 30, 20}, {5, 9, 7});
  const int64_t spawned[] = {100, 300, 200};
  for (size_t i = 0; i < runs.size(); ++i) {
    runs[i].spawned = spawned[i];
    runs[i].purchases = {{"worker", spawned[i] / 100}};
    runs[i].stands = {{"f1s2", 0.5 * static_cast<double>(i + 1)}};
  }
  runs[2].purchases["merge"] = 4;  // the others bought none
  const engine::Json several = SimReport::ToJson(runs);
  EXPECT_EQ(several["spawned"], engine::Json::parse(R"({"median":200,"min":100,"max":300,"reached":3})"));
  EXPECT_EQ(several["purchases"]["worker"]["median"], 2);
  EXPECT_EQ(several["purchases"]["merge"]["median"], 0) << "a run without a purchase bought none";
  EXPECT_EQ(several["purchases"]["merge"]["max"], 4);
  EXPECT_EQ(several["checkpoints"][0]["incomePerSecond"]["median"], 7.0);
  EXPECT_EQ(several["checkpoints"][0]["incomePerSecond"]["min"], 5.0);
  const std::string table = SimReport::Table(runs);
  EXPECT_NE(table.find("Purchases (median, min..max): merge 0 (0..4) worker 2 (1..3)"), std::string::npos) << table;
  EXPECT_EQ(table.find("first run"), std::string::npos) << "nothing of the first run alone: " << table;

  // One run reads exactly as several do, its own figure for the median, min and max.
  EXPECT_EQ(Shape(SimReport::ToJson({runs[2]})), Shape(several)) << "the one run that bought a merge";
  const engine::Json one = SimReport::ToJson({runs[1]});
  EXPECT_EQ(one["spawned"], engine::Json::parse(R"({"median":300,"min":300,"max":300,"reached":1})"));
  EXPECT_EQ(one["standMinutes"]["f1s2"], engine::Json::parse(R"({"median":1.0,"min":1.0,"max":1.0,"reached":1})"));
  EXPECT_EQ(one["checkpoints"][0]["incomePerSecond"]["median"], 9.0);
  EXPECT_EQ(one["runs"], 1);
}

TEST(SimReportMedians, CountsAreWrittenAsIntegersUnlessTheirMedianFallsBetweenTwo) {
  auto runs = Runs({10, 30}, {5, 9});
  runs[0].spawned = 100;
  runs[1].spawned = 301;
  const engine::Json two = SimReport::ToJson(runs);
  EXPECT_TRUE(two["spawned"]["min"].is_number_integer());
  EXPECT_TRUE(two["spawned"]["max"].is_number_integer());
  EXPECT_EQ(two["spawned"]["median"].dump(), "200.5");
  EXPECT_EQ(two["checkpoints"][0]["factory"].dump(), R"({"median":1,"min":1,"max":1,"reached":2})");
  EXPECT_EQ(SimReport::ToJson({runs[0]})["spawned"].dump(), R"({"median":100,"min":100,"max":100,"reached":1})");
}

TEST(SimReportCurves, OneHeaderForOneRunAndForSeveralWithEveryNumberInFull) {
  auto runs = Runs({10, 30}, {0.1 + 0.2, 5});
  runs[0].samples[0].money = 11429876.5;
  runs[0].samples[0].factoryIncome = {1234567.25, 0, 0, 1e-7};
  const std::string header =
      "side,seed,minute,factory,money,income_per_second,factory1_income,factory2_income,factory3_income,"
      "factory4_income\n";
  const std::string oneRun = SimReport::Csv({runs[0]}), twoRuns = SimReport::Csv(runs);
  EXPECT_EQ(oneRun, header + ",1,1,1,11429876.5,0.30000000000000004,1234567.25,0,0,1e-07\n");
  EXPECT_EQ(twoRuns, oneRun + ",2,1,1,0,5,0,0,0,0\n");
}
