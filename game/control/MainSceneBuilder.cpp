// The main scene from content: the camera, backgrounds, HUD, popups and tutorial, wired to the
// game controller's operations the way a player uses them.
#include "game/control/MainSceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "framework/ads/InterstitialGameObject.h"
#include "framework/ads/RewardedGameObject.h"

#include "game/control/FactoryTemplateBuilder.h"
#include "game/control/GameManager.h"
#include "game/control/LevelSettings.h"
#include "game/control/MuteButton.h"
#include "game/control/WidgetPlacement.h"
#include "game/factory/EconomySettings.h"
#include "game/guidance/CountdownToAd.h"
#include "game/guidance/TutorialManager.h"

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

namespace {
const char* const kSceneFile = "scenes/MainScene.json";
// Placement returns a reference, so the answer for a widget without an entry has to be an object
// that outlives the call. Reading any key from this one yields the caller's default.
const engine::Json kNoPlacement = engine::Json::object();
// A named constant rather than a temporary, so that the loop in BuildBoosts walks one of two
// existing arrays by reference. The entry pointers it keeps then point into the loaded scene data
// and not into a copy that ends with the loop.
const engine::Json kNoBoosts = engine::Json::array();
constexpr int kLabelFontSize = 36;       // reference pixels, unless a placement says otherwise
constexpr float kHintCharWidth = 0.55f;  // of the font size: the bold font's average letter
constexpr float kHintPillPadding = 56;   // reference pixels beside a hint's words
const engine::Color kHintPill{0.08f, 0.09f, 0.14f, 0.75f};

// Takes [r, g, b] or [r, g, b, a], with alpha 1 when it is left out: [1, 0, 0] gives opaque red.
// Null, a non-array or fewer than three elements gives the fallback, which is why callers pass a
// null Json for a missing key. An element that is not a number throws, and Build reports that as a
// content error.
Color ColorFrom(const engine::Json& j, Color fallback) {
  if (!j.is_array() || j.size() < 3) return fallback;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}
// The component's object must already carry a RectTransform, since the pointer is followed
// unchecked. Everything made through Widget, and so through Panel, Label and ButtonWidget, has
// one.
engine::RectTransform& Rect(engine::Component& c) { return *c.gameObject().GetComponent<engine::RectTransform>(); }
// A widget that fills its parent.
void Fill(GameObject& o) { o.AddComponent<engine::RectTransform>().stretch = true; }
// A screen the game opens over its HUD: drawn over the HUD, the scene's labels and the effects,
// and first to take a click.
void OnModalLayer(GameObject& o) { o.AddComponent<engine::Canvas>().sortingOrder = engine::Canvas::kModal; }

}  // namespace

void MainSceneBuilder::Register(engine::SceneManager& scenes, int buildIndex) {
  FactoryTemplateBuilder::Register();
  scenes.Register(buildIndex, kName, &MainSceneBuilder::Build);
}

// The scene data and the builder live for this call alone. Pointers into the data may be kept in
// the builder while it works, but what stays behind in the scene, such as button listeners, must
// not refer to either of them.
void MainSceneBuilder::Build() {
  const engine::Json data = engine::Resources::ReadJson(kSceneFile);
  // Awake of every object waits until the scene is wired.
  engine::World::Batch batch(engine::World::Current());
  // A missing required key (at) or a value of the wrong type (get) throws a JSON exception from
  // deep inside the build. Catching it here adds the name of the file at fault; exceptions of
  // other kinds pass through unchanged.
  try {
    MainSceneBuilder(data).BuildAll();
  } catch (const engine::Json::exception& e) {
    throw engine::ContentError("content file " + std::string(kSceneFile) + " is invalid: " + e.what());
  }
}

MainSceneBuilder::MainSceneBuilder(const engine::Json& data) : data_(data) {}

// The order matters. ReadValues comes before BuildHud because the income rows are counted from the
// level order. BuildHud comes before WireButtons and BuildAdPlacements because both follow the
// button pointers and the boost parts it leaves behind.
void MainSceneBuilder::BuildAll() {
  GameObject& controller = engine::CreateObject("GameManager");
  gm_ = &controller.AddComponent<GameManager>();
  ReadValues();
  BuildCamera();
  BuildBackgrounds();
  BuildHud();
  BuildTutorial();
  WireButtons();
  BuildAdPlacements();
}

