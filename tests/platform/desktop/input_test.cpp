// Clicks and keys through the window: a click on a button presses it, a click on the scene taps
// the collider under it, a drag on the scene or the wheel looks along a framed line, Space and M
// reach the game as key presses, closing is reported.
#include "platform/desktop/CameraView.h"
#include "platform/desktop/PointerRouter.h"
#include "tests/platform/desktop/DesktopFixture.h"

namespace desktoptest {
namespace {

struct InputTest : DesktopFixture {
  PressRecorder* tapArea = nullptr;
  void SetUp() override {
    DesktopFixture::SetUp();
    if (!host) return;
    AddCamera({0, 0, -10});
    // A box at (3, 2, 0), drawn around pixel (428, 108), with its collider.
    engine::GameObject& box = AddShape({3, 2, 0}, {1, 0, 0, 1});
    box.AddComponent<engine::BoxCollider>();
    tapArea = &box.AddComponent<PressRecorder>();
  }
};

// Records whether the keys were down in its frame.
class KeyWatcher : public engine::ComponentOf<KeyWatcher> {
 public:
  int space = 0, m = 0;
  void Update() override {
    space += engine::Input::GetKeyDown(engine::Key::Space) ? 1 : 0;
    m += engine::Input::GetKeyDown(engine::Key::M) ? 1 : 0;
  }
};

TEST_F(InputTest, AClickOnAButtonPressesItAndNothingBehindIt) {
  int clicks = 0;
  // Reference (1060, 612) is pixel (530, 306) from the bottom: (530, 54) from the top.
  AddButton({0, 0}, {1060, 612}, {200, 80}, {0.2f, 0.8f, 0.2f, 1}, &clicks);
  Frame();
  host->SimulateClick(530, 54);
  Frame();
  EXPECT_EQ(clicks, 1);
  host->SimulateClick(10, 10);
  Frame();
  EXPECT_EQ(clicks, 1) << "a click beside the button";
  EXPECT_EQ(tapArea->presses, 0);
}

TEST_F(InputTest, AClickOnTheSceneReachesTheColliderUnderIt) {
  Frame();
  host->SimulateClick(428, 108);
  Frame();
  EXPECT_EQ(tapArea->presses, 1);
  host->SimulateClick(212, 252);
  Frame();
  EXPECT_EQ(tapArea->presses, 1) << "nothing under that pixel";
}

TEST_F(InputTest, AClickOverAGreyedButtonTapsTheSceneBelow) {
  int clicks = 0;
  engine::Button& b = AddButton({0, 0}, {856, 504}, {100, 100}, {0.2f, 0.8f, 0.2f, 1}, &clicks);
  b.interactable = false;
  Frame();
  host->SimulateClick(428, 108);
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(tapArea->presses, 1);
}

TEST_F(InputTest, SpaceAndMArePressedForExactlyOneFrame) {
  auto& keys = world.CreateObject("Keys").AddComponent<KeyWatcher>();
  Frame();
  host->SimulateKey(engine::Key::Space);
  host->SimulateKey(engine::Key::M);
  Frames(3);
  EXPECT_EQ(keys.space, 1);
  EXPECT_EQ(keys.m, 1);
}

TEST_F(InputTest, ClosingTheWindowIsReported) {
  Frame();
  EXPECT_FALSE(host->closeRequested());
  host->SimulateClose();
  host->PumpEvents(world);
  EXPECT_TRUE(host->closeRequested());
}

// A line of two view sections across the window, the newest at the origin, framed by the camera.
struct DragTest : DesktopFixture {
  engine::Camera* camera = nullptr;
  PressRecorder* tapArea = nullptr;
  void SetUp() override {
    DesktopFixture::SetUp();
    if (!host) return;
    camera = &AddCamera({0, 0, -10});
    camera->framingWidth = 1.4f, camera->framingHeight = 0.5f;
    for (int order : {0, 1}) {
      engine::GameObject& go = world.CreateObject("Section");
      go.transform().SetPosition({order == 0 ? -10.0f : 0.0f, 0, 0});
      auto& s = go.AddComponent<engine::ViewSection>();
      s.order = order;
      s.size = {4, 2, 4};
    }
    engine::GameObject& area = world.CreateObject("Tap area");
    area.AddComponent<engine::BoxCollider>().size = {100, 100, 1};
    tapArea = &area.AddComponent<PressRecorder>();
  }
  // The pixel (from the top left) a point is drawn at.
  engine::Vec2 Pixel(engine::Vec3 p) {
    engine::Vec2 px;
    EXPECT_TRUE(desktop::CameraView::Of(camera, kWidth, kHeight).WorldToScreen(p, px));
    return {px.x, static_cast<float>(kHeight) - px.y};
  }
};

TEST_F(DragTest, ADragOnTheSceneLooksBackAlongTheLineAndTheWheelToo) {
  Frames(2);
  ASSERT_TRUE(camera->framedBox.set);
  EXPECT_FLOAT_EQ(camera->framedBox.centre.x, 0) << "the newest section is not framed";
  // Drag the scene from the first section's side toward the newest's: the first comes into view.
  const engine::Vec2 from = Pixel({0, 0, 0}), toward = Pixel({-10, 0, 0});
  // The section (4 wide) fills the window's width: 160 pixels a unit.
  const engine::Vec2 step = 160.0f * glm::normalize(from - toward);
  host->SimulateDrag(static_cast<int>(from.x), static_cast<int>(from.y), static_cast<int>(from.x + step.x),
                     static_cast<int>(from.y + step.y));
  Frames(1);
  EXPECT_NEAR(camera->framedBox.centre.x, -1, 0.05f) << "the drag did not look back along the line with the finger";
  EXPECT_EQ(tapArea->presses, 1) << "the press that began the drag did not tap the scene";
  const float dragged = camera->framedBox.centre.x;
  host->SimulateWheel(-1);
  Frames(1);
  EXPECT_LT(camera->framedBox.centre.x, dragged) << "the wheel did not look further back";
}

// Routing on its own, without a window: which widget or collider a press reaches.
struct RoutingTest : ::testing::Test {
  engine::World world;
  int first = 0, second = 0;
  PressRecorder* tapArea = nullptr;

