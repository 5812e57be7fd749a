// Numbers as the shortest text that reads back as the same number. The standard library's
// std::to_chars gives it; the web build's library lacks it for floats and doubles and gets the
// same digits by trying precisions one by one.
#pragma once

#include <string>

namespace engine {

// 0.1, 1150, 1e+20: the shortest of fixed and exponent notation.
std::string ShortestText(double v);
std::string ShortestText(float v);
// Fixed notation, never an exponent: 1150, 1.15, 100000000000000000000.
std::string ShortestFixedText(double v);
std::string ShortestFixedText(float v);

}  // namespace engine
