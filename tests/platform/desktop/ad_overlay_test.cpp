// The simulated ad network's overlay in an offscreen window: an open full-screen ad covers the game
// and takes its clicks, its Close button closes it (a rewarded ad only pays if left to its reward),
// and a shown banner is a strip at its edge of the screen.
#include <cmath>
#include <string>
#include <vector>

#include "platform/services/AdOverlay.h"
#include "tests/platform/desktop/DesktopFixture.h"

namespace desktoptest {
namespace {

using services::AdFormat;
using services::AdInfo;
using services::BannerPosition;

// The tests run a simulated ad network and its overlay inside the desktop fixture's window, then
// judge them by pixels, overlay texts and handler counts. SetUp builds network, overlay and a
// small game scene in that order and lets initialization finish. Open loads an ad, waits, shows it
// and draws a frame; Click sends a click and draws a frame. Time passes only through Frame, a
// sixtieth of a second at once, so the seconds configured here decide exactly what each test sees.
services::AdNetworkConfig OneNetwork() {
  services::AdNetworkConfig c;
  c.networks = {{"Alpha", 1, 1, 0.01, 0.02, 0.001}};
  c.initializeSeconds = 0.5;
  c.interstitialSeconds = 5;
  c.rewardedSeconds = 10;
  c.rewardAfterSeconds = 10;
  return c;
}

// Pixels of the 640 x 360 window: the overlay's Close button, a spot of the panel beside its card,
// and the game's own button (bottom left), created after the overlay as a scene's widgets are.
constexpr int kCloseX = 320, kCloseY = 247;
// The button is placed 100 figure pixels from the left and bottom edges, which is 50 window
// pixels: column 50 and row 360 - 50 = 310.
constexpr int kGameButtonX = 50, kGameButtonY = 310;

// Blue may go a little higher than the other two, yet the scene's background, with 0.6 of blue,
// does not pass.
bool Dark(engine::Color c) { return c.r < 0.15f && c.g < 0.15f && c.b < 0.2f; }

struct AdOverlayTest : DesktopFixture {
  std::unique_ptr<services::SimulatedAdNetwork> net;
  services::AdOverlay* overlay = nullptr;
  PressRecorder* tapArea = nullptr;
  int gameClicks = 0;
  int rewards = 0;
  std::vector<std::string> hidden;

  void SetUp() override {
    DesktopFixture::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so this one has to stop
    // by itself before it uses the host.
    if (!host) return;
    // An ad that closed by itself would end the tests' wait for the Close button.
    net = std::make_unique<services::SimulatedAdNetwork>(OneNetwork(), /*closesByItself=*/false);
    net->AddRewardHandler([this](const std::string&, const services::AdReward&, const AdInfo&) { ++rewards; });
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded})
      net->AddHiddenHandler(f, [this](const std::string& id, const AdInfo&) { hidden.push_back(id); });
    // The overlay comes before the game's widgets on purpose: it has to cover them although they
    // are created later.
    overlay = &services::AdOverlay::Create(world, *net);
    // With a size of 5 the camera shows 10 units over 360 rows, 36 pixels to a unit, so the point
    // (3, 2) lands on column 320 + 108 = 428 and row 180 - 72 = 108.
    AddCamera({0, 0, -10});
    // A box drawn around pixel (428, 108), with its collider: the tap area of the game.
    engine::GameObject& box = AddShape({3, 2, 0}, {1, 0, 0, 1});
    box.AddComponent<engine::BoxCollider>();
    tapArea = &box.AddComponent<PressRecorder>();
    AddButton({0, 0}, {100, 100}, {120, 80}, {0.1f, 0.8f, 0.2f, 1}, &gameClicks);
    net->SetSdkKey("key");
    net->InitializeSdk();
    // Initialization is set to 0.5 s, so one second is enough to finish it before a test loads
    // anything.
    Seconds(1);
  }

