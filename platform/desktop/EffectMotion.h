// How the renderer shows the presentation signals on scene objects: the squash of a bought object
// and the look of a boosted belt.
#pragma once

#include "platform/engine/Effects.h"
#include "platform/engine/Math.h"

namespace desktop {

// The local scale a squash applies at its age: flattened and widened, then a smaller stretch
// back, settling at rest (identity) by the end of its life.
engine::Mat4 SquashScale(const engine::Effects::Squash& squash);

// A belt's colour while it is boosted: lighter and warmer, so the tap boost reads at a glance.
engine::Color BoostedColor(engine::Color color);

}  // namespace desktop