// Keys read with at are required, and the build fails without them: the settings assets, the
// values object and newMapPrice. Those read with value are optional and keep what the GameManager
// already holds, so a default is changed there and not here.
void MainSceneBuilder::ReadValues() {
  gm_->levelSettings = &engine::Assets::Get<LevelSettings>(data_.at("levelSettings").get<std::string>());
  for (const auto& name : data_.at("economySettings"))
    gm_->economySettings.push_back(&engine::Assets::Get<EconomySettings>(name.get<std::string>()));
  const auto& v = data_.at("values");
  gm_->_bustTextMoveX = v.value("_bustTextMoveX", gm_->_bustTextMoveX);
  gm_->_interstitialAdTimeValue = v.value("_interstitialAdTimeValue", gm_->_interstitialAdTimeValue);
  gm_->_interstitialAdValueLimit = v.value("_interstitialAdValueLimit", gm_->_interstitialAdValueLimit);
  gm_->newMapPrice = v.at("newMapPrice").get<std::vector<double>>();
  gm_->colorGreen = ColorFrom(v.value("colorGreen", engine::Json()), gm_->colorGreen);
  gm_->colorWhite = ColorFrom(v.value("colorWhite", engine::Json()), gm_->colorWhite);
}

void MainSceneBuilder::BuildCamera() {
  GameObject& cam = engine::CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  auto& camera = cam.AddComponent<engine::Camera>();
  const auto& c = data_.at("camera");
  const auto& rot = c.at("rotation");
  cam.transform().SetLocalEulerAngles({rot[0].get<float>(), rot[1].get<float>(), rot[2].get<float>()});
  camera.background = ColorFrom(c.value("background", engine::Json()), camera.background);
  ApplyFraming(camera, c);
  gm_->_mainCam = &camera;
  // Child 1 is the screen anchor that filled boxes fly to: in front of the camera, up and left.
  engine::CreateObject("CameraRig", &cam.transform());
  // Must be created after CameraRig: the anchor is found by its child index, so swapping the two
  // or putting another child before it would send the filled boxes elsewhere.
  GameObject& anchor = engine::CreateObject("ScreenAnchor", &cam.transform());
  anchor.transform().SetLocalPosition({-6, 4, 10});
}

// One ground slab per colour in the content, all in the same place and all created inactive, so
// the backgrounds differ in colour alone. The name takes the list's length before the push, which
// numbers them Fon0, Fon1 and so on in step with their index.
void MainSceneBuilder::BuildBackgrounds() {
  GameObject& root = engine::CreateObject("Backgrounds");
  for (const auto& c : data_.at("backgrounds")) {
    GameObject& fon = engine::CreateObject("Fon" + std::to_string(gm_->Fon.size()), &root.transform());
    auto& m = fon.AddComponent<engine::MeshRenderer>();
    m.shape = engine::MeshRenderer::Shape::Box;
    m.color = ColorFrom(c, m.color);
    fon.transform().SetLocalPosition({0, -0.8f, -20});
    fon.transform().SetLocalScale({120, 0.2f, 160});
    fon.AddComponent<engine::Look>().kind = engine::Look::Kind::Ground;
    fon.SetActive(false);
    gm_->Fon.push_back(&fon);
  }
}

// ---- HUD --------------------------------------------------------------------------------------

void MainSceneBuilder::BuildHud() {
  GameObject& ads = engine::CreateObject("ADSCanvas");
  Fill(ads);
  gm_->adsCanvas = &ads;
  GameObject& canvas = engine::CreateObject("GameCanvas");
  Fill(canvas);
  gm_->_gameCanvas = &canvas;
  // The canvas transform is kept for the builder's later use; the HUD builders below are handed
  // the same transform as their parent.
  screen_ = &canvas.transform();
  // Two shaded bands behind the HUD, first so that every widget draws over them.
  Panel("TopBar", &canvas.transform(), "TopBar");
  Panel("BottomTray", &canvas.transform(), "BottomTray");
  BuildMoney(canvas.transform());
  BuildIncomeRows(canvas.transform());
  BuildMapButtons(canvas.transform());
  BuildPurchaseButtons(canvas.transform());
  BuildRewardButtons();
  BuildBoosts(canvas.transform());
  BuildMuteButton(canvas.transform());
  gm_->ADSTimeText = &Label("ADSTimeText", &canvas.transform(), "ADSTimeText", "");
  gm_->ADSTimeText->SetEnabled(false);
  // Has to follow BuildBoosts, as it makes one tab for each boost already added and reads that
  // boost's content entry from boostParts_.
  BuildOfferTabs();
  GameObject& noNet = engine::CreateObject("NoInternetTab");
  Fill(noNet);
  OnModalLayer(noNet);
  noNet.SetActive(false);
  gm_->noInternetTab = &noNet;
}

