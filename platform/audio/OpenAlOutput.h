// The mixed stream on a sound device through OpenAL (OpenAL Soft on the desktop, the browser's
// Web Audio under emscripten's OpenAL): a few short buffers queued on one source, refilled from
// the mixer as the device plays them. What is queued is what a new sound waits behind, about 70 ms.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/MixedAudio.h"

namespace audio {

class OpenAlOutput : public AudioOutput {
 public:
  // True while the device can be heard (the browser's audio starts at the page's first touch or
  // click); empty: always.
  using Listens = std::function<bool()>;

  // Opens the default device; nullptr and why when there is none.
  static std::unique_ptr<OpenAlOutput> Open(Listens listens, std::string* why);
  ~OpenAlOutput() override;

  void Feed(Mixer& mixer) override;
  bool Listening() const override { return !listens_ || listens_(); }

 private:
  struct Device;
  OpenAlOutput(std::unique_ptr<Device> device, Listens listens);

  std::unique_ptr<Device> device_;
  Listens listens_;
};

}  // namespace audio
