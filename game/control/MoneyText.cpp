// Exact decimal rounding for the "0.#" pattern and float-like default texts.
#include "game/control/MoneyText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {
// Adds one to a string of decimal digits ("199" -> "200").
std::string Increment(std::string digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}
}  // namespace

std::string OneDecimalText(double value) {
  if (!std::isfinite(value)) return value > 0 ? "Infinity" : (value < 0 ? "-Infinity" : "NaN");
  if (value < 0) {
    const std::string s = OneDecimalText(-value);
    return s == "0" ? s : "-" + s;
  }
  // Enough exact digits that the second decimal decides the rounding.
  char buf[512];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 17);
  const std::string fixed(buf, res.ptr);
  const size_t dot = fixed.find('.');
  std::string tenths = fixed.substr(0, dot) + fixed[dot + 1];  // the value in tenths, truncated
  if (fixed[dot + 2] >= '5') tenths = Increment(tenths);
  const char decimal = tenths.back();
  tenths.pop_back();
  if (tenths.empty()) tenths = "0";
  return decimal == '0' ? tenths : tenths + "." + decimal;
}

std::string DefaultDecimalText(double value) {
  char buf[512];
  const bool fitsFloat = std::abs(value) <= std::numeric_limits<float>::max();
  const auto res = fitsFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value), std::chars_format::fixed)
                             : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}
