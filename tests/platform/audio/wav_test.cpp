// Sound files: which clips the game reads and how it refuses the rest, and the long file a run
// writes, with the cue points that say which sound started where.
#include <gtest/gtest.h>

#include "platform/audio/SoundBank.h"
#include "platform/audio/WavFormat.h"
#include "platform/engine/Log.h"
#include "tests/platform/audio/WavFiles.h"

namespace audio {
namespace {
using namespace audiotest;

// The reader, the writer and the sound bank are tested here against real files in a temporary
// folder. Inputs are assembled byte by byte with the WavFiles helpers rather than with WavWriter,
// and the writer's cue points are read back by CuesOf, so a mistake shared by the game's own
// reader and writer would not hide itself. A refusal is checked by its text as well as by the
// missing result, since that text ends up in the log.
TEST(WavFiles, ReadsTheGamesFormAndRefusesEveryOtherWithTheReason) {
  TempDir dir;
  const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768};
  struct Row {
    const char* what;
    std::string bytes;
    const char* reason;  // empty: read
  };
  // The whole file is 54 bytes: 12 of RIFF header, 24 of format chunk, 8 of data header and 10 of
  // samples. Cutting at 50 leaves the data chunk announcing 10 bytes and holding 6.
  const std::string cut = Wav(samples).substr(0, 50);
  // The 3-byte body is followed by a pad byte that its size does not count; a reader that forgets
  // it looks for the data chunk one byte too early.
  std::string odd = FormatChunk({}) + Chunk("LIST", "abc") + DataChunk(samples);  // a padded chunk on the way
  const Row rows[] = {
      {"the game's form", Wav(samples), ""},
      {"an odd-sized chunk before the samples", Riff(odd), ""},
      {"not RIFF", "hello, this is text and no sound", "it is not a WAV file"},
      {"stereo", Wav(samples, {.channels = 2}), "it is not 16-bit mono PCM at 22050 Hz (format 1, 2 channels"},
      {"8-bit", Wav(samples, {.bits = 8}), "8 bits"},
      {"another rate", Wav(samples, {.rate = 44100}), "44100 Hz"},
      {"compressed", Wav(samples, {.format = 3}), "format 3"},
      {"cut short", cut, "its data chunk is cut short"},
      {"no samples", Riff(FormatChunk({})), "it holds no samples"},
      {"samples before their format", Riff(DataChunk(samples) + FormatChunk({})),
       "its samples come before their format"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each row overwrites the same file, and opening it for output empties it first, so a shorter
    // row keeps no tail of a longer one.
    WriteFile(dir.path / "s.wav", r.bytes);
    std::string why;
    const auto read = ReadWav((dir.path / "s.wav").string(), &why);
    if (std::string(r.reason).empty()) {
      ASSERT_TRUE(read.has_value()) << why;
      EXPECT_EQ(*read, samples);
    } else {
      EXPECT_FALSE(read.has_value());
      // Reasons are matched as fragments, since a refused form lists all its figures and a row
      // names just the one it changed.
      EXPECT_NE(why.find(r.reason), std::string::npos) << why;
    }
  }
  std::string why;
  EXPECT_FALSE(ReadWav((dir.path / "absent.wav").string(), &why));
  EXPECT_EQ(why, "it cannot be opened");
}

TEST(WavFiles, AWrittenFileReadsBackWithACuePointAtEachMarkedFrameWithinIt) {
  TempDir dir;
  const std::string path = (dir.path / "run.wav").string();
  std::string why;
  auto file = WavWriter::Create(path, &why);
  ASSERT_TRUE(file) << why;
  const std::vector<int16_t> first = {1, 2, 3}, second = {-4, 5};
  file->Append(first);
  file->Cue(0, "tap");
  // Frame 3 is not appended yet: a cue point may come before its samples, and whether it lies
  // within the file is settled by the final length.
  file->Cue(3, "coin");  // an odd-sized label, padded
  file->Append(second);
  file->Cue(4, "boost-start");
  file->Cue(5, "box");  // past the last frame: never played
  EXPECT_EQ(file->frames(), 5);
  ASSERT_TRUE(file->Close(&why)) << why;
  EXPECT_TRUE(file->Close(&why)) << "a second close answers as the first";
  EXPECT_EQ(ReadWav(path, &why), (std::vector<int16_t>{1, 2, 3, -4, 5}));
  EXPECT_EQ(CuesOf(ReadFile(path)),
            (std::vector<std::pair<uint32_t, std::string>>{{0, "tap"}, {3, "coin"}, {4, "boost-start"}}));
  const std::string bytes = ReadFile(path);
  // The RIFF size leaves out its own 8 bytes, the id and the size field.
  EXPECT_EQ(Get32(bytes, 4), bytes.size() - 8) << "the RIFF size covers the cue chunks";
}

TEST(WavFiles, AFileThatCannotBeWrittenSaysSo) {
  TempDir dir;
  std::string why;
  // The parent folder does not exist, and Create is expected to fail rather than make it.
  EXPECT_FALSE(WavWriter::Create((dir.path / "missing" / "run.wav").string(), &why));
  EXPECT_EQ(why, "it cannot be written");
}

TEST(SoundBank, ReadsEveryWavOfItsFolderByNameAndNamesEachFileItCannotPlay) {
  TempDir dir;
  WriteFile(dir.path / "tap.wav", Wav({1, 2}));
  WriteFile(dir.path / "boost-start.wav", Wav({3}));
  WriteFile(dir.path / "loud.wav", Wav({4}, {.channels = 2}));
  WriteFile(dir.path / "notes.txt", "not a sound");
  engine::Log::Capture log;
  const SoundBank bank = SoundBank::Load(dir.path);
  EXPECT_EQ(bank.size(), 2u);
  ASSERT_TRUE(bank.Find("tap"));
  EXPECT_EQ(bank.Find("tap")->samples, (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(bank.Find("boost-start")->name, "boost-start");
  EXPECT_FALSE(bank.Find("loud"));
  // One line in all: the stereo file is reported, while the text file is passed over in silence.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("Sound file " + (dir.path / "loud.wav").string() +
                                " cannot be played: it is not 16-bit mono"),
            std::string::npos)
      << log.lines()[0];
  EXPECT_EQ(log.LevelOf("loud.wav"), engine::LogLevel::Warn);

  log.Clear();
  // A missing folder gives an empty bank and a log line, not an exception.
  EXPECT_EQ(SoundBank::Load(dir.path / "absent").size(), 0u);
  EXPECT_EQ(log.Count("the game plays no sound"), 1u);
}

}  // namespace
}  // namespace audio
