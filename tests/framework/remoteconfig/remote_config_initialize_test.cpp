// RemoteConfig::Initialize against the real client: it calls back within a few frames whether or
// not a server answers, fetched values reach the next run's loads before any fetch ends, and the
// defaults and attached groups.
#include <chrono>

#include "platform/services/RemoteConfigClient.h"
#include "tests/framework/remoteconfig/remote_config_fixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ServiceRuns.h"

using namespace remoteconfigtest;
using namespace std::chrono_literals;
using testing_support::LoopbackHttpServer;
using Velmora::GameOps::RemoteConfig;

namespace {
// Works with two worlds. Tests that call StartRun step run and use the real client; the others
// step the base fixture's world with its in-memory service.
struct InitializeTest : RemoteConfigFixture {
  RemoteConfig remoteConfig;  // the asset as authored: 3000 ms, 30 minutes
  // The one thing handed from run to run. Worlds and clients are rebuilt by StartRun, so a value
  // that turns up in a later run has come through this store.
  std::shared_ptr<engine::PreferenceStore> disk = engine::MakeMemoryPreferenceStore();
  // Empty until StartRun, which therefore has to come before InitializeAndCount.
  std::unique_ptr<engine::World> run;

  // A new run of the game on the same preference store, with the client reading source.
  void StartRun(const std::string& source) {
    // The old client goes before the world it worked in. This also ends the fixture's in-memory
    // service, so the service pointer must not be used after StartRun.
    services::RemoteConfigService::SetDefaultInstance(nullptr);
    run.reset();
    run = std::make_unique<engine::World>();
    run->SetPrefs(std::make_unique<testing_support::SharedPreferenceStore>(disk));
    services::InstallRemoteConfigClient(source);
    // The list of loaded groups belongs to the process and not to the world. Without this a Load
    // in the new run would be skipped as a repeat.
    RemoteConfig::ForgetLoadedGroups();
  }
  // Frames until onCompleted has run; the count of frames it took, or -1.
  int InitializeAndCount(int limit = 10) {
    bool done = false;
    remoteConfig.Initialize([&] { done = true; });
    // Checked before the first step, so 0 would mean that the callback ran inside Initialize
    // itself.
    for (int frames = 0; frames <= limit; ++frames) {
      if (done) return frames;
      run->Step(1.0 / 60);
    }
    return -1;
  }
  // Client first, then its world, then the base fixture: the same order in which StartRun ends a
  // run.
  void TearDown() override {
    services::RemoteConfigService::SetDefaultInstance(nullptr);
    run.reset();
    RemoteConfigFixture::TearDown();
  }
};
}  // namespace

TEST_F(InitializeTest, CallsBackWithinAFewFramesWhenNoServerCanBeReached) {
  // Nothing is expected to listen on port 1, so the connection fails instead of being answered.
  StartRun("http://127.0.0.1:1/remote-config.json");
  const int frames = InitializeAndCount();
  EXPECT_GE(frames, 1);  // continuations run on the main thread, never inside the call
  EXPECT_LE(frames, 3);
}

TEST_F(InitializeTest, CallsBackAsSoonAsTheFetchHasStartedNotWhenItEnds) {
  // The server takes the request and does not reply, so a callback that waited for the fetch would
  // be held until the 3 s timeout, about 180 frames.
  LoopbackHttpServer server(LoopbackHttpServer::Reply::Hang());
  StartRun(server.url());
  EXPECT_LE(InitializeAndCount(), 3);
  EXPECT_EQ(log.Count("Remote config fetch"), 0u);  // the fetch is still waiting for an answer
}

TEST_F(InitializeTest, AppliesTheClientSettingsOfTheAsset) {
  // Writes empty settings first, so the values read below can only have come from Initialize.
  service->SetConfigSettings({});
  remoteConfig.Initialize();
  Frames(3);
  EXPECT_EQ(service->settings().fetchTimeoutInMilliseconds, 3000u);
  // 30 minutes * 60 s * 1000 ms = 1800000.
  EXPECT_EQ(service->settings().minimumFetchIntervalInMilliseconds, 1800000u);
  // The test's own object carries the class defaults; this checks that the asset the game loads
  // agrees with them.
  const auto& authored = engine::Assets::Get<RemoteConfig>("RemoteConfig");
  EXPECT_EQ(authored.fetchTimeoutMs, 3000);
  EXPECT_EQ(authored.minimumFetchIntervalMs, 1800000);
}