void MainSceneBuilder::BuildMoney(Transform& canvas) {
  engine::Image& panel = Panel("MoneyPanel", &canvas, "MoneyPanel");
  engine::Image& icon = Panel("MoneyIcon", &panel.transform(), "MoneyIcon");
  icon.sprite = "coin";
  // Both pointers name the same icon, so moving or scaling it through one shows through the other.
  gm_->moneyImage = &icon.transform();
  gm_->moneyImageMain = &icon.transform();
  gm_->_moneyText = &Label("MoneyText", &panel.transform(), "MoneyText", "0");
}

void MainSceneBuilder::BuildIncomeRows(Transform& canvas) {
  const engine::Json& p = Placement("IncomeRow");
  // Each row sits one step from the one before: a number steps up the screen, [x, y] any way;
  // a landscape screen may take a step of its own.
  auto stepOf = [](const engine::Json& j, Vec2 fallback) {
    const engine::Json step = j.value("step", engine::Json());
    // A plain number becomes a vertical step: -46 gives (0, -46). An array counts only with
    // exactly two elements; anything else, a missing step included, takes the fallback.
    if (step.is_number()) return Vec2(0, step.get<float>());
    if (step.is_array() && step.size() == 2) return Vec2(step[0].get<float>(), step[1].get<float>());
    return fallback;
  };
  // One row per factory of the level order. A placement may say how many rows its span fits
  // ("fits"): more rows share that span, their step and their length along it shrinking alike.
  const int factories = static_cast<int>(gm_->levelSettings->LevelOrder.size());
  // Squeezes n rows into the span of the first "fits" rows by comparing gaps, not rows. With fits
  // 5 and 9 factories the factor is 4/8 = 0.5, so the last row lies 8 half steps from the first,
  // just where the fifth row lay at full step. Below 2 there is no gap to share, and the factor
  // stays 1, as it does when the rows fit.
  auto shrink = [factories](const engine::Json& j) {
    const int fits = j.value("fits", 0);
    return fits >= 2 && factories > fits ? static_cast<float>(fits - 1) / static_cast<float>(factories - 1) : 1.0f;
  };
  // Shrinks a row only on the axes the step moves along. For a vertical step of (0, -23) and a
  // factor of 0.5 the height halves and the width stays, so stacked rows keep their proportion of
  // row to gap without getting narrower.
  auto along = [](Vec2 size, Vec2 step, float k) {
    return Vec2(step.x != 0 ? size.x * k : size.x, step.y != 0 ? size.y * k : size.y);
  };
  const Vec2 authoredStep = stepOf(p, {0, -46});
  const engine::Json* wide = p.contains("landscape") ? &p.at("landscape") : nullptr;
  // A landscape object is judged by its own "fits": without one its factor is 1, even when the
  // upright layout shrinks. With no landscape object at all, the upright factor serves both.
  const float k = shrink(p), wideK = wide ? shrink(*wide) : k;
  const Vec2 step = authoredStep * k;
  // Falls back to the authored step, not to the already shrunk one, because the landscape factor
  // is applied here; starting from step would shrink it twice.
  const Vec2 wideStep = (wide ? stepOf(*wide, authoredStep) : authoredStep) * wideK;
  for (int i = 0; i < factories; ++i) {
    engine::Image& row = Panel("IncomeRow" + std::to_string(i), &canvas, "IncomeRow");
    engine::RectTransform& r = Rect(row);
    r.size = along(r.size, step, k);
    r.landscape.size = along(r.landscape.size, wideStep, wideK);
    // Added to the offset the placement gave, so row 0 stays where it was authored and row 2 with
    // a step of (0, -46) lies 92 below it.
    r.offset += step * static_cast<float>(i);
    r.landscape.offset += wideStep * static_cast<float>(i);
    engine::Text& text = Label("Income", &row.transform(), "", "$0/sec");
    // A shorter row, a smaller figure.
    text.fontSize = static_cast<int>(std::lround(p.value("fontSize", 33) * std::min(k, wideK)));
    text.color = {0.1f, 0.1f, 0.12f, 1};
    row.gameObject().SetActive(false);
    // Pushed in the order of the loop, so that element i is the row of factory i in the level
    // order.
    gm_->MoneyPerText.push_back(&text);
  }
}

