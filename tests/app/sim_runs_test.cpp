// A sweep cut into shards, each writing its runs with --emit-runs, and the shards merged again:
// the built factory-sim as a designer runs it on several machines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/engine/NumberText.h"
#include "platform/engine/SettingsAsset.h"
#include "tests/support/CommandRun.h"

namespace {
namespace fs = std::filesystem;
using engine::Json;
using Output = testsupport::CommandOutput;

// Twenty minutes take greedy play past factory 2 and leave factory 3 out of reach.
const std::string kSweep = "--minutes 20 --runs 4 --jobs 2";

// Only stdout comes back, so the text can be parsed as JSON or compared byte for byte with another
// report without messages mixed in.
Output Sim(const std::string& args) {
  return testsupport::RunCommand(testsupport::AppExe("factory-sim") + " " + args + " 2>/dev/null");
}
// What it printed on stderr, and its exit status.
Output SimErr(const std::string& args) {
  // The order of the redirections matters: stderr is first pointed at the pipe that stdout still
  // holds, and only then does stdout go to /dev/null. The other way round both would be lost.
  return testsupport::RunCommand(testsupport::AppExe("factory-sim") + " " + args + " 2>&1 >/dev/null");
}

// Binary mode keeps the bytes as written for the byte-for-byte comparisons. A file that cannot be
// opened reads as an empty string.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One JSON document a line. A newline at the end adds no element, but an empty or malformed line
// makes parse throw, which fails the calling test.
std::vector<Json> Lines(const fs::path& file) {
  std::vector<Json> lines;
  std::istringstream in(Read(file));
  for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
  return lines;
}

// The report without the one figure that depends on the wall clock of the machine that played.
std::string WithoutSpeed(const std::string& report) {
  // Takes either form of the report: parsing without exceptions tells JSON, which loses its key,
  // from the table, where the speed is masked in the text.
  if (const Json j = Json::parse(report, nullptr, false); !j.is_discarded()) {
    Json copy = j;
    copy.erase("speedup");
    return copy.dump();
  }
  // For example "simulated at 812x" becomes "simulated at Nx"; text without such a phrase comes
  // back unchanged.
  return std::regex_replace(report, std::regex("simulated at [0-9]+x"), "simulated at Nx");
}

// The sweeps are slow, so their outputs and files are static and shared. Tests only read them, and
// write what they need under other names in the same folder, so they can run in any order.
class SimRunsTest : public ::testing::Test {
 protected:
  // One sweep and its two shards, played once for every test of this file.
  static void SetUpTestSuite() {
    dir = fs::temp_directory_path() / ("sim-runs-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // This play leaves whole.jsonl, whole.csv and whole.svg, and its stdout is the table that the
    // merges are compared with.
    whole =
        Sim(kSweep + " --emit-runs " + At("whole.jsonl") + " --csv " + At("whole.csv") + " --svg " + At("whole.svg"));
    // A second play of the same seeds, because --json prints JSON in place of the table. Its
    // wall-clock speed differs from that of the first play.
    wholeJson = Sim(kSweep + " --json");
    // Shards count from 0: 0/2 plays seeds 1 and 2 into s0.jsonl, 1/2 plays seeds 3 and 4 into
    // s1.jsonl. Their exit statuses are kept and checked in the first test.
    for (int i = 0; i < 2; ++i)
      shards[i] =
          Sim(kSweep + " --shard " + std::to_string(i) + "/2 --emit-runs " + At("s" + std::to_string(i) + ".jsonl"));
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  static std::string At(const std::string& name) { return (dir / name).string(); }
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // path is handed to a command. A name used twice is overwritten.
  static std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return At(name);
  }

  static fs::path dir;
  static Output whole, wholeJson, shards[2];
};
fs::path SimRunsTest::dir;
Output SimRunsTest::whole, SimRunsTest::wholeJson, SimRunsTest::shards[2];

// The statuses are asserted first, since comparing the outputs of failed commands would prove
// nothing.
TEST_F(SimRunsTest, TheMergeOfTheShardsIsTheReportOfTheWholeSweepByteForByte) {
  ASSERT_EQ(whole.status, 0);
  ASSERT_EQ(wholeJson.status, 0);
  ASSERT_EQ(shards[0].status, 0);
  ASSERT_EQ(shards[1].status, 0);
  EXPECT_NE(whole.text.find("4 run(s)"), std::string::npos) << whole.text;
  EXPECT_NE(shards[0].text.find("2 run(s)"), std::string::npos) << "a shard reports its own slice\n" << shards[0].text;
  // The shards are named in both orders: the merge has to order the runs itself, or the second
  // round would list seeds 3 and 4 before 1 and 2 in the CSV.
  const std::string shardFiles[] = {At("s0.jsonl") + " " + At("s1.jsonl"), At("s1.jsonl") + " " + At("s0.jsonl")};
  for (const std::string& files : shardFiles) {
    SCOPED_TRACE(files);
    const Output table = Sim("--merge " + files + " --csv " + At("merged.csv") + " --svg " + At("merged.svg"));
    ASSERT_EQ(table.status, 0);
    EXPECT_EQ(WithoutSpeed(table.text), WithoutSpeed(whole.text));
    EXPECT_EQ(Read(dir / "merged.csv"), Read(dir / "whole.csv"));
    EXPECT_EQ(Read(dir / "merged.svg"), Read(dir / "whole.svg"));
    const Output json = Sim("--merge " + files + " --json");
    ASSERT_EQ(json.status, 0);
    EXPECT_EQ(WithoutSpeed(json.text), WithoutSpeed(wholeJson.text));
  }
  // The shards played on their own clocks; the runs of one command give back its report whole,
  // its speed too, which comes from the times the runs took where they were played.
  EXPECT_EQ(Sim("--merge " + At("whole.jsonl")).text, whole.text);
  // Seeds are numbered from 1 when no --seed is given, so four runs are seeds 1 to 4.
  const Output reports = Sim("--merge " + At("whole.jsonl") + " --json");
  EXPECT_EQ(Json::parse(reports.text)["seeds"], Json::parse("[1,2,3,4]"));
  EXPECT_EQ(SimErr("--merge " + shardFiles[0]).text, "") << "nothing to say about a whole sweep";
}

TEST_F(SimRunsTest, EachLineSaysHowItsRunWasPlayedAndWhatItReached) {
  const std::vector<Json> lines = Lines(dir / "s1.jsonl");
  ASSERT_EQ(lines.size(), 2u) << "seeds 3 and 4, the second half of the sweep";
  const Json& line = lines.front();
  EXPECT_EQ(line["seed"], 3);
  EXPECT_EQ(line["version"], FACTORY_VERSION);
  EXPECT_EQ(line["bot"], "greedy");
  EXPECT_EQ(line["minutes"], 20);
  // Without options each part of the settings is still written, with null or an empty object for
  // what was not given. A merge compares these parts, so a line has to hold them all.
  EXPECT_EQ(line["settings"], Json::parse(R"({"source":"authored","sha256":null,"set":{},"ads":null,"data":null})"));
  const Json& milestones = line["milestones"];
  EXPECT_TRUE(milestones["factory 2 unlocked"]["minutes"].is_number());
  EXPECT_EQ(milestones["factory 2 unlocked"]["reached"], true);
  EXPECT_TRUE(milestones["factory 3 unlocked"]["minutes"].is_null()) << "a milestone not reached is there, as null";
  EXPECT_EQ(milestones["factory 3 unlocked"]["reached"], false);
  EXPECT_EQ(milestones["first Termal"]["reached"], false);
  EXPECT_TRUE(milestones.contains("stand f1s2"));
  EXPECT_TRUE(milestones["longest wait, first hour"]["minutes"].is_number());
  const Json& checkpoints = line["checkpoints"];
  ASSERT_EQ(checkpoints.size(), 5u) << "minutes 1, 5, 10, 15 and 20";
  EXPECT_EQ(checkpoints.back()["minute"], 20);
  EXPECT_EQ(checkpoints.back()["factory"], 2);
  for (const char* key : {"money", "incomePerSecond"}) EXPECT_TRUE(checkpoints.back()[key].is_number()) << key;
  // Written as the CSV writes numbers: in full and as short as reads back, 20 and not 20.0.
  std::istringstream file(Read(dir / "s1.jsonl"));
  std::string text;
  std::getline(file, text);
  const double unlock = milestones["factory 2 unlocked"]["minutes"].get<double>();
  // The comma after the number pins its whole text: a longer spelling that merely begins with the
  // same digits would not match.
  EXPECT_NE(text.find("\"minutes\":" + engine::ShortestText(unlock) + ","), std::string::npos) << text.substr(0, 600);
  // The raw text is searched because a parsed 20 and 20.0 compare equal; here "minutes":20.0 would
  // fail.
  EXPECT_NE(text.find(R"("bot":"greedy","minutes":20,)"), std::string::npos) << text.substr(0, 200);
}

TEST_F(SimRunsTest, TheRemoteValuesAndSetValuesOfARunAreInItsLine) {
  // One document is written under two names, so a and b below differ in source but not in content.
  const std::string doc = R"({"EconomySettings0_opVar2": "3"})";
  const std::string here = Write("cheap.json", doc), there = Write("cheap-copy.json", doc);
  const std::string other = Write("dear.json", R"({"EconomySettings0_opVar2": "9"})");
  const std::string set = " --set EconomySettings1_opVar2=40 --set LevelSettings_vibrationOn=True";
  // Plays one shard with the given remote file and returns the settings of its first line. With no
  // lines it returns an empty object, so the checks below fail instead of front() being called on
  // an empty vector.
  auto played = [&](const std::string& file, int shard, const std::string& out) {
    const std::string args = " --shard " + std::to_string(shard) + "/2 --remote-config " + file + set;
    EXPECT_EQ(Sim(kSweep + args + " --emit-runs " + At(out)).status, 0);
    const std::vector<Json> lines = Lines(dir / out);
    return lines.empty() ? Json::object() : lines.front()["settings"];
  };
  // a is the first shard, b and c are both the second. Either pair covers seeds 1 to 4, so only
  // the remote values can decide whether it merges.
  Json a = played(here, 0, "a.jsonl"), b = played(there, 1, "b.jsonl"), c = played(other, 1, "c.jsonl");
  EXPECT_EQ(a["source"], here);
  EXPECT_EQ(b["source"], there);
  ASSERT_TRUE(a["sha256"].is_string());
  EXPECT_EQ(a["sha256"].get<std::string>().size(), 64u);
  EXPECT_EQ(a["sha256"], b["sha256"]) << "the same values from two places";
  EXPECT_NE(a["sha256"], c["sha256"]);
  // Values are recorded as text, 40 as "40", and the boolean given as True is written "true".
  EXPECT_EQ(a["set"], Json::parse(R"({"EconomySettings1_opVar2":"40","LevelSettings_vibrationOn":"true"})"));
  // The same document served from two places merges; another document does not.
  const Output merged = Sim("--merge " + At("a.jsonl") + " " + At("b.jsonl") + " --json");
  EXPECT_EQ(merged.status, 0);
  EXPECT_EQ(Json::parse(merged.text)["runs"], 4);
  const Output refused = SimErr("--merge " + At("a.jsonl") + " " + At("c.jsonl"));
  EXPECT_EQ(refused.status, 2);
  // The message shows the first 12 of the hash's 64 characters, taken from the file that
  // disagrees.
  EXPECT_NE(refused.text.find("was played with the remote values " + c["sha256"].get<std::string>().substr(0, 12)),
            std::string::npos)
      << refused.text;
}

// The second shard's lines, each changed by edit.
std::string Edited(const fs::path& file, const std::function<void(Json&)>& edit) {
  // Each line is copied, edited and written back as one line of JSON, so the result has the shape
  // --emit-runs gives except for what edit changed.
  std::string text;
  for (Json line : Lines(file)) {
    edit(line);
    text += line.dump() + "\n";
  }
  return text;
}

TEST_F(SimRunsTest, AMergeOfRunsThatMakeNoOneReportIsRefusedWithTheReason) {
  const std::string s0 = At("s0.jsonl"), s1 = At("s1.jsonl");
  // The first line of the first file is the reference. A refusal names the line that differs, then
  // this one with its own value, so each reason below is built around it.
  const std::string where = s0 + " line 1 (seed 1) with ";
  // The first shard with the second changed, each case in a file of its own: name.jsonl.
  auto with = [&](const std::string& name, const std::function<void(Json&)>& edit) {
    return s0 + " " + Write(name + ".jsonl", Edited(s1, edit));
  };
  auto first = [&](const std::string& name) { return At(name + ".jsonl line 1"); };
  // with() writes its file while this array is being built, so every file exists before the loop
  // starts. reason is a part of the expected message, not all of it.
  const struct {
    std::string what, files, reason;
  } cases[] = {
      {"another bot", with("bot", [](Json& l) { l["bot"] = "tapper"; }),
       first("bot") + " (seed 3) was played with the tapper bot, " + where +
           "the greedy bot; one report needs runs played alike"},
      {"another play time", with("minutes", [](Json& l) { l["minutes"] = 30, l["run"]["minutes"] = 30; }),
       "played with 30 minutes of play, " + where + "20 minutes of play"},
      {"another version", with("version", [](Json& l) { l["version"] = "0.9.0"; }),
       "played with version 0.9.0, " + where + "version " FACTORY_VERSION},
      {"remote values",
       with("remote",
            [](Json& l) { l["settings"]["sha256"] = std::string(64, 'a'), l["settings"]["source"] = "x.json"; }),
       "played with the remote values aaaaaaaaaaaa (x.json), " + where + "the authored settings"},
      {"--set values",
       with("set",
            [](Json& l) {
              // A list of key and value pairs becomes a JSON object, here
              // {"EconomySettings0_opVar2":"3"}, the shape a real --set leaves in a line.
              l["settings"]["set"] = {{"EconomySettings0_opVar2", "3"}};
            }),
       "played with --set EconomySettings0_opVar2=3, " + where + "no --set"},
      {"another ad network",
       with("ads",
            [](Json& l) {
              l["settings"]["ads"] = {{"file", "ads.json"}, {"sha256", std::string(64, 'b')}};
            }),
       "played with --ads ads.json (bbbbbbbbbbbb), " + where + "the content's ad network"},
      {"a data folder", with("data", [](Json& l) { l["settings"]["data"] = "/saves/one"; }),
       "played with the save in /saves/one, " + where + "a new save for each run"},
      {"a seed twice", with("twice", [](Json& l) { l["seed"] = l["run"]["seed"] = 2; }),
       "seed 2 is in " + s0 + " line 2 and again in " + first("twice") + "; a merge takes each seed once"},
      {"a file twice", s0 + " " + s0, s0 + " is named twice"},
      {"a line whose seed is not its run's", with("seed", [](Json& l) { l["seed"] = 9; }),
       first("seed") + " is not a run as --emit-runs writes it (its seed or minutes are not its run's)"},
      {"a line without its run", with("norun", [](Json& l) { l.erase("run"); }),
       first("norun") + " is not a run as --emit-runs writes it (key 'run' not found)"},
      {"a line without its settings", with("nosettings", [](Json& l) { l.erase("settings"); }),
       "(key 'settings' not found)"},
      {"a line of the wrong shape", s0 + " " + Write("array.jsonl", "[1, 2]\n"), "array.jsonl line 1 is not a run"},
      {"a line that is not JSON", s0 + " " + Write("cut.jsonl", Read(s1).substr(0, 300)),
       "cut.jsonl line 1 is not JSON"},
      {"an empty file", s0 + " " + Write("empty.jsonl", "\n"), "empty.jsonl holds no runs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case runs twice, since Sim drops stderr and SimErr drops stdout: the first run shows
    // that no report is printed, the second gives the reason.
    const Output out = Sim("--merge " + c.files);
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.text, "") << "no report";
    const std::string err = SimErr("--merge " + c.files).text;
    EXPECT_EQ(err.rfind("factory-sim: --merge: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    // The first newline has to be the last character. An empty text would pass here, as npos
    // equals 0 - 1, but the prefix check above has already failed it.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line:\n" << err;
  }
}

TEST_F(SimRunsTest, AMergeWithSeedsLeftOutSaysSoAndReportsTheRunsItHas) {
  // Everything after the first newline of s1.jsonl: seed 3 is dropped and seed 4 stays.
  const std::string last = Write("seed4.jsonl", Read(dir / "s1.jsonl").substr(Read(dir / "s1.jsonl").find('\n') + 1));
  const std::string files = At("s0.jsonl") + " " + last;
  const Output out = Sim("--merge " + files + " --json");
  ASSERT_EQ(out.status, 0);
  EXPECT_EQ(Json::parse(out.text)["seeds"], Json::parse("[1,2,4]"));
  // A gap is a note and not a refusal: the status is 0 and the note goes to stderr, which leaves
  // the JSON on stdout readable.
  EXPECT_NE(SimErr("--merge " + files).text.find("no run of seed 3 in the files"), std::string::npos);
}
}  // namespace
