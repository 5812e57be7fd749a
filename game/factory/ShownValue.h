// The value a text label was last written for, so that per-frame displays format a number only
// when it changed (formatting is most of a frame's cost in a long headless run).
#pragma once

#include <limits>

class ShownValue {
 public:
  // True when v differs from the value last accepted (always true the first time).
  bool Changed(double v) {
    if (v == value_) return false;
    value_ = v;
    return true;
  }
  // Forgets the value: the next Changed is true.
  void Reset() { value_ = std::numeric_limits<double>::quiet_NaN(); }

 private:
  double value_ = std::numeric_limits<double>::quiet_NaN();
};
