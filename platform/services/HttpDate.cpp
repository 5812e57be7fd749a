// Reading HTTP dates field by field, strictly: every character of the text must belong to the form.
#include "platform/services/HttpDate.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <string>

namespace services {
namespace {
// Turns header text into epoch seconds, or into a wait in seconds. ParseHttpDate tries one parser
// per date form; each drives a Reader through the fields in order, checks once at the end for a
// mismatch or leftover text, and leaves range checks to EpochSeconds. RetryAfterSeconds takes
// plain digits first and falls back to the dates. A month's place in kMonths plus one is its
// number, so the order of that table matters.
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<std::string_view, 7> kLongDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                       "Friday", "Saturday", "Sunday"};

// Consumes text from the front of s as it goes; any mismatch makes it fail for good.
struct Reader {
  std::string_view s;
  bool ok = true;

  // A text shorter than lit gives a shorter substr, which compares unequal and fails without
  // reading past the end.
  void Literal(std::string_view lit) {
    if (ok && s.substr(0, lit.size()) == lit)
      s.remove_prefix(lit.size());
    else
      ok = false;
  }
  // Exactly width digits (a leading space stands for a zero when padded is set).
  int Number(size_t width, bool padded = false) {
    // The comma operator marks the failure and returns 0 in one statement; callers look at ok
    // later, not at the 0.
    if (!ok || s.size() < width) return ok = false, 0;
    int v = 0;
    for (size_t i = 0; i < width; ++i) {
      const char c = s[i];
      // Only the first place may be a space: " 6" reads as 6, while two spaces fail on the second.
      if (padded && i == 0 && c == ' ') continue;
      if (c < '0' || c > '9') return ok = false, 0;
      v = v * 10 + (c - '0');
    }
    s.remove_prefix(width);
    return v;
  }
  template <size_t N>
  int OneOf(const std::array<std::string_view, N>& names) {
    // After an earlier failure the loop body never runs, so ok stays false and the index is 0.
    for (size_t i = 0; ok && i < N; ++i)
      if (s.substr(0, names[i].size()) == names[i]) {
        s.remove_prefix(names[i].size());
        return static_cast<int>(i);
      }
    ok = false;
    return 0;
  }
  void Time(int& h, int& m, int& sec) {
    h = Number(2);
    Literal(":");
    m = Number(2);
    Literal(":");
    sec = Number(2);
  }
};

std::optional<int64_t> EpochSeconds(int year, int month, int day, int h, int m, int sec) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // ok() turns down days the month lacks, such as 31 Feb. Second 60 is let through for leap
  // seconds, so 23:59:60 equals the next midnight.
  if (!date.ok() || h > 23 || m > 59 || sec > 60) return std::nullopt;
  // 6 Nov 1994 is day 9075, so 08:49:37 gives 9075 * 86400 + 31777 = 784111777.
  return sys_days(date).time_since_epoch().count() * int64_t{86400} + h * 3600 + m * 60 + sec;
}

std::optional<int64_t> ImfFixdate(std::string_view text) {  // Sun, 06 Nov 1994 08:49:37 GMT
  Reader r{text};
  r.OneOf(kDays);
  r.Literal(", ");
  const int day = r.Number(2);
  r.Literal(" ");
  const int month = r.OneOf(kMonths) + 1;
  r.Literal(" ");
  const int year = r.Number(4);
  r.Literal(" ");
  int h, m, s;
  r.Time(h, m, s);
  r.Literal(" GMT");
  // Time assigns h, m and s even after a mismatch, and this check keeps such zeros from being
  // used.
  if (!r.ok || !r.s.empty()) return std::nullopt;
  return EpochSeconds(year, month, day, h, m, s);
}

std::optional<int64_t> Rfc850Date(std::string_view text) {  // Sunday, 06-Nov-94 08:49:37 GMT
  Reader r{text};
  r.OneOf(kLongDays);
  r.Literal(", ");
  const int day = r.Number(2);
  r.Literal("-");
  const int month = r.OneOf(kMonths) + 1;
  r.Literal("-");
  const int yy = r.Number(2);
  r.Literal(" ");
  int h, m, s;
  r.Time(h, m, s);
  r.Literal(" GMT");
  if (!r.ok || !r.s.empty()) return std::nullopt;
  // Two-digit years pivot at 70: 94 becomes 1994, 69 becomes 2069.
  return EpochSeconds(yy < 70 ? 2000 + yy : 1900 + yy, month, day, h, m, s);
}

std::optional<int64_t> AsctimeDate(std::string_view text) {  // Sun Nov  6 08:49:37 1994
  Reader r{text};
  r.OneOf(kDays);
  r.Literal(" ");
  const int month = r.OneOf(kMonths) + 1;
  r.Literal(" ");
  const int day = r.Number(2, true);
  r.Literal(" ");
  int h, m, s;
  r.Time(h, m, s);
  r.Literal(" ");
  const int year = r.Number(4);
  if (!r.ok || !r.s.empty()) return std::nullopt;
  return EpochSeconds(year, month, day, h, m, s);
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
}  // namespace

std::optional<int64_t> ParseHttpDate(std::string_view text) {
  text = Trimmed(text);
  // The order of the attempts does not affect the result: after the day name one form needs a
  // comma, one a longer name and one a space, so at most one can match.
  if (auto t = ImfFixdate(text)) return t;
  if (auto t = Rfc850Date(text)) return t;
  return AsctimeDate(text);
}

std::optional<int64_t> RetryAfterSeconds(std::string_view retryAfter, std::string_view date, int64_t nowSeconds) {
  retryAfter = Trimmed(retryAfter);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // all_of holds for an empty range, hence the separate test. Empty text and "-5" go on to the
  // date parsers and end as nullopt.
  if (!retryAfter.empty() && std::all_of(retryAfter.begin(), retryAfter.end(), isDigit)) {
    int64_t seconds = 0;
    const auto [end, ec] = std::from_chars(retryAfter.data(), retryAfter.data() + retryAfter.size(), seconds);
    // More digits than fit are still a delay: the longest one there is.
    return ec == std::errc::result_out_of_range ? INT64_MAX : seconds;
  }
  const auto until = ParseHttpDate(retryAfter);
  if (!until) return std::nullopt;
  const int64_t from = ParseHttpDate(date).value_or(nowSeconds);
  // A date 60 s after the Date header gives 60 whatever nowSeconds is; one already past gives 0.
  return std::max<int64_t>(0, *until - from);
}

}  // namespace services
