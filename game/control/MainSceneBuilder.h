// Builds the main scene "MainScene" from content/scenes/MainScene.json: the camera, the game
// controller with every widget it drives, the offer popups and the tutorial. The factory itself
// is made by the controller when it starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/control/Boost.h"
#include "platform/engine.h"

class GameManager;
class TutorialManager;

class MainSceneBuilder {
 public:
  static constexpr const char* kName = "MainScene";
  // Registers the scene (and the factory templates it opens) with this build index.
  static void Register(engine::SceneManager& scenes, int buildIndex);
  // Builds the scene into the current world.
  static void Build();

 private:
  explicit MainSceneBuilder(const engine::Json& data);
  void BuildAll();
  void BuildCamera();
  void BuildBackgrounds();
  void ReadValues();
  void BuildHud();
  void BuildMoney(engine::Transform& canvas);
  void BuildIncomeRows(engine::Transform& canvas);
  void BuildMapButtons(engine::Transform& canvas);
  void BuildPurchaseButtons(engine::Transform& canvas);
  void BuildRewardButtons();
  // The boosts of the scene's list with their buttons and timers; their popups come after the
  // rest of the HUD, over it.
  void BuildBoosts(engine::Transform& canvas);
  void BuildOfferTabs();
  // The boost an entry of the list describes, or nothing (and one log line) when it cannot run.
  std::optional<Boost> ReadBoost(const engine::Json& entry, const std::vector<std::string>& takenKeys) const;
  void BuildMuteButton(engine::Transform& canvas);
  void BuildTutorial();
  // The interstitial holder with its countdown overlay, and the rewarded placements.
  void BuildAdPlacements();
  void BuildCountdown(engine::GameObject& holder);
  engine::Transform& BuildHint(engine::Transform& parent, const std::string& name, const std::string& caption,
                               bool open);
  void WireButtons();

  // widgets
  engine::GameObject& Widget(const std::string& name, engine::Transform* parent, const std::string& placement);
  engine::Image& Panel(const std::string& name, engine::Transform* parent, const std::string& placement);
  engine::Text& Label(const std::string& name, engine::Transform* parent, const std::string& placement,
                      const std::string& text);
  engine::Button& ButtonWidget(const std::string& name, engine::Transform* parent, const std::string& placement,
                               const std::string& caption);
  const engine::Json& Placement(const std::string& name) const;

  const engine::Json& data_;
  GameManager* gm_ = nullptr;
  engine::Transform* screen_ = nullptr;  // root of the full-screen widgets
  // What the wiring needs of each boost, by its place in the controller's list: its content entry
  // and its popup's two buttons.
  struct BoostParts {
    const engine::Json* entry = nullptr;
    engine::Button* accept = nullptr;
    engine::Button* decline = nullptr;
  };
  std::vector<BoostParts> boostParts_;
};
