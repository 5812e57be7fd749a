// A stand bought in the real game, seen through the window's framing of the line: the view slides
// from the stand it framed to the new one from rest to rest, without a jump or passing it, and
// ends with the new stand whole in the part of the screen the HUD leaves free, upright and wide
// alike; the game's own camera moves as the game moves it, whatever the view does.
#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/LineView.h"
#include "platform/desktop/UiLayout.h"
#include "tests/game/MainSceneFixture.h"

namespace {

struct StandFraming : gametest::MainSceneFixture {
  desktop::LineView line;
  engine::Camera* camera = nullptr;

  // A frame as the window runs it: the world's step, then the view's.
  void Frame() {
    Frames(1);
    const engine::Vec3 position = camera->transform().position();
    const float size = camera->orthographicSize;
    line.Track(*world);
    EXPECT_EQ(camera->transform().position(), position) << "the view moved the game's camera";
    EXPECT_EQ(camera->orthographicSize, size) << "the view zoomed the game's camera";
  }
  // How far down the line (from the entry toward the end) the view's box is.
  float Along() const { return -camera->framedBox.centre.z; }
  // The box of a stand's view section on a screen of that size, from the bottom left.
  desktop::UiRect OnScreen(const engine::GameObject& stand, int width, int height) const {
    const auto* s = stand.GetComponent<engine::ViewSection>();
    const auto view = desktop::CameraView::Of(camera, width, height);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 8; ++i) {
      const engine::Vec3 corner =
          s->center + 0.5f * s->size * engine::Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
      engine::Vec2 p;
      EXPECT_TRUE(view.WorldToScreen(stand.transform().position() + stand.transform().rotation() * corner, p));
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

TEST_F(StandFraming, ABoughtStandSlidesIntoViewFromRestToRestAndEndsWholeBetweenTheHud) {
  Boot();
  camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  Frame();
  ASSERT_TRUE(camera->framedBox.set);
  const float from = Along();
  const engine::Vec3 gameCameraBefore = camera->transform().position();
  factory().money = 1e6;
  gm().AddStand();
  std::vector<float> along{Along()};
  for (int i = 0; i < 90; ++i) {
    Frame();
    along.push_back(Along());
  }
  const float to = along.back();
  ASSERT_GT(to - from, 3) << "the view did not go on to the new stand";
  const float steepest = (to - from) * 1.5f / (desktop::LineFraming::kReframeSeconds * 60);
  for (size_t i = 1; i < along.size(); ++i) {
    EXPECT_GE(along[i], along[i - 1] - 1e-4f) << "frame " << i << " went back";
    EXPECT_LE(along[i], to + 1e-4f) << "frame " << i << " passed the new stand";
    EXPECT_LE(along[i] - along[i - 1], steepest + 1e-3f) << "frame " << i << " jumped";
  }
  EXPECT_LT(along[1] - along[0], 0.05f * (to - from)) << "the view set off with a jump";
  EXPECT_NEAR(along[along.size() - 2], to, 1e-3f) << "the view was still moving at the end";
  // The game's camera went where the game sends it for the new stand.
  EXPECT_NE(camera->transform().position(), gameCameraBefore);
  EXPECT_LT(glm::length(camera->transform().position() - factory().PosCam2[1]), 1e-3f);
  // The new stand is framed whole, clear of the HUD, upright and wide.
  const engine::GameObject& stand = factory().Stand[1]->gameObject();
  for (const auto& [w, h] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
    const desktop::UiRect free = desktop::CameraView::FreeRect(*camera, w, h);
    const desktop::UiRect r = OnScreen(stand, w, h);
    EXPECT_GE(r.x, free.x - 0.5f) << w << "x" << h;
    EXPECT_GE(r.y, free.y - 0.5f) << w << "x" << h;
    EXPECT_LE(r.x + r.width, free.x + free.width + 0.5f) << w << "x" << h;
    EXPECT_LE(r.y + r.height, free.y + free.height + 0.5f) << w << "x" << h;
  }
}

}  // namespace