// A plain TEST, so no fixture creates a world. With no frames to wait for, the callback runs
// inside the call, unlike the runs above, where it takes at least one frame.
TEST(InitializeWithoutWorld, CallsBackAtOnceWithOneLine) {
  engine::Log::Capture log;
  RemoteConfig remoteConfig;
  bool done = false;
  remoteConfig.Initialize([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(log.Count("Remote config could not be started"), 1u);
}

TEST_F(InitializeTest, FetchedValuesReachTheNextRunsLoadsBeforeAnyFetchEnds) {
  // Each value is a string that holds a JSON literal, so a text value needs its own quotes inside:
  // Level_label carries "remote" with them.
  LoopbackHttpServer server({200, R"({"Level_count":"7","Level_label":"\"remote\""})"});
  StartRun(server.url());
  remoteConfig.Initialize();
  ASSERT_TRUE(testing_support::StepUntil(
      *run, [&] { return log.Contains("fetched 2 values"); }, 5s));
  // The fetched values are preference writes, which commit with the frame. Ending the run without
  // this step could lose them.
  run->Step(1.0 / 60);

  // From here the server gives no answer, so the 7 and "remote" below must come from the store.
  server.SetReply(LoopbackHttpServer::Reply::Hang());
  StartRun(server.url());
  remoteConfig.Initialize();
  TestGroup g = Group("Level");
  // No frame has passed since Initialize, so kept values must be readable straight away.
  RemoteConfig::Load(g);
  EXPECT_EQ(g.count, 7);
  EXPECT_EQ(g.label, "remote");
  EXPECT_EQ(server.requests(), 1);  // the second run is within the minimum interval
}

// A kept bad value would fail every later run's load before a new fetch could replace it.
TEST_F(InitializeTest, ABadValueFromTheServerSparesOtherGroupsAndIsNoLongerKeptForTheNextRun) {
  LoopbackHttpServer server({200, R"({"Level_count":"seven","Level_label":"\"remote\"","Other_count":"8"})"});
  StartRun(server.url());
  remoteConfig.Initialize();
  ASSERT_TRUE(testing_support::StepUntil(
      *run, [&] { return log.Contains("fetched 3 values"); }, 5s));
  TestGroup level = Group("Level"), other = Group("Other");
  // Drops the fetch lines, so the count below covers just the two loads.
  log.Clear();
  RemoteConfig::Load(level);
  RemoteConfig::Load(other);
  // The good label is held back as well: one bad value refuses the whole group, while Other still
  // gets its 8.
  EXPECT_EQ(level.count, 3);
  EXPECT_EQ(level.label, "plain");
  EXPECT_EQ(other.count, 8);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0],
            "Remote values for Level were not applied (the value of Level_count is not a JSON literal); keeping its "
            "values and dropping Level_count from the kept remote values");
  run->Step(1.0 / 60);  // the frame's writes commit

  server.SetReply(LoopbackHttpServer::Reply::Hang());
  StartRun(server.url());
  log.Clear();
  TestGroup next = Group("Level");
  RemoteConfig::Load(next);
  // The text after the check is evaluated only when it fails, so calling front() on the empty list
  // is not reached in the passing case.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  EXPECT_EQ(next.count, 3);
  EXPECT_EQ(next.label, "remote") << "the good values of the group are still kept";
  // The time of the last fetch must survive the dropped value. Otherwise a server that keeps
  // sending a bad value would be asked again in each run.
  remoteConfig.Initialize();
  for (int i = 0; i < 3; ++i) run->Step(1.0 / 60);
  EXPECT_EQ(log.Count("Remote config fetch skipped"), 1u) << "forgetting a value does not make a fetch due";
  EXPECT_EQ(server.requests(), 1);
}