void MainSceneBuilder::BuildMapButtons(Transform& canvas) {
  gm_->NextMapButton = &ButtonWidget("NextMapButton", &canvas, "NextMapButton", "NEXT >");
  GameObject& lock = Widget("Lock", &gm_->NextMapButton->transform(), "Lock");
  lock.AddComponent<engine::Image>().color =
      ColorFrom(Placement("Lock").value("color", engine::Json()), {0, 0, 0, 0.9f});
  gm_->_lock = &lock;
  // The lock covers the arrow whole and says where it leads and what it costs ("MAX" on the last).
  Label("LockCaption", &lock.transform(), "LockCaption", "NEXT >");
  gm_->_mapMoneyText = &Label("MapMoneyText", &lock.transform(), "MapMoneyText", "");
  gm_->PreviousMapButton = &ButtonWidget("PreviousMapButton", &canvas, "PreviousMapButton", "< BACK");
}

void MainSceneBuilder::BuildPurchaseButtons(Transform& canvas) {
  // The game switches a closed button's image off with the button; the grey backing stays, so the
  // button reads as greyed out with its caption and price instead of vanishing.
  for (const char* name : {"AddOpButton", "UpgradeButton", "AddStandButton"})
    Panel(std::string(name) + "Back", &canvas, name).color =
        ColorFrom(Placement("PurchaseBack").value("color", engine::Json()), {0.45f, 0.47f, 0.52f, 1});
  // Created after the three backing panels and placed under the same names, so each button lies
  // exactly over its own panel and hides it while its image is on.
  engine::Button& op = ButtonWidget("AddOpButton", &canvas, "AddOpButton", "WORKER");
  gm_->AddOpButton = &op;
  gm_->_opText = &Label("Price", &op.transform(), "", "");
  Rect(*gm_->_opText).offset = {0, -33};
  engine::Button& merge = ButtonWidget("UpgradeButton", &canvas, "UpgradeButton", "MERGE");
  gm_->UpgradeButton = &merge;
  GameObject& back = Widget("UpBack", &merge.transform(), "");
  back.GetComponent<engine::RectTransform>()->offset = {0, -33};
  back.GetComponent<engine::RectTransform>()->size = {225, 50};
  // This backing is created before UpText so that the price is drawn over it. Both are shifted by
  // the same -33 and must be moved together.
  gm_->UpBack = &back.AddComponent<engine::Image>();
  gm_->UpBack->color = {0, 0, 0, 0.25f};
  GameObject& upText = Widget("UpText", &merge.transform(), "");
  upText.GetComponent<engine::RectTransform>()->offset = {0, -33};
  gm_->UpTextObj = &upText;
  gm_->_mergeText = &Label("Price", &upText.transform(), "", "");
  engine::Button& stand = ButtonWidget("AddStandButton", &canvas, "AddStandButton", "STAND");
  gm_->AddStandButton = &stand;
  gm_->_standText = &Label("Price", &stand.transform(), "", "");
  Rect(*gm_->_standText).offset = {0, -33};
  // Child 0 is the caption because ButtonWidget adds it before anything else is hung on the
  // button. It is raised by 27 to leave room for the price at -33.
  for (engine::Button* b : {&op, &merge, &stand})
    b->transform().GetChild(0)->gameObject().GetComponent<engine::RectTransform>()->offset = {0, 27};
}

