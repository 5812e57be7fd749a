// Saved entries that are damaged one by one (an unknown kind, text in a number, a number too large
// for an int, a value of the other kind): each key falls back or converts on its own with one log
// line naming it, the rest of the file loads, and writing the key mends it.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "platform/engine.h"
#include "tests/platform/engine/prefs_fixture.h"

using engine::PreferenceStore;
using prefstest::DiskView;
using EntryFaults = prefstest::PrefsFolder;

namespace {

// One damaged row, how the game reads it, what it gets and the line that says so.
struct Row {
  const char* name;
  const char* kind;   // SQL of the kind column
  const char* value;  // SQL of the value column
  std::function<std::string(const PreferenceStore&)> read;
  std::string expected;  // the read value, as text
  const char* line;      // the one log line, or nullptr when the read is quiet
};

std::function<std::string(const PreferenceStore&)> AsInt(int fallback) {
  return [fallback](const PreferenceStore& s) { return std::to_string(s.GetInt("entry", fallback)); };
}
std::function<std::string(const PreferenceStore&)> AsFloat(double fallback) {
  return [fallback](const PreferenceStore& s) { return std::to_string(s.GetFloat("entry", fallback)); };
}
std::function<std::string(const PreferenceStore&)> AsText(const std::string& fallback) {
  return [fallback](const PreferenceStore& s) { return s.GetString("entry", fallback); };
}

const Row kRows[] = {
    // rows that cannot be read: present, read as the fallback
    {"UnknownKind", "7", "500.0", AsFloat(20), std::to_string(20.0),
     "Saved value of entry cannot be read (unknown kind 7); using 20"},
    {"KindAsText", "'float'", "5", AsInt(0), "0", "Saved value of entry cannot be read (kind is text); using 0"},
    {"TextInAFloat", "1", "'lots'", AsFloat(0), std::to_string(0.0),
     "Saved value of entry cannot be read (text under the float kind); using 0"},
    {"TextInAnInt", "0", "'ten'", AsInt(1), "1",
     "Saved value of entry cannot be read (text under the integer kind); using 1"},
    {"BytesInAnInt", "0", "X'00FF'", AsInt(0), "0",
     "Saved value of entry cannot be read (bytes under the integer kind); using 0"},
    {"IntWithoutValue", "0", "NULL", AsInt(0), "0",
     "Saved value of entry cannot be read (no value under the integer kind); using 0"},
    {"NumberInText", "2", "5", AsText("MainScene"), "MainScene",
     "Saved value of entry cannot be read (an integer under the text kind); using \"MainScene\""},
    // integers beyond the int range: the nearest bound, for the reader's own range check to report
    {"IntAboveTheIntRange", "0", "99999999999", AsInt(0), std::to_string(INT_MAX), nullptr},
    {"IntBelowTheIntRange", "0", "-99999999999", AsInt(0), std::to_string(INT_MIN), nullptr},
    // a number of the other number kind converts
    {"FloatStoredUnderTheIntKind", "0", "3.0", AsInt(0), "3",
     "Saved value of entry is a float, not an integer; reading it as 3"},
    {"FractionReadAsAnInt", "1", "2.6", AsInt(0), "3",
     "Saved value of entry is a float, not an integer; reading it as 3"},
    {"HugeFloatReadAsAnInt", "1", "1e12", AsInt(0), std::to_string(INT_MAX),
     "Saved value of entry is a float, not an integer; reading it as 2147483647"},
    {"IntReadAsAFloat", "0", "500", AsFloat(0), std::to_string(500.0),
     "Saved value of entry is an integer, not a float; reading it as 500"},
    {"IntegerStoredUnderTheFloatKind", "1", "500", AsFloat(0), std::to_string(500.0), nullptr},
    // other kinds do not
    {"TextReadAsAnInt", "2", "'12'", AsInt(4), "4", "Saved value of entry is text, not an integer; using 4"},
    {"TextReadAsAFloat", "2", "'12.5'", AsFloat(0), std::to_string(0.0),
     "Saved value of entry is text, not a float; using 0"},
    {"NotANumberReadAsAnInt", "1", "NULL", AsInt(0), "0", "Saved value of entry is not a finite number; using 0"},
    {"NumberReadAsText", "0", "5", AsText(""), "", "Saved value of entry is an integer, not text; using \"\""},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class DamagedEntry : public prefstest::PrefsFolder, public ::testing::WithParamInterface<Row> {
 protected:
  // A save with two good keys around the damaged one.
  std::unique_ptr<engine::SqlitePreferenceStore> OpenDamaged() {
    {
      auto store = Open();
      store->SetInt("before", 1);
      store->SetString("after", "kept");
      EXPECT_TRUE(store->CommitFrame());
    }
    prefstest::ExecuteOn(
        file, std::string("INSERT INTO prefs VALUES ('entry', ") + GetParam().kind + ", " + GetParam().value + ")");
    return Open();
  }
};

}  // namespace

TEST_P(DamagedEntry, ReadsOnItsOwnWithAtMostOneLineAndTheRestLoads) {
  engine::Log::Capture log;
  auto store = OpenDamaged();
  EXPECT_TRUE(log.lines().empty()) << "opening says nothing; the read of the key does";
  EXPECT_TRUE(store->HasKey("entry")) << "a damaged entry is still a saved entry";
  for (int read = 0; read < 3; ++read) EXPECT_EQ(GetParam().read(*store), GetParam().expected);
  if (GetParam().line) {
    ASSERT_EQ(log.lines().size(), 1u) << "one line, however often the key is read";
    EXPECT_EQ(log.lines()[0], GetParam().line);
  } else {
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  }
  EXPECT_EQ(store->GetInt("before"), 1);
  EXPECT_EQ(store->GetString("after"), "kept");
}

TEST_P(DamagedEntry, WritingTheKeyMendsItForGood) {
  {
    auto store = OpenDamaged();
    GetParam().read(*store);
    store->SetInt("entry", 42);
    ASSERT_TRUE(store->CommitFrame());
  }
  engine::Log::Capture log;
  auto store = Open();
  EXPECT_EQ(store->GetInt("entry"), 42);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(DiskView(file).Value("entry"), "42");
}

TEST_P(DamagedEntry, DeletingTheKeyRemovesTheRowFromTheDisk) {
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "DeleteAll" : "DeleteKey");
    {
      auto store = OpenDamaged();
      if (all)
        store->DeleteAll();
      else
        store->DeleteKey("entry");
      EXPECT_FALSE(store->HasKey("entry"));
      ASSERT_TRUE(store->CommitFrame());
    }
    EXPECT_FALSE(DiskView(file).Value("entry").has_value());
    EXPECT_EQ(DiskView(file).Value("after").has_value(), !all);
    for (const char* suffix : {"", "-wal", "-shm"}) prefstest::fs::remove(file.string() + suffix);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedEntry, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EntryKinds, AValueWrittenAsOneKindAndReadAsAnotherSaysSoOnceUntilItIsWrittenAgain) {
  auto store = engine::MakeMemoryPreferenceStore();
  store->SetString("N_0", "12");
  engine::Log::Capture log;
  EXPECT_EQ(store->GetInt("N_0"), 0);
  EXPECT_EQ(store->GetInt("N_0"), 0);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Saved value of N_0 is text, not an integer; using 0"});
  store->SetInt("N_0", 12);
  store->SetString("N_0", "twelve");
  EXPECT_EQ(store->GetInt("N_0", 1), 1);
  EXPECT_EQ(log.lines().size(), 2u) << "a new value of the wrong kind is reported again";
  EXPECT_EQ(store->GetInt("absent", 5), 5);
  EXPECT_EQ(log.lines().size(), 2u) << "an absent key is no fault";
}
