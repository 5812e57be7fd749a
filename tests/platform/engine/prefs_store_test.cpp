// The SQLite preference store in normal use: values of every kind survive a reopen, deletions
// persist, and nothing reaches the disk before its frame commits.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/engine.h"
#include "tests/platform/engine/prefs_fixture.h"

using engine::CachedPreferenceStore;
using engine::SqlitePreferenceStore;
using prefstest::DiskView;
using PreferencesOnDisk = prefstest::PrefsFolder;

namespace {

using Value = CachedPreferenceStore::Value;

// The alternative held by value decides which setter Write calls and which getter ReadAs calls, so
// one list of cases drives both directions.
struct Stored {
  std::string key;
  Value value;
};

// get_if gives null for an alternative the variant does not hold, so only the setter of the stored
// kind runs; an int is never written through SetFloat.
void Write(engine::PreferenceStore& store, const Stored& s) {
  if (auto* i = std::get_if<int>(&s.value)) store.SetInt(s.key, *i);
  if (auto* d = std::get_if<double>(&s.value)) store.SetFloat(s.key, *d);
  if (auto* t = std::get_if<std::string>(&s.value)) store.SetString(s.key, *t);
}

// Reads key back as the kind that was stored under it.
Value ReadAs(const engine::PreferenceStore& store, const Stored& s) {
  // No case stores -12345, so a key that is missing after the reopen cannot pass for the value
  // that was written.
  if (std::holds_alternative<int>(s.value)) return store.GetInt(s.key, -12345);
  if (std::holds_alternative<double>(s.value)) return store.GetFloat(s.key, -12345);
  // The fallback is not empty, because the "empty" case stores an empty string and a lost key has
  // to look different from it.
  return store.GetString(s.key, "(missing)");
}

// Plain == is wrong twice for doubles: NaN differs from itself, and -0.0 equals 0.0. Here two NaNs
// match, and numbers must agree in sign bit too, so -0.0 read back as 0.0 fails. Everything else
// goes to the variant's own ==, which is false when the two sides hold different kinds.
bool SameValue(const Value& a, const Value& b) {
  const double* x = std::get_if<double>(&a);
  const double* y = std::get_if<double>(&b);
  if (x && y) return (std::isnan(*x) && std::isnan(*y)) || (*x == *y && std::signbit(*x) == std::signbit(*y));
  return a == b;
}

const std::vector<Stored>& EveryKind() {
  // Built on the first call and kept, so the writing and the reading loop walk the same list.
  // "embedded nul" passes its length of 3, since a string made from the literal alone would end at
  // the NUL. The key with quotes and SQL would break a statement glued together from text.
  static const std::vector<Stored> cases = {
      {"FactoryValue", 2},
      {"zero", 0},
      {"negative", -1},
      {"largest int", INT_MAX},
      {"smallest int", INT_MIN},
      {"MainMoney", 987654321012.25},  // money reaches billions and keeps its cents
      {"MoneyPer_{0}", -2.5},
      {"tiny", 1e-300},
      {"negative zero", -0.0},
      {"infinity", std::numeric_limits<double>::infinity()},
      {"not a number", std::numeric_limits<double>::quiet_NaN()},
      {"empty", std::string()},
      {"scene", std::string("MainScene")},
      {"utf8", std::string("Fabrik M\xC3\xBCnchen \xE2\x82\xAC")},
      {"embedded nul", std::string("a\0b", 3)},
      {"long", std::string(100000, 'x')},
      {"ai.velmora.ads.is_first_open", 1},
      {"it's \"quoted\"; DROP TABLE prefs", std::string("still here")},
      {"", std::string("empty key")},
  };
  return cases;
}

// Runs one action inside the world's Update, to write the way game code does.
class DuringUpdate : public engine::ComponentOf<DuringUpdate> {
 public:
  std::function<void()> action;
  void Update() override {
    // The exchange empties action before the call, so it runs in one Update only, and an action
    // may set its successor without having it wiped afterwards.
    if (action) std::exchange(action, nullptr)();
  }
};

}  // namespace

