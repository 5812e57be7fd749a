// The replaceable date-time source.
#include "platform/engine/DateTimeClock.h"

namespace engine {
namespace {
std::function<DateTimeClock::TimePoint()>& Source() {
  static std::function<DateTimeClock::TimePoint()> source;
  return source;
}
double SecondsSinceEpoch(DateTimeClock::TimePoint t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}
}  // namespace

DateTimeClock::TimePoint DateTimeClock::Now() {
  return Source() ? Source()() : std::chrono::system_clock::now();
}

void DateTimeClock::SetSource(std::function<TimePoint()> source) { Source() = std::move(source); }

// Subtracting in doubles: the integer difference from MinValue would overflow.
double DateTimeClock::SecondsBetween(TimePoint from, TimePoint to) { return SecondsSinceEpoch(to) - SecondsSinceEpoch(from); }

}  // namespace engine
