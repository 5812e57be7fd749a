// What a settings field declares it accepts beyond its type: a range for numbers and the numbers
// of a list, a length for lists, a rule of its own. Authored text and remote text are held to the
// same declaration; a refused member leaves every field as it was and says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"

using namespace engine;

namespace {

// The defaults satisfy the declarations below, so a test can change one member and know that any
// refusal comes from that member.
struct Shop : SettingsAsset {
  double price = 10;
  int stock = 3;
  float rate = 0.5f;
  std::vector<double> tiers{1, 2, 3};
  std::vector<std::string> aisles{"north"};
  std::string key = "Shop_0";

  const FieldTable& Fields() const override {
    // Built on the first call and shared by all Shop objects. The fields are given as member
    // pointers, not addresses, so the table is tied to no one object and works on whichever is
    // passed in.
    static const FieldTable table({
        Field("price", &Shop::price).Range(0, 1e6),
        Field("stock", &Shop::stock).Range(1, 99),
        Field("rate", &Shop::rate).Range(0.1, 2),
        Field("tiers", &Shop::tiers).Range(0, 100).Length(3),
        Field("aisles", &Shop::aisles).Length(1, 2).Checked([](const Json& j, std::string& why) {
          // get_ref reads the string without copying it and throws on any other type, so this rule
          // relies on the elements having been checked as strings beforehand. The comma expression
          // fills in why and then returns false.
          for (const auto& a : j)
            if (a.get_ref<const std::string&>().empty()) return why = "names an aisle without a name", false;
          return true;
        }),
        Field("key", &Shop::key).NotRemote(),
    });
    return table;
  }
};

struct Case {
  const char* text;
  const char* reason;  // the whole reason FromJsonOverwrite gives; empty: accepted
};

}  // namespace

TEST(FieldDeclarationTest, MembersOutsideTheirFieldsDeclarationAreRefusedWithTheReason) {
  // Elements are counted from 0, so -3 in [1, 2, -3] is element 2. The last case puts a good price
  // before a bad stock: the price must not stay at 5 when the stock is refused.
  const Case cases[] = {
      {R"({"price": -0.5})", "member price is -0.5, below the lowest accepted 0"},
      {R"({"price": 1e308})", "member price is 1e+308, above the highest accepted 1000000"},
      {R"({"stock": 0})", "member stock is 0, below the lowest accepted 1"},
      {R"({"stock": 100})", "member stock is 100, above the highest accepted 99"},
      {R"({"rate": 0.05})", "member rate is 0.05, below the lowest accepted 0.1"},
      {R"({"stock": "3"})", "member stock is not a valid int"},
      {R"({"tiers": [1, 2, -3]})", "member tiers has element 2 that is -3, below the lowest accepted 0"},
      {R"({"tiers": [1, 2]})", "member tiers has 2 elements where 3 are accepted"},
      {R"({"tiers": []})", "member tiers has 0 elements where 3 are accepted"},
      {R"({"aisles": []})", "member aisles has 0 elements where 1 to 2 are accepted"},
      {R"({"aisles": ["a", "b", "c"]})", "member aisles has 3 elements where 1 to 2 are accepted"},
      {R"({"aisles": ["a", ""]})", "member aisles names an aisle without a name"},
      {R"({"price": 5, "stock": 0})", "member stock is 0, below the lowest accepted 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh object for each case, so that no case builds on what another one left.
    Shop shop;
    // Comparing the whole object as text covers all declared fields at once.
    const std::string before = JsonUtility::ToJson(shop);
    std::string error;
    EXPECT_FALSE(JsonUtility::FromJsonOverwrite(c.text, shop, &error));
    EXPECT_EQ(error, c.reason);
    EXPECT_EQ(JsonUtility::ToJson(shop), before) << "a refused text sets no field, not even the good ones";
  }
}

TEST(FieldDeclarationTest, TheBoundsAreAcceptedAndAFieldKeptFromRemoteValuesStillLoadsFromContent) {
  Shop shop;
  std::string error;
  // Both ends of a range belong to it: price and rate sit at their highest, stock at its lowest,
  // tiers holds 0 and 100, and aisles has its full two elements.
  ASSERT_TRUE(JsonUtility::FromJsonOverwrite(
      R"({"price": 1e6, "stock": 1, "rate": 2, "tiers": [0, 100, 0], "aisles": ["a", "b"], "key": "Shop_9"})", shop,
      &error))
      << error;
  EXPECT_DOUBLE_EQ(shop.price, 1e6);
  EXPECT_EQ(shop.stock, 1);
  EXPECT_EQ(shop.tiers, (std::vector<double>{0, 100, 0}));
  EXPECT_EQ(shop.key, "Shop_9") << "only the remote-config service asks whether a field is remote";
}

TEST(FieldDeclarationTest, AFieldDeclaresNothingUntilItsDeclarationSaysSo) {
  struct Plain : SettingsAsset {
    int count = 0;
    const FieldTable& Fields() const override {
      static const FieldTable table({Field("count", &Plain::count)});
      return table;
    }
  } asset;
  const FieldInfo* plain = asset.Fields().Find("count");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->remote);
  std::string why;
  // One above the lowest 32-bit int: without a Range only the type limits the value.
  EXPECT_TRUE(plain->Accepts(asset, Json(-2147483647), why));
  EXPECT_FALSE(plain->Accepts(asset, Json("7"), why));
  // A number written as text is not converted. The reason comes without the "member count" in
  // front, since FromJsonOverwrite puts the member's name before what the field itself reports.
  EXPECT_EQ(why, "is not a valid int");
  // The counterpart of the check above: a field is remote unless NotRemote is declared.
  EXPECT_FALSE(Shop().Fields().Find("key")->remote);
}
