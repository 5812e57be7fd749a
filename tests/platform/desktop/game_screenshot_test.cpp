// The real game rendered offscreen by `factory --screenshot`, read back as a picture: the factory,
// the money counter and the purchase buttons are where the layout puts them, and a later moment of
// the same game (more stands built) looks different.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {
struct Picture {
  SDL_Surface* surface = nullptr;
  ~Picture() { SDL_FreeSurface(surface); }
  uint32_t At(int x, int y) const {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    const uint8_t* p = row + x * 4;
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  // Distinct colours inside a rectangle (x, y from the top left of a 1280x720 picture).
  size_t Colours(int x0, int y0, int x1, int y1) const {
    std::set<uint32_t> seen;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) seen.insert(At(x, y));
    return seen.size();
  }
};

// Plays seconds of autoplay from a fresh save and loads the screenshot.
void Shoot(double seconds, Picture& out) {
  const auto dir = std::filesystem::temp_directory_path() / ("factory-shot-" + std::to_string(static_cast<int>(seconds)));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "shot.png").string();
  const std::string cmd = "SDL_VIDEODRIVER=offscreen " + std::string(FACTORY_BUILD_DIR) +
                          "/app/factory --screenshot " + png + " --seconds " + std::to_string(seconds) +
                          " --autoplay --scene MainScene --data " + dir.string() + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  SDL_Surface* loaded = IMG_Load(png.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  out.surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(out.surface, nullptr);
  ASSERT_EQ(out.surface->w, 1280);
  ASSERT_EQ(out.surface->h, 720);
}
}  // namespace

TEST(GameScreenshot, AfterAMinuteOfAutoplayShowsTheFactoryTheMoneyAndThePurchaseButtons) {
  Picture shot;
  Shoot(60, shot);
  if (HasFatalFailure()) return;
  EXPECT_GT(shot.Colours(0, 0, 1280, 720), 50u) << "the picture is (nearly) one flat colour";
  EXPECT_GT(shot.Colours(100, 240, 1180, 500), 20u) << "no factory drawn in the middle band";
  EXPECT_GT(shot.Colours(490, 10, 790, 70), 4u) << "no money counter at the top centre";
  for (int x : {320, 560, 800})  // the three purchase buttons along the bottom
    EXPECT_GT(shot.Colours(x, 600, x + 160, 700), 2u) << "nothing drawn at the purchase button near x=" << x;
}

TEST(GameScreenshot, AFactoryWithMoreStandsLooksDifferent) {
  Picture early, late;
  Shoot(20, early);
  Shoot(900, late);  // by then the bot has built more stands
  if (HasFatalFailure()) return;
  size_t changed = 0;
  for (int y = 240; y < 500; y += 4)
    for (int x = 100; x < 1180; x += 4) changed += early.At(x, y) != late.At(x, y);
  EXPECT_GT(changed, 500u) << "the factory floor looks the same with more stands";
}