TEST_F(InitializeTest, SetDefaultsRegistersEveryAttachedGroupUnderPrefixedKeys) {
  TestGroup level = Group("Level"), other = Group("Other");
  // Changed before SetDefaults, so the 9 below shows that the fields' current values are
  // registered, not those of the class.
  other.count = 9;
  remoteConfig.variableGroups = {&level, &other};
  EXPECT_FALSE(remoteConfig.SetDefaults().IsFaulted());
  // One key for each of the six fields in TestGroup's table.
  EXPECT_EQ(service->KeysWithPrefix("Other")->size(), 6u);
  const auto count = service->ValueBytes("Other_count").value();
  EXPECT_EQ(std::string(count.begin(), count.end()), "9");
  const auto label = service->ValueBytes("Level_label").value();
  // Defaults are stored as JSON literals, like remote values: the number as 9, the text with its
  // quotes.
  EXPECT_EQ(std::string(label.begin(), label.end()), "\"plain\"");
  // A new group starts with count 3, so the 9 can only have come back through the service.
  TestGroup loaded = Group("Other");
  RemoteConfig::Load(loaded);
  EXPECT_EQ(loaded.count, 9);
}

namespace {
// One ordinary field and one marked NotRemote, whose value a remote key may not set.
struct KeyedGroup : Velmora::GameOps::VariableGroup {
  int count = 1;
  std::string _keySaved = "Saved_0";
  const engine::FieldTable& Fields() const override {
    static const engine::FieldTable table(
        {engine::Field("count", &KeyedGroup::count), engine::Field("_keySaved", &KeyedGroup::_keySaved).NotRemote()});
    return table;
  }
};
}  // namespace

// Registered, a field kept from remote values would be served back as a value and fail the load.
TEST_F(InitializeTest, SetDefaultsLeavesOutFieldsKeptFromRemoteValues) {
  KeyedGroup keyed;
  keyed.name = "Keyed";
  remoteConfig.variableGroups = {&keyed};
  EXPECT_FALSE(remoteConfig.SetDefaults().IsFaulted());
  EXPECT_EQ(*service->KeysWithPrefix("Keyed"), std::vector<std::string>{"Keyed_count"});
  RemoteConfig::Load(keyed);
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(InitializeTest, SetDefaultsFailsAndRegistersNothingWhenTwoGroupsShareAName) {
  // Equal names give equal keys for all fields, and neither group may win. The call fails as a
  // whole, and the one line names Level_at, the first key in alphabetical order, though the table
  // lists that field last.
  TestGroup a = Group("Level"), b = Group("Level");
  remoteConfig.variableGroups = {&a, &b};
  const auto task = remoteConfig.SetDefaults();
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_TRUE(service->KeysWithPrefix("")->empty());
  EXPECT_EQ(log.Count("the key Level_at appears twice"), 1u);
}

TEST_F(InitializeTest, AttachVariableGroupsFindsEveryGroupHeldInMemoryInOrder) {
  // Assets are process-wide. Clearing them here and at the end keeps other tests' groups out of
  // this list and this test's groups out of theirs.
  engine::Assets::Clear();
  auto put = [](std::unique_ptr<engine::SettingsAsset> a, const std::string& name) {
    a->name = name;
    engine::Assets::Put(std::move(a));
  };
  put(std::make_unique<TestGroup>(), "Level");
  // Another kind of asset between the two groups, which the search must pass over without
  // disturbing their order.
  put(std::make_unique<RemoteConfig>(), "RemoteConfig");
  put(std::make_unique<TestGroup>(), "Economy");
  // The list is replaced and not added to. A null that stayed would be dereferenced by the loop
  // below.
  remoteConfig.variableGroups = {nullptr};
  remoteConfig.AttachVariableGroups();
  std::vector<std::string> names;
  for (auto* g : remoteConfig.variableGroups) names.push_back(g->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Level", "Economy"}));
  engine::Assets::Clear();
}
