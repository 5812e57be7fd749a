// Damaged or foreign preference files: each is moved aside with its journal files, one log line
// says where it went, and the game starts from a fresh, working, empty store.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/engine.h"
#include "tests/platform/engine/prefs_fixture.h"

using prefstest::ExecuteOn;
using prefstest::ReadBytes;
using prefstest::WriteBytes;
using prefstest::fs::path;
using SaveFile = prefstest::PrefsFolder;

namespace {

// Writes a real save, damages it in one of several ways and opens the store again, checking that
// the old file survives under another name and a new one works. WriteSaveAndDamage closes the
// store before applying the Damage, so the change lands on a file that store no longer holds. The
// parameterized test reads the damaged bytes before Open, since Open moves the file, and then
// learns its new place from the log line through MovedTo. Two further tests cover name clashes and
// an empty file.
std::string RandomBytes(size_t n, unsigned seed) {
  // The same seed gives the same bytes on each run, which lets a later test rebuild the contents
  // for seed 10 instead of keeping them.
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

// Where the log line says the old file went.
std::string MovedTo(const std::string& line) {
  const std::string from = "moved it to ", to = " and started";
  const auto a = line.find(from);
  const auto b = line.find(to, a);
  // When the first phrase is missing, a is npos and the search from there fails too. The empty
  // result tells the caller that the line was worded otherwise.
  if (a == std::string::npos || b == std::string::npos) return {};
  return line.substr(a + from.size(), b - a - from.size());
}

struct Damage {
  const char* name;
  std::function<void(const path& file)> apply;
  bool journals = false;  // the damaged file comes with -wal and -shm files
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

void Truncate(const path& file, double keep) {
  const std::string bytes = ReadBytes(file);
  WriteBytes(file, bytes.substr(0, static_cast<size_t>(bytes.size() * keep)));
}

const Damage kDamages[] = {
    {"RandomBytes", [](const path& f) { WriteBytes(f, RandomBytes(8192, 1)); }},
    {"RandomBytesWithJournalFiles",
     [](const path& f) {
       WriteBytes(f, RandomBytes(8192, 2));
       WriteBytes(f.string() + "-wal", RandomBytes(4096, 3));
       WriteBytes(f.string() + "-shm", RandomBytes(32768, 4));
     },
     true},
    {"NotADatabaseHeader",
     [](const path& f) {
       std::string bytes = ReadBytes(f);
       // The replacement is 16 bytes, as long as SQLite's header string, so the rest of the file
       // keeps its place.
       bytes.replace(0, 16, "Not a save file!");
       WriteBytes(f, bytes);
     }},
    {"TruncatedToHalf", [](const path& f) { Truncate(f, 0.5); }},
    {"TruncatedInsideTheHeader", [](const path& f) { WriteBytes(f, ReadBytes(f).substr(0, 50)); }},
    {"DamagedPage",  // the header reads fine; the integrity check finds the damage
     [](const path& f) {
       std::string bytes = ReadBytes(f);
       // Starts at byte 8192, the third 4096-byte page, and swaps 512 bytes for 512, so the file's
       // length stays the same.
       bytes.replace(2 * 4096, 512, RandomBytes(512, 5));
       WriteBytes(f, bytes);
     }},
    {"OtherTables",
     [](const path& f) {
       // Removed first, so the statement creates a valid database that is not this store's.
       prefstest::fs::remove(f);
       ExecuteOn(f, "CREATE TABLE scores (player TEXT, points INTEGER)");
     }},
    {"OtherColumns",
     [](const path& f) {
       prefstest::fs::remove(f);
       ExecuteOn(f, "CREATE TABLE prefs (key TEXT, value); PRAGMA user_version = 1");
     }},
    {"AnExtraTable", [](const path& f) { ExecuteOn(f, "CREATE TABLE notes (text)"); }},
    {"UnknownSchemaVersion", [](const path& f) { ExecuteOn(f, "PRAGMA user_version = 7"); }},
};

class CorruptFile : public prefstest::PrefsFolder, public ::testing::WithParamInterface<Damage> {
 protected:
  // A real save of several pages, closed (so checkpointed into the main file), then damaged.
  void WriteSaveAndDamage() {
    {
      auto store = Open();
      // 200 values of 300 bytes make 60,000 bytes, well past the 12,288 required below.
      for (int i = 0; i < 200; ++i) store->SetString("k" + std::to_string(i), std::string(300, 'a' + i % 26));
      ASSERT_TRUE(store->CommitFrame());
    }
    ASSERT_GT(prefstest::fs::file_size(file), 3 * 4096u);
    GetParam().apply(file);
  }
};

}  // namespace

TEST_P(CorruptFile, IsMovedAsideAndTheStoreStartsEmptyOnAFreshFile) {
  WriteSaveAndDamage();
  const std::string damaged = ReadBytes(file);
  const std::string damagedWal = ReadBytes(file.string() + "-wal");

  engine::Log::Capture log;
  auto store = Open();
  ASSERT_EQ(log.lines().size(), 1u);
  const std::string line = log.lines()[0];
  EXPECT_NE(line.find(file.string()), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  const std::string movedTo = MovedTo(line);
  ASSERT_FALSE(movedTo.empty()) << line;
  EXPECT_EQ(path(movedTo).parent_path(), folder);
  EXPECT_EQ(path(movedTo).filename().string().rfind("prefs.db.corrupt-", 0), 0u) << movedTo;
  EXPECT_TRUE(ReadBytes(movedTo) == damaged) << "the old file is kept byte for byte";
  if (GetParam().journals) {
    EXPECT_TRUE(ReadBytes(movedTo + "-wal") == damagedWal) << "the journal is kept as it was found";
    EXPECT_TRUE(prefstest::fs::exists(movedTo + "-shm"));
  }

  EXPECT_TRUE(store->persistent());
  EXPECT_FALSE(store->HasKey("k0"));
  store->SetInt("after", 1);
  ASSERT_TRUE(store->CommitFrame());
  // Closes the store before the file is opened again; the cleared log then holds just what that
  // second opening writes.
  store.reset();
  log.Clear();
  EXPECT_EQ(Open()->GetInt("after"), 1);
  EXPECT_TRUE(log.lines().empty()) << "the fresh file opens without complaint";
}

INSTANTIATE_TEST_SUITE_P(Damages, CorruptFile, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFile, TwoCorruptFilesInOneSecondAreMovedToDifferentNames) {
  std::vector<std::string> moved;
  for (unsigned seed : {10u, 11u}) {
    const std::string bytes = RandomBytes(4096, seed);
    WriteBytes(file, bytes);
    // The first round's fresh store may have left journals here; they must not be paired with the
    // second corrupt file.
    prefstest::fs::remove(file.string() + "-wal");
    prefstest::fs::remove(file.string() + "-shm");
    engine::Log::Capture log;
    Open();
    ASSERT_EQ(log.lines().size(), 1u);
    moved.push_back(MovedTo(log.lines()[0]));
    EXPECT_TRUE(ReadBytes(moved.back()) == bytes);
  }
  EXPECT_NE(moved[0], moved[1]);
  EXPECT_TRUE(ReadBytes(moved[0]) == RandomBytes(4096, 10)) << "the second move did not overwrite the first";
}

TEST_F(SaveFile, AnEmptyFileIsAFreshStoreAndIsNotMovedAside) {
  // SQLite takes a zero-byte file as a new, empty database, so there is nothing to preserve.
  WriteBytes(file, "");
  engine::Log::Capture log;
  auto store = Open();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(store->persistent());
  store->SetInt("k", 1);
  EXPECT_TRUE(store->CommitFrame());
}
