// Builds the alternate scene "AlterScene" from content/scenes/AlterScene.json: a camera, a game
// controller holding the three purchase buttons (with their prices and the floor's money shown
// over them), and one factory template run by FactoryManagerV2.
#pragma once

#include "platform/engine.h"

class FactoryManager;
class FactoryManagerV2;
class GameManager;

class AlterSceneBuilder {
 public:
  static constexpr const char* kName = "AlterScene";
  // Registers the scene (and the factory templates it opens) with this build index.
  static void Register(engine::SceneManager& scenes, int buildIndex);
  // Builds the scene into the current world.
  static void Build();

 private:
  explicit AlterSceneBuilder(const engine::Json& data);
  void BuildAll();
  void BuildCamera();
  void BuildController();
  // The HUD's pieces, placed by the scene file's "widgets" entry of that name.
  engine::GameObject& Widget(engine::Transform& parent, const std::string& placement, const std::string& name = "");
  engine::Image& Panel(engine::Transform& parent, const std::string& placement, const std::string& name = "");
  engine::Text& Label(engine::Transform& parent, const std::string& placement, const std::string& text,
                      const std::string& name = "");
  static engine::Color ColorOf(const engine::Json& placement);
  engine::Button& BuildButton(engine::Transform& canvas, const char* name, engine::Text*& price);
  void BuildFloor();
  void ReadFloorValues(FactoryManagerV2& floor);
  void WireButtons(FactoryManagerV2& floor);

  const engine::Json& data_;
  engine::Camera* camera_ = nullptr;
  GameManager* gm_ = nullptr;
  engine::Text *moneyText_ = nullptr, *opPrice_ = nullptr, *upPrice_ = nullptr, *standPrice_ = nullptr;
  static constexpr int kFontSize = 36;  // reference pixels
};
