// The browser save's text: what is written reads back the same, and a damaged text is told apart
// from a damaged entry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/web/SaveText.h"

namespace web {
namespace {

TEST(SaveText, EveryKindOfValueReadsBackAsWritten) {
  const SavedValues values{{"MainMoney", 1234.5},
                           {"FactoryValue", 3},
                           {"Name", std::string("quote \" and \\ and \xc3\xa9")},
                           {"Tiny", 5e-324},
                           {"Negative", std::numeric_limits<int>::min()},
                           {"Infinite", std::numeric_limits<double>::infinity()},
                           {"Empty", std::string()}};
  std::string why;
  const auto read = ReadSaveText(WriteSaveText(values, 0), &why);
  ASSERT_TRUE(read) << why;
  EXPECT_EQ(read->values, values);
  EXPECT_TRUE(read->unreadable.empty());
}

TEST(SaveText, NotANumberStaysAFloatThatIsNotANumber) {
  const auto read = ReadSaveText(WriteSaveText({{"k", std::nan("")}}, 0), nullptr);
  ASSERT_TRUE(read);
  ASSERT_TRUE(std::holds_alternative<double>(read->values.at("k")));
  EXPECT_TRUE(std::isnan(std::get<double>(read->values.at("k"))));
}

TEST(SaveText, AnIntegerKeepsItsKind) {
  // 2 written as an int must not come back as the float 2.0, nor the float 2.0 as an int.
  const auto read = ReadSaveText(WriteSaveText({{"i", 2}, {"f", 2.0}}, 0), nullptr);
  ASSERT_TRUE(read);
  EXPECT_TRUE(std::holds_alternative<int>(read->values.at("i")));
  EXPECT_TRUE(std::holds_alternative<double>(read->values.at("f")));
}

TEST(SaveText, TheGameTimeOfTheFrameReadsBackAndAnOlderSaveHasNone) {
  const auto read = ReadSaveText(WriteSaveText({{"MainMoney", 20.0}}, 41.75), nullptr);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->gameTime, 41.75);
  const auto older = ReadSaveText(R"({"format":1,"values":{"MainMoney":["f",20]}})", nullptr);
  ASSERT_TRUE(older);
  EXPECT_FALSE(older->gameTime);
  EXPECT_EQ(older->values, (SavedValues{{"MainMoney", 20.0}}));
}

// The reason is compared word for word. An object without a format counts as an unknown format,
// not as a missing set of values.
TEST(SaveText, TextsThatAreNoSaveAreRefusedWithTheReason) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"", "it is not JSON"},
      {"{\"format\":1,\"values\":{\"a\":[\"i\",1]", "it is not JSON"},  // cut off mid-write
      {"[1,2]", "it holds no saved values"},
      {"{\"format\":1}", "it holds no saved values"},
      {"{\"format\":2,\"values\":{}}", "it is in a format this game does not read"},
      {"{\"values\":{}}", "it is in a format this game does not read"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(ReadSaveText(c.text, &why)) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
}

TEST(SaveText, AnEntryOfTheWrongShapeMakesOnlyItsKeyUnreadable) {
  const char* text = R"({"format":1,"values":{"good":["i",7],"bare":7,"kind":["x",1],"big":["i",4294967296],)"
                     R"("word":["f","many"],"text":["s",3]}})";
  const auto read = ReadSaveText(text, nullptr);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->values, (SavedValues{{"good", 7}}));
  for (const char* key : {"bare", "kind", "big", "word", "text"}) EXPECT_EQ(read->unreadable.count(key), 1u) << key;
}

}  // namespace
}  // namespace web
