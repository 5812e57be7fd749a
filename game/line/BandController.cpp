// Scrolling of a belt's stripes, doubled while the player taps.
#include "game/line/BandController.h"

void BandController::Start() { gameManager = LineHost::Current(); }

void BandController::Update() {
  LineFloor* f = FloorOf(gameManager);
  // Decided anew each frame, so the belt slows down as soon as tapSpeed is back to 1; without a
  // floor it runs at normal speed. A 0.02 s frame at speed 1 scrolls 0.02, or 0.04 while tapping.
  multp = f && f->LineState().tapSpeed > 1 ? 2 : 1;
  if (mesh) mesh->boosted = multp > 1;
  const float step = engine::Time::deltaTime() * speed * static_cast<float>(multp);
  if (rotX) {
    x += step;
    if (mesh) mesh->textureOffset = {x, 0};
  } else {
    y += step;
    if (mesh) mesh->textureOffset = {0, y};
  }
}

void BandController::VisitRefs(engine::CloneMap& map) { map(mesh); }
