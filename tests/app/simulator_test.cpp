// The simulator run as a designer runs it: the built factory-sim executable, its JSON report, its
// determinism and its chart files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/engine/SettingsAsset.h"
#include "tests/support/CommandRun.h"

namespace {
using SimOutput = testsupport::CommandOutput;

// redirect: where stderr goes, "2>/dev/null" or "2>&1".
SimOutput Command(const std::string& args, const char* redirect) {
  // The redirect comes last on the shell's line. With "2>&1" messages and report arrive in one
  // text, so a test can check that nothing else was printed.
  return testsupport::RunCommand(testsupport::AppExe("factory-sim") + " " + args + " " + redirect);
}

// The exit status is dropped here, so a failed command shows up only as missing or unparsable
// text; use Command where the status matters.
std::string RunSim(const std::string& args) { return Command(args, "2>/dev/null").text; }

// Adds --json itself. Output that is no JSON is recorded as a failure but does not stop the test:
// the caller gets a discarded value, which is why several tests assert is_object() before going
// on.
engine::Json Report(const std::string& args) {
  const auto j = engine::Json::parse(RunSim(args + " --json"), nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << "factory-sim printed no JSON for " << args;
  return j;
}

// A count of the report (one run's: its median), 0 when no run counted any.
int Count(const engine::Json& object, const char* key) {
  // The key is looked up first because reading a missing key of a const object is not allowed. A
  // median between two counts loses its fraction, so 2.5 gives 2.
  return object.contains(key) ? object[key]["median"].get<int>() : 0;
}

// This process's own folder: test processes run side by side, also from other checkouts.
std::filesystem::path TestDir() {
  return std::filesystem::temp_directory_path() / ("factory-sim-test-" + std::to_string(getpid()));
}

// Removes the folder when the test process ends.
const struct RemoveTestDir {
  // The overload with an error code is used because an exception leaving a destructor would end
  // the process. The path is computed anew by TestDir(), so this does not rely on another static
  // object still being alive.
  ~RemoveTestDir() {
    std::error_code ignored;
    std::filesystem::remove_all(TestDir(), ignored);
  }
} removeTestDir;

// The stream is a temporary that closes within its statement, so the file is complete when the
// path is returned. Writing a name again replaces the content, which one test below relies on.
std::filesystem::path TempFile(const std::string& name, const std::string& text) {
  const auto dir = TestDir();
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name) << text;
  return dir / name;
}
}  // namespace

// speedup comes from the wall clock and is the one figure allowed to differ. The check on spawned
// keeps two reports of nothing from passing as equal.
TEST(Simulator, TheSameSeedGivesTheSameReportTwice) {
  auto a = Report("--minutes 20 --seed 7");
  auto b = Report("--minutes 20 --seed 7");
  a.erase("speedup");
  b.erase("speedup");
  EXPECT_EQ(a.dump(), b.dump());
  EXPECT_GT(a["spawned"]["median"].get<int64_t>(), 0);
}

TEST(Simulator, GreedyPlayUnlocksEveryFactoryAndTierWithinTheBalanceRanges) {
  const auto r = Report("--minutes 240 --bot greedy");
  const auto& unlock = r["unlockMinutes"];
  // A factory never reached has a null median and becomes -1, which fails the lower bound of its
  // range instead of throwing on the conversion.
  auto minute = [&](const char* f) {
    return unlock[f]["median"].is_number() ? unlock[f]["median"].get<double>() : -1.0;
  };
  EXPECT_GE(minute("factory2"), 12);
  EXPECT_LE(minute("factory2"), 25);
  EXPECT_GE(minute("factory3"), 40);
  EXPECT_LE(minute("factory3"), 90);
  EXPECT_GE(minute("factory4"), 120);
  // The run itself lasts 240 minutes, so this bound asks no more than that factory 4 is reached at
  // all.
  EXPECT_LE(minute("factory4"), 240);
  for (const char* tier : {"Operator", "Machine", "Laser", "Hexa", "Press", "Termal"})
    EXPECT_TRUE(r["firstTierMinutes"][tier]["median"].is_number()) << "no " << tier << " in four hours";
  EXPECT_LE(r["longestWaitFirstHourMinutes"]["median"].get<double>(), 5.0);
}