void MainSceneBuilder::BuildRewardButtons() {
  // Each free offer sits above its purchase button; child 0 is its caption.
  auto make = [this](engine::Button* over) {
    // Parented to the purchase button and not to the canvas, so its placement is relative to that
    // button and follows it on any screen.
    engine::Button& b = ButtonWidget("RewardButton", &over->transform(), "RewardButton", "FREE");
    // The offer starts closed in three parts, the button, its image and its caption, while its
    // object stays active. Code that opens it has to switch on all three.
    b.SetEnabled(false);
    b.image->SetEnabled(false);
    b.transform().GetChild(0)->gameObject().SetActive(false);
    return &b;
  };
  gm_->RewardOpButton = make(gm_->AddOpButton);
  gm_->RewardUpButton = make(gm_->UpgradeButton);
  gm_->RewardStandButton = make(gm_->AddStandButton);
}

// ---- boosts -----------------------------------------------------------------------------------

std::optional<Boost> MainSceneBuilder::ReadBoost(const engine::Json& e,
                                                 const std::vector<std::string>& takenKeys) const {
  // Draws the line between two kinds of bad content. A missing key, multiplies or offerAt throws
  // and stops the whole scene, while a value that is present but unusable costs just this boost,
  // with a warning.
  Boost b;
  b.key = e.at("key").get<std::string>();
  const std::string effect = e.at("multiplies").get<std::string>();
  b.multiplier = e.value("multiplier", b.multiplier);
  b.offerAt = e.at("offerAt").get<int>();
  b._bustTimeValue = e.value("_bustTimeValue", b._bustTimeValue);
  // Read after _bustTimeValue because that is its default: an entry with _bustTimeValue 30 and no
  // _bustTime starts with 30 in both.
  b._bustTime = e.value("_bustTime", b._bustTimeValue);
  b._fillFloat = e.value("_fillFloat", b._fillFloat);
  // Each check overwrites the one before, so an entry with several faults is reported with the
  // last one found. An empty text at the end means the boost is accepted.
  std::string fault;
  if (effect == "speed")
    b.effect = BoostEffect::Speed;
  else if (effect == "pay")
    b.effect = BoostEffect::Pay;
  else
    fault = "multiplies \"" + effect + "\", which is neither \"speed\" nor \"pay\"";
  if (b.key.empty()) fault = "has no saved key";
  if (std::find(takenKeys.begin(), takenKeys.end(), b.key) != takenKeys.end())
    fault = "is saved under the key of an earlier boost";
  // The spawn interval is divided by a speed multiplier, and 0 would stop the pay for good.
  if (!(b.multiplier > 0) || !std::isfinite(b.multiplier)) fault = "has a multiplier that is not above 0";
  if (fault.empty()) return b;
  engine::Log::Warn("Boost \"" + b.key + "\" in " + kSceneFile + " " + fault + "; the scene goes on without it");
  return std::nullopt;
}

void MainSceneBuilder::BuildBoosts(Transform& canvas) {
  // All buttons first, then all timers: each kind draws in one layer.
  std::vector<std::pair<Boost, const engine::Json*>> list;
  // Holds the keys of accepted boosts only, so an entry refused for some other fault does not
  // block a later one with the same key.
  std::vector<std::string> keys;
  const auto boosts = data_.find("boosts");
  for (const auto& entry : boosts != data_.end() ? *boosts : kNoBoosts)
    if (std::optional<Boost> b = ReadBoost(entry, keys)) {
      keys.push_back(b->key);
      const engine::Json& button = entry.at("button");
      const std::string widget = button.at("widget").get<std::string>();
      engine::Button& made = ButtonWidget(widget, &canvas, widget, button.value("caption", ""));
      made.gameObject().SetActive(false);
      b->button = &made.gameObject();
      // The boost is moved away here, so its key and button must have been dealt with above. The
      // entry pointer stays good because it points into the scene data, which outlives the
      // builder.
      list.emplace_back(std::move(*b), &entry);
    }
  for (auto& [b, entry] : list) {
    const std::string widget = entry->at("timer").at("widget").get<std::string>();
    engine::Text& t = Label(widget, &canvas, widget, "");
    // A running boost stands in for its hidden button: a badge of the button's colour with the
    // seconds left and a dial that empties as they run out.
    t.gameObject().AddComponent<engine::Image>().color =
        ColorFrom(Placement(widget).value("badge", engine::Json()), {0, 0, 0, 0});
    b._fillImage = &Panel("Fill", &t.transform(), "TimerFill");
    b._fillImage->fillMethod = engine::Image::Fill::Radial;
    t.transform().SetLocalScale(Vec3(0));
    t.gameObject().SetActive(false);
    // Everything the boost needs from this loop has to be set before the next line moves it into
    // the game manager; the tab is filled in later, through its index.
    b.BustTimeText = &t;
    gm_->AddBoost(std::move(b));
    // Pushed together with AddBoost, because the code below takes boosts[i] and boostParts_[i] to
    // be the same boost. Adding to one without the other would pair tabs, buttons and rewards with
    // the wrong boost.
    boostParts_.push_back({.entry = entry});
  }
}

