// The notice that progress is not being saved: it follows the world's preference store, waits out
// a commit that fails only for a moment, and goes as soon as saving works again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/SqlitePreferenceStore.h"
#include "platform/services/AdOverlay.h"
#include "platform/services/SaveNotice.h"
#include "tests/support/FrameSteps.h"

using services::SaveNotice;

namespace {

// A store whose saving the test switches on and off.
class SwitchedStore : public engine::CachedPreferenceStore {
 public:
  bool unavailable = false;
  bool savingUnavailable() const override { return unavailable; }
};

struct Stretch {
  double seconds;    // of frames at 1/60 s
  bool unavailable;  // saving during them
  bool shownAtEnd;
};

struct Timeline {
  const char* name;
  std::vector<Stretch> stretches;
};

void PrintTo(const Timeline& timeline, std::ostream* out) { *out << timeline.name; }

const Timeline kTimelines[] = {
    {"SavingWorks", {{10, false, false}}},
    {"UnavailableFromTheStartShowsAfterTheWait", {{1.9, true, false}, {0.2, true, true}, {30, true, true}}},
    {"AFailureShorterThanTheWaitIsNeverShown", {{5, false, false}, {1.5, true, false}, {5, false, false}}},
    {"SavingThatWorksAgainHidesItTheNextFrame", {{3, true, true}, {1.0 / 60, false, false}}},
    {"ASecondOutageWaitsAgain", {{3, true, true}, {1, false, false}, {1.5, true, false}, {1, true, true}}},
};

void Play(engine::World& world, double seconds) { testing_support::StepSeconds(world, seconds); }

class SaveNoticeTimeline : public ::testing::TestWithParam<Timeline> {};

}  // namespace

TEST_P(SaveNoticeTimeline, ShowsOnlyWhileSavingHasBeenUnavailableForAWhile) {
  engine::World world;
  auto owned = std::make_unique<SwitchedStore>();
  SwitchedStore& store = *owned;
  world.SetPrefs(std::move(owned));
  SaveNotice& notice = SaveNotice::Create(world);
  double at = 0;
  for (const Stretch& s : GetParam().stretches) {
    store.unavailable = s.unavailable;
    Play(world, s.seconds);
    at += s.seconds;
    EXPECT_EQ(notice.shown(), s.shownAtEnd) << "after " << at << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Timelines, SaveNoticeTimeline, ::testing::ValuesIn(kTimelines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveNotice, SaysProgressIsNotBeingSavedUnderTheAdOverlay) {
  engine::World world;
  world.SetPrefs(std::make_unique<SwitchedStore>());
  SaveNotice& notice = SaveNotice::Create(world);
  std::vector<engine::Text*> texts;
  notice.line()->GetComponentsInChildren(texts, true);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text, "Progress is not being saved");
  std::vector<engine::Button*> buttons;
  notice.line()->GetComponentsInChildren(buttons, true);
  EXPECT_TRUE(buttons.empty()) << "taps go through to the game";
  EXPECT_LT(notice.gameObject().GetComponent<engine::Canvas>()->sortingOrder, services::AdOverlay::kSortingOrder)
      << "an open ad covers it like the rest of the game";
}

// The real store on a disk that fills up: the notice comes while the commits keep failing and
// goes with the first commit that works.
TEST(SaveNotice, FollowsAFullDisk) {
  const auto folder = std::filesystem::temp_directory_path() / ("save-notice-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  {
    engine::World world;
    auto owned = engine::SqlitePreferenceStore::Open((folder / "prefs.db").string());
    engine::SqlitePreferenceStore& store = *owned;
    world.SetPrefs(std::move(owned));
    SaveNotice& notice = SaveNotice::Create(world);
    Play(world, 3);
    EXPECT_FALSE(notice.shown());

    ASSERT_TRUE(store.ExecuteForTest("PRAGMA max_page_count = 1"));  // no page more than it has now
    store.SetString("big", std::string(200000, 'b'));
    Play(world, 3);
    EXPECT_TRUE(notice.shown());

    ASSERT_TRUE(store.ExecuteForTest("PRAGMA max_page_count = 1000000"));
    Play(world, 2.0 / 60);
    EXPECT_FALSE(notice.shown());
  }
  std::filesystem::remove_all(folder);
}
