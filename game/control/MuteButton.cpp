// The mute switch: the saved choice read at wake, written at each press, told to the sound service.
#include "game/control/MuteButton.h"

#include "platform/audio.h"

MuteButton& MuteButton::Attach(engine::Button& button, engine::Image& icon) {
  auto& mute = button.gameObject().AddComponent<MuteButton>();
  mute.icon = &icon;
  button.AddListener([&mute] { mute.Toggle(); });
  return mute;
}

void MuteButton::Awake() {
  muted_ = engine::PlayerPrefs::GetInt(kMutedKey) == 1;
  Apply();
}

void MuteButton::Toggle() {
  muted_ = !muted_;
  engine::PlayerPrefs::SetInt(kMutedKey, muted_ ? 1 : 0);
  Apply();
}

void MuteButton::Apply() {
  services::Audio::Instance().SetMuted(muted_);
  if (icon) icon->sprite = muted_ ? kMutedSprite : kSoundSprite;
}

void MuteButton::VisitRefs(engine::CloneMap& map) { map(icon); }
