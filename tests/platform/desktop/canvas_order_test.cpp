// Layers of widgets: a top-level object's Canvas sorting order decides what is drawn on top and
// which button a click reaches, whatever order the objects were created in.
#include "tests/platform/desktop/DesktopFixture.h"

namespace desktoptest {
namespace {

struct CanvasOrderTest : DesktopFixture {
  int lowClicks = 0, highClicks = 0;

  void SetUp() override {
    DesktopFixture::SetUp();
    if (host) AddCamera({0, 0, -10});
  }
  // A button filling the middle of the screen on a top-level object of this sorting order (none:
  // no Canvas at all).
  engine::Button& Layer(engine::Color colour, int* clicks, const int* order) {
    engine::Button& b = AddButton({0.5f, 0.5f}, {0, 0}, {400, 300}, colour, clicks);
    if (order) b.gameObject().AddComponent<engine::Canvas>().sortingOrder = *order;
    return b;
  }
};

TEST_F(CanvasOrderTest, AHigherLayerIsDrawnOverAndClickedBeforeALaterLowerOne) {
  ASSERT_TRUE(host);
  const int high = 10;
  Layer({0.1f, 0.8f, 0.2f, 1}, &highClicks, &high);
  Layer({0.9f, 0.05f, 0.05f, 1}, &lowClicks, nullptr);  // created later, no Canvas: order 0
  Frame();
  EXPECT_TRUE(Greenish(Pixel(320, 180)));
  host->SimulateClick(320, 180);
  Frame();
  EXPECT_EQ(highClicks, 1);
  EXPECT_EQ(lowClicks, 0);
}

TEST_F(CanvasOrderTest, EqualOrdersKeepCreationOrderAndADisabledCanvasCountsAsNone) {
  ASSERT_TRUE(host);
  const int same = 3;
  Layer({0.1f, 0.8f, 0.2f, 1}, &lowClicks, &same);
  engine::Button& later = Layer({0.9f, 0.05f, 0.05f, 1}, &highClicks, &same);
  Frame();
  EXPECT_TRUE(Reddish(Pixel(320, 180))) << "equal orders: the later one on top";
  later.gameObject().GetComponent<engine::Canvas>()->SetEnabled(false);
  Frame();
  EXPECT_TRUE(Greenish(Pixel(320, 180))) << "the later one's Canvas is off: order 0, under order 3";
}

}  // namespace
}  // namespace desktoptest
