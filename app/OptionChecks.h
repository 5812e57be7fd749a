// The checks both executables' command lines share, as CLI11 validators: each accepts a value
// by returning an empty text and refuses it by returning the reason, which CLI11 shows after
// the option's name.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace option_check {

// A finite number above 0 and at most max, in the given unit ("seconds", "minutes").
CLI::Validator Duration(double max, const std::string& unit);
// Decimal digits only, from min to max.
CLI::Validator WholeNumber(uintmax_t min, uintmax_t max);
// Exactly one of the names.
CLI::Validator OneOf(std::vector<std::string> names);
// WIDTHxHEIGHT, each side from minSide to maxSide, nothing before or after.
CLI::Validator Size(int minSide, int maxSide);
// NUMBER,NUMBER, each a whole number from min to max.
CLI::Validator Pair(int min, int max);
// I/N: slice I (from 0) of N slices, N from 1 to maxCount, nothing before or after.
CLI::Validator Slice(int maxCount);
// A file this process can create or append to; asked now, so a long run does not end in an
// unwritable path. A file the check creates is removed again.
CLI::Validator WritableFile();
// A name ending in .png, in any case: the picture is written as PNG whatever the name says.
CLI::Validator PngName();
// A name ending in .wav, in any case: the sound is written as WAV whatever the name says.
CLI::Validator WavName();
// An existing file (not a folder) this process can read.
CLI::Validator ReadableFile();

// The whole text as a number; nullopt when anything is left over.
std::optional<double> ParseNumber(std::string_view text);
// "640x480" as {640, 480}; nullopt for anything else, "640x480junk" included.
std::optional<std::pair<int, int>> ParseSize(std::string_view text);

// "80,40" as {80, 40}; nullopt for anything else.
std::optional<std::pair<int, int>> ParsePair(std::string_view text);
// "1/4" as {1, 4}; nullopt for anything else, a slice past the last ("4/4") included.
std::optional<std::pair<int, int>> ParseSlice(std::string_view text);

}  // namespace option_check
