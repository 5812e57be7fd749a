// The tuning panel in the window: F1 opens and closes it, a click on it stays with it, a click
// beside it or while it is closed reaches the game, and it draws over the game only while open.
#include <SDL2/SDL.h>

#include "platform/desktop/TuningPanel.h"
#include "platform/engine/Tuning.h"
#include "tests/platform/desktop/DesktopFixture.h"

namespace desktoptest {
namespace {

struct TuningPanelTest : DesktopFixture {
  PressRecorder* under = nullptr;   // drawn around pixel (428, 108): under the open panel
  PressRecorder* beside = nullptr;  // around (572, 108): right of it
  std::unique_ptr<desktop::TuningPanel> panel;

  void SetUp() override {
    DesktopFixture::SetUp();
    if (!host) return;
    AddCamera({0, 0, -10});
    under = &Box({3, 2, 0});
    beside = &Box({7, 2, 0});
    panel = std::make_unique<desktop::TuningPanel>(*host, engine::Tuning::Instance(), nullptr, false);
    host->SetOverlay(panel.get());
  }
  void TearDown() override {
    if (host) host->SetOverlay(nullptr);
    panel.reset();
  }
  PressRecorder& Box(engine::Vec3 at) {
    engine::GameObject& box = AddShape(at, {1, 0, 0, 1});
    box.AddComponent<engine::BoxCollider>();
    return box.AddComponent<PressRecorder>();
  }
  void PressF1() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F1;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    Frame();
  }
  void Click(int x, int y) {
    host->SimulateClick(x, y);
    Frame();
  }
};

TEST_F(TuningPanelTest, F1OpensAndClosesThePanel) {
  Frame();
  EXPECT_FALSE(panel->open());
  PressF1();
  EXPECT_TRUE(panel->open());
  PressF1();
  EXPECT_FALSE(panel->open());
}

TEST_F(TuningPanelTest, AClickOnTheOpenPanelStaysWithItAndOneBesideItReachesTheGame) {
  PressF1();
  Click(428, 108);
  EXPECT_EQ(under->presses, 0) << "the click went through the panel";
  Click(572, 108);
  EXPECT_EQ(beside->presses, 1);
  PressF1();
  Click(428, 108);
  EXPECT_EQ(under->presses, 1) << "the closed panel still keeps clicks";
}

TEST_F(TuningPanelTest, ThePanelIsDrawnOverTheGameOnlyWhileOpen) {
  Frame();
  const engine::Color closed = Pixel(428, 108);
  PressF1();
  const engine::Color open = Pixel(428, 108);
  EXPECT_FALSE(Near(open, closed)) << "nothing drawn over the box";
  EXPECT_TRUE(Near(Pixel(572, 108), closed)) << "the box beside the panel is covered";
  PressF1();
  EXPECT_TRUE(Near(Pixel(428, 108), closed));
}

}  // namespace
}  // namespace desktoptest
