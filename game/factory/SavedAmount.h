// Reading amounts of money and counters from the preference store, guarded against a corrupted
// save: each bad value is replaced and reported with one log line naming its key.
#pragma once

#include <string>

// The float under key; absent or unreadable gives fallback. A value that is not a number, infinite
// or negative gives fallback instead, one above kMoneyMax gives kMoneyMax, each with one log line
// naming the key when `report` is set.
double SavedAmount(const std::string& key, double fallback, bool report = true);

// The int under key, clamped to lo..hi with one log line naming the key when it lies outside;
// absent or unreadable gives fallback (which lies in lo..hi).
int SavedCount(const std::string& key, int lo, int hi, int fallback);

// A saved entry as the store holds it: absent, there but unreadable (text in a number, an unknown
// kind: the store has said so in the log), or read.
struct SavedEntry {
  bool present = false;
  bool readable = false;
  double value = 0;
};
SavedEntry ReadSavedInt(const std::string& key);
SavedEntry ReadSavedFloat(const std::string& key);
