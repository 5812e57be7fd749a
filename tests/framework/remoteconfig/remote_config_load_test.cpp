// RemoteConfig::Load: remote values over a group's fields once per run, and bad remote values
// that must leave the group as it was with one log line while the game goes on.
#include "tests/framework/remoteconfig/remote_config_fixture.h"

using namespace remoteconfigtest;
using Velmora::GameOps::RemoteConfig;

namespace {
struct LoadTest : RemoteConfigFixture {
  void SetUp() override {
    RemoteConfigFixture::SetUp();
    // Publishing is the tracker's work, so without one the checks on published would see nothing
    // even for a loaded group.
    MakeTracker();
  }
  // Loads g and reports whether onLoaded ran before Load returned.
  bool Load(Velmora::GameOps::VariableGroup& g) {
    // Load takes the callback by reference to this local and is expected to run it before
    // returning, whether or not the values were accepted.
    bool called = false;
    RemoteConfig::Load(g, [&] { called = true; });
    return called;
  }
  bool IsLoaded(const std::string& name) {
    return std::find(RemoteConfig::LoadedGroups().begin(), RemoteConfig::LoadedGroups().end(), name) !=
           RemoteConfig::LoadedGroups().end();
  }
};
}  // namespace

TEST_F(LoadTest, RemoteValuesOverwriteTheNamedFieldsAndLeaveTheOthers) {
  service->Set("Level_count", "7");
  // This capitalised spelling counts as a boolean, while TRUE in full capitals is refused in the
  // table of bad values.
  service->Set("Level_on", "False");
  service->Set("Level_order", "[3,4,5]");
  // A key that names no field is passed over without a line and does not fail the load.
  service->Set("Level_unknown", "\"ignored\"");
  TestGroup g = Group("Level");
  EXPECT_TRUE(Load(g));
  EXPECT_EQ(g.count, 7);
  EXPECT_FALSE(g.on);
  EXPECT_EQ(g.order, (std::vector<int>{3, 4, 5}));
  EXPECT_FLOAT_EQ(g.speed, 1.5f);
  EXPECT_EQ(g.label, "plain");
  EXPECT_TRUE(IsLoaded("Level"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(LoadTest, AGroupWithNoRemoteKeyIsStillLoadedAndTracked) {
  TestGroup g = Group("Level");
  EXPECT_TRUE(Load(g));
  EXPECT_TRUE(IsLoaded("Level"));
  // The event goes out as frames run, not inside Load, so step before reading published.
  Frames(2);
  EXPECT_EQ(published.size(), 1u);
}

TEST_F(LoadTest, AGroupIsReadFromTheServiceOncePerRun) {
  service->Set("Level_count", "7");
  // Two objects with one name. The name decides whether a group was already read, not the object,
  // so the second keeps its authored 3 and sees neither 7 nor 9.
  TestGroup first = Group("Level"), sameName = Group("Level");
  Load(first);
  service->Set("Level_count", "9");
  EXPECT_TRUE(Load(sameName));
  EXPECT_EQ(sameName.count, 3);
  EXPECT_EQ(RemoteConfig::LoadedGroups(), std::vector<std::string>{"Level"});
  Frames(2);
  EXPECT_EQ(published.size(), 1u);
}

TEST_F(LoadTest, KeysOfALongerGroupNameSetOnlyFieldsTheirRestNames) {
  service->Set("LevelX_count", "8");  // field name "X_count": no such field
  service->Set("Level_count", "5");
  TestGroup g = Group("Level");
  Load(g);
  EXPECT_EQ(g.count, 5);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(LoadTest, DefaultsRegisteredWithTheServiceAreReadLikeRemoteValues) {
  // Level_label has just a default and is read from it. Level_count has both, and the remote 6
  // wins over the default 4.
  service->SetDefaults({{"Level_label", "\"from defaults\""}, {"Level_count", "4"}});
  service->Set("Level_count", "6");
  TestGroup g = Group("Level");
  Load(g);
  EXPECT_EQ(g.label, "from defaults");
  EXPECT_EQ(g.count, 6);
}

namespace {
// One row of the tables below: what is wrong, the key and raw value to set, and a text the log
// line must contain. The declared-range tests use it too.
struct BadValue {
  const char* name;
  std::string key, value;
  const char* reason;  // part of the one log line
};

std::string Repeated(const std::string& part, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += part;
  return s;
}

// Covers values that are no JSON literal, literals of the wrong type, numbers out of range,
// oversized or deeply nested input, and bad keys. 3000000000 is above the largest 32-bit int,
// 2147483647, and 1e39 above the largest float, about 3.4e38. The huge array has 2 + 80000 + 1 =
// 80003 bytes and the huge string 70002, both over 65536. Two rows hold text that would add a
// member if it were pasted into a larger object, so each value must be one complete literal by
// itself.
std::vector<BadValue> BadValues() {
  // 100 open and 100 closing brackets make 200 bytes, far below the size limit, so it is the depth
  // that gets this value refused.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  return {
      {"a string for a number", "Level_count", "\"7\"", "the value of Level_count is not a valid int"},
      {"a number for a flag", "Level_on", "1", "the value of Level_on is not a valid bool"},
      {"a flag in another case", "Level_on", "TRUE", "the value of Level_on is not a JSON literal"},
      {"yes for a flag", "Level_on", "yes", "not a JSON literal"},
      {"an unquoted string", "Level_label", "plain words", "the value of Level_label is not a JSON literal"},
      {"NaN", "Level_speed", "NaN", "not a JSON literal"},
      {"Infinity", "Level_speed", "Infinity", "not a JSON literal"},
      {"minus Infinity", "Level_speed", "-Infinity", "not a JSON literal"},
      {"a float out of range", "Level_speed", "1e39", "the value of Level_speed is not a valid float"},
      {"a double out of range", "Level_speed", "1e400", "the value of Level_speed"},
      {"an int out of range", "Level_count", "3000000000", "the value of Level_count is not a valid int"},
      {"a fraction for an int", "Level_count", "2.5", "the value of Level_count is not a valid int"},
      {"a list with a wrong element", "Level_order", "[1,\"2\"]", "the value of Level_order is not a valid int[]"},
      {"a huge array", "Level_order", "[1" + Repeated(",1", 40000) + "]",
       "the value of Level_order is longer than 65536 bytes"},
      {"a huge string", "Level_label", "\"" + std::string(70000, 'x') + "\"",
       "the value of Level_label is longer than 65536 bytes"},
      {"deep nesting", "Level_order", deep, "the value of Level_order is not accepted (nested too deeply)"},
      {"invalid UTF-8", "Level_label", "\"\xc3\x28\"", "the value of Level_label is not a JSON literal"},
      {"a duplicate member inside a value", "Level_at", R"({"x":1,"x":2})",
       "the value of Level_at is not accepted (a member appears twice)"},
      {"a value that adds a member", "Level_count", R"(1,"label":"injected")",
       "the value of Level_count is not a JSON literal"},
      {"a value that closes the object", "Level_count", R"(1},{"label":"injected")", "not a JSON literal"},
      {"an empty value", "Level_count", "", "the value of Level_count is not a JSON literal"},
      {"a key as long as the group name", "Level", "7", "key Level is shorter than the group name"},
  };
}
}  // namespace

TEST_F(LoadTest, BadRemoteValuesLeaveTheGroupAsItWasWithOneLineAndAreDroppedFromTheKeptValues) {
  for (const BadValue& bad : BadValues()) {
    SCOPED_TRACE(bad.name);
    // A new service for each row, with the loaded groups forgotten; otherwise the first row would
    // be the only one read.
    FreshService();
    service->Set("Level_speed", "9.5");  // a good value in the same load is not applied either
    // For rows whose bad key is Level_speed this replaces the good 9.5 set just above.
    service->Set(bad.key, bad.value);
    TestGroup g = Group("Level");
    log.Clear();
    published.clear();
    EXPECT_TRUE(Load(g));  // the caller still goes on
    // All fields but one are compared with their authored values, so a load that wrote some fields
    // before it met the bad one would show here.
    EXPECT_EQ(g.count, 3);
    EXPECT_FLOAT_EQ(g.speed, 1.5f);
    EXPECT_TRUE(g.on);
    EXPECT_EQ(g.label, "plain");
    EXPECT_EQ(g.order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(IsLoaded("Level"));
    // Exactly one line per refused load. The next checks look for the group, the reason and the
    // dropped key in that same line.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.Count("Remote values for Level were not applied"), 1u) << log.lines().front();
    EXPECT_EQ(log.Count(bad.reason), 1u) << log.lines().front();
    EXPECT_EQ(log.Count("dropping " + bad.key + " from the kept remote values"), 1u) << log.lines().front();
    EXPECT_FALSE(service->ValueBytes(bad.key)) << "the bad value is no longer kept";
    Frames(2);
    EXPECT_TRUE(published.empty());
    log.Clear();
    RemoteConfig::ForgetLoadedGroups();  // the next run's load applies the good values that are left
    Load(g);
    EXPECT_TRUE(IsLoaded("Level"));
    EXPECT_TRUE(log.lines().empty());
    // Where Level_speed itself was the bad key, its value has been dropped and no 9.5 is left to
    // apply.
    if (bad.key != "Level_speed") {
      EXPECT_FLOAT_EQ(g.speed, 9.5f);
    }
    Frames(2);  // the tracker publishes g while it lives
  }
}

TEST_F(LoadTest, AFailingServiceLeavesTheGroupAsItWasAndTheCallerGoesOn) {
  service->Set("Level_count", "7");
  // The service fails as a whole, so there is no bad key to drop, and the 7 must still be there
  // for the next run.
  service->SetFailing(true);
  TestGroup g = Group("Level");
  EXPECT_TRUE(Load(g));
  EXPECT_EQ(g.count, 3);
  EXPECT_EQ(log.Count("the remote-config service failed"), 1u);
  service->SetFailing(false);
  // Without this the second Load would skip the group, because a failed read also counts as this
  // run's read.
  RemoteConfig::ForgetLoadedGroups();  // the next run reads it again
  Load(g);
  EXPECT_EQ(g.count, 7);
}

// A group is read once per run, whatever came of it: a scene that loads it again (a factory
// switch reloads the main scene) finds it as the first load left it, and a refused group does not
// take the values that are left once its bad ones were dropped.
TEST_F(LoadTest, AReloadInTheSameRunFindsTheGroupAsItsFirstLoadLeftIt) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> values;
    bool failing;  // the service fails on the first load
    bool loaded;   // recorded as loaded and published
    int count;     // after each load of the run
    float speed;
  };
  // The first row is the accepted case. The others are refused for "-", which is no JSON literal,
  // for the key Level, which has no field part, and for a failing service. Each refused row also
  // holds a good value that must not slip in on a later load.
  const Row rows[] = {
      {"accepted", {{"Level_count", "7"}, {"Level_speed", "9.5"}}, false, true, 7, 9.5f},
      {"refused for a bad value", {{"Level_count", "-"}, {"Level_speed", "9.5"}}, false, false, 3, 1.5f},
      {"refused for a bad key", {{"Level", "1"}, {"Level_count", "7"}}, false, false, 3, 1.5f},
      {"refused by a failing service", {{"Level_count", "7"}}, true, false, 3, 1.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FreshService();
    for (const auto& [key, value] : row.values) service->Set(key, value);
    service->SetFailing(row.failing);
    TestGroup g = Group("Level");
    log.Clear();
    published.clear();
    // The first load decides. The second and third have to leave the fields, the loaded state and
    // the published list alone.
    for (int load = 0; load < 3; ++load) {
      SCOPED_TRACE("load " + std::to_string(load + 1));
      EXPECT_TRUE(Load(g));
      // The service is healthy from the second load on, so the unchanged fields show that the
      // group is not read again.
      service->SetFailing(false);
      EXPECT_EQ(g.count, row.count);
      EXPECT_FLOAT_EQ(g.speed, row.speed);
      EXPECT_EQ(IsLoaded("Level"), row.loaded);
      Frames(2);
    }
    // Counted after all three loads, so a refusal that was tried and logged again would give 3.
    EXPECT_EQ(log.Count("Remote values for Level were not applied"), row.loaded ? 0u : 1u) << "one line for the run";
    EXPECT_EQ(published.size(), row.loaded ? 1u : 0u) << "published once, and only when loaded";
  }
}

// ---- what each field declares it accepts ---------------------------------------------------

namespace {
// A group whose fields declare ranges, lengths, a rule of their own and a field kept from remote
// values, as the game's groups do.
class DeclaredGroup : public Velmora::GameOps::VariableGroup {
 public:
  double price = 10;
  std::vector<int> tiers{1, 2, 3};
  std::vector<std::string> names{"a"};
  std::string key = "Saved_0";

  const engine::FieldTable& Fields() const override {
    using engine::Field;
    // On a list, Range applies to each element and Length to the list: Length(3) demands exactly
    // three, Length(1, 2) accepts one or two. Checked adds a rule of the field's own, and
    // NotRemote refuses any remote value for the field.
    static const engine::FieldTable table({
        Field("price", &DeclaredGroup::price).Range(0, 1000),
        Field("tiers", &DeclaredGroup::tiers).Range(0, 9).Length(3),
        Field("names", &DeclaredGroup::names).Length(1, 2).Checked([](const engine::Json& j, std::string& why) {
          // The rule gets the parsed value and puts its reason in why. The comma expression
          // assigns the text and then returns false. The text follows "the value of Shop_names "
          // in the log line, which is why it starts with a verb.
          for (const auto& n : j)
            if (n != "a" && n != "b") return why = "names " + n.dump() + ", which is not a or b", false;
          return true;
        }),
        Field("key", &DeclaredGroup::key).NotRemote(),
    });
    return table;
  }
};

struct DeclaredLoad : LoadTest {
  DeclaredGroup g;
  std::string authored;
  // The base class sets up the service and the tracker first. The snapshot is taken after the name
  // is set and before any load, and serves as the authored state.
  void SetUp() override {
    LoadTest::SetUp();
    g.name = "Shop";
    authored = engine::JsonUtility::ToJson(g);
  }
  // Compares the whole group as JSON, so a field added to the table is covered without a new
  // check.
  bool IsAsAuthored() { return engine::JsonUtility::ToJson(g) == authored; }
};
}  // namespace

TEST_F(DeclaredLoad, ValuesOutsideTheirDeclarationFailTheLoadNamingTheKeyAndTheReason) {
  // Elements are counted from 0: in [1,-2,3] the reason names element 1, the -2. Shop_key is
  // refused for its key alone, although "MainMoney" is a good string.
  const BadValue cases[] = {
      {"a negative price", "Shop_price", "-5", "the value of Shop_price is -5, below the lowest accepted 0"},
      {"a huge price", "Shop_price", "1e308", "the value of Shop_price is 1e+308, above the highest accepted 1000"},
      {"a list element out of range", "Shop_tiers", "[1,-2,3]",
       "the value of Shop_tiers has element 1 that is -2, below the lowest accepted 0"},
      {"a short list", "Shop_tiers", "[1,2]", "the value of Shop_tiers has 2 elements where 3 are accepted"},
      {"a long list", "Shop_tiers", "[1,2,3,4]", "the value of Shop_tiers has 4 elements where 3 are accepted"},
      {"an empty list", "Shop_names", "[]", "the value of Shop_names has 0 elements where 1 to 2 are accepted"},
      {"a name the rule refuses", "Shop_names", "[\"a\",\"z\"]",
       "the value of Shop_names names \"z\", which is not a or b"},
      {"a field kept from remote values", "Shop_key", "\"MainMoney\"", "the key Shop_key is not remotely writable"},
  };
  // One group object serves all rows, which works because each refused load leaves it as authored.
  for (const BadValue& bad : cases) {
    SCOPED_TRACE(bad.name);
    FreshService();
    // A good price next to the bad value, which must not be applied either. The two price rows
    // overwrite it.
    service->Set("Shop_price", "20");
    service->Set(bad.key, bad.value);
    log.Clear();
    EXPECT_TRUE(Load(g));
    EXPECT_TRUE(IsAsAuthored()) << engine::JsonUtility::ToJson(g);
    EXPECT_FALSE(IsLoaded("Shop"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.Count(bad.reason), 1u) << log.lines().front();
    EXPECT_FALSE(service->ValueBytes(bad.key));
  }
}

// Both ends of a range belong to it: 1000 for the price, 0 and 9 for the tiers, and two names for
// the list of at most two.
TEST_F(DeclaredLoad, TheBoundsThemselvesAreAccepted) {
  service->Set("Shop_price", "1000");
  service->Set("Shop_tiers", "[0,9,0]");
  service->Set("Shop_names", "[\"b\",\"a\"]");
  EXPECT_TRUE(Load(g));
  EXPECT_DOUBLE_EQ(g.price, 1000);
  EXPECT_EQ(g.tiers, (std::vector<int>{0, 9, 0}));
  EXPECT_EQ(g.names, (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(DeclaredLoad, EveryBadKeyOfOneLoadIsNamedOnTheOneLineAndDropped) {
  // Two bad keys in one load. Checking must go on after the first, or the second would stay kept
  // and fail the next run as well.
  service->Set("Shop_price", "-1");
  service->Set("Shop_tiers", "[1]");
  service->Set("Shop_names", "[\"a\"]");  // good: stays kept for the next run
  Load(g);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.Count("the value of Shop_price is -1"), 1u) << log.lines().front();
  EXPECT_EQ(log.Count("the value of Shop_tiers has 1 element where"), 1u) << log.lines().front();
  // The dropped keys are joined with a comma. Shop_names is not among them, because its value was
  // good even though this load did not apply it.
  EXPECT_EQ(log.Count("dropping Shop_price, Shop_tiers from the kept remote values"), 1u) << log.lines().front();
  EXPECT_TRUE(service->ValueBytes("Shop_names"));
}

TEST_F(DeclaredLoad, ABadDefaultFailsTheLoadButIsNotAKeptValueToDrop) {
  // A default fails the same range check as a remote value, but it is not in the kept values, so
  // the line ends at "keeping its values" with no mention of dropping.
  service->SetDefaults({{"Shop_price", "-1"}});
  Load(g);
  EXPECT_TRUE(IsAsAuthored());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines().front(),
            "Remote values for Shop were not applied (the value of Shop_price is -1, below the lowest accepted 0); "
            "keeping its values");
}

TEST_F(DeclaredLoad, UnapplyPutsBackTheValuesFromBeforeTheRemoteOnesAndKeepsTheGroupLoaded) {
  service->Set("Shop_price", "30");
  Load(g);
  ASSERT_DOUBLE_EQ(g.price, 30);
  EXPECT_TRUE(RemoteConfig::Unapply(g));
  EXPECT_TRUE(IsAsAuthored());
  EXPECT_TRUE(IsLoaded("Shop")) << "the run goes on with the authored values";
  // The remote 30 is still in the service, but the group counts as read for this run, so the load
  // leaves the authored 10 in place.
  Load(g);
  EXPECT_DOUBLE_EQ(g.price, 10);
  // The first Unapply used up the saved values, so a second one reports false and changes nothing.
  EXPECT_FALSE(RemoteConfig::Unapply(g)) << "nothing left to put back";
}

TEST_F(DeclaredLoad, UnapplyRefusesAGroupThatNoRemoteValueChanged) {
  // Two separate reasons to refuse: this group was not loaded at all, while g below is loaded from
  // an empty service and so has no earlier values to return to.
  DeclaredGroup never;
  never.name = "Never";
  EXPECT_FALSE(RemoteConfig::Unapply(never)) << "not loaded";
  EXPECT_TRUE(Load(g));
  EXPECT_FALSE(RemoteConfig::Unapply(g)) << "loaded from no remote value";
}