  // Rounding keeps a product such as 10.5 * 60 from losing a frame to floating-point error.
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60))); }
  void Open(AdFormat format, const std::string& unit) {
    net->Load(format, unit);
    Seconds(1.5);
    // A failure here leaves Open but not the test that called it.
    ASSERT_TRUE(net->IsReady(format, unit));
    net->Show(format, unit, "TEST");
    Frame();
  }
  void Click(int x, int y) {
    host->SimulateClick(x, y);
    // The frame delivers the click, steps the world and draws, so a test can check handlers and
    // pixels right after Click.
    Frame();
  }
};

TEST_F(AdOverlayTest, AnOpenInterstitialCoversTheGameWithItsTitleNetworkAndCountdown) {
  ASSERT_TRUE(host);
  Frame();
  EXPECT_TRUE(Greenish(Pixel(kGameButtonX, kGameButtonY))) << "the game's button before the ad";
  EXPECT_TRUE(overlay->texts().empty());
  Open(AdFormat::Interstitial, "inter");
  EXPECT_TRUE(Dark(Pixel(kGameButtonX, kGameButtonY))) << "the panel is over the game's later widgets";
  EXPECT_TRUE(Dark(Pixel(5, 5)));
  // The order is title, network, countdown and reward line; an interstitial pays nothing, so its
  // last text is empty.
  EXPECT_EQ(overlay->texts(), (std::vector<std::string>{"Interstitial ad", "Alpha", "Ends in 5 s", ""}));
  Seconds(2);
  // Two seconds and the one frame drawn by Open have passed, so just under 3 s are left.
  EXPECT_EQ(overlay->texts()[2], "Ends in 3 s");
  Seconds(4);
  EXPECT_EQ(overlay->texts()[2], "Ad over") << "played its length, it waits for its Close button";
  EXPECT_TRUE(net->openAd());
}

TEST_F(AdOverlayTest, AClickOnCloseClosesTheAdAndTheGameShowsAgain) {
  ASSERT_TRUE(host);
  Open(AdFormat::Interstitial, "inter");
  Click(kCloseX, kCloseY);
  EXPECT_FALSE(net->openAd());
  EXPECT_EQ(hidden, (std::vector<std::string>{"inter"}));
  EXPECT_FALSE(overlay->fullScreen()->activeSelf());
  // Click draws a single frame, so the panel has to be gone in the same frame that handles the
  // click.
  EXPECT_TRUE(Greenish(Pixel(kGameButtonX, kGameButtonY)));
  EXPECT_EQ(gameClicks, 0) << "the click was the Close button's";
}

TEST_F(AdOverlayTest, AClickOnTheAdReachesNothingOfTheGameUnderIt) {
  ASSERT_TRUE(host);
  struct Spot {
    const char* what;
    int x, y;
  };
  const Spot spots[] = {{"the game's button, beside the card", kGameButtonX, kGameButtonY},
                        {"the tap area, under the card", 428, 108}};
  Open(AdFormat::Interstitial, "inter");
  for (const Spot& s : spots) Click(s.x, s.y);
  EXPECT_EQ(gameClicks, 0);
  EXPECT_EQ(tapArea->presses, 0);
  EXPECT_TRUE(net->openAd()) << "only Close closes the ad";
  Click(kCloseX, kCloseY);
  // The second round shows that both spots really hit their targets, so the zeros above come from
  // the ad and not from a miss.
  for (const Spot& s : spots) Click(s.x, s.y);
  EXPECT_EQ(gameClicks, 1) << "with the ad closed the same clicks reach the game";
  EXPECT_EQ(tapArea->presses, 1);
}

struct EarlyClose {
  const char* what;
  double watchSeconds;
  const char* rewardText;  // shown just before Close
  int rewards;
};

class RewardedClose : public AdOverlayTest, public ::testing::WithParamInterface<EarlyClose> {};

TEST_P(RewardedClose, TheRewardIsGrantedOnlyIfTheAdWasLeftUntilIt) {
  ASSERT_TRUE(host);
  const EarlyClose& c = GetParam();
  Open(AdFormat::Rewarded, "rew");
  EXPECT_EQ(overlay->texts()[0], "Rewarded ad");
  Seconds(c.watchSeconds);
  EXPECT_EQ(overlay->texts()[3], c.rewardText) << c.what;
  Click(kCloseX, kCloseY);
  // Waiting past the 10 s mark after the close shows that a reward given up early does not arrive
  // later, and that one already granted is not granted again.
  Seconds(12);
  EXPECT_EQ(rewards, c.rewards) << c.what;
  EXPECT_EQ(hidden, (std::vector<std::string>{"rew"})) << c.what;
}