  engine::Button& Button(engine::Vec2 offset, int* clicks) {
    engine::GameObject& go = world.CreateObject("Button");
    auto& rt = go.AddComponent<engine::RectTransform>();
    rt.anchor = {0, 0};
    rt.offset = offset * kUnit;
    rt.size = engine::Vec2(200, 200) * kUnit;
    auto& b = go.AddComponent<engine::Button>();
    b.image = &go.AddComponent<engine::Image>();
    b.AddListener([clicks] { ++*clicks; });
    return b;
  }
  void SetUp() override {
    engine::GameObject& cam = world.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<engine::Camera>();
    engine::GameObject& area = world.CreateObject("Tap area");
    area.AddComponent<engine::BoxCollider>().size = {100, 100, 1};
    tapArea = &area.AddComponent<PressRecorder>();
  }
  // A press at reference pixel (x, y) from the bottom left on a 1280 x 720 screen, handled in one frame.
  void PressAt(float x, float y) {
    world.input().Post([this, x, y] { desktop::PointerRouter::Route(world, 1280, 720, x, 720 - y); });
    world.Step(1.0 / 60.0);
  }
};

TEST_F(RoutingTest, TheTopmostButtonWins) {
  Button({300, 300}, &first);
  Button({350, 350}, &second);
  PressAt(320, 320);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(tapArea->presses, 0);
  PressAt(220, 220);
  EXPECT_EQ(first, 1) << "only the first button is under this point";
}

TEST_F(RoutingTest, AButtonThatCannotBePressedLetsThePressThrough) {
  Button({300, 300}, &first);
  Button({300, 300}, &second).interactable = false;
  PressAt(300, 300);
  EXPECT_EQ(first, 1) << "the interactable button below";
  EXPECT_EQ(second, 0);
}

struct Invisible {
  const char* what;
  void (*hide)(engine::Button& b);
};

class InvisibleButtons : public RoutingTest, public ::testing::WithParamInterface<Invisible> {};

TEST_P(InvisibleButtons, AreNotPressedAndTheSceneIsTapped) {
  engine::Button& b = Button({640, 360}, &first);
  GetParam().hide(b);
  PressAt(640, 360);
  EXPECT_EQ(first, 0) << GetParam().what;
  EXPECT_EQ(tapArea->presses, 1) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, InvisibleButtons,
    ::testing::Values(Invisible{"object inactive", [](engine::Button& b) { b.gameObject().SetActive(false); }},
                      Invisible{"button disabled", [](engine::Button& b) { b.SetEnabled(false); }},
                      Invisible{"its image disabled", [](engine::Button& b) { b.image->SetEnabled(false); }}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace desktoptest