TEST(Simulator, PlaysTheRemoteValuesItIsGiven) {
  // A first worker priced out of reach: the bot buys none.
  const auto file = TempFile("dear-workers.json", R"({"EconomySettings0_opPriceVar": "1000000"})");
  // The control: with the authored values three minutes are enough to buy a worker, so the zero
  // below comes from the price and not from a run that is too short.
  EXPECT_GT(Count(Report("--minutes 3")["purchases"], "worker"), 0);
  EXPECT_EQ(Count(Report("--minutes 3 --remote-config " + file.string())["purchases"], "worker"), 0);
}

TEST(Simulator, ARunOnAnEarlierRunsDataPlaysTheRemoteFileAsItIsNow) {
  const auto data = TestDir() / "data";
  // A folder left from before could hold a save with factory 2 already open, and the first
  // expectation would fail.
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  const std::string args = "--minutes 1 --data " + data.string() + " --remote-config ";
  // Factory 2 out of reach, then for the price of a single coin.
  const auto locked = TempFile("locked.json", R"({"EconomySettings0_newMapPrice": "[1e12, 1e12, 1e12, 0]"})");
  // reached counts the runs that got there, so for a single run it is 0 or 1.
  EXPECT_EQ(Report(args + locked.string())["unlockMinutes"]["factory2"]["reached"], 0);
  // The file name is the same on purpose: the path stays and only the content changes. A run that
  // went on with values kept in the data folder would still see a price of 1e12 and report 0.
  const auto open = TempFile("locked.json", R"({"EconomySettings0_newMapPrice": "[1, 1e12, 1e12, 0]"})");
  EXPECT_EQ(Report(args + open.string())["unlockMinutes"]["factory2"]["reached"], 1);
}

TEST(Simulator, StopsWithTheReasonWhenTheRemoteValuesCannotBeRead) {
  // The JSON breaks off after the colon, so this file exists but cannot be parsed, while the next
  // one is never created.
  const auto malformed = TempFile("malformed.json", "{\"EconomySettings0_opPriceVar\": ");
  const auto missing = TestDir() / "absent.json";
  // In one process, and with the runs in worker processes that each fail.
  for (const char* runs : {"", " --runs 3 --jobs 2"})
    for (const auto& file : {malformed, missing}) {
      // stderr is joined to stdout, so the checks below cover all that the command printed.
      const SimOutput out = Command("--minutes 1 --json --remote-config " + file.string() + runs, "2>&1");
      EXPECT_EQ(out.status, 1) << file << runs;
      // The text has to equal the prefix plus its own part from "remote config " on, so nothing
      // may stand between or before them. If that phrase is missing, substr throws and the test
      // fails as well.
      EXPECT_EQ(out.text, "factory-sim: " + out.text.substr(out.text.find("remote config ")))
          << "one line with the reason" << runs;
      EXPECT_NE(out.text.find("remote config " + file.string()), std::string::npos) << out.text;
      // A brace would be the start of a JSON report.
      EXPECT_EQ(out.text.find('{'), std::string::npos) << "a report was printed for " << file << runs;
    }
}

