// HTTP dates in the three forms a server may send, and the delay a Retry-After asks for.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/services/HttpDate.h"

using services::ParseHttpDate;
using services::RetryAfterSeconds;

namespace {
constexpr int64_t kSunday1994 = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
constexpr int64_t kNow = 1700000000;        // Tue, 14 Nov 2023 22:13:20 GMT
}  // namespace

TEST(HttpDate, EachOfTheThreeFormsIsReadAndAnythingElseIsRefused) {
  // The third form pads a one-digit day with a blank, while the first demands two digits. The
  // two-digit years 94 and 70 mean 1994 and 1970, the latter giving exactly 0, which must stay
  // distinct from no value. Dates that do not exist, such as 31 February or hour 24, are refused
  // and not carried over into the next day.
  const struct {
    const char* text;
    std::optional<int64_t> seconds;
  } rows[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", kSunday1994},
      {"Sunday, 06-Nov-94 08:49:37 GMT", kSunday1994},
      {"Sun Nov  6 08:49:37 1994", kSunday1994},
      {"  Sun, 06 Nov 1994 08:49:37 GMT ", kSunday1994},
      {"Tue, 14 Nov 2023 22:13:20 GMT", kNow},
      {"Thursday, 01-Jan-70 00:00:00 GMT", 0},
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
      {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 GMT and more", std::nullopt},
      {"Wed, 31 Feb 2024 00:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Noe 1994 08:49:37 GMT", std::nullopt},
      {"1994-11-06T08:49:37Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(ParseHttpDate(row.text), row.seconds) << '"' << row.text << '"';
}

TEST(HttpDate, RetryAfterIsSecondsOrADateFromTheAnswersDateAndNeverNegative) {
  // A date is measured from the answer's own date when that can be read, 12:00 minus 10:00 being
  // 7200 seconds, so a wrong client clock does no harm. Otherwise kNow serves: 23:13:20 minus
  // 22:13:20 is 3600. Dates already past give 0, and a number too large for 64 bits stops at the
  // maximum instead of wrapping. A negative or fractional number is refused, not clamped.
  const struct {
    const char* retryAfter;
    const char* date;  // the answer's Date header
    std::optional<int64_t> seconds;
  } rows[] = {
      {"120", "", 120},
      {" 120 ", "", 120},
      {"0", "", 0},
      {"99999999999999999999999", "", INT64_MAX},
      {"Tue, 14 Nov 2023 23:13:20 GMT", "", 3600},  // from the client's clock
      {"Tue, 14 Nov 2023 12:00:00 GMT", "Tue, 14 Nov 2023 10:00:00 GMT", 7200},
      {"Tue, 14 Nov 2023 12:00:00 GMT", "not a date", 0},  // from the clock: long past
      {"Sun, 06 Nov 1994 08:49:37 GMT", "", 0},
      {"-5", "", std::nullopt},
      {"1.5", "", std::nullopt},
      {"soon", "", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(RetryAfterSeconds(row.retryAfter, row.date, kNow), row.seconds) << '"' << row.retryAfter << '"';
}
