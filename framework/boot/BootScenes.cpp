// Builders of the boot scene and of scene 1 from their content files, with the framework's
// persistent objects.
#include "framework/boot/BootScenes.h"

#include <optional>

#include "framework/Settings.h"
#include "framework/ads/BannerGameObject.h"
#include "framework/ads/VelmoraAds.h"
#include "framework/analytics/AttributionTracker.h"
#include "framework/analytics/VariableGroupLoadedEvent.h"
#include "framework/boot/SceneLoadScript.h"
#include "framework/boot/VelmoraInitializationManager.h"
#include "framework/boot/VersionManager.h"
#include "framework/remoteconfig/RemoteConfig.h"
#include "framework/remoteconfig/RemoteConfigTracker.h"
#include "platform/engine.h"

namespace Velmora::GameOps {
namespace {
constexpr const char* kBootContent = "scenes/BootScene.json";
constexpr const char* kVersionContent = "scenes/VersionScene.json";

// The authored data of the boot scene.
struct BootSceneContent : engine::SettingsAsset {
  float splashClipSeconds = 3;
  float splashGraceSeconds = 2;
  const engine::FieldTable& Fields() const override {
    static const engine::FieldTable table({
        engine::Field("splashClipSeconds", &BootSceneContent::splashClipSeconds),
        engine::Field("splashGraceSeconds", &BootSceneContent::splashGraceSeconds),
    });
    return table;
  }
};

// The authored data of scene 1.
struct VersionSceneContent : engine::SettingsAsset {
  bool versionButtons = false;  // true: choose between the two game scenes; false: straight on
  const engine::FieldTable& Fields() const override {
    static const engine::FieldTable table({engine::Field("versionButtons", &VersionSceneContent::versionButtons)});
    return table;
  }
};

void ReadContent(const char* path, engine::SettingsAsset& into) {
  std::string why;
  if (!engine::JsonUtility::FromJsonOverwrite(engine::Resources::ReadText(path), into, &why))
    throw engine::ContentError("content file " + (engine::Resources::contentRoot() / path).string() +
                               " is invalid: " + why);
}

// The framework objects of the boot scene. The ads coordinator, the group tracker and the banner
// holder live for the whole run as singletons, so building the boot scene a second time leaves
// the first ones in charge; the attribution tracker starts the attribution SDK from here.
void CreatePersistentObjects() {
  using engine::Assets;
  auto& ads = engine::CreateObject("VelmoraAds").AddComponent<Ads::VelmoraAds>();
  ads.bannerAdImpressionEvent = &Assets::Get<Analytics::AdImpressionEvent>("BannerAdImpressionEvent");
  // The same channel assets the interstitial and rewarded units hold: their placements are read.
  ads.interstitialAdImpressionEvent = &Assets::Get<Analytics::AdImpressionEvent>("InterstitialAdImpressionEvent");
  ads.rewardedAdImpressionEvent = &Assets::Get<Analytics::AdImpressionEvent>("RewardedAdImpressionEvent");

  auto& tracker = engine::CreateObject("GroupTracker").AddComponent<RemoteConfigTracker>();
  tracker.variableGroupLoaded = &Assets::Get<Analytics::VariableGroupLoadedEvent>("VariableGroupLoadedEvent");

  auto& attribution = engine::CreateObject("AttributionTracker").AddComponent<Analytics::AttributionTracker>();
  attribution.attributionEvent = &Assets::Get<Analytics::UserAttributedEvent>("UserAttributedEvent");
  attribution.settings = &Assets::Get<Velmora::Settings>(Velmora::Settings::kAssetName);

  auto& banner = engine::CreateObject("BannerHolder").AddComponent<Ads::BannerGameObject>();
  banner.adUnit = &Assets::Get<Ads::BannerAdUnit>("BannerAdUnit");
  banner.persist = true;
}

void BuildBootScene(bool waitForFetch) {
  BootSceneContent content;
  ReadContent(kBootContent, content);
  engine::World::Batch batch(engine::World::Current());
  CreatePersistentObjects();
  auto& splash = engine::CreateObject("Splash");
  auto& clip = splash.AddComponent<engine::VideoPlayer>();
  clip.length = content.splashClipSeconds;
  auto& boot = splash.AddComponent<VelmoraInitializationManager>();
  boot.remoteConfig = &engine::Assets::Get<RemoteConfig>("RemoteConfig");
  boot.videoPlayer = &clip;
  boot.splashGraceSeconds = content.splashGraceSeconds;
  boot.waitForFetch = waitForFetch;
}

// The chooser's look, on the 1080 x 1920 reference canvas (1920 x 1080 turned).
const engine::Color kChooserBackdrop{0.16f, 0.36f, 0.78f, 1};
const engine::Color kChooserTitle{1, 0.86f, 0.36f, 1};
const engine::Color kCardShadow{0.05f, 0.1f, 0.3f, 0.45f};
const engine::Color kCardLine{0.95f, 0.97f, 1, 0.9f};

engine::RectTransform& Place(engine::GameObject& go, engine::Vec2 offset, engine::Vec2 size,
                             engine::Vec2 landscapeOffset, engine::Vec2 landscapeSize) {
  auto& rect = go.AddComponent<engine::RectTransform>();
  rect.offset = offset;
  rect.size = size;
  rect.SetLandscape({rect.anchor, rect.pivot, landscapeOffset, landscapeSize});
  return rect;
}

// A label at offset, and at landscapeOffset on a landscape screen (by default the same).
engine::Text& AddLabel(engine::Transform& parent, const std::string& name, const std::string& words, int fontSize,
                       engine::Color colour, engine::Vec2 offset, engine::Vec2 size,
                       std::optional<engine::Vec2> landscapeOffset = std::nullopt) {
  auto& go = engine::CreateObject(name, &parent);
  Place(go, offset, size, landscapeOffset.value_or(offset), size);
  auto& text = go.AddComponent<engine::Text>();
  text.text = words;
  text.fontSize = fontSize;
  text.color = colour;
  return text;
}

// One of the two game scenes as a card: its name and what sets it apart, on its own colour over
// a soft shadow. The button keeps the name of the version it starts.
engine::GameObject& AddCard(engine::Transform& canvas, const std::string& name, const std::string& title,
                            const std::string& line, engine::Color colour, engine::Vec2 offset,
                            engine::Vec2 landscapeOffset, std::function<void()> onClick) {
  const engine::Vec2 size{820, 300}, landscapeSize{760, 340}, drop{0, -14};
  auto& shadow = engine::CreateObject(name + " Shadow", &canvas);
  Place(shadow, offset + drop, size, landscapeOffset + drop, landscapeSize);
  shadow.AddComponent<engine::Image>().color = kCardShadow;
  auto& go = engine::CreateObject(name, &canvas);
  Place(go, offset, size, landscapeOffset, landscapeSize);
  auto& image = go.AddComponent<engine::Image>();
  image.color = colour;
  auto& button = go.AddComponent<engine::Button>();
  button.image = &image;
  button.AddListener(std::move(onClick));
  AddLabel(go.transform(), name + " Label", title, 64, {1, 1, 1, 1}, {0, 40}, {760, 90});
  AddLabel(go.transform(), name + " Line", line, 34, kCardLine, {0, -55}, {760, 60});
  return go;
}

void BuildVersionScene() {
  VersionSceneContent content;
  ReadContent(kVersionContent, content);
  engine::World::Batch batch(engine::World::Current());
  auto& root = engine::CreateObject("VersionScene");
  if (!content.versionButtons) {
    root.AddComponent<SceneLoadScript>();
    return;
  }
  root.AddComponent<engine::RectTransform>().stretch = true;
  root.AddComponent<engine::Image>().color = kChooserBackdrop;
  engine::Ref<VersionManager> versions(root.AddComponent<VersionManager>());
  auto& logo = engine::CreateObject("Logo", &root.transform());
  Place(logo, {0, 560}, {420, 420}, {0, 300}, {300, 300});
  logo.AddComponent<engine::Image>().sprite = "logo";
  AddLabel(root.transform(), "Title", "Pick a factory", 72, kChooserTitle, {0, 260}, {900, 110}, engine::Vec2{0, 80});
  AddCard(root.transform(), "Version 1", "Factory", "Four factories, progress saved", {0.2f, 0.7f, 0.38f, 1}, {0, -60},
          {-420, -200}, [versions] {
            if (versions) versions->Version1();
          });
  AddCard(root.transform(), "Version 2", "Quick floor", "One simple floor, fresh each time", {0.98f, 0.56f, 0.2f, 1},
          {0, -420}, {420, -200}, [versions] {
            if (versions) versions->Version2();
          });
}
}  // namespace

void RegisterBootScenes(engine::SceneManager& scenes, bool waitForFetch) {
  scenes.Register(0, "BootScene", [waitForFetch] { BuildBootScene(waitForFetch); });
  scenes.Register(1, "VersionScene", BuildVersionScene);
}

}  // namespace Velmora::GameOps