TEST(Simulator, PoliciesRankByHowHardTheyPlay) {
  // Forty minutes take every policy past the first unlock. Only the ads policy takes rewarded
  // offers, and they are shown to it.
  struct Case {
    const char* policy;
    bool watchesRewardedAds;
  };
  std::map<std::string, double> unlock;
  for (const Case& c : {Case{"greedy", false}, Case{"tapper", false}, Case{"idle", false}, Case{"ads", true}}) {
    const auto r = Report(std::string("--minutes 40 --bot ") + c.policy);
    ASSERT_TRUE(r["unlockMinutes"]["factory2"]["median"].is_number()) << c.policy << " never reached factory 2";
    unlock[c.policy] = r["unlockMinutes"]["factory2"]["median"].get<double>();
    // Compares two truth values, so it fails both when the ads policy is shown no offer and when
    // another policy is shown one.
    EXPECT_EQ(Count(r["adsShown"], "rewarded") > 0, c.watchesRewardedAds) << c.policy;
  }
  // Fewer minutes mean an earlier unlock: tapper and ads come before greedy, idle after it. Tapper
  // and ads are not ranked against each other.
  EXPECT_LT(unlock["tapper"], unlock["greedy"]);
  EXPECT_GT(unlock["idle"], unlock["greedy"]);
  EXPECT_LT(unlock["ads"], unlock["greedy"]);
}

TEST(Simulator, TimedInterstitialsArePacedByGameTimeNotByTheWallClock) {
  // The run plays ten minutes in well under a second of wall time: paced by the wall clock, hardly
  // any interstitial would pass the time between two of them.
  std::ifstream file(std::string(FACTORY_CONTENT_DIR) + "/settings/InterstitialSettings.json");
  // The pacing is read from the content itself, so the bounds below move with the settings when a
  // designer changes them.
  const auto settings = engine::Json::parse(file, nullptr, false);
  ASSERT_TRUE(settings.is_object());
  const double gap = settings["frequencyThreshold"].get<double>(), first = settings["initialDelay"].get<double>();
  const double played = 10 * 60;
  const int shown = Count(Report("--minutes 10 --bot greedy")["adsShown"], "interstitial");
  // The lower bound allows for half the possible pace after the initial delay, the upper one is
  // the full pace over the whole run. With a gap of 60 and a delay of 120, say, they would be (600
  // - 120) / 120 = 4 and 600 / 60 = 10.
  EXPECT_GE(shown, static_cast<int>((played - first) / (2 * gap)));
  EXPECT_LE(shown, static_cast<int>(played / gap));
}

TEST(Simulator, WritesReadableCurvesWithEveryNumberInFull) {
  const auto dir = TestDir();
  std::filesystem::create_directories(dir);
  // One command gives the report and both files, so the cells and the checkpoint below come from
  // the same run.
  const auto report =
      Report("--minutes 10 --csv " + (dir / "run.csv").string() + " --svg " + (dir / "run.svg").string());
  std::ifstream csv(dir / "run.csv");
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header.rfind("side,seed,minute,factory,money,income_per_second", 0), 0u);
  std::vector<std::string> rows;
  for (std::string line; std::getline(csv, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 10u);  // one sample a minute
  // The last row, minute 10, holds the figures of the report's checkpoint at minute 10, read back
  // to the same doubles: ",1,10,<factory>,<money>,<income>,...".
  const auto& checkpoint = report["checkpoints"].back();
  ASSERT_EQ(checkpoint["minute"], 10.0);
  std::istringstream fields(rows.back());
  std::vector<std::string> cells;
  for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
  // Side, seed, minute, factory, money and income make six cells, and the four factories' incomes
  // make ten. The row starts with a comma, which gives the empty first cell.
  ASSERT_EQ(cells.size(), 10u) << rows.back();
  EXPECT_EQ(cells[0], "") << "no side outside a comparison";
  EXPECT_EQ(cells[1], "1");
  // Compared as text, so the factory has to be written as an integer in both places: 2 against 2.0
  // would fail.
  EXPECT_EQ(cells[3], checkpoint["factory"]["median"].dump());
  // Exact equality of doubles is meant: the CSV writes enough digits to read back the same value,
  // and a rounded figure would fail here.
  EXPECT_EQ(std::stod(cells[4]), checkpoint["money"]["median"].get<double>()) << rows.back();
  EXPECT_EQ(std::stod(cells[5]), checkpoint["incomePerSecond"]["median"].get<double>()) << rows.back();
  std::ifstream svg(dir / "run.svg");
  const std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<svg"), std::string::npos);
  EXPECT_NE(text.find("polyline"), std::string::npos);
}

