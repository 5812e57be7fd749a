// The built executables on data folders that are not what they should be: a folder the player may
// read but not write plays the saved floor without saving, and a folder that cannot be used at all
// ends the run with one clear line and rc 1, never an abort.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine.h"
#include "tests/support/ChildProcess.h"

namespace {
namespace fs = std::filesystem;
using testing_support::ChildRun;
using testing_support::Exec;
using testing_support::RunInChild;

std::string Exe(const std::string& name) { return std::string(FACTORY_BUILD_DIR) + "/app/" + name; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The summary line a headless run ends with; null when it printed none.
engine::Json Summary(const ChildRun& run) {
  const auto lines = Lines(run.out);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (!it->empty() && it->front() == '{') return engine::Json::parse(*it, nullptr, false);
  return {};
}

struct DataFolders : ::testing::Test {
  fs::path root = fs::temp_directory_path() / ("factory-data-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  static ChildRun Game(const std::vector<std::string>& args, const std::vector<fs::path>& readOnly = {},
                       const std::vector<std::string>& env = {}) {
    return RunInChild([&] { return Exec(Exe("factory"), args, env); }, readOnly);
  }
  // What the first frame of a start shows, on the folder as it is.
  static ChildRun FirstFrame(const fs::path& data, const std::vector<fs::path>& readOnly = {}) {
    return Game({"--headless", "--scene", "MainScene", "--seconds", "0.017", "--data", data.string()}, readOnly);
  }
  static std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    return files;
  }
};

// ---- a folder that can be read but not written ------------------------------------------------

struct PlayedSave {
  const char* name;
  void (*play)(const fs::path& data);  // leaves a save of some play in data
};

void PrintTo(const PlayedSave& save, std::ostream* out) { *out << save.name; }

void PlayAndClose(const fs::path& data) {
  const ChildRun run = DataFolders::Game(
      {"--headless", "--autoplay", "--scene", "MainScene", "--seconds", "120", "--data", data.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
}

// Killed in the middle of play, the game leaves its last commits in the journal beside the save.
void PlayAndKill(const fs::path& data) {
  fs::create_directories(data);
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    _exit(Exec(Exe("factory"),
               {"--headless", "--autoplay", "--scene", "MainScene", "--seconds", "100000", "--data", data.string()}));
  }
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended before it was killed";
  ASSERT_TRUE(fs::exists(data / "prefs.db-wal"));
}

const PlayedSave kSaves[] = {{"ClosedCleanly", PlayAndClose}, {"KilledWhilePlaying", PlayAndKill}};

class ReadOnlyDataFolder : public DataFolders, public ::testing::WithParamInterface<PlayedSave> {};

TEST_P(ReadOnlyDataFolder, PlaysTheSavedFloorSaysOnceThatProgressIsNotSavedAndChangesNoFile) {
  const fs::path data = root / "save";
  GetParam().play(data);
  // What a player who may write gets back, on a copy of the folder.
  const fs::path copy = root / "copy";
  fs::copy(data, copy);
  const engine::Json saved = Summary(FirstFrame(copy));
  ASSERT_TRUE(saved.is_object());
  // A stand built, or a later factory reached (whose floor starts again from its first stand):
  // how far the play got in its time depends on the build and on the machine's load.
  ASSERT_TRUE(saved["stands"].get<int>() >= 2 || saved["factory"].get<int>() >= 2)
      << "the play built something to get back: " << saved;
  EXPECT_EQ(saved["saved"], true);
  const auto before = Files(data);

  const ChildRun run = FirstFrame(data, {data});
  if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const engine::Json shown = Summary(run);
  ASSERT_TRUE(shown.is_object()) << run.out << run.err;
  for (const char* key : {"factory", "money", "stands", "workers", "prices"})
    EXPECT_EQ(shown[key], saved[key]) << key << ": the read-only run shows the saved floor";
  EXPECT_EQ(shown["saved"], false);

  int notSaving = 0;
  for (const std::string& line : Lines(run.err))
    if (line.find("progress is not being saved") != std::string::npos) {
      ++notSaving;
      EXPECT_NE(line.find((data / "prefs.db").string() + " cannot be written"), std::string::npos) << line;
    }
  EXPECT_EQ(notSaving, 1) << run.err;
  EXPECT_EQ(Files(data), before) << "nothing in the folder was created, changed or moved";
}

INSTANTIATE_TEST_SUITE_P(Saves, ReadOnlyDataFolder, ::testing::ValuesIn(kSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a folder that cannot be used at all ----------------------------------------------------

struct UnusableFolder {
  const char* name;
  const char* program;
  // The arguments, the environment changes and the folders to run without write access to, for a
  // test folder root; the folder the line must name.
  std::vector<std::string> (*args)(const fs::path& root);
  std::vector<std::string> (*env)(const fs::path& root);
  bool withoutWriteAccessToHome;
  fs::path (*folder)(const fs::path& root);
};

void PrintTo(const UnusableFolder& row, std::ostream* out) { *out << row.name; }

std::vector<std::string> NoEnv(const fs::path&) { return {}; }
fs::path AFile(const fs::path& root) { return root / "a-file"; }
fs::path UnderAFile(const fs::path& root) { return root / "a-file" / "save"; }
fs::path DefaultUnderHome(const fs::path& root) { return root / "home" / ".local" / "share" / "factory"; }

const UnusableFolder kUnusable[] = {
    {"AFileInItsPlace", "factory",
     [](const fs::path& r) {
       return std::vector<std::string>{"--headless", "--seconds", "1", "--data", AFile(r)};
     },
     NoEnv, false, AFile},
    {"AFolderThatCannotBeCreated", "factory",
     [](const fs::path& r) {
       return std::vector<std::string>{"--headless", "--seconds", "1", "--data", UnderAFile(r)};
     },
     NoEnv, false, UnderAFile},
    {"AnUnwritableHomeWithoutData", "factory",
     [](const fs::path&) {
       return std::vector<std::string>{"--headless", "--seconds", "1"};
     },
     [](const fs::path& r) {
       return std::vector<std::string>{"HOME=" + (r / "home").string(), "XDG_DATA_HOME"};
     },
     true, DefaultUnderHome},
    {"TheSimulatorWithAFileInItsPlace", "factory-sim",
     [](const fs::path& r) {
       return std::vector<std::string>{"--minutes", "1", "--data", AFile(r)};
     },
     NoEnv, false, AFile},
};

class UnusableDataFolder : public DataFolders, public ::testing::WithParamInterface<UnusableFolder> {};

TEST_P(UnusableDataFolder, EndsTheRunWithOneClearLineAndRc1) {
  const UnusableFolder& row = GetParam();
  std::ofstream(AFile(root)) << "not a folder";
  fs::create_directories(root / "home");
  const auto args = row.args(root);
  const auto env = row.env(root);
  const ChildRun run =
      RunInChild([&] { return Exec(Exe(row.program), args, env); },
                 row.withoutWriteAccessToHome ? std::vector<fs::path>{root / "home"} : std::vector<fs::path>{});
  if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;

  EXPECT_EQ(run.exitCode, 1) << run.err;
  const auto lines = Lines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_EQ(
      lines[0].rfind(std::string(row.program) + ": data folder " + row.folder(root).string() + " cannot be used: ", 0),
      0u)
      << lines[0];
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_TRUE(fs::is_regular_file(AFile(root))) << "the file in the way is left alone";
}

INSTANTIATE_TEST_SUITE_P(Folders, UnusableDataFolder, ::testing::ValuesIn(kUnusable),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
