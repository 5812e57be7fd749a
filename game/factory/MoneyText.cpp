// Exact decimal rounding for the "0.#" pattern and float-like default texts.
#include "game/factory/MoneyText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/engine/NumberText.h"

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

// The tenths of value / 10^shift for a whole amount below 10^15, by integer arithmetic: its
// decimal text is its digits, so they are value / 10^(shift-1), raised by one when the next digit
// is 5 or more.
uint64_t WholeTenths(uint64_t value, int shift) {
  if (shift < 2) return shift == 1 ? value : value * 10;  // no digit below the tenths to round by
  uint64_t unit = 1;
  for (int i = 1; i < shift; ++i) unit *= 10;
  return value / unit + ((value / (unit / 10)) % 10 >= 5 ? 1 : 0);
}

// OneDecimalText of such an amount: its tenths written out. The money counter shows such amounts.
std::string WholeOneDecimalText(uint64_t value, int shift) {
  const uint64_t tenths = WholeTenths(value, shift);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text += '.';
    text += static_cast<char>('0' + tenths % 10);
  }
  return text;
}

bool IsWholeBelow1e15(double value) { return value >= 0 && value < 1e15 && value == std::trunc(value); }
}  // namespace

std::string OneDecimalText(double value, int shift) {
  if (!std::isfinite(value)) return value > 0 ? "Infinity" : (value < 0 ? "-Infinity" : "NaN");
  if (value < 0) {
    const std::string s = OneDecimalText(-value, shift);
    return s == "0" ? s : "-" + s;
  }
  if (shift >= 2 && shift <= 15 && IsWholeBelow1e15(value))
    return WholeOneDecimalText(static_cast<uint64_t>(value), shift);
  // The shortest fixed text that reads back as the value: 1150 -> "1150", 1.15 -> "1.15".
  const std::string fixed = engine::ShortestFixedText(value);
  const size_t dot = std::min(fixed.find('.'), fixed.size());
  std::string digits = fixed.substr(0, dot) + (dot < fixed.size() ? fixed.substr(dot + 1) : "");
  // Where the decimal point stands after the shift; zeros in front keep it inside the digits.
  long point = static_cast<long>(dot) - shift;
  if (point < 1) {
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  }
  digits.resize(std::max(digits.size(), static_cast<size_t>(point) + 2), '0');
  std::string tenths = digits.substr(0, static_cast<size_t>(point) + 1);  // truncated to tenths
  if (digits[static_cast<size_t>(point) + 1] >= '5') tenths = Increment(tenths);
  const char decimal = tenths.back();
  tenths.pop_back();
  const size_t first = tenths.find_first_not_of('0');
  tenths = first == std::string::npos ? "0" : tenths.substr(first);
  return decimal == '0' ? tenths : tenths + "." + decimal;
}

std::string DefaultDecimalText(double value) {
  const bool fitsFloat = std::abs(value) <= std::numeric_limits<float>::max();
  return fitsFloat ? engine::ShortestFixedText(static_cast<float>(value)) : engine::ShortestFixedText(value);
}

MoneyForm MoneyFormOf(double x) {
  const int shift = x >= 1e9 ? 9 : x >= 1e6 ? 6 : x >= 1e3 ? 3 : 0;
  if (shift == 0 || !IsWholeBelow1e15(x)) return {0, x};
  return {shift, static_cast<double>(WholeTenths(static_cast<uint64_t>(x), shift))};
}
