// The drawn view's framing of a line of sections, without drawing: it aims at the newest active
// section whatever that section's own scale, hands the box to the main camera's view, and turns a
// drag on the scene (never one that starts on a button, nor a tap's jitter) or a wheel turn into a
// look along the line that keeps the ground under the finger.
#include <gtest/gtest.h>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/LineView.h"
#include "platform/desktop/UiLayout.h"
#include "platform/engine.h"

namespace desktoptest {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int kW = 720, kH = 1280;

// A line along -Z as the factories lay it out: an entry, then stands of 6 units, seen by a camera
// that looks across it and turns upright on a tall screen; a button at the bottom of the screen.
struct LineWorld : ::testing::Test {
  engine::World world;
  engine::Camera* camera = nullptr;
  std::vector<engine::GameObject*> stands;
  desktop::LineView line;

  LineWorld() {
    engine::GameObject& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({-20, 14, -6});
    cam.transform().SetLocalEulerAngles({35, 90, 0});
    camera = &cam.AddComponent<engine::Camera>();
    camera->framingWidth = 1.4f, camera->framingHeight = 0.5f;
    camera->portraitTurn = 90, camera->portraitPitch = 35;
    camera->portraitFramingWidth = 0.6f, camera->portraitFramingHeight = 1.1f;
    camera->portraitMargins = {{200, 400, 0, 0}};
    Section("Entry", -1, {0, 1, 5}, {2, 2, 2});
    for (int i = 0; i < 3; ++i)
      stands.push_back(&Section("Stand" + std::to_string(i), i, {0, 0, -6.0f * i}, {4.6f, 2, 6}));
    engine::GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>().stretch = true;
    engine::GameObject& b = world.CreateObject("Button", &canvas.transform());
    auto& rt = b.AddComponent<engine::RectTransform>();
    rt.anchor = {0.5f, 0}, rt.pivot = {0.5f, 0}, rt.offset = {0, 20}, rt.size = {600, 200};
    b.AddComponent<engine::Button>().image = &b.AddComponent<engine::Image>();
  }
  engine::GameObject& Section(const std::string& name, int order, Vec3 at, Vec3 size) {
    engine::GameObject& go = world.CreateObject(name);
    go.transform().SetPosition(at);
    auto& s = go.AddComponent<engine::ViewSection>();
    s.order = order;
    s.center = {0, 0, -size.z / 2};
    s.size = size;
    s.floorWidth = 9;
    return go;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      world.Step(1.0 / 60);
      line.Track(world);
    }
  }
  Vec2 Pixel(Vec3 point) const {
    Vec2 p;
    EXPECT_TRUE(desktop::CameraView::Of(camera, kW, kH).WorldToScreen(point, p));
    return {p.x, static_cast<float>(kH) - p.y};  // from the top, as the pointer gives it
  }
  float FramedZ() const { return camera->framedBox.centre.z; }
};

TEST_F(LineWorld, AimsAtTheNewestActiveSectionAndTheViewFramesIt) {
  stands[2]->SetActive(false);
  Frames(1);
  ASSERT_TRUE(camera->framedBox.set);
  EXPECT_FLOAT_EQ(FramedZ(), -6 - 3) << "not the newest active stand's middle";
  // The view fits that box, whole, between the margins.
  desktop::UiRect framed;
  ASSERT_TRUE(desktop::CameraView::Of(camera, kW, kH).framed(framed));
  const desktop::UiRect free = desktop::CameraView::FreeRect(*camera, kW, kH);
  EXPECT_GE(framed.y, free.y - 0.5f);
  EXPECT_LE(framed.y + framed.height, free.y + free.height + 0.5f);
  EXPECT_NEAR(framed.center().y, free.center().y, 0.5f);
  // The newest stand comes: the view goes to it, and the stand's pop-in swelling does not count.
  stands[2]->SetActive(true);
  stands[2]->transform().SetLocalScale(Vec3(1.4f));
  Frames(60);
  EXPECT_FLOAT_EQ(FramedZ(), -12 - 3);
  EXPECT_FLOAT_EQ(camera->framedBox.halfSize.z, 3) << "the section's own scale swung the framing";
}

TEST_F(LineWorld, WithoutSectionsTheViewKeepsTheCamerasFraming) {
  for (engine::ViewSection* s : world.FindObjectsOfType<engine::ViewSection>()) s->SetEnabled(false);
  Frames(1);
  EXPECT_FALSE(camera->framedBox.set);
}

TEST_F(LineWorld, ADragOnTheSceneLooksAlongTheLineKeepingTheGroundUnderTheFinger) {
  Frames(1);
  const Vec3 ground{0, 0, -14};
  const Vec2 before = Pixel(ground);
  ASSERT_TRUE(line.Press(world, kW, kH, before.x, before.y));
  // Upright the line runs up the screen to the newest stand; dragging the ground up shows what
  // lies before it, toward the entry.
  line.Move(kW, kH, 0, -60);
  line.Move(kW, kH, 0, -60);
  Frames(1);
  const Vec2 after = Pixel(ground);
  EXPECT_NEAR(after.y - before.y, -120, 1) << "the ground did not follow the finger";
  EXPECT_NEAR(after.x, before.x, 1);
  EXPECT_GT(FramedZ(), -15) << "the view did not look back along the line";
  // Held, it stays; let go, it comes back to the newest stand after a few seconds.
  Frames(300);
  EXPECT_NEAR(Pixel(ground).y, after.y, 0.5f);
  line.Release();
  Frames(static_cast<int>((desktop::LineFraming::kRestSeconds + desktop::LineFraming::kReturnSeconds) * 60) + 5);
  EXPECT_FLOAT_EQ(FramedZ(), -15);
}

TEST_F(LineWorld, APressOnAButtonOrATapsJitterMovesNothing) {
  Frames(1);
  struct Case {
    const char* what;
    float x, y, dy;
    bool onScene;
  };
  for (const Case& c : {Case{"a drag from the button", 360, 1200, -300, false},
                        Case{"a tap's jitter on the scene", 360, 600, desktop::LineView::kDragStartPixels - 2, true}}) {
    EXPECT_EQ(line.Press(world, kW, kH, c.x, c.y), c.onScene) << c.what;
    line.Move(kW, kH, 0, c.dy);
    line.Release();
    Frames(1);
    EXPECT_FLOAT_EQ(FramedZ(), -15) << c.what;
  }
}

TEST_F(LineWorld, TheWheelLooksBackAndNeverPastTheNewestStand) {
  Frames(1);
  line.Wheel(kW, kH, 1);
  Frames(1);
  EXPECT_FLOAT_EQ(FramedZ(), -15) << "the wheel looked past the newest stand";
  line.Wheel(kW, kH, -2);
  Frames(1);
  EXPECT_GT(FramedZ(), -15) << "the wheel turned toward the player did not look back";
  for (int i = 0; i < 50; ++i) line.Wheel(kW, kH, -1);
  Frames(1);
  EXPECT_NEAR(FramedZ(), 4, 1e-3f) << "the look went past the start of the line";
}

}  // namespace
}  // namespace desktoptest
