// Reading an amount of money from the preference store, guarded against a corrupted save.
#pragma once

#include <string>

// The float under key; a value that is not a number, infinite or negative gives fallback instead,
// with one log line naming the key when `report` is set.
double SavedAmount(const std::string& key, double fallback, bool report = true);
