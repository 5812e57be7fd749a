// How the renderer shows the presentation signals on scene objects: the squash of a bought object
// and the look of a boosted belt.
#pragma once

#include <vector>

#include "platform/desktop/MeshLibrary.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Math.h"

namespace desktop {

// The local scale a squash applies at its age: flattened and widened, then a smaller stretch
// back, settling at rest (identity) by the end of its life.
engine::Mat4 SquashScale(const engine::Effects::Squash& squash);

// A belt's colour while it is boosted: lighter and warmer, so the tap boost reads at a glance.
engine::Color BoostedColor(engine::Color color);

// Speed lines on a boosted belt: thin glowing streaks along its local Z (the way it runs) on its
// top face, as boxes appended to out.
void AddSpeedLines(const engine::Mat4& beltModel, std::vector<MeshInstance>& out);

}  // namespace desktop
