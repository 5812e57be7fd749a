// The real game after a few minutes of autoplay on phones held upright (the tall one with a notch
// and rounded corners), a landscape window and a 4:3 one, read back as a picture and a layout report: the whole line is in the picture, no HUD
// widget overlaps another or covers the line, no colour floods the picture, and upright the line
// runs up the screen, the money counter is at the top and the purchase row at the bottom.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // pixels from the top left
  float right() const { return x + w; }
  float bottom() const { return y + h; }
  // Overlap of more than a pixel's sliver: touching edges are fine.
  bool Overlaps(const Rect& o) const {
    return std::min(right(), o.right()) - std::max(x, o.x) > 1 && std::min(bottom(), o.bottom()) - std::max(y, o.y) > 1;
  }
  bool Inside(const Rect& o) const { return x >= o.x - 1 && y >= o.y - 1 && right() <= o.right() + 1 && bottom() <= o.bottom() + 1; }
};

Rect RectFrom(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()}; }

std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "[" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << "]";
}

// Its implicit moves call nlohmann::json's, which are noexcept; the lint still finds a throw inside.
struct Shot {  // NOLINT(bugprone-exception-escape)
  int width = 0, height = 0;
  nlohmann::json report;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first
};

// One autoplay run from the boot scene (so the banner is up), its picture and its layout report.
Shot Play(int width, int height, double seconds, const std::string& extra) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const auto dir = std::filesystem::temp_directory_path() / ("factory-layout-" + size);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "shot.png").string(), json = (dir / "layout.json").string();
  const std::string cmd = "SDL_VIDEODRIVER=offscreen " + std::string(FACTORY_BUILD_DIR) + "/app/factory --screenshot " + png +
                          " --layout-report " + json + " --size " + size + " --seconds " + std::to_string(seconds) +
                          " --autoplay " + extra + " --data " + dir.string() + " > /dev/null 2>&1";
  Shot shot;
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << cmd;
    return shot;
  }
  std::ifstream in(json);
  shot.report = nlohmann::json::parse(in);
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (!loaded) {
    ADD_FAILURE() << IMG_GetError();
    return shot;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  shot.width = s->w;
  shot.height = s->h;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) shot.pixels.push_back(uint32_t(row[x * 4]) << 16 | uint32_t(row[x * 4 + 1]) << 8 | row[x * 4 + 2]);
  }
  SDL_FreeSurface(s);
  return shot;
}

