// Tuning from the command line end to end: values given with --set play as the same values served
// as remote config do, --export-config writes what differs from the content (and nothing for the
// content itself), the panel's forecast plays a copy of the save and reads the simulator's report,
// and a value tuned while a factory runs reaches its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>
#include <string>

#include "app/Options.h"
#include "app/TuningTools.h"
#include "app/TuningOptions.h"
#include "game/factory/EconomyManager.h"
#include "game/factory/FactoryManager.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "platform/engine/Tuning.h"
#include "tests/game/MainSceneFixture.h"
#include "platform/engine/SettingsAsset.h"
#include "tests/support/CommandRun.h"

namespace {
namespace fs = std::filesystem;
using engine::Json;

// Gives each test a folder of its own. gtest builds a new fixture for every test, so the random
// name is drawn anew each time, and TearDown removes the folder even after a fatal assertion in
// the test body.
struct TuningRuns : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("tuning-" + std::to_string(std::random_device{}()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // A file that is missing reads as an empty string. Parsed without exceptions that becomes a
  // discarded value, so the comparison with the expected document fails instead of throwing.
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The simulator's JSON report without the one figure that depends on the machine's speed.
  static Json Report(const std::string& args) {
    const auto out = testsupport::RunCommand(testsupport::AppExe("factory-sim") + " --json " + args + " 2>/dev/null");
    EXPECT_EQ(out.status, 0) << args;
    Json report = Json::parse(out.text, nullptr, false);
    // Erasing by key throws on anything but an object, so output that could not be parsed is
    // returned as it is and fails in the caller's comparison.
    if (report.is_object()) report.erase("speedup");
    return report;
  }
};

// The served and the plain run below repeat the 20 minutes by hand; change the length here and
// theirs must change too, or the reports differ for that reason alone.
constexpr const char* kSets = " --minutes 20 --set EconomySettings0_opVar2=40 --set EconomySettings0_paymentMultiplier=2";

TEST_F(TuningRuns, AnExportedDocumentServedAsRemoteConfigPlaysAsTheSetValuesDid) {
  // One run does both: it plays the set values and writes them out, so the report and the document
  // come from the same tuning.
  const Json tuned = Report(std::string(kSets) + " --export-config " + Path("tuned.json"));
  const Json doc = Json::parse(Read(Path("tuned.json")), nullptr, false);
  // The document holds text in the export's own form: the multiplier set as 2 comes back as "2.0",
  // while opVar2 stays "40".
  EXPECT_EQ(doc, (Json{{"EconomySettings0_opVar2", "40"}, {"EconomySettings0_paymentMultiplier", "2.0"}}));
  const Json served = Report("--minutes 20 --remote-config " + Path("tuned.json"));
  EXPECT_EQ(served, tuned);
  EXPECT_NE(Report("--minutes 20"), tuned) << "the values changed nothing, so the test shows nothing";
}

TEST_F(TuningRuns, TheGameExportsItsSetValuesAndTheContentAloneExportsAnEmptyDocument) {
  // Both runs share this data folder. The empty second export therefore also shows that values
  // given with --set do not carry over to the next run on the same data.
  const std::string game = testsupport::AppExe("factory") + " --headless --seconds 5 --data " + Path("data");
  auto run = testsupport::RunCommand(game + " --set LevelSettings_vibrationOn=False --set EconomySettings2_upVar1=33" +
                                     " --export-config " + Path("game.json") + " >/dev/null 2>&1");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Json::parse(Read(Path("game.json")), nullptr, false),
            (Json{{"LevelSettings_vibrationOn", "false"}, {"EconomySettings2_upVar1", "33"}}));
  run = testsupport::RunCommand(game + " --export-config " + Path("plain.json") + " >/dev/null 2>&1");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Json::parse(Read(Path("plain.json")), nullptr, false), Json::object());
  EXPECT_FALSE(fs::exists(Path("plain.json.part"))) << "a partial file is left";
}

TEST(Forecast, ListsTheFactoriesAndTiersReachedAfterTheStartFromEitherReportForm) {
  struct Case {
    const char* report;
    const char* expected;
  } cases[] = {
      {R"({"unlockMinutes":{"factory2":12.25,"factory3":null},"firstTierMinutes":{"Operator":0,"Laser":30}})",
       "Forecast (60 game minutes from now):\nfactory 2 at minute 12.2\nfirst Laser at minute 30.0\n"},
      {R"({"unlockMinutes":{"factory2":{"median":7,"min":6,"max":9,"reached":3}},"firstTierMinutes":{}})",
       "Forecast (60 game minutes from now):\nfactory 2 at minute 7.0\n"},
      {R"({"unlockMinutes":{"factory2":{"median":null,"reached":0}},"firstTierMinutes":{"Operator":0}})",
       "Forecast: no new factory or tier within 60 game minutes"},
      {"factory-sim: stopped", "Forecast failed: factory-sim gave no report"},
  };
  // A time may be a plain number or an object with a median. Null times are left out, and so is a
  // tier at minute 0, which was there from the start. One decimal is printed: 12.25 gives 12.2,
  // because the value is an exact tie and goes to the even digit.
  for (const Case& c : cases) EXPECT_EQ(ForecastFromReport(c.report), c.expected) << c.report;
}

}  // namespace

