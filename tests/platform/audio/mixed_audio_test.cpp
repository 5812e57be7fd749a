// The run's sound service: a headless run's file on the run's clock, the player's and the run's
// mute, names without sounds, and sounds raised while nobody can hear them.
#include <gtest/gtest.h>

#include "platform/audio/MixedAudio.h"
#include "platform/audio/WavFileOutput.h"
#include "platform/audio/WavFormat.h"
#include "platform/engine/Log.h"
#include "tests/platform/audio/WavFiles.h"

namespace audio {
namespace {
using namespace audiotest;
using Cues = std::vector<std::pair<uint32_t, std::string>>;

// Every test here gives this small bank and an output to a MixedAudio and checks what comes out.
// FileRun pairs the service with a real WAV output and a clock that moves only when a test assigns
// now, so expected frames follow from plain arithmetic: raise sounds, move the clock, Finish, then
// read samples and cue points back. Unheard takes the file's place where only voices and starts
// are counted. The clips are short and hold distinct values, so a sample tells which clip it came
// from.
SoundBank Bank() {
  SoundBank bank;
  bank.Add({"tap", {100, 200, 300}});
  bank.Add({"coin", {-7, -8}});
  bank.Add({"music", {1}});
  return bank;
}

// A run's file: the service writing path on a clock the test sets.
struct FileRun {
  // Members are destroyed in reverse order: audio and its output go first, while now and path
  // still exist, and the folder is removed last.
  TempDir dir;
  std::string path = (dir.path / "run.wav").string();
  double now = 0;
  std::unique_ptr<MixedAudio> audio;

  explicit FileRun(bool silenced = false) {
    std::string why;
    // The clock captures this, so a FileRun has to stay at the address where it was built.
    auto out = WavFileOutput::Create(
        path, [this] { return now; }, &why);
    EXPECT_TRUE(out) << why;
    audio = std::make_unique<MixedAudio>(Bank(), std::move(out), silenced);
  }
  std::vector<int16_t> Finish() {
    std::string why;
    EXPECT_TRUE(audio->Finish(&why)) << why;
    // An unreadable file gives an empty vector, which then fails the caller's comparison.
    return ReadWav(path, &why).value_or(std::vector<int16_t>{});
  }
};

TEST(MixedAudio, ARunsFileIsAsLongAsItsClockRanWithEachSoundAtTheFrameItWasRaised) {
  FileRun run;
  run.now = 0.5;
  run.audio->Play("tap");
  run.now = 1.0;
  run.audio->Play("coin", 0.25f);
  run.audio->Update();
  run.now = 2.0;
  const std::vector<int16_t> samples = run.Finish();
  ASSERT_EQ(samples.size(), 2u * kSampleRate);
  // At 22050 frames a second the tap belongs at 11025 and the coin at 22050 + 5513 = 27563. No
  // Update runs between setting now to 0.5 and raising the tap, yet its frame must follow the new
  // time.
  const size_t tap = kSampleRate / 2, coin = kSampleRate + 5513;  // 0.25 s is 5512.5 frames, rounded
  EXPECT_EQ(std::vector<int16_t>(samples.begin() + tap, samples.begin() + tap + 3),
            (std::vector<int16_t>{100, 200, 300}));
  EXPECT_EQ(std::vector<int16_t>(samples.begin() + coin, samples.begin() + coin + 2), (std::vector<int16_t>{-7, -8}));
  int nonZero = 0;
  for (int16_t s : samples) nonZero += s != 0;
  EXPECT_EQ(nonZero, 5) << "silence everywhere else";
  EXPECT_EQ(CuesOf(ReadFile(run.path)),
            (Cues{{static_cast<uint32_t>(tap), "tap"}, {static_cast<uint32_t>(coin), "coin"}}));
  run.audio->Play("tap");
  EXPECT_EQ(run.audio->mixer().voices(), 0u) << "nothing plays after the end";
}

TEST(MixedAudio, TheMusicLoopsUnderTheSoundsAndThePlayersMuteSilencesBoth) {
  FileRun run;
  run.audio->SetMusic("music");
  run.now = 1.0;
  run.audio->SetMuted(true);
  run.audio->Play("tap");
  run.now = 2.0;
  run.audio->SetMuted(false);
  run.audio->Play("tap");
  run.now = 3.0;
  const std::vector<int16_t> s = run.Finish();
  ASSERT_EQ(s.size(), 3u * kSampleRate);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[kSampleRate - 1], 1);
  EXPECT_EQ(s[kSampleRate], 0) << "muted";
  EXPECT_EQ(s[2 * kSampleRate - 1], 0);
  EXPECT_EQ(s[2 * kSampleRate], 101) << "the music and the tap raised after the mute";
  // The tap raised at 1.0 under the mute leaves no cue point, and the music has a single one
  // although it loops and comes back after the mute.
  EXPECT_EQ(CuesOf(ReadFile(run.path)), (Cues{{0, "music"}, {2 * kSampleRate, "tap"}}));
}

TEST(MixedAudio, ASilencedRunWritesSilenceAsLongAsTheRunWhateverThePlayerSays) {
  FileRun run(true);
  run.audio->SetMusic("music");
  // The player's unmute must not lift the silence given to the constructor.
  run.audio->SetMuted(false);
  run.audio->Play("tap");
  run.now = 1.5;
  const std::vector<int16_t> s = run.Finish();
  EXPECT_EQ(s, std::vector<int16_t>(kSampleRate * 3 / 2, 0));
  EXPECT_TRUE(CuesOf(ReadFile(run.path)).empty());
}

// An output that nobody hears until told, counting what it is given.
struct Unheard : AudioOutput {
  // Both pointers lead to locals of the test, which are declared before the MixedAudio and so
  // outlive it.
  bool* listening;
  int* started;
  Unheard(bool* l, int* s) : listening(l), started(s) {}
  void Feed(Mixer&) override {}
  bool Listening() const override { return *listening; }
  void Started(const std::string&, int64_t) override { ++*started; }
};

TEST(MixedAudio, SoundsRaisedBeforeAnybodyCanHearThemAreDroppedNotSavedForLater) {
  bool listening = false;
  int started = 0;
  MixedAudio audio(Bank(), std::make_unique<Unheard>(&listening, &started));
  audio.Play("tap");
  audio.Play("coin");
  EXPECT_EQ(audio.mixer().voices(), 0u);
  listening = true;
  audio.Play("tap");
  EXPECT_EQ(audio.mixer().voices(), 1u);
  EXPECT_EQ(started, 1);
}

TEST(MixedAudio, ANameWithoutASoundIsLoggedOnceAndPlaysNothing) {
  // Listening is on, so nothing is dropped for want of a listener: only the missing names can keep
  // started at 0.
  bool listening = true;
  int started = 0;
  MixedAudio audio(Bank(), std::make_unique<Unheard>(&listening, &started));
  engine::Log::Capture log;
  audio.Play("fanfare");
  audio.Play("fanfare");
  audio.SetMusic("anthem");
  EXPECT_EQ(log.Count("Sound fanfare has no file in the sound folder; it is not played"), 1u);
  EXPECT_EQ(log.Count("Sound anthem has no file"), 1u);
  EXPECT_EQ(log.LevelOf("fanfare"), engine::LogLevel::Warn);
  EXPECT_EQ(started, 0);
}

}  // namespace
}  // namespace audio
