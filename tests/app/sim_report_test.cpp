// The report of several runs gives each figure as its median and spread; one run gives its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SimReport.h"
#include "tests/app/SimRunsFixture.h"

using simtest::Runs;

TEST(SimReportMedians, SeveralRunsGiveEveryFigureAsItsMedianAndOneRunItsOwnFigures) {
  auto runs = Runs({10, 30, 20}, {5, 9, 7});
  // The counts are out of order: sorted they read 100, 200, 300, so the expected median 200 is
  // neither the first nor the middle entry as listed.
  const int64_t spawned[] = {100, 300, 200};
  for (size_t i = 0; i < runs.size(); ++i) {
    runs[i].spawned = spawned[i];
    // Whole-number division gives 1, 3 and 2 workers, hence the median 2 and the table's 2 (1..3).
    runs[i].purchases = {{"worker", spawned[i] / 100}};
  }
  runs[2].purchases["merge"] = 4;  // the others bought none
  const engine::Json several = SimReport::ToJson(runs);
  EXPECT_EQ(several["spawned"], engine::Json::parse(R"({"median":200.0,"min":100.0,"max":300.0,"reached":3})"));
  EXPECT_EQ(several["purchases"]["worker"]["median"], 2.0);
  // Merges count as 0, 0 and 4. Were the runs without the key left out, the median would be 4.
  EXPECT_EQ(several["purchases"]["merge"]["median"], 0.0) << "a run without a purchase bought none";
  EXPECT_EQ(several["purchases"]["merge"]["max"], 4.0);
  EXPECT_EQ(several["checkpoints"][0]["incomePerSecond"]["median"], 7.0);
  EXPECT_EQ(several["checkpoints"][0]["incomePerSecond"]["min"], 5.0);
  const std::string table = SimReport::Table(runs);
  EXPECT_NE(table.find("Purchases (median, min..max): merge 0 (0..4) worker 2 (1..3)"), std::string::npos) << table;
  EXPECT_EQ(table.find("first run"), std::string::npos) << "nothing of the first run alone: " << table;

  const engine::Json one = SimReport::ToJson({runs[1]});
  // One run gives a plain number where several give an object with median, min and max.
  EXPECT_EQ(one["spawned"], 300);
  EXPECT_EQ(one["checkpoints"][0]["incomePerSecond"], 9.0);
}