namespace {
// A file that cannot be opened gives an empty string, so a chart that was not written fails the
// searches for its text.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(Simulator, ChartsEveryRunWithTicksAsTheGameWritesMoneyAndUnlockMarkers) {
  const auto dir = TestDir();
  std::filesystem::create_directories(dir);
  // Twenty minutes take the greedy bot to factory 2.
  for (const char* runs : {"1", "3"}) {
    SCOPED_TRACE(std::string("--runs ") + runs);
    const auto csv = dir / "runs.csv", svg = dir / "runs.svg";
    // Both rounds write to the same two paths, so each round has to read its files before the next
    // one replaces them.
    RunSim(std::string("--minutes 20 --seed 4 --runs ") + runs + " --csv " + csv.string() + " --svg " + svg.string());
    const std::string chart = ReadFile(svg);
    EXPECT_NE(chart.find(">1K</text>"), std::string::npos) << "a tick reads 1K";
    EXPECT_EQ(chart.find("1e3"), std::string::npos);
    EXPECT_NE(chart.find(">factory 2</text>"), std::string::npos);
    EXPECT_NE(chart.find("stroke-dasharray='2 3'"), std::string::npos) << "the unlock marker of factory 2";
    // Two truth values are compared: the polygon has to be there for three runs and has to be
    // absent for one.
    EXPECT_EQ(chart.find("<polygon") != std::string::npos, std::string(runs) == "3") << "a band only over several runs";
    // One row a minute of every run, each with its seed, under the same header for one run or several.
    std::ifstream in(csv);
    std::string header, line;
    std::getline(in, header);
    EXPECT_EQ(header.rfind("side,seed,minute,factory,money", 0), 0u) << header;
    // The key is the seed, the text between the first two commas: in ",4,1,..." the second comma
    // is at index 2, so one character is taken from index 1, "4".
    std::map<std::string, int> rowsBySeed;
    while (std::getline(in, line)) ++rowsBySeed[line.substr(1, line.find(',', 1) - 1)];
    if (std::string(runs) == "3")
      EXPECT_EQ(rowsBySeed, (std::map<std::string, int>{{"4", 20}, {"5", 20}, {"6", 20}}));
    else
      EXPECT_EQ(rowsBySeed, (std::map<std::string, int>{{"4", 20}}));
  }
}

namespace {
// The delta's verdict for every row of a comparison.
std::map<std::string, std::string> Verdicts(const engine::Json& compared) {
  return compared["delta"]["verdicts"].get<std::map<std::string, std::string>>();
}
}  // namespace

// Both sides play the same file with the same seeds, and equal seeds give equal runs, so any
// difference shown would come from the comparison itself.
TEST(Simulator, AConfigurationComparedWithItselfShowsNoRowOutsideItsSpread) {
  const auto doc = TempFile("pay-more.json", R"({"EconomySettings0_paymentMultiplier": "1.5"})");
  const auto r = Report("--minutes 25 --runs 3 --compare " + doc.string() + " " + doc.string());
  ASSERT_TRUE(r.is_object());
  for (const auto& [row, verdict] : Verdicts(r))
    EXPECT_TRUE(verdict == "same" || verdict == "-") << row << ": " << verdict;
  // Exactly zero, with no tolerance: each side reaches the factory at the same minute for each
  // seed.
  EXPECT_EQ(r["delta"]["unlockMinutes"]["factory2"]["median"], 0.0);
  EXPECT_EQ(r["a"]["seeds"], r["b"]["seeds"]);
}

