// The real game rendered offscreen by `factory --screenshot`, read back as a picture: the factory,
// the money counter and the purchase buttons are where the layout puts them, and a later moment of
// the same game (more stands built) looks different.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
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
  // The colour at (x, y) is a grey of middle brightness: no hue, neither the floor nor a shadow.
  bool MidGrey(int x, int y) const {
    const uint32_t c = At(x, y);
    const int r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
    return std::max({r, g, b}) - std::min({r, g, b}) < 25 && std::min({r, g, b}) > 70 && std::max({r, g, b}) < 180;
  }
  // Of every second pixel in a rectangle, how many are dark (each channel below 90).
  double DarkShare(int x0, int y0, int x1, int y1) const {
    int dark = 0, all = 0;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2, ++all) {
        const uint32_t c = At(x, y);
        dark += (c >> 16 & 0xff) < 90 && (c >> 8 & 0xff) < 90 && (c & 0xff) < 90;
      }
    return all ? static_cast<double>(dark) / all : 0;
  }
  // Distinct colours inside a rectangle (x, y from the top left of a 1280x720 picture).
  size_t Colours(int x0, int y0, int x1, int y1) const {
    std::set<uint32_t> seen;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) seen.insert(At(x, y));
    return seen.size();
  }
};

// Plays seconds from a fresh save, by default with the bot straight in the main scene, and loads
// the screenshot, which must be width x height (--size in args).
void Shoot(double seconds, Picture& out, const std::string& args = "--autoplay --scene MainScene", int width = 1280,
           int height = 720) {
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("factory-shot-" + std::to_string(static_cast<int>(seconds)) + "-" +
       std::to_string(std::hash<std::string>{}(args) % 100000) + "-" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "shot.png").string();
  const std::string cmd = "SDL_VIDEODRIVER=offscreen " + std::string(FACTORY_BUILD_DIR) + "/app/factory --screenshot " +
                          png + " --seconds " + std::to_string(seconds) + " " + args + " --data " + dir.string() +
                          " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  SDL_Surface* loaded = IMG_Load(png.c_str());
  std::filesystem::remove_all(dir);  // each shot has a folder of its own: tests run at once
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  out.surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(out.surface, nullptr);
  ASSERT_EQ(out.surface->w, width);
  ASSERT_EQ(out.surface->h, height);
}
}  // namespace

TEST(GameScreenshot, AfterAMinuteOfAutoplayShowsTheFactoryTheMoneyAndThePurchaseButtons) {
  Picture shot;
  Shoot(60, shot);
  if (HasFatalFailure()) return;
  EXPECT_GT(shot.Colours(0, 0, 1280, 720), 50u) << "the picture is (nearly) one flat colour";
  EXPECT_GT(shot.Colours(100, 240, 1180, 500), 20u) << "no factory drawn in the middle band";
  EXPECT_GT(shot.Colours(20, 25, 320, 80), 4u) << "no money counter at the top left";
  for (int y : {163, 330, 497})  // the three purchase buttons down the right-hand column
    EXPECT_GT(shot.Colours(1070, y + 5, 1250, y + 95), 2u) << "nothing drawn at the purchase button near y=" << y;
}

TEST(GameScreenshot, FromTheBootSceneTheBannerSitsAtTheBottomCentreClearOfThePurchaseButtons) {
  Picture shot;
  Shoot(30, shot, "--autoplay");  // the boot scene starts the ad SDK, which creates the banner
  if (HasFatalFailure()) return;
  // The strip spans x 480 to 800 and the bottom 50 rows, under the line between the side columns;
  // the purchase buttons are a column at the right, x 1060 to 1260, rows 163 to 597.
  EXPECT_LT(shot.Colours(500, 705, 780, 716), 4u) << "no flat banner strip at the bottom centre";
  EXPECT_GT(shot.Colours(480, 672, 800, 718), 2u) << "the banner strip carries no label";
  EXPECT_NE(shot.At(640, 710), shot.At(300, 710)) << "the strip reaches out of the bottom centre";
  EXPECT_NE(shot.At(640, 710), shot.At(1160, 710)) << "the strip reaches under the purchase column";
  EXPECT_NE(shot.At(640, 710), shot.At(1070, 560)) << "the stand button is drawn in the banner's colour";
}

TEST(GameScreenshot, EachPurchaseButtonReadsAtAGlanceWhetherItCanBeBoughtAndWhyNot) {
  Picture shot;
  Shoot(8, shot, "--scene MainScene");  // untouched, a fresh game: a worker is affordable, no merge, no stand
  if (HasFatalFailure()) return;
  struct Button {
    const char* what;
    int top;  // the button's top row; it is 100 rows tall, from x 1060 to 1260
  };
  // Inside the button's left edge, halfway down, clear of its centred caption and price.
  auto fill = [&shot](const Button& b) { return shot.At(1070, b.top + 50); };
  auto green = [](uint32_t c) {
    const int r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
    return g > r + 60 && g > b + 60;
  };
  auto apart = [](uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {16, 8, 0}) most = std::max(most, std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)));
    return most;
  };
  const uint32_t worker = fill({"worker", 163}), merge = fill({"merge", 330}), stand = fill({"stand", 497});
  EXPECT_TRUE(green(worker)) << std::hex << worker << ": the affordable worker is not drawn ready";
  EXPECT_FALSE(green(merge)) << std::hex << merge << ": the merge with nothing to merge looks ready";
  EXPECT_FALSE(green(stand)) << std::hex << stand << ": the stand the money is short of looks ready";
  EXPECT_GT(apart(merge, stand), 20) << std::hex << merge << " and " << stand
                                     << ": nothing to merge and too little money look the same";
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

TEST(GameScreenshot, TheTuningPanelOpensOverTheLeftOfTheGameWhichGoesOnBeingDrawnBesideIt) {
  Picture plain, panel;
  Shoot(20, plain);
  Shoot(20, panel, "--autoplay --scene MainScene --panel --set EconomySettings0_opVar2=40");
  if (HasFatalFailure()) return;
  // The panel's dark, nearly opaque face with its lines of text, from the top left down.
  EXPECT_LT(plain.DarkShare(20, 40, 450, 700), 0.3);
  EXPECT_GT(panel.DarkShare(20, 40, 450, 700), 0.5) << "no panel over the left of the game";
  EXPECT_GT(panel.Colours(20, 40, 450, 700), 30u) << "the panel shows no text";
  // To its right the game is drawn as without it: the money counter and the stand button.
  EXPECT_GT(panel.Colours(490, 10, 790, 70), 4u) << "no money counter beside the panel";
  EXPECT_LT(panel.DarkShare(800, 240, 1180, 500), 0.3) << "the panel covers the whole game";
}

TEST(GameScreenshot, OnAPortraitScreenThePanelFitsItsWidthAndLeavesTheButtonsBelowIt) {
  Picture shot;
  Shoot(20, shot, "--autoplay --scene MainScene --panel --size 480x854", 480, 854);
  if (HasFatalFailure()) return;
  EXPECT_GT(shot.DarkShare(20, 60, 460, 480), 0.5) << "no panel at the top";
  EXPECT_LT(shot.DarkShare(0, 40, 6, 480), 0.5) << "the panel runs off the left edge";
  EXPECT_LT(shot.DarkShare(474, 40, 480, 480), 0.5) << "the panel runs off the right edge";
  // The purchase row's dark buttons and the floor's shade take under half of it; the panel would
  // take most.
  EXPECT_LT(shot.DarkShare(20, 560, 460, 850), 0.5) << "the panel covers the lower part of the screen";
}
