// The overlay's widgets and the per-frame copy of the network's state onto them.
#include "platform/services/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/CloneMap.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ui.h"
#include "platform/engine/World.h"

namespace services {
namespace {

// The panel is this many reference screens wide and high, so that it covers a window of any
// shape: the layout keeps the reference proportions and centres them.
constexpr float kPanelScreens = 4;
const engine::Vec2 kReference{1280, 720};
const engine::Color kPanel{0.03f, 0.04f, 0.07f, 0.94f};
const engine::Color kCard{0.13f, 0.15f, 0.23f, 1};
const engine::Color kCloseColour{0.2f, 0.55f, 0.9f, 1};
const engine::Color kMuted{0.72f, 0.76f, 0.85f, 1};
const engine::Color kGranted{0.45f, 0.9f, 0.5f, 1};
// The figures here are pixels of a 1280 x 720 screen; the widgets' reference canvas has a short
// side of 1080, one and a half times as many.
constexpr float kToReference = 1.5f;
const engine::Vec2 kBannerSize{320, AdOverlay::kBannerHeight / kToReference};  // the standard phone banner
constexpr float kCountdownY = 10, kLoneCountdownY = -20;                       // above the card's middle

engine::GameObject& Widget(engine::Transform& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 offset,
                           engine::Vec2 size) {
  engine::GameObject& o = engine::World::Current().CreateObject(name, &parent);
  auto& rt = o.AddComponent<engine::RectTransform>();
  rt.anchor = anchor;
  rt.pivot = anchor;
  rt.offset = offset * kToReference;
  rt.size = size * kToReference;
  return o;
}

engine::Text& Label(engine::Transform& parent, const std::string& name, float y, int fontSize,
                    engine::Color colour = {1, 1, 1, 1}) {
  auto& text = Widget(parent, name, {0.5f, 0.5f}, {0, y}, {640, 60}).AddComponent<engine::Text>();
  text.fontSize = static_cast<int>(static_cast<float>(fontSize) * kToReference);
  text.color = colour;
  return text;
}

// Whole seconds still to go, counted up: "1 s" until the moment itself.
std::string Seconds(double left) { return std::to_string(std::max(1, static_cast<int>(std::ceil(left)))) + " s"; }

// Light text on a dark banner, dark text on a light one.
engine::Color TextOn(engine::Color background) {
  const float luminance = 0.3f * background.r + 0.59f * background.g + 0.11f * background.b;
  return background.a < 0.5f || luminance < 0.5f ? engine::Color{1, 1, 1, 0.9f} : engine::Color{0, 0, 0, 0.85f};
}

}  // namespace

AdOverlay& AdOverlay::Create(engine::World& world, SimulatedAdNetwork& network) {
  engine::GameObject& root = world.CreateObject("AdOverlay");
  world.DontDestroyOnLoad(root);
  root.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
  return root.AddComponent<AdOverlay>(&network);
}

void AdOverlay::Awake() {
  engine::Transform& root = transform();
  // No RectTransform on either holder: their children are placed on the whole screen.
  banners_ = &engine::World::Current().CreateObject("Banners", &root).transform();
  BuildFullScreen(root);
}

void AdOverlay::BuildFullScreen(engine::Transform& root) {
  fullScreen_ = &Widget(root, "FullScreenAd", {0.5f, 0.5f}, {0, 0}, kReference * kPanelScreens);
  fullScreen_->AddComponent<engine::Image>().color = kPanel;
  // A button that does nothing: the window gives a click to the topmost button under it, so a
  // click anywhere on the ad stops here instead of tapping the game below.
  fullScreen_->AddComponent<engine::Button>().image = fullScreen_->GetComponent<engine::Image>();
  engine::GameObject& card = Widget(fullScreen_->transform(), "Card", {0.5f, 0.5f}, {0, 0}, {700, 420});
  card.AddComponent<engine::Image>().color = kCard;
  engine::Transform& c = card.transform();
  title_ = &Label(c, "Title", 140, 44);
  networkName_ = &Label(c, "Network", 88, 26, kMuted);
  countdown_ = &Label(c, "Countdown", kCountdownY, 32);
  reward_ = &Label(c, "Reward", kCountdownY - 55, 32);
  engine::GameObject& close = Widget(c, "Close", {0.5f, 0.5f}, {0, -135}, {240, 72});
  auto& closeImage = close.AddComponent<engine::Image>();
  closeImage.color = kCloseColour;
  close_ = &close.AddComponent<engine::Button>();
  close_->image = &closeImage;
  SimulatedAdNetwork* network = network_;
  close_->AddListener([network] { network->CloseOpenAd(); });
  Label(close.transform(), "Caption", 0, 30).text = "Close";
  fullScreen_->SetActive(false);
}

void AdOverlay::Update() {
  if (!network_) return;
  for (const auto& view : network_->banners()) ShowBanner(view);
  const auto ad = network_->openAd();
  if (ad) ShowOpenAd(*ad);
  if (fullScreen_->activeSelf() != ad.has_value()) fullScreen_->SetActive(ad.has_value());
}

void AdOverlay::ShowOpenAd(const SimulatedAdNetwork::OpenAd& ad) {
  const bool rewarded = ad.format == AdFormat::Rewarded;
  title_->text = rewarded ? "Rewarded ad" : "Interstitial ad";
  networkName_->text = ad.info.networkName;
  // With a window the ad waits for its Close button once it has played its length.
  countdown_->text = ad.secondsLeft > 0 ? "Ends in " + Seconds(ad.secondsLeft) : "Ad over";
  // Alone, the countdown takes the middle of the card; a rewarded ad's reward line goes under it.
  countdown_->gameObject().GetComponent<engine::RectTransform>()->offset.y =
      (rewarded ? kCountdownY : kLoneCountdownY) * kToReference;
  reward_->gameObject().SetActive(rewarded);
  if (!rewarded) return;
  if (ad.rewardGranted) {
    reward_->text = "Reward granted";
    reward_->color = kGranted;
  } else {
    reward_->text = network_->config().grantsReward ? "Reward in " + Seconds(ad.rewardSecondsLeft) : "No reward";
    reward_->color = {1, 1, 1, 1};
  }
}

void AdOverlay::ShowBanner(const SimulatedAdNetwork::BannerView& view) {
  BannerStrip& strip = StripFor(view.adUnitId);
  engine::GameObject& object = strip.image->gameObject();
  const bool drawn = view.shown && !view.networkName.empty();
  if (object.activeSelf() != drawn) object.SetActive(drawn);
  if (!drawn) return;
  auto* rt = object.GetComponent<engine::RectTransform>();
  const bool top = view.position == BannerPosition::TopCenter;
  rt->anchor = rt->pivot = {0.5f, top ? 1.0f : 0.0f};
  strip.image->color = view.backgroundColor;
  strip.label->text = "Ad \xC2\xB7 " + view.networkName;
  strip.label->color = TextOn(view.backgroundColor);
}

AdOverlay::BannerStrip& AdOverlay::StripFor(const std::string& adUnitId) {
  for (BannerStrip& s : strips_)
    if (s.adUnitId == adUnitId) return s;
  engine::GameObject& o = Widget(*banners_, "Banner " + adUnitId, {0.5f, 0}, {0, 0}, kBannerSize);
  BannerStrip strip{adUnitId, &o.AddComponent<engine::Image>(), nullptr};
  // A click on the banner is the ad's, as a native banner view takes it, not the game's.
  o.AddComponent<engine::Button>().image = strip.image;
  strip.label = &Label(o.transform(), "Label", 0, 18);
  strip.label->gameObject().GetComponent<engine::RectTransform>()->size = kBannerSize * kToReference;
  o.SetActive(false);
  strips_.push_back(strip);
  return strips_.back();
}

std::vector<std::string> AdOverlay::texts() const {
  if (!fullScreen_->activeSelf()) return {};
  return {title_->text, networkName_->text, countdown_->text, reward_->gameObject().activeSelf() ? reward_->text : ""};
}

engine::GameObject* AdOverlay::bannerStrip(const std::string& adUnitId) const {
  for (const BannerStrip& s : strips_)
    if (s.adUnitId == adUnitId) return &s.image->gameObject();
  return nullptr;
}

void AdOverlay::VisitRefs(engine::CloneMap& map) {
  map(banners_);
  map(fullScreen_);
  map(title_);
  map(networkName_);
  map(countdown_);
  map(reward_);
  map(close_);
  for (BannerStrip& s : strips_) {
    map(s.image);
    map(s.label);
  }
}

}  // namespace services
