// The mixer: where a clip lands in the stream, how clips add up, what muting does, how the music
// loops, and what a busy line costs it.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/audio/Mixer.h"

namespace audio {
namespace {

// These tests run a bare Mixer with no output or clock: time passes only as frames are rendered,
// so the stream position is the total of all Render calls so far. Clip builds the input, and the
// Render helper pulls frames through the mixer in chosen chunk sizes and joins them, so that one
// expected vector can be compared whatever the chunks. Start answers with a frame of the whole
// stream, while the rendered vectors begin at the current position.
SoundClip Clip(std::vector<int16_t> samples, std::string name = "clip") {
  return {std::move(name), std::move(samples)};
}

// Renders frames in chunks of the given sizes, repeated until frames are done (empty: one chunk).
std::vector<int16_t> Render(Mixer& mixer, size_t frames, std::vector<size_t> chunks = {}) {
  // The default chunk is at least 1 frame, because chunks of 0 would never fill out.
  if (chunks.empty()) chunks = {std::max<size_t>(frames, 1)};
  std::vector<int16_t> out;
  for (size_t i = 0; out.size() < frames; ++i) {
    // The last chunk is cut to what is left: 12 frames in chunks of 5 come as 5, 5 and 2.
    std::vector<int16_t> part(std::min(chunks[i % chunks.size()], frames - out.size()));
    mixer.Render(part);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

TEST(Mixer, AClipSoundsFromTheFrameItStartsAtForItsLengthWhateverTheChunks) {
  const SoundClip clip = Clip({5, -6, 7});
  struct Row {
    int64_t renderedBefore, delay;
    std::vector<size_t> chunks;
  };
  const Row rows[] = {{0, 0, {12}}, {0, 4, {12}}, {3, 2, {1}}, {2, 5, {2, 3}}, {7, 0, {5}}, {0, -3, {4}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << "after " << r.renderedBefore << " frames, delay " << r.delay);
    Mixer mixer;
    Render(mixer, static_cast<size_t>(r.renderedBefore));
    const auto start = mixer.Start(clip, r.delay);
    // After 3 frames with a delay of 2 the clip starts at stream frame 5, which is index 2 of the
    // next 12 frames. The latest row ends at index 7, so each clip finishes within them.
    const int64_t expected = r.renderedBefore + std::max<int64_t>(r.delay, 0);
    ASSERT_EQ(start, expected) << "a negative delay is now";
    std::vector<int16_t> want(12, 0);
    for (size_t i = 0; i < clip.samples.size(); ++i)
      want[static_cast<size_t>(expected - r.renderedBefore) + i] = clip.samples[i];
    EXPECT_EQ(Render(mixer, 12, r.chunks), want);
    EXPECT_EQ(mixer.voices(), 0u) << "a clip that has sounded is dropped";
  }
}

TEST(Mixer, ClipsAddUpAndTheSumStaysWithin16Bits) {
  const SoundClip loud = Clip({20000, -20000, 100}), quiet = Clip({1, 2, 3});
  Mixer mixer;
  mixer.Start(loud);
  mixer.Start(loud);
  mixer.Start(quiet);
  // The first frame adds up to 40001 and is held at 32767. The second adds up to -39998; limiting
  // the two loud clips before adding the quiet one would give -32766 instead of -32768.
  EXPECT_EQ(Render(mixer, 4), (std::vector<int16_t>{32767, -32768, 203, 0}));
}

TEST(Mixer, MutingSilencesWhatPlaysAndStartsNothingUntilUnmuted) {
  const SoundClip clip = Clip({9, 9, 9, 9});
  Mixer mixer;
  mixer.Start(clip);
  Render(mixer, 1);
  mixer.SetMuted(true);
  EXPECT_EQ(mixer.Start(clip), std::nullopt);
  EXPECT_EQ(Render(mixer, 4), std::vector<int16_t>(4, 0));
  mixer.SetMuted(false);
  EXPECT_EQ(Render(mixer, 2), std::vector<int16_t>(2, 0)) << "what played when muted does not come back";
  // Muted frames count as time: 1 + 4 + 2 frames have been rendered, so the next start is 7.
  EXPECT_EQ(mixer.Start(clip), 7);
  EXPECT_EQ(Render(mixer, 2), (std::vector<int16_t>{9, 9}));
}

TEST(Mixer, TheMusicLoopsWithoutASeamKeepsItsPlaceThroughAMuteAndGoesOnWhenNamedAgain) {
  const SoundClip music = Clip({1, 2, 3}, "music"), other = Clip({10, 20}, "other");
  Mixer mixer;
  Render(mixer, 2);
  EXPECT_TRUE(mixer.SetMusic(&music));
  EXPECT_EQ(Render(mixer, 7, {2, 5}), (std::vector<int16_t>{1, 2, 3, 1, 2, 3, 1}));
  mixer.SetMuted(true);
  // The loop runs on unheard: these two frames stand for 2 and 3, so the next audible ones are 1
  // and 2.
  EXPECT_EQ(Render(mixer, 2), (std::vector<int16_t>{0, 0}));
  mixer.SetMuted(false);
  EXPECT_EQ(Render(mixer, 2), (std::vector<int16_t>{1, 2})) << "where it would have been";
  EXPECT_FALSE(mixer.SetMusic(&music));
  EXPECT_EQ(Render(mixer, 1), (std::vector<int16_t>{3})) << "the same loop goes on";
  EXPECT_TRUE(mixer.SetMusic(&other));
  mixer.Start(other);
  // The music gives 10, 20, 10 and the clip 10, 20 once, so the third frame is the loop alone.
  EXPECT_EQ(Render(mixer, 3), (std::vector<int16_t>{20, 40, 10})) << "another loop starts at its beginning";
  EXPECT_FALSE(mixer.SetMusic(nullptr));
  EXPECT_EQ(Render(mixer, 2), (std::vector<int16_t>{0, 0}));
}

TEST(Mixer, ABusyLineDropsTheClipThatStartedFirst) {
  std::vector<SoundClip> clips;
  // The bound is inclusive, which makes one clip more than the mixer has voices.
  for (int i = 0; i <= static_cast<int>(Mixer::kMaxVoices); ++i)
    clips.push_back(Clip({static_cast<int16_t>(1 << (i % 8)), 0}));
  // No other first sample exceeds 128, so dropping any clip but this one would change the sum.
  clips[0].samples = {1000, 0};
  Mixer mixer;
  for (const SoundClip& c : clips) mixer.Start(c);
  EXPECT_EQ(mixer.voices(), Mixer::kMaxVoices);
  int expected = 0;
  for (size_t i = 1; i < clips.size(); ++i) expected += clips[i].samples[0];
  EXPECT_EQ(Render(mixer, 1)[0], expected) << "the first clip no longer sounds";
}

}  // namespace
}  // namespace audio
