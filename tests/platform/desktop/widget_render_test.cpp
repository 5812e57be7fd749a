// Widgets as drawn offscreen: placed by their anchors, filled from the left or round as a dial,
// greyed while their button cannot be pressed or in the look of the state set on it, drawn in
// hierarchy order, texts rendered once while unchanged.
#include <set>
#include <utility>

#include "platform/desktop/UiRenderer.h"
#include "tests/platform/desktop/DesktopFixture.h"

namespace desktoptest {
namespace {

using engine::Vec2;

// Each test builds a small hierarchy, draws it and reads pixels back. Sizes are given in reference
// pixels and the screen is 640 x 360, half of that in each direction, so an 800 x 100 bar covers
// 400 x 50 pixels. Pixel rows count from the top, while anchors and offsets count from the bottom
// left.
struct WidgetRenderTest : DesktopFixture {
  void SetUp() override {
    DesktopFixture::SetUp();
    // The camera is added only when the base set-up left a host to draw with.
    if (host) AddCamera({0, 0, -10});
  }
};

struct Anchoring {
  const char* what;
  Vec2 anchor, pivot, offset;
  // For the first case below, the right edge is 1280 - 20 = 1260 and the centre 100 further left,
  // 1160, which halves to 580. The top edge is 720 - 20 = 700, the centre 660, and (720 - 660) / 2
  // = 30 from the top.
  int x, yFromTop;  // the widget's centre: reference pixels halved for the 640 x 360 screen
};

// The parameter interface is mixed in separately because the fixture already derives from the test
// base class; TestWithParam would bring in a second one.
class WidgetAnchors : public WidgetRenderTest, public ::testing::WithParamInterface<Anchoring> {};

TEST_P(WidgetAnchors, AButtonAppearsWhereItsAnchorSays) {
  const Anchoring& a = GetParam();
  AddWidget(a.anchor, a.pivot, a.offset, {200, 80}, {0.1f, 0.9f, 0.2f, 1}).AddComponent<engine::Button>();
  Frame();
  EXPECT_TRUE(Greenish(Pixel(a.x, a.yFromTop))) << a.what;
  // The point opposite through the screen's centre must stay empty, which catches a layout with
  // both axes flipped: (580, 30) is paired with (60, 330).
  EXPECT_TRUE(Near(Pixel(kWidth - a.x, kHeight - a.yFromTop), kBackground)) << a.what << ": not mirrored";
}

// Cases are named by index because test names cannot hold the spaces and commas of the
// descriptions.
INSTANTIATE_TEST_SUITE_P(
    Corners, WidgetAnchors,
    ::testing::Values(Anchoring{"top right, pivot top right", {1, 1}, {1, 1}, {-20, -20}, 580, 30},
                      Anchoring{"bottom left, pivot bottom left", {0, 0}, {0, 0}, {40, 40}, 70, 320},
                      Anchoring{"top centre, pivot centre, moved down", {0.5f, 1}, {0.5f, 0.5f}, {100, -100}, 370, 50},
                      Anchoring{"left middle", {0, 0.5f}, {0, 0.5f}, {0, 120}, 50, 120}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(WidgetRenderTest, AChildIsPlacedInsideItsParentsRectangle) {
  engine::GameObject& panel = AddWidget({0, 0}, {0, 0}, {0, 0}, {640, 360}, {0.3f, 0.3f, 0.3f, 1});
  // The panel covers columns 0 to 320 and rows 180 to 360, so this 50-pixel child covers 270 to
  // 320 and 180 to 230, with its centre at (295, 205).
  AddWidget({1, 1}, {1, 1}, {0, 0}, {100, 100}, {0.1f, 0.9f, 0.2f, 1}, &panel.transform());
  Frame();
  // The panel fills the bottom left quarter; its child sits in the panel's top right corner.
  EXPECT_TRUE(Greenish(Pixel(295, 205)));
  // This is where the child would be if its anchor were taken from the whole screen instead of the
  // panel.
  EXPECT_FALSE(Greenish(Pixel(600, 20)));
}

TEST_F(WidgetRenderTest, AnImageFillsFromTheLeftByItsFillAmount) {
  engine::GameObject& bar = AddWidget({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 100}, {1, 1, 1, 1});
  bar.GetComponent<engine::Image>()->fillAmount = 0.5f;
  Frame();
  // The bar runs from column 120 to 520 and half of it ends at 320, so 220 and 420 are the middles
  // of the filled and the empty half.
  EXPECT_TRUE(Near(Pixel(220, 180), {1, 1, 1, 1}, 0.15f)) << "the left quarter is filled";
  EXPECT_TRUE(Near(Pixel(420, 180), kBackground)) << "the right quarter is not";
}

TEST_F(WidgetRenderTest, AButtonThatCannotBePressedIsGreyed) {
  int clicks = 0;
  AddButton({0.2f, 0.5f}, {0, 0}, {200, 100}, {0.1f, 0.8f, 0.2f, 1}, &clicks);
  AddButton({0.5f, 0.5f}, {0, 0}, {200, 100}, {0.1f, 0.8f, 0.2f, 1}, &clicks).interactable = false;
  // Only the button component is switched off here; the object and its image stay on, so it must
  // still be drawn, but grey.
  AddButton({0.8f, 0.5f}, {0, 0}, {200, 100}, {0.1f, 0.8f, 0.2f, 1}, &clicks).SetEnabled(false);
  Frame();
  const engine::Color live = Pixel(128, 180);
  EXPECT_TRUE(Greenish(live));
  // The limit is relative to the live button, so the test does not depend on the exact shade of
  // grey.
  EXPECT_LT(Saturation(Pixel(320, 180)), Saturation(live) / 2) << "not interactable";
  EXPECT_LT(Saturation(Pixel(512, 180)), Saturation(live) / 2) << "disabled, its image still on";
}

TEST_F(WidgetRenderTest, AButtonsStateGivesItsLookWhateverItsOwnColour) {
  int clicks = 0;
  const engine::Color red{0.9f, 0.1f, 0.1f, 1};
  engine::Button& ready = AddButton({0.2f, 0.5f}, {0, 0}, {200, 100}, red, &clicks);
  engine::Button& locked = AddButton({0.5f, 0.5f}, {0, 0}, {200, 100}, red, &clicks);
  engine::Button& full = AddButton({0.8f, 0.5f}, {0, 0}, {200, 100}, red, &clicks);
  ready.SetState(engine::ButtonState::Ready);
  locked.SetState(engine::ButtonState::Locked);
  locked.SetEnabled(false);
  full.SetState(engine::ButtonState::Full);
  full.SetEnabled(false);
  full.image->SetEnabled(false);  // as the floor closes it: the look shows all the same
  Frame();
  const engine::Color r = Pixel(128, 180);
  EXPECT_TRUE(r.g > r.r + 0.3f && r.g > r.b + 0.3f) << "ready: the one green of every affordable button";
  const engine::Color l = Pixel(320, 180), f = Pixel(512, 180);
  EXPECT_FALSE(Reddish(l)) << "locked";
  EXPECT_LT(std::max({l.r, l.g, l.b}), 0.35f) << "locked is dark";
  EXPECT_FALSE(Reddish(f)) << "full";
  // A full button's rim is gold, inside its left edge.
  const engine::Color rim = Pixel(462, 180);
  EXPECT_GT(rim.r, 0.6f);
  EXPECT_LT(rim.b, 0.4f) << "no gold rim on the full button";
}

TEST_F(WidgetRenderTest, AButtonPulsesOnceAsItTurnsReadyFromLocked) {
  int clicks = 0;
  engine::Button& b = AddButton({0.5f, 0.5f}, {0, 0}, {200, 100}, {0.9f, 0.1f, 0.1f, 1}, &clicks);
  b.SetState(engine::ButtonState::Locked);
  Frame();
  const engine::Color around = Pixel(320, 152);  // a few pixels over its top edge, at rest
  ASSERT_TRUE(Near(around, kBackground)) << "nothing around a locked button";
  b.SetState(engine::ButtonState::Ready);
  Frames(12);  // 0.2 s: the ring is halfway out
  EXPECT_FALSE(Near(Pixel(320, 152), kBackground, 0.05f)) << "no ring around the button turned ready";
  Frames(30);
  EXPECT_TRUE(Near(Pixel(320, 152), kBackground)) << "the ring is gone after its moment";
}

TEST_F(WidgetRenderTest, ARadialImageIsADialFilledClockwiseFromTheTop) {
  engine::GameObject& dial = AddWidget({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}, {1, 1, 1, 1});
  auto* image = dial.GetComponent<engine::Image>();
  image->fillMethod = engine::Image::Fill::Radial;
  image->fillAmount = 0.5f;
  Frame();
  EXPECT_TRUE(Near(Pixel(345, 180), {1, 1, 1, 1}, 0.15f)) << "the right half, the first half turn, is filled";
  EXPECT_LT(Pixel(295, 180).r, 0.5f) << "the left half is the dial's dark face";
  EXPECT_TRUE(Near(Pixel(235, 180), kBackground)) << "round: nothing beyond its circle";
}

TEST_F(WidgetRenderTest, WidgetsLaterInTheHierarchyDrawOverEarlierOnes) {
  engine::GameObject& back = AddWidget({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}, {1, 0, 0, 1});
  AddWidget({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {0.1f, 0.9f, 0.2f, 1}, &back.transform());
  Frame();
  EXPECT_TRUE(Greenish(Pixel(320, 180))) << "a child over its parent";
  // The parent is red too, but the green child hid it at this pixel in the previous frame. Red
  // here therefore means the new root covers the child as well.
  AddWidget({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}, {1, 0, 0, 1});
  Frame();
  EXPECT_TRUE(Reddish(Pixel(320, 180))) << "a later root over the earlier tree";
}

// Two ways of hiding are covered: the whole object inactive, and only its image component
// disabled.
TEST_F(WidgetRenderTest, AHiddenWidgetOrDisabledImageIsNotDrawn) {
  engine::GameObject& a = AddWidget({0.25f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {1, 0, 0, 1});
  engine::GameObject& b = AddWidget({0.75f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {1, 0, 0, 1});
  a.SetActive(false);
  b.GetComponent<engine::Image>()->SetEnabled(false);
  Frame();
  EXPECT_TRUE(Near(Pixel(160, 180), kBackground));
  EXPECT_TRUE(Near(Pixel(480, 180), kBackground));
}

TEST_F(WidgetRenderTest, ATextIsDrawnInItsColourInsideItsRectangle) {
  engine::GameObject& label = world.CreateObject("Label");
  auto& rt = label.AddComponent<engine::RectTransform>();
  rt.size = {600, 120};
  auto& text = label.AddComponent<engine::Text>();
  text.text = "MMMMMM";
  text.fontSize = 80;
  text.color = {1, 1, 0, 1};
  Frame();
  const desktop::FrameImage f = host->ReadFrame();
  int yellow = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const engine::Color c = f.At(x, y);
      // Only strongly yellow pixels count; the blended edges of the glyphs are skipped.
      if (c.r < 0.8f || c.g < 0.8f || c.b > 0.3f) continue;
      // The 600 x 120 rectangle is 300 x 60 on screen, centred on (320, 180): columns 170 to 470
      // and rows 150 to 210.
      const bool inside = x >= 170 && x <= 470 && y >= 150 && y <= 210;
      (inside ? yellow : outside) += 1;
    }
  EXPECT_GT(yellow, 300);
  EXPECT_EQ(outside, 0);
}

// Every text comes from one glyph atlas that the panels fill from too: a column of labelled panels
// in three font sizes goes out in one draw call, however many rows, and each label shows.
TEST_F(WidgetRenderTest, PanelsAndTheirTextsGoOutInOneDrawCall) {
  for (int i = 0; i < 8; ++i) {
    engine::GameObject& row =
        AddWidget({0, 1}, {0, 1}, {10, -10 - 80.0f * static_cast<float>(i)}, {500, 70}, {0.1f, 0.2f, 0.5f, 1});
    auto& text = row.AddComponent<engine::Text>();
    text.text = "Row " + std::to_string(i) + " $" + std::to_string(100 * i);
    text.fontSize = 24 + 8 * (i % 3);
  }
  Frame();
  EXPECT_EQ(host->stats().uiDrawCalls, 1);
  const desktop::FrameImage f = host->ReadFrame();
  for (int i = 0; i < 8; ++i) {
    int light = 0;
    for (int y = 5 + 40 * i; y < 40 + 40 * i; ++y)
      for (int x = 5; x < 255; ++x) light += f.At(x, y).r > 0.8f && f.At(x, y).b > 0.8f;
    EXPECT_GT(light, 20) << "row " << i << " shows its label";
  }
}

TEST_F(WidgetRenderTest, AnUnchangedTextIsRenderedOnceAndAChangedOneAgain) {
  engine::GameObject& label = world.CreateObject("Money");
  label.AddComponent<engine::RectTransform>();
  auto& text = label.AddComponent<engine::Text>();
  text.text = "$100";
  Frames(5);
  // The counter is a running total over all frames, so five frames with the same text add one and
  // the changed text brings it to two.
  EXPECT_EQ(host->stats().textsRendered, 1);
  text.text = "$101";
  Frames(5);
  EXPECT_EQ(host->stats().textsRendered, 2);
}

TEST_F(WidgetRenderTest, ATextOnASceneObjectIsDrawnWhereTheObjectIs) {
  // The box is dark so that the white digits stand out, and it is widened to give them room.
  engine::GameObject& box = AddShape({3, 2, 0}, {0.1f, 0.1f, 0.1f, 1});
  box.transform().SetLocalScale({2, 1, 1});
  auto& count = box.AddComponent<engine::Text>();
  count.text = "888";
  count.fontSize = 40;
  Frame();
  const desktop::FrameImage f = host->ReadFrame();
  int white = 0;
  // World point (3, 2) lands on pixel (428, 108), at 36 pixels per unit from the screen's centre.
  // The window searched is 56 x 36 pixels around it.
  for (int y = 90; y < 126; ++y)
    for (int x = 400; x < 456; ++x) white += f.At(x, y).r > 0.9f && f.At(x, y).b > 0.9f ? 1 : 0;
  EXPECT_GT(white, 20);
}

// The holder has a text but neither a rectangle nor a shape, so its position alone places the
// label.
TEST_F(WidgetRenderTest, ALabelOfASceneObjectSitsAboveItAndSlidesInAtTheScreensEdge) {
  engine::GameObject& holder = world.CreateObject("Label holder");
  auto& label = holder.AddComponent<engine::Text>();
  label.text = "888/888";
  label.fontSize = 60;
  auto whiteColumns = [this](int& first, int& last, int& lowestRow) {
    const desktop::FrameImage f = host->ReadFrame();
    int white = 0;
    // The results start out of range, so each call reports only the frame just read; with no white
    // pixel, first stays beyond last.
    first = kWidth, last = -1, lowestRow = -1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (const engine::Color c = f.At(x, y); c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) {
          ++white;
          first = std::min(first, x), last = std::max(last, x), lowestRow = std::max(lowestRow, y);
        }
    return white;
  };
  int first, last, lowest;
  Frame();
  const int whole = whiteColumns(first, last, lowest);
  ASSERT_GT(whole, 50);
  EXPECT_LE(lowest, kHeight / 2) << "the label hangs below its point";
  // At 36 pixels per unit the point is at 320 + 8.7 x 36, about column 633, so a label centred
  // there would be cut off.
  holder.transform().SetPosition({8.7f, 0, 0});  // the point is a few pixels from the right edge
  Frame();
  // A shifted label may rasterise slightly differently, so a twentieth of the white pixels may
  // vary. This call also refreshes first and last for the checks below.
  EXPECT_NEAR(whiteColumns(first, last, lowest), whole, whole / 20) << "the label is cut by the edge";
  EXPECT_LT(last, kWidth - 1);
  EXPECT_GT(first, kWidth / 2);
}

TEST_F(WidgetRenderTest, ASliderShowsItsValueAsABar) {
  engine::GameObject& go = world.CreateObject("Countdown bar");
  go.AddComponent<engine::RectTransform>().size = {800, 60};
  auto& slider = go.AddComponent<engine::Slider>();
  // The bar spans columns 120 to 520, so a quarter of its 400 pixels ends at 220: column 200 is
  // filled and 400 is not.
  slider.value = 0.25f;
  Frame();
  auto filled = [](engine::Color c) { return c.g > 0.6f && c.g > c.r + 0.3f; };
  EXPECT_TRUE(filled(Pixel(200, 180))) << "the first quarter is filled";
  EXPECT_FALSE(filled(Pixel(400, 180))) << "the rest is the track";
}

TEST_F(WidgetRenderTest, APlayingClipCoversTheScreenUntilItEnds) {
  auto& clip = world.CreateObject("Splash").AddComponent<engine::VideoPlayer>();
  clip.length = 0.5;
  clip.Play();
  Frame();
  EXPECT_FALSE(Near(Pixel(5, 5), kBackground)) << "the splash hides the scene";
  // Forty frames outlast the half-second clip as long as each advances the clock by about 12.5 ms
  // or more.
  Frames(40);
  EXPECT_FALSE(clip.isPlaying());
  EXPECT_TRUE(Near(Pixel(5, 5), kBackground));
}

TEST_F(WidgetRenderTest, TheSplashShowsTheGamesTitleInTheMiddle) {
  auto& clip = world.CreateObject("Splash").AddComponent<engine::VideoPlayer>();
  // Long enough that the clip is still playing when the frame is read.
  clip.length = 5;
  clip.Play();
  Frame();
  // The window's title ("Factory" by default) in white, across the screen's middle rows.
  const desktop::FrameImage f = host->ReadFrame();
  int white = 0, left = kWidth, right = 0;
  for (int y = kHeight / 2 - 25; y < kHeight / 2 + 25; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (const engine::Color c = f.At(x, y); c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) {
        ++white;
        left = std::min(left, x), right = std::max(right, x);
      }
  EXPECT_GT(white, 300) << "no title on the splash";
  // The midpoint of the outermost white columns must be within four pixels of 320, which leaves
  // room for uneven glyph margins.
  EXPECT_NEAR((left + right) / 2, kWidth / 2, 4) << "the title is not centred";
}

// The splash is the game's brand, not a plain mark: above the title its logo shows a picture of
// many colours (sky, building, coin, belt), as a single coloured square never would.
TEST_F(WidgetRenderTest, TheSplashShowsTheGamesLogoOverTheTitle) {
  auto& clip = world.CreateObject("Splash").AddComponent<engine::VideoPlayer>();
  clip.length = 5;
  clip.Play();
  Frames(40);  // the logo has sprung in
  const desktop::FrameImage f = host->ReadFrame();
  std::set<int> colours;
  bool gold = false;
  for (int y = 0; y < kHeight / 2 - 40; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const engine::Color c = f.At(x, y);
      colours.insert(int(c.r * 7.99f) * 64 + int(c.g * 7.99f) * 8 + int(c.b * 7.99f));
      gold = gold || (c.r > 0.7f && c.g > 0.5f && c.g < 0.85f && c.b < 0.3f);
    }
  EXPECT_GT(colours.size(), 30u) << "a logo of many colours above the title";
  EXPECT_TRUE(gold) << "the logo's coin";
}

// The scene is not shaded under an opaque panel, yet it still shows in the panel's rounded
// corners and along its soft edge, and under it again once the panel is gone. A screen of the
// reference size, so that the corners are 12 pixels round.
TEST_F(WidgetRenderTest, TheSceneShowsInAnOpaquePanelsCornersAndOnceItIsGone) {
  host.reset();
  desktop::HostOptions o;
  o.width = 1920;
  o.height = 1080;
  o.offscreen = true;
  std::string error;
  host = desktop::DesktopHost::Open(o, &error);
  ASSERT_NE(host, nullptr) << error;
  AddShape({0, 0, 0}, {0.1f, 0.9f, 0.2f, 1}).transform().SetLocalScale({40, 40, 1});
  // 600 x 300 pixels in the middle: x 660 to 1260, y 390 to 690 from the top.
  engine::GameObject& panel = AddWidget({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}, {1, 0, 0, 1});
  Frame();
  EXPECT_TRUE(Reddish(host->ReadFrame().At(960, 540))) << "the panel";
  for (const auto& [x, y] : {std::pair{661, 391}, {1258, 391}, {661, 688}, {1258, 688}})
    EXPECT_TRUE(Greenish(host->ReadFrame().At(x, y))) << "the scene in the corner at " << x << ", " << y;
  panel.SetActive(false);
  Frame();
  EXPECT_TRUE(Greenish(host->ReadFrame().At(960, 540))) << "the scene where the panel was";
}

// Two layers blended one after the other onto any picture, and the one premultiplied colour
// they are merged into, blended once.
TEST(UiLayers, OneMergedLayerBlendsAsTheTwoInTurn) {
  struct Case {
    const char* what;
    engine::Color under, over;
  } cases[] = {
      {"both see-through", {0.04f, 0.06f, 0.12f, 0.42f}, {0.1f, 0.1f, 0.15f, 0.45f}},
      {"an opaque top hides the bottom", {1, 0, 0, 0.5f}, {0, 0, 1, 1}},
      {"a clear top shows the bottom alone", {1, 0.5f, 0, 0.3f}, {0, 1, 0, 0}},
      {"a clear bottom", {1, 1, 1, 0}, {0.2f, 0.4f, 0.6f, 0.7f}},
  };
  for (const Case& c : cases) {
    const engine::Color merged = desktop::UiRenderer::Over(c.under, c.over);
    for (float picture : {0.0f, 0.5f, 1.0f}) {
      const auto blend = [](float dst, float src, float alpha) { return src * alpha + dst * (1 - alpha); };
      const auto inTurn = [&](float u, float v) { return blend(blend(picture, u, c.under.a), v, c.over.a); };
      const auto once = [&](float premultiplied) { return premultiplied + picture * (1 - merged.a); };
      EXPECT_NEAR(once(merged.r), inTurn(c.under.r, c.over.r), 1e-5f) << c.what << " on " << picture;
      EXPECT_NEAR(once(merged.g), inTurn(c.under.g, c.over.g), 1e-5f) << c.what << " on " << picture;
      EXPECT_NEAR(once(merged.b), inTurn(c.under.b, c.over.b), 1e-5f) << c.what << " on " << picture;
    }
  }
}

}  // namespace
}  // namespace desktoptest
