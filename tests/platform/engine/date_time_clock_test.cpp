// The replaceable date-time clock and its safe difference from "never".
#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine/DateTimeClock.h"

using engine::DateTimeClock;

TEST(DateTimeClockTest, ATestSourceMovesTheClockAndAnEmptySourceRestoresTheDevice) {
  // A thousand hours after the epoch is decades away from the device's time, so the equality below
  // cannot hold by chance.
  const auto fixed = DateTimeClock::TimePoint{} + std::chrono::hours(1000);
  DateTimeClock::SetSource([fixed] { return fixed; });
  EXPECT_EQ(DateTimeClock::Now(), fixed);
  // Clearing the source also keeps the fixed time from leaking into later tests.
  DateTimeClock::SetSource({});
  const auto device = std::chrono::system_clock::now();
  EXPECT_LT(std::abs(DateTimeClock::SecondsBetween(device, DateTimeClock::Now())), 5.0);
}

// A 64-bit count of nanoseconds spans only about 292 years either way, so a plain subtraction from
// a very distant date can wrap and turn negative.
TEST(DateTimeClockTest, SecondsFromTheMinimumDateTimeAreHugeAndPositive) {
  const double s = DateTimeClock::SecondsBetween(DateTimeClock::MinValue(), std::chrono::system_clock::now());
  EXPECT_GT(s, 1e9);
  const auto t = std::chrono::system_clock::now();
  EXPECT_NEAR(DateTimeClock::SecondsBetween(t, t + std::chrono::milliseconds(27500)), 27.5, 1e-6);
  // The sign follows the argument order: a second time three seconds earlier gives -3.
  EXPECT_NEAR(DateTimeClock::SecondsBetween(t + std::chrono::seconds(3), t), -3, 1e-6);
}
