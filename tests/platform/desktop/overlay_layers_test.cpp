// The real game on phones held upright and on landscape screens, read back as a picture and a
// layout report: with an ad or the countdown to one open, nothing the game shows is drawn over it;
// with a data folder the game may not write to, the notice that progress is not being saved is
// readable above the banner. (How the view frames the line and the HUD shares the screen is
// screen_layout_test.cpp's.)
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "tests/platform/desktop/ShotReading.h"
#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

using namespace shots;

// A fresh folder for one run; tag tells apart the runs of one screen size.
fs::path RunFolder(const std::string& size, const std::string& tag) {
  const fs::path dir =
      fs::temp_directory_path() / ("factory-overlays-" + std::to_string(::getpid()) + "-" + size + "-" + tag);
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  return dir;
}

// One autoplay run from the boot scene (so the banner is up), its picture and its layout report.
// extra holds further arguments, split at spaces. A read-only data folder is made unwritable to
// the game, which then runs as a user who may not write to it.
Shot Play(int width, int height, double seconds, const std::string& extra, const std::string& tag = "hud",
          bool readOnlyData = false) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const fs::path dir = RunFolder(size, tag);
  const std::string png = (dir / "shot.png").string(), json = (dir / "layout.json").string();
  std::vector<std::string> args{
      "--screenshot", png,         "--layout-report",       json,     "--size",
      size,           "--seconds", std::to_string(seconds), "--data", (dir / "data").string()};
  std::istringstream words("--autoplay " + extra);
  for (std::string w; words >> w;) args.push_back(w);
  // The pictures are written by whoever runs the game.
  fs::permissions(dir, fs::perms::all);
  const std::string factory = std::string(FACTORY_BUILD_DIR) + "/app/factory";
  const auto run =
      testing_support::RunInChild([&] { return testing_support::Exec(factory, args, {"SDL_VIDEODRIVER=offscreen"}); },
                                  readOnlyData ? std::vector<fs::path>{dir / "data"} : std::vector<fs::path>{});
  Shot shot;
  if (!run.skipped.empty()) {
    ADD_FAILURE() << "the game could not be run without write access: " << run.skipped;
    return shot;
  }
  if (run.exitCode != 0) {
    ADD_FAILURE() << factory << " exited with " << run.exitCode << ": " << run.err;
    return shot;
  }
  ReadShot(png, json, shot);
  return shot;
}

struct Screen {
  int width, height;
  const char* safeArea = "";  // a --safe-area for the phone, or none
};

void PrintTo(const Screen& s, std::ostream* out) { *out << s.width << "x" << s.height; }

const Screen kScreens[] = {{720, 1280}, {390, 844}, {1080, 2340, "110,90"}, {1280, 720}, {800, 600}};

std::string SizeName(const Screen& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }
std::string SafeAreaArgs(const Screen& s) { return *s.safeArea ? std::string("--safe-area ") + s.safeArea : ""; }

// ---- what lies over the game -------------------------------------------------------------------

// Every network fills at once and its ads last far longer than the run, so an ad the game opens
// is still open when the picture is taken.
const char* const kLongAds = R"({"seed": 1, "initializeSeconds": 1, "interstitialSeconds": 3600,
  "rewardedSeconds": 3600, "rewardAfterSeconds": 3600, "grantsReward": true, "bannerRefreshSeconds": 30,
  "failures": {"all": false, "next": 0, "probability": 0},
  "networks": [{"name": "Northwind Ads", "fillRate": 1, "loadSeconds": 0.8,
                "revenue": {"interstitial": 0.01, "rewarded": 0.02, "banner": 0.0005}}]})";

struct Opening {
  const char* name;
  const char* args;   // with the ads above in ADS
  const char* modal;  // the widget that covers the game
};

const Opening kOpenings[] = {
    // The ads bot takes a rewarded offer in its first minute.
    {"RewardedAd", "--bot ads --ads ADS", "AdOverlay/FullScreenAd"},
    // The interstitial timer fires after its first delay, a minute in.
    {"InterstitialAd", "--ads ADS", "AdOverlay/FullScreenAd"},
    // The timer's three-second countdown is under way at the end of the run: it starts about five
    // seconds after the first delay, counted from the boot scene.
    {"CountdownToAnAd", "--set InterstitialSettings_initialDelay=234", "InterstitialAd/CountdownToAd"},
};

void PrintTo(const Opening& o, std::ostream* out) { *out << o.name; }

bool Within(const std::string& path, const std::string& parent) {
  return path == parent || path.rfind(parent + "/", 0) == 0;
}

class OpenOverTheGame : public ::testing::TestWithParam<std::tuple<Screen, Opening>> {};

