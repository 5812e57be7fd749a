// The vibration bridge over the desktop's Android bridge stand-in: the vibrator service is looked
// up once, then vibrate(ms) and cancel() go to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/guidance/Vibrator.h"
#include "platform/engine/Log.h"

namespace {

TEST(Vibrator, LooksUpTheVibratorServiceOnceAndSendsEachCallToIt) {
  const engine::World world;  // the handles it looks up are the world's
  engine::Log::Capture first;
  Vibrator::Vibrate(45);
  const std::string lookup =
      "Android bridge: ai.velmora.engine.PlayerActivity.currentActivity.getSystemService(\"vibrator\")";
  EXPECT_LE(std::count(first.lines().begin(), first.lines().end(), lookup), 1);
  ASSERT_FALSE(first.lines().empty());
  EXPECT_EQ(
      first.lines().back(),
      "Android bridge: ai.velmora.engine.PlayerActivity.currentActivity.getSystemService(\"vibrator\").vibrate(45)");

  engine::Log::Capture later;
  Vibrator::Vibrate(9000000000);
  Vibrator::Cancel();
  EXPECT_EQ(later.lines(), (std::vector<std::string>{
                               "Android bridge: ai.velmora.engine.PlayerActivity.currentActivity"
                               ".getSystemService(\"vibrator\").vibrate(9000000000)",
                               "Android bridge: ai.velmora.engine.PlayerActivity.currentActivity"
                               ".getSystemService(\"vibrator\").cancel()",
                           }));
}

// The calls above still reach the bridge here, so sending does not depend on this answer.
TEST(Vibrator, IsNotAndroidOnTheDesktop) { EXPECT_FALSE(Vibrator::IsAndroid()); }

}  // namespace
