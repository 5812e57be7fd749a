// Posting to the main thread through a handle that may outlive its world (fetch threads).
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine.h"

using namespace engine;

TEST(MainThreadPoster, WorkPostedFromAnotherThreadRunsAtTheStartOfTheNextFrame) {
  World world;
  int ran = 0;
  const auto poster = world.mainThread().poster();
  std::thread([&] { EXPECT_TRUE(poster.Post([&] { ++ran; })); }).join();
  EXPECT_EQ(ran, 0);
  world.Step(1.0 / 60);
  EXPECT_EQ(ran, 1);
}

TEST(MainThreadPoster, PostsAfterTheWorldHasGoneAreDroppedAndFreed) {
  auto token = std::make_shared<int>(0);
  MainThread::Poster poster;
  {
    World world;
    poster = world.mainThread().poster();
    poster.Post([token] {});  // queued, never run: the world goes first
  }
  EXPECT_FALSE(poster.Post([token] { FAIL() << "ran after its world had gone"; }));
  EXPECT_EQ(token.use_count(), 1);
}

TEST(MainThreadPoster, AnEmptyPosterPostsNothing) {
  EXPECT_FALSE(MainThread::Poster().Post([] {}));
}