void MainSceneBuilder::BuildOfferTabs() {
  for (size_t i = 0; i < gm_->boosts.size(); ++i) {
    const engine::Json& offer = boostParts_[i].entry->at("offer");
    // The offer's widget name serves as the object's name alone. The panel inside is placed by the
    // shared "OfferTab" entry, so all offers look alike apart from their title.
    GameObject& tab = engine::CreateObject(offer.at("widget").get<std::string>());
    Fill(tab);
    OnModalLayer(tab);
    engine::Image& panel = Panel("Panel", &tab.transform(), "OfferTab");
    Rect(Label("Title", &panel.transform(), "", offer.value("title", ""))).offset = {0, 120};
    engine::Button& accept = ButtonWidget("Accept", &panel.transform(), "", "WATCH AD");
    Rect(accept).offset = {-165, -120};
    Rect(accept).size = {270, 96};
    accept.image->color = {0.25f, 0.7f, 0.35f, 1};
    engine::Button& decline = ButtonWidget("Decline", &panel.transform(), "", "NO THANKS");
    Rect(decline).offset = {165, -120};
    Rect(decline).size = {270, 96};
    decline.image->color = {0.5f, 0.5f, 0.55f, 1};
    tab.SetActive(false);
    gm_->boosts[i].tab = &tab;
    // The two buttons are kept because they are wired in different places: decline gets a listener
    // in WireButtons, while accept is handed to a rewarded ad placement in BuildAdPlacements, so
    // that the boost is granted by the reward and not by the press.
    boostParts_[i].accept = &accept;
    boostParts_[i].decline = &decline;
  }
}

void MainSceneBuilder::BuildMuteButton(Transform& canvas) {
  engine::Image& back = Panel("MuteButton", &canvas, "MuteButton");
  // Put together by hand instead of through ButtonWidget, which would add a caption; this button
  // carries an icon in its place.
  auto& button = back.gameObject().AddComponent<engine::Button>();
  button.image = &back;
  MuteButton::Attach(button, Panel("Icon", &back.transform(), "MuteIcon"));
}

// ---- tutorial ---------------------------------------------------------------------------------

void MainSceneBuilder::BuildTutorial() {
  GameObject& root = engine::CreateObject("Tutorial");
  Fill(root);
  auto& t = root.AddComponent<TutorialManager>();
  t.OpTutorial = &BuildHint(root.transform(), "TutorialOp", "Buy a worker", false);
  t.MergeTutorial = &BuildHint(root.transform(), "TutorialMerge", "Merge three", false);
  // The one hint built open, with its caption and hand showing from the start. The other two begin
  // with both switched off, though their hint objects are active.
  t.TapTutorial = &BuildHint(root.transform(), "TutorialTap", "Tap to speed up", true);
  gm_->_tutorial = &root;
  gm_->tutorial = &t;
}

Transform& MainSceneBuilder::BuildHint(Transform& parent, const std::string& name, const std::string& caption,
                                       bool open) {
  GameObject& hint = Widget(name, &parent, name);
  // The pill below is sized from this text's font size and the caption's length. "Tap to speed up"
  // has 15 characters, so at size 36 it is 0.55 * 36 * 15 + 56 = 353 wide and 57.6 high. The
  // length is counted in bytes, so letters outside ASCII would widen the pill.
  engine::Text& text = Label("Caption", &hint.transform(), "", caption);
  Rect(text).offset = {0, 90};
  // On a dark pill sized to its words: white letters alone vanish on a pale floor.
  Rect(text).size = {kHintCharWidth * static_cast<float>(text.fontSize * caption.size()) + kHintPillPadding,
                     1.6f * static_cast<float>(text.fontSize)};
  text.gameObject().AddComponent<engine::Image>().color = kHintPill;
  text.gameObject().SetActive(open);
  engine::Image& hand = Panel("Hand", &hint.transform(), name);
  Rect(hand).stretch = true;  // the hint's own rectangle, on any screen
  hand.sprite = "hand";
  hand.SetEnabled(open);
  return hint.transform();
}

