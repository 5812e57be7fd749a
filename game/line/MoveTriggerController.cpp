// Hand-over of a product to each stand conveyor piece its turn trigger touches.
#include "game/line/MoveTriggerController.h"

namespace {
constexpr float kTurnDuration = 0.35f;  // the turn itself ignores the speed boost

const engine::Tag& StandTag() {
  static const engine::Tag tag("Stand");
  return tag;
}
}  // namespace

void MoveTriggerController::Start() { gameManager = LineHost::Current(); }

void MoveTriggerController::Update() {
  const LineFloor* f = FloorOf(gameManager);
  const LineEconomy* e = f ? f->Economy() : nullptr;
  if (e && gameManager->SpeedMultiplier() != 0) turnTime = e->TurnTime() / gameManager->SpeedMultiplier();
}

void MoveTriggerController::OnTriggerEnter(engine::Collider& other) {
  if (!_parent || !other.gameObject().CompareTag(StandTag())) return;
  // A slide still running refers to the previous piece's axes: the new hand-over replaces it.
  tween::Kill(slide_);
  tween::Kill(turn_);
  _parent->SetParent(&other.transform(), true);
  slide_ = tween::MoveLocalX(*_parent, 0, turnTime);
  turn_ = tween::RotateLocal(*_parent, engine::Vec3(0), kTurnDuration);
}

void MoveTriggerController::VisitRefs(engine::CloneMap& map) { map(_parent); }