TEST_F(PreferencesOnDisk, EveryKindOfValueReadsBackTheSameAfterReopening) {
  {
    // The block destroys this store before the next one opens, so the values checked below come
    // from the file and not from the memory of the store that wrote them.
    auto store = Open();
    for (const auto& s : EveryKind()) Write(*store, s);
    ASSERT_TRUE(store->CommitFrame());
  }
  auto store = Open();
  for (const auto& s : EveryKind()) {
    const Value back = ReadAs(*store, s);
    EXPECT_TRUE(SameValue(back, s.value)) << "key '" << s.key << "'";
  }
}

TEST_F(PreferencesOnDisk, AKeyRewrittenWithAnotherKindKeepsOnlyTheLastOne) {
  {
    auto store = Open();
    store->SetInt("x", 5);
    store->CommitFrame();
    store->SetString("x", "five");
    store->CommitFrame();
    store->SetFloat("y", 1.5);
    store->SetInt("y", 7);  // the same frame: the last write wins
    store->CommitFrame();
  }
  auto store = Open();
  EXPECT_EQ(store->GetString("x"), "five");
  // The string "five" is not converted: asked for an int, the store answers with the fallback,
  // which also shows that the old 5 is gone.
  EXPECT_EQ(store->GetInt("x", -1), -1);
  EXPECT_EQ(store->GetInt("y"), 7);
  EXPECT_EQ(store->GetFloat("y", -1), 7) << "the integer, read as a float; not the 1.5 written before it";
}

TEST_F(PreferencesOnDisk, MissingKeysReadAsZeroOrEmptyAfterReopening) {
  {
    auto store = Open();
    store->SetInt("present", 1);
    store->CommitFrame();
  }
  auto store = Open();
  EXPECT_EQ(store->GetInt("absent"), 0);
  EXPECT_EQ(store->GetFloat("absent"), 0.0);
  EXPECT_EQ(store->GetString("absent"), "");
  EXPECT_FALSE(store->HasKey("absent"));
  // A fallback given by the caller takes the place of the zero.
  EXPECT_EQ(store->GetInt("absent", 9), 9);
}

TEST_F(PreferencesOnDisk, DeletionsPersistAcrossReopening) {
  {
    auto store = Open();
    store->SetInt("kept", 1);
    store->SetInt("deleted", 2);
    store->SetString("never saved", "gone");
    store->DeleteKey("never saved");  // set and deleted in one frame
    store->CommitFrame();
    store->DeleteKey("deleted");
    store->CommitFrame();
  }
  {
    auto store = Open();
    EXPECT_TRUE(store->HasKey("kept"));
    EXPECT_FALSE(store->HasKey("deleted"));
    EXPECT_FALSE(store->HasKey("never saved"));
    store->DeleteAll();
    // Set after DeleteAll in the same frame: the clearing must take the keys from before it and
    // spare this one, so the order of the two calls has to survive until the commit.
    store->SetInt("after everything", 3);
    store->CommitFrame();
  }
  auto store = Open();
  EXPECT_FALSE(store->HasKey("kept"));
  EXPECT_EQ(store->GetInt("after everything"), 3);
  // Looks in the file as well, so a row that stayed on disk while the store hides it would be
  // noticed.
  EXPECT_FALSE(DiskView(file).Value("kept").has_value());
}

TEST_F(PreferencesOnDisk, AKeyDeletedAndSetAgainInOneFrameIsSaved) {
  {
    auto store = Open();
    store->SetInt("k", 1);
    store->CommitFrame();
    store->DeleteKey("k");
    store->SetInt("k", 2);
    store->CommitFrame();
  }
  // A delete applied after the set would give 0 here, and a second frame that was lost altogether
  // would give 1.
  EXPECT_EQ(Open()->GetInt("k"), 2);
}