// Test names are picked by row index, so reordering the rows would swap their names.
INSTANTIATE_TEST_SUITE_P(WatchedFor, RewardedClose,
                         ::testing::Values(EarlyClose{"closed after 3 of 10 s", 3, "Reward in 7 s", 0},
                                           EarlyClose{"closed once the reward came", 10.5, "Reward granted", 1}),
                         [](const auto& info) { return info.index == 0 ? "Early" : "AfterTheReward"; });

struct BannerSpot {
  const char* what;
  BannerPosition position;
  // The strip covers rows 335 to 360 at the bottom or 0 to 25 at the top, so 356 and 4 fall inside
  // it and 330 and 30 outside.
  int yInside, yOutside;  // pixel rows from the top, in the 25 px high strip (clear of its label) and past it
};

class BannerStrip : public AdOverlayTest, public ::testing::WithParamInterface<BannerSpot> {};

TEST_P(BannerStrip, AShownFilledBannerIsAStripAtItsEdgeOfTheScreen) {
  ASSERT_TRUE(host);
  const BannerSpot& b = GetParam();
  net->CreateBanner("ban", b.position);
  net->SetBannerBackgroundColor("ban", {0.9f, 0.05f, 0.05f, 1});
  net->ShowBanner("ban");
  Frame();
  // ShowBanner was called before there was an ad to show; the strip then has to appear by itself
  // once filled, with no second call.
  EXPECT_FALSE(Reddish(Pixel(320, b.yInside))) << b.what << ": drawn before any network filled it";
  Seconds(1.5);
  EXPECT_TRUE(Reddish(Pixel(320, b.yInside))) << b.what;
  // The strip is 160 window pixels wide around column 320, so its left edge is at 240, between the
  // two columns probed here.
  EXPECT_TRUE(Reddish(Pixel(250, b.yInside))) << b.what << ": the strip is 320 reference pixels wide";
  EXPECT_FALSE(Reddish(Pixel(230, b.yInside))) << b.what;
  EXPECT_FALSE(Reddish(Pixel(320, b.yOutside))) << b.what;
  const auto* label = overlay->bannerStrip("ban")->GetComponentInChildren<engine::Text>();
  ASSERT_NE(label, nullptr);
  // The two escaped bytes are a middle dot in UTF-8; the space after them also ends the hex
  // escape, which would otherwise take in the A of Alpha.
  EXPECT_EQ(label->text, "Ad \xC2\xB7 Alpha");
  net->HideBanner("ban");
  Frame();
  EXPECT_FALSE(Reddish(Pixel(320, b.yInside))) << b.what << ": hidden";
}

INSTANTIATE_TEST_SUITE_P(Positions, BannerStrip,
                         ::testing::Values(BannerSpot{"bottom centre", BannerPosition::BottomCenter, 356, 330},
                                           BannerSpot{"top centre", BannerPosition::TopCenter, 4, 30}),
                         [](const auto& info) { return info.index == 0 ? "BottomCenter" : "TopCenter"; });

TEST_F(AdOverlayTest, AnOpenAdCoversTheBannerToo) {
  ASSERT_TRUE(host);
  net->CreateBanner("ban", BannerPosition::BottomCenter);
  net->SetBannerBackgroundColor("ban", {0.9f, 0.05f, 0.05f, 1});
  net->ShowBanner("ban");
  Seconds(1.5);
  // The strip must be seen first, or a dark pixel later would not prove that the ad covers it.
  ASSERT_TRUE(Reddish(Pixel(320, 356)));
  Open(AdFormat::Interstitial, "inter");
  EXPECT_TRUE(Dark(Pixel(320, 356)));
}

}  // namespace
}  // namespace desktoptest
