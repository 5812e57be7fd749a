// The group tracker: one publication per loaded group, one frame after the load, and one live
// tracker however often the boot scene is built.
#include "tests/framework/remoteconfig/remote_config_fixture.h"

using namespace remoteconfigtest;
using Velmora::GameOps::RemoteConfig;
using Velmora::GameOps::RemoteConfigTracker;

namespace {
using TrackerTest = RemoteConfigFixture;
}

TEST_F(TrackerTest, ALoadedGroupIsPublishedOneFrameLaterUnderItsNameWithItsValues) {
  MakeTracker();
  // Values are keyed by group name, underscore and field name, so this one changes count alone and
  // the JSON below shows the other fields at their authored values.
  service->Set("Level_count", "7");
  TestGroup g = Group("Level");
  RemoteConfig::Load(g);
  g.label = "changed after the load";  // the routine serialises the group when it publishes
  // Nothing has been stepped yet, so this shows that Load itself does not publish.
  EXPECT_TRUE(published.empty());
  Frames(1);
  // An ASSERT, because the lines after it index the list.
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].first, "group_loaded.Level");
  EXPECT_EQ(
      published[0].second,
      R"({"count":7,"speed":1.5,"on":true,"label":"changed after the load","order":[1,2],"at":{"x":0.0,"y":0.0,"z":0.0}})");
  // Further frames would expose a group that is published again on each one.
  Frames(3);
  EXPECT_EQ(published.size(), 1u);
}

TEST_F(TrackerTest, GroupsArePublishedOnceEachInTheOrderTheyLoaded) {
  MakeTracker();
  // The third group is a separate object that shares the first one's name, so the count of two
  // shows that repeats are told apart by name and not by object.
  TestGroup a = Group("Economy1"), b = Group("Economy2"), again = Group("Economy1");
  RemoteConfig::Load(a);
  RemoteConfig::Load(b);
  RemoteConfig::Load(again);
  // One frame more than a publication needs, so that a late duplicate would be counted as well.
  Frames(2);
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published[0].first, "group_loaded.Economy1");
  EXPECT_EQ(published[1].first, "group_loaded.Economy2");
}

TEST_F(TrackerTest, ASecondTrackerDestroysItselfAndTheFirstKeepsPublishing) {
  auto& first = MakeTracker("First");
  // The Ref tests false once its object is destroyed, which a plain reference could not tell.
  engine::Ref<engine::GameObject> second(MakeTracker("Second").gameObject());
  Frames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(RemoteConfigTracker::_instance(), &first);
  TestGroup g = Group("Level");
  RemoteConfig::Load(g);
  Frames(1);
  // One and not two: the second tracker leaves no extra publication behind.
  EXPECT_EQ(published.size(), 1u);
}

TEST_F(TrackerTest, TheTrackerSurvivesSceneChangesAndABootSceneBuiltAgain) {
  // Each load of scene 0 runs this builder, so returning to it makes a second tracker while the
  // first is still alive.
  world.scenes().Register(0, "Boot", [this] { MakeTracker(); });
  world.scenes().Register(1, "Game", [] {});
  world.scenes().LoadSceneNow(0);
  RemoteConfigTracker* first = RemoteConfigTracker::_instance();
  world.scenes().LoadSceneNow(1);
  world.scenes().LoadSceneNow(0);
  // Gives the duplicate a frame to go before trackers are counted.
  Frames(1);
  EXPECT_EQ(RemoteConfigTracker::_instance(), first);
  EXPECT_EQ(world.FindObjectsOfType<RemoteConfigTracker>().size(), 1u);
  TestGroup g = Group("Level");
  RemoteConfig::Load(g);
  Frames(1);
  EXPECT_EQ(published.size(), 1u);
}

TEST_F(TrackerTest, WithoutATrackerGroupsStillLoadAndNothingIsPublished) {
  service->Set("Level_count", "7");
  TestGroup g = Group("Level");
  RemoteConfig::Load(g);
  Frames(2);
  EXPECT_EQ(g.count, 7);
  EXPECT_TRUE(published.empty());
}

TEST_F(TrackerTest, ATrackerWithoutItsEventSaysSoOnceAndPublishesNothing) {
  // Cleared before the load, since the event is needed only when the group is published.
  MakeTracker().variableGroupLoaded = nullptr;
  TestGroup g = Group("Level");
  RemoteConfig::Load(g);
  Frames(2);
  EXPECT_TRUE(published.empty());
  EXPECT_EQ(log.Count("The group tracker has no loaded-group event; Level was not published"), 1u);
}

TEST_F(TrackerTest, ADestroyedTrackerLeavesNoInstanceBehind) {
  auto& tracker = MakeTracker();
  engine::Destroy(tracker.gameObject());
  Frames(1);
  EXPECT_EQ(RemoteConfigTracker::_instance(), nullptr);
  // Loading after the destruction shows that Load copes with a tracker that has gone, as it does
  // with none.
  TestGroup g = Group("Level");
  RemoteConfig::Load(g);
  Frames(2);
  EXPECT_TRUE(published.empty());
}
