// One step of an animation: a tween started together with a wait of the same length, so that the
// routine goes on where a plain wait would, in the routine pass of the frame the tween lands in
// (one tween pass before it stands at its target; awaiting the tween itself would go on later in
// that frame, after the tween pass). A missing transform still waits, so the steps keep their
// timing.
//
//   co_await ScaleThenWait(worker, engine::Vec3(1.4f), 0.1f);  // pop
//   co_await ScaleThenWait(worker, engine::Vec3(1), 0.1f);     // settle
#pragma once

#include "platform/engine.h"

// Scales t to scale over seconds and waits as long.
engine::Routine ScaleThenWait(engine::Transform* t, engine::Vec3 scale, float seconds);