TEST_P(OpenOverTheGame, NothingTheGameShowsIsDrawnOverIt) {
  // Named one by one: clang 14's lambdas cannot capture structured bindings.
  const Screen& screen = std::get<0>(GetParam());
  const Opening& opening = std::get<1>(GetParam());
  const fs::path ads = fs::temp_directory_path() / ("factory-layout-long-ads-" + std::to_string(::getpid()) + "-" +
                                                    SizeName(screen) + "-" + opening.name + ".json");
  std::ofstream(ads) << kLongAds;
  std::string args = std::string(opening.args) + " " + SafeAreaArgs(screen);
  if (const auto at = args.find("ADS"); at != std::string::npos) args.replace(at, 3, ads.string());
  const Shot shot = Play(screen.width, screen.height, 240, args, opening.name);
  if (HasFailure()) return;

  const auto& widgets = shot.report.at("widgets");
  const auto modal =
      std::find_if(widgets.begin(), widgets.end(), [&](const auto& w) { return w.at("path") == opening.modal; });
  ASSERT_NE(modal, widgets.end()) << opening.modal << " is not open at the end of the run";
  const int covers = modal->at("order");
  const Rect area = RectFrom(modal->at("rect"));
  EXPECT_NE(modal->at("layer"), "hud");
  // The scene's labels, the money pop-ups and the flying coins are all under it, wherever they are.
  ASSERT_FALSE(shot.report.at("labels").empty()) << "nothing of the scene's labels or effects in the picture";
  for (const auto& label : shot.report.at("labels")) {
    EXPECT_LT(label.at("order").get<int>(), covers) << label.dump() << " is drawn over " << opening.modal;
  }
  // Whatever is drawn after it and is not its own lies clear of it.
  for (const auto& w : widgets) {
    const std::string path = w.at("path");
    if (w.at("order").get<int>() <= covers || Within(path, opening.modal)) continue;
    EXPECT_FALSE(RectFrom(w.at("rect")).Overlaps(area))
        << path << " " << RectFrom(w.at("rect")) << " is drawn over " << opening.modal << " " << area;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, OpenOverTheGame,
                         ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::ValuesIn(kOpenings)),
                         [](const auto& info) {
                           return SizeName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// ---- the notice that progress is not being saved ----------------------------------------------

constexpr float kLeastNoticeHeight = 36;  // reference pixels: 24 of a 720 x 1280 phone

// Near the text's own amber: a pixel of the glyphs, not the pill's or the tray's dark.
bool Amber(uint32_t c) {
  const int r = c >> 16 & 0xff, g = c >> 8 & 0xff, b = c & 0xff;
  return r > 200 && g > 120 && g < 220 && b < 120;
}

class SaveNoticeOnScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(SaveNoticeOnScreen, AGameThatCannotSaveSaysSoReadablyAboveTheBanner) {
  const Screen& screen = GetParam();
  const Shot shot = Play(screen.width, screen.height, 240, SafeAreaArgs(screen), "read-only", true);
  if (HasFailure()) return;
  const float scale = shot.report.at("scale");
  const nlohmann::json* box = nullptr;
  const nlohmann::json* text = nullptr;
  const nlohmann::json* banner = nullptr;
  for (const auto& w : shot.report.at("widgets")) {
    const std::string path = w.at("path");
    if (path == "SaveNotice/NotSaving") box = &w;
    if (path == "SaveNotice/NotSaving/Text") text = &w;
    if (path.rfind("AdOverlay/Banners/", 0) == 0 && std::count(path.begin(), path.end(), '/') == 2) banner = &w;
  }
  ASSERT_TRUE(box && text && text->contains("textRect")) << "the notice is not shown";
  const Rect notice = RectFrom(box->at("rect")), glyphs = RectFrom(text->at("textRect"));

  EXPECT_GE(notice.h, kLeastNoticeHeight * scale - 0.01f) << "a notice " << notice << " too small to read";
  EXPECT_TRUE(glyphs.Inside(notice)) << "the text " << glyphs << " spills out of its notice " << notice;
  EXPECT_GE(glyphs.h, 0.7f * notice.h) << "small text " << glyphs << " in its notice " << notice;
  EXPECT_TRUE(notice.Inside(RectFrom(shot.report.at("safe")))) << notice << " leaves the safe area";
  ASSERT_NE(banner, nullptr) << "no banner on the screen";
  const Rect strip = RectFrom(banner->at("rect"));
  EXPECT_LE(notice.bottom(), strip.y + 1) << "the notice " << notice << " is not above the banner " << strip;
  EXPECT_GE(notice.x + notice.w / 2, strip.x);
  EXPECT_LE(notice.x + notice.w / 2, strip.right());

  // It lies inside no other widget, and nothing is drawn over it.
  const int order = box->at("order");
  for (const auto& w : shot.report.at("widgets")) {
    const std::string path = w.at("path");
    if (Within(path, "SaveNotice") || EndsWith(path, "/TopBar") || EndsWith(path, "/BottomTray")) continue;
    const Rect r = RectFrom(w.at("rect"));
    EXPECT_FALSE(r.Overlaps(notice)) << path << " " << r << " overlaps the notice " << notice;
    if (w.at("order").get<int>() > order) {
      EXPECT_FALSE(r.Overlaps(notice)) << path << " is drawn over the notice";
    }
  }
  for (const auto& label : shot.report.at("labels")) {
    EXPECT_FALSE(RectFrom(label.at("rect")).Overlaps(notice) && label.at("order").get<int>() > order) << label.dump();
  }

  // A warning's colour, there to be seen in the picture.
  const auto& c = text->at("color");
  EXPECT_TRUE(c[0] >= 0.9f && c[2] <= 0.4f && c[0].get<float>() - c[2].get<float>() >= 0.5f)
      << "not a warning colour: " << c;
  int amber = 0, all = 0;
  for (int y = static_cast<int>(glyphs.y); y < static_cast<int>(glyphs.bottom()); ++y)
    for (int x = static_cast<int>(glyphs.x); x < static_cast<int>(glyphs.right()); ++x, ++all)
      amber += Amber(shot.At(x, y));
  EXPECT_GE(amber, all / 20) << "the notice's text is hardly in the picture: " << amber << " of " << all << " pixels";
}

INSTANTIATE_TEST_SUITE_P(Screens, SaveNoticeOnScreen, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return SizeName(info.param); });

}  // namespace
