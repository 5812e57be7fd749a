// OpenAL streaming: buffers that the source has played come back, are filled with the mixer's
// next frames and queued again; a source that ran dry (a long frame) is started again.
#include "platform/audio/OpenAlOutput.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <vector>

namespace audio {
namespace {
// Streams the mixer to the default OpenAL device through a small ring of buffers on one source.
// Open builds the device, context, source and buffers, and hands over an output whose buffers are
// all free. Feed moves played buffers back to the free list, fills them from the mixer and queues
// them again, so the mixer's clock runs ahead of what is heard by what is queued.
constexpr int kBuffers = 3;
constexpr int kBufferFrames = 512;  // 23 ms each at 22050 Hz
}  // namespace

struct OpenAlOutput::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  ALuint source = 0;
  ALuint buffers[kBuffers] = {};
  std::vector<ALuint> free;  // buffers not queued, to be filled
  std::vector<int16_t> chunk = std::vector<int16_t>(kBufferFrames);

  // The order matters: OpenAL refuses to delete a buffer still attached to a source, and a context
  // should not be current when it is destroyed. Open also relies on this when it gives up halfway,
  // hence the null checks.
  ~Device() {
    if (context) {
      alSourceStop(source);
      alDeleteSources(1, &source);
      alDeleteBuffers(kBuffers, buffers);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }
};

std::unique_ptr<OpenAlOutput> OpenAlOutput::Open(Listens listens, std::string* why) {
  auto d = std::make_unique<Device>();
  d->device = alcOpenDevice(nullptr);
  if (!d->device) {
    if (why) *why = "no sound device can be opened";
    return nullptr;
  }
  d->context = alcCreateContext(d->device, nullptr);
  if (!d->context || !alcMakeContextCurrent(d->context)) {
    if (why) *why = "the sound device gives no context";
    return nullptr;
  }
  // Clears any earlier error, so that the check below speaks only for the two calls that follow.
  alGetError();
  alGenSources(1, &d->source);
  alGenBuffers(kBuffers, d->buffers);
  if (alGetError() != AL_NO_ERROR) {
    if (why) *why = "the sound device gives no source to play on";
    return nullptr;
  }
  d->free.assign(d->buffers, d->buffers + kBuffers);
  return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(d), std::move(listens)));
}

OpenAlOutput::OpenAlOutput(std::unique_ptr<Device> device, Listens listens)
    : device_(std::move(device)), listens_(std::move(listens)) {}

OpenAlOutput::~OpenAlOutput() = default;

void OpenAlOutput::Feed(Mixer& mixer) {
  Device& d = *device_;
  ALint played = 0;
  alGetSourcei(d.source, AL_BUFFERS_PROCESSED, &played);
  for (; played > 0; --played) {
    ALuint b = 0;
    alSourceUnqueueBuffers(d.source, 1, &b);
    d.free.push_back(b);
  }
  // Nothing played out means the queue is full. A source that ran dry has all its buffers
  // processed, so this return does not skip its restart.
  if (d.free.empty()) return;
  for (ALuint b : d.free) {
    mixer.Render(d.chunk);
    alBufferData(b, AL_FORMAT_MONO16, d.chunk.data(), static_cast<ALsizei>(d.chunk.size() * sizeof(int16_t)),
                 kSampleRate);
    // alBufferData has copied the samples, so the one chunk can serve the next buffer.
    alSourceQueueBuffers(d.source, 1, &b);
  }
  d.free.clear();
  ALint state = 0;
  alGetSourcei(d.source, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(d.source);
}

}  // namespace audio
