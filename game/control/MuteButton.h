// The HUD's sound switch: a press mutes every sound of the game, the music included, the next brings
// them back. The choice is kept in the save ("Muted") and applied when the scene starts, so a muted
// game stays muted from one run to the next.
#pragma once

#include "platform/engine.h"

class MuteButton : public engine::ComponentOf<MuteButton> {
 public:
  static constexpr const char* kMutedKey = "Muted";
  // The button's picture while sound plays and while muted (content/sprites).
  static constexpr const char* kSoundSprite = "sound";
  static constexpr const char* kMutedSprite = "muted";

  // Makes button, whose picture is icon, the switch: adds the component and wires the press.
  static MuteButton& Attach(engine::Button& button, engine::Image& icon);

  // Reads the saved choice and tells the sound service.
  void Awake() override;
  // The press: the other choice, saved and told.
  void Toggle();
  bool muted() const { return muted_; }
  void VisitRefs(engine::CloneMap& map) override;

  engine::Image* icon = nullptr;  // shows the choice

 private:
  void Apply();
  bool muted_ = false;
};