// ---- wiring -----------------------------------------------------------------------------------

void MainSceneBuilder::WireButtons() {
  // The listeners outlive this builder, so they capture a copy of the controller's pointer and not
  // the builder itself, whose gm_ is gone once Build returns.
  GameManager* gm = gm_;
  gm->AddOpButton->AddListener([gm] { gm->AddOperator(); });
  gm->UpgradeButton->AddListener([gm] { gm->Upgrade(); });
  gm->AddStandButton->AddListener([gm] { gm->AddStand(); });
  gm->NextMapButton->AddListener([gm] { gm->FactorySwitch(); });
  gm->PreviousMapButton->AddListener([gm] { gm->FactorySwitchPrevious(); });
  // The free offers and the boosts are rewarded ads: their presses open the ad, whose reward
  // calls OpReward, UpReward, StandReward, or GrantBoost or AcceptBoostOffer of the boost.
  for (engine::Button* b : {gm->RewardOpButton, gm->RewardUpButton, gm->RewardStandButton})
    b->AddListener([gm] { gm->AddRewardOnClick(); });
  // Listeners hold the boost's index and not its address, so they do not depend on where the list
  // keeps its elements. They do depend on its order: removing or reordering boosts after this
  // would make a button act on another one.
  for (size_t i = 0; i < gm->boosts.size(); ++i) {
    gm->boosts[i].button->GetComponent<engine::Button>()->AddListener([gm, i] { gm->AddBoostOnClick(i); });
    boostParts_[i].decline->AddListener([gm, i] { gm->DeclineBoostOffer(i); });
  }
}

// ---- ad placements ----------------------------------------------------------------------------

void MainSceneBuilder::BuildAdPlacements() {
  using namespace Velmora::Ads;
  GameObject& interstitial = engine::CreateObject("InterstitialAd");
  OnModalLayer(interstitial);  // its countdown to the ad
  auto& holder = interstitial.AddComponent<InterstitialGameObject>();
  holder.adUnit = &engine::Assets::Get<InterstitialAdUnit>("InterstitialAdUnit");
  // Has to come before the timer is set, since the next line takes the overlay as child 0 of this
  // object.
  BuildCountdown(interstitial);
  holder.timer = &interstitial.transform().GetChild(0)->gameObject();

  GameObject& rewarded = engine::CreateObject("RewardedAd");
  auto& placements = rewarded.AddComponent<RewardedGameObject>();
  placements.adUnit = &engine::Assets::Get<RewardedAdUnit>("RewardedAdUnit");
  GameManager* gm = gm_;
  // Ties one placement name to the button that shows the ad and to what the player gets for
  // watching it. The names must match those the ad side knows, so renaming one here alone breaks
  // the link.
  auto add = [&placements, gm](const std::string& name, engine::Button* button, std::function<void()> reward) {
    RewardedPlacement& p = placements.placements.emplace_back();
    p.placementName = name;
    p.showButton = button;
    p.onRewardReceived.AddListener(*gm, std::move(reward));
  };
  add("FREE_WORKER", gm->RewardOpButton, [gm] { gm->OpReward(); });
  add("FREE_MERGE", gm->RewardUpButton, [gm] { gm->UpReward(); });
  add("FREE_STAND", gm->RewardStandButton, [gm] { gm->StandReward(); });
  // Each boost gets two placements, one for its HUD button and, in the loop below, one for its
  // offer tab. Two boosts therefore add four to the three free offers. Both names are required in
  // the content, and a missing one stops the build.
  for (size_t i = 0; i < gm->boosts.size(); ++i)
    add(boostParts_[i].entry->at("button").at("rewarded").get<std::string>(),
        gm->boosts[i].button->GetComponent<engine::Button>(), [gm, i] { gm->GrantBoost(i); });
  for (size_t i = 0; i < gm->boosts.size(); ++i)
    add(boostParts_[i].entry->at("offer").at("rewarded").get<std::string>(), boostParts_[i].accept,
        [gm, i] { gm->AcceptBoostOffer(i); });
}

