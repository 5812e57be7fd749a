// The device's local date-time, for rules that count wall-clock time across pauses (ad pacing).
// Tests replace the source to move the clock.
#pragma once

#include <chrono>
#include <functional>

namespace engine {

class DateTimeClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // Now, from the device clock or the source a test set.
  static TimePoint Now();
  // Replaces the clock; an empty function restores the device clock.
  static void SetSource(std::function<TimePoint()> source);
  // The earliest date-time, the value of "never".
  static constexpr TimePoint MinValue() { return TimePoint::min(); }
  // Seconds from `from` to `to`, negative when `to` is earlier; exact enough for MinValue too.
  static double SecondsBetween(TimePoint from, TimePoint to);
};

}  // namespace engine
