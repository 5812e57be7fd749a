// Settings assets and the JSON utility: fields written in declaration order, JSON text laid onto
// the named fields, and every kind of bad text refused without touching a single field.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine.h"

using namespace engine;

namespace {

// This has one field of each kind that the tests lay JSON onto. The defaults are part of the
// expected text in the tests below, so changing a value or its place means changing those strings
// too.
struct Tuning : SettingsAsset {
  float speed = 1.5f;
  int count = 3;
  std::string label = "belt";
  bool on = true;
  std::vector<int> prices{10, 20};
  Vec3 where{1, 2, 3};
  Color tint{1, 0, 0, 1};
  double rate = 0.25;

  // The table holds member pointers, not values, so one static table serves every Tuning object.
  // The order of its entries is the order in which ToJson writes the keys.
  const FieldTable& Fields() const override {
    static const FieldTable table({Field("speed", &Tuning::speed), Field("count", &Tuning::count),
                                   Field("label", &Tuning::label), Field("on", &Tuning::on),
                                   Field("prices", &Tuning::prices), Field("where", &Tuning::where),
                                   Field("tint", &Tuning::tint), Field("rate", &Tuning::rate)});
    return table;
  }
};

struct MoreTuning : Tuning {
  int extra = 9;
  const FieldTable& Fields() const override {
    // The inherited entries come first and "extra" is added after them, so it is written last. The
    // Tuning made here is a temporary, but the table it returns is a function static and outlives
    // it.
    static const FieldTable table(Tuning().Fields(), {Field("extra", &MoreTuning::extra)});
    return table;
  }
};

// A second kind with no fields, used to ask for a name that is already held as a Tuning.
struct Other : SettingsAsset {
  const FieldTable& Fields() const override {
    static const FieldTable table;
    return table;
  }
};

// This relies on Json walking its members in the order of the text. If they were sorted by name,
// "count" would come out first and the order test would mean nothing.
std::vector<std::string> Keys(const std::string& json) {
  std::vector<std::string> keys;
  const Json j = Json::parse(json);
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

}  // namespace

TEST(JsonUtilityTest, FieldsAreWrittenInDeclarationOrder) {
  Tuning t;
  // Whole floats keep their ".0" while ints have none, and vectors and colors become objects with
  // named parts.
  EXPECT_EQ(JsonUtility::ToJson(t),
            R"({"speed":1.5,"count":3,"label":"belt","on":true,"prices":[10,20],)"
            R"("where":{"x":1.0,"y":2.0,"z":3.0},"tint":{"r":1.0,"g":0.0,"b":0.0,"a":1.0},"rate":0.25})");
  EXPECT_EQ(Keys(JsonUtility::ToJson(MoreTuning())),
            (std::vector<std::string>{"speed", "count", "label", "on", "prices", "where", "tint", "rate", "extra"}));
}

TEST(JsonUtilityTest, AFloatIsWrittenInItsShortestForm) {
  Tuning t;
  // As a double, 0.1f is 0.10000000149..., so the writer has to pick the shortest digits that
  // identify the float, not those of the widened value.
  t.speed = 0.1f;
  t.where = {0.3f, -2.7f, 1e-3f};
  const Json j = Json::parse(JsonUtility::ToJson(t));
  EXPECT_EQ(j["speed"].dump(), "0.1");
  EXPECT_EQ(j["where"].dump(), R"({"x":0.3,"y":-2.7,"z":0.001})");
  Tuning back;
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(JsonUtility::ToJson(t), back));
  // Exact equality is intended: the short text must read back to the very same float.
  EXPECT_EQ(back.speed, 0.1f);
  EXPECT_EQ(back.where, t.where);
}

