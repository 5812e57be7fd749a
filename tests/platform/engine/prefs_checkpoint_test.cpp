// The store's journal over many commits: checkpoints run on a thread of their own, keep the
// journal near the length that asks for one, and leave every commit readable.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine.h"
#include "tests/platform/engine/prefs_fixture.h"
#include "tests/platform/engine/prefs_frame_keys.h"

namespace {
namespace fs = prefstest::fs;
using Checkpoints = prefstest::PrefsFolder;

constexpr int kCheckpointPages = 40;
constexpr int kFrames = 600;  // about 2,500 pages of journal without checkpoints
// A journal frame is a page and its header; the journal has a header of its own.
constexpr uintmax_t kPageFrameBytes = 4096 + 24, kJournalHeaderBytes = 32;
// One frame of the writer touches a handful of pages; the journal may pass the length that asks
// for a checkpoint by that much before the checkpoint is done.
constexpr int kPagesOfOneFrame = 16;

uintmax_t JournalBytes(const fs::path& file) {
  std::error_code ignored;
  const uintmax_t size = fs::file_size(file.string() + "-wal", ignored);
  return ignored ? 0 : size;
}

}  // namespace

TEST_F(Checkpoints, KeepTheJournalNearTheLengthThatAsksForOneAndLoseNoCommit) {
  uintmax_t longest = 0;
  {
    auto store = Open();
    ASSERT_TRUE(store->persistent());
    store->SetCheckpointPagesForTest(kCheckpointPages);
    for (int frame = 1; frame <= kFrames; ++frame) {
      prefstest::WriteFrame(*store, frame);
      ASSERT_TRUE(store->CommitFrame()) << "frame " << frame;
      store->WaitForCheckpointsForTest();
      longest = std::max(longest, JournalBytes(file));
    }
    // Still open: what a kill now would leave is the file and its journal as they are.
    prefstest::DiskView disk(file);
    EXPECT_EQ(disk.Query("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(disk.Value("frame"), std::to_string(kFrames));
  }
  EXPECT_LE(longest, kJournalHeaderBytes + (kCheckpointPages + kPagesOfOneFrame) * kPageFrameBytes)
      << "the journal grew past what one checkpoint leaves";
  auto reopened = Open();
  EXPECT_EQ(reopened->GetInt("frame"), kFrames);
  EXPECT_EQ(prefstest::FrameMismatch(*reopened, kFrames), "");
}

TEST_F(Checkpoints, AStoreClosedWhileTheCheckpointerWorksKeepsItsLastCommit) {
  for (int run = 1; run <= 20; ++run) {
    auto store = Open();
    store->SetCheckpointPagesForTest(1);  // every commit asks for a checkpoint
    for (int frame = run * 10 - 9; frame <= run * 10; ++frame) {
      prefstest::WriteFrame(*store, frame);
      ASSERT_TRUE(store->CommitFrame());
    }
  }
  auto reopened = Open();
  EXPECT_EQ(reopened->GetInt("frame"), 200);
  EXPECT_EQ(prefstest::FrameMismatch(*reopened, 200), "");
  EXPECT_EQ(prefstest::DiskView(file).Query("PRAGMA integrity_check"), "ok");
}

namespace {
// The most the journal may hold on disk with the store's own settings: well within a small disk,
// whatever the rate of commits. Without checkpoints that start it over, one small commit a frame
// adds a page a frame, and the journal grows without end.
constexpr uintmax_t kLongestJournal = 1'200'000;
constexpr int kSmallFrames = 6000;

struct CommitPattern {
  const char* name;
  size_t firstCommitBytes;  // one value this large is committed before the small frames (0: none)
};

void PrintTo(const CommitPattern& pattern, std::ostream* out) { *out << pattern.name; }

const CommitPattern kPatterns[] = {
    {"OneSmallCommitEveryFrame", 0},
    // One commit larger than the bound makes the journal that long; the next checkpoints cut it back.
    {"AfterOneLargeCommit", 3'000'000},
};

class JournalLength : public prefstest::PrefsFolder, public ::testing::WithParamInterface<CommitPattern> {};
}  // namespace

// Frames as fast as the store takes them, as a game that commits every frame at 60 Hz presents them
// to the checkpointer on a slow disk: no pause between commits for a checkpoint to fit in.
TEST_P(JournalLength, StaysWithinItsBoundWhateverTheRateOfCommits) {
  auto store = Open();
  ASSERT_TRUE(store->persistent());
  if (GetParam().firstCommitBytes > 0) {
    store->SetString("large", std::string(GetParam().firstCommitBytes, 'l'));
    ASSERT_TRUE(store->CommitFrame());
    store->DeleteKey("large");
    ASSERT_TRUE(store->CommitFrame());
  }
  uintmax_t longest = 0;
  for (int frame = 1; frame <= kSmallFrames; ++frame) {
    store->SetFloat("Money0", frame * 7.5);
    store->SetInt("frame", frame);
    ASSERT_TRUE(store->CommitFrame()) << "frame " << frame;
    if (frame > 2) longest = std::max(longest, JournalBytes(file));  // past the large commit's checkpoint
  }
  EXPECT_LE(longest, kLongestJournal);
  EXPECT_LE(JournalBytes(file), kLongestJournal);
  store.reset();
  auto reopened = Open();
  EXPECT_EQ(reopened->GetInt("frame"), kSmallFrames);
  EXPECT_EQ(reopened->GetFloat("Money0"), kSmallFrames * 7.5);
  EXPECT_FALSE(reopened->HasKey("large"));
}

INSTANTIATE_TEST_SUITE_P(Patterns, JournalLength, ::testing::ValuesIn(kPatterns),
                         [](const auto& info) { return std::string(info.param.name); });