#ifdef FACTORY_DESKTOP_BACKEND
TEST_F(TuningRuns, AForecastPlaysACopyOfTheSaveInTheBackgroundAndLeavesTheSaveAsItWas) {
  Options options;
  options.dataDir = Path("data");
  // Ten minutes of play: a fresh game reaches factory 2 after about 18 minutes, this save sooner.
  const auto made = testsupport::RunCommand(testsupport::AppExe("factory") + " --headless --autoplay --seconds 600 --data " +
                                            options.dataDir + " >/dev/null 2>&1");
  ASSERT_EQ(made.status, 0);
  // Taken before the store opens the file, so the comparison at the end covers opening and closing
  // it as well as the forecast.
  const std::string save = Read(options.dataDir + "/prefs.db");
  auto store = engine::SqlitePreferenceStore::Open(options.dataDir + "/prefs.db");
  GameTuningActions actions(options, *store, testsupport::AppExe("factory-sim"));
  actions.StartForecast();
  EXPECT_TRUE(actions.ForecastRunning()) << actions.ForecastText();
  // A bound for a stuck child, not a speed check: the simulator plays an hour in a few seconds.
  for (int i = 0; i < 6000 && actions.ForecastRunning(); ++i) usleep(10000);
  ASSERT_FALSE(actions.ForecastRunning());
  const std::string text = actions.ForecastText();
  const std::string head = "Forecast (60 game minutes from now):\nfactory 2 at minute ";
  ASSERT_EQ(text.rfind(head, 0), 0u) << text;
  // stod reads the number after the heading and stops at the first character that does not belong
  // to it. A fresh game needs about 18 minutes and this save has 10 behind it, so about 8 remain;
  // the limit of 12 lies between a forecast from the save and one from a fresh game.
  EXPECT_LT(std::stod(text.substr(head.size())), 12) << "the forecast did not play on from the save: " << text;
  // Closed before the file is read again, so whatever closing the store writes is part of the
  // comparison too.
  store.reset();
  EXPECT_EQ(Read(options.dataDir + "/prefs.db"), save) << "the forecast played on the save itself";
}

TEST_F(TuningRuns, AForecastWithoutASaveFileSaysWhyAndStartsNothing) {
  Options options;
  auto store = engine::MakeMemoryPreferenceStore();
  GameTuningActions actions(options, *store, testsupport::AppExe("factory-sim"));
  // No child process is involved, so the reason is there as soon as the call returns and the test
  // does not need to wait.
  actions.StartForecast();
  EXPECT_FALSE(actions.ForecastRunning());
  EXPECT_EQ(actions.ForecastText(), "Forecast failed: the save cannot be copied (the save is kept in memory only)");
}

// Adds nothing to the scene fixture; TEST_F takes the suite name from the class, so these tests
// get a name of their own.
struct LiveTuning : gametest::MainSceneFixture {};

TEST_F(LiveTuning, AnEconomyValueTunedWhileTheFactoryRunsReachesItsLineAndItsResetTakesItBack) {
  StartTuning({});  // as a run starts: the groups are known before the scene loads them
  Boot();
  Seconds(1);
  Options options;
  GameTuningActions actions(options, world->prefs());
  auto& model = engine::Tuning::Instance();
  engine::SettingsAsset& group = *model.Group("EconomySettings0");
  std::string why;
  ASSERT_TRUE(model.Set("EconomySettings0_paymentMultiplier", "3", why)) << why;
  EXPECT_EQ(factory().economy->paymentMultiplier, 1) << "the line works from its copy until it is told";
  // Set changes the group, and this call carries it to the running line. The order matters: the
  // check before it still finds 1, the one after it 3.
  actions.Changed(group);
  EXPECT_EQ(factory().economy->paymentMultiplier, 3);
  ASSERT_TRUE(model.Set("EconomySettings1_paymentMultiplier", "5", why)) << why;
  // The open line plays on the values of EconomySettings0, so news of another group must leave its
  // multiplier at 3 and not make it 5.
  actions.Changed(*model.Group("EconomySettings1"));
  EXPECT_EQ(factory().economy->paymentMultiplier, 3) << "another factory's group reached this line";
  // A reset works like Set: the line keeps 3 until Changed is called, and then returns to the 1 it
  // started with.
  model.Reset("EconomySettings0_paymentMultiplier");
  actions.Changed(group);
  EXPECT_EQ(factory().economy->paymentMultiplier, 1);
}
#endif
