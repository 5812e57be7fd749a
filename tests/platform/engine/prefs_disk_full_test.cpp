// A disk that fills up and then has room again, in a child whose files may not grow (EFBIG, as on a
// full disk): while it is full no commit is reported as saved, the player sees the saved game and
// the notice, and one log line says so; once there is room the pending changes are saved, whether
// the disk filled during play or was already full at the start. A save changed by someone else
// meanwhile is left alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "platform/engine.h"
#include "tests/platform/engine/disk_full.h"
#include "tests/platform/engine/prefs_fixture.h"
#include "tests/support/ChildProcess.h"

namespace {
namespace fs = prefstest::fs;
using engine::SqlitePreferenceStore;

constexpr int kFullFrames = 150;      // long enough for the store to try its file again meanwhile
constexpr int kLongestResume = 200;   // frames after the disk has room until a commit works
const std::string kBig(200000, 'b');  // needs room the full disk does not have

uintmax_t SizeOf(const fs::path& file) {
  std::error_code ignored;
  const uintmax_t size = fs::file_size(file, ignored);
  return ignored ? 0 : size;
}

struct FullDisk {
  const char* name;
  bool fullAtStart;       // the disk is full before the store opens (else: after its first commit)
  bool changedMeanwhile;  // another program changes the save while this run cannot write it
  int savedMoney;         // MainMoney on disk at the end
};

void PrintTo(const FullDisk& c, std::ostream* out) { *out << c.name; }

const FullDisk kCases[] = {
    {"FullDuringPlay", false, false, 150},
    {"FullAtTheStart", true, false, 150},
    {"FullAtTheStartAndTheSaveChangedMeanwhile", true, true, 7},
};

class DiskFills : public prefstest::PrefsFolder, public ::testing::WithParamInterface<FullDisk> {};

}  // namespace

TEST_P(DiskFills, NothingFailedIsReportedSavedAndSavingResumesWhenThereIsRoom) {
  const FullDisk& c = GetParam();
  {
    auto store = Open();
    store->SetInt("MainMoney", 1);
    store->SetString("Name", "floor");
    ASSERT_TRUE(store->CommitFrame());
  }
  const auto run = testing_support::RunInChild([this, &c] {
    engine::Json seen;
    int resumedAfter = -1;
    {
      engine::Log::Capture log;
      std::optional<disktest::FileSizeLimit> full;
      if (c.fullAtStart) full.emplace(0);
      auto store = Open();
      if (!c.fullAtStart) {  // opened while there was room, and committed once
        store->SetInt("MainMoney", 0);
        if (!store->CommitFrame()) return 2;
        full.emplace(std::max(SizeOf(file), SizeOf(file.string() + "-wal")));
      }
      seen["shown"] = store->GetString("Name");
      bool anySaved = false;
      for (int frame = 1; frame <= kFullFrames; ++frame) {
        store->SetInt("MainMoney", frame);
        if (frame == 1) store->SetString("big", kBig);
        anySaved = store->CommitFrame() || anySaved;
      }
      seen["anySavedWhileFull"] = anySaved;
      seen["unavailableWhileFull"] = store->savingUnavailable();
      seen["linesWhileFull"] = log.lines();
      full.reset();  // room again
      if (c.changedMeanwhile) prefstest::ExecuteOn(file, "UPDATE prefs SET value = 7 WHERE key = 'MainMoney'");
      for (int frame = 1; frame <= kLongestResume && resumedAfter < 0; ++frame)
        if (store->CommitFrame()) resumedAfter = frame;
      seen["resumedAfter"] = resumedAfter;
      seen["unavailableAfter"] = store->savingUnavailable();
      seen["lines"] = log.lines();
    }
    std::printf("%s\n", seen.dump().c_str());
    return 0;
  });
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const engine::Json seen = engine::Json::parse(run.out, nullptr, false);
  ASSERT_TRUE(seen.is_object()) << run.out << run.err;

  EXPECT_EQ(seen["shown"], "floor") << "the player sees the saved game";
  EXPECT_FALSE(seen["anySavedWhileFull"]) << "a commit the disk refused is not reported as saved";
  EXPECT_TRUE(seen["unavailableWhileFull"]) << "the notice shows";
  EXPECT_EQ(seen["linesWhileFull"].size(), 1u) << seen["linesWhileFull"];
  if (c.changedMeanwhile) {
    EXPECT_EQ(seen["resumedAfter"], -1) << "this run's changes stay off a save they were not made to";
    EXPECT_TRUE(seen["unavailableAfter"]);
    ASSERT_EQ(seen["lines"].size(), 2u) << seen["lines"];
    EXPECT_NE(seen["lines"][1].get<std::string>().find("holds another save"), std::string::npos) << seen["lines"];
  } else {
    EXPECT_GT(seen["resumedAfter"], 0) << "saving resumes once there is room";
    EXPECT_FALSE(seen["unavailableAfter"]);
    EXPECT_EQ(seen["lines"].size(), 2u) << "one line more when saving works again: " << seen["lines"];
  }

  auto reopened = Open();
  EXPECT_EQ(reopened->GetInt("MainMoney"), c.savedMoney);
  EXPECT_EQ(reopened->GetString("Name"), "floor");
  EXPECT_EQ(reopened->HasKey("big"), !c.changedMeanwhile);
  if (!c.changedMeanwhile) {
    EXPECT_EQ(reopened->GetString("big"), kBig);
  }
  EXPECT_EQ(prefstest::DiskView(file).Query("PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskFills, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
