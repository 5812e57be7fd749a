/*
 * Four overloads hand a number to a template picked at compile time: a printf search under
 * Emscripten, one std::to_chars call elsewhere.
 */
#include "platform/engine/NumberText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace engine {

#if defined(__EMSCRIPTEN__)
namespace {
template <class T>
T ReadBack(const char* text);
template <>
double ReadBack<double>(const char* text) {
  return std::strtod(text, nullptr);
}
template <>
float ReadBack<float>(const char* text) {
  // Parsed as float, "0.1" equals 0.1f; strtod's result would not.
  return std::strtof(text, nullptr);
}

// The first precision whose text reads back as v (NaN and infinities print as they are).
template <class T>
std::string Shortest(T v, const char* format, int from) {
  // Holds the longest fixed text: sign, 309 digits, point and 120 decimals, 431 characters.
  char buf[512];
  for (int precision = from; precision <= 120; ++precision) {
    std::snprintf(buf, sizeof buf, format, precision, static_cast<double>(v));
    // With %g, 0.25 prints as 0.2, then as 0.25, which stops the loop; NaN never equals itself, so
    // it has its own test.
    if (!(v == v) || ReadBack<T>(buf) == v) break;
  }
  return buf;
}
}  // namespace

std::string ShortestText(double v) { return Shortest(v, "%.*g", 1); }
std::string ShortestText(float v) { return Shortest(v, "%.*g", 1); }
// Zero decimals come first, so whole numbers carry no point.
std::string ShortestFixedText(double v) { return Shortest(v, "%.*f", 0); }
std::string ShortestFixedText(float v) { return Shortest(v, "%.*f", 0); }
#else
namespace {
template <class T, class... Format>
std::string Chars(T v, Format... format) {
  char buf[512];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, format...);
  // to_chars writes no terminating zero; res.ptr marks the end.
  return std::string(buf, res.ptr);
}
}  // namespace

std::string ShortestText(double v) { return Chars(v); }
std::string ShortestText(float v) { return Chars(v); }
std::string ShortestFixedText(double v) { return Chars(v, std::chars_format::fixed); }
std::string ShortestFixedText(float v) { return Chars(v, std::chars_format::fixed); }
#endif

}  // namespace engine
