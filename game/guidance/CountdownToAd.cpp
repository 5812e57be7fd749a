// The countdown overlay's two routines: the number and the bar.
#include "game/guidance/CountdownToAd.h"

#include <string>
#include <vector>

namespace {
// The pause between showing 0 and asking for the ad.
constexpr double kLastDigitSeconds = 0.1;
}  // namespace

void CountdownToAd::Awake() { Initial(); }

void CountdownToAd::Initial() {
  std::vector<engine::Slider*> sliders;
  gameObject().GetComponentsInChildren(sliders, /*includeInactive=*/true);
  if (!sliders.empty()) slider = sliders.back();
  std::vector<engine::Text*> texts;
  gameObject().GetComponentsInChildren(texts, /*includeInactive=*/true);
  if (!texts.empty()) counterText = texts.back();
}

void CountdownToAd::OnEnable() {
  // The two routines share only the length in time; the digits count waits while the bar adds up
  // frame times, and the digits alone end the overlay.
  StartRoutine(DigitalCounter());
  StartRoutine(FloatingCounter());
}

void CountdownToAd::OnDisable() { StopAllRoutines(); }

// With time 3 it shows 3, 2 and 1 for a second each, then 0 for 0.1 s, and asks for the ad after
// about 3.1 s. A time of 0 or less goes straight to 0.
engine::Routine CountdownToAd::DigitalCounter() {
  int counter = time;
  while (counter > 0) {
    if (counterText) counterText->text = std::to_string(counter);
    counter -= 1;
    co_await engine::WaitSeconds(1);
  }
  if (counterText) counterText->text = "0";
  co_await engine::WaitSeconds(kLastDigitSeconds);
  if (adUnit)
    adUnit->Show("TIME_TRIGGER");
  else
    engine::Log::Warn("Countdown " + gameObject().name() + " has no interstitial unit to ask for an ad");
  // Comes last because switching the overlay off leads to OnDisable, which stops both routines.
  gameObject().SetActive(false);
}

engine::Routine CountdownToAd::FloatingCounter() {
  float c = 0;
  // With time 0 the loop is never entered, so the division below cannot be by zero.
  while (c < time) {
    c += engine::Time::deltaTime();
    if (slider) slider->value = c / static_cast<float>(time);
    co_await engine::NextFrame();
  }
}

void CountdownToAd::VisitRefs(engine::CloneMap& map) {
  map(slider);
  map(counterText);
}
