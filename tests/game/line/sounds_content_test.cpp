// The sounds the game raises exist in the content, in the form the mixer plays, short and quiet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "game/line/GameSounds.h"
#include "platform/audio/SoundBank.h"
#include "platform/engine/Log.h"

namespace {

TEST(GameSounds, EverySoundTheGameRaisesHasAFileThatPlaysShortAndQuiet) {
  engine::Log::Capture log;
  const audio::SoundBank bank = audio::SoundBank::Load(audio::SoundBank::ContentFolder());
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  for (const char* name : sounds::kAll) {
    SCOPED_TRACE(name);
    const audio::SoundClip* clip = bank.Find(name);
    ASSERT_TRUE(clip) << "no content/sounds/" << name << ".wav";
    int peak = 0;
    for (int16_t s : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    const bool music = std::string(name) == sounds::kMusic;
    // Half of full scale leaves room for several at once; the music stays well under the sounds.
    EXPECT_LT(peak, music ? 32768 / 10 : 32768 / 2);
    if (!music) {
      EXPECT_LT(clip->samples.size(), static_cast<size_t>(audio::kSampleRate)) << "a sound lasts under a second";
      EXPECT_EQ(clip->samples.back(), 0) << "it ends on silence, with no click";
    }
  }
}

}  // namespace