TEST(JsonUtilityTest, OverwriteSetsTheNamedFieldsAndKeepsTheRest) {
  struct Case {
    const char* text;
    std::function<void(Tuning&)> expect;  // applied to a default Tuning to get the wanted result
  };
  // Several rules are fixed here. A whole number is accepted for a float, an unknown key is
  // skipped with everything nested in it, and an empty array replaces the old list. A partial
  // object changes only the parts it names, so {"y": 5} turns (1, 2, 3) into (1, 5, 3). Both ends
  // of the int range fit, and an escaped character is stored as UTF-8 bytes.
  const Case cases[] = {
      {R"({})", [](Tuning&) {}},
      {R"({"count": 7})", [](Tuning& t) { t.count = 7; }},
      {R"({"speed": 2, "label": "fast"})", [](Tuning& t) { t.speed = 2, t.label = "fast"; }},
      {R"({"nobody": [1, {"x": 2}], "count": -4})", [](Tuning& t) { t.count = -4; }},
      {R"({"prices": []})", [](Tuning& t) { t.prices.clear(); }},
      {R"({"where": {"y": 5}})", [](Tuning& t) { t.where.y = 5; }},
      {R"({"tint": {"a": 0.5}})", [](Tuning& t) { t.tint.a = 0.5f; }},
      {R"({"on": false, "rate": 1e300})", [](Tuning& t) { t.on = false, t.rate = 1e300; }},
      {R"({"count": 2147483647})", [](Tuning& t) { t.count = 2147483647; }},
      {R"({"count": -2147483648})", [](Tuning& t) { t.count = -2147483648; }},
      {R"( {"label": "caf\u00e9"} )", [](Tuning& t) { t.label = "caf\xc3\xa9"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Both start from the same defaults, one changed by the text and the other by plain code, so a
    // field changed by mistake shows up in the comparison of their JSON.
    Tuning got, want;
    c.expect(want);
    std::string error;
    EXPECT_TRUE(JsonUtility::FromJsonOverwrite(c.text, got, &error)) << error;
    EXPECT_EQ(JsonUtility::ToJson(got), JsonUtility::ToJson(want));
  }
}

TEST(JsonUtilityTest, BadTextIsRefusedWithoutTouchingAnyField) {
  // A reader that recursed once per bracket could exhaust the stack on 100000 levels. The
  // 100-level text must be refused too, so the depth limit lies below that and also holds inside a
  // key that no field claims.
  const std::string deep = std::string(R"({"nobody": )") + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::string deepish = std::string(R"({"nobody": )") + std::string(100, '[') + std::string(100, ']') + "}";
  // An int field takes no fraction, not even 7.0, and numbers must fit their field: 1e39 is beyond
  // a float and 1e400 beyond a double. Repeated keys are refused at any depth, even under an
  // unknown name. "count" and a bad "speed" appear in both orders, so a valid field must stay
  // unwritten whether the bad one comes before or after it. The entries are std::string so that
  // the last one can carry a zero byte in its middle.
  const std::string cases[] = {
      "",
      "{",
      "not json",
      "[1, 2]",
      "42",
      R"("text")",
      "null",
      R"({} {})",
      R"({"count": 7} trailing)",
      R"({"count": 7 /* note */})",
      R"({"count": 7,})",
      R"({'count': 7})",
      R"({"count": "3"})",
      R"({"count": 2.5})",
      R"({"count": 7.0})",
      R"({"count": true})",
      R"({"count": null})",
      R"({"on": 1})",
      R"({"label": 5})",
      R"({"prices": 3})",
      R"({"prices": [1, "2"]})",
      R"({"prices": [1, 2.5]})",
      R"({"where": [1, 2, 3]})",
      R"({"where": {"x": "1"}})",
      R"({"tint": {"r": 1e39}})",
      R"({"count": 3000000000})",
      R"({"count": -3000000000})",
      R"({"count": 18446744073709551616})",
      R"({"speed": 1e39})",
      R"({"rate": 1e400})",
      R"({"rate": -1e400})",
      R"({"speed": NaN})",
      R"({"speed": Infinity})",
      R"({"speed": -Infinity})",
      R"({"count": 1, "count": 2})",
      R"({"where": {"x": 1, "x": 2}})",
      R"({"nobody": {"a": 1, "a": 2}})",
      R"({"count": 7, "speed": "fast"})",
      R"({"speed": "fast", "count": 7})",
      deepish,
      deep,
      std::string(R"({"label": "a)") + '\0' + R"(b"})",
  };
  for (const std::string& text : cases) {
    // The deepest text is about 200000 characters long, so the trace shows only its start.
    SCOPED_TRACE(text.size() > 80 ? text.substr(0, 80) + "..." : text);
    Tuning t;
    const std::string before = JsonUtility::ToJson(t);
    std::string error;
    EXPECT_FALSE(JsonUtility::FromJsonOverwrite(text, t, &error));
    EXPECT_FALSE(error.empty()) << "the reason is given";
    EXPECT_EQ(JsonUtility::ToJson(t), before);
  }
}

namespace {
struct TempContent : ::testing::Test {
  // This is read while the fixture is being constructed, before SetUp replaces the root, so
  // TearDown can put the old value back.
  std::filesystem::path oldRoot = Resources::contentRoot();
  std::filesystem::path root;
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/engine-assets-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root = dir;
    std::filesystem::create_directories(root / "settings");
    Resources::SetContentRoot(root);
    // Loaded assets are kept for the whole process, so any left by an earlier test are dropped
    // before this one asks for a name.
    Assets::Clear();
  }
  void TearDown() override {
    Assets::Clear();
    Resources::SetContentRoot(oldRoot);
    std::filesystem::remove_all(root);
  }
  void Write(const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next Get. Writing a name again replaces the old file.
    std::ofstream(root / "settings" / (name + ".json")) << text;
  }
};
}  // namespace

TEST_F(TempContent, AssetsLoadFromContentAndStayOneInstancePerName) {
  Write("Belt", R"({"count": 11, "label": "from file"})");
  Tuning& belt = Assets::Get<Tuning>("Belt");
  EXPECT_EQ(belt.name, "Belt");
  EXPECT_EQ(belt.count, 11);
  EXPECT_EQ(belt.label, "from file");
  EXPECT_EQ(belt.speed, 1.5f) << "fields the file does not name keep their values from code";
  belt.count = 12;
  // The file now says 99, but the next Get must return the object already in memory with its 12,
  // which shows that the file is not read again.
  Write("Belt", R"({"count": 99})");
  EXPECT_EQ(&Assets::Get<Tuning>("Belt"), &belt);
  EXPECT_EQ(Assets::Get<Tuning>("Belt").count, 12) << "loaded once, kept for the process";
  EXPECT_NE(&Assets::Get<Tuning>("Crane"), &belt);
}

TEST_F(TempContent, AnAssetWithoutAFileKeepsItsValuesFromCode) {
  Tuning& t = Assets::Get<Tuning>("Unwritten");
  EXPECT_EQ(JsonUtility::ToJson(t), JsonUtility::ToJson(Tuning()));
}

TEST_F(TempContent, AnInvalidContentFileIsAnErrorNamingTheFile) {
  Write("Broken", R"({"count": "many"})");
  // The error is caught by hand instead of with EXPECT_THROW because its message has to contain
  // the full path of the file.
  try {
    Assets::Get<Tuning>("Broken");
    FAIL() << "no error";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find((root / "settings" / "Broken.json").string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(Assets::Find("Broken"), nullptr) << "a failed load keeps nothing half-made";
}

TEST_F(TempContent, OneNameAskedForAsTwoKindsIsAnError) {
  // The first request fixes the kind held under this name, so the second cannot be answered with
  // an Other and must throw.
  Assets::Get<Tuning>("Shared");
  EXPECT_THROW(Assets::Get<Other>("Shared"), ContentError);
}
