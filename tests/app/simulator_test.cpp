// The simulator run as a designer runs it: the built factory-sim executable, its JSON report, its
// determinism and its chart files.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/SettingsAsset.h"

namespace {
std::string RunSim(const std::string& args) {
  const std::string cmd = std::string(FACTORY_BUILD_DIR) + "/app/factory-sim " + args + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 4096> buf{};
  while (pipe && fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
  return out;
}

engine::Json Report(const std::string& args) {
  const auto j = engine::Json::parse(RunSim(args + " --json"), nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << "factory-sim printed no JSON for " << args;
  return j;
}
}  // namespace

TEST(Simulator, TheSameSeedGivesTheSameReportTwice) {
  auto a = Report("--minutes 20 --seed 7");
  auto b = Report("--minutes 20 --seed 7");
  a.erase("speedup");
  b.erase("speedup");
  EXPECT_EQ(a.dump(), b.dump());
  EXPECT_GT(a["spawned"].get<int64_t>(), 0);
}

TEST(Simulator, GreedyPlayUnlocksEveryFactoryWithinTheBalanceRanges) {
  const auto r = Report("--minutes 240 --policy greedy");
  const auto& unlock = r["unlockMinutes"];
  auto minute = [&](const char* f) { return unlock[f]["median"].is_number() ? unlock[f]["median"].get<double>() : -1.0; };
  EXPECT_GE(minute("factory2"), 12);
  EXPECT_LE(minute("factory2"), 25);
  EXPECT_GE(minute("factory3"), 40);
  EXPECT_LE(minute("factory3"), 90);
  EXPECT_GE(minute("factory4"), 120);
  EXPECT_LE(minute("factory4"), 240);
  for (const char* tier : {"Operator", "Machine", "Laser", "Hexa"})
    EXPECT_TRUE(r["firstTierMinutes"][tier]["median"].is_number()) << "no " << tier << " in four hours";
  EXPECT_LE(r["longestWaitFirstHourMinutes"]["median"].get<double>(), 5.0);
}

TEST(Simulator, WritesReadableCurves) {
  const auto dir = std::filesystem::temp_directory_path() / "factory-sim-test";
  std::filesystem::create_directories(dir);
  RunSim("--minutes 10 --csv " + (dir / "run.csv").string() + " --svg " + (dir / "run.svg").string());
  std::ifstream csv(dir / "run.csv");
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header.rfind("minute,factory,money,income_per_second", 0), 0u);
  int rows = 0;
  for (std::string line; std::getline(csv, line);) ++rows;
  EXPECT_EQ(rows, 10);  // one sample a minute
  std::ifstream svg(dir / "run.svg");
  const std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<svg"), std::string::npos);
  EXPECT_NE(text.find("polyline"), std::string::npos);
}

TEST(Simulator, SeveralRunsReportMedianAndSpread) {
  const auto r = Report("--minutes 30 --runs 3 --seed 3");
  EXPECT_EQ(r["runs"].get<int>(), 3);
  EXPECT_EQ(r["seeds"], (engine::Json{3, 4, 5}));
  const auto& f2 = r["unlockMinutes"]["factory2"];
  if (f2["median"].is_number()) {
    EXPECT_LE(f2["min"].get<double>(), f2["median"].get<double>());
    EXPECT_LE(f2["median"].get<double>(), f2["max"].get<double>());
  }
}
