// The presentation effects and signals as drawn offscreen: sprite pictures for images, labels that
// rise from a scene point and fade, coins that fly to a widget, squashed objects drawn flatter
// than their transform, and boosted belts drawn warmer.
#include "tests/platform/desktop/DesktopFixture.h"

namespace desktoptest {
namespace {

using engine::Vec3;

struct PresentationRenderTest : DesktopFixture {
  void SetUp() override {
    DesktopFixture::SetUp();
    if (!host) return;
    AddCamera({0, 0, -10});
    world.effects().SetShown(true);
  }
  engine::Effects& fx() { return world.effects(); }
  // Pixels in a rectangle (from the top left) for which test holds.
  template <class Test>
  int Count(int x0, int y0, int x1, int y1, Test test) const {
    const desktop::FrameImage f = host->ReadFrame();
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(f.At(x, y)) ? 1 : 0;
    return n;
  }
  static bool White(engine::Color c) { return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f; }
  static bool Gold(engine::Color c) { return c.r > 0.7f && c.g > 0.45f && c.b < 0.35f; }
};

TEST_F(PresentationRenderTest, AnImageNamingASpriteShowsThePictureAndOneWithoutAPictureItsPanel) {
  engine::GameObject& hand = AddWidget({0.25f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {240, 240}, {1, 1, 1, 1});
  hand.GetComponent<engine::Image>()->sprite = "hand";
  engine::GameObject& missing = AddWidget({0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {240, 240}, {1, 1, 1, 1});
  missing.GetComponent<engine::Image>()->sprite = "no-such-picture";
  Frame();
  // The hand's box spans 120 x 120 pixels around (160, 180): a skin-coloured middle, clear corners.
  const auto skin = [](engine::Color c) { return c.r > 0.9f && c.g > 0.6f && c.g < 0.92f && c.b > 0.4f && c.b < 0.8f; };
  EXPECT_GT(Count(110, 130, 210, 230, skin), 1000) << "the hand picture is drawn";
  EXPECT_TRUE(Near(Pixel(104, 126), kBackground)) << "the picture's clear corner shows the scene";
  EXPECT_GT(Count(440, 130, 520, 230, White), 6000) << "a missing picture leaves the plain panel";
}

TEST_F(PresentationRenderTest, ALabelRisesFromItsPointAndIsGoneAfterItsLife) {
  fx().FloatLabel("+$88", {0, 0, 0}, {1, 1, 1, 1}, 1.0f);
  Frame();
  EXPECT_GT(Count(280, 150, 360, 200, White), 20) << "drawn at the screen point of its scene point";
  Frames(20);
  EXPECT_GT(Count(280, 100, 360, 165, White), 20) << "it has risen";
  EXPECT_EQ(Count(280, 175, 360, 200, White), 0) << "and left its starting place";
  Frames(45);
  EXPECT_EQ(Count(0, 0, kWidth, kHeight, White), 0) << "gone after its life";
}

TEST_F(PresentationRenderTest, CoinsFlyFromAScenePointToWhereTheWidgetIsNow) {
  engine::GameObject& counter = AddWidget({0, 1}, {0, 1}, {20, -20}, {80, 80}, {0.2f, 0.2f, 0.2f, 1});
  fx().FlyTo({0, 0, 0}, counter, "coin", 3, 1.0f);
  Frame();
  // The widget moves before the coins arrive: they follow it to the right.
  counter.GetComponent<engine::RectTransform>()->anchor = {1, 1};
  counter.GetComponent<engine::RectTransform>()->pivot = {1, 1};
  Frames(40);
  EXPECT_GT(Count(kWidth / 2, 0, kWidth, kHeight / 2, Gold), 30) << "coins on their way up to the right";
  EXPECT_EQ(Count(0, 0, kWidth / 2 - 40, kHeight, Gold), 0) << "none went to where the widget was";
  Frames(30);
  EXPECT_EQ(Count(0, 0, kWidth, kHeight, Gold), 0) << "all landed";
}

// Rows of a box's colour down the middle column of the screen.
int Height(const PresentationRenderTest& t) {
  return t.Count(kWidth / 2, 0, kWidth / 2 + 1, kHeight, [](engine::Color c) { return Reddish(c); });
}

TEST_F(PresentationRenderTest, ASquashedObjectIsDrawnFlatterForAMomentAndItsTransformKeepsItsScale) {
  engine::GameObject& box = AddShape({0, 0, 0}, {0.9f, 0.05f, 0.05f, 1});
  box.transform().SetLocalScale(Vec3(3));
  Frame();
  const int rest = Height(*this);
  fx().SquashObject(box, 0.6f);
  Frames(6);  // a sixth of its life: the deepest point
  EXPECT_LT(Height(*this), rest * 0.85f);
  EXPECT_EQ(box.transform().localScale(), Vec3(3));
  Frames(40);
  EXPECT_EQ(Height(*this), rest) << "back at rest once the squash is over";
}

TEST_F(PresentationRenderTest, ABoostedBeltIsDrawnWarmerThanTheSameBeltAtRest) {
  const engine::Color blue{0.2f, 0.3f, 0.9f, 1};
  AddShape({-3, 0, 0}, blue);
  AddShape({3, 0, 0}, blue).GetComponent<engine::MeshRenderer>()->boosted = true;
  Frame();
  const engine::Color rest = Pixel(kWidth / 2 - 108, kHeight / 2), boosted = Pixel(kWidth / 2 + 108, kHeight / 2);
  EXPECT_GT(boosted.r - boosted.b, rest.r - rest.b + 0.2f);
}

}  // namespace
}  // namespace desktoptest
