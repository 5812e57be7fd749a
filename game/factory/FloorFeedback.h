// How the floor answers a payment or a purchase on screen: one "+$N" per stand, coins flying to the
// money icon, a squash of what was bought. Presentation only: nothing here touches the floor's
// state, and in a run nobody draws each call returns at its first test.
#pragma once

#include "platform/engine.h"

class FloorCore;

namespace floor_feedback {

// The bought worker or stand squashes for a moment as it lands.
void ShowPurchased(engine::GameObject& bought);
// A worker at `at` of floor was paid `pay`: it adds to the one "+$N" over the middle of its stand.
void ShowWorkerPay(const FloorCore& floor, engine::Vec3 at, double pay);
// A closed box at `at` paid `pay`: its pay joins its stand's "+$N", and coins fly to the money icon
// when there is one.
void ShowBoxPay(const FloorCore& floor, engine::Vec3 at, double pay, engine::Transform* moneyImage);

}  // namespace floor_feedback
