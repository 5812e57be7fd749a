// Number texts shared by the money display and the price labels: the "0.#" pattern and the
// default decimal text of a float.
#pragma once

#include <string>

// value / 10^shift with at least one integer digit and at most one decimal, rounded half away from
// zero, no trailing zero, no thousands separator: 1.26 -> "1.3", 1 -> "1", 12.04 -> "12",
// 0.5 -> "0.5"; (1150, 3) -> "1.2". The rounding reads the value's shortest decimal text, the
// amount as written, so a tie such as 1.15 rounds up although the nearest double lies below it,
// and the shift moves the decimal point in that text instead of dividing in binary.
std::string OneDecimalText(double value, int shift = 0);
// The shortest text that reads back as the same single-precision number: 2.1 -> "2.1", 12 -> "12".
std::string DefaultDecimalText(double value);

// What the short money form ("1.2K", "3.4M", "5B"; plain below 1,000) of x is made of: for a whole
// amount from 1,000 below 10^15, its unit's power of ten and the tenths it shows; for any other
// amount, the amount itself (shift 0). Amounts of one form have one text, so the gliding money
// counter formats its text only when the form changes, not at every frame the amount does.
struct MoneyForm {
  int shift;
  double amount;  // NaN never equals itself: such a form always formats again
  bool operator==(const MoneyForm&) const = default;
};
MoneyForm MoneyFormOf(double x);
