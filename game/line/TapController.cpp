// A tap on the line: tap speed, spawn interval, the income text pulse and paced vibration.
#include "game/line/TapController.h"

#include <string>

#include "game/line/GameSounds.h"
#include "game/line/TweenSteps.h"
#include "platform/haptics.h"

namespace {
constexpr int kVibrateAfter = 4;  // vibrate once the counter has passed this
constexpr int kVibrationMs = 45;
constexpr int kVibrationAmplitude = 60;  // of 1..255
constexpr float kTapSpeedCeiling = 2;    // taps raise the tap speed only while it is below this
const engine::Vec3 kPulseScale{1.1f, 1.1f, 1.1f};
constexpr float kPulseTime = 0.1f;
}  // namespace

void TapController::Start() { gameManager = LineHost::Current(); }

void TapController::Update() {
  if (const LineFloor* f = FloorOf(gameManager); f && f->Economy()) productSpeedUp = f->Economy()->ProductSpeedUp();
}

void TapController::OnPointerDown() {
  sounds::Play(sounds::kTap);
  if (levelSettings && levelSettings->VibrationOn()) {
    if (_vibValue > kVibrateAfter) {
      services::Haptics::Instance().Vibrate(kVibrationMs, kVibrationAmplitude, true);
      _vibValue = 0;
    } else {
      _vibValue += 1;
    }
    engine::Log::Debug("Vib: " + std::to_string(_vibValue));
  }
  LineFloor* floor = FloorOf(gameManager);
  if (!floor) return;
  const LineFloor::State f = floor->LineState();
  if (f.tapSpeed < kTapSpeedCeiling) f.tapSpeed += 1;
  f.productSpeed = productSpeedUp;
  StartRoutine(PerInflate());
}

engine::Routine TapController::PerInflate() {
  const engine::Ref<engine::GameObject> target(perImage ? &perImage->gameObject() : nullptr);
  co_await ScaleThenWait(target ? &target->transform() : nullptr, kPulseScale, kPulseTime);
  co_await ScaleThenWait(target ? &target->transform() : nullptr, engine::Vec3(1), kPulseTime);
}

void TapController::VisitRefs(engine::CloneMap& map) { map(perImage); }
