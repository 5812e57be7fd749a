// How the floor answers a payment or a purchase on screen: a rising "+$N", coins flying to the
// money icon, a squash of what was bought. Presentation only: nothing here touches the floor's
// state, and in a run nobody draws each call returns at its first test.
#pragma once

#include "platform/engine.h"

namespace floor_feedback {

// The bought worker or stand squashes for a moment as it lands.
void ShowPurchased(engine::GameObject& bought);
// "+$N" over a worker at `at` that was paid `pay`.
void ShowWorkerPay(engine::Vec3 at, double pay);
// A closed box at `at` paid `pay`: "+$N" over it, and coins flying to the money icon when there is one.
void ShowBoxPay(engine::Vec3 at, double pay, engine::Transform* moneyImage);

}  // namespace floor_feedback
