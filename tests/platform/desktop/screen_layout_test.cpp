// The real game on phones held upright (a tall one with a notch and rounded corners, a small one),
// a landscape window and a 4:3 one, a few minutes into autoplay and on a finished floor (every
// stand built), read back as a picture and a layout report. On every one the view frames the
// stand being built: it fills at least 45% of the screen's short side, no HUD widget covers it,
// the line runs up the screen and its floor lies across the screen, inside it. No widget overlaps
// another or leaves the safe area, no stand shows two "+$" labels at once, no colour floods the
// picture; upright the money counter is at
// the top and the purchase row at the bottom, on a landscape screen the purchase buttons are a
// column at the right, the floor is centred between the side columns and the scene keeps most of
// the height.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "platform/engine/SqlitePreferenceStore.h"
#include "tests/platform/desktop/ShotReading.h"

namespace {

using namespace shots;

// The finished last factory (number 3, stands of 3, 4, 6, 7 and 8 slots): every stand built and
// every slot worked by a mix of tiers, with money to spare, as the render benchmark seeds it.
void SeedFinishedFloor(const std::filesystem::path& dir) {
  constexpr int kFactory = 3;
  constexpr int kSlotsPerStand[] = {3, 4, 6, 7, 8};
  auto store = engine::SqlitePreferenceStore::Open((dir / "prefs.db").string());
  ASSERT_NE(store, nullptr);
  store->SetInt("FactoryValue", kFactory);
  store->SetInt("LastFactory", kFactory);
  store->SetInt("StandValue_3", 4);
  store->SetFloat("MainMoney", 1e9);
  for (int stand = 0; stand < 5; ++stand)
    for (int slot = 0; slot < kSlotsPerStand[stand]; ++slot)
      store->SetInt("S" + std::to_string(stand) + "_" + std::to_string(slot) + "_" + std::to_string(kFactory),
                    1 + (stand + slot) % 6);
  ASSERT_TRUE(store->CommitFrame());
}

// One run from the boot scene (so the banner is up), its picture and its layout report.
Shot Play(int width, int height, double seconds, const std::string& extra, bool finishedFloor) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("factory-layout-" + std::to_string(::getpid()) + "-" + size + (finishedFloor ? "-finished" : ""));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Shot shot;
  if (finishedFloor) SeedFinishedFloor(dir);
  if (::testing::Test::HasFatalFailure()) return shot;
  const std::string png = (dir / "shot.png").string(), json = (dir / "layout.json").string();
  const std::string cmd = "SDL_VIDEODRIVER=offscreen " + std::string(FACTORY_BUILD_DIR) + "/app/factory --screenshot " +
                          png + " --layout-report " + json + " --size " + size + " --seconds " +
                          std::to_string(seconds) + (finishedFloor ? "" : " --autoplay") + " " + extra + " --data " +
                          dir.string() + " > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << cmd;
    return shot;
  }
  ReadShot(png, json, shot);
  return shot;
}

// The screen rectangle of the open factory's part of that name.
Rect PartOf(const nlohmann::json& report, const std::string& name) {
  for (const auto& root : report.at("scene"))
    for (const auto& p : root.at("parts"))
      if (p.at("name") == name) return RectFrom(p.at("rect"));
  ADD_FAILURE() << "no " << name << " in the layout report";
  return {};
}

// The view's sections along the line that show on the screen, in order; the last is the newest.
std::vector<std::pair<std::string, Rect>> Sections(const nlohmann::json& report) {
  std::vector<std::pair<std::string, Rect>> out;
  for (const auto& s : report.at("view").at("sections"))
    if (s.contains("rect")) out.emplace_back(s.at("name"), RectFrom(s.at("rect")));
  return out;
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

struct Stage {
  const char* name;
  double seconds;
  bool finishedFloor;
};

constexpr Stage kStages[] = {{"MidGame", 240, false}, {"FinishedFloor", 20, true}};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.width << "x" << s.height; }
void PrintTo(const Stage& s, std::ostream* os) { *os << s.name; }

class ScreenLayout : public ::testing::TestWithParam<std::tuple<Screen, Stage>> {};

