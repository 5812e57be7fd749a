// Real I/O faults while the game runs (a full disk, a file turned read-only, a file locked by
// another process): commits fail without a crash, the last good save stays on disk, one log line
// marks the outage, and everything pending is saved once the fault is gone.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine.h"
#include "tests/platform/engine/prefs_fixture.h"

using engine::SqlitePreferenceStore;
using prefstest::DiskView;

namespace {

// Holds the write lock of a file from another connection, as a second process would.
class LockHolder {
 public:
  explicit LockHolder(const prefstest::fs::path& file) {
    sqlite3_open(file.c_str(), &db_);
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  }
  ~LockHolder() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }

 private:
  sqlite3* db_ = nullptr;
};

struct FaultContext {
  SqlitePreferenceStore& store;
  prefstest::fs::path file;
  std::unique_ptr<LockHolder> lock;
};

struct Fault {
  const char* name;
  std::function<void(FaultContext&)> begin;
  std::function<void(FaultContext&)> end;
};

const Fault kFaults[] = {
    {"DiskFull",
     [](FaultContext& c) {
       const std::string pages = DiskView(c.file).Query("PRAGMA page_count");
       ASSERT_TRUE(c.store.ExecuteForTest("PRAGMA max_page_count = " + pages));
     },
     [](FaultContext& c) { ASSERT_TRUE(c.store.ExecuteForTest("PRAGMA max_page_count = 1000000")); }},
    {"ReadOnly", [](FaultContext& c) { ASSERT_TRUE(c.store.ExecuteForTest("PRAGMA query_only = 1")); },
     [](FaultContext& c) { ASSERT_TRUE(c.store.ExecuteForTest("PRAGMA query_only = 0")); }},
    {"LockedByAnotherProcess", [](FaultContext& c) { c.lock = std::make_unique<LockHolder>(c.file); },
     [](FaultContext& c) { c.lock.reset(); }},
};

const std::string kBig(200000, 'b');  // needs new pages, so a full disk refuses it

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class IoFault : public prefstest::PrefsFolder, public ::testing::WithParamInterface<Fault> {
 protected:
  std::unique_ptr<SqlitePreferenceStore> OpenWithGoodSave() {
    auto store = Open();
    store->SetInt("MainMoney", 1);
    store->SetString("save", "good");
    EXPECT_TRUE(store->CommitFrame());
    return store;
  }
  // Frames of play while the fault lasts: each changes the money; the first also adds a big value
  // (under bigKey) and the second deletes a key.
  void PlayFaultyFrames(SqlitePreferenceStore& store, int frames, int money = 100, const std::string& bigKey = "big") {
    for (int i = 1; i <= frames; ++i) {
      store.SetInt("MainMoney", money + i);
      if (i == 1) store.SetString(bigKey, kBig);
      if (i == 2) store.DeleteKey("save");
      EXPECT_FALSE(store.CommitFrame()) << "frame " << i << " must not be reported as saved";
    }
  }
};

}  // namespace

TEST_P(IoFault, CommitsFailQuietlyKeepTheOldSaveAndResumeWhenTheFaultEnds) {
  auto store = OpenWithGoodSave();
  FaultContext context{*store, file, nullptr};
  engine::Log::Capture log;
  GetParam().begin(context);

  EXPECT_FALSE(store->savingUnavailable());
  PlayFaultyFrames(*store, 3);
  EXPECT_TRUE(store->savingUnavailable()) << "the app shows its notice while saving fails";
  ASSERT_EQ(log.lines().size(), 1u) << "one line when the fault starts, not one per frame";
  EXPECT_NE(log.lines()[0].find("Saving preferences to " + file.string() + " failed"), std::string::npos)
      << log.lines()[0];
  EXPECT_EQ(store->GetInt("MainMoney"), 103) << "the game keeps seeing its latest values";
  {
    DiskView disk(file);
    EXPECT_EQ(disk.Value("MainMoney"), "1");
    EXPECT_EQ(disk.Value("save"), "good");
    EXPECT_FALSE(disk.Value("big").has_value());
  }

  GetParam().end(context);
  EXPECT_TRUE(store->CommitFrame());
  EXPECT_FALSE(store->savingUnavailable());
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[1], "Saving preferences to " + file.string() + " works again");
  EXPECT_TRUE(store->CommitFrame());
  EXPECT_EQ(log.lines().size(), 2u);

  store.reset();
  auto reopened = Open();
  EXPECT_EQ(reopened->GetInt("MainMoney"), 103);
  EXPECT_EQ(reopened->GetString("big"), kBig);
  EXPECT_FALSE(reopened->HasKey("save"));
}

TEST_P(IoFault, AStoreClosedDuringTheFaultReopensAtItsLastGoodSave) {
  {
    auto store = OpenWithGoodSave();
    FaultContext context{*store, file, nullptr};
    GetParam().begin(context);
    PlayFaultyFrames(*store, 2);
    store.reset();  // the process ends while saving still fails
  }
  engine::Log::Capture log;
  auto store = Open();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(store->GetInt("MainMoney"), 1);
  EXPECT_EQ(store->GetString("save"), "good");
  EXPECT_FALSE(store->HasKey("big"));
  EXPECT_EQ(DiskView(file).Query("PRAGMA integrity_check"), "ok");
}

TEST_P(IoFault, ASecondOutageIsLoggedAgain) {
  auto store = OpenWithGoodSave();
  FaultContext context{*store, file, nullptr};
  engine::Log::Capture log;
  for (int outage = 0; outage < 2; ++outage) {
    GetParam().begin(context);
    PlayFaultyFrames(*store, 1, 100 * (outage + 1), "big" + std::to_string(outage));
    GetParam().end(context);
    EXPECT_TRUE(store->CommitFrame());
  }
  EXPECT_EQ(log.Count("failed"), 2u);
  EXPECT_EQ(log.Count("works again"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Faults, IoFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });
