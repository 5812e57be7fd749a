// The numbered lines the rotation tests write: line n is "n " and n % 97 letters, so every line
// says whether it is whole and which line it is.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace rotatingtest {

inline std::string Line(long n) {
  return std::to_string(n) + " " + std::string(static_cast<size_t>(n % 97), static_cast<char>('a' + n % 26));
}

// The number of a whole line, nullopt for anything else.
inline std::optional<long> NumberOf(const std::string& line) {
  const auto space = line.find(' ');
  if (space == std::string::npos || space == 0) return std::nullopt;
  try {
    size_t used = 0;
    const long n = std::stol(line.substr(0, space), &used);
    if (used != space || n < 0 || line != Line(n)) return std::nullopt;
    return n;
  } catch (...) {
    return std::nullopt;
  }
}

inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's lines without their newlines; a last line without one is kept as it is.
inline std::vector<std::string> LinesOf(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace rotatingtest
