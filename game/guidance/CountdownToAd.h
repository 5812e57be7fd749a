// The countdown shown before a timed interstitial: whole seconds counting down and a bar filling
// over the same time. Run to its end, it asks the interstitial unit for the ad and hides itself.
#pragma once

#include "framework/ads/InterstitialAdUnit.h"
#include "platform/engine.h"

class CountdownToAd : public engine::ComponentOf<CountdownToAd> {
 public:
  void Awake() override;
  // Showing the overlay starts a fresh countdown; hiding it abandons the countdown.
  void OnEnable() override;
  void OnDisable() override;
  // Keeps the last slider and the last text found on the overlay and its children.
  void Initial();
  void VisitRefs(engine::CloneMap& map) override;

  int time = 0;                                        // length of the countdown in whole seconds (the scene sets it)
  engine::Slider* slider = nullptr;                    // the bar, 0 to 1
  engine::Text* counterText = nullptr;                 // the number
  Velmora::Ads::InterstitialAdUnit* adUnit = nullptr;  // asked for "TIME_TRIGGER" at the end

 private:
  engine::Routine DigitalCounter();
  engine::Routine FloatingCounter();
};
