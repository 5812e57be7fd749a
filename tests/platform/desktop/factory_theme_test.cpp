// Each factory as the player sees it, rendered by `factory --screenshot` on an upright phone and
// measured from the picture: its floor is a saturated colour of its own, unlike the other
// factories', its stand stands out from the floor, and the label over the box is light on dark
// whatever the floor.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/SqlitePreferenceStore.h"

namespace {

constexpr int kWidth = 390, kHeight = 844;
constexpr int kFactories = 4;

struct Rgb {
  float r = 0, g = 0, b = 0;
  float Saturation() const {
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
    return hi > 0 ? (hi - lo) / hi : 0;
  }
  // Relative luminance, as contrast ratios are reckoned.
  float Luminance() const {
    auto lin = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
  }
  float Distance(const Rgb& o) const {
    return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b));
  }
};

float Contrast(const Rgb& a, const Rgb& b) {
  const float la = a.Luminance(), lb = b.Luminance();
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

struct Box {
  int x0, y0, x1, y1;  // pixels from the top left, x1 and y1 past the end
};

// Its implicit moves call nlohmann::json's, which are noexcept; the lint still finds a throw inside.
struct Shot {  // NOLINT(bugprone-exception-escape)
  std::vector<Rgb> pixels;
  nlohmann::json report;
  // The median of each channel over a box: a worker, a shadow or a stripe in it does not move it.
  Rgb Median(Box b) const {
    std::vector<float> r, g, bl;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, kHeight); ++y)
      for (int x = std::max(b.x0, 0); x < std::min(b.x1, kWidth); ++x) {
        const Rgb& p = pixels[static_cast<size_t>(y * kWidth + x)];
        r.push_back(p.r), g.push_back(p.g), bl.push_back(p.b);
      }
    auto mid = [](std::vector<float>& v) {
      if (v.empty()) return 0.0f;
      std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
      return v[v.size() / 2];
    };
    return {mid(r), mid(g), mid(bl)};
  }
};

Box BoxOf(const nlohmann::json& rect) {
  const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
  return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + w), static_cast<int>(y + h)};
}

Box PartOf(const nlohmann::json& report, const std::string& name) {
  for (const auto& root : report.at("scene"))
    for (const auto& p : root.at("parts"))
      if (p.at("name") == name) return BoxOf(p.at("rect"));
  ADD_FAILURE() << "no " << name << " in the layout report";
  return {0, 0, 1, 1};
}

// A few seconds into factory f, opened with one worker placed.
Shot Play(int f) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("factory-theme-" + std::to_string(::getpid()) + "-" + std::to_string(f));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Shot shot;
  {
    auto store = engine::SqlitePreferenceStore::Open((dir / "prefs.db").string());
    if (!store) return ADD_FAILURE() << "no store", shot;
    store->SetInt("FactoryValue", f);
    store->SetInt("LastFactory", f);
    store->SetFloat("MainMoney", 500);
    store->SetFloat("Money_" + std::to_string(f), 500);  // the floor was reached
    store->SetInt("S0_0_" + std::to_string(f), 1);
    if (!store->CommitFrame()) return ADD_FAILURE() << "not saved", shot;
  }
  const std::string png = (dir / "shot.png").string(), json = (dir / "layout.json").string();
  const std::string cmd = "SDL_VIDEODRIVER=offscreen " + std::string(FACTORY_BUILD_DIR) + "/app/factory --screenshot " +
                          png + " --layout-report " + json + " --size " + std::to_string(kWidth) + "x" +
                          std::to_string(kHeight) + " --seconds 3 --scene MainScene --data " + dir.string() +
                          " > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return ADD_FAILURE() << cmd, shot;
  std::ifstream in(json);
  shot.report = nlohmann::json::parse(in);
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (!loaded) return ADD_FAILURE() << IMG_GetError(), shot;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x)
      shot.pixels.push_back({row[x * 4] / 255.0f, row[x * 4 + 1] / 255.0f, row[x * 4 + 2] / 255.0f});
  }
  SDL_FreeSurface(s);
  std::filesystem::remove_all(dir);
  return shot;
}

TEST(FactoryTheme, EachFloorIsAColourOfItsOwnItsStandStandsOutAndTheBoxLabelReads) {
  std::array<Rgb, kFactories> floors;
  for (int f = 0; f < kFactories; ++f) {
    SCOPED_TRACE("factory " + std::to_string(f));
    const Shot shot = Play(f);
    ASSERT_EQ(shot.pixels.size(), static_cast<size_t>(kWidth * kHeight));
    const Box stand = PartOf(shot.report, "Stand0");
    const Box floor = PartOf(shot.report, "Floor");
    // The floor in the sun, between its painted edge and the stand; the stand's slab by its edge,
    // clear of the belt and the workers.
    const int gap = stand.x0 - std::max(floor.x0, 0);
    ASSERT_GT(gap, 20) << "no floor beside the stand";
    const int mid = (stand.y0 + stand.y1) / 2, half = (stand.y1 - stand.y0) / 4;
    floors[f] = shot.Median({stand.x0 - gap / 2, mid - half, stand.x0 - 6, mid + half});
    const int slab = (stand.x1 - stand.x0) / 10;
    const Rgb top = shot.Median({stand.x0 + 6, mid - half, stand.x0 + 6 + slab, mid + half});
    EXPECT_GT(floors[f].Saturation(), 0.3f) << "a pale floor";
    EXPECT_GT(Contrast(floors[f], top), 2.0f) << "the stand fades into its floor";
    // The box's count: its label's pixels are dark behind light letters.
    ASSERT_FALSE(shot.report.at("labels").empty());
    const Box label = BoxOf(shot.report.at("labels")[0].at("rect"));
    const Rgb behind = shot.Median({label.x0 - 4, label.y0, label.x1 + 4, label.y1});
    EXPECT_LT(behind.Luminance(), 0.12f) << "the box's count on a light ground";
  }
  for (int a = 0; a < kFactories; ++a)
    for (int b = a + 1; b < kFactories; ++b)
      EXPECT_GT(floors[a].Distance(floors[b]), 0.2f) << "factories " << a << " and " << b << " share a floor colour";
}

}  // namespace