TEST(Simulator, HalvingTheSecondWorkerPriceStepOpensFactoryTwoEarlier) {
  const auto half = TempFile("half-opvar2.json", R"({"EconomySettings0_opVar2": "3"})");
  // "-" and an empty document both stand for the authored values, and each has to give side A the
  // label "authored".
  for (const char* authored : {"-", "{}"}) {
    SCOPED_TRACE(authored);
    const auto r = Report(std::string("--minutes 25 --runs 3 --compare ") + authored + " " + half.string());
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(Verdicts(r)["factory 2 unlocked"], "faster");
    const auto& a = r["a"]["unlockMinutes"]["factory2"];
    const auto& b = r["b"]["unlockMinutes"]["factory2"];
    // Both medians have to be numbers before the subtraction below; a side that never reached the
    // factory would hold null.
    ASSERT_TRUE(a["median"].is_number() && b["median"].is_number()) << r["delta"];
    // Stronger than comparing medians: the slowest run of B still has to be earlier than the
    // fastest run of A.
    EXPECT_LT(b["max"].get<double>(), a["min"].get<double>()) << "every seed earlier";
    // The delta is B minus A, so an earlier unlock on side B gives a negative number.
    EXPECT_DOUBLE_EQ(r["delta"]["unlockMinutes"]["factory2"]["median"].get<double>(),
                     b["median"].get<double>() - a["median"].get<double>());
    EXPECT_EQ(r["a"]["label"], "authored");
  }
}

TEST(Simulator, AComparisonGivesBothReportsTheirDeltaATableAndAnOverlayChart) {
  const auto half = TempFile("half-opvar2.json", R"({"EconomySettings0_opVar2": "3"})");
  const std::string args = "--minutes 20 --runs 2 --compare - " + half.string();
  const auto r = Report(args);
  ASSERT_TRUE(r.is_object());
  // Each side is the report the same runs give alone, with its label.
  auto alone = Report("--minutes 20 --runs 2 --remote-config " + half.string());
  auto b = r["b"];
  // Only what must differ is removed: the wall-clock speed from both reports, and from b the label
  // that a report outside a comparison does not have.
  for (auto* j : {&alone, &b}) j->erase("speedup");
  b.erase("label");
  EXPECT_EQ(b.dump(), alone.dump());
  // Goes through the keys of side A, so a figure added to the report but forgotten in the delta
  // fails here by name.
  for (const auto& [key, value] : r["a"].items()) {
    EXPECT_TRUE(key == "label" || r["delta"].contains(key)) << "the delta has the report's key " << key;
  }

  const auto svg = TestDir() / "compare.svg";
  // Without --json the same comparison is played again and prints its table, and this time the
  // chart is written too.
  const std::string table = RunSim(args + " --svg " + svg.string());
  EXPECT_NE(table.find("Comparing A: authored"), std::string::npos) << table;
  EXPECT_NE(table.find("factory 2 unlocked"), std::string::npos) << table;
  EXPECT_NE(table.find("faster"), std::string::npos) << table;
  const std::string chart = ReadFile(svg);
  EXPECT_NE(chart.find(">A: factory 2</text>"), std::string::npos);
  EXPECT_NE(chart.find(">B: factory 2</text>"), std::string::npos);
  EXPECT_NE(chart.find("B: " + half.string()), std::string::npos) << "the legend names the sides";
}

TEST(Simulator, SeveralRunsReportMedianAndSpread) {
  const auto r = Report("--minutes 30 --runs 3 --seed 3");
  EXPECT_EQ(r["runs"].get<int>(), 3);
  // Seeds count up from the one given: 3 and three runs make 3, 4 and 5.
  EXPECT_EQ(r["seeds"], (engine::Json{3, 4, 5}));
  const auto& f2 = r["unlockMinutes"]["factory2"];
  // The order is checked only if the factory was reached, since a null cannot be converted to a
  // number. Whether it is reached at all is left to other tests.
  if (f2["median"].is_number()) {
    EXPECT_LE(f2["min"].get<double>(), f2["median"].get<double>());
    EXPECT_LE(f2["median"].get<double>(), f2["max"].get<double>());
  }
  // Every figure, not the first run's: each a median within its min..max over the three.
  for (const engine::Json* figure :
       {&r["spawned"], &r["boxes"], &r["purchases"]["worker"], &r["adRevenue"], &r["earned"]["workers"],
        &r["checkpoints"][2]["money"], &r["checkpoints"][2]["incomePerSecond"], &r["standMinutes"]["f1s2"]}) {
    // Checkpoint 2, counted from 0, is minute 10, after minutes 1 and 5. The pointers avoid
    // copying the figures and stay valid because r is not changed in the loop.
    ASSERT_TRUE(figure->is_object() && (*figure)["median"].is_number()) << *figure;
    EXPECT_LE((*figure)["min"].get<double>(), (*figure)["median"].get<double>());
    EXPECT_LE((*figure)["median"].get<double>(), (*figure)["max"].get<double>());
    EXPECT_EQ((*figure)["reached"], 3);
  }
}

