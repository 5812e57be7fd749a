// A remote-config client test: runs of the client, each in a world of its own, on one shared
// store, with a wall clock the test sets.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/engine.h"
#include "platform/services/RemoteConfigClient.h"
#include "tests/support/ServiceRuns.h"

namespace remoteconfigclienttest {
using namespace std::chrono_literals;
using services::ConfigSettings;
using services::PendingTask;
using services::RemoteConfigClient;

constexpr int64_t kMinute = 60 * 1000;
const ConfigSettings kBootSettings{3000, 1800000};
const std::string kTwoValues = R"({"LevelSettings_vibrationOn":"false","LevelSettings_LevelOrder":"[\"A\",\"B\"]"})";

struct RemoteConfigClientTest : ::testing::Test {
  engine::Log::Capture log;
  std::shared_ptr<engine::PreferenceStore> disk = engine::MakeMemoryPreferenceStore();
  int64_t nowMs = 1'700'000'000'000;  // Tue, 14 Nov 2023 22:13:20 GMT
  std::unique_ptr<engine::World> world;
  std::unique_ptr<RemoteConfigClient> client;

  // Ends the previous run (client, then world) and starts a new one on the same store.
  void StartRun(const std::string& source, ConfigSettings settings = kBootSettings, const std::string& caFile = {}) {
    client.reset();
    world.reset();
    world = std::make_unique<engine::World>();
    world->SetPrefs(std::make_unique<testing_support::SharedPreferenceStore>(disk));
    client = std::make_unique<RemoteConfigClient>(
        source, [this] { return nowMs; }, caFile);
    client->SetConfigSettings(settings);
  }
  PendingTask<bool> Fetch(std::chrono::milliseconds limit = 5s) {
    auto task = client->FetchAndActivate();
    EXPECT_TRUE(testing_support::StepUntil(
        *world, [&] { return task.IsCompleted(); }, limit));
    world->Step(1.0 / 60);  // the frame's preference writes commit at its end
    return task;
  }
  std::vector<std::string> Keys(const std::string& prefix = "") { return client->KeysWithPrefix(prefix).value(); }
  std::string Value(const std::string& key) {
    const auto bytes = client->ValueBytes(key);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
  }
  std::string TempFile(const std::string& name, const std::string& text) {
    const auto path =
        std::filesystem::temp_directory_path() / ("remoteconfig-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary) << text;
    files.push_back(path);
    return path.string();
  }
  void TearDown() override {
    client.reset();
    world.reset();
    for (const auto& f : files) std::filesystem::remove(f);
  }
  std::vector<std::filesystem::path> files;
};

}  // namespace remoteconfigclienttest
