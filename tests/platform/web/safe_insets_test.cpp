// The page's safe-area insets become the game's notch and corner rounding: the widgets' safe
// rectangle keeps off every inset, and off no more than the game's two figures must.
#include <gtest/gtest.h>

#include "platform/web/SafeInsets.h"

namespace web {
namespace {

using desktop::SafeArea;
using desktop::UiRect;

TEST(SafeInsets, TheSafeRectangleKeepsOffEveryInsetAndNoFurtherThanItMust) {
  const struct {
    const char* what;
    CanvasInsets insets;  // top, right, bottom, left
    int width, height;
    SafeArea least;
    UiRect expected;  // from the bottom left
  } cases[] = {
      {"no insets: the whole canvas", {}, 1170, 2532, {}, {0, 0, 1170, 2532}},
      {"a notch and a home bar upright", {141, 0, 102, 0}, 1170, 2532, {}, {102, 102, 966, 2289}},
      {"a camera hole shallower than the corners", {30, 40, 40, 40}, 1080, 2340, {}, {40, 40, 1000, 2260}},
      {"turned with the notch on the left", {0, 141, 63, 141}, 2532, 1170, {}, {141, 141, 2250, 888}},
      {"turned with the notch on the right: the rounding covers it",
       {0, 141, 63, 0},
       2532,
       1170,
       {},
       {141, 141, 2250, 888}},
      {"the page's safeArea option is the least",
       {20, 0, 0, 0},
       1080,
       1920,
       {88, 100},
       {29.29f, 29.29f, 1021.42f, 1802.71f}},
      {"insets beyond the option win", {141, 0, 102, 0}, 1170, 2532, {88, 100}, {102, 102, 966, 2289}},
  };
  for (const auto& c : cases) {
    const SafeArea safe = SafeAreaFor(c.insets, c.width, c.height, c.least);
    const UiRect r = desktop::UiLayout::SafeRect(c.width, c.height, safe);
    EXPECT_NEAR(r.x, c.expected.x, 0.02f) << c.what;
    EXPECT_NEAR(r.y, c.expected.y, 0.02f) << c.what;
    EXPECT_NEAR(r.width, c.expected.width, 0.02f) << c.what;
    EXPECT_NEAR(r.height, c.expected.height, 0.02f) << c.what;
    EXPECT_GE(r.x, c.insets.left) << c.what;
    EXPECT_GE(r.y, c.insets.bottom) << c.what;
    EXPECT_GE(static_cast<float>(c.width) - r.x - r.width, c.insets.right) << c.what;
    EXPECT_GE(static_cast<float>(c.height) - r.y - r.height, c.insets.top) << c.what;
  }
}

}  // namespace
}  // namespace web