// A content folder with a fifth factory and a seventh tier (tests/content/five-factories): the
// report has a row for each factory and tier, the curves a column and the chart a line for each
// factory, and greedy play reaches all of them; the game's own summary counts the seventh tier.
TEST(Simulator, ReportsAsManyFactoriesAndTiersAsTheContentHas) {
  const auto dir = TestDir();
  std::filesystem::create_directories(dir);
  const std::string content =
      "--content " +
      (std::filesystem::path(FACTORY_CONTENT_DIR) / ".." / "tests" / "content" / "five-factories").string();
  const std::string play = content + " --minutes 90 --bot greedy";
  const auto csv = dir / "five.csv", svg = dir / "five.svg";
  const auto r = Report(play + " --csv " + csv.string() + " --svg " + svg.string());

  std::vector<std::string> unlocked, tiers;
  for (const auto& [name, spread] : r["unlockMinutes"].items()) {
    unlocked.push_back(name);
    EXPECT_TRUE(spread["median"].is_number()) << name << " not reached in 90 minutes";
  }
  // The vectors compare order as well as names, so the report has to list factories and tiers in
  // this order. Factory 1 has no unlock row.
  EXPECT_EQ(unlocked, (std::vector<std::string>{"factory2", "factory3", "factory4", "factory5"}));
  for (const auto& [name, spread] : r["firstTierMinutes"].items()) tiers.push_back(name);
  EXPECT_EQ(tiers, (std::vector<std::string>{"Operator", "Machine", "Laser", "Hexa", "Press", "Termal", "Forge"}));
  EXPECT_TRUE(r["firstTierMinutes"]["Forge"]["median"].is_number()) << "no worker of the seventh tier";

  // The same play once more without --json, for the rows of the table.
  const std::string table = RunSim(play);
  EXPECT_NE(table.find("factory 5 unlocked"), std::string::npos) << table;
  EXPECT_NE(table.find("first Forge"), std::string::npos) << table;

  std::ifstream curves(csv);
  std::string header, row;
  std::getline(curves, header);
  std::getline(curves, row);
  // The text is taken to the end of the header, so a sixth income column would fail as surely as a
  // missing fifth.
  EXPECT_EQ(header.substr(header.find("factory1_income")),
            "factory1_income,factory2_income,factory3_income,factory4_income,factory5_income");
  // Equal numbers of commas mean that the row has a cell for each column of the header.
  EXPECT_EQ(std::count(row.begin(), row.end(), ','), std::count(header.begin(), header.end(), ',')) << row;
  std::ifstream chart(svg);
  const std::string drawn((std::istreambuf_iterator<char>(chart)), std::istreambuf_iterator<char>());
  EXPECT_NE(drawn.find(">factory 5</text>"), std::string::npos);

  // This is the game and not the simulator, run without a window for a few seconds on a data
  // folder of its own, so no earlier save can affect its summary.
  const testsupport::CommandOutput game =
      testsupport::RunCommand(testsupport::AppExe("factory") + " --headless --seconds 8 --data " +
                              (dir / "five-data").string() + " " + content + " 2>/dev/null");
  std::istringstream lines(game.text);
  std::string last;
  // The summary is the last line that is not empty; whatever the game prints before it is passed
  // over.
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) last = line;
  const auto summary = engine::Json::parse(last, nullptr, false);
  ASSERT_FALSE(summary.is_discarded()) << game.text;
  EXPECT_EQ(summary["workers"].size(), 7u) << "one count a tier of the content";
}
