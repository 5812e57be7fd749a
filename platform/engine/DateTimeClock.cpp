// The replaceable date-time source.
#include "platform/engine/DateTimeClock.h"

#include "platform/engine/WorldOwned.h"

namespace engine {
namespace {
// The running world's: a run on the fixed clock moves its own date-time.
struct Replaced {
  std::function<DateTimeClock::TimePoint()> source;
};
std::function<DateTimeClock::TimePoint()>& Source() { return OfWorld<Replaced>().source; }
double SecondsSinceEpoch(DateTimeClock::TimePoint t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}
}  // namespace

DateTimeClock::TimePoint DateTimeClock::Now() { return Source() ? Source()() : std::chrono::system_clock::now(); }

void DateTimeClock::SetSource(std::function<TimePoint()> source) { Source() = std::move(source); }

// Subtracting in doubles: the integer difference from MinValue would overflow.
double DateTimeClock::SecondsBetween(TimePoint from, TimePoint to) {
  return SecondsSinceEpoch(to) - SecondsSinceEpoch(from);
}

}  // namespace engine
