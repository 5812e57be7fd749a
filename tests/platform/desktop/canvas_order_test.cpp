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

namespace desktoptest {
namespace {

// What the scene shows on the screen without a widget of its own, at the middle of the screen.
enum class SceneMark { EffectLabel, ObjectLabel, Coin };

struct Covering {
  const char* name;
  SceneMark mark;
  int layer;     // the sorting order of the green panel laid over the middle
  bool covered;  // the panel hides the mark
};

void PrintTo(const Covering& c, std::ostream* out) { *out << c.name; }

// The world's labels and effects lie under every layer of widgets, the coins that fly to the HUD
// over the HUD only: a screen opened over the game hides all of them, whatever was made last.
const Covering kCoverings[] = {
    {"AnEffectLabelUnderTheHud", SceneMark::EffectLabel, engine::Canvas::kHud, true},
    {"AnEffectLabelUnderAModalScreen", SceneMark::EffectLabel, engine::Canvas::kModal, true},
    {"AnEffectLabelUnderAnOpenAd", SceneMark::EffectLabel, engine::Canvas::kAdNetwork, true},
    {"AnObjectLabelMadeLaterUnderTheHud", SceneMark::ObjectLabel, engine::Canvas::kHud, true},
    {"AnObjectLabelMadeLaterUnderAModalScreen", SceneMark::ObjectLabel, engine::Canvas::kModal, true},
    {"ACoinOverTheHud", SceneMark::Coin, engine::Canvas::kHud, false},
    {"ACoinUnderAModalScreen", SceneMark::Coin, engine::Canvas::kModal, true},
    {"ACoinUnderANotice", SceneMark::Coin, engine::Canvas::kNotice, true},
};

struct SceneUnderLayers : DesktopFixture, ::testing::WithParamInterface<Covering> {
  void SetUp() override {
    DesktopFixture::SetUp();
    if (host) AddCamera({0, 0, -10});
    world.effects().SetShown(true);
  }
  // Only the panel's green in the middle of the screen, where the mark is drawn.
  bool MiddleIsPanel() const {
    const desktop::FrameImage frame = host->ReadFrame();
    for (int y = kHeight / 2 - 30; y < kHeight / 2 + 30; y += 2)
      for (int x = kWidth / 2 - 30; x < kWidth / 2 + 30; x += 2)
        if (!Greenish(frame.At(x, y))) return false;
    return true;
  }
};

TEST_P(SceneUnderLayers, TheLayersCoverWhatTheSceneShows) {
  ASSERT_TRUE(host);
  const Covering& c = GetParam();
  engine::GameObject& panel = AddWidget({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300}, {0.1f, 0.8f, 0.2f, 1});
  if (c.layer != engine::Canvas::kHud) panel.AddComponent<engine::Canvas>().sortingOrder = c.layer;
  const engine::Color red{1, 0.1f, 0.1f, 1};
  switch (c.mark) {
    case SceneMark::EffectLabel: world.effects().FloatLabel("+$12", {0, 0, 0}, red, 10); break;
    case SceneMark::ObjectLabel: {
      auto& text = world.CreateObject("Label").AddComponent<engine::Text>();
      text.text = "52/130";
      text.fontSize = 60;
      text.color = red;
      break;
    }
    // A coin bound for the panel itself stays over the middle all the way.
    case SceneMark::Coin: world.effects().FlyTo({0, 0, 0}, panel, "", 1, 10); break;
  }
  Frames(3);
  EXPECT_EQ(MiddleIsPanel(), c.covered);
}

INSTANTIATE_TEST_SUITE_P(Marks, SceneUnderLayers, ::testing::ValuesIn(kCoverings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktoptest
