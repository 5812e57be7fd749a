// A save folder the player may read but not write (run by a child process as a user without write
// access): the store shows the saved values, whatever state a crash left the journal in, says so
// in one log line, keeps the run's own values in memory, and leaves every file as it found it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "platform/engine.h"
#include "tests/platform/engine/prefs_fixture.h"
#include "tests/support/ChildProcess.h"

namespace {
namespace fs = prefstest::fs;

struct ReadOnlySave : prefstest::PrefsFolder {
  // A save closed the ordinary way: every commit is in the main file.
  void Save(double money) {
    auto store = Open();
    store->SetFloat("MainMoney", money);
    store->SetString("Name", "floor");
    ASSERT_TRUE(store->CommitFrame());
  }
  // A process that commits and dies without closing the store, as a crash does: the commit
  // stays in the journal beside the file, with the journal's index.
  void CommitAndCrash(double money) {
    const auto run = testing_support::RunInChild([this, money] {
      auto store = Open();
      store->SetFloat("MainMoney", money);
      _exit(store->CommitFrame() ? 0 : 1);
      return 1;
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
    ASSERT_TRUE(fs::exists(file.string() + "-shm"));
  }
  // Every file of the folder with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
      files[entry.path().filename().string()] = prefstest::ReadBytes(entry.path());
    return files;
  }
};

struct SaveState {
  const char* name;
  void (*prepare)(ReadOnlySave&);
  bool readable;      // the file could be read
  double money;       // MainMoney the store shows then; 0 for a file that holds no save
  const char* line;   // the one log line contains this
  bool noTempFolder;  // the temp folder cannot be written either
};

void PrintTo(const SaveState& state, std::ostream* out) { *out << state.name; }

const SaveState kStates[] = {
    {"ClosedCleanly", [](ReadOnlySave& s) { s.Save(1.5); }, true, 1.5, "progress is not being saved", false},
    {"KilledWithTheJournalAndItsIndex",
     [](ReadOnlySave& s) {
       s.Save(1.5);
       s.CommitAndCrash(2.5);
     },
     true, 2.5, "progress is not being saved", false},
    {"KilledWithTheJournalButNotItsIndex",
     [](ReadOnlySave& s) {
       s.Save(1.5);
       s.CommitAndCrash(2.5);
       fs::remove(s.file.string() + "-shm");
     },
     true, 2.5, "progress is not being saved", false},
    // With no folder to copy the journal to, the main file is the best there is: the last commits
    // stay on disk for a run that may write, and the line says they are missing.
    {"KilledWithTheJournalButNotItsIndexAndNoTempFolder",
     [](ReadOnlySave& s) {
       s.Save(1.5);
       s.CommitAndCrash(2.5);
       fs::remove(s.file.string() + "-shm");
     },
     true, 1.5, "its last commits are missing", true},
    {"AnEmptyFile", [](ReadOnlySave& s) { prefstest::WriteBytes(s.file, ""); }, true, 0, "progress is not being saved",
     false},
    {"NoFileYet", [](ReadOnlySave&) {}, false, 0, "kept in memory", false},
    {"ADamagedFile", [](ReadOnlySave& s) { prefstest::WriteBytes(s.file, std::string(8192, 'x')); }, false, 0,
     "cannot be used (integrity check", false},
};

class ReadOnlyFolder : public ReadOnlySave, public ::testing::WithParamInterface<SaveState> {};

}  // namespace

TEST_P(ReadOnlyFolder, ShowsWhatWasSavedSavesNothingAndChangesNoFile) {
  const SaveState& state = GetParam();
  state.prepare(*this);
  const auto before = Files();

  const auto run = testing_support::RunInChild(
      [this, &state] {
        if (state.noTempFolder) setenv("TMPDIR", folder.c_str(), 1);
        engine::Log::Capture log;
        const int threadsBefore = prefstest::ThreadCount();  // a sanitizer may run one of its own
        auto store = Open();
        engine::Json seen;
        seen["lines"] = log.lines();
        seen["level"] = log.levels().empty() ? "" : engine::Log::NameOf(log.levels().front());
        seen["money"] = store->HasKey("MainMoney") ? engine::Json(store->GetFloat("MainMoney")) : engine::Json();
        seen["name"] = store->GetString("Name");
        seen["persistent"] = store->persistent();
        seen["unavailable"] = store->savingUnavailable();
        store->SetFloat("MainMoney", 9);
        seen["committed"] = store->CommitFrame();
        seen["moneyAfter"] = store->GetFloat("MainMoney");
        seen["linesAfter"] = log.lines().size();
        seen["threadsStarted"] = prefstest::ThreadCount() - threadsBefore;
        std::printf("%s\n", seen.dump().c_str());
        return 0;
      },
      {folder});
  if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const engine::Json seen = engine::Json::parse(run.out, nullptr, false);
  ASSERT_TRUE(seen.is_object()) << run.out << run.err;

  ASSERT_EQ(seen["lines"].size(), 1u) << seen["lines"];
  const std::string line = seen["lines"][0];
  EXPECT_NE(line.find(state.line), std::string::npos) << line;
  EXPECT_NE(line.find(file.string()), std::string::npos) << line;
  EXPECT_EQ(seen["level"], "error") << "saving is lost for the run";
  const bool saved = state.readable && state.money != 0;
  EXPECT_EQ(seen["money"], saved ? engine::Json(state.money) : engine::Json()) << line;
  EXPECT_EQ(seen["name"], saved ? "floor" : "");
  EXPECT_FALSE(seen["persistent"]);
  EXPECT_TRUE(seen["unavailable"]) << "the app shows its notice";
  EXPECT_FALSE(seen["committed"]) << "a commit that reaches no disk is not reported as saved";
  EXPECT_EQ(seen["moneyAfter"], 9) << "the run goes on with its own values";
  EXPECT_EQ(seen["linesAfter"], 1u) << "no line per frame";
  EXPECT_EQ(seen["threadsStarted"], 0) << "no checkpointer for a file nothing is written to";

  EXPECT_EQ(Files(), before) << "the save, its journal and its index are left exactly as they were";
}

INSTANTIATE_TEST_SUITE_P(States, ReadOnlyFolder, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });
