// The tuning model: where each value came from, values tuned by hand checked as remote values are,
// resets back to what the run would have without them, and the document of what differs from the
// authored content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/JsonUtility.h"
#include "platform/engine/SettingsAsset.h"
#include "platform/engine/Tuning.h"

namespace {
using engine::Json;
using engine::Tuning;
using engine::ValueSource;

// A group with the kinds of limits the game's groups declare.
class Knobs : public engine::SettingsAsset {
 public:
  // These initial values are the authored content here: resets return to them and the export
  // leaves out fields that equal them.
  int price = 10;
  float speed = 1.5f;
  bool on = true;
  std::vector<int> pay{1, 2, 3};
  std::string mode = "a";
  // This field is in the table but closed to remote values, so the tests can tell "not writable"
  // from "no such field".
  std::string _key = "SaveKey";

  const engine::FieldTable& Fields() const override {
    // The table is built on the first call and shared by all instances. It holds member pointers,
    // not addresses, so it fits both groups in the fixture.
    static const engine::FieldTable table({
        engine::Field("price", &Knobs::price).Range(0, 1000),
        engine::Field("speed", &Knobs::speed),
        engine::Field("on", &Knobs::on),
        engine::Field("pay", &Knobs::pay).Length(3),
        engine::Field("mode", &Knobs::mode).Checked([](const Json& v, std::string& why) {
          // The comma expression writes the reason and then yields false, which keeps the refusal
          // inside the conditional.
          return v == "a" || v == "b" ? true : (why = "names " + v.get<std::string>() + ", which is no mode", false);
        }),
        engine::Field("_key", &Knobs::_key).NotRemote(),
    });
    return table;
  }
};

// Both groups are of one type and have the same fields, so a key that lands on the wrong group
// shows up as a changed value there.
struct TuningTest : ::testing::Test {
  Knobs knobs, more;  // "Knobs" and "Knobs2": one name begins with the other
  // The model is one instance shared by the whole process, so whatever a test leaves in it would
  // reach the next one.
  Tuning& model = Tuning::Instance();

  void SetUp() override {
    Tuning::Clear();
    // Keys are made of the group's name, an underscore and the field, as in `Knobs_price`, so the
    // names are given before the groups are tracked.
    knobs.name = "Knobs";
    more.name = "Knobs2";
    model.Track(knobs);
    model.Track(more);
  }
  // This runs before the fixture's members are destroyed, so the model lets go of the groups while
  // they still exist.
  void TearDown() override { Tuning::Clear(); }

  ValueSource SourceOf(const Knobs& g, const std::string& field) {
    for (const auto& f : model.FieldsOf(g))
      if (f.field == field) return f.source;
    // `ADD_FAILURE` marks the test as failed but does not leave the function, so a value still has
    // to be returned.
    ADD_FAILURE() << "no field " << field;
    return ValueSource::Authored;
  }
  // What a group's load does: the remote value onto the field, noted, then the tuned values on top.
  void RemoteLoad(Knobs& g, const std::string& field, const std::string& text, bool kept) {
    // The text is pasted in as it is, giving for example {"price":20}, so callers must pass a
    // valid JSON literal. A failed assertion here ends this helper and not the calling test.
    ASSERT_TRUE(engine::JsonUtility::FromJsonOverwrite("{\"" + field + "\":" + text + "}", g));
    model.NoteRemote(g.name + "_" + field, kept);
    // This comes after the field is written and noted, because it lays tuned values over the
    // remote one and a reset must later find that remote value beneath.
    model.AfterRemoteLoad(g);
  }
};

TEST_F(TuningTest, ListsTheRemotelyWritableFieldsAsAuthoredUntilSomethingSetsThem) {
  std::vector<std::string> names;
  for (const auto& f : model.FieldsOf(knobs)) {
    names.push_back(f.field);
    EXPECT_EQ(f.source, ValueSource::Authored) << f.field;
    EXPECT_EQ(f.key, "Knobs_" + f.field);
  }
  // The order is that of the field table, and `_key` is missing because it is not remotely
  // writable.
  EXPECT_EQ(names, (std::vector<std::string>{"price", "speed", "on", "pay", "mode"})) << "a storage key is shown";
  EXPECT_EQ(model.FieldsOf(knobs)[0].value, 10);
  EXPECT_EQ(model.FieldsOf(knobs)[3].type, "int[]");
}

TEST_F(TuningTest, NamesEachSourceAsThePanelShowsIt) {
  EXPECT_STREQ(engine::SourceName(ValueSource::Authored), "authored");
  EXPECT_STREQ(engine::SourceName(ValueSource::Remote), "remote");
  EXPECT_STREQ(engine::SourceName(ValueSource::Kept), "kept from an earlier fetch");
  EXPECT_STREQ(engine::SourceName(ValueSource::Tuned), "tuned here");
}

TEST_F(TuningTest, RefusesWhatARemoteValueCouldNotSetAndLeavesTheFieldAsItWas) {
  struct Case {
    // `reason` is a part of the expected message. Where it is just the key, the row asks no more
    // than that the message names the key.
    std::string key, text, reason;
  } cases[] = {
      {"Knobs_price", "-5", "below the lowest accepted 0"},
      {"Knobs_price", "\"ten\"", "Knobs_price"},
      {"Knobs_price", "5,\"speed\":9", "is not a JSON literal"},
      {"Knobs_price", "five", "is not a JSON literal"},
      {"Knobs_pay", "[1,2]", "Knobs_pay"},
      {"Knobs_mode", "\"c\"", "names c, which is no mode"},
      {"Knobs__key", "\"Other\"", "is not remotely writable"},
      {"Knobs_nothing", "1", "names no field"},
      {"Nobody_price", "1", "names no field"},
      {"Knobs", "1", "names no field"},
  };
  for (const Case& c : cases) {
    // A fresh string for each row keeps an earlier reason from satisfying the search below.
    std::string why;
    EXPECT_FALSE(model.Check(c.key, c.text, why)) << c.key << "=" << c.text;
    // `Check` and `Set` must agree. The row with `5,"speed":9` shows why literals are tested:
    // pasted into an object, that text would set a second field as well.
    EXPECT_FALSE(model.Set(c.key, c.text, why)) << c.key << "=" << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.key << "=" << c.text << ": " << why;
  }
  // After all the refusals nothing may have changed, neither the fields nor the list of tuned
  // values.
  EXPECT_EQ(knobs.price, 10);
  EXPECT_EQ(knobs.pay, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(knobs.mode, "a");
  EXPECT_EQ(knobs._key, "SaveKey");
  EXPECT_TRUE(model.tuned().empty());
}

TEST_F(TuningTest, ASetValueGoesOntoItsOwnGroupAndIsMarkedTunedHere) {
  std::string why;
  // This key also begins with "Knobs", so matching a group by a bare prefix could send the 40 to
  // the wrong one.
  ASSERT_TRUE(model.Set("Knobs2_price", "40", why)) << why;
  ASSERT_TRUE(model.Set("Knobs_pay", "[4,5,6]", why)) << why;
  EXPECT_EQ(more.price, 40);
  EXPECT_EQ(knobs.price, 10) << "the shorter group name took the key";
  EXPECT_EQ(knobs.pay, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(SourceOf(more, "price"), ValueSource::Tuned);
  // Sources are kept per field: this group's `pay` was just tuned, yet its `price` still counts as
  // authored.
  EXPECT_EQ(SourceOf(knobs, "price"), ValueSource::Authored);
}

TEST_F(TuningTest, RemoteValuesAreMarkedByWhetherThisRunFetchedThem) {
  // The last argument tells whether the value was kept from an earlier fetch: false gives Remote
  // and true gives Kept.
  RemoteLoad(knobs, "price", "20", false);
  RemoteLoad(knobs, "speed", "3", true);
  EXPECT_EQ(SourceOf(knobs, "price"), ValueSource::Remote);
  EXPECT_EQ(SourceOf(knobs, "speed"), ValueSource::Kept);
  EXPECT_EQ(SourceOf(knobs, "on"), ValueSource::Authored);
}

TEST_F(TuningTest, AResetPutsBackTheRemoteValueATunedOneCovered) {
  RemoteLoad(knobs, "price", "20", false);
  std::string why;
  ASSERT_TRUE(model.Set("Knobs_price", "30", why));
  // The second edit must not take the first one's 30 for the covered value; the reset below has to
  // reach the 20 beneath both.
  ASSERT_TRUE(model.Set("Knobs_price", "35", why)) << "a second edit of a tuned field";
  EXPECT_TRUE(model.Reset("Knobs_price"));
  EXPECT_EQ(knobs.price, 20);
  EXPECT_EQ(SourceOf(knobs, "price"), ValueSource::Remote);
  EXPECT_FALSE(model.Reset("Knobs_price")) << "nothing tuned is left to reset";
}

TEST_F(TuningTest, AValueSetBeforeTheGroupsLoadStaysOnTopOfTheRemoteOne) {
  std::string why;
  ASSERT_TRUE(model.Set("Knobs_price", "30", why));
  // The load writes 20 over the tuned 30, then the tuned value is laid on top again. The 20 is
  // remembered as what lies beneath, so the reset can return to it.
  RemoteLoad(knobs, "price", "20", true);
  EXPECT_EQ(knobs.price, 30);
  EXPECT_EQ(SourceOf(knobs, "price"), ValueSource::Tuned);
  model.Reset("Knobs_price");
  EXPECT_EQ(knobs.price, 20) << "the reset goes back to the remote value, not the authored one";
  EXPECT_EQ(SourceOf(knobs, "price"), ValueSource::Kept);
}

TEST_F(TuningTest, AGroupResetLeavesTheOtherGroupsTunedValues) {
  std::string why;
  ASSERT_TRUE(model.Set("Knobs_price", "1", why));
  ASSERT_TRUE(model.Set("Knobs_on", "false", why));
  ASSERT_TRUE(model.Set("Knobs2_price", "2", why));
  // The name has to match in full, since "Knobs2" begins with it and must keep its tuned price.
  model.ResetGroup("Knobs");
  EXPECT_EQ(knobs.price, 10);
  EXPECT_TRUE(knobs.on);
  EXPECT_EQ(more.price, 2);
  ASSERT_EQ(model.tuned().size(), 1u);
  EXPECT_EQ(model.tuned()[0].first, "Knobs2_price");
}

TEST_F(TuningTest, ExportsEveryFieldThatDiffersFromTheAuthoredContentAsValueTexts) {
  std::string why;
  // The remote 2.25 is covered by the tuned 0.1 below, and the document carries the value in
  // force.
  RemoteLoad(knobs, "speed", "2.25", false);
  ASSERT_TRUE(model.Set("Knobs2_pay", "[7,8,9]", why));
  ASSERT_TRUE(model.Set("Knobs_price", "10", why)) << "tuned, but to the authored value";
  ASSERT_TRUE(model.Set("Knobs_speed", "0.1", why));
  const Json doc = Json::parse(model.Export());
  // The values are strings holding JSON text, not numbers. The float must come out as "0.1" and
  // not with the extra digits of its binary form. `Knobs_price` is left out because 10 equals the
  // authored value.
  EXPECT_EQ(doc, (Json{{"Knobs_speed", "0.1"}, {"Knobs2_pay", "[7,8,9]"}})) << model.Export();
  // The texts are values the same check takes back.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    EXPECT_TRUE(model.Check(it.key(), it.value().get<std::string>(), why)) << it.key() << ": " << why;
}

TEST_F(TuningTest, ExportsAnEmptyDocumentForTheAuthoredContent) {
  EXPECT_EQ(Json::parse(model.Export()), Json::object());
}

// "Knobs2" is tracked as a group no fetch applies, while "Knobs", whose name begins its name, is
// read: every key goes by the group it really names.
TEST_F(TuningTest, AGroupNoFetchAppliesIsTunedForTheRunButLeftOutOfTheDocument) {
  // `SetUp` has already tracked both groups as read, so they are dropped first and tracked again
  // with different settings.
  Tuning::Clear();
  model.Track(knobs);
  model.Track(more, engine::RemoteReading::NotRead);
  std::string why;
  ASSERT_TRUE(model.Set("Knobs_price", "20", why)) << why;
  ASSERT_TRUE(model.Set("Knobs2_price", "30", why)) << why;
  EXPECT_EQ(more.price, 30) << "the run plays the tuned value";
  EXPECT_TRUE(model.FieldsOf(knobs)[0].readRemotely);
  EXPECT_FALSE(model.FieldsOf(more)[0].readRemotely);
  EXPECT_EQ(Json::parse(model.Export()), (Json{{"Knobs_price", "20"}}));
  std::vector<std::string> differing;
  // `Differing` covers both groups, while the export above keeps to the one that a fetch can
  // reach.
  for (const auto& f : model.Differing()) differing.push_back(f.key);
  EXPECT_EQ(differing, (std::vector<std::string>{"Knobs_price", "Knobs2_price"})) << "a forecast plays both";
  // Unknown fields and unknown groups are passed over in silence, and the rest keep the order they
  // were given in.
  EXPECT_EQ(model.NotReadRemotely({"Knobs_price", "Knobs2_price", "Knobs2_nothing", "Other_price", "Knobs2_on"}),
            (std::vector<std::string>{"Knobs2_price", "Knobs2_on"}));
  EXPECT_EQ(engine::NotReadRemotelyLine({{"Knobs_on", "false"}, {"Knobs2_on", "false"}, {"Knobs2_pay", "[1,1,1]"}}),
            "Remote config values Knobs2_on, Knobs2_pay are not read remotely: nothing loads their groups from remote "
            "values, so the authored values apply");
  EXPECT_EQ(engine::NotReadRemotelyLine({{"Knobs2_on", "false"}}),
            "Remote config value Knobs2_on is not read remotely: nothing loads its group from remote values, so the "
            "authored value applies");
  // With nothing to report the line is empty, so a key of no known group does not cause a message.
  EXPECT_EQ(engine::NotReadRemotelyLine({{"Knobs_on", "false"}, {"Unknown_on", "false"}}), "");
}

}  // namespace