// The overlay is child 0 of the holder, hidden until the unit's timer fires; its length is content.
void MainSceneBuilder::BuildCountdown(GameObject& holder) {
  GameObject& overlay = Panel("CountdownToAd", &holder.transform(), "CountdownToAd").gameObject();
  // Hidden at once, before the countdown component is added, so that it waits for the timer
  // instead of running from the start of the scene.
  overlay.SetActive(false);
  Widget("Bar", &overlay.transform(), "CountdownBar").AddComponent<engine::Slider>();
  // The words come before the number: the countdown writes into the last text it finds.
  Label("Caption", &overlay.transform(), "CountdownCaption", "A short ad starts in");
  Label("Number", &overlay.transform(), "CountdownNumber", "");
  auto& countdown = overlay.AddComponent<CountdownToAd>();
  countdown.time = data_.at("values").value("countdownToAdSeconds", countdown.time);
  // Fetched under the same asset name as the holder's unit in BuildAdPlacements; the two names
  // have to be changed together.
  countdown.adUnit = &engine::Assets::Get<Velmora::Ads::InterstitialAdUnit>("InterstitialAdUnit");
}

// ---- widget helpers ---------------------------------------------------------------------------

const engine::Json& MainSceneBuilder::Placement(const std::string& name) const {
  // The widgets object itself is required, but an unknown name is not an error: the widget is
  // still built with default values, so a misspelt placement shows up as a default-looking widget
  // rather than a failure.
  const auto& widgets = data_.at("widgets");
  const auto it = widgets.find(name);
  return it == widgets.end() ? kNoPlacement : *it;
}

GameObject& MainSceneBuilder::Widget(const std::string& name, Transform* parent, const std::string& placement) {
  GameObject& o = engine::CreateObject(name, parent);
  ApplyPlacement(o.AddComponent<engine::RectTransform>(), Placement(placement),
                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {270, 60}});
  return o;
}

engine::Image& MainSceneBuilder::Panel(const std::string& name, Transform* parent, const std::string& placement) {
  GameObject& o = Widget(name, parent, placement);
  auto& image = o.AddComponent<engine::Image>();
  // Without a usable colour in the placement the image keeps the one it was created with. Callers
  // that need another default set it after this returns.
  image.color = ColorFrom(Placement(placement).value("color", engine::Json()), image.color);
  return image;
}

engine::Text& MainSceneBuilder::Label(const std::string& name, Transform* parent, const std::string& placement,
                                      const std::string& text) {
  GameObject& o = Widget(name, parent, placement);
  auto& t = o.AddComponent<engine::Text>();
  t.text = text;
  const engine::Json& p = Placement(placement);
  t.fontSize = p.value("fontSize", kLabelFontSize);
  t.color = ColorFrom(p.value("textColor", engine::Json()), t.color);
  // A label with a named placement but no size of its own gets 330 by 60, wider than the 270 by 60
  // Widget starts from. Callers that pass no placement name keep Widget's size or set their own.
  if (!placement.empty() && !p.contains("size")) o.GetComponent<engine::RectTransform>()->size = {330, 60};
  // Runs after textColor so that "color" wins when a label's placement gives both.
  if (p.contains("color") && !o.GetComponent<engine::Image>()) t.color = ColorFrom(p["color"], t.color);
  return t;
}

engine::Button& MainSceneBuilder::ButtonWidget(const std::string& name, Transform* parent, const std::string& placement,
                                               const std::string& caption) {
  engine::Image& image = Panel(name, parent, placement);
  auto& b = image.gameObject().AddComponent<engine::Button>();
  b.image = &image;
  // Must stay the first child added to the button: BuildPurchaseButtons and BuildRewardButtons
  // reach the caption as child 0. Prices, locks and other extras are hung on after this returns.
  Label("Caption", &image.transform(), "", caption);
  return b;
}
