// Number texts shared by the money display and the price labels: the "0.#" pattern and the
// default decimal text of a float.
#pragma once

#include <string>

// At least one integer digit and at most one decimal, rounded half away from zero, no trailing
// zero, no thousands separator: 1.26 -> "1.3", 1 -> "1", 12.04 -> "12", 0.5 -> "0.5".
std::string OneDecimalText(double value);
// The shortest text that reads back as the same single-precision number: 2.1 -> "2.1", 12 -> "12".
std::string DefaultDecimalText(double value);