TEST_P(ScreenLayout, TheViewFramesTheStandBeingBuiltAndTheHudSharesTheScreenCleanly) {
  const auto& [screen, stage] = GetParam();
  const std::string extra = *screen.safeArea ? std::string("--safe-area ") + screen.safeArea : std::string();
  const Shot shot = Play(screen.width, screen.height, stage.seconds, extra, stage.finishedFloor);
  if (HasFailure()) return;
  ASSERT_EQ(shot.width, screen.width);
  ASSERT_EQ(shot.height, screen.height);
  const Rect picture{0, 0, static_cast<float>(shot.width), static_cast<float>(shot.height)};
  const bool upright = screen.height > screen.width;

  const auto sections = Sections(shot.report);
  ASSERT_GE(sections.size(), 2u) << "the newest stand and the one before it are not both on the screen";
  const auto& [newestName, newest] = sections.back();
  const Rect before = sections[sections.size() - 2].second;
  if (stage.finishedFloor) {
    EXPECT_EQ(newestName, "Stand4") << "the view frames another stand than the last";
  }
  // The stand being built is large: across an upright screen, up a landscape one.
  const float share = (upright ? newest.w : newest.h) / std::min(picture.w, picture.h);
  EXPECT_GE(share, 0.45f) << newestName << " " << newest << " is small on the screen";
  EXPECT_TRUE(newest.Inside(picture)) << newestName << " " << newest << " leaves the picture";
  // The line runs up the screen on every shape: the stand before the newest lies below it.
  EXPECT_NEAR(before.x + before.w / 2, newest.x + newest.w / 2, 2) << "the line does not run up the screen";
  EXPECT_GT(before.y + before.h / 2, newest.y + newest.h / 2) << "the newest stand is not the higher one";
  // The floor lies across the screen, inside it; between a landscape screen's side columns, centred.
  const Rect floor = PartOf(shot.report, "Floor");
  EXPECT_GE(floor.x, -1) << "the floor " << floor << " runs off the left edge";
  EXPECT_LE(floor.right(), picture.w + 1) << "the floor " << floor << " runs off the right edge";
  const Rect free = RectFrom(shot.report.at("free"));
  if (!upright) {
    EXPECT_NEAR(floor.x + floor.w / 2, free.x + free.w / 2, 2) << "the floor is not centred between the side columns";
    EXPECT_GE(free.h, 0.85f * picture.h) << "the scene is left a strip " << free << " of the screen";
  }

  const auto hud = HudWidgets(shot.report);
  for (const char* needed : {"GameCanvas/MoneyPanel", "GameCanvas/AddOpButton", "GameCanvas/UpgradeButton",
                             "GameCanvas/AddStandButton", "GameCanvas/NextMapButton"})
    EXPECT_TRUE(hud.count(needed)) << needed << " is not on the screen";
  // The autoplay run stays in the first factory, which has no way back; the last one has.
  EXPECT_EQ(hud.count("GameCanvas/PreviousMapButton"), stage.finishedFloor ? 1u : 0u) << "the way back";
  const Rect safe = RectFrom(shot.report.at("safe"));
  if (*screen.safeArea) {
    EXPECT_LT(safe.h, picture.h) << "the safe area was not taken";
  }
  for (const auto& [name, r] : hud) {
    EXPECT_TRUE(r.Inside(safe)) << name << " " << r << " leaves the safe area " << safe;
    EXPECT_FALSE(r.Overlaps(newest)) << name << " " << r << " covers the newest stand " << newest;
    for (const auto& [other, o] : hud)
      if (name < other) {
        EXPECT_FALSE(r.Overlaps(o)) << name << " " << r << " overlaps " << other << " " << o;
      }
  }
  for (const auto& w : shot.report.at("widgets")) {
    const std::string path = w.at("path");
    if (EndsWith(path, "/TopBar") || EndsWith(path, "/BottomTray")) {
      EXPECT_FALSE(RectFrom(w.at("rect")).Overlaps(newest)) << path << " shades the newest stand " << newest;
    }
  }

  // Pays gather into one label per stand: on no stand do two "+$" labels show at once, and none
  // covers another.
  std::vector<Rect> pays;
  std::unordered_map<std::string, int> paysOn;
  for (const auto& l : shot.report.at("labels")) {
    if (l.at("kind") != "effect" || l.at("text").get<std::string>().rfind("+$", 0) != 0) continue;
    const Rect r = RectFrom(l.at("rect"));
    const float y = r.y + r.h / 2;
    if (y < 0 || y > picture.h) continue;  // over a stand off the screen
    const auto on = std::min_element(sections.begin(), sections.end(), [y](const auto& a, const auto& b) {
      return std::abs(a.second.y + a.second.h / 2 - y) < std::abs(b.second.y + b.second.h / 2 - y);
    });
    if (on != sections.end()) ++paysOn[on->first];
    for (const Rect& other : pays) EXPECT_FALSE(r.Overlaps(other)) << "the pay label " << r << " lies on " << other;
    pays.push_back(r);
  }
  for (const auto& [stand, n] : paysOn) EXPECT_LE(n, 1) << n << " pay labels show on " << stand;

  std::unordered_map<uint32_t, size_t> counts;
  for (uint32_t p : shot.pixels) ++counts[p];
  const auto most =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_LE(static_cast<double>(most->second), 0.4 * static_cast<double>(shot.pixels.size()))
      << "one colour, " << std::hex << most->first << ", floods the picture";

  if (!hud.count("GameCanvas/AddOpButton") || !hud.count("GameCanvas/UpgradeButton") ||
      !hud.count("GameCanvas/AddStandButton"))
    return;
  const Rect row[] = {hud.at("GameCanvas/AddOpButton"), hud.at("GameCanvas/UpgradeButton"),
                      hud.at("GameCanvas/AddStandButton")};
  if (upright) {
    if (hud.count("GameCanvas/MoneyPanel")) {
      EXPECT_LT(hud.at("GameCanvas/MoneyPanel").bottom(), 0.15f * picture.h) << "the money counter is not at the top";
    }
    for (const Rect& b : row) {
      EXPECT_GT(b.y, 0.8f * picture.h) << "a purchase button " << b << " is not at the bottom";
      EXPECT_FLOAT_EQ(b.y, row[0].y) << "the purchase buttons are not one row";
    }
    EXPECT_LT(row[0].x, row[1].x);
    EXPECT_LT(row[1].x, row[2].x);
  } else {
    for (const Rect& b : row) {
      EXPECT_FLOAT_EQ(b.x, row[0].x) << "the purchase buttons are not one column";
      EXPECT_GE(b.x, free.right() - 1) << "a purchase button " << b << " is not beside the scene";
    }
    EXPECT_LT(row[0].y, row[1].y);
    EXPECT_LT(row[1].y, row[2].y);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout,
                         ::testing::Combine(::testing::Values(Screen{720, 1280}, Screen{390, 844},
                                                              Screen{1080, 2340, "110,90"}, Screen{1280, 720},
                                                              Screen{800, 600}),
                                            ::testing::ValuesIn(kStages)),
                         [](const auto& info) {
                           const Screen& s = std::get<0>(info.param);
                           return std::to_string(s.width) + "x" + std::to_string(s.height) +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
