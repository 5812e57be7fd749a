// Scrolling of a belt's stripes, doubled while the player taps.
#include "game/line/BandController.h"

#include "game/control/GameManager.h"
#include "game/factory/FactoryManager.h"

void BandController::Start() { gameManager = GameManager::Instance; }

void BandController::Update() {
  const FactoryManager* f = gameManager ? gameManager->_currentFactory : nullptr;
  multp = f && f->tapSpeed > 1 ? 2 : 1;
  const float step = engine::Time::deltaTime() * speed * static_cast<float>(multp);
  if (rotX) {
    x += step;
    if (mesh) mesh->textureOffset = {x, 0};
  } else {
    y += step;
    if (mesh) mesh->textureOffset = {0, y};
  }
}

void BandController::VisitRefs(engine::CloneMap& map) {
  map(mesh);
  map(gameManager);
}