// The line: every part of the open factory but its floor slab, which runs on under the HUD.
Rect LineOf(const nlohmann::json& report) {
  for (const auto& root : report.at("scene")) {
    const auto& parts = root.at("parts");
    if (std::none_of(parts.begin(), parts.end(), [](const auto& p) { return p.at("name") == "Floor"; })) continue;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& p : parts) {
      if (p.at("name") == "Floor") continue;
      const Rect r = RectFrom(p.at("rect"));
      x0 = std::min(x0, r.x), y0 = std::min(y0, r.y), x1 = std::max(x1, r.right()), y1 = std::max(y1, r.bottom());
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
  ADD_FAILURE() << "no factory in the layout report";
  return {};
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The HUD's separate widgets: the game canvas's own children (a purchase button's grey backing
// lies under it by design, the two shaded bands under everything), the free offers over the
// purchase buttons, and the ad banner.
std::unordered_map<std::string, Rect> HudWidgets(const nlohmann::json& report) {
  std::unordered_map<std::string, Rect> hud;
  for (const auto& w : report.at("widgets")) {
    const std::string path = w.at("path");
    const auto slashes = std::count(path.begin(), path.end(), '/');
    const bool own = path.rfind("GameCanvas/", 0) == 0 && slashes == 1 && !EndsWith(path, "Back") &&
                     !EndsWith(path, "/TopBar") && !EndsWith(path, "/BottomTray");
    const bool offer = path.rfind("GameCanvas/", 0) == 0 && EndsWith(path, "/RewardButton");
    const bool banner = path.rfind("AdOverlay/Banners/", 0) == 0 && slashes == 2;
    if (own || offer || banner) hud[path] = RectFrom(w.at("rect"));
  }
  return hud;
}

struct Screen {
  int width, height;
  const char* safeArea = "";  // a --safe-area for the phone, or none
};

class ScreenLayout : public ::testing::TestWithParam<Screen> {};

TEST_P(ScreenLayout, AfterAFewMinutesOfAutoplayTheLineAndTheHudShareTheScreenCleanly) {
  const Screen& screen = GetParam();
  const std::string extra = *screen.safeArea ? std::string("--safe-area ") + screen.safeArea : std::string();
  const Shot shot = Play(screen.width, screen.height, 240, extra);
  if (HasFailure()) return;
  ASSERT_EQ(shot.width, screen.width);
  ASSERT_EQ(shot.height, screen.height);
  const Rect picture{0, 0, static_cast<float>(shot.width), static_cast<float>(shot.height)};

  const Rect line = LineOf(shot.report);
  // Upright the line runs up the screen; across a wide one.
  if (screen.height > screen.width) {
    EXPECT_GT(line.h, line.w) << "an upright screen shows the line across: " << line;
    EXPECT_GT(line.h, 0.5f * picture.h) << "the line is a small patch of the picture: " << line;
  } else {
    EXPECT_GT(line.w, 0.5f * picture.w) << "the line is a small patch of the picture: " << line;
  }
  EXPECT_TRUE(line.Inside(picture)) << "the line " << line << " leaves the picture";

  const auto hud = HudWidgets(shot.report);
  for (const char* needed : {"GameCanvas/MoneyPanel", "GameCanvas/AddOpButton", "GameCanvas/UpgradeButton",
                             "GameCanvas/AddStandButton", "GameCanvas/NextMapButton"})
    EXPECT_TRUE(hud.count(needed)) << needed << " is not on the screen";
  // The run stays in the first factory, which has no way back.
  EXPECT_FALSE(hud.count("GameCanvas/PreviousMapButton")) << "the first factory shows a way back";
  const Rect safe = RectFrom(shot.report.at("safe"));
  if (*screen.safeArea) {
    EXPECT_LT(safe.h, picture.h) << "the safe area was not taken";
  }
  for (const auto& [name, r] : hud) {
    EXPECT_TRUE(r.Inside(safe)) << name << " " << r << " leaves the safe area " << safe;
    EXPECT_FALSE(r.Overlaps(line)) << name << " " << r << " covers the line " << line;
    for (const auto& [other, o] : hud)
      if (name < other) {
        EXPECT_FALSE(r.Overlaps(o)) << name << " " << r << " overlaps " << other << " " << o;
      }
  }
  for (const auto& w : shot.report.at("widgets")) {
    const std::string path = w.at("path");
    if (EndsWith(path, "/TopBar") || EndsWith(path, "/BottomTray")) {
      EXPECT_FALSE(RectFrom(w.at("rect")).Overlaps(line)) << path << " shades the line " << line;
    }
  }

  std::unordered_map<uint32_t, size_t> counts;
  for (uint32_t p : shot.pixels) ++counts[p];
  const auto most = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_LE(static_cast<double>(most->second), 0.4 * static_cast<double>(shot.pixels.size()))
      << "one colour, " << std::hex << most->first << ", floods the picture";

  if (screen.height > screen.width && hud.count("GameCanvas/MoneyPanel") && hud.count("GameCanvas/UpgradeButton")) {
    EXPECT_LT(hud.at("GameCanvas/MoneyPanel").bottom(), 0.15f * picture.h) << "the money counter is not at the top";
    const Rect row[] = {hud.at("GameCanvas/AddOpButton"), hud.at("GameCanvas/UpgradeButton"), hud.at("GameCanvas/AddStandButton")};
    for (const Rect& b : row) {
      EXPECT_GT(b.y, 0.8f * picture.h) << "a purchase button " << b << " is not at the bottom";
      EXPECT_FLOAT_EQ(b.y, row[0].y) << "the purchase buttons are not one row";
    }
    EXPECT_LT(row[0].x, row[1].x);
    EXPECT_LT(row[1].x, row[2].x);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout,
                         ::testing::Values(Screen{720, 1280}, Screen{1080, 2340, "110,90"}, Screen{1280, 720}, Screen{800, 600}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
