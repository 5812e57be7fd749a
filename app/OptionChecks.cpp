// Option checks: numbers are read strictly (the whole text, finite), files are tried the way
// the run will use them, and every refusal names the value it refused.
#include "app/OptionChecks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace option_check {
namespace {
std::string Quoted(const std::string& value) { return "\"" + value + "\""; }

// "%g" without a trailing ".000000" for bounds such as 864000.
std::string Number(double value) {
  // Fifteen significant digits print a whole bound without a fraction, so 864000 gives "864000".
  // The longest text "%.15g" can make, with sign, point and exponent, is well under 32 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

// For an unsigned type from_chars takes digits only: no leading space, no "+" and no "-". It stops
// at the first other character and still reports success, so the end pointer has to be compared as
// well: "12a" reads 12, stops at the "a" and gives nullopt. A number too large for uintmax_t comes
// back as an error, not as a wrapped value.
std::optional<uintmax_t> ParseWhole(std::string_view text) {
  uintmax_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return text;
}

// Opens without truncating: an existing file keeps its contents until the run writes it.
std::string TryWrite(const std::string& path) {
  // O_EXCL makes this open succeed only if it creates the file itself. That is what permits the
  // unlink below: without the flag an existing file would open here too, and the check would
  // delete it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return {};
  }
  // Only an existing path gets the second try; any other error goes straight to the message.
  // O_NONBLOCK keeps the check from hanging on a named pipe that has no reader: the open then
  // fails at once.
  if (errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Quoted(path) + " cannot be written: " + std::strerror(errno);
  ::close(fd);
  return {};
}

std::string TryRead(const std::string& path) {
  // Opening a folder read-only succeeds, so a good descriptor does not yet mean a file. The type
  // is asked of the open descriptor, which ties the answer to what was really opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Quoted(path) + " cannot be read: " + std::strerror(errno);
  struct stat st {};
  const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  return folder ? Quoted(path) + " is a folder, not a file" : std::string();
}
}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
#ifdef __EMSCRIPTEN__
  // The web build's library has no from_chars for doubles; strtod reads the same texts once
  // leading space, a "+" sign and hex are refused.
  if (text.empty() || text.size() > 64 || text.find_first_of(" \t\n+xXpP") != std::string_view::npos)
    return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return std::nullopt;
#else
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
#endif
  return value;
}

// The text is split at the first comma and both halves must be whole numbers. In "80,40,5" the
// second half is "40,5", which ParseWhole refuses, and in ",40" the first half is empty and
// refused as well.
std::optional<std::pair<int, int>> ParsePair(std::string_view text) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto a = ParseWhole(text.substr(0, comma)), b = ParseWhole(text.substr(comma + 1));
  // This cap keeps the casts to int in range. The limits of a particular option are tighter and
  // belong to its validator.
  if (!a || !b || *a > 1'000'000 || *b > 1'000'000) return std::nullopt;
  return std::pair{static_cast<int>(*a), static_cast<int>(*b)};
}

std::optional<std::pair<int, int>> ParseSlice(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto i = ParseWhole(text.substr(0, slash)), n = ParseWhole(text.substr(slash + 1));
  if (!i || !n || *n > 1'000'000 || *i >= *n) return std::nullopt;
  return std::pair{static_cast<int>(*i), static_cast<int>(*n)};
}

// Only a lower-case "x" separates the sides. An empty text has none and gives nullopt, which
// Options::Parse relies on when --size is not given.
std::optional<std::pair<int, int>> ParseSize(std::string_view text) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = ParseWhole(text.substr(0, x)), h = ParseWhole(text.substr(x + 1));
  if (!w || !h || *w > 1'000'000 || *h > 1'000'000) return std::nullopt;
  return std::pair{static_cast<int>(*w), static_cast<int>(*h)};
}

// The validator is called later, during the parse, so its lambda holds copies of max and the
// message; references to this function's locals would be dangling by then.
CLI::Validator Duration(double max, const std::string& unit) {
  const std::string wanted = "takes a number of " + unit + " above 0 and at most " + Number(max);
  return CLI::Validator(
      [=](std::string& value) {
        const auto n = ParseNumber(value);
        // With max 864000, "864000" passes, while "0", "-5", "864000.5" and "nan" are refused.
        if (n && std::isfinite(*n) && *n > 0 && *n <= max) return std::string();
        return wanted + ", not " + Quoted(value);
      },
      "N");
}

// Both bounds are included. A text that is no number and a number out of range get the same
// message, so the user sees the permitted range either way.
CLI::Validator WholeNumber(uintmax_t min, uintmax_t max) {
  const std::string wanted = "takes a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [=](std::string& value) {
        const auto n = ParseWhole(value);
        if (n && *n >= min && *n <= max) return std::string();
        return wanted + ", not " + Quoted(value);
      },
      "N");
}

CLI::Validator OneOf(std::vector<std::string> names) {
  const std::string wanted = "takes " + Joined(names);
  return CLI::Validator(
      [wanted, names = std::move(names)](std::string& value) {
        for (const auto& n : names)
          if (value == n) return std::string();
        return wanted + ", not " + Quoted(value);
      },
      "NAME");
}

// ParsePair refuses figures above 1,000,000 before the bounds are compared, so a larger max would
// promise in its message what the check never accepts.
CLI::Validator Pair(int min, int max) {
  const std::string wanted = "takes NOTCH,CORNER, each from " + std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [=](std::string& value) {
        const auto pair = ParsePair(value);
        if (pair && pair->first >= min && pair->first <= max && pair->second >= min && pair->second <= max)
          return std::string();
        return wanted + ", not " + Quoted(value);
      },
      "N,C");
}

CLI::Validator Slice(int maxCount) {
  const std::string wanted = "takes I/N, slice I from 0 to N-1 of N slices, N from 1 to " + std::to_string(maxCount);
  return CLI::Validator(
      [=](std::string& value) {
        const auto slice = ParseSlice(value);
        if (slice && slice->second <= maxCount) return std::string();
        return wanted + ", not " + Quoted(value);
      },
      "I/N");
}

// The check judges the text and leaves it unchanged. The numbers are not handed on, so the caller
// runs ParseSize again on the accepted text.
CLI::Validator Size(int minSide, int maxSide) {
  const std::string wanted =
      "takes WIDTHxHEIGHT, each side from " + std::to_string(minSide) + " to " + std::to_string(maxSide);
  return CLI::Validator(
      [=](std::string& value) {
        const auto size = ParseSize(value);
        if (size && size->first >= minSide && size->first <= maxSide && size->second >= minSide &&
            size->second <= maxSide)
          return std::string();
        return wanted + ", not " + Quoted(value);
      },
      "WxH");
}

CLI::Validator WritableFile() {
  return CLI::Validator([](std::string& value) { return TryWrite(value); }, "FILE");
}

namespace {
// A name ending in ending, in any case; what: what the file is written as.
CLI::Validator NameEnding(const std::string& ending, const std::string& what, const std::string& shown) {
  return CLI::Validator(
      [ending, what](std::string& value) {
        const bool fits =
            value.size() >= ending.size() &&
            std::equal(value.end() - static_cast<std::ptrdiff_t>(ending.size()), value.end(), ending.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
        return fits ? std::string()
                    : "writes " + what + ", so the name must end in " + ending + ", not " + Quoted(value);
      },
      shown);
}
}  // namespace

CLI::Validator PngName() { return NameEnding(".png", "a PNG picture", "FILE.png"); }
CLI::Validator WavName() { return NameEnding(".wav", "a WAV file", "FILE.wav"); }

CLI::Validator ReadableFile() {
  return CLI::Validator([](std::string& value) { return TryRead(value); }, "FILE");
}

}  // namespace option_check
