// The pump's one object, kept across scene loads like the run it serves.
#include "platform/audio/AudioPump.h"

#include "platform/audio.h"
#include "platform/engine/World.h"

namespace audio {

AudioPump& AudioPump::Create(engine::World& world) {
  engine::GameObject& o = world.CreateObject("AudioPump");
  world.DontDestroyOnLoad(o);
  return o.AddComponent<AudioPump>();
}

void AudioPump::Update() { services::Audio::Instance().Update(); }

}  // namespace audio