TEST_F(PreferencesOnDisk, WritesStayOffTheDiskUntilTheFrameCommitsAndThenLandTogether) {
  auto store = Open();
  store->SetInt("a", 1);
  store->SetFloat("b", 2.5);
  store->SetString("c", "three");
  {
    // This view closes before the commit, and the checks after the commit open a new one.
    DiskView disk(file);
    EXPECT_FALSE(disk.Value("a") || disk.Value("b") || disk.Value("c"));
  }
  EXPECT_EQ(store->GetInt("a"), 1);  // readers see the new value at once
  ASSERT_TRUE(store->CommitFrame());
  DiskView disk(file);
  // The view gives each value as text, so the int 1 is compared with "1" and the double 2.5 with
  // "2.5".
  EXPECT_EQ(disk.Value("a"), "1");
  EXPECT_EQ(disk.Value("b"), "2.5");
  EXPECT_EQ(disk.Value("c"), "three");
}

TEST_F(PreferencesOnDisk, TheWorldCommitsWhatAnUpdateWroteAtTheEndOfItsFrame) {
  engine::World world;
  world.SetPrefs(Open());
  auto& writer = world.CreateObject("writer").AddComponent<DuringUpdate>();
  // Starts as true so that the test fails if the action never runs.
  bool onDiskDuringFrame = true;
  writer.action = [&] {
    // Goes through the static PlayerPrefs as game code does; the write reaches the store handed
    // over by SetPrefs.
    engine::PlayerPrefs::SetInt("MainMoney", 42);
    onDiskDuringFrame = DiskView(file).Value("MainMoney").has_value();
  };
  // Step runs the Update and then commits. The test never calls CommitFrame itself, so finding 42
  // on disk afterwards is the world's doing.
  world.Step(1.0 / 60);
  EXPECT_FALSE(onDiskDuringFrame);
  EXPECT_EQ(DiskView(file).Value("MainMoney"), "42");
}

TEST_F(PreferencesOnDisk, OpeningMakesTheMissingFolders) {
  // Neither "a" nor "b" exists yet, so Open has two levels of folder to make.
  const auto deep = folder / "a" / "b" / "prefs.db";
  {
    auto store = SqlitePreferenceStore::Open(deep.string());
    EXPECT_TRUE(store->persistent());
    store->SetInt("k", 1);
    store->CommitFrame();
  }
  EXPECT_EQ(SqlitePreferenceStore::Open(deep.string())->GetInt("k"), 1);
}

TEST_F(PreferencesOnDisk, AnUnusablePathKeepsPreferencesInMemoryWithOneLogLine) {
  prefstest::WriteBytes(folder / "plain-file", "not a folder");
  // Two ways to be unusable: the first path needs a folder where a plain file stands, the second
  // names a folder where the database file should be.
  const std::vector<std::string> paths = {(folder / "plain-file" / "prefs.db").string(), folder.string()};
  for (const auto& path : paths) {
    // A new capture for each path, in place before Open, so the count of one line covers this path
    // alone.
    engine::Log::Capture log;
    auto store = SqlitePreferenceStore::Open(path);
    EXPECT_FALSE(store->persistent()) << path;
    EXPECT_TRUE(store->savingUnavailable()) << path;
    ASSERT_EQ(log.lines().size(), 1u) << path;
    EXPECT_NE(log.lines()[0].find("kept in memory"), std::string::npos) << log.lines()[0];
    store->SetInt("k", 4);
    EXPECT_EQ(store->GetInt("k"), 4);
    EXPECT_FALSE(store->CommitFrame());  // not reported as saved
    // Still the line from opening: the failed commit adds none, or a run without saving would log
    // every frame.
    EXPECT_EQ(log.lines().size(), 1u);
  }
  EXPECT_TRUE(prefstest::fs::is_directory(folder));  // a folder in the way is not moved aside
}
