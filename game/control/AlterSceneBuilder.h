// Builds the alternate scene "AlterScene" from content/scenes/AlterScene.json: a camera, a game
// controller holding the three purchase buttons, and one factory template run by FactoryManagerV2.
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
  engine::Button& BuildButton(engine::Transform& canvas, const char* name);
  void BuildFloor();
  void ReadFloorValues(FactoryManagerV2& floor);
  void WireButtons(FactoryManagerV2& floor);

  const engine::Json& data_;
  engine::Camera* camera_ = nullptr;
  GameManager* gm_ = nullptr;
};
