// Taps on the real game's line through the window, as the window frames it (the stand being built,
// see LineView): the pixel a worker is drawn at, on an upright phone as on a wide screen (where the
// view turns to show the line along its length), has the same thing under it (the line's tap
// area), the ray through it passes through the worker, and a click there reaches the game.
#include <gtest/gtest.h>

#include "platform/desktop/CameraView.h"
#include "platform/desktop/LineView.h"
#include "platform/desktop/PointerRouter.h"
#include "tests/game/MainSceneFixture.h"

namespace {

class PressCounter : public engine::ComponentOf<PressCounter> {
 public:
  int presses = 0;
  void OnPointerDown() override { ++presses; }
};

struct UprightTap : gametest::MainSceneFixture {};

TEST_F(UprightTap, AClickOnAWorkersSlotReachesWhatLiesUnderItOnEveryScreen) {
  Boot();
  Place(Tier::Operator, {0});
  Place(Tier::Machine, {1});
  Frames(2);
  desktop::LineView line;
  line.Track(*world);
  engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(camera->framedBox.set);
  struct Screen {
    int width, height;
  };
  constexpr Screen kScreens[] = {{720, 1280}, {1080, 2340}, {1280, 720}};
  for (int s : {0, 1}) {
    const engine::Vec3 worker = factory().Slot[static_cast<size_t>(s)]->transform().position();
    engine::Collider* under[std::size(kScreens)] = {};
    for (size_t i = 0; i < std::size(kScreens); ++i) {
      const auto [w, h] = kScreens[i];
      const auto view = desktop::CameraView::Of(camera, w, h);
      engine::Vec2 pixel;
      ASSERT_TRUE(view.WorldToScreen(worker, pixel));
      EXPECT_TRUE(pixel.x > 0 && pixel.x < w && pixel.y > 0 && pixel.y < h) << "slot " << s << " at " << w << "x" << h;
      const auto ray = view.ScreenPointToRay(pixel.x, pixel.y);
      const engine::Vec3 to = worker - ray.origin;
      EXPECT_LT(glm::length(to - glm::dot(to, ray.direction) * ray.direction), 0.01f)
          << "the ray through slot " << s << "'s pixel misses it at " << w << "x" << h;
      under[i] = world->triggers().Raycast(ray.origin, ray.direction);
      EXPECT_NE(under[i], nullptr) << "nothing to tap over slot " << s << " at " << w << "x" << h;
    }
    EXPECT_EQ(under[0], under[2]) << "slot " << s << ": upright and wide screens tap different things";
    EXPECT_EQ(under[1], under[2]) << "slot " << s;
    if (!under[0]) continue;
    // A click on the upright screen presses it.
    auto& counter = under[0]->gameObject().AddComponent<PressCounter>();
    engine::Vec2 pixel;
    ASSERT_TRUE(desktop::CameraView::Of(camera, 720, 1280).WorldToScreen(worker, pixel));
    desktop::PointerRouter::Route(*world, 720, 1280, pixel.x, 1280 - pixel.y);
    Frames(1);
    EXPECT_EQ(counter.presses, 1) << "slot " << s;
  }
}

}  // namespace
