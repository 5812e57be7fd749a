// The journal beside a save: one a killed run left is replayed (up to its last whole commit when it
// was cut off); one that belongs to another database, or is not a journal at all, goes aside alone
// with one log line, and the save's own values stay and keep being saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "platform/engine.h"
#include "tests/platform/engine/prefs_fixture.h"
#include "tests/support/ChildProcess.h"

namespace {
namespace fs = prefstest::fs;
using prefstest::ReadBytes;
using prefstest::WriteBytes;

// Runs SQL in WAL mode in a child that exits without closing, as a killed program does: the
// commits stay in the journal beside the file.
void RunAndKill(const fs::path& file, const std::string& sql) {
  const auto run = testing_support::RunInChild([&] {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const int rc = sqlite3_exec(db, ("PRAGMA journal_mode = WAL;" + sql).c_str(), nullptr, nullptr, nullptr);
    _exit(rc == SQLITE_OK ? 0 : 1);
    return 1;
  });
  ASSERT_EQ(run.exitCode, 0) << sql;
  ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
}

struct SaveWithJournal : prefstest::PrefsFolder {
  fs::path journal() const { return file.string() + "-wal"; }
  fs::path other() const { return folder / "other.db"; }
  // The save as a clean stop leaves it: every commit is in the file, no journal beside it.
  void Save() {
    auto store = Open();
    store->SetInt("MainMoney", 1);
    store->SetString("Name", "floor");
    for (int i = 0; i < 40; ++i) store->SetString("filler" + std::to_string(i), std::string(200, 'f'));
    ASSERT_TRUE(store->CommitFrame());
  }
  // Then a run that commits MainMoney 2 and then 3 and is killed: both commits are in the journal.
  void CommitTwiceAndKill() {
    RunAndKill(file,
               "UPDATE prefs SET value = 2 WHERE key = 'MainMoney';"
               "UPDATE prefs SET value = 3 WHERE key = 'MainMoney';");
  }
  // Puts the journal of another database, killed the same way, beside the save.
  void JournalOf(const std::string& otherSql) {
    RunAndKill(other(), otherSql);
    fs::copy_file(other().string() + "-wal", journal(), fs::copy_options::overwrite_existing);
  }
};

struct JournalCase {
  const char* name;
  void (*prepare)(SaveWithJournal&);
  int money;      // MainMoney the store opens with
  bool setAside;  // the journal goes aside with one log line
};

void PrintTo(const JournalCase& c, std::ostream* out) { *out << c.name; }

std::string RandomBytes(size_t n) {
  std::mt19937 random(7);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

const JournalCase kCases[] = {
    {"AJournalFromAKilledRunIsReplayed", [](SaveWithJournal& s) { s.CommitTwiceAndKill(); }, 3, false},
    {"AJournalCutOffInItsLastCommitKeepsTheCommitsBefore",
     [](SaveWithJournal& s) {
       s.CommitTwiceAndKill();
       fs::resize_file(s.journal(), fs::file_size(s.journal()) - 100);
     },
     2, false},
    {"AnIndexOfAnotherDatabaseIsRebuilt",
     [](SaveWithJournal& s) {
       s.CommitTwiceAndKill();
       RunAndKill(s.other(), "CREATE TABLE scores (player, points); INSERT INTO scores VALUES ('a', 1);");
       fs::copy_file(s.other().string() + "-shm", s.file.string() + "-shm", fs::copy_options::overwrite_existing);
     },
     3, false},
    {"AJournalOfAnotherDatabase",
     [](SaveWithJournal& s) {
       s.JournalOf(
           "CREATE TABLE scores (player, points); INSERT INTO scores VALUES ('a', 1);"
           "INSERT INTO scores SELECT * FROM scores;");
     },
     1, true},
    {"AJournalOfADatabaseWithSmallerPages",
     [](SaveWithJournal& s) { s.JournalOf("PRAGMA page_size = 1024; CREATE TABLE t (x); INSERT INTO t VALUES (1);"); },
     1, true},
    {"AJournalCutOffInsideItsHeader",
     [](SaveWithJournal& s) {
       s.CommitTwiceAndKill();
       fs::resize_file(s.journal(), 10);
     },
     1, true},
    {"AJournalOfRandomBytes", [](SaveWithJournal& s) { WriteBytes(s.journal(), RandomBytes(8192)); }, 1, true},
};

class JournalBesideTheSave : public SaveWithJournal, public ::testing::WithParamInterface<JournalCase> {};

// Where the log line says the journal went.
std::string MovedTo(const std::string& line) {
  const std::string from = "moved the journal to ", to = " and kept";
  const auto a = line.find(from);
  const auto b = line.find(to, a);
  return a == std::string::npos || b == std::string::npos ? "" : line.substr(a + from.size(), b - a - from.size());
}

}  // namespace

TEST_P(JournalBesideTheSave, KeepsTheSavedValuesAndSetsAsideOnlyAJournalThatCannotBeRead) {
  const JournalCase& c = GetParam();
  Save();
  c.prepare(*this);
  const std::string journalBytes = ReadBytes(journal());

  engine::Log::Capture log;
  auto store = Open();
  EXPECT_EQ(store->GetInt("MainMoney"), c.money);
  EXPECT_EQ(store->GetString("Name"), "floor");
  EXPECT_EQ(store->GetString("filler39"), std::string(200, 'f'));
  EXPECT_TRUE(store->persistent());
  if (c.setAside) {
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_EQ(line.rfind("Preferences file " + file.string() + ": its journal", 0), 0u) << line;
    const std::string movedTo = MovedTo(line);
    EXPECT_EQ(movedTo.rfind(journal().string() + ".corrupt-", 0), 0u) << line;
    EXPECT_TRUE(ReadBytes(movedTo) == journalBytes) << "the journal is kept as it was found";
  } else {
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
  }
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find("prefs.db.corrupt"), std::string::npos)
        << "the save itself stays where it is";

  // The save goes on from there, and the journal set aside never comes back.
  store->SetInt("MainMoney", c.money + 10);
  ASSERT_TRUE(store->CommitFrame());
  store.reset();
  log.Clear();
  auto reopened = Open();
  EXPECT_EQ(reopened->GetInt("MainMoney"), c.money + 10);
  EXPECT_EQ(reopened->GetString("Name"), "floor");
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(prefstest::DiskView(file).Query("PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Journals, JournalBesideTheSave, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
