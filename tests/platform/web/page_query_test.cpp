// The page's query string as the game's command line.
#include <gtest/gtest.h>

#include "platform/web/PageQuery.h"

namespace web {
namespace {

using Args = std::vector<std::string>;

TEST(PageQuery, OptionsBecomeTheirCommandLineForm) {
  const struct {
    const char* query;
    Args args;
  } cases[] = {
      {"", {}},
      {"?", {}},
      {"?autoplay=1&seconds=60", {"--autoplay", "--seconds", "60"}},
      {"autoplay&seed=3", {"--autoplay", "--seed", "3"}},
      {"?autoplay=true", {"--autoplay"}},
      {"?autoplay=0&seconds=5", {"--seconds", "5"}},
      {"?bot=tapper&&seconds=", {"--bot", "tapper", "--seconds", ""}},
      {"?remoteConfig=http%3A%2F%2F127.0.0.1%3A9%2Fc.json", {"--remote-config", "http://127.0.0.1:9/c.json"}},
      {"?scene=Main+Scene", {"--scene", "Main Scene"}},
      {"?safeArea=88%2C40", {"--safe-area", "88,40"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ArgsFromQuery(c.query), c.args) << c.query;
}

TEST(PageQuery, NamesTheGameDoesNotTakeAreLeftOutAndNamed) {
  // A page option must never reach the desktop-only ones (--data, --screenshot) by its name.
  std::vector<std::string> ignored;
  // Left-out names drop their values too: neither /x nor a.png may turn up among the arguments.
  // The names are collected in query order.
  EXPECT_EQ(ArgsFromQuery("?data=/x&seconds=2&screenshot=a.png&headless", &ignored), (Args{"--seconds", "2"}));
  EXPECT_EQ(ignored, (Args{"data", "screenshot", "headless"}));
}

// An escape is decoded only with two hex digits after the percent sign: %41 is 0x41, the letter A,
// while %4 is cut short and %zz has no hex digits.
TEST(PageQuery, EscapesDecodeAndBrokenEscapesStayAsTheyAre) {
  const struct {
    const char* text;
    const char* decoded;
  } cases[] = {{"a%20b", "a b"}, {"%41%62", "Ab"}, {"100%", "100%"}, {"%4", "%4"}, {"%zz", "%zz"}, {"a+b", "a b"}};
  for (const auto& c : cases) EXPECT_EQ(DecodeQueryValue(c.text), c.decoded) << c.text;
}

}  // namespace
}  // namespace web
