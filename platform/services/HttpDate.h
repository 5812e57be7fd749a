// HTTP dates and the Retry-After header as a server sends them: the three date forms HTTP allows,
// and a delay given as seconds or as a date.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace services {

// Seconds since the epoch of an HTTP date: "Sun, 06 Nov 1994 08:49:37 GMT", or the obsolete
// "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994"; nullopt for anything else.
std::optional<int64_t> ParseHttpDate(std::string_view text);

// The delay a Retry-After value asks for, in seconds, never negative: a number of seconds, or a
// date measured from the answer's Date header when that can be read (so a wrong device clock does
// not matter), else from nowSeconds. nullopt when the value is neither.
std::optional<int64_t> RetryAfterSeconds(std::string_view retryAfter, std::string_view date, int64_t nowSeconds);

}  // namespace services
