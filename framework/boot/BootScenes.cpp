// Builders of the boot scene and of scene 1 from their content files, with the framework's
// persistent objects.
#include "framework/boot/BootScenes.h"

#include "framework/ads/BannerGameObject.h"
#include "framework/ads/VelmoraAds.h"
#include "framework/analytics/AttributionTracker.h"
#include "framework/analytics/VariableGroupLoadedEvent.h"
#include "framework/Settings.h"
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

engine::GameObject& AddButton(engine::Transform& canvas, const std::string& label, float x,
                              std::function<void()> onClick) {
  auto& go = engine::CreateObject(label, &canvas);
  auto& rect = go.AddComponent<engine::RectTransform>();
  rect.offset = {x, 0};
  rect.size = {320, 96};
  auto& image = go.AddComponent<engine::Image>();
  image.color = {0.18f, 0.45f, 0.85f, 1};
  auto& button = go.AddComponent<engine::Button>();
  button.image = &image;
  button.AddListener(std::move(onClick));
  auto& text = engine::CreateObject(label + " Label", &go.transform()).AddComponent<engine::Text>();
  text.gameObject().AddComponent<engine::RectTransform>().size = rect.size;
  text.text = label;
  text.fontSize = 36;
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
  engine::Ref<VersionManager> versions(root.AddComponent<VersionManager>());
  AddButton(root.transform(), "Version 1", -200, [versions] {
    if (versions) versions->Version1();
  });
  AddButton(root.transform(), "Version 2", 200, [versions] {
    if (versions) versions->Version2();
  });
}
}  // namespace

void RegisterBootScenes(engine::SceneManager& scenes, bool waitForFetch) {
  scenes.Register(0, "BootScene", [waitForFetch] { BuildBootScene(waitForFetch); });
  scenes.Register(1, "VersionScene", BuildVersionScene);
}

}  // namespace Velmora::GameOps
