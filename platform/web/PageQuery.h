// The page's query string as the game's command line: index.html?autoplay=1&seconds=60&seed=3
// reads as --autoplay --seconds 60 --seed 3, so the options are checked by the same code as on
// the desktop. Plain C++ (no browser).
#pragma once

#include <string>
#include <vector>

namespace web {

// The arguments (without a program name) for a query string, with or without its leading '?'.
// Flags (autoplay) count when their value is empty, 1 or true; remoteConfig is --remote-config and
// safeArea --safe-area.
// Names the page does not take are left out and each is named in *ignored.
std::vector<std::string> ArgsFromQuery(const std::string& query, std::vector<std::string>* ignored = nullptr);

// A query value with its %XX escapes and '+' decoded.
std::string DecodeQueryValue(const std::string& text);

}  // namespace web
